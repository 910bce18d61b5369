#include "client/service/work_order_import.h"

#include <QString>

#include "client/documents/document_service.h"
#include "client/documents/layout_text.h"
#include "client/shell/date_texts.h"
#include "client/shell/desk_session.h"
#include "client/shell/message_window.h"
#include "client/shell/permission.h"
#include "common/json_object.h"
#include "common/text.h"

namespace vz {

Row BuildImportedOrderHead(const JsonObject& message, const ImportOperator& by, std::string_view intake_date,
                           std::string_view made_date) {
  Row head;
  head.Set("BH", "[自动]");
  head.Set("RQ", intake_date);
  head.Set("KID", "1");
  head.Set("HHZT", "待修");
  head.Set("FJRQ", "0000-00-00 00:00");
  head.Set("MDID", by.store_id);
  if (!by.staff_id.empty()) head.Set("YGID", by.staff_id);
  // Names are taken as names whatever they hold: a member called "a.b" is that member, not a path.
  for (const std::string& name : message.GetMemberNames())
    head.Set(name, message.GetValue(LayoutPath({name})));
  // Always a new order: an ID member from outside must not turn the import into a rewrite of a stored one.
  head.SetID(0);
  head.Set("ZDRQ", made_date);
  return head;
}

std::string ImportWorkOrderFromMessage(std::string_view message_text, std::string_view message_id,
                                       const std::vector<std::string>& checks) {
  JsonObject message;
  if (!message.Parse(message_text) || message.GetValueType() != kJsonTypeObject) {
    return std::string(kImportUnreadableText);
  }
  // A new order, whichever door brings it (the WeChat intake, the order list's paste bar): the right
  // to add one. The callers show what this answers.
  if (!MayDo(Action::kNewWorkOrder, {}, false)) return std::string(kNoPermissionText);
  DeskSession& session = Session();
  DocumentTypeOptions options;
  session.layouts().GetLayoutText("wxsj", &options);
  if (options.GetStep1Direction().empty()) return std::string(kImportNoStepText);

  ImportOperator by;
  by.store_id = session.store_id;
  const Row& staff = session.current_staff;
  if (staff.Get("YWY") == "真" && staff.Get("XS") != "真") by.staff_id = session.staff_id;
  // Taken in and made at one reading of the session's clock.
  const std::string stamp = SessionStampText();
  Row head = BuildImportedOrderHead(message, by, stamp, stamp);

  std::vector<std::string> extra = checks;
  if (const long long id = LeadingInteger(message_id); id > 0) {
    extra.push_back(" delete from tctx where ID ='" + std::to_string(id) + "'");
  }
  DocumentService documents(session.data_client());
  documents.SetOperator({session.staff_id, session.staff_name, session.store_id});
  if (std::string error = documents.SaveDocument(head, RowSet(), options, RowSet(), RowSet(), "", extra);
      !error.empty()) {
    return error;
  }
  ShowMessageBox(QString::fromUtf8(kImportedText.data(), qsizetype(kImportedText.size())));
  return {};
}

}  // namespace vz
