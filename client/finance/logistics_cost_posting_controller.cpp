#include "client/finance/logistics_cost_posting_controller.h"

#include <cmath>
#include <optional>
#include <vector>

#include "client/data/data_client.h"
#include "client/data/data_service.h"
#include "client/documents/document_service.h"
#include "client/documents/posting_rows.h"
#include "common/part_line_rule.h"
#include "common/text.h"

namespace vz {

namespace {

// The whole text as one finite decimal number; an empty text is 0.
std::optional<double> ParseFee(std::string_view typed) {
  if (Trim(typed).empty()) return 0.0;
  return WholeTypedNumber(typed);
}

// The document's columns a posting writes.
constexpr const char* kPostingMarks[] = {"FJRQ", "HFJG", "BFHR"};

std::string Id(std::string_view text) {
  return std::to_string(LeadingInteger(text));
}

}  // namespace

std::string LogisticsCostPostingController::Load(std::string_view document_id, LogisticsDocument& document) {
  document = LogisticsDocument();
  const Row head = documents_.GetHeadWhere(" where ID ='" + Id(document_id) + "'");
  if (std::string error = data_.GetLastError(); !error.empty()) return error;
  if (head.GetID() <= 0) return {};
  document.id = std::to_string(head.GetID());
  document.kind_id = head.Get("KID");
  document.number = head.Get("BH");
  document.partner_id = head.Get(kFreightCarrierAlias);
  for (const char* column : kPostingMarks) document.shown.Set(column, head.Get(column));
  if (ShipmentKeptApart(head)) {
    document.shipment = data_.SelectRow("select ID,HFJG,BFHR from " + std::string(kOrderShipmentTable) +
                                        " where DJID = '" + document.id + "'");
    if (std::string error = data_.GetLastError(); !error.empty()) return error;
    document.shown.Set("KID", head.Get("KID"));
  }
  std::string kind_condition = "ID ='" + Id(document.kind_id) + "'";
  document.kind_name = data_.LookupValue("klb", "MC", kind_condition);
  std::string customer_condition = "ID ='" + Id(head.Get("DWID")) + "'";
  document.customer_name = data_.LookupValue("khsj", "MC", customer_condition);
  std::string partner_condition = "ID ='" + Id(document.partner_id) + "'";
  document.partner_name = data_.LookupValue("khsj", "MC", partner_condition);
  return {};
}

bool LogisticsCostPostingController::WasPostedBefore(const LogisticsDocument& document) {
  if (document.id.empty()) return false;
  const RowSet lines = documents_.QueryPostingLines(
      "select * from djfygl where DJID ='" + document.id + "' and KID ='" + Id(document.kind_id) +
      "' and DWID ='" + Id(document.partner_id) + "' and ZHID ='" + std::string(kPayablesAccount) + "'");
  return lines.GetCount() > 0 && IsNonZero(FiniteLeadingNumber(lines.GetItem(1).Get("JE")));
}

std::string LogisticsCostPostingController::Post(const LogisticsDocument& document,
                                                 std::string_view partner_id, std::string_view fee,
                                                 std::string_view today) {
  if (!(LeadingNumber(partner_id) > kNumberTolerance)) return std::string(kLogisticsNoPartnerText);
  std::optional<double> amount = ParseFee(fee);
  if (!amount) return std::string(kLogisticsFeeNotNumberText);
  // The charge in cents, as its line stores it, so that the balance moves by what a re-posting gives back.
  *amount = RoundToCents(*amount);
  if (document.id.empty()) return "没有sql语句";
  const std::string partner = Id(partner_id);
  const std::string payables(kPayablesAccount);

  // Posting again adds a further charge: each carriage is a debt of its own, and the earlier lines stay
  // with the balances they moved. The batch locks the document first.
  SaveBatch batch;
  batch.AddHeld({.table = "wxsj", .id = LeadingInteger(document.id)});
  std::vector<std::string> statements;

  const DocumentService& documents = documents_;
  const OperatorInfo& staff = documents.GetOperator();
  statements.push_back("insert into djfygl" +
                       documents.value_builder().BuildInsertFromAssignments(
                           "DJID='" + document.id + "',RQ='" + EscapeSqlText(today) + "',KFID='',YGID='" +
                           Id(staff.staff_id) + "',DWID='" + partner + "',ZHID='" + payables + "',JE='" +
                           PostingAmount(*amount) + "',KID='" + Id(document.kind_id) + "',MDID='" +
                           Id(staff.store_id) + "',FYLX='" + std::string(kLogisticsFeeKind) + "'") +
                       ";");
  if (IsNonZero(*amount)) {
    const bool shown_carrier = Id(document.partner_id) == partner;
    PostingRows::AppendPartnerBalanceUpdate(statements, partner, -*amount,
                                            shown_carrier ? document.partner_name : std::string());
  }
  // The document's marks are written over what the window read, held whole (the charge's carrier is
  // the document's): another desk's sign-off, booking or carrier meanwhile refuses this posting.
  HeldRow held{.table = "wxsj",
               .id = LeadingInteger(document.id),
               .moved_message = std::string(kLogisticsChargeMovedText)};
  // A work order's state and carrier are its shipment row's; its head's columns of those names are its
  // follow-up visit's, which the charge leaves alone.
  const bool apart = ShipmentKeptApart(document.shown);
  for (const char* column : kPostingMarks) {
    if (!apart || std::string_view(column) == "FJRQ")
      held.shown.push_back({column, document.shown.Get(column)});
  }
  batch.AddHeld(held);
  // The charge marks a waiting document shipped; one its receipt already signed off stays signed (both
  // states are held as read above).
  const auto state_after = [](const Row& shown) {
    return Trim(shown.Get("HFJG")) == "3" ? std::string("3") : std::string("2");
  };
  if (!apart) {
    statements.push_back("update wxsj set FJRQ='" + EscapeSqlText(today) + "',HFJG='" +
                         state_after(document.shown) + "',BFHR='" + partner + "' where ID='" + document.id +
                         "'");
  } else {
    statements.push_back("update wxsj set FJRQ='" + EscapeSqlText(today) + "' where ID='" + document.id +
                         "'");
    const std::string record(kOrderShipmentTable);
    if (document.shipment.GetID() > 0) {
      batch.AddHeld(
          {.table = record,
           .id = document.shipment.GetID(),
           .shown = {{"HFJG", document.shipment.Get("HFJG")}, {"BFHR", document.shipment.Get("BFHR")}},
           .moved_message = std::string(kLogisticsChargeMovedText),
           .gone_message = std::string(kLogisticsChargeMovedText)});
      statements.push_back("update " + record + " set HFJG='" + state_after(document.shipment) + "',BFHR='" +
                           partner + "' where ID='" +
                           std::to_string(document.shipment.GetID()) + "'");
    } else {
      batch.AddRefusal("select 1 from " + record + " where DJID = '" + document.id + "' for update", true,
                       kLogisticsChargeMovedText);
      statements.push_back("insert into " + record + " (DJID,HFJG,BFHR) values ('" + document.id + "','2','" +
                           partner + "')");
    }
  }
  batch.Append(statements);
  return documents_.SendBatch(batch).error;
}

}  // namespace vz
