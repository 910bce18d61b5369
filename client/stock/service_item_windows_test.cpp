// The service items offscreen against the built host and a fresh company database: the soft delete
// and "含停用", the editor's own checks, and the rows a save writes back into the open list.
#include "client/stock/service_item_windows.h"

#include <QCheckBox>
#include <QComboBox>

#include "client/shell/module_registry.h"
#include "client/stock/catalog_test_support.h"
#include "platform/ui/bars.h"

namespace vz {
namespace {

using ui::kAnswerNo;
using ui::kAnswerOk;
using ui::kAnswerYes;

const QString kServiceItemEditor = QStringLiteral("服务项目编辑");

// The tests expect the seeded rows, not what another test wrote: one renames item 8501, yet a
// later one expects its seeded name.
class ServiceItemTest : public CatalogWindowTest {
 protected:
  static void SetUpTestSuite() {
    CatalogWindowTest::SetUpTestSuite();
    // Only 8501 has a brand and a category, so the other rows show empty names. 'FW_3' contains a
    // real underscore for the literal search, and the proposed codes continue from it with FW_4.
    SeedCompanyDatabase({
        "insert into dqpp (ID, BH, MC) values (8401, 'P001', '海尔')",
        "insert into dqlb (ID, BH, MC) values (8402, 'L001', '空调')",
        "insert into fwxm (ID, BH, MC, JE, FWTC, PPID, LBID, BZ, XS) values "
        "(8501, 'FW001', '上门费', '30', '10', '8401', '8402', '', '假'), "
        "(8502, 'FW002', '加氟', '120', '40', '', '', '', '假'), "
        "(8503, 'FW_3', '清洗', '80', '20', '', '', '', '假')",
    });
  }

