// DocumentService: the client's persistence service for documents and the tables that hang off them.
// The per-table operations send one statement each (writes through DataClient's update request, reads
// through the QueryRunner); the business saves compose a whole SaveBatch. Values of a Row are escaped
// once, by the SqlValueBuilder; texts that callers compose (conditions, assignments, whole selects)
// must carry their values escaped already.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "client/data/query_runner.h"
#include "client/documents/document_type_options.h"
#include "client/documents/save_batch.h"
#include "common/row.h"
#include "common/sql_value_builder.h"

namespace vz {

class DataClient;

// The logged-in operator as the saves need it (from the login reply).
struct OperatorInfo {
  std::string staff_id;  // ygsj ID
  std::string name;      // the operator's name
  std::string store_id;  // MDID; empty or "0" when the operator belongs to no store
};

inline constexpr std::string_view kNumberTakenOverallText = "系统编号重复！";
inline constexpr std::string_view kNewOrderOldPartText = "新增的工单旧件不能打勾！";
inline constexpr std::string_view kNoPictureDataText = "无图片数据";
// A stored picture another desk deleted after this desk listed it.
inline constexpr std::string_view kPictureGoneText = "此图片已被他人删除！";

inline constexpr std::string_view kAuditedElsewhereText = "当前单据已审核，不能更改！";
inline constexpr std::string_view kAuditStateMovedText = "单据审核状态已被他人更改，请重新保存！";
// A save refused because another desk changed the child rows it would replace.
inline constexpr std::string_view kStaffMovedText = "此单据的维修人员已被他人更改，不能保存！";
inline constexpr std::string_view kServiceItemsMovedText = "此单据的服务项目已被他人更改，不能保存！";
inline constexpr std::string_view kPartLinesMovedText = "此单据的配件已被他人更改，不能保存！";

// A save that raises or gives back the quantity taken over from a source line (wxmx) another desk
// deleted meanwhile.
std::string SourceLineGoneText(long long source_line);
// A line taken over from a source line (TYDID) may carry under this key what the source line had taken
// (its TYSL) when the line was filled from it: its save then takes from the source line only while that
// still holds, and is refused with the text below when another document took from it meanwhile. One
// document may take more than the source line asks; two never both take what one was shown open.
inline constexpr std::string_view kSourceTakenShownKey = "TYSL_SHOWN";
inline constexpr std::string_view kSourceLineTakenText = "引用的单据明细已被其他单据引用，请重新引用！";

// After a save refused while holding the audit state it showed: when the stored head's state moved on
// from the shown one (audited meanwhile, "3", or audited and taken back), the window's head and shown
// head take the stored audit (SH, SHYG, SHRQ) and the answer is the message; otherwise "" and nothing
// is taken (the refusal had another cause).
std::string TakeMovedAuditState(const Row& stored, Row& head, Row& shown);

// What the window saving a stored document showed, so that its save leaves to other desks what the
// operator did not change. With no head the save rewrites the whole head and its dependent rows.
struct ShownDocument {
  // The head as the window loaded or last saved it: the update writes only the columns that differ
  // from it, and the batch holds its audit state SH (refused when another desk audited meanwhile).
  const Row* head = nullptr;
  // Whether the technician (wxyg) and service-item (wxfwxm) rows differ from those the window loaded;
  // rows left as loaded are not rewritten, so a dispatch from another desk stays.
  bool staff_changed = true;
  bool service_items_changed = true;
  // Whether the part lines differ from those the window loaded. Lines left as loaded keep their rows
  // (their ids, what other documents took over from them) and move no stock; nor does the order's
  // old-part intake change.
  bool lines_changed = true;
  // The child rows as the window loaded them (each with its ID and stored columns), or none: a save
  // that writes technicians, service items or part lines holds the loaded rows of that table, refused
  // with its message (kStaffMovedText, ...) when another desk added, removed or changed one meanwhile.
  const RowSet* staff_rows = nullptr;
  const RowSet* service_item_rows = nullptr;
  const RowSet* line_rows = nullptr;
  // Holds of other rows the save relies on (HoldStatement, RefusalStatement), first in its batch.
  std::vector<std::string> holds;
  // The head as stored when the window read it (its load, or its read after its own save), whose texts
  // the shown head may show reformatted. With it, each head column the update writes is held at its
  // stored value, refused with ColumnMovedText naming the column by `caption` ("" or none: the column's
  // own name) when another desk changed it meanwhile; columns nobody else touched save as before.
  const Row* stored_head = nullptr;
  std::function<std::string(const std::string& column)> caption;
  // The head's update writes totals computed from the part lines (and from the service items): the
  // save holds those rows as shown even when it leaves them as stored, so totals are never written
  // over lines another desk changed meanwhile.
  bool line_totals_changed = false;
  bool service_totals_changed = false;
  // Statements that store new records the document refers to (a customer typed on its head, under
  // kBaseIdPlaceholder): they lead its batch, so that a refused save stores none of them.
  std::vector<std::string> new_records;
  // The caller's one reading of the clock ("YYYY-MM-DD HH:MM") for the rows the save stamps; empty: the
  // save reads the clock itself when it stamps one.
  std::string stamp;
};

// The refusal of a save whose head column another desk changed meanwhile.
std::string ColumnMovedText(std::string_view caption);
bool IsColumnMovedText(std::string_view text);

class DocumentService {
 public:
  explicit DocumentService(DataClient& client, QueryRunner::MessageShower show_message = {});

