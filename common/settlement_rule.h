// The one rule for what a document may settle now against its total, shared by the desk's vouchers
// and goods documents and the host's posting of an audited document.
#pragma once

#include <string_view>

namespace vz {

inline constexpr std::string_view kSettledAboveTotalText = "结算金额不能大于合计金额！";
// A work order's audit: the customer's 本次结算 with its 优惠, and the manufacturer's 本次结算, each
// within its own total.
inline constexpr std::string_view kCustomerSettledAboveTotalText =
    "用户结算费用中 [结算金额+优惠金额] 不能大于 [合计金额]！";
inline constexpr std::string_view kUnitSettledAboveTotalText =
    "厂家结算费用中 [结算金额] 不能大于 [合计金额]！";
// A receipt or payment whose lines settle more than its amount and its discount together.
inline constexpr std::string_view kAllocatedAboveAmountText = "本次结算金额超过了可分配的总金额";

// Whether the amount settled now (with any discount it carries) exceeds the total in size or has the
// other sign (a negative total settled in full is valid).
bool SettledOutsideTotal(double settled, double total);

}  // namespace vz
