// The manufacturer settlement offscreen against the built host and a fresh company database: orders
// picked through the work-order picker, the amount and its fee options, the checks of a save, the save
// that ties the orders, the audit with its money lines, a second audit and the un-audit.
#include "client/finance/manufacturer_settlement_window.h"

#include <QAction>
#include <QComboBox>
#include <QDate>
#include <QMenu>

#include "client/documents/document_service.h"
#include "client/documents/table_gateway.h"
#include "client/finance/testing/voucher_window_test.h"
#include "client/service/order_picker_window.h"
#include "client/service/service_windows.h"
#include "client/shell/document_router.h"
#include "client/shell/order_picker_params.h"
#include "common/ini_file.h"
#include "platform/ui/controls.h"

namespace vz {
namespace {

using ui::kAnswerNo;
using ui::kAnswerOk;
using ui::kAnswerYes;

class ManufacturerSettlementTest : public testing_support::VoucherWindowTest {
 protected:
  static void SetUpTestSuite() {
    FinanceWindowTest::SetUpTestSuite();
    std::vector<std::string> seed = VoucherSeed();
    seed.push_back("update klb set XS='真' where ID=8");
    SeedCompanyDatabase(seed);
  }

  // The work-order picker comes from the service windows.
  void SetUp() override {
    VoucherWindowTest::SetUp();
    if (HasFatalFailure()) return;
    RegisterServiceWindows();
  }

  ManufacturerSettlementWindow* OpenSettlement(const std::string& id = "") {
    SetWindowParam(kSettlementKindParam, "8");
    SetWindowParam(kSettlementIdParam, id);
    return Open<ManufacturerSettlementWindow>();
  }

  std::string MakeMaker(const std::string& name) {
    EXPECT_TRUE(RunSql("insert into khsj (BH, MC, XS, LBBM, YE, CJBZ) values ('" + name + "', '" + name +
                       "', '假', '', 0, '真')"));
    return Value("select max(ID) as v from khsj");
  }

  // A repair order in warranty finished today, settled by the maker: inspection fee 10 (counted), other
  // fee 5.
  std::string MakeOrder(const std::string& maker, const std::string& number, const std::string& more = "") {
    const std::string today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")).toStdString();
    EXPECT_TRUE(RunSql("insert into wxsj (KID, BH, JSDWID, KHXM, DQPP, DQXH, JCF, JCFJSLX, QTF, SH, HHZT, BX, WGRQ) "
                       "values ('1', '" + number + "', '" + maker + "', '客户" + number +
                       "', '海尔', 'BCD-215', 10, '真', 5, '1', '已完工', '保内', '" + today + " 10:00')"));
    const std::string id = Value("select max(ID) as v from wxsj");
    if (!more.empty()) EXPECT_TRUE(RunSql("update wxsj set " + more + " where ID=" + id));
    return id;
  }

  // The maker through "客户选择超级按钮" and the partner picker.
  void ChooseMaker(ManufacturerSettlementWindow& window, const std::string& maker) {
    dialogs.ModalWindow(QStringLiteral("请选择"), [maker](ui::Window& picker) {
      ui::Grid& list = *picker.Find<ui::Grid>(QStringLiteral("高级表格1"));
      for (int r = 1; r < list.RowCount(); ++r)
        if (list.Text(r, list.ColumnCount() - 1) == QString::fromStdString(maker)) list.SetCurrentCell(r, 1);
      static_cast<PickerWindow&>(picker).OnChoose();
    });
    ASSERT_TRUE(ui::Click(&window, QStringLiteral("客户选择超级按钮")));
  }

  // A double-click on the row; the picker searches with its first fields, ticks the orders and answers.
  // `listed` receives what it offered.
  void PickOrders(ManufacturerSettlementWindow& window, int row, const std::vector<std::string>& ticked,
                  QStringList* listed = nullptr) {
    dialogs.ModalWindow(QStringLiteral("维修安装工单选择"), [ticked, listed](ui::Window& picker) {
      static_cast<OrderPickerWindow&>(picker).Search();
      ui::Grid& list = *picker.Find<ui::Grid>(QStringLiteral("高级表格1"));
      for (int r = 1; r < list.RowCount(); ++r) {
        const QString id = list.Text(r, list.ColumnCount() - 1);
        if (listed) *listed << id;
        for (const std::string& tick : ticked)
          if (id == QString::fromStdString(tick)) list.SetChecked(r, 0, true);
      }
      static_cast<OrderPickerWindow&>(picker).Pick();
    });
    ASSERT_TRUE(ui::DoubleClickCell(Grid(window), row, 1));
  }

