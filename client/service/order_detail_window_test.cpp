// The read-only work-order view offscreen, opened through its module-table entry as the editor and the
// batch audit open it: the part lines with unsigned quantities (a waiting request its one quantity), the
// service item, the other fee, the names of warehouse and salesperson, the empty dates by type, the
// pictures read once, and the refusal of a missing ID.
#include "client/service/order_detail_window.h"

#include <QListWidget>
#include <QTabWidget>

#include <fstream>
#include <map>

#include "client/documents/layout_text.h"
#include "client/documents/table_gateway.h"
#include "client/forms/document_form_layout.h"
#include "client/forms/field_panel.h"
#include "client/service/order_detail_controller.h"
#include "client/service/testing/service_window_test.h"
#include "platform/ui/grid.h"
#include "platform/ui/testing/ui_testing.h"

namespace vz {
namespace {

using ui::Q;

class OrderDetailWindowTest : public testing_support::ServiceWindowTest {
 protected:
  static void SetUpTestSuite() {
    ServiceWindowTest::SetUpTestSuite();
    SeedCompanyDatabase({
        "insert into kfsj (ID, BH, MC) values (5501, 'K5501', '维修仓')",
        "insert into ygsj (ID, BH, MC) values (5511, 'Y5511', '小王')",
        "insert into pjsj (ID, BH, MC) values (5521, 'P5521', '压缩机'), (5522, 'P5522', '电容'), "
        "(5523, 'P5523', '风扇')",
        "insert into fwxm (ID, BH, MC) values (5531, 'FW5531', '上门维修')",
        "insert into wxsj (ID, KID, BH, KHXM, DWID, KFID, YGID, HJFXX) values "
        "(5601, '1', 'WX5601', '客户甲', '0', '5501', '5511', '运费-20-厂家结算 ')",
        "insert into wxmx (DJID, PJID, SL, DJ, JE) values ('5601', '5521', '1', '300', '300'), "
        "('5601', '5522', '-2', '5', '-10'), ('5601', '5523', '3', '10', '30')",
        // A request of the parts panel still waiting for its part: stored with no quantity yet.
        "insert into wxmx (DJID, PJID, SL, XSL, DJ, JE, TDWID) values "
        "('5601', '5523', '0', '-1', '50', '-50', '1')",
        "insert into wxfwxm (DJID, FWID, FWJE, JSLX, BZ) values ('5601', '5531', '50', '用户结算', '含税')",
        "insert into pic (DJID, TYPE, MC, LJ) values ('5601', '1', '故障照片', 'wx\\\\5601a.jpg')",
    });
  }

  void SetUp() override {
    ServiceWindowTest::SetUp();
    if (HasFatalFailure()) return;
    // The picture's local copy, so that nothing is downloaded.
    std::filesystem::create_directories(folder_.path() / "pic" / "wx");
    std::ofstream(folder_.path() / "pic" / "wx" / "5601a.jpg") << "not really a jpeg";
  }

  // Opens the view through its entry as its openers do; the script sees it while it is open.
  // A message the view shows as it opens comes after the window itself in the script.
  void OpenDetail(const std::string& id, const std::function<void(OrderDetailWindow&)>& script,
                  const char* message = nullptr) {
    SetWindowParam(kOrderDetailIdParam, id);
    dialogs.ModalWindow(Q("工单详情"), [&script](ui::Window& window) {
      auto* detail = dynamic_cast<OrderDetailWindow*>(&window);
      ASSERT_NE(detail, nullptr) << "the registered view, not the placeholder";
      script(*detail);
      window.Close();
    });
    if (message) dialogs.Message(ui::kAnswerOk, Q(message));
    ASSERT_TRUE(OpenMenuWindow(kOrderDetailEntry));
  }

