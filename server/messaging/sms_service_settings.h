// Where the host reaches the cloud SMS services and the host's own account at service A (which sends
// the verification codes), from section `sms` of sys_gsgl.ini. With no host set a service is off:
// nothing is sent to it and its callers get the answer of an unreachable service.
#pragma once

#include <string>

#include "common/ini_file.h"

namespace vz {

struct SmsServiceHosts {
  // Each a host name (the service's own scheme is put in front) or a base address with its scheme.
  std::string service_a;
  std::string service_b;
  // The sub-account code that service B's user name carries after the account and "_".
  std::string service_b_subaccount = "K6058290";
};

struct CloudSmsAccount {
  std::string signature_id;
  std::string account;
  std::string password;
};

struct SmsServiceSettings {
  SmsServiceHosts hosts;
  // The host's own account at service A. The signature id has no default: until it is set, no
  // verification code is sent.
  CloudSmsAccount own_account{"", "587430", "b0f19a6d52c83e07f4a1d9b26"};
  // The console's test message: the number it goes to (none by default) and the code it shows.
  std::string test_mobile;
  std::string test_code = "12345";
};

// Keys of section `sms`: service_a_host, service_b_host, service_b_subaccount, code_signature_id,
// code_account, code_password, test_mobile, test_code; a missing key keeps its default.
SmsServiceSettings LoadSmsServiceSettings(const IniFile& file);

}  // namespace vz
