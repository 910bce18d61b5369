/*
 * Loads one part for editing and stores it again, as a new row or as an update. The record being
 * edited is a single Row shared by the whole program: OpenRecord fills it from the database or
 * starts it with a proposed code, and Save puts the typed fields into it and writes it. A second
 * copy, shown_, keeps the part as loaded, so that Save can judge amounts by what was shown.
 * OpenRecord therefore has to run before Save.
 */
#include "client/stock/part_edit_controller.h"

#include <algorithm>
#include <chrono>

#include "client/data/data_service.h"
#include "client/documents/record_numbering.h"
#include "client/documents/table_gateway.h"
#include "client/documents/typed_numbers.h"
#include "client/shell/date_texts.h"
#include "client/shell/lookup_lists.h"
#include "client/shell/move_to_dialog_controller.h"
#include "client/stock/catalog_pattern.h"
#include "common/text.h"

namespace vz {

namespace {

bool IsAbove(std::string_view id) {
  return LeadingNumber(id) > kNumberTolerance;
}

// Yields digits alone, so the result can stand in SQL text unescaped; a negative id becomes "0".
std::string IdNumber(std::string_view id) {
  return std::to_string(std::max<long long>(0, LeadingInteger(id)));
}

}  // namespace

Row& PartEditRecord() {
  static Row record;
  return record;
}

// The part's own codes win, then the category given for a new part if it is at least 1. With no
// codes and category 0 the result is the code text of -1.
std::string InitialCategoryCodes(const Row& part, long long new_part_category) {
  std::string codes = part.Get("LBBM");
  if (codes.empty() && new_part_category >= 1) codes = CategoryCodeText(new_part_category);
  if (codes.empty()) codes = CategoryCodeText(-1);
  return codes;
}

PartEditController::PartEditController(DataService& data, TableGateway& gateway)
    : data_(data), gateway_(gateway) {}

// An id that isn't above zero starts a new part and is cleared for the caller. The kind in PJFL is
// carried over from the record held before, so it must be read before that record is replaced.
void PartEditController::OpenRecord(std::string& part_id) {
  Row& record = PartEditRecord();
  if (IsAbove(part_id)) {
    record = gateway_.GetPartById(IdNumber(part_id));
    shown_ = record;
    return;
  }
  part_id.clear();
  const std::string kind = record.Get("PJFL");
  Row fresh;
  fresh.Set("BH", NextRecordCode(gateway_, "pjsj", "PJ", LocalToday()));
  fresh.Set("PJFL", kind);
  record = fresh;
  shown_ = Row();
}

// For a brand or category, 0 returns the value as it is, a negative id gives an empty text and a
// positive one is looked up.
std::string PartEditController::ShownText(std::string_view key, std::string_view value) {
  if (key == "PJFL") return GetGoodsKindName(value);
  if (key != "PPID" && key != "LBID") return std::string(value);
  const long long id = LeadingInteger(value);
  if (id == 0) return std::string(value);
  if (id < 0) return {};
  const Row named = key == "PPID" ? gateway_.GetBrandById(std::to_string(id))
                                  : gateway_.GetApplianceCategoryById(std::to_string(id));
  return named.Get("MC");
}

// Checked when the setting is 真 and the number isn't blank. The part's own row is excluded by id.
std::string PartEditController::CheckMakerNumber(std::string_view part_id, const PartFieldValue& field) {
  if (Trim(field.value).empty()) return {};
  std::string condition = "BH = '" + std::string(kCheckMakerNumberSetting) + "'";
  if (data_.LookupValue("sysinfo", "SZ", condition) != "真") return {};
  const Row same = gateway_.FindPart(" where PJCB = '" + EscapeSqlText(field.value) + "' and ID <> '" +
                                     IdNumber(part_id) + "'");
  if (same.GetID() > 0) return "[" + field.caption + std::string(kRepeatedInfoText);
  return {};
}

std::string PartEditController::Save(std::string_view part_id, const PartEditInput& input) {
  Row& record = PartEditRecord();
  // Prices and stock limits typed that are no number are refused before anything is written.
  const std::initializer_list<std::string_view> kAmountKeys = {"JHJ",  "WXJ",  "XSJ",  "XJHJ",
                                                               "XWXJ", "XXSJ", "ZDKC", "ZXKC"};
  // A separate first pass, so a bad amount in a later field leaves the shared record untouched.
  for (const PartFieldValue& field : input.fields) {
    if (std::string refusal =
            ChangedAmountRefusal(field.key, field.caption, field.value, shown_, kAmountKeys);
        !refusal.empty())
      return refusal;
  }
  for (const PartFieldValue& field : input.fields) {
    if (field.key == "PJCB") {
      if (std::string refusal = CheckMakerNumber(part_id, field); !refusal.empty()) return refusal;
    }
    record.Set(field.key, ChangedAmountText(field.key, field.value, shown_, kAmountKeys));
  }
  record.Set("LBBM", CategoryListText(input.ticked_in_tree_order));
  record.Set("XS", input.out_of_use ? "真" : "假");
  record.Set("BZ", input.remark);
  if (record.Get("MC").empty()) return std::string(kPartNameRequiredText);
  // A new record compares with ID 0, so every stored part with this code counts.
  const Row same = gateway_.FindPart(" where BH='" + EscapeSqlText(record.Get("BH")) + "' and ID<>'" +
                                     std::to_string(std::max<long long>(0, record.GetID())) + "'");
  if (same.GetID() > 0)
    return std::string(kPartCodeTakenText);
  if (record.GetID() > 0) return UpdateStoredRecord(gateway_, GatewayTable::kPjsj, record, shown_);
  if (std::string error = gateway_.InsertPart(record); !error.empty()) return error;
  // Reached after an insert alone: updating a stored part doesn't advance the pjsj counter.
  return gateway_.UpdateDocumentKinds(" NO=NO+1,RQ='" + FormatDateText(GetSessionDateTime(), 0) +
                                      "' WHERE KMC='pjsj'");
}

}  // namespace vz
