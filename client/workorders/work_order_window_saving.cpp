// The editor's saving side: the status its dates lead to, and the head edit's double-click that fills
// a date field with the current date.
#include <QEvent>
#include <QLineEdit>

#include "client/documents/table_gateway.h"
#include "client/forms/field_panel.h"
#include "client/shell/date_texts.h"
#include "client/shell/desk_session.h"
#include "client/shell/message_window.h"
#include "client/workorders/work_order_status.h"
#include "client/workorders/work_order_window.h"

namespace vz {

namespace {

QString Q(std::string_view text) {
  return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

}  // namespace

void WorkOrderWindow::ConnectSavingHandlers() {
  ui::OnEvent(head_edit_, QEvent::MouseButtonDblClick, [this](QEvent*) {
    OnHeadEditDoubleClick();
    return false;
  });
}

std::string WorkOrderWindow::ApplyStatusForDate(std::string_view key, std::string_view text) {
  const std::string_view trigger = StatusTriggerName(key);
  if (trigger.empty()) return {};
  // The order record keeps the last applied date, so only a newly entered date moves the status.
  if (!IsRealDateText(text) || head_row_.Get(key) == text) return {};
  const StatusLookup found = FindStatusForTrigger(GetTableGateway(), Session().data_service(), trigger);
  if (!found.error.empty()) {
    ShowMessageBox(Q(found.error));
    return {};
  }
  if (key != "SHRQ" && found.status.find_first_not_of(' ') != std::string::npos) {
    if (const int field = head_panel_->FindField("HHZT"); field > 0) {
      head_panel_->SetFieldValue(field, found.status);
    }
    head_row_.Set(key, text);
  }
  return found.status;
}

void WorkOrderWindow::OnHeadEditDoubleClick() {
  const int active = head_panel_->GetActiveFieldIndex();
  if (active <= 0) return;
  const std::string type = head_panel_->GetFieldInputType(active);
  if (type != "6" && type != "7") return;
  const std::string text = FormatDateText(GetSessionDateTime(), type == "7" ? 3 : 0);
  head_edit_->setText(Q(text));
  head_panel_->SetActiveFieldValue(text);
  ApplyStatusForDate(head_panel_->GetFieldKey(active), text);
}

}  // namespace vz