  ServiceItemListWindow* OpenList() {
    auto* window = new ServiceItemListWindow();
    window->Show();
    return window;
  }
  static ui::Grid& GridOf(ServiceItemListWindow& window) {
    return *window.Find<ui::Grid>(QStringLiteral("高级表格1"));
  }
  // Presses a button by its position, with the kCatalog constants. The toolbar is found by the
  // name the list gives it.
  static void Press(ServiceItemListWindow& window, int position) {
    window.Find<ui::ToolBar>(QStringLiteral("工具条_员工"))->Press(position);
  }
};

TEST_F(ServiceItemTest, DeleteHidesTheItemUntilOutOfUseItemsAreAskedFor) {
  auto* window = OpenList();
  ui::Grid& grid = GridOf(*window);
  // The list is filled on opening, in ID order. Column leaves out the title row; column 1 is the
  // code, 2 the name and 4 the brand.
  EXPECT_EQ(Column(grid, 2), (QStringList{"上门费", "加氟", "清洗"}));
  EXPECT_EQ(Column(grid, 4), (QStringList{"海尔", "", ""}));
  // The typed code is matched literally: "_" is no wildcard.
  ASSERT_TRUE(Type(window, QStringLiteral("编号编辑框"), QStringLiteral("FW_")));
  ASSERT_TRUE(Click(window, QStringLiteral("搜索")));
  // As a wildcard, "_" would also have matched FW001 and FW002.
  EXPECT_EQ(Column(grid, 1), (QStringList{"FW_3"}));
  ASSERT_TRUE(Type(window, QStringLiteral("编号编辑框"), QString()));
  ASSERT_TRUE(Click(window, QStringLiteral("搜索")));

  // Row 0 is the titles, so row 2 is the second item, 加氟.
  ASSERT_TRUE(ClickCell(grid, 2, 2));
  // The answers are used in order: No for the first press, which leaves the list alone, and Yes
  // for the second.
  dialogs.Message(kAnswerNo, QStringLiteral("是否确认删除数据？")).Message(kAnswerYes);
  Press(*window, kCatalogDeleteButton);
  // The title row and all three items.
  EXPECT_EQ(grid.RowCount(), 4);
  Press(*window, kCatalogDeleteButton);
  EXPECT_EQ(Column(grid, 2), (QStringList{"上门费", "清洗"}));
  // The row has left the list, but the record is still in the table, marked out of use.
  EXPECT_EQ(First("select XS from fwxm where ID=8502").Get("XS"), "真");

  ASSERT_TRUE(Click(window, QStringLiteral("含停用")));
  ASSERT_TRUE(Click(window, QStringLiteral("搜索")));
  // A new search restores the ID order, so 加氟 is in row 2 again for the clicks below.
  EXPECT_EQ(Column(grid, 2), (QStringList{"上门费", "加氟", "清洗"}));
  ASSERT_TRUE(ClickCell(grid, 2, 2));
  // Queued before the double click that opens the editor, because the modal window holds up the
  // test until it closes.
  dialogs.ModalWindow(kServiceItemEditor, [](ui::Window& editor) {
    EXPECT_TRUE(editor.Find<QCheckBox>(QStringLiteral("选择框1"))->isChecked());
    EXPECT_EQ(TextOf(&editor, QStringLiteral("编辑框服务费")), QStringLiteral("120"));
    EXPECT_TRUE(Click(&editor, QStringLiteral("取消")));
  });
  ASSERT_TRUE(DoubleClickCell(grid, 2, 2));
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_TRUE(window->Close());
}

TEST_F(ServiceItemTest, TheEditorRefusesAnEmptyNameAndACodeAnotherItemHas) {
  auto* window = OpenList();
  ui::Grid& grid = GridOf(*window);
  // One opening of the editor covers all these steps: a refusal leaves it open, and "保存新增" starts
  // a new form in the same window.
  dialogs.ModalWindow(kServiceItemEditor, [this](ui::Window& editor) {
    // The proposal keeps the "FW_" of FW_3 and raises its number.
    EXPECT_EQ(TextOf(&editor, QStringLiteral("编辑框编号")), QStringLiteral("FW_4"));
    dialogs.Message(kAnswerOk, QStringLiteral("名称信息不能空！"));
    EXPECT_TRUE(Click(&editor, QStringLiteral("保存")));
    EXPECT_TRUE(Type(&editor, QStringLiteral("编辑框名称"), QStringLiteral("移机")));
    // FW001 belongs to 8501. The name is filled by now, so the save gets past the name check and
    // is refused for the code.
    EXPECT_TRUE(Type(&editor, QStringLiteral("编辑框编号"), QStringLiteral("FW001")));
    dialogs.Message(kAnswerOk, QStringLiteral("编号不能重复，请修改！"));
    EXPECT_TRUE(Click(&editor, QStringLiteral("保存")));
    // An empty code counts too: the first item without one goes in, the second is refused.
    EXPECT_TRUE(Type(&editor, QStringLiteral("编辑框编号"), QString()));
    // Full-width digits are read as a number, and it is the number that gets stored.
    EXPECT_TRUE(Type(&editor, QStringLiteral("编辑框服务费"), QStringLiteral("１２")));
    EXPECT_TRUE(Click(&editor, QStringLiteral("保存新增")));
    EXPECT_TRUE(Type(&editor, QStringLiteral("编辑框名称"), QStringLiteral("拆机")));
    // The new form has its own proposed code, so it must be emptied again to clash with 移机, saved
    // without one.
    EXPECT_TRUE(Type(&editor, QStringLiteral("编辑框编号"), QString()));
    dialogs.Message(kAnswerOk, QStringLiteral("编号不能重复，请修改！"));
    EXPECT_TRUE(Click(&editor, QStringLiteral("保存")));
    EXPECT_TRUE(Click(&editor, QStringLiteral("取消")));
  });
  Press(*window, kCatalogNewButton);
  EXPECT_EQ(First("select JE from fwxm where MC='移机' and BH=''").Get("JE"), "12")
      << "stored as the number read";
  // The refused item was never inserted, and the cancel stores nothing.
  EXPECT_EQ(Count("select ID from fwxm where MC='拆机'"), 0);

  // An item keeps its own code on update.
  ASSERT_TRUE(ClickCell(grid, 2, 2));
  // 移机 was put on top in row 1 and moved FW001 down to row 2. The assert stops the test before it
  // edits another item.
  ASSERT_EQ(grid.Text(2, 1), QStringLiteral("FW001"));
  dialogs.ModalWindow(kServiceItemEditor, [](ui::Window& editor) {
    EXPECT_TRUE(Type(&editor, QStringLiteral("编辑框名称"), QStringLiteral("上门服务费")));
    // The search for the same code leaves out the item's own ID, so FW001 does not clash with
    // itself.
    EXPECT_TRUE(Click(&editor, QStringLiteral("保存")));
  });
  Press(*window, kCatalogEditButton);
  EXPECT_EQ(First("select MC from fwxm where ID=8501").Get("MC"), "上门服务费");
  EXPECT_EQ(grid.Text(2, 2), QStringLiteral("上门服务费"));
  EXPECT_EQ(grid.Text(2, 4), QStringLiteral("海尔")) << "the rewritten row keeps its brand name";
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_TRUE(window->Close());
}

TEST_F(ServiceItemTest, EachSaveOfANewItemPutsItsRowOnTopOfTheOpenList) {
  auto* window = OpenList();
  ui::Grid& grid = GridOf(*window);
  // Three items are saved in one opening. Each "保存新增" clears the ID parameter, so each save counts
  // as a new item and goes in at the top.
  dialogs.ModalWindow(kServiceItemEditor, [](ui::Window& editor) {
    QStringList codes;
    for (const char* name : {"一号", "二号", "三号"}) {
      codes << *TextOf(&editor, QStringLiteral("编辑框编号"));
      EXPECT_TRUE(Type(&editor, QStringLiteral("编辑框名称"), QString::fromUtf8(name)));
      // The new form resets the brand, so it is chosen again in each round.
      EXPECT_TRUE(Choose(&editor, QStringLiteral("组合框1"), QStringLiteral("海尔")));
      EXPECT_TRUE(Click(&editor, QStringLiteral("保存新增")));
      // One more than the single seeded brand; a second filling would raise the count.
      EXPECT_EQ(editor.Find<QComboBox>(QStringLiteral("组合框1"))->count(), 2) << "the list is filled once";
    }
    // Each proposal already takes the save before it into account: FW_3 is seeded, then come FW_4,
    // FW_5 and FW_6.
    EXPECT_EQ(codes, (QStringList{"FW_4", "FW_5", "FW_6"}));
    EXPECT_TRUE(Click(&editor, QStringLiteral("取消")));
  });
  Press(*window, kCatalogNewButton);
  // The last save is on top, and 上门费 has moved from row 1 to row 4.
  EXPECT_EQ(Column(grid, 2).mid(0, 4), (QStringList{"三号", "二号", "一号", "上门费"}));
  // The editor saves only the brand's ID; the names come from reading each saved item back.
  EXPECT_EQ(Column(grid, 4).mid(0, 3), (QStringList{"海尔", "海尔", "海尔"}));
  // The three new items and the seeded 8501.
  EXPECT_EQ(Count("select ID from fwxm where PPID='8401'"), 4);

  // Opened from the picker, with the list closed, a save changes only the table.
  EXPECT_TRUE(window->Close());
  dialogs.ModalWindow(kServiceItemEditor, [](ui::Window& editor) {
    EXPECT_TRUE(Type(&editor, QStringLiteral("编辑框名称"), QStringLiteral("四号")));
    EXPECT_TRUE(Click(&editor, QStringLiteral("保存")));
  });
  // The test sets the parameter itself, since no list does it now; it must be empty before the
  // window opens, or an old ID would be edited.
  SetWindowParam(kServiceItemEditIdParam, "");
  // With the list closed, ServiceItemListWindow::Open returns null and the save skips the row
  // update.
  ASSERT_TRUE(OpenMenuWindow(kServiceItemEditWindow));
  EXPECT_EQ(Count("select ID from fwxm where MC='四号'"), 1);
  EXPECT_EQ(dialogs.Pending(), 0);
}

// Commissions are summed from the charge and the commission: "1,200" would pay 1. What is no number is
// refused naming its field and nothing is stored; what an older version stored and the operator left
// stays as it is.
TEST_F(ServiceItemTest, AChargeOrCommissionThatIsNoNumberIsRefusedNamingItsField) {
  // Inserted here and not with the suite's rows, because a fourth item would change the lists the
  // other tests expect.
  SeedCompanyDatabase(
      {"insert into fwxm (ID, BH, MC, JE, FWTC, XS) values (8504, 'FW_OLD', '旧项', '50元', '5', '假')"});
  // "1O" ends in the letter O, not a zero. The cases cover a separator, a trailing unit, a letter
  // among digits and leading letters.
  const struct {
    const char* box;
    const char* typed;
    const char* refusal;
  } cases[] = {
      {"编辑框服务费", "1,200", "服务费用要为数字！"},
      {"编辑框服务费", "12元", "服务费用要为数字！"},
      {"编辑框提成", "1O", "员工提成要为数字！"},
      {"编辑框提成", "abc12", "员工提成要为数字！"},
  };
  for (const auto& c : cases) {
    dialogs.ModalWindow(kServiceItemEditor, [&](ui::Window& editor) {
      // The name is checked before the amounts, so it is filled to let the save reach the amount.
      EXPECT_TRUE(Type(&editor, QStringLiteral("编辑框名称"), QStringLiteral("拒收项")));
      EXPECT_TRUE(Type(&editor, QString::fromUtf8(c.box), QString::fromUtf8(c.typed)));
      dialogs.Message(kAnswerOk, QString::fromUtf8(c.refusal));
      EXPECT_TRUE(Click(&editor, QStringLiteral("保存")));
      // A successful save would have closed the window.
      EXPECT_FALSE(editor.IsFinished()) << c.typed;
      EXPECT_EQ(TextOf(&editor, QString::fromUtf8(c.box)), QString::fromUtf8(c.typed))
          << "the typed text stays";
      EXPECT_TRUE(Click(&editor, QStringLiteral("取消")));
    });
    SetWindowParam(kServiceItemEditIdParam, "");
    ASSERT_TRUE(OpenMenuWindow(kServiceItemEditWindow));
    // The steps refer to this round's case, so they must have run before the next round begins.
    EXPECT_EQ(dialogs.Pending(), 0) << c.typed;
    EXPECT_EQ(Count("select ID from fwxm where MC='拒收项'"), 0) << c.typed;
  }

  // The stored "50元" left as it is saves; changed to a full-width number it is stored as that number.
  dialogs.ModalWindow(kServiceItemEditor, [](ui::Window& editor) {
    // Only the name changes. "50元" equals the text read at opening, so it is neither checked nor
    // rewritten.
    EXPECT_TRUE(Type(&editor, QStringLiteral("编辑框名称"), QStringLiteral("旧项改")));
    EXPECT_TRUE(Click(&editor, QStringLiteral("保存")));
  });
  SetWindowParam(kServiceItemEditIdParam, "8504");
  ASSERT_TRUE(OpenMenuWindow(kServiceItemEditWindow));
  // One joined text compares the three columns at once.
  EXPECT_EQ(First("select concat(MC, '|', JE, '|', FWTC) as v from fwxm where ID=8504").Get("v"),
            "旧项改|50元|5");
  dialogs.ModalWindow(kServiceItemEditor, [](ui::Window& editor) {
    // A leading full-width space is dropped and full-width digits are read, giving 60; the
    // full-width point in the commission gives 12.5.
    EXPECT_TRUE(Type(&editor, QStringLiteral("编辑框服务费"), QStringLiteral("　６０")));
    EXPECT_TRUE(Type(&editor, QStringLiteral("编辑框提成"), QStringLiteral("１２．５")));
    EXPECT_TRUE(Click(&editor, QStringLiteral("保存")));
  });
  // The parameter still holds 8504: "保存" closes the editor without clearing it, unlike "保存新增".
  ASSERT_TRUE(OpenMenuWindow(kServiceItemEditWindow));
  EXPECT_EQ(First("select concat(JE, '|', FWTC) as v from fwxm where ID=8504").Get("v"), "60|12.5");
  EXPECT_EQ(dialogs.Pending(), 0);
}

}  // namespace
}  // namespace vz