  void SetOperator(OperatorInfo info) { operator_ = std::move(info); }
  const OperatorInfo& GetOperator() const { return operator_; }
  // The shell's busy window around slow transfers (the picture upload); none by default.
  void SetBusyIndicator(std::function<void()> show, std::function<void()> hide) {
    show_busy_ = std::move(show);
    hide_busy_ = std::move(hide);
  }

  // For the business saves built on this service.
  QueryRunner& runner() { return runner_; }
  const SqlValueBuilder& value_builder() const { return value_builder_; }
  DataClient& client() { return client_; }
  // Sends a batch through this service's runner.
  [[nodiscard]] SaveBatchResult SendBatch(const SaveBatch& batch) { return batch.Send(runner_); }

  // The tables of the per-table operations.
  enum class Table {
    kWxsj,
    kWxyg,
    kWxmx,
    kPjkc,
    kWxfwxm,
    kDjfygl,
    kSfkmx,
    kCgDjfygl,
    kCgSfkmx,
    kYgjlcf,
    kKhlx,
    kTs,
    kTctx,
    kKqsz,
    kKqdk,
    kTcgs,
    kCzjl,
    kXt,
    kKctz,
    kKctzmx,
    kXx,
    kGzmx
  };
  static std::string_view TableName(Table table);
  // The column part of an insert (ID 0 or less) or update (ID above 0) of the table from a Row, the
  // Row's values escaped once.
  std::string BuildClause(Table table, const Row& row) const;
  // Queues a new document head: NO and ID set to 0, the insert kept under `placeholder`, then the
  // host's numbering of it from the head's BH and KID.
  void AddNumberedHead(SaveBatch& batch, Table table, std::string_view placeholder, Row& head) const;
  // After that batch went through: the head takes the id the host gave it, and the number and
  // sequence the host stored, when there is such an id.
  void TakeNumberedHead(const SaveBatchResult& result, Table table, std::string_view placeholder, Row& head);

