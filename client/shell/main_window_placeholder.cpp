/*
 * Builds a plain window with a large title label and a status bar naming the operator, and
 * registers it as the current main window. Both controls are placed in OnResize, which finds them
 * by the names given in the constructor, so the names must match.
 */
#include "client/shell/main_window_placeholder.h"

#include <QLabel>

#include "client/shell/desk_session.h"
#include "client/shell/main_window_slot.h"
#include "platform/ui/bars.h"

namespace vz {

MainWindowPlaceholder::MainWindowPlaceholder(DeskSession& session) {
  setWindowTitle(QString::fromUtf8(kMainWindowCaption));
  resize(900, 600);
  auto* label = Add<QLabel>(QStringLiteral("标签欢迎"));
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setText(QStringLiteral("Vidazuro"));
  QFont font = label->font();
  font.setPointSize(24);
  label->setFont(font);
  auto* status = Add<ui::StatusBar>(QStringLiteral("状态条1"));
  status->SetPanels({130, 220, 10, -1, 200});
  status->SetPanelText(1, QStringLiteral("    操作员：") + QString::fromStdString(session.staff_name));
  SetCurrentMainWindow(this);
}

void MainWindowPlaceholder::OnResize() {
  Find<QLabel>(QStringLiteral("标签欢迎"))->setGeometry(20, 16, width() - 40, 60);
  Find<ui::StatusBar>(QStringLiteral("状态条1"))->setGeometry(0, height() - 26, width(), 26);
}

void MainWindowPlaceholder::OnDestroy() {
  // Clears the slot only if it still holds this window; another one registered in the meantime
  // must stay.
  if (CurrentMainWindow() == this) SetCurrentMainWindow(nullptr);
}

}  // namespace vz
