/*
 * Lets the operator edit one order's progress and hands the outcome back through window
 * parameters. OnCreate reads the order ID and keeps the loaded text in shown_; Save passes that
 * text along with the edited one, so that a change made in between can be detected. The result
 * parameters are blanked on opening and filled after a successful save.
 */
#include "client/workorders/progress_window.h"

#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>

#include "client/documents/document_service.h"
#include "client/shell/data_service_widgets.h"
#include "client/shell/desk_session.h"
#include "client/shell/module_registry.h"
#include "client/shell/permission.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/qt_strings.h"

namespace vz {
ProgressWindow::ProgressWindow(DeskSession& session)
    : documents_(std::make_unique<DocumentService>(session.data_client())),
      controller_(session.data_service(), *documents_) {
  setWindowTitle(QStringLiteral("服务进度"));
  resize(420, 250);
  auto* group = Add<QGroupBox>(QStringLiteral("服务进度"), QRect(8, 6, 404, 190));
  group->setTitle(QStringLiteral("服务进度"));
  text_ = Add<QPlainTextEdit>(QStringLiteral("编辑框1"), QRect(10, 24, 384, 156), group);
  LimitToColumn(*text_, "wxsj", "KF", QStringLiteral("服务进度"));
  confirm_ = Add<QPushButton>(QStringLiteral("按钮确定"), QRect(322, 208, 90, 28));
  confirm_->setText(QStringLiteral("确定"));
  connect(confirm_, &QPushButton::clicked, this, &ProgressWindow::Save);
}

// Defined here, where DocumentService is a complete type: the header only declares it, and the
// unique_ptr needs the full type to delete it.
ProgressWindow::~ProgressWindow() = default;

void ProgressWindow::OnCreate() {
  // Blanked before the load, so that a window destroyed by a load error also reports that nothing
  // was saved.
  SetWindowParam(kProgressResultParam, "");
  SetWindowParam(kProgressSavedParam, "");
  order_id_ = WindowParam(kProgressOrderParam);
  const ServiceProgress progress = controller_.Load(order_id_);
  if (!progress.error.empty()) {
    ui::MessageBox(Q(progress.error));
    Destroy();
    return;
  }
  shown_ = progress.text;
  text_->setPlainText(Q(progress.text));
}

void ProgressWindow::Save() {
  if (!MayDo(Action::kEditWorkOrder)) return;
  const std::string text = text_->toPlainText().toStdString();
  // A refusal leaves shown_ as loaded, so another click is still checked against the text first
  // shown, and the typed text stays in the editor.
  if (const std::string error = controller_.Save(order_id_, shown_, text); !error.empty()) {
    ui::MessageBox(Q(error), ui::kButtonsOk, QString(), this);
    return;
  }
  SetWindowParam(kProgressResultParam, text);
  SetWindowParam(kProgressSavedParam, "1");
  Close();
}

}  // namespace vz