  // The ten kinds of table operation; the named operations below are these on one table.
  // Insert from Row: the Row's ID becomes the new id (""), or the error text comes back (ID 0).
  std::string InsertRow(Table table, Row& row);
  // Update from Row (ID above 0): every listed column is rewritten, '' for a field the Row lacks.
  std::string UpdateRow(Table table, const Row& row);
  // "update T set " + assignments and where clause, as the caller composed them.
  std::string UpdateFields(Table table, std::string_view assignments_and_where);
  // By ID; the ID is read as the whole number it is.
  std::string DeleteById(Table table, std::string_view id);
  // "delete from T where " + condition.
  std::string DeleteWhere(Table table, std::string_view condition);
  // The first row of "select * from T " + condition (which brings its own "where"), ID 0 when none.
  Row FirstWhere(Table table, std::string_view condition);
  Row FirstById(Table table, std::string_view id);
  RowSet SelectWhere(Table table, std::string_view condition);
  // A whole select of the caller's.
  RowSet Query(std::string_view sql);
  // Insert from an assignment text (column='value',...): the new id or the error text.
  std::string InsertText(Table table, std::string_view assignments);

  // wxsj
  std::string InsertHead(Row& row) { return InsertRow(Table::kWxsj, row); }
  std::string UpdateHead(const Row& row) { return UpdateRow(Table::kWxsj, row); }
  std::string UpdateHeadFields(std::string_view text) { return UpdateFields(Table::kWxsj, text); }
  std::string DeleteHead(std::string_view id) { return DeleteById(Table::kWxsj, id); }
  // A head with its columns and its shipment's facts (FreightFactsSql: HYZT, HYDW, ...).
  Row GetHeadById(std::string_view id);
  Row GetHeadWhere(std::string_view condition);
  RowSet QueryRows(std::string_view sql) { return Query(sql); }
  // The largest NO of the heads that the condition selects; 0 when none.
  long long GetMaxHeadNumber(std::string_view condition);
  RowSet SelectHeads(std::string_view condition) { return SelectWhere(Table::kWxsj, condition); }

  // The save of a document head with its lines, staff, service items and appointment reminder, in one
  // batch; "" on success (a new head's ID is then set), otherwise the message to show. A stored head
  // that another desk deleted meanwhile is refused with kRecordGoneText and nothing is stored, whether
  // or not the caller passes what it showed.
  // A line whose ID is one of the document's stored lines is that line written again: it keeps every
  // stored column it does not carry and its ID, and moves stock only by what changed of its part,
  // warehouse, quantity or price. A line with ID 0 is new; a stored line that none of `lines` names is
  // deleted. `line_ids`, when given, receives the stored ID of each of `lines` after the save.
  [[nodiscard]] std::string SaveDocument(Row& head, const RowSet& lines, const DocumentTypeOptions& options,
                                         const RowSet& staff, const RowSet& service_items,
                                         std::string_view note,
                                         const std::vector<std::string>& extra_statements,
                                         const ShownDocument& shown = {},
                                         std::vector<long long>* line_ids = nullptr);

  // Appends the statements that give a stored line's taken-over quantity (TYSL) back to its source
  // line, with the hold of that line (AppendRelativeUpdate, SourceLineGoneText); nothing when it took
  // none (a transfer's mirror line carries the copied TYSL but never added it).
  static void TakeBackTakenOver(const Row& line, std::vector<std::string>& statements);
  // The stock line that takes back what a stored line moved (MovedStock of a line of a kind that counts
  // stock): its pieces, and, for a kind whose
  // purchases average the cost (business nature "3"), its effect on the moving average too, so that a
  // deleted or rewritten purchase leaves the average cost as it was before it.
  static std::string TakeBackStockLine(const Row& line, const DocumentTypeOptions& options);

  // data[0].<key> of a reply text; "" when it is not JSON or has no such value.
  static std::string GetReplyValue(std::string_view reply, std::string_view key);
  // A stock line whose cost mode is the kind's business nature (empty options: empty cost mode).
  static std::string MakeStockDeltaLine(std::string_view warehouse_id, std::string_view part_id,
                                        double quantity, std::string_view unit_cost,
                                        const DocumentTypeOptions& options, std::string_view fallback_cost);

