// A shipped work order's follow-up visit, saved and then deleted with the mouse on a real X server (Xvfb):
// the visit's result is stored and shown as it was typed, and the order's shipment (state, waybill,
// carrier, way, vehicle, remark) stays as it left: the freight list still shows it shipped with its
// waybill and carrier, 收发货 offers it nothing, and nothing more ships.
#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <string>

#include "client/documents/document_service.h"
#include "client/service/follow_up_visit_controller.h"
#include "client/service/follow_up_visit_window.h"
#include "client/shell/testing/desk_display.h"
#include "client/stock/freight_controller.h"
#include "client/stock/freight_list_window.h"
#include "platform/ui/controls.h"
#include "platform/ui/grid.h"
#include "platform/ui/testing/ui_testing.h"

namespace vz {
namespace {

using testing_support::XDisplay;
using ui::kAnswerOk;
using ui::kAnswerYes;

class ShipmentVisitMouseTest : public testing_support::DeskDisplayTest {
 protected:
  static void SetUpTestSuite() {
    DeskDisplayTest::SetUpTestSuite();
    SeedCompanyDatabase({
        "insert into khsj (ID, BH, MC, WLBZ) values (7901, 'SVC', '客户乙', '假'), (7902, 'SVW', '顺丰速运', "
        "'真')",
        "insert into pjsj (ID, BH, MC, XH) values (7911, 'RL100', '压缩机', 'R1')",
        "insert into pjkc (KFID, PJID, Qty) values ('7921', '7911', 4)",
        // O1: audited, shipped with SF-001 (its line in the shipped form), its shipment a row of its own.
        "insert into wxsj (ID, KID, BH, SH, RQ, DWID, KHXM, FJPH, FJRQ) values (7931, '1', 'O1', '3', NOW(), "
        "'7901', '客户乙', 'SF-001', NOW())",
        "insert into wxmx (ID, DJID, KID, PJID, KFID, SL, XSL, KCSL, XHY) values (7941, 7931, '1', '7911', "
        "'7921', -1, -1, -1, '真')",
        "insert into wxhy (DJID, HFJG, BFHR, HFXS, HFNR, HFSM) values (7931, '2', '7902', '快递', '浙A1', "
        "'易碎')",
    });
  }

  void TearDown() override {
    for (const QPointer<ui::Window>& window : {QPointer<ui::Window>(visit_), QPointer<ui::Window>(list_)})
      if (window && !window->IsFinished()) window->Destroy();
    DeskDisplayTest::TearDown();
  }

  std::string Value(const std::string& sql) { return session_->data_service().SelectRow(sql).Get("v"); }
  std::string Shipment() {
    return Value("select concat_ws('/', HFJG, BFHR, HFXS, HFNR, HFSM) as v from wxhy where DJID = 7931");
  }
  std::string Visit() {
    return Value("select concat_ws('/', HFJG, BFHR, FJPH) as v from wxsj where ID = 7931");
  }

  FollowUpWindow& OpenVisit() {
    SetWindowParam(kFollowUpOrderParam, "7931");
    visit_ = new FollowUpWindow();
    visit_->Show();
    EXPECT_TRUE(XDisplay::Present(*visit_));
    return *visit_;
  }

  // The freight list searched for shipped documents with the mouse; the row of O1 clicked.
  void ExpectListShowsTheShipment() {
    list_ = new FreightListWindow();
    list_->Show();
    ASSERT_TRUE(XDisplay::Present(*list_));
    ASSERT_TRUE(ui::Choose(list_, QStringLiteral("组合框状态"), QStringLiteral("已发货,未签收")));
    display_->Click(list_->Find<QWidget>(QStringLiteral("超级按钮货运搜索")));
    auto& grid = *list_->Find<ui::Grid>(QStringLiteral("高级表格1"));
    int row = -1;
    ASSERT_TRUE(XDisplay::WaitUntil([&] {
      for (int r = 1; r < grid.RowCount(); ++r)
        if (grid.Text(r, 15) == QStringLiteral("7931")) row = r;
      return row > 0;
    })) << "O1 is not listed as shipped";
    EXPECT_EQ(grid.Text(row, 3), QStringLiteral("已发货"));
    EXPECT_EQ(grid.Text(row, 6), QStringLiteral("快递"));
    EXPECT_EQ(grid.Text(row, 7), QStringLiteral("顺丰速运"));
    EXPECT_EQ(grid.Text(row, 9), QStringLiteral("SF-001"));
    grid.SetCurrentCell(row, 1);
    auto* ship = list_->Find<QPushButton>(QStringLiteral("按钮收发货"));
    EXPECT_TRUE(XDisplay::WaitUntil([&] { return !ship->isEnabled(); })) << "收发货 offers the shipped order";
    list_->Destroy();
  }

