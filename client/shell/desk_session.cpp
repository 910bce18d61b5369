#include "client/shell/desk_session.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdlib>

#include "client/documents/layout_text.h"
#include "client/documents/stamp_clock.h"
#include "client/documents/table_gateway.h"
#include "client/shell/data_service_widgets.h"
#include "client/shell/date_texts.h"
#include "client/shell/permission.h"

namespace vz {

namespace {
DeskSession* g_session = nullptr;
}

DeskSession::DeskSession(std::filesystem::path program_folder, std::uint16_t listener_port)
    : program_folder_(std::move(program_folder)),
      sys_ini_path_(program_folder_ / std::string(kSysIniName)),
      connection_ini_path_(program_folder_ / std::string(kConnectionIniName)),
      listener_port_(listener_port),
      client_(std::make_unique<DataClient>(connection_ini_path_, listener_port)),
      service_(std::make_unique<DataService>(*client_, ShowDataMessage)),
      settings_(std::make_unique<SystemSettings>()),
      instance_lock_(program_folder_) {
  push_handler_ = std::make_unique<PushNoticeHandler>([this] { return settings_->GetRemindersOff(); },
                                                      sys_ini_path_.string(), notice_texts_, push_targets_);
  push_handler_->Install(*client_);
  SetUpTableGateway(*client_, ShowDataMessage);
  // The layouts read through a gateway of the session's own, which lives as long as they do.
  layout_gateway_ = std::make_unique<TableGateway>(*client_, ShowDataMessage);
  layouts_ =
      std::make_unique<LayoutTexts>(*layout_gateway_, ShowDataMessage, [this](const std::string& text) {
        if (unreadable_layouts_told_.insert(text).second) ShowDataMessage(text);
      });
  // Combo rows of warehouses, accounts and goods classes follow the operator's rights.
  service_->SetPermissionCheck(
      [this](const std::string& code) { return RightsGrant(code, RightsOf(current_staff)); });
  // Queued, so that it also ends a program whose event loop has not started yet.
  end_program = [](int code) {
    QTimer::singleShot(0, QCoreApplication::instance(), [code] { QCoreApplication::exit(code); });
  };
}

DeskSession::~DeskSession() = default;

void DeskSession::ReplaceSettings(std::unique_ptr<SystemSettings> settings) {
  if (settings) settings_ = std::move(settings);
}

void DeskSession::SetPushTargets(PushNoticeTargets* targets) {
  push_handler_->SetTargets(targets ? *targets : push_targets_);
}

DeskSession& Session() {
  return *g_session;
}
bool HasSession() {
  return g_session != nullptr;
}
void SetSession(DeskSession* session) {
  g_session = session;
  // What the documents stamp follows the session's clock (the host's when the company asks for it).
  SetStampClock(session ? std::function<std::string()>(SessionStampText) : nullptr);
}

std::filesystem::path ResolveDeskFolder() {
  if (const char* home = std::getenv("VIDAZURO_HOME"); home && *home) return std::filesystem::absolute(home);
  std::error_code error;
  const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::current_path() : executable.parent_path();
}

}  // namespace vz
