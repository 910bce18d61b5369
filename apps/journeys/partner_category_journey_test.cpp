// Partner categories given with the mouse, as an operator clicks them on a real display: the partner list
// from the base-data menu, a partner's editor opened by a double-click on its row, its category ticked by
// a click on the drawn box of the 单位分类 tree and saved; then the import wizard from the system menu,
// the partner kind ticked in its list, a workbook of partners chosen through 浏览, paired by equal names
// and imported with a category ticked by a click on the box of its 单位类别 tree. The stored partners
// carry the categories.
#include <QComboBox>
#include <QLineEdit>

#include "apps/journeys/journey_display.h"
#include "client/sheets/testing/workbook_fixtures.h"
#include "client/shell/main_window.h"
#include "client/stock/partner_list_window.h"
#include "platform/ui/grid.h"
#include "platform/ui/testing/ui_testing.h"
#include "platform/ui/tree_view.h"
#include "platform/ui/window.h"

namespace vz {
namespace {

using testing_support::XDisplay;

class PartnerCategoryJourney : public testing_support::JourneyTest {
 protected:
  static void SetUpTestSuite() {
    JourneyTest::SetUpTestSuite();
    SeedCompanyDatabase(
        {"insert into khlbsj (ID, MC, XMBH, FXMBH, PX) values (12, 'Dealers', 12, '-1', 1), "
         "(13, 'Makers', 13, '-1', 2)",
         "insert into khsj (ID, BH, MC, KFBZ, XS, MDID, LBBM, LBMC) values (7502, 'DW-0001', 'Acme Parts', "
         "'真', '假', '1', '000000-1#', '所有分类#')"});
  }

  // The first column of the grid holding that text in a row; -1 when none does.
  static int ColumnHolding(const ui::Grid& grid, const QString& text) {
    for (int column = 0; column < grid.ColumnCount(); ++column)
      if (RowHolding(grid, column, text) > 0) return column;
    return -1;
  }
};

TEST_F(PartnerCategoryJourney, ACategoryTickedByAClickOnItsBoxIsStoredByTheEditorAndTheImport) {
  // The editor: from the partner list, the category ticked on its drawn box.
  ChooseMenuItem(QStringLiteral("&D 基础数据"), QStringLiteral("单位信息"));
  ASSERT_TRUE(XDisplay::WaitUntil([&] { return Main().findChild<PartnerListWindow*>() != nullptr; }))
      << "the partner list did not open as a tab";
  auto& partners = *Main().findChild<PartnerListWindow*>();
  auto& list = *partners.Find<ui::Grid>(QStringLiteral("高级表格1"));
  // The list opens on the first category; the partner is filed under none yet.
  ClickTreeItem(*partners.Find<ui::TreeView>(QStringLiteral("单位树型框")), QStringLiteral("所有分类"));
  ASSERT_TRUE(XDisplay::WaitUntil([&] { return ColumnHolding(list, QStringLiteral("Acme Parts")) >= 0; }))
      << "the list does not show the partner";
  dialogs.ModalWindow(QStringLiteral("单位信息编辑"), [](ui::Window& editor) {
    Present(editor);
    auto& tree = *editor.Find<ui::TreeView>(QStringLiteral("树型框1"));
    ClickTreeCheckBox(tree, QStringLiteral("Dealers"));
    EXPECT_EQ(tree.findItems(QStringLiteral("Dealers"), Qt::MatchExactly | Qt::MatchRecursive)
                  .first()
                  ->checkState(0),
              Qt::Checked)
        << "a click on the drawn box left it clear";
    ClickNamedToClose(editor, QStringLiteral("单位保存按钮"));
  });
  const int name = ColumnHolding(list, QStringLiteral("Acme Parts"));
  DoubleClickCell(list, RowHolding(list, name, QStringLiteral("Acme Parts")), name);
  EXPECT_EQ(dialogs.Pending(), 0);
  // The ticked category in front of the one the partner had.
  EXPECT_EQ(Stored("select concat(LBBM, '|', LBMC) from khsj where ID=7502"),
            "00000012#000000-1#|Dealers#所有分类#");

  // The import: a workbook of two partners, the category ticked on its drawn box.
  const std::string workbook = (folder_.path() / "partners.xlsx").string();
  ASSERT_EQ(
      testing::WriteXlsxFixture(
          workbook, {testing::FixtureSheet{"Sheet1", {{"单位名称"}, {"Beta Shop"}, {"Gamma Shop"}}, {}}}),
      "");
  dialogs.ModalWindow(QStringLiteral("导入操作向导"), [&](ui::Window& wizard) {
    Present(wizard);
    ClickTreeCheckBox(*wizard.Find<ui::ListView>(QStringLiteral("超级列表框类别")),
                      QStringLiteral("往来单位"));
    dialogs.OpenFile(QString::fromStdString(workbook));
    ClickNamed(wizard, QStringLiteral("按钮浏览"));
    ASSERT_EQ(wizard.Find<QLineEdit>(QStringLiteral("编辑框文件名"))->text().toStdString(), workbook);
    ClickNamed(wizard, QStringLiteral("按钮下一步"));
    ASSERT_TRUE(wizard.Find<QWidget>(QStringLiteral("按钮导入"))->isVisible())
        << "the pairing page did not show";
    dialogs.Message(ui::kAnswerYes);
    ClickNamed(wizard, QStringLiteral("超级按钮同名"));
    ChooseComboItem(*wizard.Find<QComboBox>(QStringLiteral("组合框类别")), QStringLiteral("往来单位"));
    ClickTreeCheckBox(*wizard.Find<ui::TreeView>(QStringLiteral("树型框1")), QStringLiteral("Makers"));
    dialogs.Message(ui::kAnswerOk, QStringLiteral("导入完成"));
    ClickNamedToClose(wizard, QStringLiteral("按钮导入"));
  });
  ChooseMenuItem(QStringLiteral("&F 系统管理 "), QStringLiteral("数据导入(EXCEL)"));
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(
      Stored("select group_concat(concat(MC, ':', LBBM) order by ID separator ';') from khsj where MC like "
             "'% Shop'"),
      "Beta Shop:00000013#;Gamma Shop:00000013#");
}

}  // namespace
}  // namespace vz
