// Enter and Tab through a document-shaped window on a real X server (Xvfb), pressed through XTEST as an
// operator's keyboard presses them: the head's controls and a field panel's fields in reading order,
// read-only ones passed over, a date box left by one key, a combo box's list dropped down and picked
// from by Up, Down and Enter, the lines grid entered, its lookup run from a typed code, and left again;
// a grid whose lines come from a chooser beside it hands the keys to the chooser and takes them back.
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <string>
#include <vector>

#include "client/forms/drop_down_hand_over.h"
#include "client/forms/field_panel.h"
#include "client/forms/key_steps.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/grid.h"
#include "platform/ui/testing/window_test_fixture.h"
#include "platform/ui/testing/x11/x_display.h"
#include "platform/ui/window.h"

namespace vz {
namespace {

using testing_support::XDisplay;

enum Column { kNoColumn, kCodeColumn, kNameColumn, kQuantityColumn, kRemarkColumn, kIdColumn };

constexpr const char* kBackTab = "<S-Tab>";

std::string KeyName(const std::string& keys) {
  return keys == kBackTab ? "Shift+Tab" : keys[0] == '\t' ? "Tab" : "Enter";
}

class KeyStepsTest : public ui::WindowTest {
 protected:
  static void SetUpTestSuite() { display_ = new XDisplay(); }

  void SetUp() override {
    ASSERT_EQ(display_->problem(), "");
    // The panel's lists drop down through these hooks; each opening is noted with its field.
    SetDropDownPopupHooks(
        {[this] { lists_.push_back(panel_.GetActiveFieldKey()); }, [] {}, [] { return false; }});
    Build();
    ASSERT_TRUE(XDisplay::Present(*window_)) << "the window never became active on the display";
    // The first stop took the keyboard once the window was up.
    ASSERT_TRUE(XDisplay::WaitUntil([this] { return Where() == "单号"; })) << Where();
  }

  void TearDown() override {
    SetDropDownPopupHooks({});
    if (window_) window_->Destroy();
  }

  // A head of line edits, a date box and combo boxes (one line edit read-only, a button among them), a
  // panel of fields (a read-only one among them), a lines grid whose 编号 finds part "P1", and a footer.
  void Build() {
    window_ = new ui::Window;
    window_->resize(640, 420);
    auto* head = window_->Add<QFrame>(QStringLiteral("头"), QRect(0, 0, 640, 90));
    window_->Add<QLineEdit>(QStringLiteral("单号"), QRect(10, 10, 150, 24), head);
    date_ = window_->Add<ui::DateBox>(QStringLiteral("日期"), QRect(200, 10, 150, 24), head);
    date_->setDate(QDate(2026, 1, 1));
    auto* partner = window_->Add<QComboBox>(QStringLiteral("往来单位"), QRect(400, 10, 150, 24), head);
    partner->addItems({QStringLiteral("Acme"), QStringLiteral("Bolt"), QStringLiteral("Cord")});
    partner->setCurrentIndex(-1);
    window_->Add<QLineEdit>(QStringLiteral("只读"), QRect(10, 50, 150, 24), head)->setReadOnly(true);
    auto* staff = window_->Add<QComboBox>(QStringLiteral("业务员"), QRect(200, 50, 150, 24), head);
    staff->addItems({QStringLiteral("Li Si"), QStringLiteral("Wang Wu")});
    staff->setCurrentIndex(-1);
    window_->Add<QPushButton>(QStringLiteral("选择按钮"), QRect(400, 50, 40, 24), head);

    auto* canvas = window_->Add<ui::Canvas>(QStringLiteral("画板"), QRect(0, 90, 640, 80));
    auto* edit = window_->Add<QLineEdit>(QStringLiteral("编辑框1"));
    panel_.Attach(canvas, edit);
    panel_.AddField("名称", "MC", 180);
    panel_.AddField("日期", "RQ", 150);
    panel_.SetFieldInputType(2, "6");
    panel_.AddField("仓库", "KFID", 150);
    panel_.SetFieldInputType(3, "4");
    panel_.AddField("工号", "BH", 120);
    panel_.SetFieldReadOnly(4, 1);
    panel_.AddField("备注", "BZ", 180);
    panel_.Layout(10, 10, 26, 3);
    panel_.AddEventHandler(kOpenValueListEvent, [this] { panel_.ShowOptionPopup(1); });
    // Enter steps on, as the record editors wire it.
    ui::OnEvent(edit, QEvent::KeyPress, [this](QEvent* event) {
      if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Return) return false;
      panel_.MoveToNextField();
      return true;
    });

