#include "client/messaging/staff_message_controller.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <utility>
#include <vector>

#include "client/data/data_client.h"
#include "client/data/data_service.h"
#include "client/data/query_runner.h"
#include "client/documents/document_service.h"
#include "client/documents/save_batch.h"
#include "client/documents/table_gateway.h"
#include "client/shell/desk_session.h"
#include "client/shell/picture_dialog_controller.h"
#include "common/document_dependents.h"
#include "common/sms_chars.h"
#include "common/text.h"

namespace vz {

namespace {

// A message ID from outside as the number it is ("0" for anything else).
std::string MessageIdText(std::string_view id) {
  const long long value = LeadingInteger(id);
  return std::to_string(value > 0 ? value : 0);
}

std::string DateText(const DateTime& date) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", date.year, date.month, date.day, date.hour,
                date.minute);
  return text;
}

std::string LastError(DeskSession& session) {
  return session.data_client().GetLastError();
}

// The columns a draft stores, with their values as the update writes them (not yet escaped).
std::vector<std::pair<std::string, std::string>> StoredColumns(const StaffMessageDraft& draft,
                                                               const std::string& publisher) {
  return {{"MC", draft.subject},
          {"YGID", publisher},
          {"SYGID", StaffRecipientsText(draft.recipient_ids)},
          {"SYGMC", draft.attachment_name},
          {"RQ", DateText(draft.published)},
          {"BZ", draft.text},
          {"XS", draft.keep_showing ? "真" : "假"}};
}

std::string WithoutCarriageReturns(std::string text) {
  std::erase(text, '\r');
  return text;
}

}  // namespace

std::string StaffRecipientsText(const std::vector<std::string>& ids) {
  std::string text;
  for (const std::string& id : ids) text += "|" + id;
  return text.empty() ? text : text + "|";
}

std::vector<std::string> StaffRecipientIds(std::string_view recipients) {
  std::vector<std::string> ids;
  std::size_t start = 0;
  while (start < recipients.size()) {
    std::size_t bar = recipients.find('|', start);
    if (bar == std::string_view::npos) bar = recipients.size();
    if (bar > start) ids.emplace_back(recipients.substr(start, bar - start));
    start = bar + 1;
  }
  return ids;
}

std::string StaffMessageSearchSql(std::string_view subject_part, long long recipient_id, bool dated,
                                  const DateTime& from, const DateTime& to) {
  std::string filter;
  // Whole IDs between the bars: staff 1 does not also find the messages of staff 11.
  if (recipient_id > 0) filter += " and SYGID like '%|" + std::to_string(recipient_id) + "|%'";
  if (dated) filter += " and RQ>= '" + FormatDateText(from, 0) + "' and RQ<= '" + FormatDateText(to, 1) + "'";
  return "select * from xx where MC like '%" + EscapeSqlLike(subject_part) + "%'" + filter;
}

std::string StaffMessageController::ReaderId() const {
  return session_.current_staff.Get("ID");
}

RowSet StaffMessageController::Staff(std::string* error) {
  RowSet staff = GetTableGateway().ListEmployees(" where XS<>'真'");
  if (error) *error = LastError(session_);
  return staff;
}

Row StaffMessageController::Message(std::string_view id) {
  return session_.data_service().SelectRow("select * from xx where ID='" + MessageIdText(id) + "'");
}

Row StaffMessageController::Attachment(std::string_view id) {
  // Goods documents' pictures share the kind and may share the number: the message's own attachment is
  // the one its upload marked, or one uploaded before the mark existed under the name the message
  // stores. Anything else under the number is a document's picture, never shown or deleted from here.
  const std::string message_id = MessageIdText(id);
  return session_.data_service().SelectRow(
      "select * from pic where DJID ='" + message_id + "' and TYPE ='" +
      std::to_string(kStaffMessageAttachmentKind) + "' and (S1 ='" + std::string(kMessageAttachmentMark) +
      "' or (ifnull(S1,'') = '' and MC <> '' and MC = (select SYGMC from xx where ID ='" + message_id +
      "'))) order by S1 = '" + std::string(kMessageAttachmentMark) + "' desc, ID desc limit 1");
}

