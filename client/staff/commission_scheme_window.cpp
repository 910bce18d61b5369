/*
 * Runs the window in which commission schemes are chosen, edited, checked, saved and deleted. The
 * constructor builds and connects the widgets, and OnCreate then fills them from the database.
 * Tree, key pads and drop-down lists all write tokens into the one formula editor, whose text is
 * normalised and evaluated as a sample before it is saved. shown_scheme_ holds the scheme as last
 * read and is what a save compares against, so it has to be renewed whenever another scheme is
 * selected; code that changes the list itself blocks its signal and calls LoadSelectedScheme once.
 */
#include "client/staff/commission_scheme_window.h"

#include <QAction>
#include <QComboBox>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolBar>

#include "client/documents/document_service.h"
#include "client/documents/posting_rows.h"
#include "client/documents/table_gateway.h"
#include "client/documents/typed_numbers.h"
#include "client/shell/busy_indicator.h"
#include "client/shell/data_service_widgets.h"
#include "client/shell/desk_session.h"
#include "client/shell/message_window.h"
#include "client/shell/permission.h"
#include "client/staff/commission_formula.h"
#include "client/staff/commission_scheme_controller.h"
#include "common/text.h"
#include "common/typed_number.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/qt_strings.h"
#include "platform/ui/tree_view.h"

