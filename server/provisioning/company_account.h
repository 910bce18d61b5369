// Making the MariaDB account of a company database: its name and password file live with the
// connections that use them (server/mysql/company_account_file.h); the fresh password is made here.
#pragma once

#include <string>

#include "server/mysql/company_account_file.h"

namespace vz {

// 24 letters and digits from the system's random source; empty when that source fails.
std::string NewAccountPassword();

}  // namespace vz