std::string StaffMessageController::MarkRead(std::string_view id) {
  // Built on the stored marks inside the update, not on the marks this desk read: a mark another desk
  // made meanwhile stays. Past the column's width the oldest whole marks give way (every mark starts
  // with its bar), so the newest readings are kept and no mark is cut.
  const std::string width = std::to_string(kStaffMessageFieldWidth);
  const std::string marks = "concat(ifnull(YDBZ,''),'|" + EscapeSqlText(MessageIdText(ReaderId())) + "-@')";
  const std::string newest = "right(" + marks + "," + width + ")";
  // A message another desk deleted meanwhile is said to be gone rather than marked as no row.
  SaveBatch batch;
  batch.AddRelativeUpdate("xx", LeadingInteger(MessageIdText(id)),
                          "YDBZ = if(char_length(" + marks + ") <= " + width + ", " + marks + ", substring(" +
                              newest + ", locate('|', " + newest + ")))",
                          kStaffMessageDeletedMeanwhileText);
  QueryRunner runner(session_.data_client());
  return batch.Send(runner).error;
}

std::string StaffMessageController::Save(std::string_view id, const StaffMessageDraft& draft,
                                         const ShownStaffMessage& shown) {
  if (draft.subject.empty()) return std::string(kStaffMessageSubjectMissingText);
  const std::string recipients = StaffRecipientsText(draft.recipient_ids);
  if (CountSmsChars(recipients) > kStaffMessageFieldWidth)
    return std::string(kStaffMessageTooManyRecipientsText);
  if (CountSmsChars(draft.attachment_name) > kStaffMessageFieldWidth)
    return std::string(kStaffMessageNameTooLongText);
  const std::string publisher = MessageIdText(ReaderId());
  DocumentService documents(session_.data_client());
  if (LeadingInteger(id) <= 0) {
    std::string assignments;
    for (const auto& [column, value] : StoredColumns(draft, publisher))
      assignments += (assignments.empty() ? "" : ",") + column + "='" + EscapeSqlText(value) + "'";
    (void)documents.InsertMessageText(assignments);
    return LastError(session_);
  }
  // Only the columns the operator changed are written, each held at its value as read; the message
  // itself is held even when nothing changed, so that one deleted meanwhile is not reported saved.
  const std::string message_id = MessageIdText(id);
  HeldRow held{.table = "xx",
               .id = LeadingInteger(message_id),
               .moved_message = std::string(kStaffMessageMovedText),
               .gone_message = std::string(kStaffMessageGoneText)};
  std::string text_hold;
  std::string assignments;
  const auto shown_columns = StoredColumns(shown.draft, publisher);
  for (const auto& [column, value] : StoredColumns(draft, publisher)) {
    const auto before =
        std::find_if(shown_columns.begin(), shown_columns.end(),
                     [&column = column](const auto& shown_column) { return shown_column.first == column; });
    if (before != shown_columns.end() && before->second == value) continue;
    if (column == "BZ") {
      // The text's line breaks come back from a read as CR LF whatever was stored, so its hold leaves
      // carriage returns aside.
      text_hold = "select 1 from xx where ID = '" + message_id +
                  "' and replace(ifnull(BZ,''),'\\r','') = '" +
                  EscapeSqlText(WithoutCarriageReturns(shown.stored.Get("BZ"))) + "' for update";
    } else {
      held.shown.push_back({column, shown.stored.Get(column)});
    }
    assignments += (assignments.empty() ? "" : ",") + column + "='" + EscapeSqlText(value) + "'";
  }
  SaveBatch batch;
  batch.AddHeld(held);
  if (!text_hold.empty()) batch.AddRefusal(text_hold, false, kStaffMessageMovedText);
  if (!assignments.empty()) batch.Add("update xx set " + assignments + " where ID = '" + message_id + "'");
  return documents.SendBatch(batch).error;
}