  static std::string Head(FieldPanel& panel, const char* key) {
    return panel.GetFieldValue(panel.FindField(key));
  }
};

TEST_F(OrderDetailWindowTest, TheOrderShowsItsLinesItemFeeNamesAndEmptyDatesByType) {
  // The part grid's columns by line key, as the layout gives them.
  ui::Grid columns_of;
  const RowSet columns =
      SetUpLinesGrid(columns_of, LayoutTexts(GetTableGateway(), {}).GetLayoutText("wxsj"));
  std::map<std::string, int> column;
  for (int j = 1; j <= columns.GetCount(); ++j) column[columns.GetItem(j).Get("LM")] = j;
  ASSERT_TRUE(column.count("SL"));

  OpenDetail("5601", [&](OrderDetailWindow& window) {
    ui::Grid& parts = *window.Find<ui::Grid>(Q("高级表格配件"));
    ASSERT_EQ(parts.RowCount(), 5) << "the title row and four lines";
    EXPECT_EQ(parts.Text(2, column["SL"]), Q("2")) << "a negative quantity shows unsigned";
    if (column.count("JE")) EXPECT_EQ(parts.Text(2, column["JE"]), Q("10"));
    EXPECT_EQ(parts.Text(3, column["SL"]), Q("3"));
    EXPECT_EQ(parts.Text(4, column["SL"]), Q("1")) << "a waiting request shows the one piece it waits for";
    EXPECT_EQ(parts.Text(1, parts.ColumnCount() - 1), Q("5521"));

    ui::Grid& services = *window.Find<ui::Grid>(Q("高级表格服务"));
    ASSERT_EQ(services.RowCount(), 2);
    EXPECT_EQ(services.Text(1, 1), Q("FW5531"));
    EXPECT_EQ(services.Text(1, 2), Q("上门维修"));
    EXPECT_EQ(services.Text(1, 3), Q("用户结算"));
    EXPECT_EQ(services.Text(1, 4), Q("50"));
    EXPECT_EQ(services.Text(1, 5), Q("含税"));
    EXPECT_EQ(services.Text(1, 6), Q("5531"));

    ui::Grid& fees = *window.Find<ui::Grid>(Q("高级表格其它费"));
    ASSERT_EQ(fees.RowCount(), 2) << "one item, the trailing blank adds none";
    EXPECT_EQ(fees.Text(1, 1), Q("运费"));
    EXPECT_EQ(fees.Text(1, 2), Q("20"));
    EXPECT_EQ(fees.Text(1, 3), Q("厂家结算"));

    FieldPanel& head = window.HeadPanel();
    if (head.FindField("KFID") > 0) {
      EXPECT_EQ(Head(head, "KFID"), "维修仓");
      EXPECT_EQ(head.GetFieldData(head.FindField("KFID")), "5501");
    }
    if (head.FindField("YGID") > 0) EXPECT_EQ(Head(head, "YGID"), "小王");
    EXPECT_GT(head.FindField("WXYXM"), 0) << "the technician field is added";
    int dates = 0, date_times = 0;
    for (FieldPanel* panel : {&window.HeadPanel(), &window.FootPanel()}) {
      for (int i = 1; i <= panel->GetFieldCount(); ++i) {
        const std::string type = panel->GetFieldInputType(i);
        if (type == "6") {
          ++dates;
          EXPECT_EQ(panel->GetFieldValue(i), "0000-00-00") << panel->GetFieldKey(i);
        } else if (type == "7") {
          ++date_times;
          EXPECT_EQ(panel->GetFieldValue(i), "0000-00-00 00:00") << panel->GetFieldKey(i);
        }
      }
    }
    EXPECT_GT(dates + date_times, 0) << "the layout has date fields";
  });
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(OrderDetailWindowTest, ThePicturePageReadsThePicturesOncePerOpening) {
  OpenDetail("5601", [this](OrderDetailWindow& window) {
    auto& tabs = *window.Find<QTabWidget>(Q("高级选择夹返馈"));
    auto& pictures = *window.Find<QListWidget>(Q("超级列表框图"));
    EXPECT_EQ(pictures.count(), 0) << "nothing is read before the page shows";
    tabs.setCurrentIndex(7);
    ASSERT_EQ(pictures.count(), 1);
    EXPECT_EQ(pictures.item(0)->text(), Q("故障照片"));
    Sql({"insert into pic (DJID, TYPE, MC, LJ) values ('5601', '1', '第二张', 'wx\\\\5601a.jpg')"});
    tabs.setCurrentIndex(0);
    tabs.setCurrentIndex(7);
    EXPECT_EQ(pictures.count(), 1) << "the second showing reads nothing";
  });
  Sql({"delete from pic where MC='第二张'"});
}

TEST_F(OrderDetailWindowTest, AMissingOrUnreadableIdIsRefusedAndLeavesTheViewEmpty) {
  for (const char* id : {"", "0", "abc", "12x"}) {
    OpenDetail(
        id,
        [](OrderDetailWindow& window) {
          EXPECT_EQ(window.Find<ui::Grid>(Q("高级表格配件"))->RowCount(), 1);
          EXPECT_EQ(window.Find<ui::Grid>(Q("高级表格其它费"))->RowCount(), 1);
        },
        "没有能获取到工单的ID号！");
  }
  EXPECT_EQ(dialogs.Pending(), 0);
}

}  // namespace
}  // namespace vz
