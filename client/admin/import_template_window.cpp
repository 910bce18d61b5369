/*
 * Lists the pairing templates stored for one table and hands the chosen one's ID back through a
 * reference the caller owns. OnCreate fills the list with each template's ID as the item value,
 * and both choosing and deleting work from that value, so two templates of the same name stay
 * distinct.
 */
#include "client/admin/import_template_window.h"

#include <QPushButton>

#include "client/admin/import_templates.h"
#include "client/shell/message_window.h"
#include "client/shell/permission.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/qt_strings.h"
#include "platform/ui/tree_view.h"

namespace vz {

ImportTemplateWindow::ImportTemplateWindow(DataService& data, TableGateway& gateway, std::string table,
                                           long long& chosen)
    : data_(data), gateway_(gateway), table_(std::move(table)), chosen_(chosen) {
  setWindowTitle(QStringLiteral("导入模板"));
  resize(300, 360);
  list_ = Add<ui::ListView>(QStringLiteral("超级列表框1"), QRect(10, 10, 280, 296));
  list_->SetColumns({QStringLiteral("模板名称")}, {260});
  delete_ = Add<QPushButton>(QStringLiteral("超级按钮1"), QRect(10, 318, 80, 30));
  delete_->setText(QStringLiteral("删除"));
  auto* ok = Add<QPushButton>(QStringLiteral("按钮3"), QRect(210, 318, 80, 30));
  ok->setText(QStringLiteral("确定"));
  ok->setDefault(true);
  connect(list_, &ui::ListView::CurrentChanged, this, &ImportTemplateWindow::OnSelectionChanged);
  connect(list_, &ui::ListView::ItemDoubleClicked, this, &ImportTemplateWindow::OnOkClicked);
  connect(ok, &QPushButton::clicked, this, &ImportTemplateWindow::OnOkClicked);
  connect(delete_, &QPushButton::clicked, this, &ImportTemplateWindow::OnDeleteClicked);
}

void ImportTemplateWindow::OnCreate() {
  // Zeroed before anything is shown, so closing the window without a choice leaves the caller with
  // 0.
  chosen_ = 0;
  list_->ClearItems();
  for (const ImportTemplateEntry& entry : ListImportTemplates(data_, table_)) {
    list_->AddItem(Q(entry.name), 0, -1, entry.id);
  }
  // Nothing starts selected. The handler is called directly so that 删除 is disabled even if the
  // list reports no change.
  list_->SetCurrent(-1);
  OnSelectionChanged();
}

void ImportTemplateWindow::OnSelectionChanged() {
  delete_->setEnabled(list_->Current() >= 0);
}

void ImportTemplateWindow::OnOkClicked() {
  // With no row selected nothing is chosen, as when the window is closed.
  if (const int row = list_->Current(); row >= 0) chosen_ = list_->Value(row).toLongLong();
  Close();
}

void ImportTemplateWindow::OnDeleteClicked() {
  const int row = list_->Current();
  if (row < 0 || !MayDo(Action::kImportData)) return;
  if (ShowMessageBox(Q(kTemplateDeleteQuestion), ui::kButtonsYesNo) != ui::kAnswerYes) return;
  // The row leaves the list only after the deletion succeeded; on an error it stays, still
  // carrying its ID, and the operator can try again.
  if (const std::string error = DeleteImportTemplate(data_, gateway_, list_->Value(row).toLongLong());
      !error.empty()) {
    ShowMessageBox(Q(error));
    return;
  }
  list_->RemoveItem(row);
  OnSelectionChanged();
}

}  // namespace vz
