#include "client/messaging/cloud_sms_settings_controller.h"

#include <memory>

#include "client/data/data_client.h"
#include "client/data/data_service.h"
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

std::string CloudSmsSettingsController::Save(const CloudSmsValues& values, const CloudSmsValues& shown) {
  SystemSettings& settings = session_.settings();
  settings.SetSmsCompanyId(values.company_id);
  settings.SetCloudAccount(values.account);
  settings.SetCloudPassword(values.password);
  settings.SetCloudSignature(values.signature);
  // The whole settings text is one stored value: it is written from the stored settings with only
  // what the operator changed put in, so that what another desk set since this desk read its
  // settings stays.
  DataService& data = session_.data_service();
  std::unique_ptr<SystemSettings> stored = SettingsLoader::LoadSettings(data);
  if (std::string error = data.GetLastError(); !error.empty()) return error;
  if (values.company_id != shown.company_id) stored->SetSmsCompanyId(values.company_id);
  if (values.account != shown.account) stored->SetCloudAccount(values.account);
  if (values.password != shown.password) stored->SetCloudPassword(values.password);
  if (values.signature != shown.signature) stored->SetCloudSignature(values.signature);
  DataClient& client = session_.data_client();
  const std::string answer =
      client.ExecuteUpdate(SettingsLoader::BuildStoreStatement(GetTableGateway().BuildSettingsJson(*stored)));
  if (std::string error = client.GetLastError(); !error.empty()) return answer.empty() ? error : answer;
  // The desk goes on with what is stored.
  settings = *stored;
  return {};
}

}  // namespace vz
