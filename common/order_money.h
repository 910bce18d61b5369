// A work order's head money formed from what it stores: its head, its part lines and its services as
// stored, by the part line's rule (TotalsOfPartLines) and FormWorkOrderMoney. The host's billsave and the
// desk's parts steps both form a head here, so a head is right whoever last wrote a line.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/row.h"

namespace vz {

// An order's services summed per payer, each in cents (wxfwxm rows: FWJE, JSLX).
struct ServiceTotals {
  double customer = 0;
  double manufacturer = 0;
};
ServiceTotals TotalsOfServices(const std::vector<Row>& services);

// The head's formed members with their values, in cents: the parts charge (CLF) of every order, and for
// a work order (KID 1) the one of the charged total (HJJE) and the check fee (JCF) that the charge mode
// does not have typed (`charge_in_feedback`: the charge typed, the check fee formed) and the payers'
// shares (YHHJ, CJHJ). `head` needs KID, HJJE, JCF, HJFXX and JCFJSLX; `lines` the part lines' SL, XSL,
// JE, ZT and TDWID; `services` the services' FWJE and JSLX.
std::vector<std::pair<std::string, double>> FormOrderHeadMoney(const Row& head, const std::vector<Row>& lines,
                                                               const ServiceTotals& services,
                                                               bool charge_in_feedback);

// A goods document's total (HJJE) from the sum of its lines' amounts as stored (JE, in cents): a document
// that moves goods in or out (`directed`: its kind's direction is "i,o" or "o,i") stores it negated, so
// that goods out are what the partner owes and goods in what the partner is owed; the desk's window and
// the host form it here.
double GoodsDocumentTotal(double lines_sum, bool directed);

// A money voucher's total (HJJE: a daily income or expense voucher's, a transfer's) from the sum of its
// lines (JE): in cents, negated for a kind whose direction starts with "i" (`stores_negated`).
double MoneyVoucherTotal(double lines_sum, bool stores_negated);

// The lines a money voucher's total adds are its posting lines on an account (kjkm) whose code starts
// with one of these: a daily income or expense voucher's category lines, a transfer's receiving lines
// (those above zero).
inline constexpr std::string_view kIncomeExpenseCategoryPrefixes[] = {"6051", "6402"};
inline constexpr std::string_view kTransferReceivingPrefixes[] = {"1001", "1002"};

}  // namespace vz
