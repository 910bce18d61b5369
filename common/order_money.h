// A work order's head money formed from what it stores: its head, its part lines and its services as
// stored, by the part line's rule (TotalsOfPartLines) and FormWorkOrderMoney. The host's billsave and the
// desk's parts steps both form a head here, so a head is right whoever last wrote a line.
#pragma once

#include <string>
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

}  // namespace vz