  // A button of the strip by its command.
  static void Press(ManufacturerSettlementWindow& window, const char* command) {
    for (ui::Button* button : window.Find<QWidget>(QStringLiteral("画板导航"))->findChildren<ui::Button*>()) {
      if (button->isVisible() && ui::Tag(button) == QLatin1String(command)) {
        button->click();
        return;
      }
    }
    ADD_FAILURE() << "no button " << command;
  }

  static QStringList Listed(ManufacturerSettlementWindow& window) {
    QStringList ids;
    for (int row = 1; row < Grid(window).RowCount(); ++row)
      if (!Grid(window).Text(row, kSettlementOrderId).isEmpty()) ids << Grid(window).Text(row, kSettlementOrderId);
    return ids;
  }

  std::string Marks(const std::string& order) {
    return Value("select concat_ws('/', JSBH, JSLB, JSDWID, HHZT, SH) as v from wxsj where ID=" + order);
  }
  static QAction* FeeItem(ManufacturerSettlementWindow& window, const char* caption) {
    for (QAction* item : window.Find<QMenu>(QStringLiteral("设置"))->actions())
      if (item->text() == QString::fromUtf8(caption)) return item;
    return nullptr;
  }
};

TEST_F(ManufacturerSettlementTest, OrdersArePickedOnceSavedAuditedOnceAndUnaudited) {
  const std::string maker = MakeMaker("格力售后");
  const std::string a = MakeOrder(maker, "WX-JS-A");
  const std::string b = MakeOrder(maker, "WX-JS-B");
  const std::string other = MakeOrder(MakeMaker("美的售后"), "WX-JS-C");
  const std::string audited = MakeOrder(maker, "WX-JS-D", "SH='3'");

  // The document router opens the kind's editor once the kind is enabled.
  dialogs.ModalWindow(QStringLiteral("厂家结算"), [](ui::Window& window) {
    EXPECT_EQ(window.windowTitle(), QStringLiteral("厂家结算单"));
    window.Close();
  });
  OpenDocumentByKind("8", "", 0);

  ManufacturerSettlementWindow* window = OpenSettlement();
  EXPECT_EQ(Text(*window, "单号编辑框"), QStringLiteral("[自动]"));
  EXPECT_EQ(Grid(*window).RowCount(), 16);
  EXPECT_TRUE(FeeItem(*window, "计算<服务费>")->isChecked());
  ChooseMaker(*window, maker);
  EXPECT_EQ(Text(*window, "往来单位组合框"), QStringLiteral("格力售后"));

  QStringList offered;
  PickOrders(*window, 1, {a}, &offered);
  EXPECT_TRUE(offered.contains(QString::fromStdString(b)));
  EXPECT_FALSE(offered.contains(QString::fromStdString(other))) << "another maker's order";
  EXPECT_FALSE(offered.contains(QString::fromStdString(audited))) << "an audited order";
  PickOrders(*window, 1, {a, b});
  EXPECT_EQ(Listed(*window), (QStringList{QString::fromStdString(a), QString::fromStdString(b)}));
  EXPECT_EQ(Grid(*window).Text(2, kSettlementModel), QStringLiteral("海尔 BCD-215"));
  EXPECT_EQ(Text(*window, "应付金额编辑框"), QStringLiteral("30"));
  EXPECT_EQ(Text(*window, "编辑框_数量"), QStringLiteral("2"));

  // The fee options are stored; the service fee always counts.
  ASSERT_TRUE(ui::TriggerMenuItem(window, QStringLiteral("设置"), QStringLiteral("计算<检查费>")));
  EXPECT_EQ(Text(*window, "应付金额编辑框"), QStringLiteral("10"));
  EXPECT_EQ(Grid(*window).ColumnWidth(kSettlementCheckFee), 0);
  EXPECT_EQ(Value("select SZ as v from sysinfo where BH='9995_01'"), "假");
  ASSERT_TRUE(ui::TriggerMenuItem(window, QStringLiteral("设置"), QStringLiteral("计算<服务费>")));
  EXPECT_TRUE(FeeItem(*window, "计算<服务费>")->isChecked());
  ManufacturerSettlementWindow* second = OpenSettlement();
  EXPECT_FALSE(FeeItem(*second, "计算<检查费>")->isChecked()) << "read back from sysinfo";
  EXPECT_EQ(Grid(*second).ColumnWidth(kSettlementCheckFee), 0);
  second->Destroy();
  ASSERT_TRUE(ui::TriggerMenuItem(window, QStringLiteral("设置"), QStringLiteral("计算<检查费>")));
  EXPECT_EQ(Value("select SZ as v from sysinfo where BH='9995_01'"), "真");
  EXPECT_EQ(Grid(*window).ColumnWidth(kSettlementCheckFee), 80);
  EXPECT_EQ(Text(*window, "应付金额编辑框"), QStringLiteral("30"));

  // An amount settled now needs an account; 0 needs none.
  ASSERT_TRUE(ui::Choose(window, QStringLiteral("工单状态组合框"), QStringLiteral("已交付")));
  ASSERT_TRUE(ui::Type(window, QStringLiteral("本次结算编辑框"), QStringLiteral("20")));
  Press(*window, "save");
  EXPECT_EQ(BalloonText(*window), QStringLiteral("此信息不能为空,请输入！"));
  EXPECT_EQ(window->SettlementId(), "");
  ASSERT_TRUE(ui::Type(window, QStringLiteral("本次结算编辑框"), QStringLiteral("0")));
  Press(*window, "save");
  ASSERT_FALSE(window->IsFinished());
  const std::string id = window->SettlementId();
  ASSERT_GT(LeadingInteger(id), 0);
  EXPECT_EQ(Marks(a), id + "/厂家结算/" + maker + "/已交付/1");
  EXPECT_EQ(Marks(b), id + "/厂家结算/" + maker + "/已交付/1");
  EXPECT_EQ(Value("select round(HJJE,2) as v from wxsj where ID=" + id), "30.00");
  EXPECT_EQ(Listed(*window), (QStringList{QString::fromStdString(a), QString::fromStdString(b)})) << "reloaded";

  // More than the total is refused by the audit, after the save.
  ASSERT_TRUE(ui::Choose(window, QStringLiteral("帐户组合框"), QStringLiteral("维修现金")));
  ASSERT_TRUE(ui::Type(window, QStringLiteral("本次结算编辑框"), QStringLiteral("25")));
  ASSERT_TRUE(ui::Type(window, QStringLiteral("优惠编辑框"), QStringLiteral("6")));
  dialogs.Message(kAnswerOk, QStringLiteral("本次结算+优惠 金额大于合计金额，不能结算！"));
  ASSERT_TRUE(ui::TriggerMenuItem(window, QStringLiteral("审核"), QStringLiteral("审核单据")));
  EXPECT_EQ(Count("sfkmx", "DJID='" + id + "'"), "0");

  ASSERT_TRUE(ui::Type(window, QStringLiteral("本次结算编辑框"), QStringLiteral("0")));
  ASSERT_TRUE(ui::Type(window, QStringLiteral("优惠编辑框"), QStringLiteral("")));
  Press(*window, "sh");
  EXPECT_EQ(BalloonText(*window), QStringLiteral("数据审核成功！"));
  EXPECT_TRUE(window->Audited());
  EXPECT_TRUE(window->Find<QWidget>(QStringLiteral("图片框1"))->isVisible());
  EXPECT_FALSE(window->Find<QWidget>(QStringLiteral("往来单位组合框"))->isEnabled());
  EXPECT_EQ(Rows("sfkmx", "SFKDID,round(JE,2),round(XJE,2),SFKDKID,TYPE", "DJID='" + id + "'"),
            a + "/0.00/15.00/1/进 " + b + "/0.00/15.00/1/进");
  for (const std::string& document : {id, a, b})
    EXPECT_EQ(Value("select SH as v from wxsj where ID=" + document), "3") << document;
  const std::string postings = Rows("djfygl", "ZHID,round(JE,2)", "DJID='" + id + "'");
  EXPECT_EQ(postings, "212/30.00 19/30.00");
  EXPECT_DOUBLE_EQ(LeadingNumber(Value("select YE as v from khsj where ID=" + maker)), 30);

  // Audited again: only the remark is saved, nothing posts twice.
  ASSERT_TRUE(ui::Type(window, QStringLiteral("备注编辑框"), QStringLiteral("六月保内")));
  dialogs.Message(kAnswerYes, QStringLiteral("只能修改[备注]栏"));
  Press(*window, "sh");
  EXPECT_EQ(Value("select BZ as v from wxsj where ID=" + id), "六月保内");
  EXPECT_EQ(Count("sfkmx", "DJID='" + id + "'"), "2");
  EXPECT_EQ(Rows("djfygl", "ZHID,round(JE,2)", "DJID='" + id + "'"), postings);
  EXPECT_DOUBLE_EQ(LeadingNumber(Value("select YE as v from khsj where ID=" + maker)), 30);

  // Un-audited: the settlement and its orders back to not audited, the money taken back.
  dialogs.Message(kAnswerYes, QStringLiteral("确定取消审核吗"));
  ASSERT_TRUE(ui::TriggerMenuItem(window, QStringLiteral("审核"), QStringLiteral("取消审核")));
  EXPECT_EQ(BalloonText(*window), QStringLiteral("数据取消审核成功！"));
  EXPECT_FALSE(window->Audited());
  for (const std::string& document : {id, a, b})
    EXPECT_EQ(Value("select SH as v from wxsj where ID=" + document), "1") << document;
  EXPECT_EQ(Count("sfkmx", "DJID='" + id + "'") + Count("djfygl", "DJID='" + id + "'"), "00");
  EXPECT_DOUBLE_EQ(LeadingNumber(Value("select YE as v from khsj where ID=" + maker)), 0);
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(ManufacturerSettlementTest, ASettlementSavedByPrintingKeepsItsNumberWhenAudited) {
  ASSERT_TRUE(IniFile(session_->sys_ini_path().string()).Write("打印自动保存", "进销8", "真"));
  const std::string maker = MakeMaker("打印售后");
  const std::string order = MakeOrder(maker, "WX-DY-A");
  ManufacturerSettlementWindow* window = OpenSettlement();
  ChooseMaker(*window, maker);
  PickOrders(*window, 1, {order});
  dialogs.Preview(false);
  Press(*window, "print");
  const std::string id = window->SettlementId();
  ASSERT_GT(LeadingInteger(id), 0);
  const std::string number = Value("select BH as v from wxsj where ID=" + id);
  EXPECT_NE(number, "[自动]");
  EXPECT_EQ(Text(*window, "单号编辑框"), QString::fromStdString(number));

  Press(*window, "sh");
  EXPECT_TRUE(window->Audited());
  EXPECT_EQ(Value("select concat(BH,'/',SH) as v from wxsj where ID=" + id), number + "/3");
  EXPECT_NE(Value("select NO as v from wxsj where ID=" + id), "0");
  ASSERT_TRUE(IniFile(session_->sys_ini_path().string()).Write("打印自动保存", "进销8", "假"));
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(ManufacturerSettlementTest, TheChecksRefuseAndADeletedRowIsReleased) {
  const std::string maker = MakeMaker("海信售后");
  const std::string a = MakeOrder(maker, "WX-HX-A");
  const std::string b = MakeOrder(maker, "WX-HX-B");
  const std::string free = MakeOrder(maker, "WX-HX-F", "JCF=0, QTF=0");
  const std::string before = Count("wxsj", "KID='8'");

  // No maker, then no orders.
  ManufacturerSettlementWindow* window = OpenSettlement();
  Press(*window, "save");
  EXPECT_EQ(BalloonText(*window), QStringLiteral("此信息不能为空,请输入！"));
  ChooseMaker(*window, maker);
  dialogs.Message(kAnswerOk, QStringLiteral("无保存明细！"));
  Press(*window, "save");
  EXPECT_EQ(Count("wxsj", "KID='8'"), before);

  // Nothing to settle: asked first; No saves nothing, Yes saves.
  PickOrders(*window, 1, {free});
  EXPECT_EQ(Text(*window, "应付金额编辑框"), QStringLiteral("0"));
  dialogs.Message(kAnswerNo, QStringLiteral("无合计金额，是否继续保存？"));
  Press(*window, "save");
  EXPECT_EQ(Count("wxsj", "KID='8'"), before);
  dialogs.Message(kAnswerYes, QStringLiteral("无合计金额，是否继续保存？"));
  Press(*window, "save");
  EXPECT_EQ(Count("wxsj", "KID='8'"), std::to_string(std::stoi(before) + 1));
  const std::string id = window->SettlementId();
  EXPECT_EQ(Marks(free), id + "/厂家结算/" + maker + "/已完工/1");

  // Two more orders, then one row deleted: saving releases its order and keeps the others.
  PickOrders(*window, 1, {a, b});
  ASSERT_EQ(Listed(*window).size(), 3);
  Press(*window, "save");
  EXPECT_EQ(Marks(a), id + "/厂家结算/" + maker + "/已完工/1");
  for (int row = 1; row < Grid(*window).RowCount(); ++row)
    if (Grid(*window).Text(row, kSettlementOrderId) == QString::fromStdString(a)) Grid(*window).SetCurrentCell(row, 1);
  ASSERT_TRUE(ui::TriggerMenuItem(window, QStringLiteral("右键"), QStringLiteral("删除行")));
  EXPECT_EQ(Text(*window, "应付金额编辑框"), QStringLiteral("15"));
  Press(*window, "save");
  EXPECT_EQ(Marks(a), "///已完工/1");
  EXPECT_EQ(Marks(b), id + "/厂家结算/" + maker + "/已完工/1");
  EXPECT_EQ(Marks(free), id + "/厂家结算/" + maker + "/已完工/1");
  EXPECT_EQ(Text(*window, "编辑框_数量"), QStringLiteral("2"));
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(ManufacturerSettlementTest, EachFeeOfAnOrderCountsItsOwnLinesOnce) {
  const std::string maker = MakeMaker("TCL售后");
  const std::string order = MakeOrder(maker, "WX-TCL-A", "JCFJSLX='假'");
  ASSERT_TRUE(RunSql("insert into wxmx (DJID, PJID, SL, DJ, JE, ZT) values ('" + order +
                     "', '0', -1, 20, -20, '厂家结算'), ('" + order + "', '0', -1, 30, -30, '厂家结算'), ('" + order +
                     "', '0', -1, 7, -7, '用户结算')"));
  ASSERT_TRUE(RunSql("insert into wxfwxm (DJID, FWID, FWJE, JSLX) values ('" + order + "', '0', '40', '厂家结算'), ('" +
                     order + "', '0', '60', '厂家结算'), ('" + order + "', '0', '15', '用户结算')"));
  DocumentService documents(session_->data_client());
  ManufacturerSettlementController controller(documents, GetTableGateway());
  const std::vector<SettlementRow> rows = controller.LoadOrders("wxsj.ID= '" + order + "'");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][kSettlementCheckFee], "0") << "an inspection fee the customer pays";
  EXPECT_EQ(rows[0][kSettlementOtherFee], "5");
  EXPECT_EQ(rows[0][kSettlementMaterialFee], "50");
  EXPECT_EQ(rows[0][kSettlementServiceFee], "100");
  EXPECT_DOUBLE_EQ(SettlementRowFees(rows[0], {true, true, true, true}), 155);
  EXPECT_DOUBLE_EQ(SettlementRowFees(rows[0], {true, false, false, true}), 100) << "other and material unticked";
}

TEST_F(ManufacturerSettlementTest, ThePickerAnswersTheCursorRowAndForgetsItsRequest) {
  const std::string maker = MakeMaker("长虹售后");
  const std::string a = MakeOrder(maker, "WX-CH-A");
  MakeOrder(maker, "WX-CH-B", "JSBH='77'");
  SetWindowParam(kOrderPickerConditionParam, kSettlementPickCondition);
  SetWindowParam(kOrderPickerPartnerParam, maker);
  SetWindowParam(kOrderPickerResultParam, "old");
  QStringList offered;
  dialogs.ModalWindow(QStringLiteral("维修安装工单选择"), [&offered](ui::Window& picker) {
    auto& orders = static_cast<OrderPickerWindow&>(picker);
    orders.Search();
    ui::Grid& list = *picker.Find<ui::Grid>(QStringLiteral("高级表格1"));
    for (int r = 1; r < list.RowCount(); ++r) offered << list.Text(r, list.ColumnCount() - 1);
    EXPECT_NE(list.ColumnType(0), ui::CellType::Check) << "one order: no tick column";
    orders.Pick();
    EXPECT_FALSE(orders.IsFinished()) << "nothing picked";
    list.SetCurrentCell(1, 2);
    orders.Pick();
  });
  ASSERT_TRUE(OpenMenuWindow(kOrderPickerItem));
  EXPECT_EQ(offered, QStringList{QString::fromStdString(a)}) << "the order held by a settlement left out";
  EXPECT_EQ(WindowParam(kOrderPickerResultParam), a);
  EXPECT_EQ(WindowParam(kOrderPickerConditionParam), "");
  EXPECT_EQ(WindowParam(kOrderPickerPartnerParam), "");
  EXPECT_EQ(dialogs.Pending(), 0);
}

}  // namespace
}  // namespace vz
