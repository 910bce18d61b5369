/*
 * Builds the rebuild dialog from the option table and carries one run from the click to the
 * closing question. The tick boxes are kept in the table's order, so their states reach the
 * controller as a plain list of flags. The run is synchronous: its progress callback lets waiting
 * events through, so a close request can arrive in the middle of it. A running flag, set before
 * the run and cleared after it, decides whether closing asks first.
 */
#include "client/admin/system_rebuild_window.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

#include "client/shell/desk_session.h"
#include "client/shell/main_window_slot.h"
#include "client/shell/message_window.h"
#include "client/shell/permission.h"
#include "platform/ui/after_handler.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/qt_strings.h"

namespace vz {

namespace {

constexpr std::string_view kAdviceText =
    "系统重建是非常重要的操作，请用户根据需要选择重建选项：\r\n\r\n   1 所有明细账和单据将不再存在！\r\n\r\n   "
    "2 在做系统重建前，请先做数据备份！\r\n\r\n   3 在重建期请不要使用机器，不要按动键盘！";

}  // namespace

SystemRebuildWindow::SystemRebuildWindow(DeskSession& session) : controller_(session.data_service()) {
  setWindowTitle(QStringLiteral("系统重建"));
  resize(560, 420);
  auto* advice_group = Add<QGroupBox>(QStringLiteral("分组框1"), QRect(10, 8, 540, 150));
  advice_group->setTitle(QStringLiteral("重建提示："));
  auto* advice = Add<QLabel>(QStringLiteral("标签提示"), QRect(12, 20, 516, 124), advice_group);
  advice->setWordWrap(true);
  advice->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  advice->setText(Q(kAdviceText).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));

  auto* options_group = Add<QGroupBox>(QStringLiteral("分组框2"), QRect(10, 164, 540, 170));
  options_group->setTitle(QStringLiteral("重建选项："));
  Add<QLabel>(QStringLiteral("标签业务信息"), QRect(12, 22, 80, 22), options_group)->setText(QStringLiteral("业务信息"));
  Add<QLabel>(QStringLiteral("标签信息维护"), QRect(12, 96, 80, 22), options_group)->setText(QStringLiteral("信息维护"));
  // The options that remove business records sit on the upper rows, the reference data below.
  int business = 0;
  int reference = 0;
  for (const SystemRebuildOption& option : SystemRebuildOptions()) {
    // Matched by caption text, so an option whose caption is changed in the table alone drops to
    // the lower rows.
    const bool records = option.caption == "删除库存明细" || option.caption == "删除单据" ||
                         option.caption == "操作记录" || option.caption == "消息信息" || option.caption == "考勤信息";
    int& slot = records ? business : reference;
    // Four boxes to a row, counted separately for each area: the fifth business option has slot 4
    // and lands at left 12, top 46 + 26 = 72.
    const int top = (records ? 46 : 120) + (slot / 4) * 26;
    const int left = 12 + (slot % 4) * 130;
    ++slot;
    auto* box = Add<QCheckBox>(Q(option.box), QRect(left, top, 124, 22), options_group);
    box->setText(Q(option.caption));
    // Index i here must stay option i of the table; the select-all handler and the flags passed to
    // the run both rely on it.
    options_.push_back(box);
  }
  select_all_ = Add<QCheckBox>(QStringLiteral("选择框2"), QRect(510, 22, 22, 22), options_group);
  select_all_->setToolTip(QStringLiteral("全选"));
  warning_ = Add<QLabel>(QStringLiteral("标签1"), QRect(10, 342, 540, 24));
  warning_->setText(QStringLiteral("警告：系统重建后数据无法恢复，请在执行前做好备份！！！"));
  warning_->setStyleSheet(QStringLiteral("color:#c00000;font-weight:bold;"));
  // Shares the warning's place; SetRunning shows one and hides the other.
  progress_ = Add<QProgressBar>(QStringLiteral("进度条1"), QRect(10, 342, 540, 22));
  progress_->setRange(0, kSystemRebuildProgressMaximum);
  progress_->hide();
  ok_ = Add<QPushButton>(QStringLiteral("按钮确定"), QRect(330, 378, 100, 30));
  ok_->setText(QStringLiteral("确定"));
  auto* cancel = Add<QPushButton>(QStringLiteral("按钮取消"), QRect(450, 378, 100, 30));
  cancel->setText(QStringLiteral("取消"));
  connect(ok_, &QPushButton::clicked, this, &SystemRebuildWindow::OnOk);
  connect(cancel, &QPushButton::clicked, this, [this] { Close(); });
  // The clicked signal ignores setChecked, so only a click on this box spreads its state.
  connect(select_all_, &QCheckBox::clicked, this, &SystemRebuildWindow::OnSelectAll);
}

