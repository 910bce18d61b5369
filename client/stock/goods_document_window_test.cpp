// The goods document window offscreen against the built host and a fresh company database: opening
// and its refusals, what a stored document shows, typing and picking lines, saving with stock moves,
// auditing and taking an audit back, and the rights around them.
#include "client/stock/goods_document_window.h"

#include <algorithm>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTimer>

#include <string>
#include <utility>
#include <vector>

#include "client/data/testing/cutting_proxy.h"
#include "client/documents/document_service.h"
#include "client/documents/layout_defaults.h"
#include "client/documents/layout_text.h"
#include "client/documents/table_gateway.h"
#include "client/documents/unaudit_delete.h"
#include "client/forms/field_panel.h"
#include "client/shell/document_router.h"
#include "client/shell/login_controller.h"
#include "client/shell/module_registry.h"
#include "client/shell/picker_window.h"
#include "client/shell/save_doubt_overlay.h"
#include "client/shell/testing/desk_host.h"
#include "client/shell/testing/field_typing.h"
#include "client/shell/testing/host_clock.h"
#include "client/shell/testing/save_in_flight.h"
#include "client/shell/testing/stop_waiting.h"
#include "client/stock/goods_document_controller.h"
#include "client/stock/goods_document_test_fixture.h"
#include "client/stock/stock_windows.h"
#include "common/ini_file.h"
#include "common/json_object.h"
#include "common/testing/refused_numbers.h"
#include "common/testing/wait_for.h"
#include "common/text.h"
#include "platform/net/testing/silent_listener.h"
#include "platform/ui/controls.h"
#include "platform/ui/grid.h"
#include "platform/ui/testing/window_test_fixture.h"

