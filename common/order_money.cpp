#include "common/order_money.h"

#include "common/part_line_rule.h"
#include "common/text.h"

namespace vz {
namespace {

// The work order's kind: its head carries the payers' shares beside the charged total.
constexpr std::string_view kWorkOrderKind = "1";

}  // namespace

ServiceTotals TotalsOfServices(const std::vector<Row>& services) {
  ServiceTotals totals;
  for (const Row& service : services) {
    const double amount = RoundHalfAway(FiniteLeadingNumber(service.Get("FWJE")), 2);
    (Trim(service.Get("JSLX")) == kManufacturerSettlesText ? totals.manufacturer : totals.customer) += amount;
  }
  totals.customer = RoundHalfAway(totals.customer, 2);
  totals.manufacturer = RoundHalfAway(totals.manufacturer, 2);
  return totals;
}

std::vector<std::pair<std::string, double>> FormOrderHeadMoney(const Row& head, const std::vector<Row>& lines,
                                                               const ServiceTotals& services,
                                                               bool charge_in_feedback) {
  WorkOrderMoneyParts parts;
  parts.parts = TotalsOfPartLines(lines);
  std::vector<std::pair<std::string, double>> formed{{"CLF", parts.parts.parts}};
  if (std::to_string(LeadingInteger(Trim(head.Get("KID")))) != kWorkOrderKind) return formed;
  parts.services_customer = services.customer;
  parts.services_manufacturer = services.manufacturer;
  parts.charge_in_feedback = charge_in_feedback;
  parts.fees = head.Get("HJFXX");
  parts.charged = FiniteLeadingNumber(head.Get("HJJE"));
  parts.check_fee = FiniteLeadingNumber(head.Get("JCF"));
  parts.manufacturer_pays_check_fee = Trim(head.Get("JCFJSLX")) == "真";
  const WorkOrderMoney money = FormWorkOrderMoney(parts);
  if (charge_in_feedback)
    formed.emplace_back("JCF", money.check_fee);
  else
    formed.emplace_back("HJJE", money.charged);
  formed.emplace_back("YHHJ", money.customer);
  formed.emplace_back("CJHJ", money.manufacturer);
  return formed;
}

double GoodsDocumentTotal(double lines_sum, bool directed) {
  const double total = RoundHalfAway(directed ? -lines_sum : lines_sum, 2);
  return IsZeroNumber(total) ? 0 : total;
}

double MoneyVoucherTotal(double lines_sum, bool stores_negated) {
  const double total = RoundHalfAway(lines_sum, 2);
  return IsZeroNumber(total) ? 0 : (stores_negated ? -total : total);
}

}  // namespace vz