namespace vz {

namespace {

// Listed in reading order for rows of five, which is what KeyRects makes of them on the 154 px
// pad. A caption is also the text its key inserts, except "←".
const char* const kCalculatorCaptions[] = {"7", "8", "9", "/", "(", "4", "5", "6", "*", ")",
                                           "1", "2", "3", "-", ">", "0", ".", "←", "+", "<"};
// The captions become placeholder names in the formula, so they must match the names that the
// commission code replaces. "维修定额" is the one that also needs a number.
const char* const kAmountCaptions[] = {"收费金额", "检查费",   "材料费",   "利润",
                                       "维修定额", "直提金额", "服务费用", "服务提成"};
// The two 受理员 entries equal kRepairIntakeMarker and kSalesMarker, by which the wage run picks its
// branch; a changed spelling would leave the formula without a result.
const char* const kStaffClasses[] = {"维修员", "受理员_维修", "受理员_销售"};
// Gives four amount keys to a row: 80 px keys start at 12, 96, 180 and 264, and a fifth at 348
// would end at 430 with its margin.
constexpr int kAmountRowLimit = 400;

// A key copied from its template button: same size and look, its own caption.
QPushButton* CopyKey(const QPushButton& model, const QString& caption, QWidget* parent, const QRect& at) {
  auto* key = new QPushButton(caption, parent);
  key->setObjectName(model.objectName() + QStringLiteral("_") + caption);
  key->setFont(model.font());
  key->setStyleSheet(model.styleSheet());
  key->setGeometry(at);
  key->show();
  return key;
}

// Keys laid out left to right from (x, y), 4 px apart, starting a new row `row_step` lower when the
// next key's right edge plus 2 px would pass `limit`.
std::vector<QRect> KeyRects(int count, int x0, int y0, int width, int height, int row_step, int limit) {
  std::vector<QRect> rects;
  int x = x0;
  int y = y0;
  for (int i = 0; i < count; ++i) {
    // The first key is placed even when it is wider than the limit, so a row is never left empty.
    if (i > 0 && x + width + 2 > limit) {
      x = x0;
      y += row_step;
    }
    rects.emplace_back(x, y, width, height);
    x += width + 4;
  }
  return rects;
}

}  // namespace

// Builds and connects only; no data is read before OnCreate. The two buttons for staff class and
// collaborators also serve as templates for the key pads, so a change of their size moves those
// keys too.
CommissionSchemeWindow::CommissionSchemeWindow() {
  setWindowTitle(QStringLiteral("提成方案"));
  resize(700, 470);
  Add<QLabel>(QStringLiteral("标签_方案名称"), QRect(8, 8, 56, 24))->setText(QStringLiteral("方案名称"));
  schemes_ = Add<QComboBox>(QStringLiteral("组合框4"), QRect(66, 8, 220, 24));
  toolbar_ = Add<QToolBar>(QStringLiteral("工具条_提成"), QRect(296, 4, 300, 30));
  toolbar_->setToolButtonStyle(Qt::ToolButtonTextOnly);
  toolbar_->addSeparator();
  QAction* save = toolbar_->addAction(QStringLiteral(" 保存 "));
  QAction* save_as = toolbar_->addAction(QStringLiteral(" 另存为"));
  toolbar_->addSeparator();
  QAction* remove = toolbar_->addAction(QStringLiteral("删除"));
  toolbar_->addAction(QStringLiteral("导出"))->setToolTip(QStringLiteral("导出数据"));

  tree_ = Add<ui::TreeView>(QStringLiteral("树型框1"), QRect(8, 40, 200, 420));
  frame_ = Add<QWidget>(QStringLiteral("外形框2"), QRect(216, 40, 476, 250));
  class_button_ = Add<QPushButton>(QStringLiteral("超级按钮1"), QRect(12, 10, 80, 26), frame_);
  class_button_->setText(QStringLiteral("人员类别"));
  // Lies over its button and stays hidden until DropDown shows it.
  class_list_ = Add<QComboBox>(QStringLiteral("组合框_人员类别"), QRect(12, 14, 120, 24), frame_);
  for (const char* item : kStaffClasses) class_list_->addItem(QString::fromUtf8(item));
  collaborator_button_ = Add<QPushButton>(QStringLiteral("超级按钮2"), QRect(96, 10, 80, 26), frame_);
  collaborator_button_->setText(QStringLiteral("协作人员"));
  collaborator_list_ = Add<QComboBox>(QStringLiteral("组合框_协作人员"), QRect(96, 14, 120, 24), frame_);
  for (int n = 1; n <= 7; ++n) collaborator_list_->addItem(QString::number(n));
  class_list_->hide();
  collaborator_list_->hide();
  editor_ = Add<QLineEdit>(QStringLiteral("编辑框1"), QRect(12, 130, 452, 28), frame_);
  pad_ = Add<QWidget>(QStringLiteral("画板计算器"), QRect(216, 298, 154, 124));
  auto* check = Add<QPushButton>(QStringLiteral("超级按钮检测"), QRect(384, 298, 100, 28));
  check->setText(QStringLiteral("检测公式"));
  auto* help = Add<QPushButton>(QStringLiteral("超级按钮帮助"), QRect(492, 298, 28, 28));
  help->setText(QStringLiteral("？"));
  balloon_ = Add<ui::BalloonTip>(QStringLiteral("气球提示框1"));

  // Fires on changes made by code as well, which is why the filling functions block the signal.
  connect(schemes_, &QComboBox::currentIndexChanged, this, [this] { LoadSelectedScheme(); });
  connect(save, &QAction::triggered, this, [this] { OnSaveClicked(false); });
  connect(save_as, &QAction::triggered, this, [this] { OnSaveClicked(true); });
  connect(remove, &QAction::triggered, this, &CommissionSchemeWindow::OnDeleteClicked);
  connect(tree_, &ui::TreeView::ItemDoubleClicked, this,
          [this](int position) { OnTreeItemActivated(position); });
  connect(class_button_, &QPushButton::clicked, this, [this] { DropDown(class_list_, class_button_); });
  connect(collaborator_button_, &QPushButton::clicked, this,
          [this] { DropDown(collaborator_list_, collaborator_button_); });
  // `activated` reports choices by the user only, so changing the index in code writes nothing
  // into the formula.
  connect(class_list_, &QComboBox::activated, this, &CommissionSchemeWindow::OnStaffClassPicked);
  connect(collaborator_list_, &QComboBox::activated, this, &CommissionSchemeWindow::OnCollaboratorPicked);
  connect(check, &QPushButton::clicked, this, &CommissionSchemeWindow::OnCheckClicked);
  connect(help, &QPushButton::clicked, this, &CommissionSchemeWindow::OnHelpClicked);
  connect(balloon_, &ui::BalloonTip::LinkClicked, this, &CommissionSchemeWindow::OnHelpLink);
}

CommissionSchemeWindow::~CommissionSchemeWindow() = default;

void CommissionSchemeWindow::OnCreate() {
  ShowBusyIndicator(this);
  BuildKeyPads();
  FillSchemeList();
  FillTokenTree();
  // The first scheme is selected silently, and the call below loads it. With the signal on it
  // would be read twice.
  if (schemes_->count() > 0) {
    const QSignalBlocker quiet(schemes_);
    schemes_->setCurrentIndex(0);
  }
  LoadSelectedScheme();
  HideBusyIndicator();
}

// To be called once per window: each call adds further buttons and appends them to the key lists.
void CommissionSchemeWindow::BuildKeyPads() {
  // The button height serves as width too, which makes the calculator keys square: 26 by 26, a new
  // row every 30 px.
  const int side = class_button_->height();
  const auto calculator = KeyRects(int(std::size(kCalculatorCaptions)), 4, 4, side,
                                   collaborator_button_->height(), side + 4, pad_->width());
  for (std::size_t i = 0; i < calculator.size(); ++i) {
    const QString caption = QString::fromUtf8(kCalculatorCaptions[i]);
    QPushButton* key = CopyKey(*collaborator_button_, caption, pad_, calculator[i]);
    connect(key, &QPushButton::clicked, this, [this, caption] { OnCalculatorKey(caption); });
    calculator_keys_.push_back(key);
  }
  // QRect::bottom() is y + height - 1, hence the + 1. For the button at y 10 with height 26 the
  // first row starts at 46 and the second at 82, ending above the editor at 130.
  const QRect model = class_button_->geometry();
  const auto amounts = KeyRects(int(std::size(kAmountCaptions)), 12, model.bottom() + 1 + 10, model.width(),
                                model.height(), model.height() + 10, kAmountRowLimit);
  for (std::size_t i = 0; i < amounts.size(); ++i) {
    const QString caption = QString::fromUtf8(kAmountCaptions[i]);
    QPushButton* key = CopyKey(*class_button_, caption, frame_, amounts[i]);
    connect(key, &QPushButton::clicked, this, [this, caption] { OnAmountKey(caption); });
    amount_keys_.push_back(key);
  }
}

// Leaves the choice of an entry and its loading to the caller, since the signal is blocked during
// the filling.
void CommissionSchemeWindow::FillSchemeList() {
  const QSignalBlocker quiet(schemes_);
  std::string condition = "BH='" + std::string(kSchemeKind) + "'";
  FillComboFromTable(Session().data_service(), "tcgs", *schemes_, "MC", condition);
}

void CommissionSchemeWindow::FillTokenTree() {
  tree_->ClearItems();
  QFont bold = tree_->font();
  bold.setBold(true);
  for (const TokenGroup& group : LoadTokenGroups(GetTableGateway())) {
    const int position = tree_->AddItem(Q(group.caption), 0);
    // Bold type is the mark that OnTreeItemActivated uses to tell a caption from a token, so
    // leaves must not be bold.
    tree_->topLevelItem(position)->setFont(0, bold);
    for (const auto& [text, id] : group.leaves) tree_->AddItem(Q(text), 1, -1, Q(id));
  }
}

// Without a selection the editor and shown_scheme_ stay as they are.
void CommissionSchemeWindow::LoadSelectedScheme() {
  if (schemes_->currentIndex() < 0) return;
  std::string error;
  const auto scheme = LoadScheme(GetTableGateway(), schemes_->currentData().toLongLong(), error);
  // Emptied on a failed read, so that a save cannot take the previously shown scheme for the one
  // now selected. The editor keeps its text in that case.
  shown_scheme_ = scheme.value_or(Row());
  if (!scheme) {
    ShowMessageBox(Q(error));
    return;
  }
  editor_->setText(Q(scheme->Get("GSMX")));
}

// Keeps the position in the list, not the scheme: with the last of three entries deleted, position
// 2 no longer exists and the first entry is selected. An empty list gets -1. Loading then replaces
// the editor's text with the stored formula.
void CommissionSchemeWindow::Refresh() {
  const int position = schemes_->currentIndex();
  FillSchemeList();
  {
    const QSignalBlocker quiet(schemes_);
    schemes_->setCurrentIndex(
        position >= 0 && position < schemes_->count() ? position : (schemes_->count() > 0 ? 0 : -1));
  }
  LoadSelectedScheme();
}

// Checks a normalised copy and leaves the typed text alone. An empty value has already been
// explained through the callback, so nothing more is shown for it.
void CommissionSchemeWindow::OnCheckClicked() {
  const std::string value =
      CheckCommissionFormula(GetTableGateway(), NormaliseCommissionFormula(S(editor_->text())),
                             [](const std::string& text) { ShowMessageBox(Q(text)); });
  if (!value.empty()) ShowMessageBox(Q(std::string(kFormulaOkText) + value));
}

// Passes the permission, an empty formula, the staff class question and the sample evaluation in
// turn, and each can end it before anything is written.
void CommissionSchemeWindow::OnSaveClicked(bool as_new) {
  if (!MayDo(Action::kEditCommissionSchemes)) return;
  const std::string formula = NormaliseCommissionFormula(S(editor_->text()));
  if (formula.empty()) {
    ShowMessageBox(Q(kNoFormulaText));
    return;
  }
  if (formula.find("<人员类别") == std::string::npos &&
      ShowMessageBox(Q(kNoStaffClassQuestion), ui::kButtonsYesNo | ui::kIconQuestion) != ui::kAnswerYes)
    return;
  const auto show = [](const std::string& text) { ShowMessageBox(Q(text)); };
  if (CheckCommissionFormula(GetTableGateway(), formula, show).empty()) return;

  // Left without an ID for a save under a new name or when no scheme is selected;
  // SaveCommissionScheme then asks for a name and inserts.
  Row scheme;
  if (!as_new && schemes_->currentIndex() >= 0) {
    const long long id = schemes_->currentData().toLongLong();
    if (shown_scheme_.GetID() == id) {
      scheme = shown_scheme_;
    } else {
      // Reached when the row last read is not the selected scheme, for example after a failed
      // read. Name and ID then come from the list.
      scheme.Set("MC", S(schemes_->currentText()));
      scheme.Set("ID", std::to_string(id));
    }
  }
  // FillSchemeList selects by this mark; a scheme saved without it would not appear in the window.
  scheme.Set("BH", kSchemeKind);
  scheme.Set("GSMX", formula);
  DocumentService documents(Session().data_client());
  const std::string outcome =
      SaveCommissionScheme(documents, scheme, shown_scheme_, [this]() -> std::optional<std::string> {
        // Called only on the insert path. Closing the prompt gives nullopt, which comes back as
        // kCancelledText.
        const auto name = ui::InputBox(QStringLiteral("公式名称"), QString(), QString(), this);
        if (!name) return std::nullopt;
        return S(*name);
      });
  // A cancelled name prompt needs no message of its own.
  if (outcome != kCancelledText) ShowMessageBox(Q(outcome.empty() ? std::string(kSchemeSavedText) : outcome));
  // Also runs after a refusal or a cancelled prompt, so the editor then shows the selected scheme
  // as the database holds it.
  Refresh();
}

void CommissionSchemeWindow::OnDeleteClicked() {
  if (!MayDo(Action::kEditCommissionSchemes)) return;
  if (schemes_->currentIndex() < 0) {
    ShowMessageBox(Q(kChooseSchemeText));
    return;
  }
  const long long id = schemes_->currentData().toLongLong();
  // Asked before the confirmation; the delete itself checks again.
  if (const std::string refusal = SchemeDeleteRefusal(GetTableGateway(), id); !refusal.empty()) {
    ShowMessageBox(Q(refusal));
    return;
  }
  if (ShowMessageBox(QStringLiteral("确认删除 ") + schemes_->currentText() + QStringLiteral(" 吗？"),
                     ui::kButtonsYesNo | ui::kIconQuestion) == ui::kAnswerYes) {
    DocumentService documents(Session().data_client());
    const std::string error = DeleteCommissionScheme(documents, id);
    // If this was the last scheme, Refresh finds nothing to load and would leave the deleted
    // formula standing in the editor.
    if (error.empty()) editor_->clear();
    ShowMessageBox(Q(error.empty() ? std::string(kSchemeDeletedText) : error));
  }
  Refresh();
}

void CommissionSchemeWindow::OnTreeItemActivated(int position) {
  // Bold rows are group captions and make no token.
  if (position < 0 || tree_->topLevelItem(position)->font(0).bold()) return;
  // Goes in at the cursor and replaces selected text, so a token can be placed inside an existing
  // formula.
  editor_->insert(QStringLiteral("<") + tree_->Text(position) + QStringLiteral(">"));
}

// Inserts the caption as a placeholder. The quota carries its limit inside the brackets: a typed
// 5000 becomes "<维修定额*5000>", the form the commission code looks up as a quota.
void CommissionSchemeWindow::OnAmountKey(const QString& caption) {
  if (caption != QStringLiteral("维修定额")) {
    editor_->insert(QStringLiteral("<") + caption + QStringLiteral(">"));
    return;
  }
  const auto typed = ui::InputBox(Q(kQuotaPrompt), QStringLiteral("请输入"), QString(), this);
  if (!typed) return;
  // Only a plain number enters the formula, the token is evaluated as arithmetic later: what is no
  // number is refused naming the field, a blank or a quota not above 0 makes none.
  const std::string text = S(*typed);
  // A blank entry ends quietly like a cancelled prompt, while text that is no number gets a
  // message.
  if (Trim(text).empty()) return;
  const std::optional<std::string> quota = TypedNumberText(text);
  if (!quota) {
    ShowMessageBox(Q(NotANumberText(kQuotaField)));
    return;
  }
  // A text that WholeTypedNumber cannot read counts as 0 and is dropped here too.
  if (!(WholeTypedNumber(*quota).value_or(0) > 1e-7)) return;
  editor_->insert(QStringLiteral("<维修定额*") + Q(*quota) + QStringLiteral(">"));
}

void CommissionSchemeWindow::OnCalculatorKey(const QString& caption) {
  if (caption != QStringLiteral("←")) {
    editor_->insert(caption);
    return;
  }
  // With nothing to delete the focus stays where it is.
  if (editor_->text().isEmpty()) return;
  editor_->backspace();
  editor_->setFocus();
}

// Appends the staff class at the end of the formula, wherever the cursor stands. Setting the text
// moves the cursor to the end, so the next key continues behind the token.
void CommissionSchemeWindow::OnStaffClassPicked(int index) {
  if (index < 0) return;
  editor_->setText(editor_->text() + QStringLiteral("<人员类别:") + class_list_->itemText(index) +
                   QStringLiteral(">"));
}

// Unlike the staff class this goes in at the cursor: choosing 2 inserts "<协作人员:2>".
void CommissionSchemeWindow::OnCollaboratorPicked(int index) {
  if (index < 0) return;
  editor_->insert(QStringLiteral("<协作人员:") + collaborator_list_->itemText(index) + QStringLiteral(">"));
}

// Places the list 4 px below the button's top and 40 px wider: for the class button at (12, 10)
// that is (12, 14) with a width of 120. Taking the position from the button keeps both together if
// the layout changes.
void CommissionSchemeWindow::DropDown(QComboBox* list, QPushButton* button) {
  list->setGeometry(button->x(), button->y() + 4, button->width() + 40, list->height());
  list->show();
  list->showPopup();
}

void CommissionSchemeWindow::OnHelpClicked() {
  balloon_->ShowAtCursor(Q(CommissionHelpText()));
}

// The example replaces the whole formula in the editor, and nothing is stored until the user
// saves. The command arrives escaped and has to be turned back first.
void CommissionSchemeWindow::OnHelpLink(const QString& command) {
  editor_->setText(Q(FormulaOfHelpLink(S(command))));
  balloon_->Hide();
}

}  // namespace vz
