// How windows open the partner editor "单位信息编辑": the window parameters it reads and answers, and
// the routine the document editors hand to a typed customer that could not be inserted, which lets
// the operator correct the customer in the editor and answers the partner it was saved under.
#pragma once

#include <string>
#include <string_view>

#include "common/row.h"

namespace vz {

inline constexpr std::string_view kPartnerEditorItem = "单位信息编辑";
// The partner's ID; empty for a new partner; "-2" for a new partner copied from the handed row.
inline constexpr std::string_view kPartnerEditIdParam = "g_partnerEditIdParam";
// "1" when the editor edits manufacturers.
inline constexpr std::string_view kPartnerEditManufacturerParam = "g_partnerEditManufacturerFlag";
// The category checked for a partner without categories; empty or "-1" for none.
inline constexpr std::string_view kPartnerEditCategoryParam = "g_partnerEditCategoryParam";
// "1" once the editor saved.
inline constexpr std::string_view kPartnerEditSavedParam = "g_partnerEditSavedParam";
// In: the record a "-2" partner starts from; out: the saved record with its ID.
inline constexpr std::string_view kPartnerEditRowParam = "g_partnerEditRow";

// A partner record as the row parameter carries it (its ID and the partner columns), and back.
std::string PartnerRowText(const Row& partner);
Row PartnerRowFromText(std::string_view text);

// Shows why the customer could not be saved, then opens the editor on a copy of it; the ID of the
// partner the operator saved, 0 when the editor was left without saving.
long long CorrectCustomerInPartnerEditor(const Row& customer, const std::string& message);

}  // namespace vz