  // wxyg
  RowSet QueryStaffLines(std::string_view sql) { return Query(sql); }
  std::string DeleteStaffLinesWhere(std::string_view c) { return DeleteWhere(Table::kWxyg, c); }
  // wxmx
  std::string InsertLine(Row& row) { return InsertRow(Table::kWxmx, row); }
  std::string UpdateLinesFields(std::string_view text) { return UpdateFields(Table::kWxmx, text); }
  RowSet QueryLines(std::string_view sql) { return Query(sql); }
  std::string DeleteLinesWhere(std::string_view c) { return DeleteWhere(Table::kWxmx, c); }
  // pjkc, wxfwxm
  RowSet QueryStock(std::string_view sql) { return Query(sql); }
  RowSet QueryServiceItems(std::string_view sql) { return Query(sql); }
  std::string DeleteServiceItemsWhere(std::string_view c) { return DeleteWhere(Table::kWxfwxm, c); }

  // Sends a picture of a record (kind 1 work order; 3, 4, 5 other windows), re-encoded as a JPEG of
  // quality 30 when it can be read as a picture: "" when sent (a refusal stays in the last error),
  // "无图片数据" when the file is empty or unreadable. `owner_mark` marks the stored row
  // (DataClient::UploadFile).
  std::string UploadPicture(const std::string& file_path, int kind, std::string_view owner_id,
                            std::string_view owner_mark = {});
  // Deletes a stored picture the window listed, held as listed: one deleted meanwhile at another desk
  // leaves kPictureGoneText as the last error.
  std::string DeletePicture(std::string_view picture_id);
  // The sum of JE over the account's money lines, limited to the operator's store when there is one.
  double GetAccountBalance(std::string_view account_id);

