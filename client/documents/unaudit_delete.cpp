#include "client/documents/unaudit_delete.h"

#include "client/data/data_client.h"
#include "client/documents/layout_text.h"
#include "client/documents/line_reversal.h"
#include "client/documents/save_batch.h"
#include "client/documents/table_gateway.h"
#include "common/document_dependents.h"
#include "common/part_line_rule.h"
#include "common/reversal_refusal.h"
#include "common/text.h"

namespace vz {
namespace {

constexpr std::string_view kHeadMissingText = "获取主单数据失败！";
constexpr std::string_view kNotAuditedText = "未审核单据，不需反审核！";

void AppendRowsAsRead(const std::string& table, const RowSet& rows, const std::vector<std::string>& columns,
                      const std::string& set_condition, std::vector<std::string>& holds) {
  std::vector<std::string> held = HoldRowsAsRead(table, rows, columns, set_condition, kDocumentMovedText);
  holds.insert(holds.end(), held.begin(), held.end());
}

// The head as read: its audit state and what holds it (a settlement, a wage sheet).
std::string HoldHead(const Row& head) {
  HeldRow held{.table = "wxsj", .id = head.GetID(), .moved_message = std::string(kDocumentMovedText)};
  for (const char* column : {"SH", "SHYG", "JSBH", "JSID"}) held.shown.push_back({column, head.Get(column)});
  return HoldStatement(held);
}

// The old-part intake a work order's save made goes with the order: its lines, held as read, give
// their old parts back (without a cost, as they came in) and the intake is deleted, held as it exists.
std::string DeleteOldPartIntake(DocumentService& service, const std::string& order_id,
                                std::vector<std::string>& holds, std::vector<std::string>& statements) {
  const RowSet intakes = service.QueryRows("select ID from wxsj where ZDYGID ='" + order_id + "' and KID ='" +
                                           std::string(kOldPartIntakeKind) + "'");
  if (std::string error = service.client().GetLastError(); !error.empty()) return error;
  for (int i = 1; i <= intakes.GetCount(); ++i) {
    const std::string intake = IdNumber(intakes.GetItem(i).Get("ID"));
    const RowSet lines = service.QueryLines("select * from wxmx where DJID ='" + intake + "'");
    if (std::string error = service.client().GetLastError(); !error.empty()) return error;
    holds.push_back(HoldStatement({.table = "wxsj",
                                   .id = LeadingInteger(intake),
                                   .moved_message = std::string(kDocumentMovedText),
                                   .gone_message = std::string(kDocumentMovedText)}));
    AppendRowsAsRead("wxmx", lines, {"PJID", "KFID", "SL"}, "DJID ='" + intake + "'", holds);
    for (int j = 1; j <= lines.GetCount(); ++j) {
      const Row line = lines.GetItem(j);
      if (!IsZeroNumber(MovedStock(line)))
        statements.push_back(DocumentService::TakeBackStockLine(line, DocumentTypeOptions()));
    }
    statements.push_back("delete from wxmx where DJID ='" + intake + "'");
    statements.push_back("delete from wxsj where ID ='" + intake + "'");
  }
  return {};
}

bool IsDraftKeepingKind(const std::string& kind) {
  return kind == "7" || kind == "21" || kind == "38";
}

// Why the document may not be taken back as `asked` (ReversalRefusal, the check the host's verbs ask
// too): "" when it may, else the refusal or the read's error.
std::string ReversalRefusalOf(DocumentService& service, const Row& head, ReversalAsked asked) {
  const std::optional<std::string> refusal =
      ReversalRefusal(head, asked, [&](const std::string& sql) -> std::optional<Row> {
        const RowSet rows = service.QueryRows(sql);
        if (!service.client().GetLastError().empty()) return std::nullopt;
        return rows.GetItem(1);
      });
  return refusal ? *refusal : service.client().GetLastError();
}

// The same refusal held inside the batch: a money document that settles against this one and is saved
// at another desk after the read above ends the batch. The batch's message cannot carry the settling
// document's number, so the refusal is read again to name it.
constexpr std::string_view kLaterSettlementHeldText = "此记录已被跟进结算操作，不能删除或反审核！";

std::string LaterSettlementHold(const Row& head) {
  // Only the money lines are locked (through their SFKDID index); their heads are only read.
  return RefusalStatement("select 1 from sfkmx where SFKDID ='" + IdNumber(head.Get("ID")) + "' and KID <>'" +
                              EscapeSqlText(head.Get("KID")) +
                              "' and exists (select 1 from wxsj where wxsj.ID = sfkmx.DJID) for update",
                          true, kLaterSettlementHeldText);
}

// A shipment another desk made after the read above ends the delete's batch, read under lock from its
// home.
std::string ShipmentHold(const Row& head) {
  const std::string id = IdNumber(head.Get("ID"));
  return RefusalStatement(ShipmentKeptApart(head) ? RecordedShipmentLockSql(id)
                                                  : "select 1 from wxsj where ID = '" + id + "' and " +
                                                        OrderShippedSql("wxsj") + " for update",
                          true, ShippedOrderDeleteText(head.Get("FJPH")));
}

// Sends the batch; a refusal of the held later settlement names the settling document as the read does.
std::string SendHeld(DocumentService& service, const Row& head, const SaveBatch& batch, ReversalAsked asked) {
  std::string error = service.SendBatch(batch).error;
  if (error != kLaterSettlementHeldText) return error;
  std::string named = ReversalRefusalOf(service, head, asked);
  return named.empty() ? error : named;
}

// Checks an audited document and builds its un-audit; "" when `statements` holds it, else the
// refusal (or "取消").
// A carrier's charge booked on the document stays unless `with_charges` (a delete takes it too).
// `holds` receives the checks that go first in its batch.
std::string BuildUnaudit(DocumentService& service, const Row& head, bool without_asking,
                         const Confirmation& ask, std::vector<std::string>& holds,
                         std::vector<std::string>& statements, bool with_charges = false,
                         std::string_view action = kUnauditAction) {
  if (head.Get("SH") != "3") return std::string(kNotAuditedText);
  if (std::string refusal = ReversalRefusalOf(service, head, ReversalAsked::kCancelAudit); !refusal.empty())
    return refusal;
  if (!without_asking && !(ask && ask("单据已经由【" + head.Get("SHYG") + "】审核过 ，确定取消审核吗？")))
    return std::string(kCancelledText);

  const std::string id = IdNumber(head.Get("ID"));
  const RowSet money_lines = service.QueryMoneyLines(" select * from sfkmx where DJID ='" + id + "'");
  const std::string own = with_charges ? std::string() : OwnPostingsCondition();
  const RowSet posting_lines =
      service.QueryPostingLines(" select * from djfygl where DJID ='" + id + "'" + own);
  const RowSet partner_lines = service.QueryPostingLines(PartnerLinesQuery(id, with_charges));
  if (std::string error = service.client().GetLastError(); !error.empty()) return error;
  AppendRowsAsRead("sfkmx", money_lines, {"DWID", "ZHID", "JE"}, "DJID ='" + id + "'", holds);
  AppendRowsAsRead("djfygl", posting_lines, {"DWID", "ZHID", "JE"}, "DJID ='" + id + "'" + own, holds);

  const std::string partner_id = head.Get("DWID");
  const std::string partner_name = head.Get("KHXM");
  PostingRows::ReversePartnerBalances(
      partner_lines, statements, {.action = action, .partner_id = partner_id, .partner_name = partner_name});
  statements.push_back("delete from sfkmx where DJID ='" + id + "'");
  statements.push_back("delete from djfygl where DJID ='" + id + "'" + own);
  statements.push_back("update wxsj set SHYG='',SHRQ='',SH='1' where ID='" + id + "'");
  const std::string kind = Trim(head.Get("KID"));
  if (IsDraftKeepingKind(kind)) {
    // These kinds keep their lines as drafts while not audited, so the document reopens with them.
    for (int i = 1; i <= posting_lines.GetCount(); ++i) {
      Row draft = DocumentService::CopyPostingLine(posting_lines.GetItem(i));
      draft.SetID(0);
      statements.push_back("insert into cg_djfygl " +
                           service.BuildClause(DocumentService::Table::kCgDjfygl, draft));
    }
    for (int i = 1; i <= money_lines.GetCount(); ++i) {
      Row draft = DocumentService::CopyMoneyLine(money_lines.GetItem(i));
      draft.SetID(0);
      statements.push_back("insert into cg_sfkmx " +
                           service.BuildClause(DocumentService::Table::kCgSfkmx, draft));
    }
  } else if (kind == "8") {
    // The settlement's orders re-open as read: one another desk un-audited, or added to or took out of
    // the settlement meanwhile, ends the batch.
    const RowSet orders = service.Query("select ID,SH,SHYG,SHRQ from wxsj where JSBH='" + id + "'");
    if (std::string error = service.client().GetLastError(); !error.empty()) return error;
    AppendRowsAsRead("wxsj", orders, {"SH", "SHYG", "SHRQ"}, "JSBH ='" + id + "'", holds);
    for (int i = 1; i <= orders.GetCount(); ++i) {
      statements.push_back("update wxsj set SHYG='',SHRQ='',SH='1' where ID='" +
                           std::to_string(orders.GetItem(i).GetID()) + "'");
    }
  }
  return {};
}

}  // namespace

std::string UnauditDocument(DocumentService& service, std::string_view document_id, bool without_asking,
                            const Confirmation& ask) {
  const Row head = service.GetHeadById(document_id);
  if (head.GetID() < 1) return std::string(kHeadMissingText);
  std::vector<std::string> holds = {HoldHead(head), LaterSettlementHold(head)};
  std::vector<std::string> statements;
  if (std::string refusal = BuildUnaudit(service, head, without_asking, ask, holds, statements);
      !refusal.empty())
    return refusal;
  SaveBatch batch;
  batch.Append(holds);
  batch.Append(statements);
  return SendHeld(service, head, batch, ReversalAsked::kCancelAudit);
}

std::vector<std::string> DocumentDependentStatements(std::string_view document_id) {
  std::vector<std::string> statements;
  for (const DocumentKeeper& keeper : DocumentKeepers(document_id))
    statements.push_back(RefusalStatement(keeper.select, true, keeper.message));
  for (std::string& statement : DependentDeleteStatements(document_id))
    statements.push_back(std::move(statement));
  return statements;
}

std::string DeleteDocument(DocumentService& service, std::string_view document_id,
                           std::vector<std::string>& statements) {
  const Row head = service.GetHeadById(document_id);
  if (head.GetID() < 1) return std::string(kHeadMissingText);
  if (std::string refusal = ReversalRefusalOf(service, head, ReversalAsked::kDelete); !refusal.empty())
    return refusal;

  std::vector<std::string> holds = {HoldHead(head), LaterSettlementHold(head), ShipmentHold(head)};
  std::vector<std::string> batch_statements;
  if (head.Get("SH") == "3") {
    std::string refusal = BuildUnaudit(service, head, true, {}, holds, batch_statements, true, kDeleteAction);
    if (refusal == kCancelledText) return refusal;
    if (!refusal.empty()) return "反审核失败！\r\n\r\n   " + refusal;
  }
  const std::string id = IdNumber(head.Get("ID"));
  if (head.Get("SH") != "3") {
    // A carrier's charge kept through an earlier un-audit goes with the document, and its balance
    // moves back as an audited document's does.
    const RowSet charges = service.QueryPostingLines(PartnerLinesQuery(id, true));
    if (std::string error = service.client().GetLastError(); !error.empty()) return error;
    AppendRowsAsRead("djfygl", charges, {"DWID", "ZHID", "JE"},
                     "DJID ='" + id + "' and (ZHID ='19' or ZHID ='101')", holds);
    const std::string partner_id = head.Get("DWID");
    const std::string partner_name = head.Get("KHXM");
    PostingRows::ReversePartnerBalances(
        charges, batch_statements,
        {.action = kDeleteAction, .partner_id = partner_id, .partner_name = partner_name});
  }
  const RowSet lines = service.QueryLines(
      " select wxmx.* from wxsj join wxmx on wxsj.ID=wxmx.DJID where wxsj.ID='" + id + "'");
  if (std::string error = service.client().GetLastError(); !error.empty()) return error;
  AppendRowsAsRead("wxmx", lines, {"KFID", "PJID", "SL", "KCSL", "TYDID", "TYSL", "ZT"}, "DJID ='" + id + "'",
                   holds);
  // Each line gives back what it moved (a shipment's pieces too, in a kind that does not count stock); a
  // deleted purchase takes its pieces back out of the moving average too. The kind's options must be
  // read: without them a line stored before lines said what they moved would give back nothing.
  DocumentTypeOptions options;
  if (std::string error = ReadKindOptions(service, head.Get("KID"), options); !error.empty()) return error;
  for (int i = 1; i <= lines.GetCount(); ++i) {
    const Row line = lines.GetItem(i);
    // The order's old-part intake goes whole below.
    if (std::string error = ReverseStoredLine(service, line, options, batch_statements, false);
        !error.empty())
      return error;
    // The quantity the line took over from an earlier document becomes open there again.
    DocumentService::TakeBackTakenOver(line, batch_statements);
  }
  if (std::string error = DeleteOldPartIntake(service, id, holds, batch_statements); !error.empty())
    return error;
  for (std::string& statement : DocumentDependentStatements(id))
    batch_statements.push_back(std::move(statement));
  // The posting tables too: a document that posts without being audited (the wage sheet) leaves no
  // rows behind, and the orders a wage sheet settled are free again.
  for (std::string_view start :
       {"delete from wxmx where DJID ='", "delete from wxyg where DJID ='",
        "delete from wxfwxm where DJID ='", "delete from cg_sfkmx where DJID ='",
        "delete from gzmx where DJID ='", "delete from cg_djfygl where DJID ='",
        "delete from djfygl where DJID ='", "delete from sfkmx where DJID ='", "delete from wxsj where ID ='",
        "update wxsj set JSID='' where JSID='", "update wxsj set JSBH='',JSLB='',JSDWID='' where JSBH='"}) {
    batch_statements.push_back(std::string(start) + id + "'");
  }
  statements = batch_statements;
  SaveBatch batch;
  batch.Append(holds);
  batch.Append(batch_statements);
  return SendHeld(service, head, batch, ReversalAsked::kDelete);
}

}  // namespace vz
