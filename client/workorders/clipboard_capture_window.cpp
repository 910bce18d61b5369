#include "client/workorders/clipboard_capture_window.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QScreen>

#include "client/documents/layout_text.h"
#include "client/documents/table_gateway.h"
#include "client/forms/field_panel.h"
#include "client/shell/desk_session.h"
#include "client/shell/module_registry.h"
#include "client/workorders/work_order_window.h"
#include "common/ini_file.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/grid.h"
#include "platform/ui/qt_strings.h"

namespace vz {

namespace {

constexpr int kWidth = 420;
constexpr int kHeight = 380;
constexpr int kButtonRow = 36;
constexpr int kPollMilliseconds = 100;
constexpr int kCaptionColumn = 0;
constexpr int kContentColumn = 1;
constexpr int kKeyColumn = 2;

constexpr std::string_view kPositionSection = "录制窗口";

// The one capture window: a second one would take the copies meant for the first.
QPointer<ClipboardCaptureWindow>& OpenCaptureWindow() {
  static QPointer<ClipboardCaptureWindow> window;
  return window;
}

}  // namespace

ClipboardCaptureWindow::ClipboardCaptureWindow(WorkOrderWindow* target) : target_(target) {
  setWindowTitle(QStringLiteral("录制"));
  resize(kWidth, kHeight);
  grid_ = Add<ui::Grid>(QStringLiteral("高级表格1"));
  grid_->SetColumnCount(3);
  grid_->SetRowCount(1);
  grid_->SetColumnWidth(kCaptionColumn, 120);
  grid_->SetColumnWidth(kContentColumn, 260);
  const auto button = [this](const char* name, const char* text, const char* tip) {
    auto* made = Add<ui::Button>(QString::fromUtf8(name));
    made->setText(QString::fromUtf8(text));
    if (*tip) made->setToolTip(QString::fromUtf8(tip));
    return made;
  };
  up_ = button("超级按钮上", "上移", "下一次复制的内容填入上一行");
  down_ = button("超级按钮下", "下移", "下一次复制的内容填入下一行");
  add_row_ = button("超级按钮添加行", "添加行", "");
  delete_row_ = button("超级按钮删除", "删除行", "");
  confirm_ = button("超级按钮确定", "确定", "");
  poll_timer_ = Add<ui::Timer>(QStringLiteral("时钟剪贴板"));

  connect(confirm_, &QPushButton::clicked, this, [this] { OnConfirm(); });
  connect(up_, &QPushButton::clicked, this, [this] { OnMoveUp(); });
  connect(down_, &QPushButton::clicked, this, [this] { OnMoveDown(); });
  connect(add_row_, &QPushButton::clicked, this, [this] { OnAddRow(); });
  connect(delete_row_, &QPushButton::clicked, this, [this] { OnDeleteRow(); });
  connect(grid_, &ui::Grid::CellEdited, this, [this](int row, int column) {
    if (column == kCaptionColumn && row > 0) OnFieldChosen(row, grid_->Text(row, column));
  });
  // The clipboard is read on the user-interface thread, between the operator's own events.
  connect(poll_timer_, &ui::Timer::Tick, this, [this] { CaptureClipboard(); });
}

void ClipboardCaptureWindow::OnCreate() {
  ApplyStoredPosition();
  grid_->SetColumnWidth(kKeyColumn, 0);
  grid_->SetText(0, kCaptionColumn, QStringLiteral("名称"));
  grid_->SetText(0, kContentColumn, QStringLiteral("复制内容"));
  grid_->SetRowCount(1);

  LayoutTexts layouts(GetTableGateway(), [](const std::string& text) { ui::MessageBox(Q(text)); });
  fields_ = CaptureFieldList(layouts.GetLayoutText("wxsj"));
  QStringList offered;
  for (const CaptureField& field : fields_) {
    if (IsCapturableKey(field.key)) offered << Q(field.caption);
  }
  grid_->SetColumnItems(kCaptionColumn, offered);
  grid_->SetColumnType(kCaptionColumn, ui::CellType::DropDown);
  grid_->SetReadOnly(QRect(0, 0, 3, 1), true);

  store_ = std::make_unique<ClipboardMappingStore>(GetTableGateway());
  LoadMapping();
  StartCapture();
}

void ClipboardCaptureWindow::ApplyStoredPosition() {
  const IniFile ini(Session().sys_ini_path().string());
  const int left = Q(ini.Read(kPositionSection, "左边")).toInt();
  const int top = Q(ini.Read(kPositionSection, "顶边")).toInt();
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->geometry();
  // A position saved on a larger or a second screen would put the window out of reach.
  if (left > 0 && left <= area.width() - width()) move(left, y());
  if (top > 0 && top <= area.height() - height()) move(x(), top);
}

void ClipboardCaptureWindow::LoadMapping() {
  const StoredMapping mapping = store_->Load();
  if (mapping.id.empty()) {
    if (!mapping.error.empty()) {
      ui::MessageBox(Q(mapping.error));
      confirm_->setEnabled(false);
    }
    return;
  }
  shown_mapping_ = mapping;
  for (const CaptureField& field : MappedFields(mapping.text, fields_)) {
    const int row = grid_->RowCount();
    grid_->SetRowCount(row + 1);
    grid_->SetText(row, kCaptionColumn, Q(field.caption));
    grid_->SetText(row, kKeyColumn, Q(field.key));
  }
}

void ClipboardCaptureWindow::StartCapture() {
  capture_row_ = 1;
  // What was copied before the window opened is not captured.
  QGuiApplication::clipboard()->clear();
  poll_timer_->SetPeriod(kPollMilliseconds);
  capture_running_ = true;
}

void ClipboardCaptureWindow::CaptureClipboard() {
  if (!capture_running_) return;
  QClipboard* clipboard = QGuiApplication::clipboard();
  // A picture or other non-text content gives no text and stays on the clipboard.
  const QString text = clipboard->text();
  if (text.isEmpty()) return;
  // Emptied after each capture, so that the same text copied again is captured again; a text beyond
  // the last row is dropped.
  clipboard->clear();
  if (capture_row_ < 1 || capture_row_ > LastRow()) return;
  grid_->SetText(capture_row_, kContentColumn, text);
  ++capture_row_;
  if (capture_row_ <= LastRow()) grid_->SetCurrentCell(capture_row_, kContentColumn);
}

int ClipboardCaptureWindow::LastRow() const {
  return grid_->RowCount() - 1;
}

void ClipboardCaptureWindow::MoveCaptureRow(int row) {
  capture_row_ = row;
  grid_->SetCurrentCell(row, kContentColumn);
}

void ClipboardCaptureWindow::OnMoveUp() {
  if (LastRow() < 1) return;  // no data row to capture into
  const int cursor = grid_->CurrentRow();
  MoveCaptureRow(cursor > 1 ? cursor - 1 : LastRow());
}

void ClipboardCaptureWindow::OnMoveDown() {
  if (LastRow() < 1) return;
  const int cursor = grid_->CurrentRow();
  MoveCaptureRow(cursor >= 0 && cursor < LastRow() ? cursor + 1 : 1);
}

void ClipboardCaptureWindow::OnAddRow() {
  // Without a data row under the cursor the new row goes in as the first one.
  grid_->InsertRow(std::max(grid_->CurrentRow(), 1));
  if (!capture_running_) StartCapture();
}

void ClipboardCaptureWindow::OnDeleteRow() {
  const int cursor = grid_->CurrentRow();
  if (cursor > 0 && cursor <= LastRow()) grid_->RemoveRow(cursor);
}

void ClipboardCaptureWindow::OnFieldChosen(int row, const QString& caption) {
  for (const CaptureField& field : fields_) {
    if (Q(field.caption) == caption) grid_->SetText(row, kKeyColumn, Q(field.key));
  }
}

void ClipboardCaptureWindow::OnConfirm() {
  std::vector<std::string> keys;
  std::vector<std::pair<std::string, std::string>> records;
  for (int row = 1; row <= LastRow(); ++row) {
    const std::string key = grid_->Text(row, kKeyColumn).toStdString();
    if (key.empty()) continue;
    keys.push_back(key);
    records.emplace_back(key, grid_->Text(row, kContentColumn).toStdString());
  }
  if (!keys.empty()) {
    const std::string error = store_->Store(shown_mapping_, MappingText(keys));
    if (!error.empty()) {
      ui::MessageBox(Q(error));
      return;
    }
  }
  FillWorkOrder(records);
  if (ModuleHost* host = CurrentModuleHost()) {
    if (QWidget* main = host->ModuleOwner()) {
      QWidget* top = main->window();
      top->setWindowState(top->windowState() & ~Qt::WindowMinimized);
      top->activateWindow();
    }
  }
  Close();
}

void ClipboardCaptureWindow::FillWorkOrder(const std::vector<std::pair<std::string, std::string>>& records) {
  // The editor may have closed while the operator was copying: then nothing is filled.
  if (!target_ || target_->IsFinished()) return;
  FieldPanel& head = target_->HeadPanel();
  for (const auto& [key, text] : records) {
    const int field = head.FindField(CaptureTargetKey(key));
    // A field the operator could not type into (no right to register intake, the completion lock)
    // is not filled either.
    if (field > 0 && head.GetFieldReadOnly(field) == 0) head.SetFieldValue(field, text);
  }
}

void ClipboardCaptureWindow::OnDestroy() {
  capture_running_ = false;
  poll_timer_->SetPeriod(0);
  const IniFile ini(Session().sys_ini_path().string());
  (void)ini.Write(kPositionSection, "左边", std::to_string(x()));
  (void)ini.Write(kPositionSection, "顶边", std::to_string(y()));
}

void ClipboardCaptureWindow::OnResize() {
  const int grid_height = height() - kButtonRow - 8;
  grid_->setGeometry(4, 4, width() - 8, grid_height);
  const int top = height() - kButtonRow + 2;
  int left = 4;
  for (ui::Button* button : {up_, down_, add_row_, delete_row_}) {
    button->setGeometry(left, top, 64, 28);
    left += 68;
  }
  confirm_->setGeometry(width() - 84, top, 80, 28);
}

ClipboardCaptureWindow* OpenClipboardCaptureWindow(WorkOrderWindow& target) {
  QPointer<ClipboardCaptureWindow>& open = OpenCaptureWindow();
  if (open && !open->IsFinished()) {
    open->SetTarget(&target);
    open->raise();
    open->activateWindow();
    return open;
  }
  auto* window = new ClipboardCaptureWindow(&target);
  open = window;
  // Not owned by the main window, so that it stays in view while the main window is minimised; it
  // closes with the main window all the same.
  if (ModuleHost* host = CurrentModuleHost()) {
    if (QWidget* main = host->ModuleOwner()) {
      QObject::connect(main->window(), &QObject::destroyed, window, [window] { window->Destroy(); });
    }
  }
  window->Show();
  return window;
}

}  // namespace vz