  QPointer<FollowUpWindow> visit_;
  QPointer<FreightListWindow> list_;
};

TEST_F(ShipmentVisitMouseTest, AVisitSavedAndDeletedWithTheMouseLeavesTheOrdersShipment) {
  DocumentService documents(session_->data_client());
  documents.SetOperator({session_->staff_id, session_->staff_name, session_->store_id});
  FreightController freight(session_->data_service(), documents);

  // The shipment shows no visit: the result is empty and the button saves.
  FollowUpWindow& window = OpenVisit();
  auto* result = window.Find<QComboBox>(QStringLiteral("回访结果组合框1"));
  auto* reached = window.Find<QLineEdit>(QStringLiteral("被回访人编辑框"));
  auto* button = window.Find<QPushButton>(QStringLiteral("保存按钮1"));
  EXPECT_EQ(result->currentText(), QString());
  EXPECT_EQ(reached->text(), QString());
  EXPECT_EQ(button->text(), QStringLiteral("保存"));

  display_->Click(reached);
  ASSERT_TRUE(XDisplay::WaitUntil([&] { return reached->hasFocus(); }));
  display_->Type("Kim");
  display_->Click(result, QPoint(result->width() - 8, result->height() / 2));
  ASSERT_TRUE(XDisplay::WaitUntil([&] { return result->view()->isVisible(); })) << "the list stays shut";
  QAbstractItemView* view = result->view();
  display_->Click(view->viewport(), view->visualRect(result->model()->index(1, 0)).center());
  ASSERT_TRUE(XDisplay::WaitUntil([&] { return result->currentText() == QStringLiteral("满意"); }));
  dialogs.Message(kAnswerOk, QStringLiteral("数据已保存"));
  display_->Click(button);
  ASSERT_TRUE(XDisplay::WaitUntil([&] { return !visit_ || visit_->IsFinished(); }))
      << "the visit is not saved";
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(Visit(), "满意/Kim/SF-001") << "the visit as it was typed";
  EXPECT_EQ(Shipment(), "2/7902/快递/浙A1/易碎");
  ExpectListShowsTheShipment();

  // Opened again it shows the visit as typed and offers only its delete: 删除, 是.
  FollowUpWindow& again = OpenVisit();
  EXPECT_EQ(again.Find<QComboBox>(QStringLiteral("回访结果组合框1"))->currentText(), QStringLiteral("满意"));
  EXPECT_EQ(again.Find<QLineEdit>(QStringLiteral("被回访人编辑框"))->text(), QStringLiteral("Kim"));
  auto* remove = again.Find<QPushButton>(QStringLiteral("保存按钮1"));
  ASSERT_EQ(remove->text(), QStringLiteral("删除"));
  dialogs.Message(kAnswerYes,
                  QString::fromUtf8(kConfirmVisitDeleteText.data(), kConfirmVisitDeleteText.size()));
  display_->Click(remove);
  ASSERT_TRUE(XDisplay::WaitUntil([&] { return !visit_ || visit_->IsFinished(); })) << "the visit stays";
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(Visit(), "/Kim/SF-001");
  EXPECT_EQ(Shipment(), "2/7902/快递/浙A1/易碎") << "the shipment, waybill and carrier as they left";
  EXPECT_EQ(freight.FreightState("7931"), "2");
  EXPECT_EQ(freight.ShippingLines("7931").GetCount(), 0) << "nothing waits to ship again";
  EXPECT_EQ(Value("select Qty + 0 as v from pjkc where KFID = '7921' and PJID = '7911'"), "4");
  ExpectListShowsTheShipment();
}

}  // namespace
}  // namespace vz
