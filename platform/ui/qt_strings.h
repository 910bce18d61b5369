#pragma once

// The desk keeps its texts as UTF-8 std::string and Qt keeps QString: these two convert at the edge,
// the same way in every window.
#include <QString>

#include <string>
#include <string_view>

namespace vz {

inline QString Q(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string S(const QString& text) {
  return text.toStdString();
}

}  // namespace vz
