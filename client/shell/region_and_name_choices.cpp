/*
 * Each question opens a window by its menu entry and reads the answer from a shared place, a
 * window parameter or the one static hand-over. The answer is reset before opening, so an earlier
 * one cannot be returned.
 */
#include "client/shell/region_and_name_choices.h"

#include "client/documents/customer_fields.h"
#include "client/shell/module_registry.h"
#include "common/text.h"

namespace vz {

NameConflictHandover& NameConflictGlobals() {
  static NameConflictHandover handover;
  return handover;
}

std::string ChooseRegionAddress() {
  SetWindowParam(kRegionChoiceParam, "");
  if (!OpenMenuWindow(kRegionTreeEntry)) return "";
  return WindowParam(kRegionChoiceParam);
}

long long ChooseConflictingCustomer(const RowSet& candidates) {
  NameConflictHandover& handover = NameConflictGlobals();
  handover.customers = candidates;
  handover.choice = 0;
  if (!OpenMenuWindow(kNameConflictEntry)) return 0;
  return handover.choice;
}

std::function<long long(const RowSet&)> CustomerChoiceByNameOrPhone(
    const std::vector<HeadField>& fields, std::function<long long(const RowSet&)> by_phone) {
  return [&fields, by_phone = std::move(by_phone)](const RowSet& candidates) -> long long {
    // The fields are read when the answer is asked for, not when this function is made. Blanks
    // alone count as no telephone.
    for (const HeadField& field : fields) {
      if ((field.key == "GDDH" || field.key == "YDDH") && !Trim(field.value).empty())
        return by_phone ? by_phone(candidates) : 0;
    }
    return ChooseConflictingCustomer(candidates);
  };
}

}  // namespace vz
