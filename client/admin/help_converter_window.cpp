/*
 * Builds the converter's form and runs the conversion from it. The two file choosers only fill the
 * path fields, which can also be typed into; Convert reads both fields when clicked, opens the
 * source through the opener given to the constructor and passes it to ConvertHelp with the target
 * path. The outcome then decides which message appears, if any.
 */
#include "client/admin/help_converter_window.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>

#include "client/shell/message_window.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"

namespace vz {

namespace fs = std::filesystem;

// The tests find the two fields and the convert button by the names passed to Add, so those names
// must stay even if captions or positions change.
HelpConverterWindow::HelpConverterWindow(fs::path program_folder, SourceOpener open_source)
    : program_folder_(std::move(program_folder)), open_source_(std::move(open_source)) {
  setWindowTitle(QStringLiteral("转换数据"));
  resize(520, 150);
  Add<QLabel>(QStringLiteral("标签1"), QRect(12, 16, 90, 24))->setText(QStringLiteral(" .xbook"));
  source_ = Add<QLineEdit>(QStringLiteral("编辑框1"), QRect(104, 16, 320, 24));
  auto* browse_source = Add<ui::Button>(QStringLiteral("按钮1"), QRect(430, 16, 76, 24));
  browse_source->setText(QStringLiteral("浏览"));
  Add<QLabel>(QStringLiteral("标签2"), QRect(12, 52, 90, 24))->setText(QStringLiteral("sqlite数据库"));
  target_ = Add<QLineEdit>(QStringLiteral("编辑框2"), QRect(104, 52, 320, 24));
  auto* browse_target = Add<ui::Button>(QStringLiteral("按钮2"), QRect(430, 52, 76, 24));
  browse_target->setText(QStringLiteral("浏览"));
  auto* convert = Add<ui::Button>(QStringLiteral("超级按钮1"), QRect(196, 96, 120, 32));
  convert->setText(QStringLiteral("开始转换"));
  connect(browse_source, &QPushButton::clicked, this, &HelpConverterWindow::OnBrowseSource);
  connect(browse_target, &QPushButton::clicked, this, &HelpConverterWindow::OnBrowseTarget);
  connect(convert, &QPushButton::clicked, this, &HelpConverterWindow::Convert);
}

void HelpConverterWindow::OnBrowseSource() {
  // When the dialog returns nothing, the path already in the field is kept.
  if (const auto chosen = ui::OpenFileDialog(QStringLiteral("打开"), QStringLiteral("帮助源文件|*.xbook"), {}, this))
    source_->setText(*chosen);
}

void HelpConverterWindow::OnBrowseTarget() {
  const QString start = QString::fromStdString((program_folder_ / "help").string());
  if (const auto chosen = ui::OpenFileDialog(QStringLiteral("打开"), QStringLiteral("所有文件|*.*"), start, this))
    target_->setText(*chosen);
}

void HelpConverterWindow::Convert() {
  std::unique_ptr<HelpSource> source = open_source_(fs::path(source_->text().toStdString()));
  if (!source) {
    ShowMessageBox(QStringLiteral("数据库连接失败"));
    return;
  }
  // The conversion runs on this thread, so the window does not respond until it ends. The cursor
  // is restored before a message box can open.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const HelpConvertResult result = ConvertHelp(*source, fs::path(target_->text().toStdString()));
  QApplication::restoreOverrideCursor();
  switch (result.outcome) {
    case HelpConvertOutcome::kDone:
      ShowMessageBox(QStringLiteral("完"));
      break;
    case HelpConvertOutcome::kTargetNotOpened:
      ShowMessageBox(QStringLiteral("sqlite数据库连接失败"));
      break;
    case HelpConvertOutcome::kInsertFailed:
      ShowMessageBox(QString::fromStdString(result.error));
      break;
    // These two end without a message; the target's rows are unchanged in both.
    case HelpConvertOutcome::kSourceUnread:
    case HelpConvertOutcome::kTargetUnusable:
      break;
  }
}

}  // namespace vz
