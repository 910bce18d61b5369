// Puts the server messaging into the host: the verbs `sendsms`, `smsye` and `yzcode` of the request
// service. The host's start-up calls it once, before the listener starts.
#pragma once

#include "server/messaging/sms_service_settings.h"
#include "server/messaging/sms_verbs.h"
#include "server/messaging/verification_code.h"
#include "server/request/request_context.h"

namespace vz {

// The name of the register of company accounts, which `yzcode` looks into.
inline constexpr std::string_view kAccountRegisterDatabase = "useradmin";

// Root's login to a database of the local MariaDB, from the server settings.
MysqlSettings LocalMysqlLogin(const ServerSettings& settings, std::string_view database);

void InstallServerMessaging(RequestContext& context, const SmsServiceSettings& settings,
                            SmsModemRoad modem = ProcessModemRoad());

}  // namespace vz
