// The receivables and payables window's work without widgets: the condition of the partner list, a
// page of partners with their balances and the page's totals, one partner's statement for a period
// (the balance before it, each posting with the running balance), and the repair of a partner's stored
// balance from its postings.
// In the books' terms: a partner's balance YE is the sum of its postings on receivables (19) less those on
// payables (101), every save moving both together; the list shows it, the statement dates each posting by
// its own date, and the repair writes YE back from the postings. 往来对帐表 ends at the same figure, dating
// its rows by their documents.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "client/data/page_state.h"
#include "common/pager.h"

namespace vz {

class DeskSession;

inline constexpr std::string_view kReceivablesRepairQuestion = "确认要进行此往来单位的余额调整吗？";
inline constexpr std::string_view kReceivablesBackupQuestion =
    "此次调整会修改数据，开始调整前请先备份数据，是否已做好备份并继续操作调整工作？";
inline constexpr std::string_view kReceivablesRepairedText = "此单位余额数据不正确已更新并成功！";
inline constexpr std::string_view kReceivablesCorrectText = "此单位数据正确不需要更新。";
inline constexpr std::string_view kReceivablesSharedInfoRight = "5225";
inline constexpr std::string_view kReceivablesTotalsId = "-1";

// The list's filters.
struct ReceivablesFilter {
  bool customers = true;       // 选择框1 往来单位
  bool manufacturers = false;  // 选择框4 品牌厂家
  int balance = 0;             // 组合框1: 0 not zero, 1 receivable, 2 payable, 3 all
  std::string partner_id;      // 组合框2, "" for all partners
  std::string store_id;        // the operator's store, "" for none
  bool shared_info = true;     // the operator holds right 5225: every store's partners
};
std::string ReceivablesCondition(const ReceivablesFilter& filter);

// One row of the partner list; the totals row has the ID "-1".
struct PartnerBalanceLine {
  std::string number, name, receivable, payable, phone, mobile, address, id;
};
struct PartnerBalancePage {
  std::vector<PartnerBalanceLine> lines;
  double receivable = 0;
  double payable = 0;
};
PartnerBalancePage PartnerBalanceLines(const RowSet& rows);
// The red row under the list: "合计：", both totals and "差额：" with their difference.
PartnerBalanceLine TotalsLine(const PartnerBalancePage& page);

// The statement's two selects, both dated by the posting line's date.
std::string OpeningBalanceQuery(std::string_view partner_id, std::string_view start);
std::string MovementsQuery(std::string_view partner_id, std::string_view start, std::string_view end);

struct StatementLine {
  std::string date, number, remark, staff, increase, decrease, balance, document_id;
};
struct Statement {
  std::string error;  // the server's error: the statement stops
  double opening = 0;
  std::vector<StatementLine> lines;
};
// "此前余额：" and the opening balance with two decimals.
std::string OpeningText(double opening);
// Said beside the opening: the statement dates each posting by its own date (a re-audited document on its
// re-audit day), where 往来对帐表 dates it by its document and may open at another balance.
inline constexpr std::string_view kStatementBasisText = "（按记帐日期）";
// The lines of a movements answer from the opening balance on.
std::vector<StatementLine> StatementLines(const RowSet& movements, double opening);

struct BalanceRepair {
  std::string error;
  std::string stored;     // YE as stored
  double recomputed = 0;  // from the postings
  std::string verdict;
};
// "完成:..." with the stored and recomputed balance and the verdict.
std::string RepairSummary(const BalanceRepair& repair);

class ReceivablesPayablesController {
 public:
  explicit ReceivablesPayablesController(DeskSession& session) : session_(session) {}

  // Sets the list's select for later pages; answers page 1.
  Pager Search(const ReceivablesFilter& filter);
  Pager LoadPage(int page);
  Statement LoadStatement(std::string_view partner_id, std::string_view start, std::string_view end);
  // Recomputes the partner's balance from its postings and writes it when it differs.
  BalanceRepair RepairBalance(std::string_view partner_id);

 private:
  DeskSession& session_;
  PageState state_;
};

}  // namespace vz
