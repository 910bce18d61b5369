#include "client/documents/order_line_totals.h"

#include "client/documents/posting_rows.h"
#include "client/documents/save_batch.h"
#include "common/text.h"

namespace vz {

std::string OrderTotalsUpdate(long long order_id, const Row& before, const Row& after,
                              bool charge_in_feedback, std::vector<std::string>* written) {
  const PartLineCharge was = ChargeOfPartLine(before);
  const PartLineCharge now = ChargeOfPartLine(after);
  const double change = RoundToCents(now.amount - was.amount);
  double customer = (now.manufacturer ? 0 : now.amount) - (was.manufacturer ? 0 : was.amount);
  double manufacturer = (now.manufacturer ? now.amount : 0) - (was.manufacturer ? was.amount : 0);
  customer = RoundToCents(customer);
  manufacturer = RoundToCents(manufacturer);
  if (IsZeroNumber(change) && IsZeroNumber(customer) && IsZeroNumber(manufacturer)) return {};

  std::string set;
  const auto add = [&](const char* column, const std::string& term) {
    set += std::string(set.empty() ? "" : ",") + column + " = ifnull(" + column + ",0)+" + term;
    if (written) written->push_back(column);
  };
  const auto figure = [](double value) { return "(" + PlainDecimal(RoundToCents(value)) + ")"; };
  if (!IsZeroNumber(change)) add("CLF", figure(change));
  if (charge_in_feedback) {
    // The check fee is what the typed charge leaves over: it gives up what the lines take on.
    if (!IsZeroNumber(change)) {
      add("JCF", figure(-change));
      add("YHHJ", "if(JCFJSLX='真'," + figure(customer) + "," + figure(customer - change) + ")");
      add("CJHJ", "if(JCFJSLX='真'," + figure(manufacturer - change) + "," + figure(manufacturer) + ")");
    } else {
      if (!IsZeroNumber(customer)) add("YHHJ", figure(customer));
      if (!IsZeroNumber(manufacturer)) add("CJHJ", figure(manufacturer));
    }
  } else {
    if (!IsZeroNumber(change)) add("HJJE", figure(change));
    if (!IsZeroNumber(customer)) add("YHHJ", figure(customer));
    if (!IsZeroNumber(manufacturer)) add("CJHJ", figure(manufacturer));
  }
  return "update wxsj set " + set + " where ID = '" + std::to_string(order_id) + "'";
}

}  // namespace vz