std::vector<StaffMessageListRow> StaffMessageController::Search(std::string_view subject_part,
                                                                long long recipient_id, bool dated,
                                                                const DateTime& from, const DateTime& to) {
  const RowSet messages =
      session_.data_service().SelectRows(StaffMessageSearchSql(subject_part, recipient_id, dated, from, to));
  std::vector<StaffMessageListRow> rows;
  if (messages.GetCount() == 0) return rows;
  // Every name from one list of the staff instead of a lookup per name.
  const RowSet staff = session_.data_service().SelectRows("select ID,MC from ygsj");
  for (int i = 1; i <= messages.GetCount(); ++i) {
    const Row message = messages.GetItem(i);
    StaffMessageListRow row;
    row.id = message.Get("ID");
    row.published = message.Get("RQ");
    row.publisher = TableGateway::LookupNameInRows(staff, LeadingInteger(message.Get("YGID")));
    for (const std::string& member : StaffRecipientIds(message.Get("SYGID")))
      row.recipients += " " + TableGateway::LookupNameInRows(staff, LeadingInteger(member));
    row.subject = message.Get("MC");
    rows.push_back(std::move(row));
  }
  return rows;
}

std::string StaffMessageController::CheckDeletable(std::string_view id) {
  std::string condition = "ID='" + MessageIdText(id) + "'";
  const std::string publisher = session_.data_service().LookupValue("xx", "YGID", condition);
  if (publisher != ReaderId()) return std::string(kStaffMessagePublisherOnlyText);
  return {};
}

std::string StaffMessageController::Delete(std::string_view id) {
  // The attachment goes with its message, or its file would stay on the host with nothing to reach it.
  const Row attachment = Attachment(id);
  if (std::string error = LastError(session_); !error.empty()) return error;
  // Only the publisher deletes, and only a message still there.
  const std::string message_id = MessageIdText(id);
  SaveBatch batch;
  batch.AddHeld({.table = "xx",
                 .id = LeadingInteger(message_id),
                 .shown = {{"YGID", MessageIdText(ReaderId())}},
                 .moved_message = std::string(kStaffMessagePublisherOnlyText),
                 .gone_message = std::string(kStaffMessageDeletedMeanwhileText)});
  batch.Add("delete from xx where ID = '" + message_id + "'");
  DocumentService documents(session_.data_client());
  if (std::string error = documents.SendBatch(batch).error; !error.empty() || attachment.GetID() <= 0)
    return error;
  (void)documents.DeletePicture(std::to_string(attachment.GetID()));
  return LastError(session_);
}

std::string StaffMessageController::Upload(std::string_view id, const std::string& path) {
  if (!session_.server_connected()) return std::string(kStaffMessageOfflineText);
  if (LeadingInteger(id) <= 0) return std::string(kStaffMessageSaveFirstText);
  DocumentService documents(session_.data_client());
  const std::string answer =
      documents.UploadPicture(path, kStaffMessageAttachmentKind, MessageIdText(id), kMessageAttachmentMark);
  if (!answer.empty()) return answer;
  return LastError(session_);
}

std::optional<std::string> StaffMessageController::LocalCopy(std::string_view stored_name,
                                                             std::string& message) {
  // Only the stored name's base name, below the program folder's pic folder.
  const std::optional<std::string> name = PlainFileName(stored_name);
  if (!name) {
    message = kStaffMessageNoFileText;
    return std::nullopt;
  }
  const std::filesystem::path folder = session_.program_folder() / "pic";
  const std::filesystem::path copy = folder / *name;
  std::error_code error;
  if (std::filesystem::is_regular_file(copy, error)) return copy.string();
  const std::string bytes = session_.data_client().DownloadFile(stored_name);
  if (bytes.empty()) {
    message = std::string(kStaffMessageDownloadFailedText) + LastError(session_);
    return std::nullopt;
  }
  std::filesystem::create_directories(folder, error);
  {
    std::ofstream out(copy, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out) {
      message = kStaffMessageCopyFailedText;
      return std::nullopt;
    }
  }
  // A copy that came from the server is never made executable.
  std::filesystem::permissions(copy,
                               std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                   std::filesystem::perms::group_read | std::filesystem::perms::others_read,
                               error);
  return copy.string();
}

}  // namespace vz
