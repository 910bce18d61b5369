/*
 * Builds SQL text from Rows and caller-written conditions, and sends it one statement per call.
 * Writes go through the DataClient and reads through a QueryRunner made on that same client. A
 * Table value picks both the table's name and the clause builder, so the named operations in the
 * class reduce to a few generic ones here. Success of a write is judged by the client's last
 * error, which makes that error shared state between a request and the check after it. New heads
 * need two steps around a batch: AddNumberedHead before it is sent, TakeNumberedHead on its
 * result. Pictures and account balances are handled at the end.
 */
#include "client/documents/document_service.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <fstream>
#include <iterator>

#include "client/data/data_client.h"
#include "client/documents/posting_rows.h"
#include "client/documents/save_batch.h"
#include "common/json_object.h"
#include "common/part_line_rule.h"
#include "common/text.h"

namespace vz {
namespace {

struct TableEntry {
  DocumentService::Table table;
  std::string_view name;
};

// Must hold one entry per Table enumerator. A table added to the enum but not here gets an empty
// name from TableName, and its statements would then name no table.
constexpr TableEntry kTables[] = {
    {DocumentService::Table::kWxsj, "wxsj"},
    {DocumentService::Table::kWxyg, "wxyg"},
    {DocumentService::Table::kWxmx, "wxmx"},
    {DocumentService::Table::kPjkc, "pjkc"},
    {DocumentService::Table::kWxfwxm, "wxfwxm"},
    {DocumentService::Table::kDjfygl, "djfygl"},
    {DocumentService::Table::kSfkmx, "sfkmx"},
    {DocumentService::Table::kCgDjfygl, "cg_djfygl"},
    {DocumentService::Table::kCgSfkmx, "cg_sfkmx"},
    {DocumentService::Table::kYgjlcf, "ygjlcf"},
    {DocumentService::Table::kKhlx, "khlx"},
    {DocumentService::Table::kTs, "ts"},
    {DocumentService::Table::kTctx, "tctx"},
    {DocumentService::Table::kKqsz, "kqsz"},
    {DocumentService::Table::kKqdk, "kqdk"},
    {DocumentService::Table::kTcgs, "tcgs"},
    {DocumentService::Table::kCzjl, "czjl"},
    {DocumentService::Table::kXt, "xt"},
    {DocumentService::Table::kKctz, "kctz"},
    {DocumentService::Table::kKctzmx, "kctzmx"},
    {DocumentService::Table::kXx, "xx"},
    {DocumentService::Table::kGzmx, "gzmx"},
};

// An id from a caller as the whole number it reads as.
std::string IdText(std::string_view id) {
  // The result holds only digits and perhaps a minus sign, whatever the caller passed, so no quote
  // from an id can end the SQL literal it is placed in.
  return std::to_string(LeadingInteger(id));
}

// A Row holding only the listed fields of another.
Row CopyFields(const Row& from, std::initializer_list<std::string_view> fields) {
  Row copy;
  for (std::string_view field : fields) copy.Set(field, from.Get(field));
  return copy;
}

// The part of a path after its last separator of either kind.
std::string BaseName(std::string_view path) {
  // "D:\pics/a.jpg" gives "a.jpg"; a path without a separator comes back whole, and one ending in
  // a separator gives an empty name.
  const std::size_t cut = path.find_last_of("/\\");
  return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

// The picture re-encoded as a JPEG of quality 30, in memory; empty when it cannot be read or written.
std::string ReencodeAsJpeg(const std::string& bytes) {
  QImage image;
  if (!image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size())))
    return {};
  // The buffer writes into this array through a pointer, so the array is declared first and
  // outlives it.
  QByteArray jpeg;
  QBuffer buffer(&jpeg);
  if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "JPEG", 30)) return {};
  // The length is passed explicitly because JPEG data contains zero bytes, at which a plain C
  // string would stop.
  return std::string(jpeg.constData(), static_cast<std::size_t>(jpeg.size()));
}

}  // namespace