void SystemRebuildWindow::OnSelectAll() {
  const auto options = SystemRebuildOptions();
  for (std::size_t i = 0; i < options.size(); ++i) {
    if (options[i].select_all) options_[i]->setChecked(select_all_->isChecked());
  }
}

void SystemRebuildWindow::OnOk() {
  if (!MayDo(Action::kRebuildSystem)) return;
  if (ShowMessageBox(Q(kSystemRebuildConfirmText), ui::kButtonsOkCancel | ui::kIconWarning,
                     Q(kSystemRebuildConfirmTitle)) != ui::kAnswerOk)
    return;
  // The window may be closed while the batch runs (the operator answered Yes to the question).
  QPointer<SystemRebuildWindow> alive(this);
  SetRunning(true);
  const bool succeeded = RunRebuild();
  // Once the window is gone or finished, its members must not be touched and no completion
  // question is due.
  if (!alive || IsFinished()) return;
  SetRunning(false);
  // RunRebuild has shown any error text by now; the window stays open with its ticks for another
  // try.
  if (!succeeded) return;
  const int answer =
      ShowMessageBox(Q(kSystemRebuildDoneText), ui::kButtonsYesNo, Q(kSystemRebuildDoneTitle));
  // The running flag is already cleared, so this close asks nothing.
  Close();
  // The main window may ask before it closes: it does so once this window's click has been handled.
  if (answer == ui::kAnswerYes) {
    if (ui::Window* main = CurrentMainWindow()) ui::AfterHandler(main, [main] { main->Close(); });
  }
}

bool SystemRebuildWindow::RunRebuild() {
  std::vector<bool> ticked;
  for (QCheckBox* box : options_) ticked.push_back(box->isChecked());
  QPointer<QProgressBar> bar(progress_);
  // A copy: the run goes on to its end even when the window is closed during it.
  SystemRebuildController controller = controller_;
  // With one option ticked the bar goes to 10 after it and to 20 after the log row.
  const SystemRebuildController::Outcome outcome = controller.Run(ticked, [bar] {
    if (!bar) return;
    bar->setValue(bar->value() + kSystemRebuildProgressStep);
    // Repaints the bar and handles clicks during the run; a closing question opened here holds the
    // run until it is answered.
    QCoreApplication::processEvents();
  });
  // Uses no member, so a refusal is shown even if the window was closed during the run.
  if (!outcome.batch_error.empty()) ShowMessageBox(Q(outcome.batch_error));
  return outcome.succeeded;
}

void SystemRebuildWindow::SetRunning(bool running) {
  running_ = running;
  // Events are handled during the run, so an enabled button could start a second rebuild inside
  // the first.
  ok_->setEnabled(!running);
  if (running) progress_->setValue(0);
  warning_->setVisible(!running);
  progress_->setVisible(running);
}

bool SystemRebuildWindow::OnCanClose() {
  if (!running_) return true;
  // Yes closes only the window; the rebuild itself is not cancelled.
  return ShowMessageBox(Q(kSystemRebuildCloseText), ui::kButtonsYesNo) == ui::kAnswerYes;
}

ui::Window* MakeSystemRebuildWindow(const ModuleEntry&) {
  return new SystemRebuildWindow(Session());
}

}  // namespace vz
