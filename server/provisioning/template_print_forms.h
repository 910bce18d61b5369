// The built-in XML print templates that the `dylb` rows of a new company database receive in `BBWB`:
// seven forms in the print designer's template form, chosen by the row's name; and the start-up step
// that gives older company databases a form made since, where their row still holds the form before.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "server/mysql/mysql_connection.h"

namespace vz {

// The template for a `dylb` row named `template_name` (`MC`): the dispatch form for "派工单" and
// "批量派工单", the pick-up and charge receipts for "取机凭证" and "收费凭证", the income or expense
// form for "收入单" and "支出单", the receipt or payment form for "应付单" and "应收单", the transfer
// form for "转帐打印", and the general form for any other name.
std::string_view BuiltInPrintTemplate(std::string_view template_name);

using PrintFormLog = std::function<void(const std::string& line)>;

// The built-in rows (`XT` "1") of a kind whose form was made after the general form had been given to
// them ("转帐打印", kind 38): a row whose text is still, byte for byte, the general form receives its
// own form; a row edited since is kept as it is. Each row replaced or kept is logged. Answers the IDs
// replaced, or sets `error` to the database's refusal and stops there.
std::vector<std::string> ReplaceOutdatedPrintForms(MysqlConnection& connection, const PrintFormLog& log,
                                                   std::string& error);

}  // namespace vz