    grid_ = window_->Add<ui::Grid>(QStringLiteral("表格"), QRect(0, 180, 640, 120));
    grid_->SetColumnCount(6);
    grid_->SetRowCount(2);
    const char* titles[] = {"No", "编号", "名称", "数量", "备注", "id"};
    for (int column = 0; column < 6; ++column) grid_->SetText(0, column, QString::fromUtf8(titles[column]));
    grid_->SetColumnWidth(kIdColumn, 0);
    ReadOnlyCells(1);

    auto* footer = window_->Add<QFrame>(QStringLiteral("尾"), QRect(0, 310, 640, 90));
    window_->Add<QLineEdit>(QStringLiteral("合计"), QRect(10, 10, 120, 24), footer)->setReadOnly(true);
    auto* settled = window_->Add<QComboBox>(QStringLiteral("结算"), QRect(200, 10, 120, 24), footer);
    settled->setEditable(true);
    settled->addItem(QStringLiteral("＝零"));
    settled->setCurrentIndex(-1);
    window_->Add<QLineEdit>(QStringLiteral("摘要"), QRect(10, 50, 400, 24), footer);

    GridSteps lines;
    lines.grid = grid_;
    lines.lookup_column = kCodeColumn;
    lines.id_column = kIdColumn;
    lines.lookup = [this](int row, const QString& typed) {
      looked_up_.push_back(typed.toStdString());
      if (typed != QStringLiteral("P1")) return;
      grid_->SetText(row, kNameColumn, QStringLiteral("Fan motor"));
      grid_->SetText(row, kIdColumn, QStringLiteral("7"));
    };
    lines.add_line = [this] {
      grid_->SetRowCount(grid_->RowCount() + 1);
      ReadOnlyCells(grid_->RowCount() - 1);
    };
    new KeySteps(*window_, {head, grid_, footer}, {&panel_}, std::move(lines));
  }

  void ReadOnlyCells(int row) {
    grid_->SetReadOnly(QRect(kNoColumn, row, 1, 1), true);
    grid_->SetReadOnly(QRect(kNameColumn, row, 1, 1), true);
  }

  // Where the keyboard is: a control's name ("+list" while its list is down), "panel:" and the active
  // field's key, or "grid:" and the current cell.
  std::string Where() const {
    for (auto* combo : window_->findChildren<QComboBox*>()) {
      if (combo->view()->isVisible()) return combo->objectName().toStdString() + "+list";
    }
    QWidget* focus = QApplication::focusWidget();
    if (!focus) return "(nothing)";
    if (focus == panel_.EditBox()) return "panel:" + panel_.GetActiveFieldKey();
    if (focus == grid_ || grid_->isAncestorOf(focus))
      return "grid:" + std::to_string(grid_->CurrentRow()) + "," + std::to_string(grid_->CurrentColumn());
    if (focus->objectName().isEmpty() && focus->parentWidget())
      return focus->parentWidget()->objectName().toStdString();
    return focus->objectName().toStdString();
  }

  // Puts the keyboard at a place named as Where() names it, without opening any list.
  void Start(const std::string& place) {
    if (place.rfind("panel:", 0) == 0) {
      const int index = panel_.FindField(place.substr(6));
      const QStringList cell = QString::fromStdString(panel_.GetFieldRect(index)).split(',');
      display_->Click(panel_.Canvas(), QPoint(cell[0].toInt() + 5, cell[1].toInt() + cell[3].toInt() / 2));
    } else if (place.rfind("grid:", 0) == 0) {
      grid_->setFocus();
      grid_->SetCurrentCell(1, kCodeColumn);
    } else {
      window_->Find<QWidget>(QString::fromStdString(place))->setFocus(Qt::OtherFocusReason);
    }
    ASSERT_TRUE(XDisplay::WaitUntil([&] { return Where() == place; })) << Where();
    lists_.clear();
  }