namespace vz {
namespace {

using ui::kAnswerNo;
using ui::kAnswerOk;
using ui::kAnswerYes;

class GoodsDocumentWindowTest : public stock_testing::GoodsDocumentFixture {
 protected:
  // Saves the document with the save's reply cut and the host's machine gone (the sender's relinks
  // reach `unreachable`), and stops waiting once the overlay shows: the outcome stays unknown.
  void SaveWithTheMachineGone(GoodsDocumentWindow& window, SaveDoubtOverlay& overlay,
                              testing_support::CuttingProxy& proxy,
                              const testing_support::SilentListener& unreachable) {
    folder_.NameHost(unreachable.port());
    proxy.CutReplyTo("sign=begin");
    const testing_support::StopWaitingWhenShown stopper(overlay, session_->data_client());
    dialogs.Message(ui::kAnswerOk, QStringLiteral("连接中断，保存结果未知"));
    Press(window, "save");
  }
  // The host's machine back and the operator logged in again: the sender settles the save, the notice
  // says it was stored, and the window shows the stored document.
  void SettleWithTheMachineBack(GoodsDocumentWindow& window, testing_support::CuttingProxy& proxy) {
    dialogs.Message(ui::kAnswerOk, QStringLiteral("在连接中断时的保存已完成"));
    folder_.NameHost(proxy.port());
    LogInAsAdministrator();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(
        testing_support::WaitFor([&] { return !window.DocumentId().empty() && dialogs.Pending() == 0; },
                                 std::chrono::seconds(10), [] { QCoreApplication::processEvents(); }))
        << "the stored document was never shown";
  }
};

TEST_F(GoodsDocumentWindowTest, AnUnknownKindOrAKindWithoutDirectionClosesTheWindow) {
  dialogs.Message(kAnswerOk, QStringLiteral("无此类单据"));
  EXPECT_EQ(Open("999"), nullptr);
  dialogs.Message(kAnswerOk, QStringLiteral("未能正常获取步骤信息"));
  EXPECT_EQ(Open("990"), nullptr);
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(GoodsDocumentWindowTest, TheModuleCodeOpensANewMissingPartRequestAndTheRouterAnyGoodsDocument) {
  bool opened = false;
  dialogs.ModalWindow(QStringLiteral("单据"), [&opened](ui::Window& window) {
    auto* goods = dynamic_cast<GoodsDocumentWindow*>(&window);
    ASSERT_NE(goods, nullptr);
    opened = true;
    EXPECT_EQ(goods->HeadRow().Get("BH"), "[自动]");
    EXPECT_EQ(goods->HeadRow().Get("KID"), "31");
    window.Close();
  });
  EXPECT_TRUE(OpenModule("-120"));
  EXPECT_TRUE(opened);

  // The router opens every goods kind in the same window.
  opened = false;
  dialogs.ModalWindow(QStringLiteral("单据"), [&opened](ui::Window& window) {
    auto* goods = dynamic_cast<GoodsDocumentWindow*>(&window);
    ASSERT_NE(goods, nullptr);
    opened = true;
    EXPECT_EQ(goods->DocumentId(), "9001");
    EXPECT_EQ(goods->HeadRow().Get("BH"), "JH-T1");
    window.Close();
  });
  OpenDocumentByKind("2", "9001", 0);
  EXPECT_TRUE(opened);
}

TEST_F(GoodsDocumentWindowTest, ZeroWidthsHideFieldsAndColumnsAndKindsWithoutMoneyHideTheMoneyBoxes) {
  GoodsDocumentWindow* transfer = Open("40");
  ASSERT_NE(transfer, nullptr);
  EXPECT_LE(transfer->HeadPanel().FindField("DWID"), 0) << "the transfer has no partner";
  EXPECT_GT(transfer->HeadPanel().FindField("TOKFID"), 0);
  EXPECT_EQ(GridOf(*transfer).ColumnWidth(Column(*transfer, QStringLiteral("厂家编号"))), 0);
  for (const char* name : {"帐户组合框", "本次结算编辑框", "优惠编辑框", "超级按钮7"}) {
    EXPECT_FALSE(transfer->Find<QWidget>(QString::fromUtf8(name))->isVisibleTo(transfer)) << name;
  }
  GoodsDocumentWindow* purchase = Open("2");
  ASSERT_NE(purchase, nullptr);
  EXPECT_GT(purchase->HeadPanel().FindField("DWID"), 0);
  for (const char* name : {"帐户组合框", "本次结算编辑框", "优惠编辑框", "超级按钮7"}) {
    EXPECT_TRUE(purchase->Find<QWidget>(QString::fromUtf8(name))->isVisibleTo(purchase)) << name;
  }
  EXPECT_EQ(purchase->HeadRow().Get("BH"), "[自动]");
  EXPECT_EQ(Text(*purchase, "单号编辑框"), "[自动]");
  EXPECT_EQ(GridOf(*purchase).RowCount(), 2) << "a new document has one empty row";
  EXPECT_EQ(purchase->windowTitle(), QStringLiteral("进货单"));
  // Only the picture button is dropped for kinds other than the sale.
  ASSERT_NE(Tool(*purchase, "tpgl"), nullptr);
  EXPECT_FALSE(Tool(*purchase, "tpgl")->isVisibleTo(purchase));
}

TEST_F(GoodsDocumentWindowTest, ANewDocumentNamesTheOperatorAsSalesmanOnlyWhenHeIsOne) {
  for (const char* salesman : {"真", "假"}) {
    session_->current_staff.SetID(901);
    session_->current_staff.Set("YWY", salesman);
    GoodsDocumentWindow* window = Open("3");
    ASSERT_NE(window, nullptr);
    FieldPanel& head = window->HeadPanel();
    const bool named = std::string(salesman) == "真";
    EXPECT_EQ(head.GetFieldData(head.FindField("YGID")), named ? "901" : "") << salesman;
    EXPECT_EQ(head.GetFieldValue(head.FindField("YGID")), named ? "李四" : "") << salesman;
  }
}

TEST_F(GoodsDocumentWindowTest, AStoredPurchaseShowsItsAmountsWithoutSignAndEveryLine) {
  GoodsDocumentWindow* window = Open("2", "9001");
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(Text(*window, "应付金额编辑框"), "250");
  EXPECT_EQ(Text(*window, "本次结算编辑框"), "100");
  EXPECT_EQ(Text(*window, "备注编辑框"), "首单");
  EXPECT_EQ(Text(*window, "单号编辑框"), "JH-T1");
  EXPECT_EQ(Text(*window, "标签关联工单"), "关联工单:WX-77");
  EXPECT_TRUE(window->Find<QLabel>(QStringLiteral("标签关联工单"))->isVisibleTo(window));
  EXPECT_EQ(window->windowTitle(), QStringLiteral("进货单  制单:管理员"));
  FieldPanel& head = window->HeadPanel();
  EXPECT_EQ(head.GetFieldValue(head.FindField("KFID")), "主仓");
  EXPECT_EQ(head.GetFieldData(head.FindField("KFID")), "7001");
  EXPECT_EQ(head.GetFieldValue(head.FindField("DWID")), "供应商甲");
  EXPECT_EQ(head.GetFieldValue(head.FindField("YGID")), "李四");
  ASSERT_EQ(GridOf(*window).RowCount(), 4) << "two lines and the empty row";
  EXPECT_EQ(Cell(*window, 1, QStringLiteral("货品名称")), "压缩机");
  EXPECT_EQ(LeadingNumber(Cell(*window, 1, QStringLiteral("数量"))), 2);
  EXPECT_EQ(LeadingNumber(Cell(*window, 2, QStringLiteral("数量"))), 5) << "the pending quantity";
  EXPECT_EQ(PartOf(*window, 2), "602");
  EXPECT_EQ(PartOf(*window, 3), "");
  EXPECT_FALSE(window->Find<QLabel>(QStringLiteral("图形按钮_审核图"))->isVisibleTo(window));
  EXPECT_TRUE(window->Find<QWidget>(QStringLiteral("单号编辑框"))->isEnabled());

  GoodsDocumentWindow* fresh = Open("2");
  ASSERT_NE(fresh, nullptr);
  EXPECT_FALSE(fresh->Find<QLabel>(QStringLiteral("标签关联工单"))->isVisibleTo(fresh));
}

TEST_F(GoodsDocumentWindowTest, OnlyTheStockAdjustmentShowsTheSignOfItsQuantities) {
  GoodsDocumentWindow* adjustment = Open("6", "9002");
  ASSERT_NE(adjustment, nullptr);
  EXPECT_EQ(LeadingNumber(Cell(*adjustment, 1, QStringLiteral("数量"))), -3);
  GoodsDocumentWindow* sale = Open("3", "9003");
  ASSERT_NE(sale, nullptr);
  EXPECT_EQ(LeadingNumber(Cell(*sale, 1, QStringLiteral("数量"))), 3);
  GoodsDocumentWindow* transfer = Open("40", "9004");
  ASSERT_NE(transfer, nullptr);
  EXPECT_EQ(GridOf(*transfer).RowCount(), 3) << "the mirror line stays hidden";
}

TEST_F(GoodsDocumentWindowTest, AnAuditedDocumentIsReadOnlyButItsRemark) {
  GoodsDocumentWindow* window = Open("2", "9005");
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->Find<QLabel>(QStringLiteral("图形按钮_审核图"))->isVisibleTo(window));
  for (const char* name : {"帐户组合框", "本次结算编辑框", "优惠编辑框", "单号编辑框", "日期框",
                           "超级按钮配件加", "超级按钮配件删"}) {
    EXPECT_FALSE(window->Find<QWidget>(QString::fromUtf8(name))->isEnabled()) << name;
  }
  EXPECT_TRUE(window->Find<QWidget>(QStringLiteral("备注编辑框"))->isEnabled());
  EXPECT_TRUE(GridOf(*window).IsReadOnly(1, Column(*window, QStringLiteral("数量"))));
  EXPECT_EQ(window->HeadPanel().GetFieldReadOnly(window->HeadPanel().FindField("KFID")), 1);
  EXPECT_FALSE(Tool(*window, "sh")->isEnabled());

  // Saving it asks first and then writes the remark only, whatever the lines say.
  // A remark reading "insert " makes the host answer an id: the save is still no failure.
  ASSERT_TRUE(ui::Type(window, QStringLiteral("备注编辑框"), QStringLiteral("新摘要' insert 1")));
  GridOf(*window).SetText(1, Column(*window, QStringLiteral("数量")), QStringLiteral("40"));
  dialogs.Message(kAnswerNo, QStringLiteral("此单已审核，只能修改[摘要]栏"));
  Press(*window, "save");
  EXPECT_EQ(Value("select BZ from wxsj where ID=9005", "BZ"), "旧摘要");
  dialogs.Message(kAnswerYes, QStringLiteral("此单已审核"));
  Press(*window, "save");
  EXPECT_EQ(Value("select BZ from wxsj where ID=9005", "BZ"), "新摘要' insert 1");
  EXPECT_EQ(Value("select SL from wxmx where DJID=9005", "SL"), "4");
  EXPECT_EQ(Value("select SH from wxsj where ID=9005", "SH"), "3");
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(GoodsDocumentWindowTest, AHandedOverWorkOrderGivesItsPartsWithTheirIds) {
  SetWindowParam(kGoodsPrefillParam, R"({"GDID":"1234","GDBH":"WX-77","KFID":"7001","PJIDS":",601,603"})");
  GoodsDocumentWindow* window = Open("2");
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(Text(*window, "标签关联工单"), "关联工单:WX-77");
  EXPECT_EQ(window->HeadPanel().GetFieldValue(window->HeadPanel().FindField("KFID")), "主仓");
  ASSERT_EQ(GridOf(*window).RowCount(), 4);
  EXPECT_EQ(PartOf(*window, 1), "601");
  EXPECT_EQ(PartOf(*window, 2), "603");
  window->Close();
  EXPECT_EQ(WindowParam(kGoodsPrefillParam), "") << "closing forgets the hand-over";
}

TEST_F(GoodsDocumentWindowTest, ATypedCodeFillsItsRowAndNegativeInputIsRefusedOutsideTheAdjustment) {
  GoodsDocumentWindow* sale = NewDocument("3");
  ASSERT_NE(sale, nullptr);
  ui::Grid& grid = GridOf(*sale);
  ASSERT_TRUE(ui::EditCell(grid, 1, Column(*sale, QStringLiteral("编号")), QStringLiteral("P01")));
  EXPECT_EQ(PartOf(*sale, 1), "601");
  EXPECT_EQ(Cell(*sale, 1, QStringLiteral("货品名称")), "压缩机");
  EXPECT_EQ(grid.RowCount(), 3) << "an empty row follows";
  ASSERT_TRUE(ui::EditCell(grid, 2, Column(*sale, QStringLiteral("编号")), QStringLiteral("nothing")));
  EXPECT_EQ(PartOf(*sale, 2), "");

  dialogs.Message(kAnswerOk, QStringLiteral("数量和单价不能输入负数！"));
  ASSERT_TRUE(ui::EditCell(grid, 1, Column(*sale, QStringLiteral("数量")), QStringLiteral("-2")));
  EXPECT_EQ(Cell(*sale, 1, QStringLiteral("数量")), "");
  dialogs.Message(kAnswerOk, QStringLiteral("数量和单价不能输入负数！"));
  ASSERT_TRUE(ui::EditCell(grid, 1, Column(*sale, QStringLiteral("单价")), QStringLiteral("-1")));
  EXPECT_EQ(Cell(*sale, 1, QStringLiteral("单价")), "");

  GoodsDocumentWindow* adjustment = NewDocument("6");
  ASSERT_NE(adjustment, nullptr);
  ASSERT_TRUE(ui::EditCell(GridOf(*adjustment), 1, Column(*adjustment, QStringLiteral("数量")),
                           QStringLiteral("-2")));
  EXPECT_EQ(LeadingNumber(Cell(*adjustment, 1, QStringLiteral("数量"))), -2);
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(GoodsDocumentWindowTest, ThePickerListsTheWarehousesStockForASaleAndRepeatedPartsAreFiltered) {
  GoodsDocumentWindow* sale = NewDocument("3");
  ASSERT_NE(sale, nullptr);
  ui::Grid& grid = GridOf(*sale);
  ASSERT_TRUE(ui::EditCell(grid, 1, Column(*sale, QStringLiteral("编号")), QStringLiteral("P01")));

  QStringList listed;
  dialogs.ModalWindow(QStringLiteral("请选择"), [&listed](ui::Window& window) {
    EXPECT_EQ(Picker().price_caption, "库存数量");
    EXPECT_EQ(Picker().extra_condition, " and pjkc.KFID ='7001'");
    auto& picker = static_cast<PickerWindow&>(window);
    ui::Grid& parts = *picker.Find<ui::Grid>(QStringLiteral("高级表格1"));
    for (int row = 1; row < parts.RowCount(); ++row) listed << parts.Text(row, parts.ColumnCount() - 1);
    // The part already in the grid is chosen again.
    for (int row = 1; row < parts.RowCount(); ++row) {
      if (parts.Text(row, parts.ColumnCount() - 1) == QStringLiteral("601")) parts.SetCurrentCell(row, 1);
    }
    picker.OnChoose();
  });
  dialogs.Message(kAnswerOk, QStringLiteral("数据不能重复加入，已过滤重复信息：1 条"));
  sale->OnGridDoubleClick(2, Column(*sale, QStringLiteral("货品名称")));
  listed.sort();
  EXPECT_EQ(listed, (QStringList{"601", "604", "605"})) << "only parts in stock in 主仓";
  EXPECT_EQ(grid.RowCount(), 3);

  // A purchase lists every part.
  GoodsDocumentWindow* purchase = NewDocument("2");
  ASSERT_NE(purchase, nullptr);
  dialogs.ModalWindow(QStringLiteral("请选择"), [](ui::Window& window) {
    EXPECT_EQ(Picker().price_caption, "");
    EXPECT_EQ(Picker().extra_condition, "");
    window.Close();
  });
  purchase->OnGridDoubleClick(1, Column(*purchase, QStringLiteral("货品名称")));
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(GoodsDocumentWindowTest, TheChosenPriceKindIsRememberedAndRefreshesEveryPrice) {
  GoodsDocumentWindow* window = NewDocument("2");
  ASSERT_NE(window, nullptr);
  TypeLine(*window, 1, "P01", "2", "1");
  TypeLine(*window, 2, "P02", "1", "1");
  GridOf(*window).SetCurrentCell(1, Column(*window, QStringLiteral("单价")));
  window->OnBalloonChoice(QStringLiteral("p2"));  // 进货价
  EXPECT_EQ(LeadingNumber(Cell(*window, 1, QStringLiteral("单价"))), 30);
  EXPECT_EQ(LeadingNumber(Cell(*window, 2, QStringLiteral("单价"))), 1);
  EXPECT_EQ(IniFile(session_->sys_ini_path().string()).Read("单价名称", "2"), "p2");
  window->OnBalloonChoice(QStringLiteral("刷新全部单价"));
  EXPECT_EQ(LeadingNumber(Cell(*window, 2, QStringLiteral("单价"))), 3);
  EXPECT_EQ(Text(*window, "应付金额编辑框"), "63");

  // A row with a price but no part stays out of the total; deleting a line updates it at once.
  ui::Grid& grid = GridOf(*window);
  ASSERT_TRUE(ui::EditCell(grid, 3, Column(*window, QStringLiteral("数量")), QStringLiteral("5")));
  ASSERT_TRUE(ui::EditCell(grid, 3, Column(*window, QStringLiteral("单价")), QStringLiteral("10")));
  EXPECT_EQ(Text(*window, "应付金额编辑框"), "63");
  grid.SetCurrentCell(1, 1);
  window->DeleteLine();
  EXPECT_EQ(Text(*window, "应付金额编辑框"), "3");
}

TEST_F(GoodsDocumentWindowTest, APickedPartIsPricedByThePriceKindRememberedForItsOwnGoodsKind) {
  // Part P01 (in stock in 主仓): purchase price 30, sale price 50. Each goods kind keeps its own
  // remembered price kind; a kind without one proposes no price.
  const struct {
    const char* kind;
    const char* remembered;  // sys.ini 单价名称 for the kind; "" none
    const char* price;
  } cases[] = {
      {"2", "p2", "30"},  // 进货单 at the purchase price
      {"3", "p3", "50"},  // 销售单 at the sale price
      {"34", "", ""},     // 销售退货单 without a remembered choice: the price is left to the operator
  };
  const IniFile habits(session_->sys_ini_path().string());
  for (const auto& c : cases) ASSERT_TRUE(habits.Write("单价名称", c.kind, c.remembered));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    GoodsDocumentWindow* window = NewDocument(c.kind);
    ASSERT_NE(window, nullptr);
    dialogs.ModalWindow(QStringLiteral("请选择"), [](ui::Window& picker) {
      ui::Grid& parts = *picker.Find<ui::Grid>(QStringLiteral("高级表格1"));
      for (int row = 1; row < parts.RowCount(); ++row)
        if (parts.Text(row, parts.ColumnCount() - 1) == QStringLiteral("601")) parts.SetCurrentCell(row, 1);
      static_cast<PickerWindow&>(picker).OnChoose();
    });
    window->OnGridDoubleClick(1, Column(*window, QStringLiteral("货品名称")));
    ASSERT_EQ(Cell(*window, 1, QStringLiteral("编号")), "P01");
    EXPECT_EQ(LeadingNumber(Cell(*window, 1, QStringLiteral("单价"))), LeadingNumber(c.price));
    EXPECT_EQ(Cell(*window, 1, QStringLiteral("单价")).empty(), *c.price == 0);
  }
  EXPECT_EQ(dialogs.Pending(), 0);
}

// A partner typed by a name no partner has is made by the save: on a purchase it is a supplier, found
// by the supplier lists and pickers afterwards.
TEST_F(GoodsDocumentWindowTest, APartnerMadeOnAPurchaseIsASupplier) {
  GoodsDocumentWindow* window = NewDocument("2");
  ASSERT_NE(window, nullptr);
  SetField(*window, "DWID", "", "新供应商丙");
  TypeLine(*window, 1, "P03", "1", "10");
  Press(*window, "save");
  ASSERT_GT(LeadingInteger(window->DocumentId()), 9005);
  EXPECT_EQ(Value("select concat(KFBZ, '/', CJBZ) as v from khsj where MC='新供应商丙'", "v"), "假/真");
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(GoodsDocumentWindowTest, ANewPurchaseIsNumberedByTheHostAndPutsStockUp) {
  GoodsDocumentWindow* window = NewDocument("2");
  ASSERT_NE(window, nullptr);
  TypeLine(*window, 1, "P03", "4", "10");
  const double before = Stock(7001, 603);
  Press(*window, "save");
  const std::string id = window->DocumentId();
  ASSERT_GT(LeadingInteger(id), 9005);
  EXPECT_EQ(Value("select HJJE from wxsj where ID=" + id, "HJJE"), "-40");
  EXPECT_EQ(LeadingNumber(Value("select SL from wxmx where DJID=" + id, "SL")), 4);
  EXPECT_EQ(Stock(7001, 603), before + 4);
  const std::string number = Value("select BH from wxsj where ID=" + id, "BH");
  EXPECT_NE(number, "[自动]");
  EXPECT_EQ(Text(*window, "单号编辑框"), number) << "the window shows the saved document again";

  // Saving again without a change keeps the stock where it is.
  Press(*window, "save");
  EXPECT_EQ(window->DocumentId(), id);
  EXPECT_EQ(Stock(7001, 603), before + 4);
  EXPECT_EQ(dialogs.Pending(), 0);
}

// The link goes after the host stored the purchase of two lines and before its reply (a relay cuts the
// reply, or the host is frozen as the save reaches it and woken 4 s later): one press of 保存, the desk's
// sender links again, logs in and sends the same save with its key, and the window shows the stored
// document with its number, its stock put up once.
TEST_F(GoodsDocumentWindowTest, APurchaseWhoseReplyWasLostIsStoredOnceAndShownWithItsNumber) {
  struct Woken {
    ~Woken() { (void)host_->Resume(); }
  } woken;
  for (const bool freeze : {false, true}) {
    SCOPED_TRACE(freeze ? "frozen host" : "cut reply");
    testing_support::CuttingProxy proxy(host_->port());
    ASSERT_NE(proxy.port(), 0);
    LogInThrough(proxy.port());
    if (HasFatalFailure()) return;
    GoodsDocumentWindow* window = NewDocument("2");
    ASSERT_NE(window, nullptr);
    TypeLine(*window, 1, "P03", "4", "10");
    TypeLine(*window, 2, "P02", "3", "5");
    const double before_p03 = Stock(7001, 603);
    const double before_p02 = Stock(7001, 602);
    const std::string documents = Value("select count(*) as n from wxsj where KID='2'", "n");

    testing_support::LoseReplyTo(proxy, *host_, "sign=begin", freeze);
    Press(*window, "save");
    if (!freeze) EXPECT_EQ(proxy.cuts(), 1);
    const std::string id = window->DocumentId();
    ASSERT_FALSE(id.empty());
    EXPECT_EQ(LeadingInteger(Value("select count(*) as n from wxsj where KID='2'", "n")),
              LeadingInteger(documents) + 1);
    EXPECT_EQ(Stock(7001, 603), before_p03 + 4) << "the stock was put up twice";
    EXPECT_EQ(Stock(7001, 602), before_p02 + 3) << "the stock was put up twice";
    EXPECT_EQ(Value("select count(*) as n from wxmx where DJID='" + id + "'", "n"), "2");
    const std::string number = Value("select BH from wxsj where ID=" + id, "BH");
    EXPECT_NE(number, "[自动]");
    EXPECT_EQ(Text(*window, "单号编辑框"), number);
    EXPECT_EQ(dialogs.Pending(), 0);
    EXPECT_TRUE(session_->data_client().SavesInDoubt().empty());
    window->Destroy();
  }
}

// The operator stops waiting for a purchase whose reply was lost: the window takes no edit and no save,
// with the bar saying why; at the next login the sender sends the save again, and the window shows the
// stored document with its number and takes edits again, the stock put up once.
TEST_F(GoodsDocumentWindowTest, APurchaseLeftInDoubtShowsTheStoredDocumentOnceItSettles) {
  testing_support::CuttingProxy proxy(host_->port());
  ASSERT_NE(proxy.port(), 0);
  LogInThrough(proxy.port());
  if (HasFatalFailure()) return;
  SaveDoubtOverlay overlay(session_->data_client());
  GoodsDocumentWindow* window = NewDocument("2");
  ASSERT_NE(window, nullptr);
  TypeLine(*window, 1, "P03", "6", "10");
  const double before = Stock(7001, 603);
  const std::string documents = Value("select count(*) as n from wxsj where KID='2'", "n");
  window->activateWindow();
  window->Find<QLineEdit>(QStringLiteral("单号编辑框"))->setFocus();

  // The sender's relinks reach nothing until the operator has stopped waiting.
  const testing_support::SilentListener unreachable;
  SaveWithTheMachineGone(*window, overlay, proxy, unreachable);
  EXPECT_TRUE(window->DocumentId().empty());
  auto* bar = window->findChild<QWidget*>(QString::fromUtf8(kSaveInDoubtBarName.data()));
  ASSERT_NE(bar, nullptr) << "the window was not held";
  EXPECT_FALSE(window->HeadPanel().EditBox()->isEnabled()) << "the head takes no edit";

  SettleWithTheMachineBack(*window, proxy);
  if (HasFatalFailure()) return;
  const std::string id = window->DocumentId();
  EXPECT_EQ(LeadingInteger(Value("select count(*) as n from wxsj where KID='2'", "n")),
            LeadingInteger(documents) + 1);
  EXPECT_EQ(Text(*window, "单号编辑框"), Value("select BH from wxsj where ID=" + id, "BH"));
  // The notice names the document by the number it was stored under.
  const auto notice = std::find_if(dialogs.ShownBoxes().rbegin(), dialogs.ShownBoxes().rend(),
                                   [](const auto& box) { return box.text.contains(QStringLiteral("保存已完成")); });
  ASSERT_NE(notice, dialogs.ShownBoxes().rend());
  EXPECT_TRUE(notice->text.contains(QString::fromStdString("（单号 " + Value("select BH from wxsj where ID=" + id, "BH") + "）"))) << notice->text.toStdString();
  EXPECT_EQ(Stock(7001, 603), before + 6) << "the stock was put up twice";
  EXPECT_EQ(window->findChild<QWidget*>(QString::fromUtf8(kSaveInDoubtBarName.data())), nullptr);
  EXPECT_TRUE(session_->data_client().SavesInDoubt().empty());

  // What the operator does next: an edit and 保存 again write the stored document, not a second one.
  window->Find<QLineEdit>(QStringLiteral("备注编辑框"))->setText(QStringLiteral("确认后再改"));
  Press(*window, "save");
  EXPECT_EQ(window->DocumentId(), id);
  EXPECT_EQ(LeadingInteger(Value("select count(*) as n from wxsj where KID='2'", "n")),
            LeadingInteger(documents) + 1);
  EXPECT_EQ(Value("select BZ from wxsj where ID=" + id, "BZ"), "确认后再改");
  EXPECT_EQ(Stock(7001, 603), before + 6);
  EXPECT_EQ(dialogs.Pending(), 0);
  window->Destroy();
}

// A date field a company gave the purchase head takes typed dates by the panels' rule: one it cannot read
// is refused at save, naming the field, and no document is stored; read, it is stored.
TEST_F(GoodsDocumentWindowTest, ADateTypedThatCannotBeReadIntoTheHeadIsRefusedAndNothingIsStored) {
  Row kind;
  kind.Set("KMC", "jh");
  kind.Set("DM", "JH");
  kind.Set("MC", "进货单");
  kind.Set("XT", "1");
  JsonObject layout;
  ASSERT_TRUE(layout.Parse(DeriveDocumentTypeLayout(kind)));
  layout.SetJson("H.YYRQ", "{c:\"到货日期\",w:140,n:0,t:7}");
  MysqlConnection db;
  ASSERT_TRUE(host_->Connect(db));
  ASSERT_TRUE(db.Execute("insert into sysinfo (BH, MC, SZ) values ('jh', '', '" +
                         EscapeSqlText(layout.ToJson()) + "')"))
      << db.error();
  GoodsDocumentWindow* window = NewDocument("2");
  const bool opened = window != nullptr;
  ASSERT_TRUE(db.Execute("delete from sysinfo where BH = 'jh'"));
  ASSERT_TRUE(opened);
  TypeLine(*window, 1, "P02", "1", "5");
  FieldPanel& head = window->HeadPanel();
  const int date = head.FindField("YYRQ");
  ASSERT_GT(date, 0);
  const std::string last = LastId("2");
  testing_support::TypeIntoDateField(head, date, "202613401000");
  EXPECT_EQ(head.EditBox()->text(), QStringLiteral("2026-13-40 10:00"));
  dialogs.Message(kAnswerOk, QStringLiteral("【到货日期】 信息日期格式错误！"));
  Press(*window, "save");
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(window->DocumentId(), "");
  EXPECT_EQ(LastId("2"), last);

  testing_support::TypeIntoDateField(head, date, "202612201000");
  Press(*window, "save");
  const std::string id = window->DocumentId();
  ASSERT_GT(LeadingInteger(id), LeadingInteger(last));
  EXPECT_EQ(Value("select YYRQ from wxsj where ID=" + id, "YYRQ"), "2026-12-20 10:00");
}

TEST_F(GoodsDocumentWindowTest, ASaleAboveStockIsRefusedAndWhatItIssuedBeforeCountsBack) {
  GoodsDocumentWindow* window = NewDocument("3");
  ASSERT_NE(window, nullptr);
  TypeLine(*window, 1, "P04", "5", "25");
  const std::string last = LastId("3");
  dialogs.Message(kAnswerOk, QStringLiteral("第 1 行，库存不足！"));
  Press(*window, "save");
  EXPECT_EQ(LastId("3"), last) << "nothing written";
  ASSERT_TRUE(ui::EditCell(GridOf(*window), 1, Column(*window, QStringLiteral("数量")), QStringLiteral("2")));
  Press(*window, "save");
  EXPECT_EQ(Stock(7001, 604), 2);
  EXPECT_EQ(LeadingNumber(Value("select HJJE from wxsj where ID=" + window->DocumentId(), "HJJE")), 50);
  // 2 left in stock and 2 issued by this document before: 3 pass, and the stock is 1 after.
  ASSERT_TRUE(ui::EditCell(GridOf(*window), 1, Column(*window, QStringLiteral("数量")), QStringLiteral("3")));
  Press(*window, "save");
  EXPECT_EQ(Stock(7001, 604), 1);
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(GoodsDocumentWindowTest, SavesAreRefusedForAZeroTotalAndATakenNumber) {
  GoodsDocumentWindow* window = NewDocument("2");
  ASSERT_NE(window, nullptr);
  TypeLine(*window, 1, "P02", "1", "0");
  dialogs.Message(kAnswerOk, QStringLiteral("此类单据明细合计不能为零！"));
  Press(*window, "save");
  ASSERT_TRUE(ui::EditCell(GridOf(*window), 1, Column(*window, QStringLiteral("单价")), QStringLiteral("2")));
  ASSERT_TRUE(ui::Type(window, QStringLiteral("单号编辑框"), QStringLiteral("JH-T1")));
  dialogs.Message(kAnswerOk, QStringLiteral("系统编号重复！"));
  Press(*window, "save");
  EXPECT_EQ(window->DocumentId(), "");
  EXPECT_EQ(dialogs.Pending(), 0);
}

// Every amount, quantity and price of a save is read as a whole: a text that is no number is refused
// naming its field and nothing is stored; a number with blanks and a plus sign is stored as the number
// it is. The grid's number cells let "1,200" through the keyboard; other texts reach them as a part's
// stored price fills the row, or pasted, so the cells are set as those do.
TEST_F(GoodsDocumentWindowTest, TypedAmountsQuantitiesAndPricesThatAreNoNumbersAreRefused) {
  using Fill = void (*)(GoodsDocumentWindow&, const QString&);
  const struct Field {
    const char* what;
    Fill fill;
    const char* refusal;
  } fields[] = {
      {"quantity",
       [](GoodsDocumentWindow& w, const QString& text) {
         GridOf(w).SetText(1, Column(w, QStringLiteral("数量")), text);
       },
       "第1行：数量要为数字！"},
      {"unit price",
       [](GoodsDocumentWindow& w, const QString& text) {
         GridOf(w).SetText(1, Column(w, QStringLiteral("单价")), text);
       },
       "第1行：单价要为数字！"},
      {"total",
       [](GoodsDocumentWindow& w, const QString& text) {
         w.Find<QLineEdit>(QStringLiteral("应付金额编辑框"))->setText(text);
       },
       "合计金额要为数字！"},
      {"settled now",
       [](GoodsDocumentWindow& w, const QString& text) {
         w.Find<QComboBox>(QStringLiteral("本次结算编辑框"))->setEditText(text);
       },
       "本次结算要为数字！"},
      {"discount",
       [](GoodsDocumentWindow& w, const QString& text) {
         ASSERT_TRUE(ui::Type(&w, QStringLiteral("优惠编辑框"), text));
       },
       "优惠要为数字！"},
  };
  const std::string last = LastId("2");
  for (const Field& field : fields) {
    for (const char* typed : testing_support::kRefusedNumberTexts) {
      GoodsDocumentWindow* window = NewDocument("2");
      ASSERT_NE(window, nullptr);
      TypeLine(*window, 1, "P02", "2", "3");
      field.fill(*window, QString::fromUtf8(typed));
      dialogs.Message(kAnswerOk, QString::fromUtf8(field.refusal));
      Press(*window, "save");
      EXPECT_EQ(dialogs.Pending(), 0) << field.what << " " << typed;
      EXPECT_EQ(window->DocumentId(), "") << field.what << " " << typed;
      EXPECT_EQ(LastId("2"), last) << field.what << " " << typed;
      window->Destroy();
    }
  }

  // Typed through the cell's editor, a thousands separator still reaches the cell.
  GoodsDocumentWindow* typed = NewDocument("2");
  ASSERT_NE(typed, nullptr);
  TypeLine(*typed, 1, "P02", "1,200", "3");
  dialogs.Message(kAnswerOk, QStringLiteral("第1行：数量要为数字！"));
  Press(*typed, "save");
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(LastId("2"), last);
  typed->Destroy();

  // Read as a whole, blanks and a plus sign pass: 2 at 3.5 is 7, settled 4 with 1 discount.
  GoodsDocumentWindow* window = NewDocument("2");
  ASSERT_NE(window, nullptr);
  TypeLine(*window, 1, "P02", "2", "3.5");
  GridOf(*window).SetText(1, Column(*window, QStringLiteral("数量")), QStringLiteral(" 2 "));
  GridOf(*window).SetText(1, Column(*window, QStringLiteral("单价")), QStringLiteral("+3.5"));
  EXPECT_EQ(Text(*window, "应付金额编辑框"), "7");
  window->Find<QComboBox>(QStringLiteral("本次结算编辑框"))->setEditText(QStringLiteral(" 4"));
  ASSERT_TRUE(ui::Type(window, QStringLiteral("优惠编辑框"), QStringLiteral("1")));
  Press(*window, "save");
  const std::string id = window->DocumentId();
  ASSERT_GT(LeadingInteger(id), LeadingInteger(last));
  EXPECT_EQ(Value("select concat_ws('/', HJJE, BCJS, YHJE) as v from wxsj where ID=" + id, "v"), "-7/-4/1");
  EXPECT_EQ(Value("select concat_ws('/', SL, DJ, JE) as v from wxmx where DJID=" + id, "v"), "2/3.5/7");
  EXPECT_EQ(dialogs.Pending(), 0);
}

// A typed number is read once: what the check accepts, full-width digits and blanks included, is the
// value stored, and the running totals read it the same way.
TEST_F(GoodsDocumentWindowTest, AnAcceptedTypedNumberIsStoredAsTheValueItsCheckRead) {
  const struct {
    const char *quantity, *price, *paid, *discount;
    const char *total, *head, *line;
  } cases[] = {
      {"　5", "３", " ４", "１", "15", "-15/-4/1", "5/3/15"},
      {"１２", "１２．５", "１５０", "", "150", "-150/-150/", "12/12.5/150"},
      {"+2", "1e1", "－０", "　２", "20", "-20/0/2", "2/10/20"},
  };
  for (const auto& c : cases) {
    GoodsDocumentWindow* window = NewDocument("2");
    ASSERT_NE(window, nullptr);
    // Put into the cells as a paste would: the cell editor takes no full-width characters.
    TypeLine(*window, 1, "P02", "1", "1");
    GridOf(*window).SetText(1, Column(*window, QStringLiteral("数量")), QString::fromUtf8(c.quantity));
    GridOf(*window).SetText(1, Column(*window, QStringLiteral("单价")), QString::fromUtf8(c.price));
    window->Find<QLineEdit>(QStringLiteral("应付金额编辑框"))->setText(QString::fromUtf8(c.total));
    window->Find<QComboBox>(QStringLiteral("本次结算编辑框"))->setEditText(QString::fromUtf8(c.paid));
    ASSERT_TRUE(ui::Type(window, QStringLiteral("优惠编辑框"), QString::fromUtf8(c.discount)));
    Press(*window, "save");
    const std::string id = window->DocumentId();
    ASSERT_GT(LeadingInteger(id), 0) << c.quantity << " x " << c.price;
    EXPECT_EQ(Value("select concat_ws('/', HJJE, BCJS, YHJE) as v from wxsj where ID=" + id, "v"), c.head);
    EXPECT_EQ(Value("select concat_ws('/', SL, DJ, JE) as v from wxmx where DJID=" + id, "v"), c.line);
    window->Destroy();
  }
  EXPECT_EQ(dialogs.Pending(), 0);
}

// The number cells take the keys of an input method in full-width mode: the cell keeps what was typed,
// and its line's amount, the document's total and the stored line carry the number it reads as.
TEST_F(GoodsDocumentWindowTest, NumberCellsTakeFullWidthKeysAsTheNumbersTheyRead) {
  const struct {
    const char *quantity, *price, *amount, *line;
  } cases[] = {
      {"１２", "３．５", "42", "12/3.5/42"},
      {"　5", "２０", "100", "5/20/100"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.quantity);
    GoodsDocumentWindow* window = NewDocument("2");
    ASSERT_NE(window, nullptr);
    TypeLine(*window, 1, "P02", c.quantity, c.price);
    EXPECT_EQ(Cell(*window, 1, QStringLiteral("数量")), c.quantity);
    EXPECT_EQ(Cell(*window, 1, QStringLiteral("单价")), c.price);
    EXPECT_EQ(Cell(*window, 1, QStringLiteral("金额")), c.amount);
    EXPECT_EQ(Text(*window, "应付金额编辑框"), c.amount);
    Press(*window, "save");
    const std::string id = window->DocumentId();
    ASSERT_GT(LeadingInteger(id), 0);
    EXPECT_EQ(Value("select concat_ws('/', SL, DJ, JE) as v from wxmx where DJID=" + id, "v"), c.line);
    window->Destroy();
  }
  EXPECT_EQ(dialogs.Pending(), 0);
}

// A cell that is no number counts nothing in the running totals and is marked: the screen shows no
// amount the operator did not type ("1,000.50" is no price of 1).
TEST_F(GoodsDocumentWindowTest, ALineCellThatIsNoNumberCountsNothingInTheTotalsAndIsMarked) {
  GoodsDocumentWindow* window = NewDocument("2");
  ASSERT_NE(window, nullptr);
  TypeLine(*window, 1, "P02", "2", "3");
  TypeLine(*window, 2, "P03", "1", "10");
  ui::Grid& grid = GridOf(*window);
  const int price = Column(*window, QStringLiteral("单价"));
  const int quantity = Column(*window, QStringLiteral("数量"));
  const int amount = Column(*window, QStringLiteral("金额"));
  EXPECT_EQ(Text(*window, "应付金额编辑框"), "16");
  const struct {
    int column;
    const char* typed;
  } cases[] = {{price, "1,000.50"}, {quantity, "1,200"}};
  for (const auto& c : cases) {
    ASSERT_TRUE(ui::EditCell(grid, 1, c.column, QString::fromUtf8(c.typed)));
    EXPECT_EQ(grid.Text(1, amount), QString()) << c.typed;
    EXPECT_EQ(Text(*window, "应付金额编辑框"), "10") << c.typed;
    EXPECT_TRUE(grid.Cell(1, c.column).back_color.isValid()) << c.typed;
    ASSERT_TRUE(
        ui::EditCell(grid, 1, c.column, c.column == price ? QStringLiteral("3") : QStringLiteral("2")));
    EXPECT_EQ(grid.Text(1, amount), QStringLiteral("6")) << c.typed;
    EXPECT_EQ(Text(*window, "应付金额编辑框"), "16") << c.typed;
    EXPECT_FALSE(grid.Cell(1, c.column).back_color.isValid()) << c.typed;
  }
  EXPECT_EQ(dialogs.Pending(), 0);
}

// A sale of 100 audited with 本次结算 and 优惠 above the total, or settled the other way, is refused before
// anything is stored; within it, the money, the discount, the income, the stock cost and what the
// partner still owes are posted with the partner's balance moved by the same amount.
TEST_F(GoodsDocumentWindowTest, ASaleSettledAboveItsTotalIsRefusedAndOneWithinPostsMatchingFigures) {
  // A part and a customer of this test's own.
  MysqlConnection db;
  ASSERT_TRUE(host_->Connect(db));
  for (const char* sql : {"insert into pjsj (ID, BH, MC) values (611, 'P11', '滤网')",
                          "insert into pjkc (KFID, PJID, Qty, Price) values (7001, 611, 5, 8)",
                          "insert into khsj (ID, BH, MC, YE) values (711, 'D11', '客户乙', 0)"})
    ASSERT_TRUE(db.Execute(sql)) << sql << ": " << db.error();
  const auto balance = [this] { return Value("select YE+0 as v from khsj where ID=711", "v"); };
  const auto sale = [this](const char* paid, const char* discount) {
    GoodsDocumentWindow* window = NewDocument("3");
    if (window == nullptr) return window;
    SetField(*window, "DWID", "711", "客户乙");
    TypeLine(*window, 1, "P11", "1", "100");
    EXPECT_TRUE(ui::Choose(window, QStringLiteral("帐户组合框"), QStringLiteral("测试现金")));
    window->Find<QComboBox>(QStringLiteral("本次结算编辑框"))->setEditText(QString::fromUtf8(paid));
    EXPECT_TRUE(ui::Type(window, QStringLiteral("优惠编辑框"), QString::fromUtf8(discount)));
    return window;
  };
  const std::string last = LastId("3");
  const struct {
    const char* paid;
    const char* discount;
  } refused[] = {{"150", "0"}, {"90", "20"}, {"-10", "0"}, {"0", "-5"}};
  for (const auto& c : refused) {
    GoodsDocumentWindow* window = sale(c.paid, c.discount);
    ASSERT_NE(window, nullptr);
    dialogs.Message(kAnswerOk, QStringLiteral("结算金额不能大于合计金额！"));
    Press(*window, "sh");
    EXPECT_EQ(dialogs.Pending(), 0) << c.paid << "+" << c.discount;
    EXPECT_EQ(LastId("3"), last) << c.paid << "+" << c.discount;
    window->Destroy();
  }
  EXPECT_EQ(balance(), "0");

  // 100 = 50 paid into 测试现金 + 20 discount + 30 the partner owes; the part cost 8 leaves stock.
  GoodsDocumentWindow* window = sale("50", "20");
  ASSERT_NE(window, nullptr);
  Press(*window, "sh");
  const std::string id = window->DocumentId();
  ASSERT_GT(LeadingInteger(id), LeadingInteger(last));
  EXPECT_EQ(Value("select SH from wxsj where ID=" + id, "SH"), "3");
  EXPECT_EQ(Value("select group_concat(concat_ws('/', ZHID, DWID, JE+0) order by ID separator ' ') as v "
                  "from djfygl where DJID=" +
                      id,
                  "v"),
            "8001/711/50 231/711/20 213/711/100 39/711/-8 19/711/30");
  EXPECT_EQ(Value("select group_concat(concat_ws('/', ZHID, JE+0, TYPE) separator ' ') as v from sfkmx "
                  "where DJID=" +
                      id,
                  "v"),
            "8001/50/进");
  EXPECT_EQ(balance(), "30");
  EXPECT_EQ(Stock(7001, 611), 4);
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(GoodsDocumentWindowTest, PendingQuantitiesAreStoredWithoutMovingStock) {
  // The missing-part request records its quantities as pending.
  GoodsDocumentWindow* request = NewDocument("31");
  ASSERT_NE(request, nullptr);
  TypeLine(*request, 1, "P05", "3", "9");
  Press(*request, "save");
  ASSERT_NE(request->DocumentId(), "");
  EXPECT_EQ(LeadingNumber(Value("select SL from wxmx where DJID=" + request->DocumentId(), "SL")), 0);
  EXPECT_EQ(LeadingNumber(Value("select XSL from wxmx where DJID=" + request->DocumentId(), "XSL")), 3);

  // A sale line that needs shipping waits for its shipment.
  GoodsDocumentWindow* sale = NewDocument("3");
  ASSERT_NE(sale, nullptr);
  TypeLine(*sale, 1, "P05", "2", "9");
  GridOf(*sale).SetChecked(1, Column(*sale, QStringLiteral("需货运")), true);
  Press(*sale, "save");
  ASSERT_NE(sale->DocumentId(), "");
  EXPECT_EQ(LeadingNumber(Value("select SL from wxmx where DJID=" + sale->DocumentId(), "SL")), 0);
  EXPECT_EQ(LeadingNumber(Value("select XSL from wxmx where DJID=" + sale->DocumentId(), "XSL")), -2);
  EXPECT_EQ(Stock(7001, 605), 10);
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(GoodsDocumentWindowTest, ATransferMovesBothWarehouses) {
  GoodsDocumentWindow* window = NewDocument("40");
  ASSERT_NE(window, nullptr);
  SetField(*window, "TOKFID", "7002", "二仓");
  TypeLine(*window, 1, "P01", "1", "30");
  Press(*window, "save");
  ASSERT_NE(window->DocumentId(), "");
  EXPECT_EQ(Stock(7001, 601), 1);
  EXPECT_EQ(Stock(7002, 601), 1);
  EXPECT_EQ(GridOf(*window).RowCount(), 3) << "the reloaded transfer hides its mirror line";
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(GoodsDocumentWindowTest, AuditingNeedsAnAccountForAPaymentThenPostsAndUnauditNeedsItsRight) {
  GoodsDocumentWindow* window = NewDocument("2");
  ASSERT_NE(window, nullptr);
  TypeLine(*window, 1, "P02", "10", "3");
  auto* paid = window->Find<QComboBox>(QStringLiteral("本次结算编辑框"));
  paid->setEditText(QStringLiteral("30"));
  dialogs.Message(kAnswerOk, QStringLiteral("请选择帐户！"));
  Press(*window, "sh");
  EXPECT_EQ(window->DocumentId(), "") << "nothing saved";

  ASSERT_TRUE(ui::Choose(window, QStringLiteral("帐户组合框"), QStringLiteral("测试现金")));
  Press(*window, "sh");
  const std::string id = window->DocumentId();
  ASSERT_NE(id, "");
  EXPECT_EQ(Value("select SH from wxsj where ID=" + id, "SH"), "3");
  EXPECT_EQ(LeadingNumber(Value("select sum(JE) as s from sfkmx where DJID=" + id, "s")), -30);
  EXPECT_TRUE(window->Find<QLabel>(QStringLiteral("图形按钮_审核图"))->isVisibleTo(window));

  GiveRights("#0000=1#899104=0#");
  dialogs.Message(kAnswerOk, QStringLiteral("对不起，你无权审核/取消单据！"));
  ASSERT_TRUE(ui::TriggerMenuItem(window, QStringLiteral("审核"), QStringLiteral("取消审核")));
  EXPECT_EQ(Value("select SH from wxsj where ID=" + id, "SH"), "3");

  GiveRights("#0000=1#");
  dialogs.Message(kAnswerYes, QStringLiteral("确定取消审核吗"));
  ASSERT_TRUE(ui::TriggerMenuItem(window, QStringLiteral("审核"), QStringLiteral("取消审核")));
  EXPECT_EQ(Value("select SH from wxsj where ID=" + id, "SH"), "1");
  EXPECT_EQ(Value("select count(*) as n from sfkmx where DJID=" + id, "n"), "0");
  EXPECT_FALSE(window->Find<QLabel>(QStringLiteral("图形按钮_审核图"))->isVisibleTo(window));
  EXPECT_EQ(dialogs.Pending(), 0);
}

// 保存并审核 posts the figures the save stored, whatever was typed: a 本次结算 and a 优惠 typed in full
// width post the payment and the discount they are stored as, in cents, and the supplier's balance
// moves by what is left of the stored total.
TEST_F(GoodsDocumentWindowTest, SaveAndAuditPostsTheSettlementAndDiscountTheSaveStored) {
  const struct {
    const char *paid, *discount;
    const char* head;     // HJJE/BCJS/YHJE as stored
    double payment;       // the money line of 测试现金
    const char* balance;  // what 供应商甲 is owed afterwards
  } cases[] = {
      {"１００", "", "-100/-100/", -100, "0.00"},
      {"　９０", "　５", "-100/-90/5", -90, "-5.00"},
      {"89.995", "0.125", "-100/-90/0.13", -90, "-9.87"},
  };
  MysqlConnection db;
  ASSERT_TRUE(host_->Connect(db));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.paid);
    ASSERT_TRUE(db.Execute("update khsj set YE = 0 where ID = 701")) << db.error();
    GoodsDocumentWindow* window = NewDocument("2");
    ASSERT_NE(window, nullptr);
    TypeLine(*window, 1, "P02", "10", "10");
    ASSERT_TRUE(ui::Choose(window, QStringLiteral("帐户组合框"), QStringLiteral("测试现金")));
    window->Find<QComboBox>(QStringLiteral("本次结算编辑框"))->setEditText(QString::fromUtf8(c.paid));
    window->Find<QLineEdit>(QStringLiteral("优惠编辑框"))->setText(QString::fromUtf8(c.discount));
    Press(*window, "sh");
    const std::string id = window->DocumentId();
    ASSERT_GT(LeadingInteger(id), 0);
    EXPECT_EQ(Value("select SH from wxsj where ID=" + id, "SH"), "3");
    EXPECT_EQ(Value("select concat_ws('/', HJJE, BCJS, YHJE) as v from wxsj where ID=" + id, "v"), c.head);
    EXPECT_EQ(LeadingNumber(Value("select sum(JE) as s from sfkmx where DJID=" + id, "s")), c.payment);
    EXPECT_EQ(Value("select round(YE, 2) as v from khsj where ID = 701", "v"), c.balance);
    window->Destroy();
  }
  EXPECT_EQ(dialogs.Pending(), 0);
}

// With 启用服务器时间 a purchase saved and audited takes its time of day, its postings' stamps and its
// audit date from the host's clock: a host at 23:55 of a day that is not the workstation's gives that day
// and that time of day to each (the document's own day is the operator's).
TEST_F(GoodsDocumentWindowTest, WithServerTimeASaveAndAuditStampTheHostsDateAndTime) {
  GoodsDocumentWindow* window = NewDocument("2");
  ASSERT_NE(window, nullptr);
  session_->settings().SetUseServerTime("真");
  ASSERT_TRUE(testing_support::PinHostClock(*host_, session_->data_client(), "2031-06-15 23:55:07"));
  TypeLine(*window, 1, "P02", "10", "10");
  ASSERT_TRUE(ui::Choose(window, QStringLiteral("帐户组合框"), QStringLiteral("测试现金")));
  window->Find<QComboBox>(QStringLiteral("本次结算编辑框"))->setEditText(QStringLiteral("100"));
  Press(*window, "sh");
  EXPECT_EQ(dialogs.Pending(), 0);
  const std::string id = window->DocumentId();
  ASSERT_GT(LeadingInteger(id), 0);
  EXPECT_EQ(Value("select SH from wxsj where ID=" + id, "SH"), "3");
  const auto minute = [&](const std::string& sql) { return Value(sql, "v").substr(0, 16); };
  EXPECT_EQ(minute("select RQ as v from wxsj where ID=" + id).substr(10), " 23:55") << "its time of day";
  const struct {
    const char* what;
    std::string sql;
  } stamps[] = {
      {"its posting", "select min(RQ) as v from djfygl where DJID=" + id},
      {"its posting, latest", "select max(RQ) as v from djfygl where DJID=" + id},
      {"its payment", "select RQ as v from sfkmx where DJID=" + id},
  };
  for (const auto& stamp : stamps) EXPECT_EQ(minute(stamp.sql), "2031-06-15 23:55") << stamp.what;
  EXPECT_EQ(Value("select SHRQ as v from wxsj where ID=" + id, "v").substr(0, 10), "2031-06-15");

  testing_support::ReleaseHostClock(*host_);
  session_->settings().SetUseServerTime("假");
}

TEST_F(GoodsDocumentWindowTest, WithoutTheKindsAuditRightNothingAuditsNorSaves) {
  GiveRights("#0000=1#913204=0#");
  GoodsDocumentWindow* window = NewDocument("2");
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(Tool(*window, "sh")->isEnabled());
  QAction* audit_item = nullptr;
  for (QAction* action : window->Find<QMenu>(QStringLiteral("审核"))->actions()) {
    if (action->text() == QStringLiteral("审核单据")) audit_item = action;
  }
  ASSERT_NE(audit_item, nullptr);
  EXPECT_FALSE(audit_item->isEnabled());
  TypeLine(*window, 1, "P02", "1", "3");
  dialogs.Message(kAnswerOk, QStringLiteral("您无权操作此模块！"));
  window->OnToolbarCommand(QStringLiteral("sh"));
  EXPECT_EQ(window->DocumentId(), "");
  // Saving and starting a new document never audits.
  ASSERT_TRUE(ui::TriggerMenuItem(window, QStringLiteral("保存"), QStringLiteral("直接保存并新建")));
  const std::string saved = LastId("2");
  EXPECT_NE(Value("select SH from wxsj where ID=" + saved, "SH"), "3");
  EXPECT_EQ(Value("select count(*) as n from wxmx where DJID=" + saved, "n"), "1");
  EXPECT_EQ(window->DocumentId(), "");
  EXPECT_EQ(window->HeadRow().Get("BH"), "[自动]");
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(GoodsDocumentWindowTest, TheSaveHabitStartsANewDocumentOrClosesTheWindow) {
  IniFile ini(session_->sys_ini_path().string());
  ASSERT_TRUE(ini.Write(" 单据：2", "习惯保存后", "习惯:保存后新建"));
  GoodsDocumentWindow* renewing = NewDocument("2");
  ASSERT_NE(renewing, nullptr);
  TypeLine(*renewing, 1, "P02", "1", "3");
  Press(*renewing, "save");
  EXPECT_EQ(renewing->DocumentId(), "");
  EXPECT_EQ(Text(*renewing, "单号编辑框"), "[自动]");
  EXPECT_EQ(GridOf(*renewing).RowCount(), 2);

  ASSERT_TRUE(ini.Write(" 单据：2", "习惯保存后", "习惯:保存后关闭"));
  QPointer<GoodsDocumentWindow> closing = NewDocument("2");
  ASSERT_NE(closing, nullptr);
  TypeLine(*closing, 1, "P02", "1", "3");
  Press(*closing, "save");
  EXPECT_TRUE(!closing || closing->IsFinished());
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(GoodsDocumentWindowTest, AKindThatAuditsOnSaveAsksTheAuditRightFirst) {
  GiveRights("#0000=1#9133304=0#");
  GoodsDocumentWindow* refused = NewDocument("33");
  ASSERT_NE(refused, nullptr);
  ASSERT_EQ(refused->Options().GetAutoApprove(), "1");
  TypeLine(*refused, 1, "P05", "1", "8");
  const std::string last = LastId("33");
  dialogs.Message(kAnswerOk, QStringLiteral("您无权操作此模块！"));
  Press(*refused, "save");
  EXPECT_EQ(LastId("33"), last) << "nothing saved";

  GiveRights("#0000=1#");
  GoodsDocumentWindow* window = NewDocument("33");
  ASSERT_NE(window, nullptr);
  TypeLine(*window, 1, "P05", "1", "8");
  Press(*window, "save");
  const std::string id = window->DocumentId();
  ASSERT_NE(id, "");
  EXPECT_EQ(Value("select SH from wxsj where ID=" + id, "SH"), "3");
  EXPECT_EQ(Value("select HJJE from wxsj where ID=" + id, "HJJE"), "8");
  EXPECT_EQ(Stock(7001, 605), 9);
  EXPECT_FALSE(Tool(*window, "sh")->isEnabled());
  EXPECT_EQ(dialogs.Pending(), 0);
}

// A kind audited on saving, its save's reply lost and the operator no longer waiting: once the save
// settles as stored, the window audits it as it would have right after the save.
TEST_F(GoodsDocumentWindowTest, AKindAuditedOnSavingIsAuditedOnceItsSaveSettlesAfterTheWait) {
  GiveRights("#0000=1#");
  testing_support::CuttingProxy proxy(host_->port());
  ASSERT_NE(proxy.port(), 0);
  LogInThrough(proxy.port());
  if (HasFatalFailure()) return;
  SaveDoubtOverlay overlay(session_->data_client());
  GoodsDocumentWindow* window = NewDocument("33");
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(window->Options().GetAutoApprove(), "1");
  TypeLine(*window, 1, "P05", "1", "8");
  const std::string last = LastId("33");
  window->activateWindow();
  window->Find<QLineEdit>(QStringLiteral("单号编辑框"))->setFocus();

  // The sender's relinks reach nothing until the operator has stopped waiting.
  const testing_support::SilentListener unreachable;
  SaveWithTheMachineGone(*window, overlay, proxy, unreachable);
  ASSERT_TRUE(window->DocumentId().empty());

  SettleWithTheMachineBack(*window, proxy);
  if (HasFatalFailure()) return;
  const std::string id = window->DocumentId();
  EXPECT_NE(LastId("33"), last);
  EXPECT_EQ(Value("select SH from wxsj where ID=" + id, "SH"), "3") << "the settled save was left unaudited";
  EXPECT_FALSE(Tool(*window, "sh")->isEnabled());
  EXPECT_TRUE(session_->data_client().SavesInDoubt().empty());
  window->Destroy();
}

// The same, with the held window closed before its save settles: the save is stored, but the audit that
// needs the window is not made, and the notice says so rather than leaving the operator to take the
// document for audited.
TEST_F(GoodsDocumentWindowTest, AKindAuditedOnSavingClosedWhileHeldIsStoredUnauditedAndTheNoticeSaysSo) {
  GiveRights("#0000=1#");
  testing_support::CuttingProxy proxy(host_->port());
  ASSERT_NE(proxy.port(), 0);
  LogInThrough(proxy.port());
  if (HasFatalFailure()) return;
  SaveDoubtOverlay overlay(session_->data_client());
  GoodsDocumentWindow* window = NewDocument("33");
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(window->Options().GetAutoApprove(), "1");
  TypeLine(*window, 1, "P05", "1", "8");
  const std::string last = LastId("33");
  window->activateWindow();
  window->Find<QLineEdit>(QStringLiteral("单号编辑框"))->setFocus();

  const testing_support::SilentListener unreachable;
  SaveWithTheMachineGone(*window, overlay, proxy, unreachable);
  ASSERT_TRUE(window->IsHeld());
  QPointer<GoodsDocumentWindow> held(window);
  EXPECT_TRUE(window->Close()) << "the held window refused its close";
  QCoreApplication::processEvents();

  dialogs.Message(ui::kAnswerOk, QStringLiteral("在连接中断时的保存已完成"));
  folder_.NameHost(proxy.port());
  LogInAsAdministrator();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(testing_support::WaitFor([&] { return dialogs.Pending() == 0; }, std::chrono::seconds(10),
                                       [] { QCoreApplication::processEvents(); }))
      << "no notice came";
  const std::string id = LastId("33");
  ASSERT_NE(id, last) << "the save was not stored";
  EXPECT_NE(Value("select SH from wxsj where ID=" + id, "SH"), "3") << "audited with no window to audit it";
  ASSERT_FALSE(dialogs.ShownBoxes().empty());
  const QString notice = dialogs.ShownBoxes().back().text;
  EXPECT_TRUE(notice.contains(QStringLiteral("保存已完成"))) << notice.toStdString();
  EXPECT_TRUE(notice.contains(QString::fromUtf8(kGoodsAuditLeftUndoneText.data(),
                                                static_cast<int>(kGoodsAuditLeftUndoneText.size()))))
      << "the notice did not say the audit was not made: " << notice.toStdString();
  EXPECT_TRUE(session_->data_client().SavesInDoubt().empty());
  if (held && !held->IsFinished()) held->Destroy();
}

// Another desk changes a stored purchase while it is open here, then the operator types a remark and
// saves: what the other desk stored stays beside the remark; an audit made there meanwhile refuses the
// save, which stores nothing and leaves the window showing the document audited.
TEST_F(GoodsDocumentWindowTest, ASaveOfAStoredDocumentKeepsWhatAnotherDeskStoredMeanwhile) {
  struct Case {
    int id;
    const char* other_desk;  // what the other desk stores, "%" standing for the document's ID
    const char* message;     // the refusal, "" when the save goes through
  };
  const Case cases[] = {
      {9201, "update wxsj set JSBH = 'JS-乙', JSID = '55', HFNR = '乙的记录' where ID = %", ""},
      {9202, "update wxsj set SH = '3', SHYG = '审核员乙', SHRQ = '2024-01-06 10:00' where ID = %",
       "当前单据已审核，不能更改！"},
  };
  MysqlConnection db;
  ASSERT_TRUE(host_->Connect(db));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const std::string id = std::to_string(c.id);
    for (const std::string& sql :
         {"insert into wxsj (ID, KID, NO, BH, SH, HJJE, KFID, DWID, YGID, BZ) values (" + id + ", '2', " +
              id + ", 'JH-" + id + "', '1', -20, '7001', '701', '901', '甲的旧摘要')",
          "insert into wxmx (DJID, KID, PJID, SL, DJ, JE, KFID) values (" + id +
              ", '2', 603, 2, 10, 20, '7001')"}) {
      ASSERT_TRUE(db.Execute(sql)) << db.error();
    }
    const std::string line_id = Value("select ID from wxmx where DJID=" + id, "ID");
    GoodsDocumentWindow* window = Open("2", id);
    ASSERT_NE(window, nullptr);
    const double stock = Stock(7001, 603);

    std::string other_desk = c.other_desk;
    other_desk.replace(other_desk.find('%'), 1, id);
    ASSERT_TRUE(db.Execute(other_desk)) << db.error();
    ASSERT_TRUE(ui::Type(window, QStringLiteral("备注编辑框"), QStringLiteral("甲的新摘要")));
    const bool refused = *c.message != '\0';
    if (refused) dialogs.Message(kAnswerOk, QString::fromUtf8(c.message));
    Press(*window, "save");
    EXPECT_EQ(dialogs.Pending(), 0);

    const auto stored = [&](const char* column) {
      return Value("select * from wxsj where ID=" + id, column);
    };
    if (refused) {
      EXPECT_EQ(stored("BZ"), "甲的旧摘要");
      EXPECT_EQ(stored("SH"), "3");
      EXPECT_EQ(stored("SHYG"), "审核员乙");
      EXPECT_EQ(Value("select ID from wxmx where DJID=" + id, "ID"), line_id);
      EXPECT_TRUE(window->Find<QLabel>(QStringLiteral("图形按钮_审核图"))->isVisibleTo(window));
      EXPECT_FALSE(window->Find<QWidget>(QStringLiteral("单号编辑框"))->isEnabled());
      EXPECT_FALSE(Tool(*window, "sh")->isEnabled());
    } else {
      EXPECT_EQ(stored("BZ"), "甲的新摘要");
      EXPECT_EQ(stored("SH"), "1");
      EXPECT_EQ(stored("JSBH"), "JS-乙");
      EXPECT_EQ(stored("JSID"), "55");
      EXPECT_EQ(stored("HFNR"), "乙的记录");
    }
    EXPECT_EQ(LeadingNumber(Value("select sum(SL) as s from wxmx where DJID=" + id, "s")), 2);
    EXPECT_EQ(Stock(7001, 603), stock);
  }
}

// Another desk deletes the purchase from the document query while it is open here. The operator changes
// a quantity and the remark and saves: refused with the gone message; nothing is stored (no head, no
// line, no stock moved, no new document) and what was typed stays in the window.
TEST_F(GoodsDocumentWindowTest, ASaveOfADocumentDeletedElsewhereStoresNothingAndKeepsTheTyping) {
  testing_support::DeskFolder other_folder("other");
  other_folder.NameHost(host_->port());
  const std::unique_ptr<DeskSession> other = testing_support::MakeSession(other_folder, *host_);
  LoginController login(*other);
  ASSERT_TRUE(login.Connect());
  ASSERT_TRUE(login.LogIn("000", "946").logged_in) << other->data_client().GetLastError();
  MysqlConnection db;
  ASSERT_TRUE(host_->Connect(db));
  for (const char* sql : {
           "insert into wxsj (ID, KID, NO, BH, SH, HJJE, KFID, DWID, YGID, BZ) values (9204, '2', 9204, "
           "'JH-9204', '1', -20, '7001', '701', '901', '旧摘要')",
           "insert into wxmx (DJID, KID, PJID, SL, DJ, JE, KFID) values (9204, '2', 603, 2, 10, 20, '7001')",
           "update pjkc set Qty = Qty + 2 where KFID = '7001' and PJID = 603",
       }) {
    ASSERT_TRUE(db.Execute(sql)) << db.error();
  }
  GoodsDocumentWindow* window = Open("2", "9204");
  ASSERT_NE(window, nullptr);
  DocumentService theirs(other->data_client());
  std::vector<std::string> statements;
  ASSERT_EQ(DeleteDocument(theirs, "9204", statements), "");
  const double stock = Stock(7001, 603);
  const std::string documents = Value("select count(*) as n from wxsj", "n");

  ASSERT_TRUE(ui::EditCell(GridOf(*window), 1, Column(*window, QStringLiteral("数量")), QStringLiteral("3")));
  ASSERT_TRUE(ui::Type(window, QStringLiteral("备注编辑框"), QStringLiteral("新摘要")));
  dialogs.Message(kAnswerOk, QStringLiteral("此单据已被删除，不能保存！"));
  Press(*window, "save");
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(Value("select count(*) as n from wxsj", "n"), documents);
  EXPECT_EQ(Value("select count(*) as n from wxmx where DJID=9204", "n"), "0");
  EXPECT_EQ(Stock(7001, 603), stock);
  EXPECT_EQ(window->DocumentId(), "9204");
  EXPECT_EQ(Text(*window, "备注编辑框"), "新摘要");
  EXPECT_EQ(Cell(*window, 1, QStringLiteral("数量")), "3");

  // The remark-only save of an audited document deleted meanwhile is refused the same way.
  ASSERT_TRUE(
      db.Execute("insert into wxsj (ID, KID, NO, BH, SH, HJJE, KFID, DWID, YGID, BZ) values (9205, '2', "
                 "9205, 'JH-9205', '3', -20, '7001', '701', '901', '旧摘要')"))
      << db.error();
  GoodsDocumentWindow* audited = Open("2", "9205");
  ASSERT_NE(audited, nullptr);
  ASSERT_EQ(DeleteDocument(theirs, "9205", statements), "");
  ASSERT_TRUE(ui::Type(audited, QStringLiteral("备注编辑框"), QStringLiteral("审核后摘要")));
  dialogs.Message(kAnswerYes, QStringLiteral("此单已审核"));
  dialogs.Message(kAnswerOk, QStringLiteral("此单据已被删除，不能保存！"));
  Press(*audited, "save");
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(Value("select count(*) as n from wxsj where ID=9205 or BZ='审核后摘要'", "n"), "0");
  other->data_client().Disconnect();
}

// Lines the operator left alone keep their stored rows: their ids, what a later document took over
// from them, and the stock they moved. A changed quantity writes the lines again.
TEST_F(GoodsDocumentWindowTest, ASaveOfAStoredDocumentWritesItsLinesOnlyWhenTheOperatorChangedThem) {
  MysqlConnection db;
  ASSERT_TRUE(host_->Connect(db));
  for (const char* sql : {
           "insert into wxsj (ID, KID, NO, BH, SH, HJJE, RQ, KFID, DWID, YGID, BZ) values (9203, '2', 9203, "
           "'JH-9203', '1', -20, '2024-03-01 09:00:00', '7001', '701', '901', '旧摘要')",
           "insert into wxmx (DJID, KID, PJID, SL, DJ, JE, RQ, KFID, BH, YGID, DWID, ZHID, KCSL) values "
           "(9203, "
           "'2', "
           "604, 2, 10, 20, '2024-03-01 09:00:00', '7001', 'JH-9203', '901', '701', '0', 2)",
       }) {
    ASSERT_TRUE(db.Execute(sql)) << db.error();
  }
  const std::string line = Value("select ID from wxmx where DJID=9203", "ID");
  GoodsDocumentWindow* window = Open("2", "9203");
  ASSERT_NE(window, nullptr);
  const double stock = Stock(7001, 604);
  // A later document takes one over from the line meanwhile.
  ASSERT_TRUE(db.Execute("update wxmx set TYSL = 1 where ID = " + line)) << db.error();

  ASSERT_TRUE(ui::Type(window, QStringLiteral("备注编辑框"), QStringLiteral("新摘要")));
  Press(*window, "save");
  EXPECT_EQ(Value("select BZ from wxsj where ID=9203", "BZ"), "新摘要");
  EXPECT_EQ(Value("select ID from wxmx where DJID=9203", "ID"), line);
  EXPECT_EQ(LeadingNumber(Value("select TYSL from wxmx where DJID=9203", "TYSL")), 1);
  EXPECT_EQ(Stock(7001, 604), stock);

  ASSERT_TRUE(ui::EditCell(GridOf(*window), 1, Column(*window, QStringLiteral("数量")), QStringLiteral("3")));
  Press(*window, "save");
  EXPECT_EQ(LeadingNumber(Value("select SL from wxmx where DJID=9203", "SL")), 3);
  // Written again in place: the later document's take-over still names the line and its quantity.
  EXPECT_EQ(Value("select ID from wxmx where DJID=9203", "ID"), line);
  EXPECT_EQ(LeadingNumber(Value("select TYSL from wxmx where DJID=9203", "TYSL")), 1);
  EXPECT_EQ(Stock(7001, 604), stock + 1);
  EXPECT_EQ(dialogs.Pending(), 0);
}

// A save that writes a document's lines again keeps of each line what the layout does not show (the
// goods-process note and state, the steps' marks, its audit, what later documents took over from it)
// and its ID, so a later document's take-over still names it; a line the operator deleted goes with
// its stock, and a new row becomes a new line.
TEST_F(GoodsDocumentWindowTest, ALineWrittenAgainKeepsWhatTheLayoutDoesNotShowAndALineDeletedGoes) {
  MysqlConnection db;
  ASSERT_TRUE(host_->Connect(db));
  for (const char* sql : {
           "insert into wxsj (ID, KID, NO, BH, SH, HJJE, RQ, KFID, DWID, YGID, BZ) values (9204, '2', 9204, "
           "'JH-9204', '1', -40, '2024-03-01 09:00:00', '7001', '701', '901', '旧摘要')",
           "insert into wxmx (ID, DJID, KID, PJID, SL, DJ, JE, RQ, KFID, BH, YGID, DWID, ZHID, SM, ZT, "
           "TDWID, "
           "TYGID, TPPID, TDWJSID, S1, S2, S3, S4, S5, SH, SHRQ, SHYG, TYSL, KCSL) values (95001, 9204, '2', "
           "604, 2, 10, 20, '2024-03-01', '7001', 'JH-9204', '901', '701', '0', '到货待检', '退新', '5', "
           "'王工', "
           "'2024-03-02 10:00', '2', '申请人', '2024-03-01 11:00', '备注三', '备注四', '李四', '3', "
           "'2024-03-03 09:00', '审核员', '1', 2)",
           "insert into wxmx (ID, DJID, KID, PJID, SL, DJ, JE, RQ, KFID, BH, KCSL) values (95002, 9204, '2', "
           "605, 2, 10, 20, '2024-03-01', '7001', 'JH-9204', 2)",
           // A later document took one piece over from the first line.
           "insert into wxsj (ID, KID, NO, BH, SH, KFID) values (9205, '3', 9205, 'XS-9205', '1', '7001')",
           "insert into wxmx (ID, DJID, KID, PJID, SL, DJ, KFID, TYDID, TYSL, KCSL) values (95003, 9205, "
           "'3', "
           "604, -1, 10, '7001', '95001', '-1', -1)",
       }) {
    ASSERT_TRUE(db.Execute(sql)) << db.error();
  }
  GoodsDocumentWindow* window = Open("2", "9204");
  ASSERT_NE(window, nullptr);
  const double stock_604 = Stock(7001, 604);
  const double stock_605 = Stock(7001, 605);
  ASSERT_EQ(PartOf(*window, 2), "605");

  ui::Grid& grid = GridOf(*window);
  ASSERT_TRUE(ui::EditCell(grid, 1, Column(*window, QStringLiteral("数量")), QStringLiteral("3")));
  grid.SetCurrentCell(2, 1);
  window->Find<ui::Button>(QStringLiteral("超级按钮配件删"))->click();
  ASSERT_EQ(PartOf(*window, 2), "");
  TypeLine(*window, 2, "P03", "1", "10");
  Press(*window, "save");
  EXPECT_EQ(dialogs.Pending(), 0);

  const Row kept = session_->data_service().SelectRow("select * from wxmx where ID = 95001");
  ASSERT_EQ(kept.GetID(), 95001) << "the line keeps its ID";
  EXPECT_EQ(LeadingNumber(kept.Get("SL")), 3);
  const std::pair<const char*, const char*> unseen[] = {{"SM", "到货待检"},
                                                        {"ZT", "退新"},
                                                        {"TDWID", "5"},
                                                        {"TYGID", "王工"},
                                                        {"TPPID", "2024-03-02 10:00"},
                                                        {"TDWJSID", "2"},
                                                        {"S1", "申请人"},
                                                        {"S3", "备注三"},
                                                        {"S4", "备注四"},
                                                        {"S5", "李四"},
                                                        {"SH", "3"},
                                                        {"SHYG", "审核员"},
                                                        {"TYSL", "1"}};
  for (const auto& [column, value] : unseen) EXPECT_EQ(kept.Get(column), value) << column;
  EXPECT_EQ(kept.Get("S2").substr(0, 16), "2024-03-01 11:00");
  EXPECT_EQ(kept.Get("SHRQ").substr(0, 16), "2024-03-03 09:00");
  EXPECT_EQ(Value("select count(*) as n from wxmx where ID = (select TYDID from wxmx where ID = 95003)", "n"),
            "1")
      << "the later document's take-over names a stored line";
  EXPECT_EQ(Value("select count(*) as n from wxmx where ID = 95002", "n"), "0") << "the deleted line goes";
  EXPECT_EQ(Value("select group_concat(PJID order by PJID) as p from wxmx where DJID = 9204", "p"),
            "603,604");
  EXPECT_EQ(Stock(7001, 604), stock_604 + 1);
  EXPECT_EQ(Stock(7001, 605), stock_605 - 2);
}

// A text pasted into a line's cell is stored as the cell shows it: a cell the line keeps in one of its
// own columns takes no more than that column holds.
TEST_F(GoodsDocumentWindowTest, ALineCellLongerThanItsColumnIsStoredAsShown) {
  // The company gave the purchase's lines a typed column 状态 (wxmx.ZT, 25 characters).
  const std::string key = Value("select KMC from klb where ID = 2", "KMC");
  ASSERT_FALSE(key.empty());
  JsonObject layout;
  ASSERT_TRUE(ParseLayoutText(session_->layouts().GetLayoutText(key), layout));
  layout.SetJson(LayoutPath({"R", "ZT"}), "{c:\"状态\",w:80,e:1}");
  MysqlConnection db;
  ASSERT_TRUE(host_->Connect(db));
  ASSERT_TRUE(db.Execute("insert into sysinfo (BH, MC, SZ) values ('" + EscapeSqlText(key) + "', 'test', '" +
                         EscapeSqlText(layout.ToJson()) + "')"))
      << db.error();
  GoodsDocumentWindow* window = NewDocument("2");
  ASSERT_NE(window, nullptr);
  TypeLine(*window, 1, "P03", "1", "10");
  ui::Grid& grid = GridOf(*window);
  const int column = Column(*window, QStringLiteral("状态"));
  auto* editor = qobject_cast<QLineEdit*>(grid.StartEdit(1, column));
  ASSERT_NE(editor, nullptr);
  editor->selectAll();
  editor->insert(QString(40, QChar(0x9000)));  // as a paste does
  grid.CommitEdit();
  const std::string shown = grid.Text(1, column).toStdString();
  Press(*window, "save");
  EXPECT_EQ(dialogs.Pending(), 0);
  ASSERT_TRUE(db.Execute("delete from sysinfo where BH = '" + EscapeSqlText(key) + "' and MC = 'test'"));
  const std::string id = LastId("2");
  ASSERT_FALSE(id.empty());
  EXPECT_EQ(Value("select ZT from wxmx where DJID = '" + id + "'", "ZT"), shown);
  EXPECT_FALSE(shown.empty());
}

// A purchase written again or deleted moves the part's moving average cost only by what it changed:
// the pieces taken back take their cost back out of the average.
TEST_F(GoodsDocumentWindowTest, APurchaseWrittenAgainOrDeletedLeavesNoTraceInTheAverageCost) {
  MysqlConnection db;
  ASSERT_TRUE(host_->Connect(db));
  for (const char* sql : {"insert into pjsj (ID, BH, MC, JHJ, XSJ) values (611, 'P11', '压板', '8', '12')",
                          "insert into pjkc (KFID, PJID, Qty, Price) values (7001, 611, 10, 8)"}) {
    ASSERT_TRUE(db.Execute(sql)) << db.error();
  }
  const auto price = [&] {
    return LeadingNumber(Value("select Price from pjkc where KFID=7001 and PJID=611", "Price"));
  };
  GoodsDocumentWindow* window = NewDocument("2");
  ASSERT_NE(window, nullptr);
  TypeLine(*window, 1, "P11", "5", "10");
  Press(*window, "save");
  const std::string id = window->DocumentId();
  ASSERT_NE(id, "");
  EXPECT_NEAR(price(), (10 * 8 + 5 * 10) / 15.0, 1e-4);

  // 6 pieces instead of 5: as if 6 had been bought at once.
  ASSERT_TRUE(ui::EditCell(GridOf(*window), 1, Column(*window, QStringLiteral("数量")), QStringLiteral("6")));
  Press(*window, "save");
  EXPECT_EQ(Stock(7001, 611), 16);
  EXPECT_NEAR(price(), (10 * 8 + 6 * 10) / 16.0, 5e-4);
  // A save that leaves the line alone moves nothing.
  const double written = price();
  ASSERT_TRUE(ui::Type(window, QStringLiteral("备注编辑框"), QStringLiteral("新摘要")));
  Press(*window, "save");
  EXPECT_EQ(price(), written);

  std::vector<std::string> statements;
  DocumentService documents(session_->data_client());
  ASSERT_EQ(DeleteDocument(documents, id, statements), "");
  EXPECT_EQ(Stock(7001, 611), 10);
  EXPECT_NEAR(price(), 8, 5e-4);
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(GoodsDocumentWindowTest, TheHeadArrangementIsAskedAndRememberedForTheKind) {
  GoodsDocumentWindow* window = Open("2");
  ASSERT_NE(window, nullptr);
  IniFile ini(session_->sys_ini_path().string());
  dialogs.Input(std::nullopt, QStringLiteral("输入0"));
  ASSERT_TRUE(ui::TriggerMenuItem(window, QStringLiteral("单据"), QStringLiteral("表头显示方式")));
  EXPECT_EQ(ini.Read("单据头排列", "进销2"), "");
  dialogs.Input(QStringLiteral("-1")).Message(kAnswerOk, QStringLiteral("输入数值不能小于 0"));
  ASSERT_TRUE(ui::TriggerMenuItem(window, QStringLiteral("单据"), QStringLiteral("表头显示方式")));
  EXPECT_EQ(ini.Read("单据头排列", "进销2"), "");
  // A count that is no whole number is refused and remembers nothing.
  for (const char* typed : {"1,200", "五十", "12元", "1.2.3", "2.5", "1O"}) {
    dialogs.Input(QString::fromUtf8(typed)).Message(kAnswerOk, QStringLiteral("输入数值要为数字！"));
    ASSERT_TRUE(ui::TriggerMenuItem(window, QStringLiteral("单据"), QStringLiteral("表头显示方式")));
    EXPECT_EQ(ini.Read("单据头排列", "进销2"), "") << typed;
  }
  dialogs.Input(QStringLiteral(" 3 "));
  ASSERT_TRUE(ui::TriggerMenuItem(window, QStringLiteral("单据"), QStringLiteral("表头显示方式")));
  EXPECT_EQ(ini.Read("单据头排列", "进销2"), "3");
  EXPECT_EQ(dialogs.Pending(), 0);
}

}  // namespace
}  // namespace vz

namespace vz {
namespace {

// Two desks on one stored purchase of 压缩机... the lines P03 ×10 and P04 ×2. The other desk saves the
// purchase between this desk's read and its save; this desk's save that writes what the other desk
// changed (the lines, or the remark) is refused with the message and the offer to load the stored
// purchase; nothing of it is stored and the other desk's lines and stock stand. A save that writes only
// what nobody else changed goes through and leaves the other desk's change.
class GoodsDocumentTwoDeskTest : public stock_testing::GoodsDocumentFixture {
 protected:
  // A purchase stored through the window: P03 ×10 and P04 ×2 at 1 each.
  std::string StorePurchase() {
    GoodsDocumentWindow* window = NewDocument("2");
    EXPECT_NE(window, nullptr);
    if (window == nullptr) return {};
    TypeLine(*window, 1, "P03", "10", "1");
    TypeLine(*window, 2, "P04", "2", "1");
    Press(*window, "save");
    const std::string id = window->DocumentId();
    window->Destroy();
    return id;
  }
  // "part/quantity ..." of the purchase's stored lines, in ID order.
  std::string Lines(const std::string& id) {
    const RowSet rows = session_->data_service().SelectRows(
        "select concat_ws('/', PJID, round(SL, 2)) as r from wxmx where DJID = '" + id + "' order by ID");
    std::string joined;
    for (int i = 1; i <= rows.GetCount(); ++i) joined += (i > 1 ? " " : "") + rows.GetItem(i).Get("r");
    return joined;
  }
  static void SetQuantity(GoodsDocumentWindow& window, int row, const char* quantity) {
    ASSERT_TRUE(ui::EditCell(GridOf(window), row, Column(window, QStringLiteral("数量")),
                             QString::fromUtf8(quantity)));
  }
};

TEST_F(GoodsDocumentTwoDeskTest, ASaveWritingWhatAnotherDeskChangedMeanwhileIsRefusedAndStoresNothing) {
  using Step = void (*)(GoodsDocumentWindow&);
  struct Case {
    const char* what;
    Step theirs;           // the other desk's edit, saved
    Step mine;             // this desk's edit, saved after
    const char* refusal;   // nullptr: this desk's save goes through
    const char* lines;     // the stored lines afterwards, "%3" and "%4" for P03 and P04
    double p03, p04, p05;  // the stock moved by the purchase afterwards
  };
  const Case cases[] = {
      {"the other desk adds a line, this desk changes another",
       [](GoodsDocumentWindow& w) { TypeLine(w, 3, "P05", "1", "1"); },
       [](GoodsDocumentWindow& w) { SetQuantity(w, 2, "3"); }, "已被他人更改，不能保存！",
       "603/10.00 604/2.00 605/1.00", 10, 2, 1},
      {"the other desk deletes a line, this desk changes the other",
       [](GoodsDocumentWindow& w) {
         GridOf(w).SetCurrentCell(2, 1);
         w.DeleteLine();
       },
       [](GoodsDocumentWindow& w) { SetQuantity(w, 1, "9"); }, "已被他人更改，不能保存！", "603/10.00", 10, 0,
       0},
      {"both desks change one quantity (10, 12 there, 9 here)",
       [](GoodsDocumentWindow& w) { SetQuantity(w, 1, "12"); },
       [](GoodsDocumentWindow& w) { SetQuantity(w, 1, "9"); }, "已被他人更改，不能保存！",
       "603/12.00 604/2.00", 12, 2, 0},
      {"both desks change the remark",
       [](GoodsDocumentWindow& w) {
         ASSERT_TRUE(ui::Type(&w, QStringLiteral("备注编辑框"), QStringLiteral("乙的摘要")));
       },
       [](GoodsDocumentWindow& w) {
         ASSERT_TRUE(ui::Type(&w, QStringLiteral("备注编辑框"), QStringLiteral("甲的摘要")));
       },
       "此单据的【备注】已被他人更改，不能保存！", "603/10.00 604/2.00", 10, 2, 0},
      {"the other desk changes the remark, this desk a quantity",
       [](GoodsDocumentWindow& w) {
         ASSERT_TRUE(ui::Type(&w, QStringLiteral("备注编辑框"), QStringLiteral("乙的摘要")));
       },
       [](GoodsDocumentWindow& w) { SetQuantity(w, 1, "9"); }, nullptr, "603/9.00 604/2.00", 9, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const double p03 = Stock(7001, 603), p04 = Stock(7001, 604), p05 = Stock(7001, 605);
    const std::string id = StorePurchase();
    ASSERT_FALSE(id.empty());
    const std::string time = Value("select RQ from wxsj where ID=" + id, "RQ");
    GoodsDocumentWindow* mine = Open("2", id);
    GoodsDocumentWindow* theirs = Open("2", id);
    ASSERT_TRUE(mine && theirs);

    c.theirs(*theirs);
    Press(*theirs, "save");
    EXPECT_EQ(dialogs.Pending(), 0);
    const std::string stored_remark = Value("select BZ from wxsj where ID=" + id, "BZ");
    const std::string stored_total = Value("select HJJE from wxsj where ID=" + id, "HJJE");

    c.mine(*mine);
    const std::string typed_quantity = Cell(*mine, 1, QStringLiteral("数量"));
    if (c.refusal)
      dialogs.Message(kAnswerNo, QString::fromUtf8(c.refusal) + QStringLiteral("\r\n\r\n是否重新读取"));
    Press(*mine, "save");
    EXPECT_EQ(dialogs.Pending(), 0);
    EXPECT_EQ(Lines(id), c.lines);
    EXPECT_EQ(Value("select count(*) as n from wxmx where DJID=" + id + " and ifnull(PJID,0) = 0", "n"), "0");
    EXPECT_DOUBLE_EQ(Stock(7001, 603) - p03, c.p03);
    EXPECT_DOUBLE_EQ(Stock(7001, 604) - p04, c.p04);
    EXPECT_DOUBLE_EQ(Stock(7001, 605) - p05, c.p05);
    EXPECT_EQ(Value("select RQ from wxsj where ID=" + id, "RQ"), time) << "the time of day stays";
    if (c.refusal) {
      EXPECT_EQ(Value("select BZ from wxsj where ID=" + id, "BZ"), stored_remark);
      EXPECT_EQ(Value("select HJJE from wxsj where ID=" + id, "HJJE"), stored_total);
      EXPECT_EQ(Cell(*mine, 1, QStringLiteral("数量")), typed_quantity) << "what was typed stays";
    } else {
      EXPECT_EQ(Value("select BZ from wxsj where ID=" + id, "BZ"), "乙的摘要")
          << "the other desk's remark stays";
    }
  }
}

// A part picked into a line and deleted at another desk before 保存 (its delete guard found no stored use
// yet), on a new purchase and as a new line of a stored one: the save is refused naming the part, and
// nothing of it is stored; the stored purchase keeps its lines and stock.
TEST_F(GoodsDocumentTwoDeskTest, APartPickedIntoALineAndDeletedAtAnotherDeskRefusesTheSaveNamingIt) {
  MysqlConnection theirs;
  ASSERT_TRUE(host_->Connect(theirs));
  for (const bool stored : {false, true}) {
    SCOPED_TRACE(stored ? "a new line of a stored purchase" : "a new purchase");
    ASSERT_TRUE(
        theirs.Execute("insert into pjsj (ID, BH, MC, JHJ, XSJ) values (606, 'P06', '待删件', '4', '5')"));
    const std::string id = stored ? StorePurchase() : std::string();
    const std::string purchases = Value("select count(*) as n from wxsj where KID='2'", "n");
    const double p03 = Stock(7001, 603);
    GoodsDocumentWindow* window = stored ? Open("2", id) : NewDocument("2");
    ASSERT_NE(window, nullptr);
    const int row = stored ? 3 : 1;
    TypeLine(*window, row, "P06", "3", "4");
    ASSERT_EQ(PartOf(*window, row), "606");
    if (!stored) TypeLine(*window, 2, "P03", "1", "1");
    ASSERT_TRUE(theirs.Execute("delete from pjsj where ID = 606"));

    dialogs.Message(kAnswerOk, QStringLiteral("此单据所选的配件【待删件】已被删除，不能保存！"));
    Press(*window, "save");
    EXPECT_EQ(dialogs.Pending(), 0);
    EXPECT_EQ(Value("select count(*) as n from wxsj where KID='2'", "n"), purchases) << "no purchase stored";
    EXPECT_EQ(Value("select count(*) as n from wxmx where PJID = 606", "n"), "0");
    EXPECT_EQ(Value("select count(*) as n from pjkc where PJID = 606", "n"), "0");
    EXPECT_DOUBLE_EQ(Stock(7001, 603), p03);
    if (stored) EXPECT_EQ(Lines(id), "603/10.00 604/2.00");
    EXPECT_EQ(PartOf(*window, row), "606") << "the typed line stays";
    window->Destroy();
  }
}

// Refused, the operator takes the offer: the window shows the purchase as stored, and his next save of it
// goes through; so do saves after an audit and its un-audit.
TEST_F(GoodsDocumentTwoDeskTest, TheRefusedWindowLoadsTheStoredPurchaseAndSavesItAgain) {
  const std::string id = StorePurchase();
  ASSERT_FALSE(id.empty());
  GoodsDocumentWindow* mine = Open("2", id);
  GoodsDocumentWindow* theirs = Open("2", id);
  ASSERT_TRUE(mine && theirs);
  TypeLine(*theirs, 3, "P05", "1", "1");
  Press(*theirs, "save");
  SetQuantity(*mine, 1, "9");
  dialogs.Message(kAnswerYes, QStringLiteral("已被他人更改，不能保存！"));
  Press(*mine, "save");
  EXPECT_EQ(PartOf(*mine, 3), "605") << "the other desk's line shown";
  EXPECT_EQ(Cell(*mine, 1, QStringLiteral("数量")), "10");

  SetQuantity(*mine, 1, "9");
  Press(*mine, "save");
  EXPECT_EQ(Lines(id), "603/9.00 604/2.00 605/1.00");
  SetQuantity(*mine, 2, "3");
  Press(*mine, "save");
  EXPECT_EQ(Lines(id), "603/9.00 604/3.00 605/1.00");
  Press(*mine, "sh");
  EXPECT_EQ(Value("select SH from wxsj where ID=" + id, "SH"), "3");
  dialogs.Message(kAnswerYes, QStringLiteral("确定取消审核吗"));
  ASSERT_TRUE(ui::TriggerMenuItem(mine, QStringLiteral("审核"), QStringLiteral("取消审核")));
  EXPECT_EQ(Value("select SH from wxsj where ID=" + id, "SH"), "1");
  SetQuantity(*mine, 3, "2");
  ASSERT_TRUE(ui::Type(mine, QStringLiteral("备注编辑框"), QStringLiteral("反审后")));
  Press(*mine, "save");
  EXPECT_EQ(Lines(id), "603/9.00 604/3.00 605/2.00");
  EXPECT_EQ(Value("select BZ from wxsj where ID=" + id, "BZ"), "反审后");
  EXPECT_EQ(dialogs.Pending(), 0);
}

// The other desk takes back the audit of a purchase this desk shows audited: this desk's 取消审核 is
// refused, and the window then shows the purchase as stored, open to edits, a remark typed meanwhile
// kept.
TEST_F(GoodsDocumentTwoDeskTest, AnUnauditRefusedBecauseTheOtherDeskTookItBackShowsTheStoredState) {
  const std::string id = StorePurchase();
  ASSERT_FALSE(id.empty());
  GoodsDocumentWindow* theirs = Open("2", id);
  ASSERT_NE(theirs, nullptr);
  Press(*theirs, "sh");
  ASSERT_EQ(Value("select SH from wxsj where ID=" + id, "SH"), "3");
  GoodsDocumentWindow* mine = Open("2", id);
  ASSERT_NE(mine, nullptr);
  ASSERT_TRUE(mine->Find<QLabel>(QStringLiteral("图形按钮_审核图"))->isVisibleTo(mine));
  dialogs.Message(kAnswerYes, QStringLiteral("确定取消审核吗"));
  ASSERT_TRUE(ui::TriggerMenuItem(theirs, QStringLiteral("审核"), QStringLiteral("取消审核")));
  ASSERT_EQ(Value("select SH from wxsj where ID=" + id, "SH"), "1");

  ASSERT_TRUE(ui::Type(mine, QStringLiteral("备注编辑框"), QStringLiteral("甲的摘要")));
  dialogs.Message(kAnswerOk, QStringLiteral("未审核单据，不需反审核！"));
  ASSERT_TRUE(ui::TriggerMenuItem(mine, QStringLiteral("审核"), QStringLiteral("取消审核")));
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_FALSE(mine->Find<QLabel>(QStringLiteral("图形按钮_审核图"))->isVisibleTo(mine));
  EXPECT_TRUE(mine->Find<QWidget>(QStringLiteral("单号编辑框"))->isEnabled());
  EXPECT_TRUE(Tool(*mine, "sh")->isEnabled());
  EXPECT_EQ(Text(*mine, "备注编辑框"), "甲的摘要");
  SetQuantity(*mine, 1, "11");
  Press(*mine, "save");
  EXPECT_EQ(Lines(id), "603/11.00 604/2.00");
  EXPECT_EQ(Value("select BZ from wxsj where ID=" + id, "BZ"), "甲的摘要");
  EXPECT_EQ(dialogs.Pending(), 0);
}

// Two desks audit one purchase that both show unaudited: the other desk's audit is in flight when this
// desk's meets it. The purchase is posted once; this desk's audit is refused and posts nothing.
TEST_F(GoodsDocumentTwoDeskTest, TwoAuditsOfOnePurchaseMeetingPostItOnce) {
  const std::string reference = StorePurchase();
  const std::string id = StorePurchase();
  ASSERT_FALSE(id.empty());
  GoodsDocumentWindow* window = Open("2", id);
  ASSERT_NE(window, nullptr);
  const auto audit_input = [&](DocumentService& documents, const std::string& document) {
    GoodsAuditInput input;
    input.document_id = document;
    input.head = documents.GetHeadById(document);
    input.options = window->Options();
    return input;
  };
  DocumentService mine(session_->data_client());
  GoodsDocumentController my_controller(mine, GetTableGateway());
  ASSERT_EQ(my_controller.Audit(audit_input(mine, reference), ""), "");
  const std::string posted_once = Value("select count(*) as n from djfygl where DJID=" + reference, "n");
  ASSERT_NE(posted_once, "0");

  testing_support::DeskFolder other_folder("other");
  const std::unique_ptr<DeskSession> other = testing_support::LogInSecondDesk(other_folder, *host_);
  ASSERT_NE(other, nullptr);
  DocumentService theirs(other->data_client());
  TableGateway their_gateway(other->data_client());
  GoodsDocumentController their_controller(theirs, their_gateway);
  const GoodsAuditInput their_input = audit_input(theirs, id);
  const GoodsAuditInput my_input = audit_input(mine, id);
  std::string mine_result = "not run";
  {
    testing_support::SaveInFlight flight(*host_, "wxsj", "ID = " + id);
    ASSERT_TRUE(flight.locked());
    std::string their_result = "not run";
    ASSERT_TRUE(flight.StartOtherDesk([&] { their_result = their_controller.Audit(their_input, ""); }));
    flight.ReleaseOnceWaiting(2);
    mine_result = my_controller.Audit(my_input, "");
    flight.JoinOtherDesk();
    EXPECT_EQ(their_result, "");
  }
  EXPECT_EQ(mine_result, "当前单据已审核，不能更改！");
  EXPECT_EQ(Value("select count(*) as n from djfygl where DJID=" + id, "n"), posted_once);
  EXPECT_EQ(Value("select SH from wxsj where ID=" + id, "SH"), "3");
  other->data_client().Disconnect();
}

}  // namespace
}  // namespace vz
