/*
 * Turns the requests of the repair window into conditions and batches for the table gateway, and
 * the answers into error texts, where an empty text means success. A new article is inserted
 * directly. A stored one is changed through a batch that holds the row, and each changed column at
 * the value the window read, before the update. Deleting an article lists its attachments, removes
 * the row and then deletes the attachments one by one. The remaining functions convert pin texts
 * and place attachment files on the local disk.
 */
#include "client/service/repair_assistant_controller.h"

#include <algorithm>
#include <cctype>
#include <fstream>

#include "client/data/data_client.h"
#include "client/documents/document_pictures.h"
#include "client/documents/document_service.h"
#include "client/documents/save_batch.h"
#include "client/documents/table_gateway.h"
#include "client/shell/desk_session.h"
#include "client/shell/order_field_texts.h"
#include "common/text.h"

namespace vz {

namespace {

// The data client is shared by the whole session, so this must be asked right after the call it is
// to judge, before another request goes out.
std::string LastRepairError() {
  return Session().data_client().GetLastError();
}

// Blanks inside the text go as well as those at its ends: "5 V" becomes "5V".
std::string WithoutBlanks(std::string_view text) {
  std::string out;
  for (const char c : text)
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') out += c;
  return out;
}

bool HoldsPinSeparator(std::string_view text) {
  return text.find('@') != std::string_view::npos || text.find('#') != std::string_view::npos;
}

}  // namespace

// "1 @VCC @5 @ #2 @GND @0 @ #" splits at "#" into two pins and an empty rest, which is dropped. A
// text that lacks the closing "#" keeps its last piece as a pin.
std::vector<RepairPin> ReadPinTableText(std::string_view text) {
  std::vector<RepairPin> pins;
  std::vector<std::string> pieces = SplitAtSeparator(text, "#");
  // What follows the last "#" is not a pin.
  if (!pieces.empty() && WithoutBlanks(pieces.back()).empty()) pieces.pop_back();
  for (const std::string& piece : pieces) {
    const std::vector<std::string> fields = SplitAtSeparator(piece, "@");
    const auto field = [&fields](std::size_t i) { return i < fields.size() ? WithoutBlanks(fields[i]) : std::string(); };
    pins.push_back({field(0), field(1), field(2), field(3)});
  }
  return pins;
}

// An empty result is also what a table of blank rows gives, so callers must look at `refusal` to
// tell the two apart.
std::string WritePinTableText(const std::vector<RepairPinRow>& rows, std::string& refusal) {
  refusal.clear();
  std::string text;
  for (const RepairPinRow& row : rows) {
    if (WithoutBlanks(row.function + row.voltage + row.remark).empty()) continue;
    if (HoldsPinSeparator(row.function) || HoldsPinSeparator(row.voltage) || HoldsPinSeparator(row.remark)) {
      refusal = std::string(kRepairPinSeparatorText);
      return {};
    }
    // The blank before each separator belongs to the stored form, and ReadPinTableText strips it
    // again. Row 2 with VCC, 5 and no remark becomes "2 @VCC @5 @ #".
    text += std::to_string(row.row) + " @" + row.function + " @" + row.voltage + " @" + row.remark + " #";
  }
  return text;
}

RowSet ListRepairArticles(std::string_view search, int group) {
  // An empty search leaves like '%%', which matches any name that is not NULL, so the whole group
  // is listed.
  const std::string like = EscapeSqlLike(search);
  return GetTableGateway().ListKnowledgeArticles(" where (MC like '%" + like + "%' or XH like '%" + like +
                                                 "%') and LBBM= '" + std::to_string(group) + "'");
}

Row GetRepairArticle(long long id) {
  return GetTableGateway().GetKnowledgeArticleById(std::to_string(id));
}

std::string SaveRepairArticle(const RepairArticleInput& input, long long& id,
                              const ShownRepairArticle& shown) {
  // A file text of nothing but blanks is stored as empty; any other is stored as typed, outer
  // blanks included.
  const std::string file = Trim(input.file).empty() ? std::string() : input.file;
  TableGateway& gateway = GetTableGateway();
  if (id <= 0) {
    const std::string answer = gateway.InsertKnowledgeArticleFromText(
        "MC='" + EscapeSqlText(input.name) + "',XH='" + EscapeSqlText(input.models) + "',BZ='" +
        EscapeSqlText(input.remark_rtf) + "',FJ='" + EscapeSqlText(file) + "',YJ='" +
        EscapeSqlText(input.pins) + "',LBBM='" + std::to_string(input.group) + "',I1='1'");
    if (const std::string error = LastRepairError(); !error.empty()) return error;
    // The answer to an insert starts with the new id; without a positive number there it is passed
    // on as the error text.
    if (LeadingInteger(answer) <= 0) return answer.empty() ? std::string("保存失败！") : answer;
    id = LeadingInteger(answer);
    return "";
  }
  // The columns the window shows, with the caption a refusal names and whether the operator changed
  // them. The pin table is shown only for the integrated circuits; a remark is written as RTF.
  struct Column {
    std::string_view name;
    std::string_view caption;
    std::string value;
    bool changed;
  };
  const bool remark = input.remark_rtf != shown.input.remark_rtf;
  // BZ and I1 belong together. A remark read from a row whose I1 is 2 was Base64, and this save
  // writes plain RTF, so I1 must become 1 in the same update or the next reader would decode it
  // wrongly.
  const Column columns[] = {
      {"MC", "资料名称", input.name, input.name != shown.input.name},
      {"XH", "适用机型", input.models, input.models != shown.input.models},
      {"FJ", "文件位置", file, input.file != shown.input.file},
      {"BZ", "备注说明", input.remark_rtf, remark},
      {"I1", "备注说明", "1", remark && LeadingInteger(shown.stored.Get("I1")) != 1},
      {"YJ", "引脚输入", input.pins, input.group == kRepairPinGroup && input.pins != shown.input.pins},
  };
  // The article still there, and each column written still as the window read it.
  SaveBatch batch;
  const HeldRow held{.table = "wxzl", .id = id, .gone_message = std::string(kRecordDeletedText)};
  batch.AddHeld(held);
  std::string assignments;
  for (const Column& column : columns) {
    if (!column.changed) continue;
    const std::string name(column.name);
    // Every changed column gets a held row of its own, so that the message of a mismatch can name
    // exactly that field.
    HeldRow changed = held;
    changed.shown = {{name, shown.stored.Get(name)}};
    changed.moved_message = "【" + std::string(column.caption) + "】" + std::string(kColumnChangedText);
    batch.AddHeld(changed);
    assignments += (assignments.empty() ? "" : ",") + name + "='" + EscapeSqlText(column.value) + "'";
  }
  // Without a change the batch still holds the row, so a save of an article deleted meanwhile is
  // told.
  if (!assignments.empty())
    batch.Add("update wxzl set " + assignments + " where ID = '" + std::to_string(id) + "'");
  return batch.Send(gateway.runner()).error;
}

std::string DeleteRepairArticle(long long id) {
  // The list comes before the deletion: if it cannot be read, the article stays and its
  // attachments are not orphaned.
  const RowSet attachments = ListRepairAttachments(id);
  if (const std::string error = LastRepairError(); !error.empty()) return error;
  if (const std::string error = GetTableGateway().DeleteById(GatewayTable::kWxzl, std::to_string(id));
      !error.empty())
    return error;
  // The article's files go with it; one that stays behind is named.
  std::string failures;
  for (int i = 1; i <= attachments.GetCount(); ++i) {
    const Row attachment = attachments.GetItem(i);
    if (const std::string error = DeleteRepairAttachment(attachment.GetID()); !error.empty())
      failures += "\r\n" + attachment.Get("MC") + "：" + error;
  }
  return failures.empty() ? std::string() : "附件删除失败：" + failures;
}

RowSet ListRepairAttachments(long long article_id) {
  return GetTableGateway().ListPictures(" where DJID= '" + std::to_string(article_id) + "' and TYPE= '4'");
}

Row GetRepairAttachment(long long picture_id) {
  return GetTableGateway().ListPictures(" where id = '" + std::to_string(picture_id) + "'").GetItem(1);
}

std::string DeleteRepairAttachment(long long picture_id) {
  DocumentService documents(Session().data_client());
  const std::string answer = documents.DeletePicture(std::to_string(picture_id));
  if (!answer.empty()) return answer;
  return LastRepairError();
}

std::optional<std::filesystem::path> RepairAttachmentLocalPath(const std::filesystem::path& program_folder,
                                                               std::string_view stored_path) {
  const std::optional<std::vector<std::string>> parts = StoredPictureParts(stored_path);
  if (!parts || parts->empty()) return std::nullopt;
  // "db\12.pdf" ends up as pic/db/12.pdf below the program folder.
  std::filesystem::path path = program_folder / "pic";
  for (const std::string& part : *parts) path /= part;
  return path;
}

bool WriteRepairAttachment(const std::filesystem::path& path, std::string_view bytes) {
  std::error_code error;
  // An error here needs no check of its own, because opening the file below then fails.
  std::filesystem::create_directories(path.parent_path(), error);
  {
    // The inner block closes the file, and so flushes it, before its permissions are set.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) return false;
  }
  using std::filesystem::perms;
  std::filesystem::permissions(path, perms::owner_read | perms::owner_write | perms::group_read | perms::others_read,
                               std::filesystem::perm_options::replace, error);
  return !error;
}

bool IsRepairExecutableName(std::string_view name) {
  static const char* const kKinds[] = {".exe", ".com", ".bat", ".cmd", ".msi", ".scr", ".pif", ".vbs", ".js",
                                       ".jse", ".wsf", ".ps1", ".sh",  ".bash", ".run", ".bin", ".appimage",
                                       ".desktop", ".jar", ".py", ".pl", ".rb", ".lnk", ".reg"};
  // The test is on the end of the lowered text, so a whole path may be passed as well as a bare
  // name.
  std::string lower(name);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  for (const char* kind : kKinds)
    if (lower.ends_with(kind)) return true;
  return false;
}

}  // namespace vz