  // Presses the keys ("<S-Tab>" for Shift+Tab); true once the keyboard is at the place.
  bool PressAndArrive(const std::string& keys, const std::string& place) {
    if (keys == kBackTab) {
      display_->PressKeyWithShift("Tab");
    } else {
      display_->Type(keys);
    }
    return XDisplay::WaitUntil([&] { return Where() == place; }, 3);
  }

  static inline XDisplay* display_ = nullptr;
  QPointer<ui::Window> window_;
  ui::DateBox* date_ = nullptr;
  ui::Grid* grid_ = nullptr;
  FieldPanel panel_;
  std::vector<std::string> lists_;      // the panel fields whose lists dropped down
  std::vector<std::string> looked_up_;  // the texts the grid's lookup ran for
};

TEST_F(KeyStepsTest, EnterAndTabStepThroughEveryEditableControlInReadingOrder) {
  struct Case {
    const char* start;
    const char* keys;
    const char* arrives;
    const char* list;  // the panel field whose list dropped down on arrival, "" none
  };
  const Case cases[] = {
      {"单号", "\t", "日期", ""},
      {"单号", "\n", "日期", ""},
      // One key leaves the date box from its first section: no stepping through its sections.
      {"日期", "\t", "往来单位+list", ""},
      {"日期", "\n", "往来单位+list", ""},
      // The read-only line edit of the next row is passed over.
      {"往来单位", "\t", "业务员+list", ""},
      // The button is no field: the step goes on into the panel's first field.
      {"业务员", "\n", "panel:MC", ""},
      {"panel:MC", "\t", "panel:RQ", ""},
      {"panel:MC", "\n", "panel:RQ", ""},
      // A date field is left by one key; a list field stepped into drops its list down.
      {"panel:RQ", "\t", "panel:KFID", "KFID"},
      // The read-only field is passed over.
      {"panel:KFID", "\t", "panel:BZ", ""},
      {"panel:KFID", "\n", "panel:BZ", ""},
      // After the panel's last field the grid's empty line, at its code.
      {"panel:BZ", "\t", "grid:1,1", ""},
      {"panel:BZ", "\n", "grid:1,1", ""},
      // Enter on an empty line leaves the grid; the read-only total is passed over.
      {"grid:1,1", "\n", "结算", ""},
      {"grid:1,1", "\t", "结算", ""},
      // An editable combo box is typed into: no list drops down, and Enter adds no item.
      {"结算", "\n", "摘要", ""},
      // From the last control the step starts over.
      {"摘要", "\t", "单号", ""},
      // Shift+Tab takes the same stops backwards: past the read-only total into the grid's last
      // filled line (none: its empty line), from a panel's first field to the control before the
      // panel, into a panel at its last editable field, over the read-only field, from the first
      // control round to the last.
      {"结算", kBackTab, "grid:1,1", ""},
      {"grid:1,1", kBackTab, "panel:BZ", ""},
      {"panel:BZ", kBackTab, "panel:KFID", "KFID"},
      {"panel:KFID", kBackTab, "panel:RQ", ""},
      {"panel:MC", kBackTab, "业务员+list", ""},
      {"业务员", kBackTab, "往来单位+list", ""},
      {"往来单位", kBackTab, "日期", ""},
      {"日期", kBackTab, "单号", ""},
      {"单号", kBackTab, "摘要", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.start) + " + " + KeyName(c.keys));
    Start(c.start);
    EXPECT_TRUE(PressAndArrive(c.keys, c.arrives)) << "arrived at " << Where() << ", not " << c.arrives;
    EXPECT_EQ(lists_,
              std::string(c.list).empty() ? std::vector<std::string>{} : std::vector<std::string>{c.list});
    if (Where().find("+list") != std::string::npos) display_->PressKey("Escape");
  }
  EXPECT_EQ(window_->Find<QComboBox>(QStringLiteral("结算"))->count(), 1) << "Enter added an item";
  EXPECT_TRUE(looked_up_.empty());
}

