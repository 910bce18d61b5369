// The two modal questions that the shell's field lookups and the document editors ask of windows built
// in the service area, reached through the module table: the region tree (an address picked from the
// company's regions) and the customer name conflict (which partner a typed customer name means).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/row.h"

namespace vz {

struct HeadField;

// The menu-only entries of the two windows.
inline constexpr std::string_view kRegionTreeEntry = "地址";
inline constexpr std::string_view kNameConflictEntry = "客户名称冲突";
// The region tree's answer: emptied when it opens, the chosen path when the operator chose one.
inline constexpr std::string_view kRegionChoiceParam = "g_regionChoice";

// The name conflict window's hand-over: the partners whose name is the typed one (set by the caller
// before the window opens) and the answer: 0 nothing chosen, -1 a new customer, else a partner's ID.
struct NameConflictHandover {
  RowSet customers;
  long long choice = 0;
};
NameConflictHandover& NameConflictGlobals();

// The region tree, modal; the chosen address, "" when the window closed without a choice.
std::string ChooseRegionAddress();
// The name conflict window, modal, listing the candidates; its answer.
long long ChooseConflictingCustomer(const RowSet& candidates);

// The answer a document editor gives CollectHeaderFields when partners match its typed customer: with
// no telephone typed in the head (GDDH, YDDH) they matched by name and the conflict window asks;
// otherwise `by_phone` answers. `fields` must outlive the answer's use.
std::function<long long(const RowSet&)> CustomerChoiceByNameOrPhone(
    const std::vector<HeadField>& fields, std::function<long long(const RowSet&)> by_phone);

}  // namespace vz
