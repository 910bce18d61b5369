/*
 * Lets an operator edit one layout in a grid and store it. OnCreate loads the entries through the
 * controller and copies them into cells; from then on the grid holds the edits, and OnConfirm
 * reads them back with GridRows for the controller to check, turn into text and save. Key, mode
 * and template name travel in window parameters, so they must be set before the window opens, and
 * a save hands the stored row's ID back the same way.
 */
#include "client/admin/layout_editor_window.h"

#include <QPushButton>

#include <cmath>

#include "client/documents/layout_text.h"
#include "client/documents/table_gateway.h"
#include "client/shell/desk_session.h"
#include "client/shell/grid_utilities.h"
#include "client/shell/message_window.h"
#include "client/shell/module_registry.h"
#include "client/shell/permission.h"
#include "common/text.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/grid.h"
#include "platform/ui/qt_strings.h"

namespace vz {

namespace {

// The order must match the widths and titles given to SetUpGrid in OnCreate. The window tests
// address the cells by these numbers too.
enum Column { kNumber = 0, kReference = 1, kCaption = 2, kShown = 3, kWidth = 4, kKey = 5 };

}  // namespace

// layouts_ must be declared before controller_ in the class: members are built in that order, and
// the controller is given *layouts_.
LayoutEditorWindow::LayoutEditorWindow(DataService& data, TableGateway& gateway)
    : layouts_(
          std::make_unique<LayoutTexts>(gateway, [](const std::string& text) { ShowMessageBox(Q(text)); })),
      controller_(data, gateway, *layouts_) {
  setWindowTitle(QStringLiteral("调整"));
  resize(560, 480);
  grid_ = Add<ui::Grid>(QStringLiteral("高级表格1"));
  auto button = [this](const char* name, const char* caption) {
    auto* made = Add<QPushButton>(QString::fromUtf8(name));
    made->setText(QString::fromUtf8(caption));
    return made;
  };
  confirm_ = button("超级按钮_确定", "确定");
  cancel_ = button("超级按钮_取消", "取消");
  rename_ = button("超级按钮_修改名称", "修改名称");
  width_ = button("超级按钮_修改列宽", "修改列宽");
  switch_ = button("超级按钮_切换", "显示切换");
  up_ = button("超级按钮_向上", "向上");
  down_ = button("超级按钮_向下", "向下");
  clear_ = button("超级按钮清除", "Json");
  template_label_ = button("超级按钮模板", "模板");
  template_name_label_ = button("超级按钮1", "   模板：");
  // These two are buttons used as plain labels: flat, and connected to no click handler.
  template_label_->setFlat(true);
  template_name_label_->setFlat(true);

  connect(confirm_, &QPushButton::clicked, this, &LayoutEditorWindow::OnConfirm);
  connect(cancel_, &QPushButton::clicked, this, [this] { Close(); });
  connect(rename_, &QPushButton::clicked, this, &LayoutEditorWindow::OnRename);
  connect(width_, &QPushButton::clicked, this, &LayoutEditorWindow::OnChangeWidth);
  connect(switch_, &QPushButton::clicked, this, &LayoutEditorWindow::OnSwitchShown);
  // The clicked cell is ignored; OnSwitchShown works on the grid's current row, whichever column
  // was hit.
  connect(grid_, &ui::Grid::CellDoubleClicked, this, [this](int, int) { OnSwitchShown(); });
  connect(up_, &QPushButton::clicked, this, [this] { OnMove(1); });
  connect(down_, &QPushButton::clicked, this, [this] { OnMove(-1); });
  connect(clear_, &QPushButton::clicked, this, &LayoutEditorWindow::OnClearStoredText);
}

// Defined here because the header only forward-declares LayoutTexts, and its unique_ptr needs the
// complete type to delete it.
LayoutEditorWindow::~LayoutEditorWindow() = default;

void LayoutEditorWindow::OnCreate() {
  template_label_->hide();
  template_name_label_->hide();
  // The last column gets width 0: the entry's key stays out of sight but moves with its row, so
  // GridRows can still tell which entry a row is.
  SetUpGrid(*grid_, 22, 1, {40, 100, 100, 50, 60, 0},
            {QStringLiteral("No"), QStringLiteral("原显示名称"), QStringLiteral("修改显示名称"),
             QStringLiteral("显示"), QStringLiteral("列宽"), QStringLiteral("ID")});
  const std::string key = WindowParam(kLayoutKeyParam);
  if (!controller_.Load(key, WindowParam(kLayoutModeParam))) {
    ShowMessageBox(Q(kLayoutKeyMissingText));
    Destroy();
    return;
  }
  for (const LayoutEditorRow& row : controller_.rows()) {
    // Taken before the insertion: the old row count is the index of the row about to be appended.
    const int at = grid_->RowCount();
    InsertGridRowAt(*grid_);
    // Hidden entries are counted though not offered, so the numbers may jump, as in 1, 2, 5.
    grid_->SetText(at, kNumber, QString::number(row.number));
    grid_->SetText(at, kReference, Q(row.reference_caption));
    grid_->SetText(at, kCaption, Q(row.caption));
    grid_->SetText(at, kShown, row.shown ? Q(kShownMark) : QString());
    grid_->SetText(at, kWidth, Q(row.width));
    grid_->SetText(at, kKey, Q(row.key));
  }
  // Cells change through the buttons and the double click, not by typing into the grid.
  grid_->SetReadOnly(grid_->All(), true);
  rename_->setEnabled(key != "toolbar");
}

// Row 0 holds the titles, so reading starts at 1. The grid's order becomes the layout's order.
// Number and reference caption are left unset, as they are for display.
std::vector<LayoutEditorRow> LayoutEditorWindow::GridRows() const {
  std::vector<LayoutEditorRow> rows;
  for (int r = 1; r < grid_->RowCount(); ++r) {
    LayoutEditorRow row;
    row.caption = grid_->Text(r, kCaption).toStdString();
    row.shown = grid_->Text(r, kShown) == Q(kShownMark);
    row.width = grid_->Text(r, kWidth).toStdString();
    row.key = grid_->Text(r, kKey).toStdString();
    rows.push_back(std::move(row));
  }
  return rows;
}

void LayoutEditorWindow::OnConfirm() {
  if (!MayDo(Action::kAdjustColumns)) return;
  std::string text;
  // Built before a name is asked for, so a bad width is reported first and nothing has been stored
  // yet.
  std::string message = controller_.BuildText(GridRows(), WindowParam(kLayoutNameParam), text);
  if (!message.empty()) {
    ShowMessageBox(Q(message));
    return;
  }
  if (controller_.NeedsTemplateName()) {
    const std::optional<QString> name =
        ui::InputBox(QStringLiteral("请输入..."), QStringLiteral("添加模板名称"), QString(), this);
    if (!name) return;
    // Trimming serves this check alone; the name is passed on as typed, with its outer spaces.
    if (name->trimmed().isEmpty()) {
      ShowMessageBox(Q(kTemplateNameMissingText));
      return;
    }
    SetWindowParam(kLayoutNameParam, name->toStdString());
  }
  std::string saved_id;
  message = controller_.Save(text, WindowParam(kLayoutNameParam), saved_id);
  if (!message.empty()) {
    ShowMessageBox(Q(message));
    return;
  }
  // Reached after a successful save only; a refusal returns earlier, leaving the key as it was and
  // the window open for another try.
  SetWindowParam(kLayoutKeyParam, saved_id);
  Close();
}

// A cancelled box leaves the cell alone, while an emptied one clears it. Nothing is checked here:
// a width such as "80.5" is accepted into the cell and refused at OnConfirm.
void LayoutEditorWindow::EditCell(int column) {
  const int row = grid_->CurrentRow();
  if (row <= 0) return;
  const std::optional<QString> typed = ui::InputBox(QString(), QString(), grid_->Text(row, column), this);
  if (typed) grid_->SetText(row, column, *typed);
}

void LayoutEditorWindow::OnRename() {
  EditCell(kCaption);
}

void LayoutEditorWindow::OnChangeWidth() {
  EditCell(kWidth);
}

void LayoutEditorWindow::OnSwitchShown() {
  const int row = grid_->CurrentRow();
  if (row <= 0) return;
  if (grid_->Text(row, kShown) == Q(kShownMark)) {
    grid_->SetText(row, kShown, QString());
    return;
  }
  grid_->SetText(row, kShown, Q(kShownMark));
  // An entry shown with width 0 would stay invisible, so "0" becomes "80", while "120" is kept.
  // Switching off leaves the width text in place.
  if (std::abs(FiniteLeadingNumber(grid_->Text(row, kWidth).toStdString())) < kNumberTolerance)
    grid_->SetText(row, kWidth, QStringLiteral("80"));
}

void LayoutEditorWindow::OnMove(int step) {
  MoveGridRow(*grid_, step, this);
}

// The edited text is shown as the question, and Yes empties the stored one. The grid keeps its
// rows and the window stays open.
void LayoutEditorWindow::OnClearStoredText() {
  // Clearing stores as 确定 does: the same right, asked when it happens.
  if (!MayDo(Action::kAdjustColumns)) return;
  const int answer = ShowMessageBox(Q(controller_.EditedText()), ui::kButtonsYesNo,
                                    QStringLiteral("提示- -点【确定】会清除当前信息内容！"));
  if (answer != ui::kAnswerYes) return;
  const std::string message = controller_.Clear();
  if (!message.empty()) ShowMessageBox(Q(message));
}

void LayoutEditorWindow::OnResize() {
  constexpr int kMargin = 10;
  constexpr int kButtonWidth = 90;
  // With the initial width of 560 the buttons start at 460 and the grid spans 10 to 450, leaving
  // one margin between them.
  const int buttons_left = width() - kMargin - kButtonWidth;
  grid_->setGeometry(kMargin, kMargin, buttons_left - 2 * kMargin, height() - 2 * kMargin);
  int top = kMargin;
  for (QPushButton* button : {rename_, width_, switch_, up_, down_, clear_}) {
    button->setGeometry(buttons_left, top, kButtonWidth, 30);
    top += 38;
  }
  confirm_->setGeometry(buttons_left, height() - kMargin - 68, kButtonWidth, 30);
  cancel_->setGeometry(buttons_left, height() - kMargin - 30, kButtonWidth, 30);
  // After six buttons at a pitch of 38, top is 10 + 6 * 38 = 238, just below the column of
  // buttons.
  template_label_->setGeometry(buttons_left, top, kButtonWidth, 24);
  template_name_label_->setGeometry(buttons_left, top + 28, kButtonWidth, 24);
}

void LayoutEditorWindow::OnDestroy() {
  // Keeps a template name from leaking into the next opening. The key parameter is left for the
  // caller to read.
  SetWindowParam(kLayoutNameParam, "");
}

ui::Window* MakeLayoutEditorWindow(const ModuleEntry&) {
  return new LayoutEditorWindow(Session().data_service(), GetTableGateway());
}

}  // namespace vz