TEST_F(KeyStepsTest, AComboListSteppedIntoTakesDownAndEnterThenTheNextKeyStepsOn) {
  Start("往来单位");
  ASSERT_TRUE(PressAndArrive("\t", "业务员+list"));
  display_->PressKey("Down");
  display_->PressKey("Down");
  ASSERT_TRUE(PressAndArrive("\n", "业务员")) << "Enter in the list picks and closes it";
  EXPECT_EQ(window_->Find<QComboBox>(QStringLiteral("业务员"))->currentText(), QStringLiteral("Wang Wu"));
  EXPECT_TRUE(PressAndArrive("\n", "panel:MC"));
}

TEST_F(KeyStepsTest, ADateTypedAsDigitsIsLeftByOneTab) {
  Start("日期");
  display_->Type("20261214");
  EXPECT_TRUE(PressAndArrive("\t", "往来单位+list"));
  EXPECT_EQ(date_->date(), QDate(2026, 12, 14));
}

TEST_F(KeyStepsTest, ACodeTypedIntoALineFindsItsRecordAndTheLinesAreTypedAndLeft) {
  Start("grid:1,1");
  // A code that finds nothing: the lookup runs for it and the keyboard stays on the code.
  display_->Type("ZZ");
  EXPECT_TRUE(PressAndArrive("\n", "grid:1,1"));
  EXPECT_EQ(looked_up_, std::vector<std::string>{"ZZ"});
  EXPECT_TRUE(grid_->Text(1, kIdColumn).isEmpty());

  // The part's code: the line takes the part and the keyboard goes on to the quantity, then the remark.
  display_->Type("P1");
  ASSERT_TRUE(PressAndArrive("\n", "grid:1,3"));
  EXPECT_EQ(grid_->Text(1, kNameColumn), QStringLiteral("Fan motor"));
  display_->Type("4");
  ASSERT_TRUE(PressAndArrive("\t", "grid:1,4"));
  EXPECT_EQ(grid_->Text(1, kQuantityColumn), QStringLiteral("4"));
  // Past the filled last line a new one, at its code; Enter there leaves the lines.
  ASSERT_TRUE(PressAndArrive("\n", "grid:2,1"));
  EXPECT_EQ(grid_->RowCount(), 3);
  EXPECT_TRUE(PressAndArrive("\n", "结算"));
  EXPECT_EQ(looked_up_, (std::vector<std::string>{"ZZ", "P1"}));

  // Shift+Tab from the footer: the last filled line's last cell, then back along the line to its code
  // and on to the panel's last field.
  ASSERT_TRUE(PressAndArrive(kBackTab, "grid:1,4"));
  ASSERT_TRUE(PressAndArrive(kBackTab, "grid:1,3"));
  ASSERT_TRUE(PressAndArrive(kBackTab, "grid:1,1"));
  EXPECT_TRUE(PressAndArrive(kBackTab, "panel:BZ"));
  EXPECT_EQ(grid_->Text(1, kQuantityColumn), QStringLiteral("4")) << "the step back changed the line";
}

// Ctrl+S while a cell's editor is open: the save reads the cell as typed, as it does when a click on
// 保存 takes the keyboard from the cell.
TEST_F(KeyStepsTest, TheSaveKeyInACellsEditorSavesTheCellAsTyped) {
  auto* save = window_->Add<QPushButton>(QStringLiteral("保存按钮"), QRect(540, 360, 80, 24));
  save->setText(QStringLiteral("保存"));
  save->show();
  std::vector<QString> saved;  // the quantity each save read
  QObject::connect(save, &QPushButton::clicked, save,
                   [&] { saved.push_back(grid_->Text(1, kQuantityColumn)); });
  Start("grid:1,1");
  grid_->SetCurrentCell(1, kQuantityColumn);
  display_->Type("4");
  ASSERT_TRUE(XDisplay::WaitUntil([&] {
    QWidget* focus = QApplication::focusWidget();
    return focus && focus != grid_ && grid_->isAncestorOf(focus);
  })) << "no cell editor opened; the keyboard is at "
      << Where();
  display_->PressKeyWithControl("s");
  ASSERT_TRUE(XDisplay::WaitUntil([&] { return !saved.empty(); }, 3)) << "the key saved nothing";
  EXPECT_EQ(saved, std::vector<QString>{QStringLiteral("4")});
}

