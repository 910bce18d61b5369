// The search code (PYBM) of a name: the first pinyin letter of each Chinese character and the
// half-width form of everything else that has one.
#pragma once

#include <string>
#include <string_view>

namespace vz {

// Letters, digits and punctuation keep (or take) their half-width form, letter case kept; the Greek
// letters α and β stay; a GB2312 Chinese character gives the lower-case first letter of its pinyin;
// every other character gives nothing. "TCL电视机" gives "TCLdsj", "阿α1" gives "aα1".
std::string GetPinyinInitials(std::string_view text);

}  // namespace vz
