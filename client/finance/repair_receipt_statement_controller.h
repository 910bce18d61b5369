// The repair receipts statement's work without widgets: the work orders of a period by one of their
// dates, of one store or all, optionally of one service type, each with what it billed and collected
// in and out of warranty, a page at a time with the page's four sums.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "client/data/page_state.h"
#include "common/pager.h"

namespace vz {

class DeskSession;

// What the statement counts, in the books' terms, as its caption says: each work order's own head, any
// audit state. 保内合计/保外合计 are the manufacturer's and the customer's shares (CJHJ, YHHJ);
// 保内收款/保外收款 what each paid with the order itself (BCJS, YHJS), which are the order's own money
// lines once audited. What a receipt (应收款单) or a manufacturer settlement settled on the order later is
// that document's money, shown on the partner's statement (往来对帐表), not here: the statement has no
// balance to agree with, and an order's receipts are not counted twice.
inline constexpr std::string_view kRepairReceiptCountsText =
    "收款为工单结算时所收，不含应收款单、厂家结算单另行结算的金额（见单位往来对帐）";

// The date column a period first covers.
inline constexpr std::string_view kRepairReceiptDefaultDateField = "WGRQ";

struct RepairReceiptFilter {
  std::string date_field{kRepairReceiptDefaultDateField};  // RQ, PGRQ, WGRQ or SHRQ
  std::string start;                                       // "YYYY-MM-DD"
  std::string end;                                         // "YYYY-MM-DD 23:59"
  long long store_id = 0;                                  // 0: every store
  std::string service_type;                                // matched literally inside DJLX
};

// Whether the code is one of the date columns the statement can be dated by.
bool IsRepairReceiptDateField(std::string_view code);
// The statement's select (kind 1 only, any audit state); an unknown date field counts as WGRQ.
std::string RepairReceiptStatementQuery(const RepairReceiptFilter& filter);

// One grid row: the number on the page, the order's texts as returned and its "ID|KID".
struct RepairReceiptLine {
  std::string number, service_type, document_number, date, finished, partner, warranty_total,
      warranty_received, paid_total, paid_received, remark, key;
};
struct RepairReceiptPage {
  std::string error;  // the data error: the page stays empty
  Pager pager;
  std::vector<RepairReceiptLine> lines;
  double totals[4] = {0, 0, 0, 0};  // 保内合计, 保内收款, 保外合计, 保外收款 of the page
};
// The page's lines and sums from its rows.
void FillRepairReceiptPage(const RowSet& rows, RepairReceiptPage& page);
// The red closing row: "合计" and the four sums with two decimals.
RepairReceiptLine RepairReceiptTotalsLine(const RepairReceiptPage& page);

class RepairReceiptStatementController {
 public:
  explicit RepairReceiptStatementController(DeskSession& session) : session_(session) {}

  void Run(const RepairReceiptFilter& filter);
  // The page (0 counts as 1) of the last Run.
  RepairReceiptPage ShowPage(int page);

 private:
  DeskSession& session_;
  PageState state_;
};

}  // namespace vz
