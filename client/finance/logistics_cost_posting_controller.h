// What the window "财务结算" does without its controls: reads the freight document with its kind,
// customer and logistics partner, tells whether the document's charge was posted before, and posts the
// logistics partner's charge as a payable (account 101). Posting again adds a further charge (a second
// carriage is a second debt); the earlier lines and the balances they moved stay.
#pragma once

#include <string>
#include <string_view>

#include "common/row.h"

namespace vz {

class DataService;
class DocumentService;

inline constexpr std::string_view kLogisticsNoPartnerText = "物流结算单位不能空！";
// The document's charge was posted or replaced at another desk after this window read it.
inline constexpr std::string_view kLogisticsChargeMovedText =
    "此单的物流费用已被他人更改，请重新打开后再结算！";
inline constexpr std::string_view kLogisticsRepostQuestion = "已单已结算，是否重新结算？";
inline constexpr std::string_view kLogisticsFeeNotNumberText = "结算费用要为数字！";

struct LogisticsDocument {
  std::string id;  // empty: no document was read
  std::string kind_id;
  std::string kind_name;
  std::string number;
  std::string customer_name;
  std::string partner_id;  // the logistics partner (the shipment's carrier)
  std::string partner_name;
  // What a posting writes, as read, held at these values: the head's FJRQ and, for a goods document,
  // its HFJG and BFHR; a work order's shipment row (its ID, 0 for none, HFJG and BFHR) under "shipment".
  Row shown;
  Row shipment;
};

class LogisticsCostPostingController {
 public:
  LogisticsCostPostingController(DataService& data, DocumentService& documents)
      : data_(data), documents_(documents) {}

  // The document of that ID; "" when it was read (an ID that finds nothing leaves `document` empty),
  // else the error text.
  std::string Load(std::string_view document_id, LogisticsDocument& document);
  // True when the document's first payable line for the partner holds a non-zero amount.
  bool WasPostedBefore(const LogisticsDocument& document);
  // Posts the fee (empty counts 0) for the partner, dated today ("YYYY-MM-DD"): "" when written,
  // else the message; nothing is written on a refusal.
  std::string Post(const LogisticsDocument& document, std::string_view partner_id, std::string_view fee,
                   std::string_view today);

 private:
  DataService& data_;
  DocumentService& documents_;
};

}  // namespace vz
