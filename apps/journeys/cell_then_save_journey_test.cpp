// A purchase (进货单) whose last typing is still in a line cell's editor when 保存 is pressed, as an
// operator types it on a real display: a part code into the 编号 of a new line (of the first line, or
// of the empty line after a finished one), a quantity, a price, the line's last cell; then a click on
// 保存 with the mouse while the cell's editor is open, the button let go at once, as a quick finger
// lets go while the desk still handles the press. Leaving the cell commits it, and a code's commit
// asks the host for the part: the release comes while that answer is awaited. One click stores the
// purchase with what the cells show.
#include <QApplication>

#include <functional>
#include <string>

#include "apps/journeys/journey_display.h"
#include "client/forms/field_panel.h"
#include "client/shell/drop_down_popup_window.h"
#include "client/stock/goods_document_window.h"
#include "common/text.h"
#include "platform/ui/controls.h"
#include "platform/ui/grid.h"

namespace vz {
namespace {

using testing_support::XDisplay;

// How the lines are typed, the last cell left with its editor open, and what one press of the save
// stores: the lines, or the save's refusal told.
struct LinesCase {
  const char* name;
  std::function<void(ui::Grid&)> typed;
  const char* stored;
  const char* refusal = nullptr;
};

class CellThenSaveJourney : public testing_support::JourneyTest {
 public:
  // A click on the cell and the text typed into its editor, which stays open.
  static void TypeLeavingEditorOpen(ui::Grid& lines, int row, const QString& title, const std::string& text) {
    const int column = ColumnTitled(lines, title);
    ASSERT_GT(column, 0) << title.toStdString();
    ClickCell(lines, row, column);
    Display().Type(text);
  }

  // Line 1 as FAN-7, 2 × 10, each cell left by Enter.
  static void FirstLineFinished(ui::Grid& lines) {
    TypeIntoCell(lines, 1, ColumnTitled(lines, QStringLiteral("编号")), "FAN-7");
    ASSERT_EQ(lines.Text(1, ColumnTitled(lines, QStringLiteral("货品名称"))), QStringLiteral("Fan motor"));
    TypeIntoCell(lines, 1, ColumnTitled(lines, QStringLiteral("数量")), "2");
    TypeIntoCell(lines, 1, ColumnTitled(lines, QStringLiteral("单价")), "10");
  }

 protected:
  static void SetUpTestSuite() {
    JourneyTest::SetUpTestSuite();
    SeedCompanyDatabase(
        {"insert into kfsj (ID, BH, MC, SX1, SX2, XS) values (9201, 'K01', 'Main store', '0', '0', '假')",
         "insert into khsj (ID, BH, MC, KFBZ, CJBZ, XS, LBBM, YE, MDID) select 9202, 'DW-9202', 'Bolt', "
         "'真', '真', '假', '', 0, MDID from ygsj where BH='000'",
         "insert into pjsj (ID, BH, MC, JHJ, XS) values (9204, 'FAN-7', 'Fan motor', '10', '假')",
         "insert into pjsj (ID, BH, MC, JHJ, XS) values (9206, 'FAN-8', 'Fan blade', '3', '假')",
         "insert into ygsj (ID, BH, MC, XS, YWY, MM) values (9205, '301', 'Li Si', '假', '真', '1')"});
  }

  // The 保存 button of the window's strip.
  static QWidget* SaveButton(ui::Window& window) {
    for (ui::Button* button : window.findChildren<ui::Button*>())
      if (ui::Tag(button) == QStringLiteral("save") && button->isVisible()) return button;
    return nullptr;
  }