  // djfygl
  std::string InsertPostingLine(Row& row) { return InsertRow(Table::kDjfygl, row); }
  // Only DJID, ZHID, DWID, YGID, KFID, RQ, JE, KID, MDID, BZ, FYLX, S1, S2 and D1.
  static Row CopyPostingLine(const Row& line);
  std::string UpdatePostingLine(const Row& row) { return UpdateRow(Table::kDjfygl, row); }
  std::string DeletePostingLine(std::string_view id) { return DeleteById(Table::kDjfygl, id); }
  std::string DeletePostingLinesWhere(std::string_view c) { return DeleteWhere(Table::kDjfygl, c); }
  RowSet QueryPostingLines(std::string_view sql) { return Query(sql); }
  // sfkmx
  std::string InsertMoneyLine(Row& row) { return InsertRow(Table::kSfkmx, row); }
  // Only DWID, DJID, RQ, SFKDID, SFKDKID, JE, BZ, MDID, TYPE, KID, JSLB, S1, S2 and D1.
  static Row CopyMoneyLine(const Row& line);
  std::string UpdateMoneyLine(const Row& row) { return UpdateRow(Table::kSfkmx, row); }
  std::string DeleteMoneyLine(std::string_view id) { return DeleteById(Table::kSfkmx, id); }
  std::string DeleteMoneyLinesWhere(std::string_view c) { return DeleteWhere(Table::kSfkmx, c); }
  Row GetMoneyLineWhere(std::string_view c) { return FirstWhere(Table::kSfkmx, c); }
  RowSet QueryMoneyLines(std::string_view sql) { return Query(sql); }
  // cg_djfygl, cg_sfkmx (drafts)
  std::string InsertDraftPostingLine(Row& row) { return InsertRow(Table::kCgDjfygl, row); }
  RowSet QueryDraftPostingLines(std::string_view sql) { return Query(sql); }
  std::string InsertDraftMoneyLine(Row& row) { return InsertRow(Table::kCgSfkmx, row); }
  RowSet QueryDraftMoneyLines(std::string_view sql) { return Query(sql); }
  // ygjlcf
  std::string InsertRewardPenalty(Row& row) { return InsertRow(Table::kYgjlcf, row); }
  std::string UpdateRewardPenalty(const Row& row) { return UpdateRow(Table::kYgjlcf, row); }
  std::string DeleteRewardPenaltiesWhere(std::string_view c) { return DeleteWhere(Table::kYgjlcf, c); }
  Row GetRewardPenaltyWhere(std::string_view c) { return FirstWhere(Table::kYgjlcf, c); }
  Row GetRewardPenaltyById(std::string_view id) { return FirstById(Table::kYgjlcf, id); }
  RowSet SelectRewardPenalties(std::string_view c) { return SelectWhere(Table::kYgjlcf, c); }
  // khlx
  std::string InsertContactCard(Row& row) { return InsertRow(Table::kKhlx, row); }
  std::string UpdateContactCard(const Row& row) { return UpdateRow(Table::kKhlx, row); }
  std::string DeleteContactCardsWhere(std::string_view c) { return DeleteWhere(Table::kKhlx, c); }
  Row GetContactCardWhere(std::string_view c) { return FirstWhere(Table::kKhlx, c); }
  Row GetContactCardById(std::string_view id) { return FirstById(Table::kKhlx, id); }
  RowSet SelectContactCards(std::string_view c) { return SelectWhere(Table::kKhlx, c); }
  // ts
  std::string InsertComplaint(Row& row) { return InsertRow(Table::kTs, row); }
  std::string UpdateComplaint(const Row& row) { return UpdateRow(Table::kTs, row); }
  std::string UpdateComplaintsFields(std::string_view text) { return UpdateFields(Table::kTs, text); }
  std::string DeleteComplaint(std::string_view id) { return DeleteById(Table::kTs, id); }
  Row GetComplaintWhere(std::string_view c) { return FirstWhere(Table::kTs, c); }
  RowSet QueryComplaints(std::string_view sql) { return Query(sql); }
  // tctx
  std::string InsertReminder(Row& row) { return InsertRow(Table::kTctx, row); }
  std::string InsertReminderText(std::string_view a) { return InsertText(Table::kTctx, a); }
  std::string UpdateReminder(const Row& row) { return UpdateRow(Table::kTctx, row); }
  std::string UpdateRemindersFields(std::string_view text) { return UpdateFields(Table::kTctx, text); }
  std::string DeleteRemindersWhere(std::string_view c) { return DeleteWhere(Table::kTctx, c); }
  Row GetReminderWhere(std::string_view c) { return FirstWhere(Table::kTctx, c); }
  Row GetReminderById(std::string_view id) { return FirstById(Table::kTctx, id); }
  RowSet SelectReminders(std::string_view c) { return SelectWhere(Table::kTctx, c); }
  // kqsz
  std::string InsertAttendanceSetting(Row& row) { return InsertRow(Table::kKqsz, row); }
  std::string InsertAttendanceSettingText(std::string_view a) { return InsertText(Table::kKqsz, a); }
  std::string UpdateAttendanceSetting(const Row& row) { return UpdateRow(Table::kKqsz, row); }
  std::string UpdateAttendanceSettingsFields(std::string_view text) {
    return UpdateFields(Table::kKqsz, text);
  }
  std::string DeleteAttendanceSettingsWhere(std::string_view c) { return DeleteWhere(Table::kKqsz, c); }
  Row GetAttendanceSettingWhere(std::string_view c) { return FirstWhere(Table::kKqsz, c); }
  Row GetAttendanceSettingById(std::string_view id) { return FirstById(Table::kKqsz, id); }
  RowSet SelectAttendanceSettings(std::string_view c) { return SelectWhere(Table::kKqsz, c); }
  // kqdk
  std::string InsertClockRecord(Row& row) { return InsertRow(Table::kKqdk, row); }
  std::string UpdateClockRecord(const Row& row) { return UpdateRow(Table::kKqdk, row); }
  Row GetClockRecordWhere(std::string_view c) { return FirstWhere(Table::kKqdk, c); }
  Row GetClockRecordById(std::string_view id) { return FirstById(Table::kKqdk, id); }
  RowSet SelectClockRecords(std::string_view c) { return SelectWhere(Table::kKqdk, c); }
  // tcgs
  std::string InsertCommissionFormula(Row& row) { return InsertRow(Table::kTcgs, row); }
  std::string UpdateCommissionFormula(const Row& row) { return UpdateRow(Table::kTcgs, row); }
  std::string DeleteCommissionFormulasWhere(std::string_view c) { return DeleteWhere(Table::kTcgs, c); }
  Row GetCommissionFormulaWhere(std::string_view c) { return FirstWhere(Table::kTcgs, c); }
  Row GetCommissionFormulaById(std::string_view id) { return FirstById(Table::kTcgs, id); }
  RowSet SelectCommissionFormulas(std::string_view c) { return SelectWhere(Table::kTcgs, c); }
  // czjl (the operation log)
  std::string InsertOperationLog(Row& row) { return InsertRow(Table::kCzjl, row); }
  std::string DeleteOperationLogsWhere(std::string_view c) { return DeleteWhere(Table::kCzjl, c); }
  // xt (the system row)
  Row GetSystemRow(std::string_view condition);
  std::string UpdateSystemRowFields(std::string_view text) { return UpdateFields(Table::kXt, text); }
  // kctz, kctzmx (stock-takes)
  std::string InsertStockTake(Row& row) { return InsertRow(Table::kKctz, row); }
  std::string InsertStockTakeText(std::string_view a) { return InsertText(Table::kKctz, a); }
  std::string UpdateStockTake(const Row& row) { return UpdateRow(Table::kKctz, row); }
  std::string UpdateStockTakesFields(std::string_view text) { return UpdateFields(Table::kKctz, text); }
  std::string DeleteStockTakesWhere(std::string_view c) { return DeleteWhere(Table::kKctz, c); }
  std::string InsertStockTakeLine(Row& row) { return InsertRow(Table::kKctzmx, row); }
  std::string InsertStockTakeLineText(std::string_view a) { return InsertText(Table::kKctzmx, a); }
  std::string UpdateStockTakeLine(const Row& row) { return UpdateRow(Table::kKctzmx, row); }
  std::string UpdateStockTakeLinesFields(std::string_view text) { return UpdateFields(Table::kKctzmx, text); }
  std::string DeleteStockTakeLine(std::string_view id) { return DeleteById(Table::kKctzmx, id); }
  // xx (staff messages)
  std::string InsertMessage(Row& row) { return InsertRow(Table::kXx, row); }
  std::string InsertMessageText(std::string_view a) { return InsertText(Table::kXx, a); }
  std::string UpdateMessage(const Row& row) { return UpdateRow(Table::kXx, row); }
  std::string UpdateMessagesFields(std::string_view text) { return UpdateFields(Table::kXx, text); }
  std::string DeleteMessagesWhere(std::string_view c) { return DeleteWhere(Table::kXx, c); }
  RowSet SelectMessages(std::string_view c) { return SelectWhere(Table::kXx, c); }
  // gzmx (wage lines)
  std::string InsertWageLine(Row& row) { return InsertRow(Table::kGzmx, row); }
  std::string InsertWageLineText(std::string_view a) { return InsertText(Table::kGzmx, a); }
  std::string UpdateWageLine(const Row& row) { return UpdateRow(Table::kGzmx, row); }
  std::string UpdateWageLinesFields(std::string_view text) { return UpdateFields(Table::kGzmx, text); }
  std::string DeleteWageLinesWhere(std::string_view c) { return DeleteWhere(Table::kGzmx, c); }
  RowSet SelectWageLines(std::string_view c) { return SelectWhere(Table::kGzmx, c); }
  Row GetWageLineWhere(std::string_view c) { return FirstWhere(Table::kGzmx, c); }

 private:
  // An update's answer as the caller reads it: "" when the host took it, otherwise the error text.
  std::string UpdateAnswer(const std::string& answer);

  DataClient& client_;
  SqlValueBuilder value_builder_;
  QueryRunner runner_;
  OperatorInfo operator_;
  std::function<void()> show_busy_;
  std::function<void()> hide_busy_;
};

}  // namespace vz
