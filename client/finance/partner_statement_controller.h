// The partner statement's work without widgets: a partner's (or every partner's) account over a period,
// read from the books. What it sums, in one place:
// - A row is one document of the period with the partner's part of the books: its postings on the
//   receivables (19) and payables (101) accounts, its money lines and its discount postings (231) naming
//   the partner. A receipt or payment (应收款单, 应付款单) is a row of its own, on its own date: its money
//   lowers the balance on the day it was received or paid, whatever the dates of the documents it
//   settles. The partner's opening balance (期初) is a row dated by its posting.
// - 余额 moves by the partner's postings on 19 and 101 (19 up, 101 down), as the partner's balance does;
//   款项 is the partner's money lines, 优惠 the discount postings, and 金额 what the document charged the
//   partner before them (余额's move plus 款项 plus 优惠). A work order with a manufacturer lists each
//   payer's own share on that payer's statement.
// - Rows are dated by the document's date (RQ); the balance before the period is the same sums over the
//   earlier rows, so a statement over all dates ends at the partner's balance (应收应付管理's figure).
//   Only documents in the books count: an unaudited or deleted document has no postings. Transfers
//   between the company's accounts and wage sheets are no business with a partner and never show.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "client/data/page_state.h"
#include "common/pager.h"

namespace vz {

class DeskSession;

// What one statement covers.
struct PartnerStatementFilter {
  std::string start;           // "YYYY-MM-DD", the first day
  std::string end;             // "YYYY-MM-DD 23:59", the end of the last day
  long long partner_id = 0;    // 0: every partner
  long long own_store_id = 0;  // above 0: only the documents of that store (no right to every store)
};

// The statement's select: a row per document and partner of the period, in date order (id, khsjbh,
// khsjmc, wxsjrq, klbmc, BH, BZ, hjje, je, YHJE and moved, the balance's move).
std::string PartnerStatementQuery(const PartnerStatementFilter& filter);
// The balance before the period ("ye"): the moves of the rows dated before it.
std::string PartnerOpeningBalanceQuery(const PartnerStatementFilter& filter);
// What the first `rows_before` rows of the statement move the balance by ("moved").
std::string PartnerStatementCarryQuery(const PartnerStatementFilter& filter, long long rows_before);

// What the statement says of its basis on its face, with the balance it opens at: "按单据日期，此前余额："
// and the opening with two decimals. 应收应付管理 dates the same postings by their own date and may open at
// another balance for the same first day; both end at the partner's balance.
std::string PartnerStatementBasisText(double opening);

// The running balance between rows.
struct PartnerStatementBalance {
  double value = 0;
};

// One grid row of the statement.
struct PartnerStatementLine {
  std::string partner_number, partner_name, date, kind, number, amount, payment, discount, balance, remark,
      id;
};
// The lines of a page's rows, the balance carried through them.
std::vector<PartnerStatementLine> PartnerStatementLines(const RowSet& rows, PartnerStatementBalance& balance);

struct PartnerStatementPage {
  Pager pager;
  std::vector<PartnerStatementLine> lines;
};

class PartnerStatementController {
 public:
  explicit PartnerStatementController(DeskSession& session) : session_(session) {}

  // Sets the statement up for the filter and computes the opening balance (0 when that fails).
  void Run(const PartnerStatementFilter& filter);
  // The page (0 counts as 1), starting from the balance at the end of the page before it. A failed
  // query leaves the page without lines.
  PartnerStatementPage ShowPage(int page);
  double opening() const { return opening_; }

 private:
  PartnerStatementBalance BalanceBefore(int page);

  DeskSession& session_;
  PageState state_;
  PartnerStatementFilter filter_;
  double opening_ = 0;
};

}  // namespace vz
