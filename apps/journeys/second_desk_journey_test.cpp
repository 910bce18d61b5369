// Two desks on one host working on the partner list: the first on the display (the list opened from
// the base-data menu, a partner's editor opened by a double-click), the second another session with
// its own program folder whose operator adds a partner and changes a phone meanwhile. The first desk
// finds the added partner with its search, and its save keeps the phone the second desk changed while
// its editor was open.
#include <QTreeWidget>

#include "apps/journeys/journey_display.h"
#include "client/documents/table_gateway.h"
#include "client/forms/field_panel.h"
#include "client/shell/login_controller.h"
#include "client/shell/main_window.h"
#include "client/stock/partner_edit_controller.h"
#include "client/stock/partner_edit_window.h"
#include "client/stock/partner_list_window.h"
#include "platform/ui/grid.h"

namespace vz {
namespace {

using testing_support::XDisplay;

class SecondDeskJourney : public testing_support::JourneyTest {
 protected:
  static void SetUpTestSuite() {
    JourneyTest::SetUpTestSuite();
    SeedCompanyDatabase(
        {"insert into khsj (BH, MC, GDDH, LXDZ, XS, KFBZ, LBBM) values ('DW-0001', "
         "'Alpha Co', '02155500001', 'Old Road', '假', '真', '')"});
  }
};

TEST_F(SecondDeskJourney, EachDeskSeesTheOthersPartnerAndKeepsTheOthersChange) {
  testing_support::DeskFolder second_folder("second");
  second_folder.NameHost(host_->port());
  std::unique_ptr<DeskSession> second = testing_support::MakeSession(second_folder, *host_);
  {
    LoginController login(*second);
    ASSERT_TRUE(login.Connect());
    ASSERT_TRUE(login.LogIn("000", "946").logged_in) << second->data_client().GetLastError();
  }
  TableGateway second_gateway(second->data_client());
  PartnerEditController second_editor(second->data_service(), second_gateway, second->store_id);

  ChooseMenuItem(QStringLiteral("&D 基础数据"), QStringLiteral("单位信息"));
  auto* list = Main().findChild<ui::Grid*>(QStringLiteral("高级表格1"));
  ASSERT_NE(list, nullptr) << "the partner list did not open as a tab";
  const int name = ColumnTitled(*list, QStringLiteral("单位名称"));
  const int phone = ColumnTitled(*list, QStringLiteral("电话"));
  PartnerListWindow& partners = *PartnerListWindow::Instance();
  ClickTreeItem(*partners.Find<QTreeWidget>(QStringLiteral("单位树型框")), QStringLiteral("所有分类"));
  ASSERT_TRUE(XDisplay::WaitUntil([&] { return RowHolding(*list, name, QStringLiteral("Alpha Co")) > 0; }));
  EXPECT_LT(RowHolding(*list, name, QStringLiteral("Beta Co")), 0);

  // The second desk adds a partner; the first finds it with its search button.
  Row beta = second_editor.OpeningRecord("", Row());
  beta.Set("MC", "Beta Co");
  beta.Set("GDDH", "13900000002");
  beta.Set("KFBZ", "真");
  ASSERT_EQ(second_editor.Save(beta, "", Row()), "");
  ClickNamed(partners, QStringLiteral("客户查找"));
  ASSERT_TRUE(XDisplay::WaitUntil([&] { return RowHolding(*list, name, QStringLiteral("Beta Co")) > 0; }))
      << "the search did not list the other desk's partner";

  // While the first desk's editor is open on Alpha, the second desk changes Alpha's phone.
  const std::string alpha = Stored("select ID from khsj where MC='Alpha Co'");
  dialogs.ModalWindow(QStringLiteral("单位信息编辑"), [&](ui::Window& window) {
    auto& editor = static_cast<PartnerEditWindow&>(window);
    Present(editor);
    EXPECT_EQ(editor.Panel().GetFieldValue(editor.Panel().FindField("GDDH")), "02155500001");
    Row shown = second_editor.OpeningRecord(alpha, Row());
    Row changed = shown;
    changed.Set("GDDH", "13900000009");
    EXPECT_EQ(second_editor.Save(changed, alpha, shown), "");
    TypeIntoField(editor.Panel(), "LXDZ", "New Road");
    ClickNamedToClose(editor, QStringLiteral("单位保存按钮"));
  });
  DoubleClickCell(*list, RowHolding(*list, name, QStringLiteral("Alpha Co")), name);
  EXPECT_EQ(dialogs.Pending(), 0);

  EXPECT_EQ(Stored("select LXDZ from khsj where ID=" + alpha), "New Road");
  EXPECT_EQ(Stored("select GDDH from khsj where ID=" + alpha), "13900000009")
      << "the first desk's save wrote back the phone it had been shown";
  EXPECT_EQ(list->Text(RowHolding(*list, name, QStringLiteral("Alpha Co")), phone).toStdString(),
            "13900000009")
      << "the list shows the stored partner";
  second->data_client().Disconnect();
}

}  // namespace
}  // namespace vz
