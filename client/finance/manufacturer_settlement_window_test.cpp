// The manufacturer settlement offscreen against the built host and a fresh company database: orders
// picked through the work-order picker, the amount and its fee options, the checks of a save, the save
// that ties the orders, the audit with its money lines, a second audit and the un-audit.
#include "client/finance/manufacturer_settlement_window.h"

#include <QAction>
#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>

#include <functional>
#include <map>

#include "client/documents/document_service.h"
#include "client/documents/settlement_save.h"
#include "client/documents/table_gateway.h"
#include "client/documents/unaudit_delete.h"
#include "client/finance/balance_fill.h"
#include "client/finance/business_summary_window.h"
#include "client/finance/cash_summary_report_window.h"
#include "client/finance/income_expense_voucher_window.h"
#include "client/finance/receipt_payment_voucher_window.h"
#include "client/finance/testing/voucher_window_test.h"
#include "client/finance/transfer_voucher_window.h"
#include "client/service/order_picker_window.h"
#include "client/service/service_windows.h"
#include "client/shell/document_router.h"
#include "client/shell/order_picker_params.h"
#include "client/shell/testing/key_stops.h"
#include "client/staff/wage_calculation_window.h"
#include "client/stock/goods_document_test_fixture.h"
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

// Two desks' settlement windows on one fee option: a tick goes over the option as its window showed it,
// so one another desk stored, changed or deleted meanwhile refuses the tick naming the option; nothing
// is stored, the window shows the options as stored, and its own ticks then go on.
TEST_F(ManufacturerSettlementTest, AFeeOptionAnotherDeskChangedMeanwhileRefusesTheTickNamingIt) {
  const auto option = [this] {
    return Value("select group_concat(SZ) as v from sysinfo where BH='9995_01'");
  };
  struct Case {
    const char* stored;  // the option before both windows open; nullptr: none stored
    const char* other;   // what the other desk does meanwhile
    const char* kept;    // the option as the other desk left it
    const char* message;
  } cases[] = {
      {nullptr, "insert into sysinfo (BH, SZ, MC) values ('9995_01', '假', '计算<检查费>')", "假",
       "设置【计算<检查费>】已被他人更改，不能保存！"},
      {"真", "update sysinfo set SZ='假' where BH='9995_01'", "假",
       "设置【计算<检查费>】已被他人更改，不能保存！"},
      {"假", "delete from sysinfo where BH='9995_01'", "", "设置【计算<检查费>】已被他人删除，不能保存！"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.other);
    ASSERT_TRUE(RunSql("delete from sysinfo where BH='9995_01'"));
    if (c.stored)
      ASSERT_TRUE(RunSql(std::string("insert into sysinfo (BH, SZ, MC) values ('9995_01', '") + c.stored +
                         "', '计算<检查费>')"));
    ManufacturerSettlementWindow* window = OpenSettlement();
    ASSERT_TRUE(RunSql(c.other));
    dialogs.Message(ui::kAnswerOk, QString::fromUtf8(c.message));
    ASSERT_TRUE(ui::TriggerMenuItem(window, QStringLiteral("设置"), QStringLiteral("计算<检查费>")));
    EXPECT_EQ(dialogs.Pending(), 0);
    EXPECT_EQ(option(), c.kept);
    EXPECT_EQ(FeeItem(*window, "计算<检查费>")->isChecked(), std::string(c.kept) != "假")
        << "shown as stored";
    EXPECT_EQ(Grid(*window).ColumnWidth(kSettlementCheckFee), std::string(c.kept) != "假" ? 80 : 0);

    // Shown as stored, the option is this window's to tick, and again.
    const bool ticked = FeeItem(*window, "计算<检查费>")->isChecked();
    ASSERT_TRUE(ui::TriggerMenuItem(window, QStringLiteral("设置"), QStringLiteral("计算<检查费>")));
    EXPECT_EQ(option(), ticked ? "假" : "真");
    ASSERT_TRUE(ui::TriggerMenuItem(window, QStringLiteral("设置"), QStringLiteral("计算<检查费>")));
    EXPECT_EQ(option(), ticked ? "真" : "假");
    window->Destroy();
  }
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

// Two desks on one settlement: shown unaudited here, audited or deleted on the other desk, then saved
// here. Nothing is posted twice, the other desk's audit stays, and a deleted settlement claims no order.
TEST_F(ManufacturerSettlementTest, ASettlementAuditedOrDeletedOnTheOtherDeskIsNotSavedOver) {
  testing_support::OtherDesk other(*host_);
  ASSERT_TRUE(other.logged_in);
  DocumentTypeOptions options;
  options.SetOption("S1_d", "o,i");
  struct Case {
    const char* what;
    std::function<void(const std::string& id, const std::string& maker, const std::string& order)> other_desk;
    const char* command;  // what this desk presses then
    const char* message;
  } cases[] = {
      {"audited",
       [&](const std::string& id, const std::string& maker, const std::string& order) {
         Row line;
         for (const auto& [column, value] :
              std::initializer_list<std::pair<const char*, std::string>>{{"DJID", id},
                                                                         {"JE", "0"},
                                                                         {"XJE", "15"},
                                                                         {"SFKDID", order},
                                                                         {"SFKDKID", "1"},
                                                                         {"TYPE", "进"},
                                                                         {"DWID", maker},
                                                                         {"KID", "8"},
                                                                         {"ZHID", "-1"},
                                                                         {"JSLB", "1"}})
           line.Set(column, value);
         RowSet lines;
         lines.Append(line);
         ASSERT_EQ(
             AuditManufacturerSettlement(*other.documents, other.documents->GetHeadById(id), lines, options),
             "");
       },
       "sh", "当前单据已审核，不能更改！"},
      {"deleted",
       [&](const std::string& id, const std::string&, const std::string&) {
         std::vector<std::string> statements;
         ASSERT_EQ(DeleteDocument(*other.documents, id, statements), "");
       },
       "save", "此单据已被删除，不能保存！"},
  };
  for (const Case& c : cases) {
    const std::string maker = MakeMaker(std::string("两台厂家") + c.what);
    const std::string order = MakeOrder(maker, std::string("WX-LT-") + c.what);
    ManufacturerSettlementWindow* window = OpenSettlement();
    ChooseMaker(*window, maker);
    PickOrders(*window, 1, {order});
    Press(*window, "save");
    const std::string id = window->SettlementId();
    ASSERT_GT(LeadingInteger(id), 0) << c.what;
    ASSERT_FALSE(window->Audited()) << c.what;

    c.other_desk(id, maker, order);
    const auto stored = [&] {
      return Rows("wxsj", "SH,JSBH", "ID=" + id + " or ID=" + order) + " | " +
             Rows("sfkmx", "SFKDID,round(XJE,2)", "DJID='" + id + "'") + " | " +
             Rows("djfygl", "ZHID,round(JE,2)", "DJID='" + id + "'") + " | " +
             Value("select round(YE,2) as v from khsj where ID=" + maker);
    };
    const std::string before = stored();

    ASSERT_TRUE(ui::Type(window, QStringLiteral("备注编辑框"), QStringLiteral("本台改过")));
    dialogs.Message(kAnswerOk, QString::fromUtf8(c.message));
    Press(*window, c.command);
    EXPECT_EQ(dialogs.Pending(), 0) << c.what;
    EXPECT_EQ(stored(), before) << c.what << ": nothing posted twice, no order claimed again";
    EXPECT_EQ(window->Audited(), std::string(c.what) == "audited") << c.what;
    EXPECT_EQ(Text(*window, "备注编辑框"), QStringLiteral("本台改过")) << c.what;
  }
}

// Another desk changes a listed order's fee after the grid showed it: the total made of the shown fees
// is not saved (a new settlement stores nothing, a stored one keeps what it had), the window then shows
// the stored fees, and the next save stores the total they make.
TEST_F(ManufacturerSettlementTest, AnOrdersFeeChangedOnTheOtherDeskRefusesTheSaveAndShowsTheStoredFees) {
  for (const bool stored_first : {false, true}) {
    const std::string what = stored_first ? "stored" : "new";
    const std::string maker = MakeMaker("费用厂家" + what);
    const std::string order = MakeOrder(maker, "WX-FY-" + what);
    const std::string kept = MakeOrder(maker, "WX-FK-" + what);
    ManufacturerSettlementWindow* window = OpenSettlement();
    ChooseMaker(*window, maker);
    PickOrders(*window, 1, {order, kept});
    ASSERT_EQ(Text(*window, "应付金额编辑框"), QStringLiteral("30"));
    if (stored_first) {
      Press(*window, "save");
      ASSERT_GT(LeadingInteger(window->SettlementId()), 0);
      ASSERT_TRUE(ui::Type(window, QStringLiteral("备注编辑框"), QStringLiteral("本台备注")));
    }
    const auto stored = [&] {
      return Count("wxsj", "KID='8' and DWID='" + maker + "'") + " | " +
             Rows("wxsj", "JSBH,round(abs(HJJE),2),ifnull(BZ,'')", "KID='8' and DWID='" + maker + "'") +
             " | " + Marks(order) + " | " + Marks(kept);
    };
    const std::string before = stored();

    // The other desk's save of the order raises its other fee from 5 to 25.
    ASSERT_TRUE(RunSql("update wxsj set QTF = 25 where ID = " + order));
    dialogs.Message(kAnswerOk,
                    QString::fromUtf8(kSettlementFeesMovedText.data(), kSettlementFeesMovedText.size()) +
                        QString::fromStdString("WX-FY-" + what));
    Press(*window, "save");
    EXPECT_EQ(dialogs.Pending(), 0) << what;
    EXPECT_EQ(stored(), before) << what << ": nothing stored";
    EXPECT_EQ(Text(*window, "应付金额编辑框"), QStringLiteral("50")) << what << ": the stored fees shown";

    Press(*window, "save");
    const std::string id = window->SettlementId();
    ASSERT_GT(LeadingInteger(id), 0) << what;
    EXPECT_EQ(Value("select round(abs(HJJE),2) as v from wxsj where ID=" + id), "50.00") << what;
    EXPECT_EQ(Marks(order), id + "/厂家结算/" + maker + "/已完工/1") << what;
    EXPECT_EQ(dialogs.Pending(), 0) << what;
  }
}

// Another desk changes a listed order's state or settling manufacturer after this window listed it
// and before its save: the save is refused naming the order, stores nothing, and the other desk's
// change stays. Listed again, the same save goes through, and goes through again.
TEST_F(ManufacturerSettlementTest, AnOrderAnotherDeskChangedAfterItWasListedRefusesTheSave) {
  const struct {
    const char* what;
    bool stored;        // the settlement was saved (and reopened) before the other desk's change
    const char* other;  // the other desk's change of the first order
    const char* marks;  // the first order's marks after it (@ the settlement, % the maker)
  } cases[] = {
      {"state", false, "HHZT='已回访'", "//%/已回访/1"},
      {"manufacturer", true, "JSDWID='0'", "@/厂家结算/0/已完工/1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string maker = MakeMaker(std::string("列后厂家") + c.what);
    const std::string a = MakeOrder(maker, std::string("WX-LH-A-") + c.what);
    const std::string b = MakeOrder(maker, std::string("WX-LH-B-") + c.what);
    const std::string settlements = Count("wxsj", "KID='8'");
    ManufacturerSettlementWindow* window = OpenSettlement();
    ChooseMaker(*window, maker);
    PickOrders(*window, 1, {a, b});
    std::string id;
    if (c.stored) {
      Press(*window, "save");
      id = window->SettlementId();
      ASSERT_GT(LeadingInteger(id), 0);
      window->Destroy();
      window = OpenSettlement(id);
      ASSERT_EQ(Listed(*window).size(), 2);
    }
    ASSERT_TRUE(RunSql(std::string("update wxsj set ") + c.other + " where ID=" + a));
    std::string marks = c.marks;
    if (const auto at = marks.find('@'); at != std::string::npos) marks.replace(at, 1, id);
    if (const auto at = marks.find('%'); at != std::string::npos) marks.replace(at, 1, maker);
    ASSERT_EQ(Marks(a), marks);
    const std::string b_marks = Marks(b);
    const std::string head = Value(
        "select concat_ws('/', BZ, DWID) as v from wxsj where KID='8' order by ID desc "
        "limit 1");

    ASSERT_TRUE(ui::Type(window, QStringLiteral("备注编辑框"), QStringLiteral("列后改过")));
    dialogs.Message(kAnswerOk,
                    QStringLiteral("以下工单已被他人更改，不能保存：WX-LH-A-") + QString::fromUtf8(c.what));
    Press(*window, "save");
    EXPECT_EQ(dialogs.Pending(), 0);
    EXPECT_EQ(Marks(a), marks) << "the other desk's change stays";
    EXPECT_EQ(Marks(b), b_marks);
    EXPECT_EQ(Count("wxsj", "KID='8'"), std::to_string(std::stoi(settlements) + (c.stored ? 1 : 0)));
    EXPECT_EQ(Value("select concat_ws('/', BZ, DWID) as v from wxsj where KID='8' order by ID desc limit 1"),
              head);
    EXPECT_EQ(window->SettlementId(), id);

    // Listed again as stored now, it saves, and saves again.
    if (c.stored) {
      window->Destroy();
      window = OpenSettlement(id);
    } else {
      for (int row = 1; row < Grid(*window).RowCount(); ++row)
        if (Grid(*window).Text(row, kSettlementOrderId) == QString::fromStdString(a))
          Grid(*window).SetCurrentCell(row, 1);
      ASSERT_TRUE(ui::TriggerMenuItem(window, QStringLiteral("右键"), QStringLiteral("删除行")));
      PickOrders(*window, 1, {a});
    }
    ASSERT_EQ(Listed(*window).size(), 2);
    ASSERT_TRUE(ui::Type(window, QStringLiteral("备注编辑框"), QStringLiteral("再存")));
    Press(*window, "save");
    id = window->SettlementId();
    ASSERT_GT(LeadingInteger(id), 0);
    EXPECT_EQ(Marks(a), id + "/厂家结算/" + maker + "/" + (c.stored ? "已完工" : "已回访") + "/1");
    ASSERT_TRUE(ui::Type(window, QStringLiteral("备注编辑框"), QStringLiteral("三存")));
    Press(*window, "save");
    EXPECT_EQ(Value("select BZ as v from wxsj where ID=" + id), "三存");
    EXPECT_EQ(Marks(b), id + "/厂家结算/" + maker + "/已完工/1");
    EXPECT_EQ(dialogs.Pending(), 0);
    window->Destroy();
  }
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

// The manufacturer's parts are what his lines add by the part line's rule, as the order's own totals
// count them: a 退旧 line stored positive adds 5 (not takes it off), a request still waiting for its
// part adds nothing, a line the customer pays nothing to him.
TEST_F(ManufacturerSettlementTest, TheManufacturersPartsAreWhatHisLinesAdd) {
  const std::string maker = MakeMaker("海尔售后");
  const std::string order = MakeOrder(maker, "WX-HE-A", "JCFJSLX='假'");
  ASSERT_TRUE(RunSql("insert into wxmx (DJID, PJID, SL, XSL, DJ, JE, ZT, TDWID) values ('" + order +
                     "', '0', -1, '', 20, -20, '厂家结算', ''), ('" + order + "', '0', 1, '', 5, 5, '厂家结算', '6'), ('" +
                     order + "', '0', 0, -1, 8, -8, '厂家结算', '1'), ('" + order +
                     "', '0', -1, '', 7, -7, '用户结算', '')"));
  DocumentService documents(session_->data_client());
  ManufacturerSettlementController controller(documents, GetTableGateway());
  const std::vector<SettlementRow> rows = controller.LoadOrders("wxsj.ID= '" + order + "'");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][kSettlementMaterialFee], "25");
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

// By the keys: Tab from the head arrives at the orders' empty line, which offers the order picker; the
// picked order fills the line and the picker comes again for the next one until it is closed with
// nothing, then the keys go on to the footer, Shift+Tab comes back to the picked line without a picker,
// and Ctrl+S saves the settlement with its order.
TEST_F(ManufacturerSettlementTest, KeysOfferThePickerOnTheEmptyLineAndCtrlSSavesThePickedOrder) {
  const std::string maker = MakeMaker("键盘售后");
  const std::string order = MakeOrder(maker, "WX-JS-K");
  ManufacturerSettlementWindow* window = OpenSettlement();
  ChooseMaker(*window, maker);
  ASSERT_TRUE(ui::Choose(window, QStringLiteral("工单状态组合框"), QStringLiteral("已交付")));
  ASSERT_TRUE(ui::Type(window, QStringLiteral("本次结算编辑框"), QStringLiteral("0")));
  window->activateWindow();
  window->Find<QComboBox>(QStringLiteral("工单状态组合框"))->setFocus();
  QCoreApplication::processEvents();
  ASSERT_EQ(testing_support::KeysAt(), "工单状态组合框");

  int pickers = 0;
  dialogs.ModalWindow(QStringLiteral("维修安装工单选择"), [&pickers, order](ui::Window& picker) {
    ++pickers;
    static_cast<OrderPickerWindow&>(picker).Search();
    ui::Grid& list = *picker.Find<ui::Grid>(QStringLiteral("高级表格1"));
    for (int r = 1; r < list.RowCount(); ++r)
      if (list.Text(r, list.ColumnCount() - 1) == QString::fromStdString(order)) list.SetCurrentCell(r, 2);
    static_cast<OrderPickerWindow&>(picker).Pick();
  });
  dialogs.ModalWindow(QStringLiteral("维修安装工单选择"), [&pickers](ui::Window& picker) {
    ++pickers;
    picker.Close();
  });
  testing_support::PressKey(Qt::Key_Tab);
  EXPECT_EQ(pickers, 2);
  EXPECT_EQ(Listed(*window), QStringList{QString::fromStdString(order)});
  EXPECT_EQ(testing_support::KeysAt(), "帐户组合框+list");
  window->Find<QComboBox>(QStringLiteral("帐户组合框"))->hidePopup();
  // The pickers, modal windows of their own, took the activation: the window has it back, as a
  // window manager gives it.
  window->activateWindow();
  QCoreApplication::processEvents();
  testing_support::PressKey(Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(testing_support::KeysAt(), "高级表格1[1,1]");
  EXPECT_EQ(dialogs.Pending(), 0);

  testing_support::PressKey(Qt::Key_S, Qt::ControlModifier);
  const std::string id = window->SettlementId();
  ASSERT_GT(LeadingInteger(id), 0) << "Ctrl+S saved nothing";
  EXPECT_EQ(Marks(order), id + "/厂家结算/" + maker + "/已交付/1");
}

// The steps of the goods document tests, for a purchase and a sale of the month.
struct GoodsSteps : stock_testing::GoodsDocumentFixture {
  using GoodsDocumentFixture::Press;
  using GoodsDocumentFixture::SetField;
  using GoodsDocumentFixture::TypeLine;
};

TEST_F(ManufacturerSettlementTest, AMonthOfMoneyAddsUpInTheAccountsThePartnersAndTheReports) {
  // The company: a part, a warehouse, a supplier, a customer, a maker with a repaired order and a
  // technician on a base wage of 2000.
  ASSERT_TRUE(RunSql("insert into kfsj (ID, BH, MC, SX1, SX2) values (7101, 'K71', '月仓', '0', '0')"));
  ASSERT_TRUE(
      RunSql("insert into pjsj (ID, BH, MC, JHJ, XSJ) values (6101, 'PM01', '月压缩机', '100', '150')"));
  ASSERT_TRUE(RunSql("insert into ygsj (ID, BH, MC, XS, JBGZ) values (8601, 'W86', '月技师', '假', 2000)"));
  const std::string supplier = MakePartner("月供应商");
  const std::string customer = MakePartner("月客户");
  const std::string maker = MakeMaker("月厂家");
  const std::string order = MakeOrder(maker, "WX-MONTH");
  const QDate today = QDate::currentDate();
  const QDate first(today.year(), today.month(), 1);
  const QDate last = first.addMonths(1).addDays(-1);
  DataClient& client = session_->data_client();
  // What the reports show before the month's documents: the test compares what they add.
  const auto cash_totals = [this, first, last] {
    auto* report = Open<CashSummaryReportWindow>();
    report->Find<ui::DateBox>(QStringLiteral("日期框1"))->setDate(first);
    report->Find<ui::DateBox>(QStringLiteral("日期框2"))->setDate(last);
    report->Refresh();
    ui::Grid& grid = Grid(*report);
    const int totals = grid.RowCount() - 1;
    const std::pair<double, double> sums{grid.Text(totals, 3).toDouble(), grid.Text(totals, 7).toDouble()};
    report->Destroy();
    return sums;
  };
  const auto business = [this, today] {
    auto* report = Open<BusinessSummaryWindow>();
    report->Find<QTabWidget>(QStringLiteral("高级选择夹1"))->setCurrentIndex(1);
    report->Find<QLineEdit>(QStringLiteral("编辑框1"))->setText(QString::number(today.year()));
    report->Find<QLineEdit>(QStringLiteral("编辑框2"))->setText(QString::number(today.month()));
    report->Find<QComboBox>(QStringLiteral("门店组合框"))->setCurrentIndex(0);
    report->Refresh();
    std::map<QString, double> figures;
    ui::Grid& grid = Grid(*report);
    for (int row = 1; row < grid.RowCount(); ++row)
      figures[grid.Text(row, 1).trimmed()] = grid.Text(row, 2).toDouble();
    report->Destroy();
    return figures;
  };
  const double cash_before = ReadAccountBalance(client, "284", "");
  const double bank_before = ReadAccountBalance(client, "8311", "");
  const std::pair<double, double> moved_before = cash_totals();
  std::map<QString, double> summary_before = business();

  // A purchase on credit of 10 parts at 100, and two sales of 4 and 2 of them at 150.
  const auto goods = [this](const char* kind, const std::string& partner, const char* name,
                            const char* quantity, const char* price) {
    SetWindowParam(kGoodsKindParam, kind);
    SetWindowParam(kGoodsIdParam, "");
    SetWindowParam(kGoodsPrefillParam, "");
    auto* window = Open<GoodsDocumentWindow>();
    GoodsSteps::SetField(*window, "KFID", "7101", "月仓");
    GoodsSteps::SetField(*window, "DWID", partner, name);
    GoodsSteps::SetField(*window, "YGID", "8201", "周会计");
    GoodsSteps::TypeLine(*window, 1, "PM01", quantity, price);
    GoodsSteps::Press(*window, "sh");
    EXPECT_EQ(Value("select SH as v from wxsj where ID='" + window->DocumentId() + "'"), "3") << kind;
  };
  goods("2", supplier, "月供应商", "10", "100");
  goods("3", customer, "月客户", "4", "150");
  goods("3", customer, "月客户", "2", "150");

  // A receipt of 880 with a discount of 20 settles both sales.
  SetWindowParam(kReceiptPaymentKindParam, "4");
  SetWindowParam(kReceiptPaymentIdParam, "");
  auto* receipt = Open<ReceiptPaymentVoucherWindow>();
  ASSERT_TRUE(ui::Choose(receipt, QStringLiteral("组合框_往来单位_收付"), QStringLiteral("月客户")));
  ASSERT_TRUE(ui::Choose(receipt, QStringLiteral("经手人组合框"), QStringLiteral("周会计")));
  ASSERT_TRUE(ui::Choose(receipt, QStringLiteral("帐户组合框"), QStringLiteral("维修现金")));
  ASSERT_TRUE(ui::Type(receipt, QStringLiteral("收款金额编辑框"), QStringLiteral("880")));
  ASSERT_TRUE(ui::Type(receipt, QStringLiteral("优惠编辑框"), QStringLiteral("20")));
  receipt->Find<ui::ToolBar>(QStringLiteral("工具条_收付1"))->Press(2);
  ASSERT_TRUE(receipt->IsFinished());

  // Rent of 120 paid in cash, and 300 of the cash taken to the bank.
  SetWindowParam(kVoucherKindParam, "21");
  SetWindowParam(kVoucherIdParam, "");
  auto* expense = Open<IncomeExpenseVoucherWindow>();
  ASSERT_TRUE(ui::Choose(expense, QStringLiteral("往来单位组合框"), QStringLiteral("月供应商")));
  ASSERT_TRUE(ui::Choose(expense, QStringLiteral("经手人组合框"), QStringLiteral("周会计")));
  ASSERT_TRUE(ui::Choose(expense, QStringLiteral("帐户组合框"), QStringLiteral("维修现金")));
  PutLine(*expense, 1, "8301", "120");
  ASSERT_TRUE(ui::Type(expense, QStringLiteral("本次结算编辑框"), QStringLiteral("120")));
  expense->Find<ui::ToolBar>(QStringLiteral("工具条_收支1"))->Press(3);
  ASSERT_TRUE(expense->IsFinished());
  SetWindowParam(kTransferKindParam, "38");
  SetWindowParam(kTransferIdParam, "");
  auto* transfer = Open<TransferVoucherWindow>();
  ASSERT_TRUE(ui::Choose(transfer, QStringLiteral("经手人组合框"), QStringLiteral("周会计")));
  ASSERT_TRUE(ui::Choose(transfer, QStringLiteral("帐户组合框"), QStringLiteral("维修现金")));
  PutLine(*transfer, 1, "8311", "300");
  transfer->Find<ui::ToolBar>(QStringLiteral("工具条_转账1"))->Press(2);
  ASSERT_TRUE(transfer->IsFinished());

  // The maker's settlement of the repaired order (10 inspection and 5 other fee), audited on credit.
  ManufacturerSettlementWindow* settlement = OpenSettlement();
  ChooseMaker(*settlement, maker);
  PickOrders(*settlement, 1, {order});
  Press(*settlement, "sh");
  ASSERT_TRUE(settlement->Audited());

  // The month's wage sheet, paid from the bank.
  auto* wages = Open<WageCalculationWindow>();
  auto* paying = wages->Find<QComboBox>(QStringLiteral("帐户组合框"));
  paying->setCurrentIndex(paying->findData(QVariant::fromValue<qlonglong>(8311)));
  EXPECT_EQ(wages->Find<QLineEdit>(QStringLiteral("合计编辑框"))->text().toDouble(), 2000);
  dialogs.Message(kAnswerYes, QStringLiteral("是否继续保存？"))
      .Message(kAnswerOk, QStringLiteral("保存成功！"));
  wages->Save();

  // 帐户管理: the cash took 880 in and paid 120 and 300 out; the bank received 300 and paid the 2000 wages.
  EXPECT_DOUBLE_EQ(ReadAccountBalance(client, "284", "") - cash_before, 460);
  EXPECT_DOUBLE_EQ(ReadAccountBalance(client, "8311", "") - bank_before, -1700);
  // The supplier is owed the purchase; the customer's 900 are settled by 880 and the discount of 20;
  // the maker owes the settled order's 15.
  EXPECT_DOUBLE_EQ(LeadingNumber(Value("select YE as v from khsj where ID=" + supplier)), -1000);
  EXPECT_DOUBLE_EQ(LeadingNumber(Value("select YE as v from khsj where ID=" + customer)), 0);
  EXPECT_DOUBLE_EQ(LeadingNumber(Value("select YE as v from khsj where ID=" + maker)), 15);
  // 收付帐汇总 of the month: received 880 and the bank's 300 from the cash; paid the rent of 120, the 300
  // taken from the cash and the wages of 2000.
  const std::pair<double, double> moved = cash_totals();
  EXPECT_DOUBLE_EQ(moved.first - moved_before.first, 1180);
  EXPECT_DOUBLE_EQ(moved.second - moved_before.second, -2420);
  // The business summary: sales of 900 at a parts cost of 6 x 100, the wages and the rent.
  std::map<QString, double> summary = business();
  EXPECT_DOUBLE_EQ(summary[QStringLiteral("[销售收入]")] - summary_before[QStringLiteral("[销售收入]")], 900);
  EXPECT_DOUBLE_EQ(
      summary[QStringLiteral("[销售配件成本]")] - summary_before[QStringLiteral("[销售配件成本]")], 600);
  EXPECT_DOUBLE_EQ(
      summary[QStringLiteral("[员工工资支出]")] - summary_before[QStringLiteral("[员工工资支出]")], 2000);
  EXPECT_DOUBLE_EQ(summary[QStringLiteral("[日常支出]")] - summary_before[QStringLiteral("[日常支出]")], 120);
  // Profit: 900 - 600 - 2000 - 120, with the settled repair's income (its order has no amount) adding
  // nothing.
  EXPECT_DOUBLE_EQ(summary[QStringLiteral("【利润】")] - summary_before[QStringLiteral("【利润】")], -1820);
  EXPECT_EQ(dialogs.Pending(), 0);
}

}  // namespace
}  // namespace vz
