#include "server/messaging/server_messaging.h"

#include <memory>

namespace vz {

MysqlSettings LocalMysqlLogin(const ServerSettings& settings, std::string_view database) {
  MysqlSettings login;
  login.host = "127.0.0.1";
  login.port = settings.mysql_port;
  login.user = settings.mysql_user;
  login.password = settings.mysql_password;
  login.database = std::string(database);
  return login;
}

void InstallServerMessaging(RequestContext& context, const SmsServiceSettings& settings, SmsModemRoad modem) {
  SmsGateway gateway(settings.hosts);
  context.handlers.make_sms_handler = [gateway, modem] {
    return std::make_unique<SmsVerbHandler>(gateway, modem);
  };

  VerificationCodeOptions options;
  options.register_login = LocalMysqlLogin(context.settings, kAccountRegisterDatabase);
  options.own_account = settings.own_account;
  // One service for every worker thread, so that its limits count all requests.
  auto codes = std::make_shared<VerificationCodeService>(gateway, std::move(options));
  context.handlers.send_verification_code = [codes](std::string_view request, std::string_view peer_address) {
    return codes->SendVerificationCode(request, peer_address);
  };
}

}  // namespace vz
