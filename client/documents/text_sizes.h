// Texts the desk composes from several entries (the other fees of an order, a complaint's penalties)
// and stores in one column as their only record: refused, naming the field, when the column cannot hold
// them, since the server would cut them with a warning only and the cut entries would be lost.
#pragma once

#include <string>
#include <string_view>

namespace vz {

class DataClient;

// "" when the text fits the column (or its size is unknown), else "【caption】内容太长，最多N个字符！".
std::string TextSizeRefusal(DataClient& client, std::string_view table, std::string_view column,
                            std::string_view caption, std::string_view text);

// A text the program composes or copies from another record (never one the operator typed into its
// field), cut to the characters its column holds: the host refuses a value longer than its column, and
// the operator must not be refused for text he never typed. The text as it is when it fits or the
// size is unknown.
std::string CutToColumn(DataClient& client, std::string_view table, std::string_view column,
                        std::string_view text);

}  // namespace vz
