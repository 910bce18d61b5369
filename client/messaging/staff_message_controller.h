// What the staff message windows "消息管理" and "消息编辑" do without their controls: the staff who may
// receive messages, the search by subject, recipient (whole staff IDs) and publication days, a message
// and its attachment read, saved (only by its publisher), marked as read and deleted, and the
// attachment uploaded, fetched into the program folder's pic folder and handed to the desktop to open.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/shell/date_texts.h"
#include "common/row.h"

namespace vz {

class DeskSession;

inline constexpr std::string_view kStaffMessageManagerItem = "消息管理";
inline constexpr std::string_view kStaffMessageEditItem = "消息编辑";
// The message the dialog shows; empty or "0" for a new one. The main window's banner sets it too.
inline constexpr std::string_view kStaffMessageIdParam = "g_messageIdParam";
inline constexpr std::string_view kStaffMessageNewMode = "新增";
inline constexpr std::string_view kStaffMessageEditMode = "修改";
inline constexpr std::string_view kStaffMessageReadMode = "查看";

inline constexpr std::string_view kStaffMessageSubjectMissingText = "标题不能为空！";
inline constexpr std::string_view kStaffMessageOfflineText = "图片服务器连接失败，不能操作此功能！";
inline constexpr std::string_view kStaffMessageSaveFirstText = "请先保存数据";
inline constexpr std::string_view kStaffMessageUploadedText = "数据已上传成功！";
inline constexpr std::string_view kStaffMessageNoFileText = "文件名称不存在！";
inline constexpr std::string_view kStaffMessageDownloadFailedText = "下载图片失败:\r\n\r\n  ";
inline constexpr std::string_view kStaffMessageCopyFailedText = "保存图片到本地失败！";
inline constexpr std::string_view kStaffMessagePublisherOnlyText = "只有发布人才能删除！";
inline constexpr std::string_view kConfirmStaffMessageDeleteText = "确定删除吗?";
// A save or delete of a message another desk changed or deleted after this desk read it.
inline constexpr std::string_view kStaffMessageMovedText = "此消息已被他人更改，不能保存！";
inline constexpr std::string_view kStaffMessageGoneText = "此消息已被他人删除，不能保存！";
inline constexpr std::string_view kStaffMessageDeletedMeanwhileText = "此消息已被他人删除！";
inline constexpr std::string_view kStaffMessageFileDialogTitle = "选择打开文件：";
// The message table's short columns hold 150 characters; a value that would not fit is refused
// rather than cut by the database.
inline constexpr std::size_t kStaffMessageFieldWidth = 150;
inline constexpr std::string_view kStaffMessageTooManyRecipientsText =
    "接收员工太多，无法保存，请减少接收员工！";
inline constexpr std::string_view kStaffMessageNameTooLongText = "外部文件名称太长，无法保存！";
// The picture kind of a staff message's attachment.
inline constexpr int kStaffMessageAttachmentKind = 5;

// "|" + each ID + "|" ("|3|7|"); "" for nobody.
std::string StaffRecipientsText(const std::vector<std::string>& ids);
// The IDs between the bars.
std::vector<std::string> StaffRecipientIds(std::string_view recipients);
// The manager's select: the subject holds the typed part (literally); recipient_id 0 for anyone;
// with `dated` published from the first day to the end of the last.
std::string StaffMessageSearchSql(std::string_view subject_part, long long recipient_id, bool dated,
                                  const DateTime& from, const DateTime& to);

struct StaffMessageDraft {
  std::string subject;
  std::string text;
  std::vector<std::string> recipient_ids;
  std::string attachment_name;
  DateTime published;
  bool keep_showing = false;
};

// What the dialog showed of a stored message: the row as it read it, and the draft its controls made
// of that row. A save writes the columns whose drafted value differs, each held at its value as read.
struct ShownStaffMessage {
  Row stored;
  StaffMessageDraft draft;
};

struct StaffMessageListRow {
  std::string id;
  std::string published;
  std::string publisher;
  std::string recipients;  // each name preceded by a blank
  std::string subject;
};

class StaffMessageController {
 public:
  explicit StaffMessageController(DeskSession& session) : session_(session) {}

  // Staff in use (ID, MC), for the recipient list.
  RowSet Staff(std::string* error = nullptr);
  // The message; ID 0 when there is none.
  Row Message(std::string_view id);
  // The attachment row (MC, LJ); empty when none.
  Row Attachment(std::string_view id);
  // The reader's mark "|" + ID + "-@" appended to the stored marks by the update itself, so that two
  // desks marking one message at once keep both marks; when the marks would pass 150 characters the
  // oldest whole marks give way. "" or the error text.
  std::string MarkRead(std::string_view id);
  // A new message (id empty or 0), or the changed columns of the stored one as `shown` gives them:
  // refused with kStaffMessageMovedText when another desk changed one of them meanwhile, with
  // kStaffMessageGoneText when it deleted the message. "" when stored, else the message for the operator.
  std::string Save(std::string_view id, const StaffMessageDraft& draft, const ShownStaffMessage& shown = {});
  std::vector<StaffMessageListRow> Search(std::string_view subject_part, long long recipient_id, bool dated,
                                          const DateTime& from, const DateTime& to);
  // The publisher's check, then the delete: "" when deleted, kStaffMessagePublisherOnlyText, or the error.
  // The delete holds the message and its publisher: one deleted meanwhile is refused with
  // kStaffMessageDeletedMeanwhileText.
  std::string CheckDeletable(std::string_view id);
  std::string Delete(std::string_view id);
  // "" when the file was sent, else the message for the operator.
  std::string Upload(std::string_view id, const std::string& path);
  // The local copy of an attachment (fetched when missing): its path, or nothing with the message.
  std::optional<std::string> LocalCopy(std::string_view stored_name, std::string& message);

  std::string ReaderId() const;

 private:
  DeskSession& session_;
};

}  // namespace vz