// The client is kept by reference, so it must outlive this service.
DocumentService::DocumentService(DataClient& client, QueryRunner::MessageShower show_message)
    : client_(client), runner_(client, std::move(show_message)) {}

// The view points at a string literal in kTables, so it stays valid for the whole run.
std::string_view DocumentService::TableName(Table table) {
  for (const TableEntry& entry : kTables) {
    if (entry.table == table) return entry.name;
  }
  return {};
}

// ID is zeroed before BuildClause runs, because the ID decides whether the clause takes its insert
// form. The numbering is queued after the insert since it refers to the row through the same
// placeholder. The caller's head keeps NO and ID at 0 until TakeNumberedHead fills them in.
void DocumentService::AddNumberedHead(SaveBatch& batch, Table table, std::string_view placeholder,
                                      Row& head) const {
  head.Set("NO", "0");
  head.SetID(0);
  batch.AddRegisteredInsert(placeholder,
                            "insert into " + std::string(TableName(table)) + " " + BuildClause(table, head));
  batch.AddDocumentNumbering(placeholder, head.GetBH(), IdNumber(head.Get("KID")));
}

void DocumentService::TakeNumberedHead(const SaveBatchResult& result, Table table,
                                       std::string_view placeholder, Row& head) {
  // Without a positive id under the placeholder the head is left as it was, still with ID 0, so it
  // can be saved again as new.
  const long long id = LeadingInteger(result.GetId(placeholder));
  if (id <= 0) return;
  // Set before TakeHostNumber, which receives just the head and the table name and so has no other
  // source for the id.
  head.SetID(id);
  TakeHostNumber(*this, head, TableName(table));
}

// Pairs each table with its column list. kXt has none and yields an empty clause, so InsertRow and
// UpdateRow are not usable for it; its changes go through UpdateFields. The switch has no default,
// which lets a compiler warn when a new enumerator is not handled.
std::string DocumentService::BuildClause(Table table, const Row& row) const {
  const SqlValueBuilder& b = value_builder_;
  switch (table) {
    case Table::kWxsj:
      return b.BuildWxsjClause(row);
    case Table::kWxyg:
      return b.BuildWxygClause(row);
    case Table::kWxmx:
      return b.BuildWxmxClause(row);
    case Table::kPjkc:
      return b.BuildPjkcClause(row);
    case Table::kWxfwxm:
      return b.BuildWxfwxmClause(row);
    case Table::kDjfygl:
      return b.BuildDjfyglClause(row);
    case Table::kSfkmx:
      return b.BuildSfkmxClause(row);
    case Table::kCgDjfygl:
      return b.BuildCgDjfyglClause(row);
    case Table::kCgSfkmx:
      return b.BuildCgSfkmxClause(row);
    case Table::kYgjlcf:
      return b.BuildYgjlcfClause(row);
    case Table::kKhlx:
      return b.BuildKhlxClause(row);
    case Table::kTs:
      return b.BuildTsClause(row);
    case Table::kTctx:
      return b.BuildTctxClause(row);
    case Table::kKqsz:
      return b.BuildKqszClause(row);
    case Table::kKqdk:
      return b.BuildKqdkClause(row);
    case Table::kTcgs:
      return b.BuildTcgsClause(row);
    case Table::kCzjl:
      return b.BuildCzjlClause(row);
    case Table::kKctz:
      return b.BuildKctzClause(row);
    case Table::kKctzmx:
      return b.BuildKctzmxClause(row);
    case Table::kXx:
      return b.BuildXxClause(row);
    case Table::kGzmx:
      return b.BuildGzmxClause(row);
    case Table::kXt:
      break;  // written only through caller texts
  }
  return {};
}