// A grid whose lines are chosen in a list that stays open beside it, with no empty line to type into:
// the keys arriving where a new line would be typed go to the chooser's search box, and the chooser
// hands them back to the line it added, on past the grid, or back into the grid's lines.
TEST_F(KeyStepsTest, AGridWhoseLinesAreChosenHandsTheKeysToItsChooserAndTakesThemBack) {
  QPointer<ui::Window> window = new ui::Window;
  window->resize(400, 260);
  auto* head = window->Add<QLineEdit>(QStringLiteral("单号"), QRect(10, 10, 150, 24));
  auto* grid = window->Add<ui::Grid>(QStringLiteral("表格"), QRect(0, 50, 400, 100));
  grid->SetColumnCount(3);
  grid->SetRowCount(1);
  grid->SetText(0, 0, QStringLiteral("名称"));
  grid->SetText(0, 1, QStringLiteral("提成"));
  grid->SetColumnWidth(2, 0);
  auto* search = window->Add<QLineEdit>(QStringLiteral("搜索"), QRect(10, 160, 150, 24));
  auto* footer = window->Add<QLineEdit>(QStringLiteral("摘要"), QRect(10, 200, 150, 24));
  int offered = 0;
  KeySteps* steps = nullptr;
  GridSteps lines;
  lines.grid = grid;
  lines.id_column = 2;
  lines.choose = [&] {
    ++offered;
    steps->KeysTo(search);
    return true;
  };
  steps = new KeySteps(*window, {head, grid, footer}, {}, std::move(lines));
  // The chooser: Enter adds a line and hands the keys to it; Tab leaves on, Shift+Tab back.
  ui::OnEvent(search, QEvent::KeyPress, [&](QEvent* event) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return) {
      const int row = grid->RowCount();
      grid->SetRowCount(row + 1);
      grid->SetText(row, 0, QStringLiteral("Wu"));
      grid->SetText(row, 2, QStringLiteral("7"));
      grid->SetReadOnly(QRect(0, row, 1, 1), true);
      steps->BackFromChooser(*grid, row, 1);
    } else if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
      steps->BackFromChooser(*grid, -1, key == Qt::Key_Tab ? 1 : -1);
    } else {
      return false;
    }
    return true;
  });
  const auto where = [&]() -> std::string {
    QWidget* focus = QApplication::focusWidget();
    if (!focus) return "(nothing)";
    if (focus == grid || grid->isAncestorOf(focus))
      return "grid:" + std::to_string(grid->CurrentRow()) + "," + std::to_string(grid->CurrentColumn());
    return focus->objectName().toStdString();
  };
  const auto arrive = [&](const std::string& keys, const std::string& place) {
    if (keys == kBackTab) {
      display_->PressKeyWithShift("Tab");
    } else {
      display_->Type(keys);
    }
    return XDisplay::WaitUntil([&] { return where() == place; }, 3);
  };
  ASSERT_TRUE(XDisplay::Present(*window));
  ASSERT_TRUE(XDisplay::WaitUntil([&] { return where() == "单号"; })) << where();

  // No line yet: the step into the grid goes to the chooser.
  EXPECT_TRUE(arrive("\t", "搜索")) << where();
  EXPECT_EQ(offered, 1);
  // The chosen line takes the keys at its first editable cell; past it the chooser again.
  EXPECT_TRUE(arrive("\n", "grid:1,1")) << where();
  EXPECT_TRUE(arrive("5\n", "搜索")) << where();
  EXPECT_EQ(offered, 2);
  EXPECT_EQ(grid->Text(1, 1), QStringLiteral("5"));
  // Back from the chooser into the last line; on from it past the grid.
  EXPECT_TRUE(arrive(kBackTab, "grid:1,1")) << where();
  EXPECT_TRUE(arrive("\n", "搜索")) << where();
  EXPECT_TRUE(arrive("\t", "摘要")) << where();
  // Shift+Tab into the grid from behind: its last line, not the chooser.
  EXPECT_TRUE(arrive(kBackTab, "grid:1,1")) << where();
  EXPECT_EQ(offered, 3);
  EXPECT_EQ(grid->RowCount(), 2);
  window->Destroy();
}

}  // namespace
}  // namespace vz
