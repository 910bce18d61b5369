/*
 * Covers a window with a dimmed overlay and a wait cursor during a long operation, then records
 * the time taken in the main window's status bar. Showing and hiding share one overlay, one timer
 * and one cursor flag. Calls do not nest: a second show while the overlay is up does nothing, and
 * the first hide ends it.
 */
#include "client/shell/busy_indicator.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPainter>
#include <QPointer>

#include <algorithm>

#include "client/shell/main_window_slot.h"
#include "common/text.h"
#include "platform/ui/bars.h"
#include "platform/ui/box_opening.h"
#include "platform/ui/window.h"

namespace vz {

namespace {

class BusyWindow : public ui::Window {
 public:
  explicit BusyWindow(QWidget* over) {
    setWindowTitle(QStringLiteral("正努力加载中..."));
    SetBorderless(true);
    // The black ground is dimmed (100 of 255), the label stays opaque so that it can be read.
    setAttribute(Qt::WA_TranslucentBackground);
    QPalette white_text = palette();
    white_text.setColor(QPalette::WindowText, Qt::white);
    setPalette(white_text);
    label_ = Add<QLabel>(QStringLiteral("标签1"));
    label_->setText(QStringLiteral("正努力加载中..."));
    label_->setAlignment(Qt::AlignCenter);
    QFont font = label_->font();
    font.setPointSize(16);
    font.setBold(true);
    label_->setFont(font);
    if (over) {
      const QRect frame = over->frameGeometry();
      // Slightly smaller than the covered frame: 800 wide gives 790. The floor of 40 keeps the
      // size positive for tiny windows.
      setGeometry(frame.left() + 6, frame.top() + 3, std::max(frame.width() - 10, 40),
                  std::max(frame.height() - 10, 40));
    } else {
      resize(300, 120);
    }
  }

 protected:
  void OnResize() override { label_->setGeometry(0, 0, width(), height()); }
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(0, 0, 0, 100)); }

 private:
  QLabel* label_;
};

// Becomes null by itself when the window is deleted elsewhere.
QPointer<BusyWindow> g_busy;
QElapsedTimer g_started;
// Qt stacks override cursors, so each one set must be restored once. The flag keeps a hide without
// a show from removing someone else's.
bool g_wait_cursor = false;

}  // namespace

void ShowBusyIndicator(QWidget* owner) {
  if (g_busy && !g_busy->IsFinished()) return;
  // A box that asks the operator something while the operation runs is never left under the overlay.
  ui::SetBoxOpeningHook([] {
    if (g_busy && !g_busy->IsFinished()) HideBusyIndicator();
  });
  QApplication::setOverrideCursor(Qt::WaitCursor);
  g_wait_cursor = true;
  g_started.start();
  QWidget* over = owner ? owner : CurrentMainWindow();
  g_busy = new BusyWindow(over);
  g_busy->Show(over);
  // Gives the overlay a chance to paint before the caller's work holds up the event loop.
  QCoreApplication::processEvents();
}

void HideBusyIndicator() {
  if (g_wait_cursor) {
    QApplication::restoreOverrideCursor();
    g_wait_cursor = false;
  }
  QCoreApplication::processEvents();
  if (g_busy && !g_busy->IsFinished()) g_busy->Destroy();
  g_busy = nullptr;
  ui::Window* main = CurrentMainWindow();
  if (!main) return;
  auto* status = main->Find<ui::StatusBar>(QStringLiteral("状态条1"));
  // Index 3 is the fourth panel, so at least four must exist.
  if (!status || status->PanelCount() <= 3) return;
  const double seconds = g_started.isValid() ? double(g_started.elapsed()) / 1000.0 : 0.0;
  // The new time goes in front, leaving earlier text behind the comma.
  status->SetPanelText(
      3, QString::fromStdString(FormatNumber(seconds)) + QLatin1Char(',') + status->PanelText(3));
}

QWidget* BusyIndicatorWindow() {
  return g_busy && !g_busy->IsFinished() ? g_busy.data() : nullptr;
}

}  // namespace vz