std::string DocumentService::InsertRow(Table table, Row& row) {
  // Forces the insert form even when the Row was read from a stored record. After a failure the
  // Row stays at 0.
  row.SetID(0);
  const std::string answer = client_.ExecuteUpdate("insert into " + std::string(TableName(table)) + " " +
                                                   BuildClause(table, row) + ";");
  // Both conditions are needed: an answer of "57" with no last error sets the Row's ID to 57 and
  // returns "", while anything else hands the answer back as the error.
  if (LeadingInteger(answer) > 0 && client_.GetLastError().empty()) {
    row.SetID(LeadingInteger(answer));
    return {};
  }
  return answer;
}

// The Row's ID serves twice, choosing the update form of the clause and naming the record in the
// where part. With ID 0 the clause would come out in insert form behind "set".
std::string DocumentService::UpdateRow(Table table, const Row& row) {
  return UpdateAnswer(client_.ExecuteUpdate("update " + std::string(TableName(table)) + " set " +
                                            BuildClause(table, row) + " where ID = '" + IdText(row.Get("ID")) +
                                            "'"));
}

// The text must bring its own where part; without one the update reaches every row of the table.
std::string DocumentService::UpdateFields(Table table, std::string_view assignments_and_where) {
  return UpdateAnswer(client_.ExecuteUpdate("update " + std::string(TableName(table)) + " set " +
                                            std::string(assignments_and_where)));
}

// Reads the client's last error, so no other request may be sent between the update and this call.
std::string DocumentService::UpdateAnswer(const std::string& answer) {
  // The host answers an id for a text holding "insert " (a typed remark may): only the error tells a
  // failure, and an update has no id to hand back.
  return client_.GetLastError().empty() ? std::string() : answer;
}

// Returns the host's answer as it came, not reduced to "" on success as the updates do.
std::string DocumentService::DeleteById(Table table, std::string_view id) {
  return client_.ExecuteUpdate("delete from " + std::string(TableName(table)) + " where ID ='" + IdText(id) +
                               "'");
}

// Supplies the word "where" itself, unlike FirstWhere and SelectWhere, whose condition must
// include it.
std::string DocumentService::DeleteWhere(Table table, std::string_view condition) {
  return client_.ExecuteUpdate("delete from " + std::string(TableName(table)) + " where " +
                               std::string(condition));
}

// No order is added here, so a caller that cares which of several matches comes first puts an
// "order by" into the condition.
Row DocumentService::FirstWhere(Table table, std::string_view condition) {
  return runner_.SelectRow("select * from " + std::string(TableName(table)) + " " + std::string(condition));
}

Row DocumentService::FirstById(Table table, std::string_view id) {
  return FirstWhere(table, " where ID = '" + IdText(id) + "'");
}

RowSet DocumentService::SelectWhere(Table table, std::string_view condition) {
  return runner_.SelectRows("select * from " + std::string(TableName(table)) + " " + std::string(condition));
}

RowSet DocumentService::Query(std::string_view sql) {
  return runner_.SelectRows(sql);
}

// Hands back the raw answer, so the caller must tell a new id from an error text itself; InsertRow
// does that for its callers.
std::string DocumentService::InsertText(Table table, std::string_view assignments) {
  return client_.ExecuteUpdate("insert into " + std::string(TableName(table)) + " " +
                               value_builder_.BuildInsertFromAssignments(assignments) + ";");
}

Row DocumentService::GetHeadById(std::string_view id) {
  return GetHeadWhere(" where wxsj.ID = '" + IdText(id) + "'");
}

Row DocumentService::GetHeadWhere(std::string_view condition) {
  // The head with its shipment's facts, each from its home (FreightFactsSql), beside its own columns.
  return runner_.SelectRow("select wxsj.*," + FreightFactsSql("wxsj") + " from wxsj " + std::string(condition));
}

// The condition is joined directly to the table name, so it must begin with a space, or be empty
// to cover all heads.
long long DocumentService::GetMaxHeadNumber(std::string_view condition) {
  const Row row =
      runner_.SelectRow("select max(NO) as NO from wxsj" + std::string(condition) + " order by NO desc");
  return LeadingInteger(row.Get("NO"));
}

Row DocumentService::GetSystemRow(std::string_view condition) {
  return runner_.SelectRow("select ID,XTM,XTBB,Build,XTRQ,YXRQ,DXBZ from xt " + std::string(condition));
}

