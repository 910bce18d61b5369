// The work-order picker on a real X server (Xvfb), driven by keys and clicks through XTEST as an
// operator's keyboard and mouse drive it: a customer typed into the search field and "搜索" clicked
// lists that customer's orders only, and a double-click on a listed row picks it and closes the picker.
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
        {"insert into wxsj (ID, KID, BH, KHXM, BX, HHZT, WGRQ) values "
         "(5101, '1', 'WX5101', 'Kettle Wu', '保内', '已完工', now()), "
         "(5102, '1', 'WX5102', 'Toaster Li', '保内', '已完工', now()), "
         "(5103, '1', 'WX5103', 'Kettle Wu', '保内', '已完工', now())"});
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

TEST_F(OrderPickerKeysTest, ATypedCustomerFiltersTheListAndADoubleClickedRowIsPicked) {
  SetWindowParam(kOrderPickerResultParam, "");
  picker_ = new OrderPickerWindow();
  picker_->Show();
  ASSERT_TRUE(XDisplay::Present(*picker_)) << "the picker never became active on the display";
  auto* customer = picker_->Find<QLineEdit>(QStringLiteral("客户名称编辑框"));
  auto* search = picker_->Find<QPushButton>(QStringLiteral("按钮_搜索"));
  ASSERT_NE(customer, nullptr);

  display_->Click(customer);
  ASSERT_TRUE(customer->hasFocus()) << "a click puts the keyboard into the field";
  display_->Type("kettle");
  EXPECT_EQ(customer->text().toStdString(), "kettle");
  display_->Click(search);
  EXPECT_EQ(Listed(*picker_), (std::vector<std::string>{"5101", "5103"})) << "matched whatever the case";

  // Another customer in the emptied field.
  customer->clear();
  display_->Click(customer);
  display_->Type("Toaster");
  display_->Click(search);
  EXPECT_EQ(Listed(*picker_), std::vector<std::string>{"5102"});

  customer->clear();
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
