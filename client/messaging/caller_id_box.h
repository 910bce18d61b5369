// The caller-ID box of this workstation: started with the main window, polled by its timer every
// 500 ms, released with it. Each incoming call's number is written to the call log (verb callershow)
// as soon as it arrives and, when the call was answered and recorded, its recording file at hang-up;
// a call during which 6 or more digits were dialled is logged as outgoing with its recording. The box's
// state shows on the main window's tab "来电". Settings: sys.ini, section 来电录音.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "client/messaging/caller_id_device.h"
#include "client/shell/date_texts.h"

namespace vz {

class CallerIdDisplay;
class DataService;

inline constexpr std::string_view kCallerIdSection = "来电录音";
inline constexpr std::string_view kCallerIdSwitchKey = "起用来电显示盒";
inline constexpr std::string_view kCallerIdLinesKey = "线路数";
inline constexpr std::string_view kCallerIdRecordingKey = "录音启用";
inline constexpr std::string_view kCallerIdFolderKey = "录音目录";
inline constexpr std::string_view kCallerIdDeviceKey = "来电盒设备";
inline constexpr int kCallerIdPollMilliseconds = 500;
// The box has room for this many lines; lines it reports beyond them are not polled.
inline constexpr int kCallerIdMaxLines = 100;
inline constexpr std::string_view kCallerIdLibraryMissingText = "缺少 swind.dll 库文件！";
inline constexpr std::string_view kCallerIdInitFailedText = "来电盒初始化失败！";

// The next free recording name in the folder (stored form, "\" allowed) for the date: folder, year,
// month, day (no leading zeros), "_", counter from 1, "_ly.wav", every "\" then "/". "" for no folder.
std::string MakeRecordingFileName(std::string_view folder, const DateTime& date);

// Sends one call record (direction "1" incoming, "2" outgoing): its new ID, 0 when the host gave none,
// -1 when it refused the record.
long long PostCallRecord(DataService& data, std::string_view number, int line, std::string_view direction,
                         std::string_view recording_file);

class CallerIdBox {
 public:
  // Reads the settings, opens the box and shows its state; the timer period is set in every case.
  void Init(CallerIdDisplay& display);
  void Poll();
  // The main window goes: the box is freed when it is still switched on.
  void Release();

  // 0 off or not opened, 1 ready, -1 no usable line.
  int state() const { return state_; }
  // 0 on hook, 1 off hook; line counts from 1.
  int LineState(int line) const;
  const std::string& recording_folder() const { return folder_; }

 private:
  // false: the step ended the poll.
  bool StepOnHook(int line, CallerIdBuffer& buffer);
  bool StepOffHook(int line, CallerIdBuffer& buffer);
  bool HangUp(int line);
  void Show(int code, const std::string& text);
  std::string PrepareRecordingFolder() const;

  CallerIdDisplay* display_ = nullptr;
  std::unique_ptr<CallerIdDevice> device_;
  int state_ = 0;
  std::vector<int> line_states_;
  std::array<long long, kCallerIdMaxLines + 1> call_ids_{};
  std::array<std::string, kCallerIdMaxLines + 1> files_{};
  std::string folder_;
  std::string digits_;
  bool polling_ = false;
};

// The process's box.
CallerIdBox& TheCallerIdBox();

}  // namespace vz