// Looks only at the first element of the reply's data array: key "ID" is read from the path
// data[0].ID.
std::string DocumentService::GetReplyValue(std::string_view reply, std::string_view key) {
  if (reply.empty()) return {};
  JsonObject json;
  if (!json.Parse(reply)) return {};
  return json.GetValue("data[0]." + std::string(key));
}

std::string DocumentService::MakeStockDeltaLine(std::string_view warehouse_id, std::string_view part_id,
                                                double quantity, std::string_view unit_cost,
                                                const DocumentTypeOptions& options,
                                                std::string_view fallback_cost) {
  return StockDeltaLineText(warehouse_id, part_id, quantity, unit_cost, options.GetStep1Nature(),
                            fallback_cost);
}

// ID is not in the list, so the copy does not carry the identity of the line it came from.
Row DocumentService::CopyPostingLine(const Row& line) {
  return CopyFields(line, {"DJID", "ZHID", "DWID", "YGID", "KFID", "RQ", "JE", "KID", "MDID", "BZ", "FYLX",
                           "S1", "S2", "D1"});
}

// Neither ID nor ZHID is copied. GetAccountBalance selects by ZHID, so the caller has to set the
// account if the copy is to count towards one.
Row DocumentService::CopyMoneyLine(const Row& line) {
  return CopyFields(line, {"DWID", "DJID", "RQ", "SFKDID", "SFKDKID", "JE", "BZ", "MDID", "TYPE", "KID",
                           "JSLB", "S1", "S2", "D1"});
}

// Reads the file, tries to turn it into a JPEG and uploads the result. If the bytes cannot be
// decoded or encoded as a picture, they are sent as read. The busy window is shown before the
// reading starts, so every return must hide it again, including the early one for missing data.
std::string DocumentService::UploadPicture(const std::string& file_path, int kind, std::string_view owner_id,
                                           std::string_view owner_mark) {
  if (show_busy_) show_busy_();
  std::string bytes;
  // Binary mode keeps Windows from translating line ends inside the picture data. A file that
  // cannot be opened leaves the bytes empty and is answered like an empty file.
  if (std::ifstream file(file_path, std::ios::binary); file) {
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  if (bytes.empty()) {
    if (hide_busy_) hide_busy_();
    return std::string(kNoPictureDataText);
  }
  // Re-encoded in memory: no temporary file that another user or a second upload could touch.
  if (std::string jpeg = ReencodeAsJpeg(bytes); !jpeg.empty()) bytes = std::move(jpeg);
  // "&" separates the request's fields: a name carrying one would set the owner or the kind, so it
  // travels as the full-width sign.
  const std::string name = WithFullWidthAmpersands(BaseName(file_path));
  std::string result = client_.UploadFile(bytes, name, owner_id, std::to_string(kind), owner_mark);
  if (hide_busy_) hide_busy_();
  return result;
}

std::string DocumentService::DeletePicture(std::string_view picture_id) {
  // The picture as the window listed it: one another desk deleted meanwhile is refused with a message.
  const HeldRow shown{.table = "pic", .id = LeadingInteger(picture_id), .gone_message = std::string(kPictureGoneText)};
  // The hold travels with the delete request, so the check and the deletion are not two separate
  // requests between which another desk could act.
  return client_.DeletePicture(IdText(picture_id), {HoldStatement(shown)});
}

double DocumentService::GetAccountBalance(std::string_view account_id) {
  std::string sql = "select sum(JE) as JE from sfkmx where ZHID ='" + IdText(account_id) + "'";
  // An operator whose store id is empty or "0" gets the sum over all stores; with store "3" only
  // lines whose MDID is 3 are added up.
  if (LeadingInteger(operator_.store_id) > 0) sql += " and MDID ='" + IdText(operator_.store_id) + "'";
  return LeadingNumber(runner_.SelectRow(sql).Get("JE"));
}

}  // namespace vz