  // A purchase from Bolt into the main store, its lines typed as the case says (the last cell left
  // with its editor open), then 保存 pressed once by `press_save`. Answers the stored lines, each as
  // "code:quantity:price:remark", or "" when nothing was stored.
  std::string PurchaseSavedOnce(const LinesCase& lines_case,
                                const std::function<void(GoodsDocumentWindow&)>& press_save) {
    std::string document_id;
    dialogs.ModalWindow(QStringLiteral("单据"), [&](ui::Window& window) {
      auto& purchase = static_cast<GoodsDocumentWindow&>(window);
      Present(purchase);
      FieldPanel& head = purchase.HeadPanel();
      ClickField(head, "DWID");
      Display().Type("Bolt\n");
      ClickDropDownItem(QStringLiteral("Bolt"));
      ClickFieldButton(head, "KFID");
      ClickDropDownItem(QStringLiteral("Main store"));
      ClickFieldButton(head, "YGID");
      ClickDropDownItem(QStringLiteral("Li Si"));
      auto& lines = *purchase.Find<ui::Grid>(QStringLiteral("高级表格配件"));
      lines_case.typed(lines);
      if (HasFatalFailure()) return;
      ASSERT_NE(QApplication::focusWidget(), nullptr);
      ASSERT_TRUE(lines.isAncestorOf(QApplication::focusWidget())) << "no cell editor is open";
      if (lines_case.refusal) dialogs.Message(ui::kAnswerOk, QString::fromUtf8(lines_case.refusal));
      press_save(purchase);
      XDisplay::WaitUntil(
          [&] {
            return LeadingInteger(purchase.DocumentId()) > 0 ||
                   (lines_case.refusal && dialogs.Pending() == 0);
          },
          3);
      EXPECT_EQ(dialogs.Pending(), 0) << "the save was not refused";
      document_id = purchase.DocumentId();
      purchase.Close();
    });
    ChooseMenuItem(QStringLiteral("&C 备件业务"), QStringLiteral("进货单"));
    EXPECT_EQ(dialogs.Pending(), 0);
    if (LeadingInteger(document_id) <= 0) return "";
    return Stored(
        "select group_concat(concat(p.BH, ':', m.SL + 0, ':', m.DJ + 0, ':', m.SM) order by m.ID "
        "separator ' ') from wxmx m join pjsj p on p.ID = m.PJID where m.DJID = " +
        document_id);
  }

  static void QuickClickSave(GoodsDocumentWindow& purchase) { Display().QuickClick(SaveButton(purchase)); }
};

const LinesCase kCodeOfTheFirstLine = {"the code of the first line, a price of none",
                                       [](ui::Grid& lines) {
                                         CellThenSaveJourney::TypeLeavingEditorOpen(
                                             lines, 1, QStringLiteral("编号"), "FAN-7");
                                       },
                                       "", "此类单据明细合计不能为零！"};
const LinesCase kCodeOfTheNextLine = {"the code of the empty line after a finished one",
                                      [](ui::Grid& lines) {
                                        CellThenSaveJourney::FirstLineFinished(lines);
                                        CellThenSaveJourney::TypeLeavingEditorOpen(
                                            lines, 2, QStringLiteral("编号"), "FAN-8");
                                      },
                                      "FAN-7:2:10: FAN-8:1:0:"};
const LinesCase kQuantity = {"a quantity",
                             [](ui::Grid& lines) {
                               CellThenSaveJourney::FirstLineFinished(lines);
                               CellThenSaveJourney::TypeLeavingEditorOpen(lines, 1, QStringLiteral("数量"),
                                                                          "3");
                             },
                             "FAN-7:3:10:"};
const LinesCase kPrice = {"a price",
                          [](ui::Grid& lines) {
                            CellThenSaveJourney::FirstLineFinished(lines);
                            CellThenSaveJourney::TypeLeavingEditorOpen(lines, 1, QStringLiteral("单价"),
                                                                       "12");
                          },
                          "FAN-7:2:12:"};
const LinesCase kLastCell = {"the last cell of the last line",
                             [](ui::Grid& lines) {
                               CellThenSaveJourney::FirstLineFinished(lines);
                               CellThenSaveJourney::TypeLeavingEditorOpen(
                                   lines, 1, lines.Text(0, lines.ColumnCount() - 2), "left");
                             },
                             "FAN-7:2:10:left"};

TEST_F(CellThenSaveJourney, OneQuickClickOnSaveWhileALineCellIsBeingTypedSaves) {
  for (const LinesCase& c : {kCodeOfTheFirstLine, kCodeOfTheNextLine, kQuantity, kPrice, kLastCell}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PurchaseSavedOnce(c, &QuickClickSave), c.stored);
    if (HasFatalFailure()) return;
  }
}

// Ctrl+S, the save's key, pressed in the cell's editor: the cell's text is saved as the click saves it.
TEST_F(CellThenSaveJourney, TheSaveKeyInALineCellsEditorSavesWhatTheCellShows) {
  const auto save_key = [](GoodsDocumentWindow&) { Display().PressKeyWithControl("s"); };
  for (const LinesCase& c : {kCodeOfTheNextLine, kPrice}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PurchaseSavedOnce(c, save_key), c.stored);
    if (HasFatalFailure()) return;
  }
}

}  // namespace
}  // namespace vz
