#include "client/messaging/cloud_sms_settings_controller.h"

#include "client/data/data_client.h"
#include "client/data/system_settings.h"
#include "client/documents/table_gateway.h"
#include "client/shell/desk_session.h"
#include "common/text.h"

namespace vz {

bool IsCloudAccountIncomplete(const CloudSmsValues& values) {
  return Trim(values.account).empty() || Trim(values.password).empty();
}

std::string CloudValuesRefusal(const CloudSmsValues& values) {
  for (const std::string* value : {&values.company_id, &values.account, &values.password})
    if (value->find('&') != std::string::npos) return std::string(kAmpersandInCloudAccountText);
  return {};
}

CloudSmsValues CloudSmsSettingsController::Current() const {
  const SystemSettings& settings = session_.settings();
  return {settings.GetSmsCompanyId(), settings.GetCloudAccount(), settings.GetCloudPassword(),
          settings.GetCloudSignature()};
}

std::string CloudSmsSettingsController::Save(const CloudSmsValues& values) {
  SystemSettings& settings = session_.settings();
  settings.SetSmsCompanyId(values.company_id);
  settings.SetCloudAccount(values.account);
  settings.SetCloudPassword(values.password);
  settings.SetCloudSignature(values.signature);
  DataClient& client = session_.data_client();
  const std::string answer = client.ExecuteUpdate(
      SettingsLoader::BuildStoreStatement(GetTableGateway().BuildSettingsJson(settings)));
  const std::string error = client.GetLastError();
  return error.empty() ? std::string() : (answer.empty() ? error : answer);
}

}  // namespace vz
