#include "client/stock/partner_edit_controller.h"

#include <chrono>

#include "client/data/data_service.h"
#include "client/documents/record_numbering.h"
#include "client/documents/table_gateway.h"
#include "client/shell/move_to_dialog_controller.h"
#include "client/stock/partner_category_tree.h"
#include "common/text.h"

namespace vz {

namespace {

// Every partner column an update writes: the list the gateway inserts, without the balance.
const std::vector<std::string>& UpdatedColumns() {
  static const std::vector<std::string> columns = {
      "BH", "MC",   "GDDH", "YDDH", "LXDZ", "CZ",   "LXR", "DJ",   "YZBM", "DZYJ", "PYBM",
      "BZ", "LBBM", "LBMC", "YSJE", "KHYH", "YHZH", "WZ",  "QQ",   "DWLX", "JDRQ", "GXRQ",
      "ZH", "SC",   "XT",   "MDID", "CSJE", "XS",   "ZMP", "CJBZ", "KFBZ", "WLBZ"};
  return columns;
}

const char* Flag(bool on) {
  return on ? "真" : "假";
}

}  // namespace

std::string OpeningCategoryList(const Row& record, long long default_category) {
  std::string list = record.Get("LBBM");
  if (list.empty() && default_category > 0) list = CategoryCodeText(default_category);
  if (list.empty()) list = CategoryCodeText(kAllCategoriesValue);
  return list;
}

std::string ApplyPartnerChoices(Row& record, const std::vector<PartnerCategoryItem>& items,
                                const PartnerEditChoices& choices) {
  std::string codes;
  std::string captions;
  for (const PartnerCategoryItem& item : items) {
    if (!item.checked) continue;
    codes = CategoryCodeText(item.value) + "#" + codes;
    captions = item.caption + "#" + captions;
  }
  if (codes.empty() && choices.category_tab_shown) return std::string(kPartnerCategoryRequiredText);
  record.Set("LBBM", codes);
  record.Set("LBMC", captions);
  record.Set("CJBZ", Flag(choices.manufacturer_mode || choices.flag_box));
  record.Set("KFBZ", Flag(!choices.manufacturer_mode || choices.flag_box));
  record.Set("WLBZ", Flag(choices.logistics));
  record.Set("XS", Flag(choices.out_of_use));
  record.Set("BZ", choices.memo);
  return {};
}

Row PartnerEditController::OpeningRecord(std::string_view partner_id, const Row& start) {
  if (LeadingInteger(partner_id) > 0) return gateway_.GetPartnerById(partner_id);
  Row record = start;
  record.Set("ID", "");
  record.SetBH(NextRecordCode(gateway_, "khsj", kPartnerCodePrefix, LocalToday()));
  return record;
}

std::string PartnerEditController::CheckTemporaryType(const Row& record) {
  if (Trim(record.Get("DJ")) != kTemporaryPartnerType) return {};
  // Another partner of that type refuses this one; the partner itself may keep it.
  std::string condition = " where DJ = '" + std::string(kTemporaryPartnerType) + "' and ID <> '" +
                          std::to_string(record.GetID()) + "'";
  const std::string found = data_.LookupValue("khsj", "ID", condition);
  if (!data_.GetLastError().empty()) return data_.GetLastError();
  return LeadingInteger(found) > 0 ? std::string(kTemporaryPartnerExistsText) : std::string();
}

std::string PartnerEditController::Save(Row& record, std::string_view partner_id, const Row& shown) {
  if (record.Get("MC").empty()) return std::string(kPartnerNameRequiredText);
  if (std::string refusal = CheckTemporaryType(record); !refusal.empty()) return refusal;
  const long long id = LeadingInteger(partner_id);
  if (id > 0) {
    record.SetID(id);
    // Only what the operator changed is written, held as shown: another desk's change to any other
    // column stays, and a partner deleted meanwhile is refused with the typed values kept.
    if (std::string result = gateway_.UpdateHeldColumns(GatewayTable::kKhsj, record, shown, UpdatedColumns());
        !result.empty())
      return result;
    record = gateway_.GetPartnerById(std::to_string(id));
    return {};
  }
  record.SetID(0);
  // A new partner belongs to the store of the operator who enters it, as the customers a work order
  // creates do, so the store-bound lists of that store show it at once.
  if (Trim(record.Get("MDID")).empty()) record.Set("MDID", store_id_);
  return gateway_.InsertPartner(record);
}

}  // namespace vz
