#include "client/messaging/cloud_sms_settings_controller.h"

#include <memory>

#include "client/data/data_client.h"
#include "client/data/data_service.h"
#include "client/data/system_settings.h"
#include "client/documents/save_batch.h"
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

CloudSmsValues CloudSmsSettingsController::Current() {
  // The window shows, and its save holds, what is stored when it opens, not what the desk read at login.
  DataService& data = session_.data_service();
  std::unique_ptr<SystemSettings> stored = SettingsLoader::LoadSettings(data);
  if (data.GetLastError().empty()) session_.ReplaceSettings(std::move(stored));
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
  // The whole settings text is one stored value: it is written from the text as stored when the save
  // runs, held so, with only what the operator changed put in, each held as the window showed it; what
  // another desk set since this desk read its settings stays, and a value both changed is refused.
  using Getter = std::string (SystemSettings::*)() const;
  using Setter = void (SystemSettings::*)(std::string_view);
  const struct {
    const char* caption;
    const std::string CloudSmsValues::*value;
    Getter get;
    Setter set;
  } fields[] = {
      {"ID号", &CloudSmsValues::company_id, &SystemSettings::GetSmsCompanyId, &SystemSettings::SetSmsCompanyId},
      {"帐号", &CloudSmsValues::account, &SystemSettings::GetCloudAccount, &SystemSettings::SetCloudAccount},
      {"密码", &CloudSmsValues::password, &SystemSettings::GetCloudPassword, &SystemSettings::SetCloudPassword},
      {"签名", &CloudSmsValues::signature, &SystemSettings::GetCloudSignature, &SystemSettings::SetCloudSignature}};
  DataService& data = session_.data_service();
  std::unique_ptr<SystemSettings> stored;
  bool moved = false;
  const std::string error = SaveWhileStoredTextMoves([&]() -> std::string {
    std::string text_sha256;
    stored = SettingsLoader::LoadSettings(data, text_sha256);
    if (std::string error = data.GetLastError(); !error.empty()) return error;
    for (const auto& field : fields) {
      if (values.*field.value == shown.*field.value) continue;
      if (((*stored).*field.get)() != shown.*field.value) {
        moved = true;
        return std::string(kCloudSmsSettingsCaption) + "【" + field.caption + "】" + std::string(kEntryChangedText);
      }
      ((*stored).*field.set)(values.*field.value);
    }
    (void)data.ExecuteBatch({StoredTextHold("sysinfo", 1, "SZ", text_sha256),
                             SettingsLoader::BuildStoreStatement(GetTableGateway().BuildSettingsJson(*stored))});
    return data.GetLastError();
  });
  // The desk goes on with what is stored; after a value another desk changed, the window opens with
  // the stored values next time.
  if (error.empty() || moved) settings = *stored;
  return error;
}

}  // namespace vz
