/*
 * Turns what the caller-ID device reports on each line into call records, recordings and status
 * texts. Init reads the settings and opens the device; Poll then walks the lines and sends each
 * through StepOnHook or StepOffHook, by its entry in line_states_. A step that returns false ends
 * the walk, so the lines after it wait for the next poll. StepOnHook leaves the record's ID and
 * the recording's name under the line, and HangUp uses and clears them. Device calls count lines
 * from 0, while call_ids_, files_ and the status texts count from 1.
 */
#include "client/messaging/caller_id_box.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "client/data/data_client.h"
#include "client/data/data_service.h"
#include "client/documents/table_gateway.h"
#include "client/documents/text_sizes.h"
#include "client/shell/caller_id_hooks.h"
#include "client/shell/desk_session.h"
#include "common/ini_file.h"
#include "common/json_object.h"
#include "common/sms_chars.h"
#include "common/text.h"

namespace vz {

namespace {

// The stored form of a path ("\" as the separator) as the filesystem takes it.
std::string RealPath(std::string_view stored) {
  std::string path(stored);
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

std::string Setting(std::string_view key) {
  return IniFile(Session().sys_ini_path().string()).Read(kCallerIdSection, key);
}

bool SwitchedOn() {
  return Setting(kCallerIdSwitchKey) == "真";
}

// The number belongs to the text alone and differs from the status code shown beside it: a failed
// ReceiveDtmf shows code -5 with a text that starts with 4.
std::string DeviceError(int number) {
  return std::to_string(number) + "-请检查USB电话录音盒是否安装正确！";
}

}  // namespace

std::string MakeRecordingFileName(std::string_view folder, const DateTime& date) {
  if (folder.empty()) return {};
  const std::string stem = std::string(folder) + std::to_string(date.year) + std::to_string(date.month) +
                           std::to_string(date.day) + "_";
  // Counts up until a name is free: with 2020519_1_ly.wav in the folder the result ends in
  // 2020519_2_ly.wav. Nothing is created here, so the name is not reserved until the device writes
  // the file.
  for (int n = 1;; ++n) {
    const std::string name = RealPath(stem + std::to_string(n) + "_ly.wav");
    std::error_code error;
    if (!std::filesystem::exists(name, error)) return name;
  }
}

long long PostCallRecord(DataService& data, std::string_view number, int line, std::string_view direction,
                         std::string_view recording_file) {
  // The number comes from the box, not from the operator: cut to the column the host stores it in.
  const std::string stored_number = CutToColumn("ldrz", "LDHM", number);
  const std::string reply = data.CallService(
      "callershow", "phone=" + AsRequestFieldValue(stored_number) + "&line=" + std::to_string(line) +
                        "&fx=" + std::string(direction) + "&recordfile=" + std::string(recording_file) +
                        "&savekey=" + NewSaveKey());
  JsonObject answer;
  if (!answer.Parse(reply)) return -1;
  // Left in doubt, the record is the sender's: it sends the same request again and the host stores it
  // once. Posting it again would store a second record under a new key.
  if (answer.GetValue("code") != "200" && answer.GetValue("message") == kResultUnknownText) return 0;
  if (answer.GetValue("code") != "200") return -1;
  return static_cast<long long>(LeadingNumber(answer.GetValue("data[0].id")));
}

// Gives the folder with a closing separator, because MakeRecordingFileName appends the file name
// directly. An empty result turns recording off: the file name is then empty too, and StepOnHook
// skips StartFileRecord.
std::string CallerIdBox::PrepareRecordingFolder() const {
  if (Setting(kCallerIdRecordingKey) != "真") return {};
  std::string folder = Trim(Setting(kCallerIdFolderKey));
  if (folder.empty()) folder = Session().program_folder().string() + "\\record";
  // The folder travels inside the callershow fields, which "&" and "=" would break apart.
  if (folder.find_first_of("&=") != std::string::npos) return {};
  std::error_code error;
  const std::filesystem::path real(RealPath(folder));
  if (!std::filesystem::is_directory(real, error)) {
    std::filesystem::create_directories(real, error);
    if (error || !std::filesystem::is_directory(real, error)) return {};
  }
  if (folder.back() != '/' && folder.back() != '\\') folder += "\\";
  return folder;
}

// Everything a former main window left is cleared before the device is opened, since the process's
// one box outlives the window. state_ becomes 1 only after the device opened, initialised and
// reported at least one line.
void CallerIdBox::Init(CallerIdDisplay& display) {
  display_ = &display;
  device_.reset();
  state_ = 0;
  line_states_.clear();
  call_ids_.fill(0);
  files_.fill({});
  digits_.clear();
  folder_.clear();
  if (!SwitchedOn()) {
    display.ShowCallerIdTab(false);
  } else {
    display.ShowCallerIdTab(true);
    device_ = OpenCallerIdDevice(Setting(kCallerIdDeviceKey));
    if (!device_) {
      Show(-1, std::string(kCallerIdLibraryMissingText));
    } else if (device_->Init() == 0) {
      Show(0, std::string(kCallerIdInitFailedText));
    } else {
      // The type goes to the device before its lines are counted, as the count can depend on it:
      // the simulated device takes its number of lines from this setting.
      device_->SetType(static_cast<int>(LeadingNumber(Setting(kCallerIdLinesKey))));
      const int count = device_->GetCount();
      if (count <= 0) {
        state_ = -1;
        Show(-1, std::string(kCallerIdInitFailedText));
      } else {
        folder_ = PrepareRecordingFolder();
        state_ = 1;
        Show(1, "设备初始化成功！ 共 " + std::to_string(count) + " 线");
      }
    }
  }
  display.SetCallerIdTimerPeriod(kCallerIdPollMilliseconds);
}

void CallerIdBox::Poll() {
  // A poll waiting for the host lets the timer fire again: that tick is skipped.
  if (state_ <= 0 || !device_ || polling_) return;
  polling_ = true;
  // The records it posts are the desk's own work, whichever window the operator is in.
  const DataClient::BackgroundWrites background;
  const int count = device_->GetCount();
  if (count <= 0) {
    Show(-8, DeviceError(6));
  } else {
    // Resizing keeps the states of known lines and adds new ones as on hook. The cap holds line
    // within call_ids_ and files_, whose last index is kCallerIdMaxLines: of 150 reported lines,
    // 100 are polled.
    line_states_.resize(static_cast<std::size_t>(std::min(count, kCallerIdMaxLines)), 0);
    CallerIdBuffer buffer{};
    for (int line = 1; line <= static_cast<int>(line_states_.size()); ++line) {
      const bool go_on = line_states_[line - 1] == 0 ? StepOnHook(line, buffer) : StepOffHook(line, buffer);
      if (!go_on) break;
    }
  }
  polling_ = false;
}

// Takes a waiting number before it looks at the receiver, so a call that rang and was answered
// between two polls has its record ID in call_ids_ before its recording starts.
bool CallerIdBox::StepOnHook(int line, CallerIdBuffer& buffer) {
  const int index = line - 1;
  const int received = device_->ReceiveCid(index, buffer);
  if (received == -1) {
    Show(-1, DeviceError(1));
    return false;
  }
  if (received != 0) {
    // The device may fill the buffer to its last byte without a terminating zero, and the string
    // built below reads up to one.
    buffer.back() = '\0';
    const std::string number = GbkToUtf8(std::string(buffer.data()));
    Show(received, "线" + std::to_string(line) + "：" + number);
    call_ids_[line] = PostCallRecord(Session().data_service(), number, line, "1", "");
    if (call_ids_[line] <= 0) {
      Show(static_cast<int>(call_ids_[line]), "线" + std::to_string(line) + "：写来电数据失败");
      return false;
    }
  }
  const int hook = device_->CheckOffHook(index);
  if (hook == -1) {
    Show(-3, DeviceError(2));
    return false;
  }
  if (hook == 1) {
    Show(6, "线" + std::to_string(line) + "：电话摘机！");
    files_[line] = MakeRecordingFileName(folder_, LocalNow());
    if (!files_[line].empty()) {
      if (device_->StartFileRecord(index, files_[line], kCallerIdRecordFormat) == -1) {
        Show(-4, "3-文件录音出错！");
        return false;
      }
      Show(3, "线路" + std::to_string(line) + ":正在录音.....");
    }
    // Reached only when the recording started or none is wanted. After a failed start the line
    // still counts as on hook, so the next poll checks the receiver and tries again.
    line_states_[index] = 1;
  }
  return true;
}

bool CallerIdBox::StepOffHook(int line, CallerIdBuffer& buffer) {
  const int index = line - 1;
  const int received = device_->ReceiveDtmf(index, buffer);
  if (received == -1) {
    Show(-5, DeviceError(4));
    return false;
  }
  if (received != 0) {
    buffer.back() = '\0';
    // Dialled digits come in pieces over several polls: "731" and then "205" make "731205", which
    // HangUp counts as six.
    digits_ += GbkToUtf8(std::string(buffer.data()));
    Show(4, "线路" + std::to_string(line) + "拨出:" + digits_);
  }
  const int recording = device_->CheckFileRecordEnd(index);
  if (recording == -1) {
    Show(-6, DeviceError(5));
    return false;
  }
  if (recording == 0) {
    (void)device_->StopFileRecord(index);
    Show(5, "线路" + std::to_string(line) + ":停止录音！");
  }
  const int hook = device_->CheckOffHook(index);
  if (hook == -1) {
    Show(-7, DeviceError(6));
    return false;
  }
  return hook != 0 || HangUp(line);
}

// Six or more dialled digits post a new outgoing record with the recording's name. Otherwise the
// name is written into the incoming call's record, provided that record has an ID and a file name
// was chosen.
bool CallerIdBox::HangUp(int line) {
  const int index = line - 1;
  if (CountSmsChars(digits_) >= 6) {
    // A result of 0 passes, because a record in doubt is already with the sender. After -1 nothing
    // is cleared and the line stays off hook in line_states_, so the next poll that finds the
    // receiver down posts the record again.
    if (PostCallRecord(Session().data_service(), digits_, line, "2", files_[line]) < 0) {
      Show(2, "线" + std::to_string(line) + "：写来电数据失败");
      return false;
    }
  } else if (call_ids_[line] > 0 && !files_[line].empty()) {
    (void)GetTableGateway().UpdateCallLogEntries(" LYWJ = '" + EscapeSqlText(files_[line]) + "' where ID ='" +
                                                 std::to_string(call_ids_[line]) + "'");
    if (!Session().data_client().GetLastError().empty())
      Show(2, "线" + std::to_string(line) + "：更新录音文件名称失败！");
  }
  // Cleared before the device is told to stop: if StopFileRecord fails, the line stays off hook
  // and HangUp runs again, but with no digits, file or ID left it cannot log the same call twice.
  digits_.clear();
  files_[line].clear();
  call_ids_[line] = 0;
  if (device_->StopFileRecord(index) == -1) {
    Show(-8, DeviceError(7));
    return false;
  }
  Show(5, "线" + std::to_string(line) + "：电话挂机，停止录音！");
  line_states_[index] = 0;
  return true;
}

void CallerIdBox::Show(int code, const std::string& text) {
  if (display_) display_->ShowCallerIdStatus(code, text);
}

int CallerIdBox::LineState(int line) const {
  return line >= 1 && line <= static_cast<int>(line_states_.size()) ? line_states_[line - 1] : 0;
}

// The line states, file names and digits stay as they are until the next Init clears them. With
// state_ at 0, a late timer tick returns at Poll's first check.
void CallerIdBox::Release() {
  if (device_ && SwitchedOn()) device_->Free();
  device_.reset();
  display_ = nullptr;
  state_ = 0;
}

CallerIdBox& TheCallerIdBox() {
  static CallerIdBox box;
  return box;
}

}  // namespace vz
