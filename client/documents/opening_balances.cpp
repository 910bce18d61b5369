// The two gateway writes that span several tables: a new account placed in the chart of accounts, and
// the opening balance of a part, an account or a partner with the lines that carry it. Each sends its
// statements as one save batch, so nothing is half written.
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "client/data/data_client.h"
#include "client/documents/save_batch.h"
#include "client/documents/stamp_clock.h"
#include "client/documents/table_gateway.h"
#include "common/text.h"

namespace vz {
namespace {

constexpr std::string_view kAccountIdPlaceholder = "_kjkmid_";
constexpr std::string_view kDebit = "借方";
constexpr std::string_view kCredit = "贷方";
// The fixed accounts that take a partner's opening line.
constexpr std::string_view kReceivablesAccount = "19";
constexpr std::string_view kPayablesAccount = "101";
constexpr std::string_view kPayablesOpeningDate = "2000-01-01";

std::string IdText(std::string_view id) {
  return std::to_string(LeadingInteger(id));
}

std::string Quoted(std::string_view value) {
  return "'" + EscapeSqlText(value) + "'";
}

bool Positive(std::string_view text) {
  return LeadingNumber(text) > kNumberTolerance;
}

// The opening lines of the item a save replaces: the part's in its warehouse (wxmx), the account's
// (sfkmx) or the partner's (djfygl), each by the first of PJID, ZHID, DWID above 0. No table: none of them.
struct OpeningLines {
  std::string table;
  std::string column;  // the line's figure
  std::string condition;
};
OpeningLines OpeningLinesOf(const Row& item) {
  if (Positive(item.Get("PJID")))
    return {"wxmx", "SL",
            "PJID = '" + IdText(item.Get("PJID")) + "' and KFID = '" + IdText(item.Get("KFID")) +
                "' and KID = '25'"};
  if (Positive(item.Get("ZHID")))
    return {"sfkmx", "JE", "ZHID = '" + IdText(item.Get("ZHID")) + "' and KID = '25'"};
  if (Positive(item.Get("DWID")))
    return {"djfygl", "JE", "DWID = '" + IdText(item.Get("DWID")) + "' and KID = '25' and DJID = 'qc'"};
  return {};
}

// The item's use beyond its own opening lines, asked again inside the save's batch: the editor asked it
// when it opened, and a document another desk stored since (a purchase of the part, a posting to the
// partner or account) would otherwise be set aside by the opening, which sets stock or balance whole.
// The checks read under lock, so a save naming the item that is still running is waited for.
std::vector<std::string> OpeningUseRefusals(const Row& item, const std::string& name) {
  std::vector<std::pair<std::string_view, std::string>> checks;
  std::string_view kind;
  if (Positive(item.Get("PJID"))) {
    kind = "配件";
    checks = {{"wxmx", "PJID = '" + IdText(item.Get("PJID")) + "' and KFID = '" + IdText(item.Get("KFID")) +
                           "' and ifnull(KID,'') <> '25'"}};
  } else if (Positive(item.Get("ZHID"))) {
    kind = "帐户";
    const std::string id = IdText(item.Get("ZHID"));
    checks = {{"djfygl", "ZHID = '" + id + "'"}, {"sfkmx", "ZHID = '" + id + "' and ifnull(KID,'') <> '25'"}};
  } else if (Positive(item.Get("DWID"))) {
    kind = "往来单位";
    const std::string id = IdText(item.Get("DWID"));
    checks = {{"djfygl", "DWID = '" + id + "' and not (ifnull(KID,'') = '25' and ifnull(DJID,'') = 'qc')"},
              {"sfkmx", "DWID = '" + id + "'"}};
  }
  std::vector<std::string> refusals;
  for (const auto& [table, condition] : checks) {
    refusals.push_back(RefusalStatement(
        "select 1 from " + std::string(table) + " where " + condition + " limit 1 lock in share mode", true,
        OpeningInUseText(kind, name)));
  }
  return refusals;
}

// The account's or partner's balance as the save read it: the opening sets it whole, so a balance
// another desk's save moved meanwhile refuses the opening.
HeldRow HeldBalance(const std::string& table, const std::string& id, const std::string& balance_read) {
  return {.table = table,
          .id = LeadingInteger(id),
          .shown = {{"YE", balance_read}},
          .moved_message = std::string(kOpeningMovedText),
          .gone_message = std::string(kRecordDeletedText)};
}

// The part's stock row in the warehouse (inserted when `stock` is none) takes the opening
// quantities and cost; the earlier opening record and opening stock line make way for the new ones.
void AddPartOpening(SaveBatch& batch, const SqlValueBuilder& builder, Row stock, const Row& balance,
                    const std::string& today) {
  const Row stock_read = stock;
  const std::string part = IdText(balance.Get("PJID"));
  const std::string warehouse = IdText(balance.Get("KFID"));
  const std::string amount = balance.Get("SL");
  const std::string where = " where PJID ='" + part + "' AND KFID ='" + warehouse + "'";
  // The part and the warehouse the opening counts in: one another desk deleted meanwhile would leave
  // stock and an opening line of nothing.
  batch.Add(ExistenceHoldStatement("pjsj", LeadingInteger(part),
                                   ReferenceGoneText("配件", {}, LeadingInteger(part))));
  batch.Add(ExistenceHoldStatement("kfsj", LeadingInteger(warehouse),
                                   ReferenceGoneText("仓库", {}, LeadingInteger(warehouse))));
  stock.Set("PJID", part);
  stock.Set("KFID", warehouse);
  stock.Set("Qty", amount);
  stock.Set("JJSL", balance.Get("JE"));
  stock.Set("Price", balance.Get("DJ"));
  if (stock.GetID() < 1) {
    stock.SetID(0);
    batch.Add("insert into pjkc " + builder.BuildPjkcClause(stock));
  } else {
    // Only the opening figures of the stock row, each held at what the save read.
    batch.AddHeldUpdate("pjkc", stock.GetID(), stock_read, stock, {"Qty", "JJSL", "Price"}, kOpeningMovedText,
                        kOpeningMovedText);
  }
  batch.Add("delete from qc" + where);
  batch.Add("delete from wxmx" + where + " and KID='25'");
  batch.Add("insert into wxmx " + builder.BuildInsertFromAssignments(
                                      " PJID ='" + part + "' , KFID ='" + warehouse + "' , KID='25',SL =" +
                                      Quoted(amount) + ",RQ ='" + today + "',DJID='qc'"));
}

// The account's balance and its one opening money line, in (positive) or out.
void AddAccountOpening(SaveBatch& batch, const SqlValueBuilder& builder, const Row& balance,
                       const std::string& balance_read, const std::string& today) {
  const std::string account = IdText(balance.Get("ZHID"));
  const std::string amount = balance.Get("SL");
  batch.AddHeld(HeldBalance("kjkm", account, balance_read));
  batch.Add("update kjkm set  YE = " + Quoted(amount) + " where ID = '" + account + "'");
  batch.Add("delete from qc where ZHID ='" + account + "'");
  batch.Add("delete from sfkmx where ZHID ='" + account + "' AND KID = '25'");
  const std::string type = Positive(amount) ? "进" : "出";
  batch.Add("insert into sfkmx " +
            builder.BuildInsertFromAssignments(" ZHID ='" + account + "' , KID='25',JE =" + Quoted(amount) +
                                               ",RQ ='" + today + "',DJID='0',TYPE='" + type + "',JSLB='2'"));
}

// The partner's balance and its one opening posting line: a receivable on account 19 dated today, a
// payable (zero included) on account 101 dated 2000-01-01. The payable's line holds its magnitude, as
// every other line on 101 does for what the company owes; the readers take an opening line on 101 at
// minus its magnitude, so the lines stored negative by earlier saves read the same.
void AddPartnerOpening(SaveBatch& batch, const SqlValueBuilder& builder, const Row& balance,
                       const std::string& balance_read, const std::string& today) {
  const std::string partner = IdText(balance.Get("DWID"));
  const std::string amount = balance.Get("SL");
  batch.AddHeld(HeldBalance("khsj", partner, balance_read));
  batch.Add("update khsj set  YE = " + Quoted(amount) + " where ID = '" + partner + "'");
  batch.Add("delete from qc where DWID ='" + partner + "'");
  // A repeated opening balance replaces the partner's earlier opening line instead of adding one.
  batch.Add("delete from djfygl where DWID ='" + partner + "' and KID='25' and DJID='qc'");
  const bool receivable = Positive(amount);
  const std::string account(receivable ? kReceivablesAccount : kPayablesAccount);
  const std::string date = receivable ? today : std::string(kPayablesOpeningDate);
  const std::string line_amount = receivable ? amount : PlainDecimal(std::fabs(LeadingNumber(amount)));
  batch.Add("insert into djfygl " +
            builder.BuildInsertFromAssignments(" ZHID ='" + account + "' , KID='25',JE =" + Quoted(line_amount) +
                                               ",RQ ='" + date + "',DJID='qc',DWID='" + partner + "'"));
}

}  // namespace

std::string OpeningInUseText(std::string_view kind, std::string_view name) {
  return std::string(kind) + "【" + std::string(name) + "】已使用，不能做期初！";
}

std::string TableGateway::InsertAccount(Row& row) {
  // The place, direction and order are worked out on a copy, taken over once the account is stored: a
  // save sent again (its reply lost, or refused) works them out from the place the caller gave.
  Row account = row;
  // Each look-up below decides where the account goes; one that got no answer stops the insert
  // rather than placing the account wrongly.
  const double place = LeadingNumber(account.Get("FXMBH"));
  std::string parent_code = FormatNumber(std::fabs(place));
  if (place > kNumberTolerance) {
    const Row sibling = FindAccount(" where XMBH ='" + parent_code + "'");
    if (!client_.GetLastError().empty()) return client_.GetLastError();
    parent_code = sibling.GetID() > 0 ? sibling.Get("FXMBH") : std::string();
  }
  account.Set("FXMBH", parent_code);

  const Row parent = FindAccount(" where ID =" + Quoted(parent_code));
  if (!client_.GetLastError().empty()) return client_.GetLastError();
  const std::string parent_bh = parent.GetID() > 0 ? parent.Get("BH") : std::string();
  const std::string direction = parent.GetID() > 0 ? parent.Get("FX") : std::string();
  account.Set("FX", direction == kCredit ? kCredit : kDebit);

  const Row last = FindAccount(" where BH =" + Quoted(parent_bh) + " ORDER BY id desc");
  if (!client_.GetLastError().empty()) return client_.GetLastError();
  if (last.GetID() > 0) account.Set("PX", FormatNumber(LeadingNumber(last.Get("PX")) + 1));

  // The account's node code is its own id: the insert and that update go together.
  account.SetID(0);
  SaveBatch batch;
  batch.AddRegisteredInsert(kAccountIdPlaceholder,
                            "insert into kjkm " + value_builder_.BuildKjkmClause(account));
  batch.Add("update kjkm set XMBH='" + std::string(kAccountIdPlaceholder) + "' where ID='" +
            std::string(kAccountIdPlaceholder) + "'");
  if (std::string refusal = RunInsertChecks(GatewayTable::kKjkm, row); !refusal.empty()) return refusal;
  const SaveBatchResult result = batch.Send(runner_);
  if (!result.ok()) return result.error;
  const long long id = LeadingInteger(result.GetId(kAccountIdPlaceholder));
  row = std::move(account);
  row.SetID(id);
  row.Set("XMBH", std::to_string(id));
  return {};
}

std::string TableGateway::ReadOpeningLines(const Row& item, RowSet& lines) {
  lines = RowSet();
  const OpeningLines found = OpeningLinesOf(item);
  if (found.table.empty()) return std::string(kNoSelectionText);
  lines =
      runner_.SelectRows("select ID, " + found.column + " from " + found.table + " where " + found.condition);
  return client_.GetLastError();
}

std::string TableGateway::SaveOpeningBalance(Row& row, const Row& shown, const RowSet* shown_lines) {
  const std::string today = StampNow().substr(0, 10);
  SaveBatch batch;
  // The opening as the editor showed it (none, or its one row): another desk's opening of the same item
  // meanwhile refuses this one.
  const auto hold_shown = [&](const std::string& condition) {
    RowSet rows;
    if (shown.GetID() > 0) rows.Append(shown);
    batch.Append(HoldRowsAsRead("qc", rows, {"SL", "JE", "DJ"}, condition, kOpeningMovedText));
  };
  // The opening lines the save replaces, as the editor showed them (as stored now when it read none):
  // another desk's line added, changed or removed since refuses the save.
  const auto hold_lines = [&] {
    const OpeningLines found = OpeningLinesOf(row);
    RowSet lines;
    if (shown_lines != nullptr) {
      lines = *shown_lines;
    } else if (std::string error = ReadOpeningLines(row, lines); !error.empty()) {
      return error;
    }
    batch.Append(HoldRowsAsRead(found.table, lines, {found.column}, found.condition, kOpeningMovedText));
    return std::string();
  };
  // The balance the opening sets whole, as read now.
  const auto balance_of = [&](const char* table, const std::string& id, std::string& error) {
    const Row found =
        runner_.SelectRow("select ID, YE from " + std::string(table) + " where ID = '" + id + "'");
    error = client_.GetLastError();
    return found.Get("YE");
  };
  // The item's name as stored names it in the refusal of an item used meanwhile.
  {
    const bool part = Positive(row.Get("PJID")), account = Positive(row.Get("ZHID"));
    if (!part && !account && !Positive(row.Get("DWID"))) return std::string(kNoSelectionText);
    const std::string table = part ? "pjsj" : account ? "kjkm" : "khsj";
    const std::string id = IdText(row.Get(part ? "PJID" : account ? "ZHID" : "DWID"));
    const Row item = runner_.SelectRow("select ID, MC from " + table + " where ID = '" + id + "'");
    if (!client_.GetLastError().empty()) return client_.GetLastError();
    batch.Append(OpeningUseRefusals(row, item.GetID() > 0 ? Trim(item.Get("MC")) : id));
  }
  if (Positive(row.Get("PJID"))) {
    const std::string part = IdText(row.Get("PJID"));
    const std::string warehouse = IdText(row.Get("KFID"));
    hold_shown("PJID = '" + part + "' and KFID = '" + warehouse + "'");
    if (std::string error = hold_lines(); !error.empty()) return error;
    const Row stock = runner_.SelectRow(" select * from pjkc where PJID ='" + part + "' AND KFID ='" +
                                        warehouse + "' limit 0,1");
    // Without an answer an existing stock row would be taken for none and a second one added.
    if (!client_.GetLastError().empty()) return client_.GetLastError();
    AddPartOpening(batch, value_builder_, stock, row, today);
  } else if (const bool account = Positive(row.Get("ZHID")); account || Positive(row.Get("DWID"))) {
    // An account's opening and a partner's differ only in their table and the lines they add.
    const std::string column = account ? "ZHID" : "DWID";
    const std::string id = IdText(row.Get(column));
    std::string error;
    const std::string balance = balance_of(account ? "kjkm" : "khsj", id, error);
    if (!error.empty()) return error;
    hold_shown(column + " = '" + id + "'");
    if (std::string held = hold_lines(); !held.empty()) return held;
    (account ? AddAccountOpening : AddPartnerOpening)(batch, value_builder_, row, balance, today);
  } else {
    return std::string(kNoSelectionText);
  }
  row.SetID(0);
  batch.Add("insert into qc " + value_builder_.BuildQcClause(row));
  return batch.Send(runner_).error;
}

}  // namespace vz
