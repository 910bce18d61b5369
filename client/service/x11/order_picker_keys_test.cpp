// The work-order picker on a real X server (Xvfb), driven by keys and clicks through XTEST as an
// operator's keyboard and mouse drive it: text typed into a search field and "搜索" clicked lists the
// orders that hold it in that column, and a double-click on a listed row picks it and closes the picker.
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include "client/service/order_picker_window.h"
#include "client/shell/module_registry.h"
#include "client/shell/order_picker_params.h"
#include "client/shell/testing/desk_display.h"
#include "platform/ui/grid.h"

namespace vz {
namespace {

using testing_support::XDisplay;

class OrderPickerKeysTest : public testing_support::DeskDisplayTest {
 protected:
  static void SetUpTestSuite() {
    DeskDisplayTest::SetUpTestSuite();
    // Two customers' orders, in warranty (the first search's default), finished today.
    SeedCompanyDatabase(
        {"insert into wxsj (ID, KID, BH, KHXM, DQXH, CPBH, BX, HHZT, WGRQ) values "
         "(5101, '1', 'WX5101', 'Kettle Wu', 'KFR-35', 'CP-77', '保内', '已完工', now()), "
         "(5102, '1', 'WX5102', 'Toaster Li', 'XQG-70', '', '保内', '已完工', now()), "
         "(5103, '1', 'WX5103', 'Kettle Wu', 'KFR-26', '', '保内', '已完工', now())"});
  }

  void TearDown() override {
    if (picker_ && !picker_->IsFinished()) picker_->Destroy();
    DeskDisplayTest::TearDown();
  }

  static ui::Grid& Grid(OrderPickerWindow& window) {
    return *window.Find<ui::Grid>(QStringLiteral("高级表格1"));
  }
  // The listed order IDs, top to bottom.
  static std::vector<std::string> Listed(OrderPickerWindow& window) {
    std::vector<std::string> ids;
    for (int row = 1; row < Grid(window).RowCount(); ++row)
      ids.push_back(Grid(window).Text(row, 13).toStdString());
    return ids;
  }
  QPointer<OrderPickerWindow> picker_;
};

TEST_F(OrderPickerKeysTest, TypedSearchFieldsFilterTheListAndADoubleClickedRowIsPicked) {
  SetWindowParam(kOrderPickerResultParam, "");
  picker_ = new OrderPickerWindow();
  picker_->Show();
  ASSERT_TRUE(XDisplay::Present(*picker_)) << "the picker never became active on the display";
  auto* search = picker_->Find<QPushButton>(QStringLiteral("按钮_搜索"));
  const char* const fields[] = {"客户名称编辑框", "型号编辑框", "维修单号编辑框", "厂派编号编辑框"};
  const struct {
    const char* field;
    const char* typed;
    std::vector<std::string> listed;
  } cases[] = {
      {"客户名称编辑框", "kettle", {"5101", "5103"}},  // whatever the case
      {"客户名称编辑框", "Toaster", {"5102"}},        {"型号编辑框", "KFR-", {"5101", "5103"}},
      {"维修单号编辑框", "WX5103", {"5103"}},         {"厂派编号编辑框", "CP-77", {"5101"}},
  };
  for (const auto& c : cases) {
    for (const char* name : fields) picker_->Find<QLineEdit>(QString::fromUtf8(name))->clear();
    auto* field = picker_->Find<QLineEdit>(QString::fromUtf8(c.field));
    display_->Click(field);
    ASSERT_TRUE(field->hasFocus()) << c.field << ": a click puts the keyboard into the field";
    display_->Type(c.typed);
    EXPECT_EQ(field->text().toStdString(), c.typed) << c.field;
    display_->Click(search);
    EXPECT_EQ(Listed(*picker_), c.listed) << c.field << " " << c.typed;
  }

  ASSERT_EQ(Listed(*picker_), std::vector<std::string>{"5101"});
  auto* customer = picker_->Find<QLineEdit>(QStringLiteral("客户名称编辑框"));
  picker_->Find<QLineEdit>(QStringLiteral("厂派编号编辑框"))->clear();
  display_->Click(customer);
  display_->Type("Kettle W");
  display_->Click(search);
  ASSERT_EQ(Listed(*picker_), (std::vector<std::string>{"5101", "5103"}));
  ui::Grid& grid = Grid(*picker_);
  const QModelIndex second = grid.model()->index(2 - grid.TitleRows(), 3);
  grid.scrollTo(second);
  display_->DoubleClick(grid.viewport(), grid.visualRect(second).center());
  EXPECT_EQ(WindowParam(kOrderPickerResultParam), "5103");
  EXPECT_TRUE(XDisplay::WaitUntil([&] { return !picker_ || picker_->IsFinished(); }))
      << "the picker stays open";
}

}  // namespace
}  // namespace vz
