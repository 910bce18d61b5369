#include "server/messaging/sms_service_settings.h"

#include "common/text.h"

namespace vz {

SmsServiceSettings LoadSmsServiceSettings(const IniFile& file) {
  SmsServiceSettings settings;
  auto read = [&file](std::string_view key, const std::string& fallback) {
    return Trim(file.Read("sms", key, fallback));
  };
  settings.hosts.service_a = read("service_a_host", settings.hosts.service_a);
  settings.hosts.service_b = read("service_b_host", settings.hosts.service_b);
  settings.hosts.service_b_subaccount = read("service_b_subaccount", settings.hosts.service_b_subaccount);
  settings.own_account.signature_id = read("code_signature_id", settings.own_account.signature_id);
  settings.own_account.account = read("code_account", settings.own_account.account);
  settings.own_account.password = read("code_password", settings.own_account.password);
  settings.test_mobile = read("test_mobile", settings.test_mobile);
  settings.test_code = read("test_code", settings.test_code);
  return settings;
}

}  // namespace vz
