// The length of an SMS text as phones and the GSM modem count it, shared by the host's modem and the
// desk's SMS window.
#pragma once

#include <cstddef>
#include <string_view>

namespace vz {

// The characters of a text counted as on its GBK form: a Chinese character and an ASCII letter count
// 1 each.
std::size_t CountSmsChars(std::string_view text);

}  // namespace vz
