#include "client/data/push_notice.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>

#include "client/data/data_client.h"
#include "common/ini_file.h"
#include "common/json_object.h"
#include "common/text.h"

namespace vz {

namespace {

constexpr std::size_t kReminderWidth = 30;

// The byte length of the UTF-8 character that starts with this byte.
std::size_t Utf8Length(unsigned char lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

JsonObject ParseObject(std::string_view text) {
  JsonObject json;
  InitJsonObject(json);
  json.Parse(text);
  return json;
}

std::string Heading(const std::string& id, std::string_view title) {
  return "<id=" + id + ">" + std::string(title) + "</id>";
}

std::string Link(std::string_view command, const std::string& argument, std::string_view caption) {
  return "<a event=" + std::string(command) + ":" + argument + ">" + std::string(caption) + "</a>";
}

}  // namespace

// The hand-over of notices from the link thread to the UI thread; the receiver goes with the handler.
struct PushRelay {
  std::mutex mutex;
  QObject* receiver = nullptr;
};

std::string CutToDisplayWidth(std::string_view text, std::size_t max_bytes) {
  if (Trim(text).empty()) return {};
  max_bytes = std::min(max_bytes, GbkByteLength(text));
  std::string result;
  std::size_t width = 0;
  for (std::size_t at = 0; at < text.size() && width < max_bytes;) {
    const std::size_t length = std::min(Utf8Length(static_cast<unsigned char>(text[at])), text.size() - at);
    const std::string_view character = text.substr(at, length);
    result += character;
    width += GbkByteLength(character);
    at += length;
  }
  return result;
}

void NoticeTexts::AddPending(std::string_view entry) {
  std::lock_guard lock(mutex_);
  pending_ = std::string(entry) + std::string(kNoticeSeparator) + pending_;
}

std::string NoticeTexts::TakePending() {
  std::lock_guard lock(mutex_);
  return std::exchange(pending_, {});
}

std::string NoticeTexts::Pending() const {
  std::lock_guard lock(mutex_);
  return pending_;
}

std::string NoticeTexts::ShowPending() {
  std::lock_guard lock(mutex_);
  shown_ += pending_;
  return std::exchange(pending_, {});
}

void NoticeTexts::AppendShown(std::string_view text) {
  std::lock_guard lock(mutex_);
  shown_ += text;
}

void NoticeTexts::ClearShown() {
  std::lock_guard lock(mutex_);
  shown_.clear();
}

bool NoticeTexts::Holds(std::string_view id) const {
  std::lock_guard lock(mutex_);
  // The closing ">" keeps id 1 from matching the entry of id 12.
  const std::string marker = "<id=" + std::string(id) + ">";
  return shown_.find(marker) != std::string::npos || pending_.find(marker) != std::string::npos;
}

RepairListNoticeHooks& RepairListHooks() {
  static RepairListNoticeHooks hooks;
  return hooks;
}

PushNoticeHandler::PushNoticeHandler(std::function<std::string()> reminders_off, std::string habits_file,
                                     NoticeTexts& texts, PushNoticeTargets& targets)
    : reminders_off_(std::move(reminders_off)),
      habits_file_(std::move(habits_file)),
      texts_(texts),
      targets_(&targets) {}

PushNoticeHandler::~PushNoticeHandler() {
  if (relay_) {
    std::lock_guard lock(relay_->mutex);
    relay_->receiver = nullptr;
  }
}

void PushNoticeHandler::Install(DataClient& client) {
  if (relay_) {
    std::lock_guard lock(relay_->mutex);
    relay_->receiver = nullptr;
  }
  receiver_ = std::make_unique<QObject>();
  relay_ = std::make_shared<PushRelay>();
  relay_->receiver = receiver_.get();
  client.SetPushHandler([relay = relay_, this](const std::string& notice) {
    std::lock_guard lock(relay->mutex);
    if (!relay->receiver) return;
    QMetaObject::invokeMethod(
        relay->receiver, [this, notice] { DispatchPushNotice(notice); }, Qt::QueuedConnection);
  });
}

bool PushNoticeHandler::SwitchedOff(std::string_view key) const {
  return IniFile(habits_file_).Read("提醒设置", key) == "真";
}

void PushNoticeHandler::DispatchPushNotice(std::string_view notice) {
  if (notice.size() < 4) return;
  const std::string_view body = notice.substr(4);
  if (reminders_off_ && reminders_off_() == "真") return;
  JsonObject json;
  InitJsonObject(json);
  if (!json.Parse(body)) return;
  const std::string kind = json.GetValue("KID");
  if (kind == "派单") {
    if (!SwitchedOff("门店接单提醒关闭")) targets_->SetTabPicture(kStoreDispatchTab, kMarkedTabPicture);
    return;
  }
  const std::string id = json.GetValue("ID");
  if (texts_.Holds(id)) return;
  std::string nr = json.GetValue("NR");
  const std::string document_id = json.GetValue("DJID");
  const std::string bh = json.GetValue("BH");

  std::string entry;
  if (kind == "khlx") {
    if (GbkByteLength(nr) <= kReminderWidth) {
      nr.append(kReminderWidth - GbkByteLength(nr), ' ');
    } else {
      nr = CutToDisplayWidth(nr, kReminderWidth) + "...";
    }
    std::string text = Link("联系卡查看", document_id, nr) + "...";
    if (LeadingNumber(bh) > kNumberTolerance) text += "\r\n" + Link("工单查看", bh, "关联工单");
    entry = Heading(id, "【提醒】" + json.GetValue("TXRQ")) + "  \r\n" + text;
  } else if (kind == "预约") {
    if (SwitchedOff("预约提醒关闭")) return;
    const JsonObject content = ParseObject("{" + nr + "}");
    // The second link opens the document the reminder belongs to (DJID of the notice).
    entry = Heading(id, "【预约到时单据】") + "\r\n名称：" + content.GetValue("名称") + "  预约：" +
            content.GetValue("预约") + "\r\n\r\n→  " +
            Link("工单查看", content.GetValue("单据ID"), "单号：" + content.GetValue("单据编号")) + "    " +
            Link("工单查看", document_id, "  工单查看");
  } else if (kind == "来电") {
    if (SwitchedOff("来电提醒关闭")) return;
    const std::size_t at = nr.find("号码:");
    const std::string number =
        at == std::string::npos ? std::string() : nr.substr(at + std::string("号码:").size());
    if (IniFile(habits_file_).Read("来电录音", "弹出窗口方式") == "真") {
      entry = Heading(id, "【有新来电】") + "\r\n" + nr + "   " + Link("工单录入", number, "工单录入") +
              "   " + Link("投诉登记", number, "投诉登记");
    } else if (targets_->IncomingCallWindowOpen()) {
      targets_->SetPendingCaller(number);
    }
  } else if (kind == "发送短信失败") {
    const JsonObject content = ParseObject("{" + nr + "}");
    entry = Heading(id, "【短信发送失败】") + "\r\n号码:" + content.GetValue("手机号") +
            "\r\n内容:" + content.GetValue("短信内容");
  } else if (kind == "收到短信") {
    if (SwitchedOff("短信提醒关闭")) return;
    // The host records a received SMS under 号码 and 内容.
    const JsonObject content = ParseObject("{" + nr + "}");
    entry = Heading(id, "【收到短信】") + "\r\n号码:" + content.GetValue("号码") +
            "\r\n内容:" + content.GetValue("内容");
  } else if (kind == "微信报单") {
    if (nr == "noweixin") {
      targets_->SetTabPicture(kWeChatOrdersTab, kNormalTabPicture);
      targets_->SetTabNumber(kWeChatOrdersTab, 0);
    } else if (!SwitchedOff("微信提醒关闭")) {
      targets_->SetTabPicture(kWeChatOrdersTab, kMarkedTabPicture);
      targets_->SetTabNumber(kWeChatOrdersTab, static_cast<int>(LeadingInteger(id)));
    }
  } else if (kind == "维修确认") {
    if (SwitchedOff("维修确认提醒关闭")) return;
    const JsonObject content = ParseObject(nr);
    if (SwitchedOff("维修确认提醒转换") && targets_->RepairListOpen()) {
      targets_->ShowRepairListStatusBox(content.GetValue("GDZT"), true);
    } else {
      entry = Heading(id, "【维修员确认】") + "\r\n单号:" + content.GetValue("BH") + "," +
              content.GetValue("DQPP") + "," + content.GetValue("WXYXM") + "已完工   " +
              Link("工单查看", document_id, "详情");
    }
  } else {
    entry = nr;
  }
  if (!entry.empty()) texts_.AddPending(entry);
}

}  // namespace vz
