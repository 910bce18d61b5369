// How many characters a column holds, from the one schema of the company database, for what the desk
// stores in text columns: texts composed from several entries (the other fees of an order, a
// complaint's penalties) refused naming the field, texts the program derives cut to their column.
#pragma once

#include <string>
#include <string_view>

namespace vz {

// "" when the text fits the column (or the column is no text column), else
// "【caption】内容太长，最多N个字符！": a composed text is the entries' only record, and the host would
// refuse it anyway.
std::string TextSizeRefusal(std::string_view table, std::string_view column, std::string_view caption,
                            std::string_view text);

// A text the program composes or copies from another record (never one the operator typed into its
// field), cut to the characters its column holds: the host refuses a value longer than its column, and
// the operator must not be refused for text he never typed. The text as it is when it fits or the
// column is no text column.
std::string CutToColumn(std::string_view table, std::string_view column, std::string_view text);

}  // namespace vz
