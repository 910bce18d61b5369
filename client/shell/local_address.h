// The workstation's network address as the desk shows and records it.
#pragma once

#include <string>

namespace vz {

// The first IPv4 address of the workstation's interfaces other than loopback; "" when it has none.
std::string FirstLocalAddress();

}  // namespace vz
