#include "client/admin/password_controller.h"

#include "client/data/data_client.h"
#include "client/data/data_service.h"
#include "client/documents/save_batch.h"
#include "client/documents/table_gateway.h"
#include "client/shell/desk_session.h"
#include "client/shell/login_controller.h"
#include "common/text.h"

namespace vz {

std::string PasswordHeading(std::string_view staff_name) {
  return "当前将修改< " + std::string(staff_name) + " >的密码";
}

PasswordController::PasswordController(DeskSession& session)
    : session_(session), proof_(session.connection_ini_path(), session.listener_port()) {
  // It proves the password and nothing more: the desk's saves in doubt stay the desk's.
  proof_.KeepNoDoubts();
}

bool PasswordController::OldPasswordLogsIn(std::string_view password, std::string& error) {
  switch (LinkToHost(proof_, "")) {
    case HostLink::kAnswered:
      break;
    case HostLink::kNoAnswer:
      error = std::string(kHostSilentNoChangeText);
      return false;
    case HostLink::kNoLink:
      error = proof_.GetLastError().empty() ? std::string(kNotConnectedText) : proof_.GetLastError();
      return false;
  }
  const Row staff =
      DataService(proof_).LogIn("", session_.current_staff.Get("BH"), password, session_.login_database);
  // A host that froze before its answer (or the operator's stop of that wait) proves nothing either way.
  const std::string failed = proof_.GetLastError();
  const bool answered = failed != kNotConnectedText && failed != kResultUnknownText;
  proof_.Disconnect();
  if (!answered) {
    error = std::string(kHostSilentNoChangeText);
    return false;
  }
  return staff.GetID() > 0 && staff.Get("ID") == session_.staff_id;
}

std::string PasswordController::ChangePassword(std::string_view old_password, std::string_view new_password,
                                               std::string_view confirmation) {
  if (new_password != confirmation) return std::string(kConfirmationMismatchText);
  std::string error;
  if (!OldPasswordLogsIn(old_password, error))
    return error.empty() ? std::string(kWrongOldPasswordText) : error;
  // The old password, just proven, is still the stored one (in the form the row stores it): a password
  // another desk set since the proof is not overwritten.
  const long long id = LeadingInteger(session_.staff_id);
  const std::vector<std::string> batch = {
      HoldStatement({.table = "ygsj",
                     .id = id,
                     .shown = {{"MM", WithFullWidthAmpersands(old_password)}},
                     .moved_message = std::string(kPasswordMovedText),
                     .gone_message = std::string(kRecordDeletedText)}),
      "update ygsj set MM='" + EscapeSqlText(new_password) + "' where ID='" + std::to_string(id) + "'"};
  // The operator's own password: the sender logs in with the new one from now on, also when the reply
  // of this batch is lost and the sender finishes it.
  DataClient& client = session_.data_client();
  client.ExecuteOwnPasswordChange(batch, session_.current_staff.Get("BH"), new_password);
  if (std::string failed = client.GetLastError(); !failed.empty()) return failed;
  session_.login_password = std::string(new_password);
  // The idle lock compares with the staff row read at login: it now holds the new password, in the
  // form the row stores it.
  session_.current_staff.Set("MM", WithFullWidthAmpersands(new_password));
  return {};
}

}  // namespace vz
