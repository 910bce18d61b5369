// The partner statement's work without widgets: the audited documents of a period in which a partner
// is the document's partner or its settlement partner (or every partner's), one row per payment line,
// the partner's balance before the period and the running balance through the rows. A document's
// amount and discount move the balance once, however many payment lines it has, and a page carries on
// from the balance at the end of the page before it.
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

// The statement's select: a row per payment line of each audited document of the period (kinds 4
// and 5 left out), named by the document's own partner, in document order.
std::string PartnerStatementQuery(const PartnerStatementFilter& filter);
// The balance before the period: each earlier document with a payment line of the partner once, its
// amount and discount less those payments.
std::string PartnerOpeningBalanceQuery(const PartnerStatementFilter& filter);
// What the first `rows_before` rows of the statement move the balance by ("moved"), and the last
// document among them ("last_id").
std::string PartnerStatementCarryQuery(const PartnerStatementFilter& filter, long long rows_before);

// The running balance between rows: its value and the document its last row belonged to.
struct PartnerStatementBalance {
  double value = 0;
  std::string document_id;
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
