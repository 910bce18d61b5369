// The built-in XML print templates that the `dylb` rows of a new company database receive in `BBWB`:
// six forms in the print designer's template form, chosen by the row's name.
#pragma once

#include <string_view>

namespace vz {

// The template for a `dylb` row named `template_name` (`MC`): the dispatch form for "派工单" and
// "批量派工单", the pick-up and charge receipts for "取机凭证" and "收费凭证", the income or expense
// form for "收入单" and "支出单", the receipt or payment form for "应付单" and "应收单", and the
// general form for any other name.
std::string_view BuiltInPrintTemplate(std::string_view template_name);

}  // namespace vz
