// The logistics cost posting window offscreen against the built host and a fresh company database:
// the document's row, the partner check, the posting batch with the partner's balance, posting again,
// and fees that are no number.
#include "client/finance/logistics_cost_posting_window.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QPointer>

#include <memory>

#include "client/documents/document_service.h"
#include "client/finance/logistics_cost_posting_controller.h"
#include "client/shell/testing/save_in_flight.h"

#include "client/finance/testing/finance_window_test.h"
#include "client/shell/date_texts.h"
#include "client/stock/document_query_window.h"
#include "common/text.h"
#include "platform/ui/bars.h"
#include "platform/ui/grid.h"

namespace vz {
namespace {

using ui::kAnswerNo;
using ui::kAnswerOk;
using ui::kAnswerYes;

constexpr int kFeeColumn = 5;

class LogisticsCostPostingTest : public testing_support::FinanceWindowTest {
 protected:
  static void SetUpTestSuite() {
    FinanceWindowTest::SetUpTestSuite();
    SeedCompanyDatabase({
        "insert into khsj (ID, BH, MC, WLBZ, XS, LBBM, YE) values (8001, 'WL1', '顺丰物流', '真', '假', '', "
        "0), "
        "(8002, 'WL2', '德邦物流', '真', '假', '', 0), (8003, 'KH1', '张三', '', '假', '', 0)",
        // Work orders: the carrier is their shipment's; their heads' BFHR is their visit's person.
        "insert into wxsj (ID, KID, BH, DWID, BFHR) values (9101, '1', 'WX-1', '8003', ''), "
        "(9102, '1', 'WX-2', '8003', 'Kim本人'), (9103, '1', 'WX-3', '8003', '')",
        "insert into wxhy (DJID, HFJG, BFHR) values (9102, '2', '8001'), (9103, '2', '8002')",
    });
  }

  LogisticsCostPostingWindow* OpenFor(const char* document_id) {
    SetWindowParam(kLogisticsOrderIdParam, document_id);
    return Open<LogisticsCostPostingWindow>();
  }

  static ui::Grid& Grid(ui::Window& window) { return *window.Find<ui::Grid>(QStringLiteral("高级表格1")); }
  static void Confirm(ui::Window& window) { window.Find<ui::ToolBar>(QStringLiteral("工具条1"))->Press(0); }

  double Balance(const char* partner) {
    return LeadingNumber(Value(std::string("select YE as v from khsj where ID=") + partner));
  }
  std::string Lines(const char* document) {
    return Value(std::string("select count(*) as v from djfygl where DJID='") + document + "'");
  }
};

TEST_F(LogisticsCostPostingTest, ADocumentWithoutALogisticsPartnerIsRefusedUntilOneIsPicked) {
  LogisticsCostPostingWindow* window = OpenFor("9101");
  ui::Grid& grid = Grid(*window);
  ASSERT_EQ(grid.RowCount(), 2);
  EXPECT_EQ(grid.Text(1, 2), QStringLiteral("WX-1"));
  EXPECT_EQ(grid.Text(1, 3), QStringLiteral("张三"));
  EXPECT_EQ(grid.Text(1, 4), QString());
  dialogs.Message(kAnswerOk, QStringLiteral("物流结算单位不能空！"));
  Confirm(*window);
  EXPECT_FALSE(window->IsFinished());
  EXPECT_EQ(Lines("9101"), "0");

  dialogs.ModalWindow(QStringLiteral("请选择"), [](ui::Window& picker) {
    ui::Grid& list = *picker.Find<ui::Grid>(QStringLiteral("高级表格1"));
    for (int row = 1; row < list.RowCount(); ++row)
      if (list.Text(row, list.ColumnCount() - 1) == QStringLiteral("8002")) list.SetCurrentCell(row, 1);
    picker.Find<ui::ToolBar>(QStringLiteral("工具条选择"))->Press(0);
  });
  ASSERT_TRUE(ui::Click(window, QStringLiteral("客户选择超级按钮")));
  EXPECT_EQ(grid.Text(1, 4), QStringLiteral("德邦物流"));
  EXPECT_EQ(ui::TextOf(window, QStringLiteral("往来单位组合框")), QStringLiteral("德邦物流"));
  ASSERT_TRUE(ui::EditCell(grid, 1, kFeeColumn, QStringLiteral("20")));
  Confirm(*window);
  EXPECT_TRUE(window->IsFinished());
  EXPECT_EQ(Value("select DWID as v from djfygl where DJID='9101'"), "8002");
  EXPECT_DOUBLE_EQ(Balance("8002"), -20);
}

// A work order's charge marks its shipment (carrier, state) and leaves its visit's columns; a second
// carriage is a second charge, beside the first.
TEST_F(LogisticsCostPostingTest, APostingWritesThePayableAndTheShipmentAndPostingAgainAddsACharge) {
  LogisticsCostPostingWindow* window = OpenFor("9102");
  EXPECT_EQ(Grid(*window).Text(1, 4), QStringLiteral("顺丰物流"));
  ASSERT_TRUE(ui::EditCell(Grid(*window), 1, kFeeColumn, QStringLiteral("50")));
  Confirm(*window);
  ASSERT_TRUE(window->IsFinished());
  const Row line = session_->data_service().SelectRow("select * from djfygl where DJID='9102'");
  EXPECT_EQ(line.Get("DWID"), "8001");
  EXPECT_EQ(line.Get("ZHID"), "101");
  EXPECT_EQ(line.Get("FYLX"), "7");
  EXPECT_EQ(line.Get("KID"), "1");
  EXPECT_DOUBLE_EQ(LeadingNumber(line.Get("JE")), 50);
  const Row head = session_->data_service().SelectRow("select * from wxsj where ID=9102");
  EXPECT_EQ(head.Get("FJRQ").substr(0, 10), FormatDateText(GetSessionDateTime(), 0));
  EXPECT_EQ(head.Get("HFJG"), "") << "the visit's result";
  EXPECT_EQ(head.Get("BFHR"), "Kim本人") << "the visit's person";
  EXPECT_EQ(Value("select concat_ws('/', HFJG, BFHR) as v from wxhy where DJID=9102"), "2/8001");
  EXPECT_DOUBLE_EQ(Balance("8001"), -50);

  dialogs.Message(kAnswerNo, QStringLiteral("已单已结算，是否重新结算？"));
  EXPECT_TRUE(OpenFor("9102")->IsFinished()) << "No closes the window";

  dialogs.Message(kAnswerYes, QStringLiteral("已单已结算，是否重新结算？"));
  window = OpenFor("9102");
  ASSERT_FALSE(window->IsFinished());
  ASSERT_TRUE(ui::EditCell(Grid(*window), 1, kFeeColumn, QStringLiteral("80")));
  Confirm(*window);
  EXPECT_EQ(Value("select group_concat(concat_ws('/', DWID, round(JE, 2)) order by ID) as v from djfygl "
                  "where DJID='9102'"),
            "8001/50.00,8001/80.00")
      << "the first charge stays";
  EXPECT_DOUBLE_EQ(Balance("8001"), -130) << "the balance owes both carriages";
  EXPECT_EQ(Value("select count(*) as v from wxhy where DJID=9102"), "1");
  EXPECT_EQ(dialogs.Pending(), 0);
}

// A carriage posted after the receipt signed the shipment off leaves it signed off, whether the state is
// a work order's shipment row or a sale's head; the charge is added as any other.
TEST_F(LogisticsCostPostingTest, APostingAfterTheSignOffKeepsTheDocumentSignedOff) {
  ASSERT_TRUE(
      RunSql("insert into wxsj (ID, KID, BH, DWID, BFHR, HFJG) values (9121, '1', 'WX-21', '8003', '', ''), "
             "(9122, '3', 'XS-22', '8003', '8001', '3')"));
  ASSERT_TRUE(RunSql("insert into wxhy (DJID, HFJG, BFHR) values (9121, '3', '8001')"));
  const struct {
    const char* document;
    const char* state;  // where the document keeps its shipment's state and carrier
  } cases[] = {
      {"9121", "select concat_ws('/', HFJG, BFHR) as v from wxhy where DJID=9121"},
      {"9122", "select concat_ws('/', HFJG, BFHR) as v from wxsj where ID=9122"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.document);
    LogisticsCostPostingWindow* window = OpenFor(c.document);
    ASSERT_TRUE(ui::EditCell(Grid(*window), 1, kFeeColumn, QStringLiteral("20")));
    Confirm(*window);
    ASSERT_TRUE(window->IsFinished());
    EXPECT_EQ(Value(c.state), "3/8001") << "still signed off";
    EXPECT_EQ(Value(std::string("select group_concat(concat_ws('/', ZHID, DWID, round(JE, 2))) as v from "
                                "djfygl where DJID='") +
                    c.document + "'"),
              "101/8001/20.00");
  }
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(LogisticsCostPostingTest, AFeeThatIsNoNumberWritesNothingAndAnEmptyFeeCountsZero) {
  struct Case {
    const char* fee;
    bool posted;
  } cases[] = {{"abc", false}, {"12x", false}, {"", true}};
  for (const Case& c : cases) {
    ASSERT_TRUE(RunSql("delete from djfygl where DJID='9103'"));
    const double before = Balance("8002");
    LogisticsCostPostingWindow* window = OpenFor("9103");
    if (*c.fee) {
      ASSERT_TRUE(ui::EditCell(Grid(*window), 1, kFeeColumn, QString::fromUtf8(c.fee)));
    }
    if (!c.posted) dialogs.Message(kAnswerOk, QStringLiteral("结算费用要为数字！"));
    Confirm(*window);
    EXPECT_EQ(window->IsFinished(), c.posted) << c.fee;
    EXPECT_EQ(Lines("9103"), c.posted ? "1" : "0") << c.fee;
    EXPECT_DOUBLE_EQ(Balance("8002"), before) << c.fee;
    if (!c.posted) window->Destroy();
  }
  EXPECT_DOUBLE_EQ(LeadingNumber(Value("select JE as v from djfygl where DJID='9103'")), 0);
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(LogisticsCostPostingTest, UnauditingTheDocumentKeepsTheCarriersChargeAndItsMarks) {
  // An audited sale to a customer of its own, carried by a carrier of its own.
  ASSERT_TRUE(
      RunSql("insert into khsj (ID, BH, MC, WLBZ, XS, LBBM, YE) values (8004, 'KH4', '李四', '', '假', '', "
             "300), (8005, 'WL5', '中通物流', '真', '假', '', 0)"));
  ASSERT_TRUE(
      RunSql("insert into wxsj (ID, KID, BH, DWID, BFHR, SH, SHYG, RQ, HJJE) values (9104, '3', 'XS-WL', "
             "'8004', '8005', '3', '管理员', now(), 300)"));
  ASSERT_TRUE(
      RunSql("insert into djfygl (DJID, ZHID, DWID, JE, KID) values (9104, '19', '8004', '300', '3')"));
  LogisticsCostPostingWindow* window = OpenFor("9104");
  ASSERT_TRUE(ui::EditCell(Grid(*window), 1, kFeeColumn, QStringLiteral("25")));
  Confirm(*window);
  ASSERT_TRUE(window->IsFinished());
  ASSERT_DOUBLE_EQ(Balance("8005"), -25);

  DocumentQueryWindow* query = Open<DocumentQueryWindow>();
  ui::Grid& list = *query->Find<ui::Grid>(QStringLiteral("高级表格1"));
  for (int row = 1; row < list.RowCount(); ++row)
    if (list.Text(row, 2) == QStringLiteral("XS-WL")) list.SetCurrentCell(row, 1);
  ASSERT_GT(list.CurrentRow(), 0);
  dialogs.Message(kAnswerYes, QStringLiteral("确定取消审核吗"))
      .Message(kAnswerOk, QStringLiteral("单据反审核成功"));
  query->UnauditDocument();
  EXPECT_EQ(Value("select SH as v from wxsj where ID=9104"), "1");
  EXPECT_DOUBLE_EQ(Balance("8004"), 0) << "the sale's own posting is taken back";
  EXPECT_EQ(Value("select group_concat(concat_ws('/', ZHID, DWID, round(JE,2), FYLX)) as v from djfygl "
                  "where DJID='9104'"),
            "101/8005/25.00/7");
  EXPECT_DOUBLE_EQ(Balance("8005"), -25) << "the charge stays, and so does its balance";

  // The document still says its charge was posted, and the charge is still there to say so.
  dialogs.Message(kAnswerNo, QStringLiteral("已单已结算，是否重新结算？"));
  EXPECT_TRUE(OpenFor("9104")->IsFinished());

  // The charge marked it shipped: its delete is refused, and the charge and its balance stay.
  dialogs.Message(kAnswerYes, QStringLiteral("此操作将在信息库中删除一条记录"))
      .Message(kAnswerOk, QStringLiteral("此单已发货，发出的配件只能由收回它们的单据（退货）收回，不能删除！"));
  query->DeleteDocument();
  EXPECT_EQ(Value("select count(*) as v from wxsj where ID=9104"), "1");
  EXPECT_EQ(Value("select count(*) as v from djfygl where DJID='9104'"), "1");
  EXPECT_DOUBLE_EQ(Balance("8005"), -25);
  EXPECT_EQ(dialogs.Pending(), 0);
}

// Typed by the keys alone: they start at the fee, Enter and Tab step between it and the partner (whose
// list drops down, or whose picker opens when the document has none), Shift+Tab back; the fee typed and
// the partner picked by keys are what 确定 posts.
TEST_F(LogisticsCostPostingTest, EnterAndTabStepBetweenTheFeeAndThePartnerAndShiftTabBack) {
  ASSERT_TRUE(RunSql("insert into wxsj (ID, KID, BH, DWID) values (9107, '1', 'WX-7', '8003')"));
  ASSERT_TRUE(RunSql("insert into wxhy (DJID, HFJG, BFHR) values (9107, '2', '8001')"));
  // Where the keys are: the fee cell, or a box by name (a combo box's line edit stands for its combo
  // box), "+list" while its list is down.
  const auto where = [](ui::Window& window) -> std::string {
    for (auto* combo : window.findChildren<QComboBox*>())
      if (combo->view()->isVisible()) return combo->objectName().toStdString() + "+list";
    QWidget* focus = QApplication::focusWidget();
    if (!focus || !window.isAncestorOf(focus)) return "(outside)";
    ui::Grid& grid = Grid(window);
    if (focus == &grid || grid.isAncestorOf(focus))
      return "fee " + std::to_string(grid.CurrentRow()) + "/" + std::to_string(grid.CurrentColumn());
    if (auto* combo = qobject_cast<QComboBox*>(focus->parentWidget())) focus = combo;
    return focus->objectName().toStdString();
  };
  const auto press = [](int key, Qt::KeyboardModifiers modifiers, const QString& text = QString()) {
    // An open list takes the keys in its view.
    QWidget* target = QApplication::activePopupWidget();
    if (target && target->focusWidget()) target = target->focusWidget();
    if (!target) target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr) << "nothing holds the keys";
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QCoreApplication::sendEvent(target, &release);
    QCoreApplication::processEvents();
  };
  LogisticsCostPostingWindow* window = OpenFor("9107");
  ASSERT_FALSE(window->IsFinished());
  QCoreApplication::processEvents();
  const std::string fee = "fee 1/" + std::to_string(kFeeColumn);
  ASSERT_EQ(where(*window), fee) << "the keys do not start at the fee";
  press(Qt::Key_4, Qt::NoModifier, QStringLiteral("4"));
  press(Qt::Key_5, Qt::NoModifier, QStringLiteral("5"));
  press(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
  EXPECT_EQ(where(*window), "往来单位组合框+list");
  // Enter picks the partner in the list and leaves the keys on it; Tab then steps on to the fee again.
  press(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
  EXPECT_EQ(where(*window), "往来单位组合框");
  EXPECT_EQ(Grid(*window).Text(1, 4), QStringLiteral("顺丰物流"));
  press(Qt::Key_Tab, Qt::NoModifier);
  EXPECT_EQ(where(*window), fee);
  press(Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(where(*window), "往来单位组合框+list");
  press(Qt::Key_Escape, Qt::NoModifier);
  EXPECT_EQ(where(*window), "往来单位组合框");
  press(Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(where(*window), fee);
  EXPECT_EQ(Grid(*window).Text(1, kFeeColumn), QStringLiteral("45"));
  Confirm(*window);
  EXPECT_TRUE(window->IsFinished());
  EXPECT_EQ(Value("select concat_ws('/', DWID, round(JE, 2)) as v from djfygl where DJID='9107'"),
            "8001/45.00");
  EXPECT_EQ(dialogs.Pending(), 0);

  // A document without a logistics partner: the keys arriving at the empty partner offer the picker.
  ASSERT_TRUE(RunSql("insert into wxsj (ID, KID, BH, DWID, BFHR) values (9108, '1', 'WX-8', '8003', '')"));
  window = OpenFor("9108");
  QCoreApplication::processEvents();
  ASSERT_EQ(where(*window), fee);
  press(Qt::Key_3, Qt::NoModifier, QStringLiteral("3"));
  dialogs.ModalWindow(QStringLiteral("请选择"), [](ui::Window& picker) {
    ui::Grid& list = *picker.Find<ui::Grid>(QStringLiteral("高级表格1"));
    for (int row = 1; row < list.RowCount(); ++row)
      if (list.Text(row, list.ColumnCount() - 1) == QStringLiteral("8002")) list.SetCurrentCell(row, 1);
    picker.Find<ui::ToolBar>(QStringLiteral("工具条选择"))->Press(0);
  });
  press(Qt::Key_Tab, Qt::NoModifier);
  EXPECT_EQ(dialogs.Pending(), 0) << "no picker was offered";
  EXPECT_EQ(Grid(*window).Text(1, 4), QStringLiteral("德邦物流"));
  Confirm(*window);
  EXPECT_TRUE(window->IsFinished());
  EXPECT_EQ(Value("select concat_ws('/', DWID, round(JE, 2)) as v from djfygl where DJID='9108'"),
            "8002/3.00");
}

// The document's sign-off, its booking or its carrier written at another desk after this window read
// it: this desk's posting, which writes the same columns, is refused with the message and stores
// nothing; what the other desk wrote stays.
// The window shows a document's carrier and the operator types the fee; another desk deletes the
// carrier (nothing posted on it yet) before the posting. The posting is refused naming the carrier:
// no charge, no marks on the document.
TEST_F(LogisticsCostPostingTest, APostingForACarrierDeletedMeanwhileIsRefusedNamingIt) {
  ASSERT_TRUE(RunSql("insert into khsj (ID, BH, MC, WLBZ, XS, LBBM, YE) values (8014, 'WL14', '圆通物流', '真', '假', '', 0)"));
  ASSERT_TRUE(RunSql("insert into wxsj (ID, KID, BH, DWID) values (9114, '1', 'WX-14', '8003')"));
  ASSERT_TRUE(RunSql("insert into wxhy (DJID, HFJG, BFHR) values (9114, '2', '8014')"));
  LogisticsCostPostingWindow* window = OpenFor("9114");
  EXPECT_EQ(Grid(*window).Text(1, 4), QStringLiteral("圆通物流"));
  ASSERT_TRUE(ui::EditCell(Grid(*window), 1, kFeeColumn, QStringLiteral("30")));
  const std::string marks =
      "select concat_ws('/', wxhy.HFJG, FJRQ, wxhy.BFHR) as v from wxsj join wxhy on wxhy.DJID = wxsj.ID "
      "where wxsj.ID=9114";
  const std::string shown_marks = Value(marks);
  ASSERT_TRUE(RunSql("delete from khsj where ID=8014"));
  dialogs.Message(kAnswerOk, QStringLiteral("此单据所选的往来单位【圆通物流】已被删除，不能保存！"));
  Confirm(*window);
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_FALSE(window->IsFinished());
  EXPECT_EQ(Lines("9114"), "0");
  EXPECT_EQ(Value(marks), shown_marks) << "the document's marks as they were";
}

TEST_F(LogisticsCostPostingTest, APostingIsRefusedWhenAnotherDeskWroteTheDocumentsMarksMeanwhile) {
  // A sale's marks are its head's; a work order's state and carrier are its shipment's.
  struct Case {
    const char* id;
    const char* kind;
    const char* other;
  } cases[] = {
      {"9111", "3", "update wxsj set FJRQ='2026-11-30 08:00', HFJG='1' where ID=9111"},
      {"9112", "3", "update wxsj set BFHR='8001' where ID=9112"},
      {"9113", "1", "update wxhy set BFHR='8001' where DJID=9113"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    ASSERT_TRUE(RunSql(std::string("insert into wxsj (ID, KID, BH, DWID, BFHR) values (") + c.id + ", '" +
                       c.kind + "', 'WX-" + c.id + "', '8003', '" + (*c.kind == '3' ? "8002" : "") + "')"));
    if (std::string(c.id) == "9113")
      ASSERT_TRUE(RunSql("insert into wxhy (DJID, HFJG, BFHR) values (9113, '2', '8002')"));
    const double before = Balance("8002");
    QPointer<LogisticsCostPostingWindow> window = OpenFor(c.id);
    ASSERT_FALSE(window->IsFinished()) << c.id;
    ASSERT_TRUE(ui::EditCell(Grid(*window), 1, kFeeColumn, QStringLiteral("30")));
    ASSERT_TRUE(RunSql(c.other));
    const std::string marks = std::string("select concat_ws('/', FJRQ, HFJG, BFHR, (select concat_ws('/', "
                                          "HFJG, BFHR) from wxhy where DJID = wxsj.ID)) as v from wxsj where ID=") +
                              c.id;
    const std::string stored = Value(marks);
    dialogs.Message(kAnswerOk,
                    QString::fromUtf8(kLogisticsChargeMovedText.data(), kLogisticsChargeMovedText.size()));
    Confirm(*window);
    dialogs.ExpectAllAsked();
    EXPECT_TRUE(window && !window->IsFinished()) << c.id;
    EXPECT_EQ(Lines(c.id), "0") << c.id;
    EXPECT_EQ(Value(marks), stored) << c.id;
    EXPECT_DOUBLE_EQ(Balance("8002"), before) << c.id;
    if (window) window->Destroy();
  }
  // Read again, the posting goes through.
  LogisticsCostPostingWindow* window = OpenFor("9111");
  ASSERT_TRUE(ui::EditCell(Grid(*window), 1, kFeeColumn, QStringLiteral("30")));
  Confirm(*window);
  EXPECT_TRUE(window->IsFinished());
  EXPECT_EQ(Lines("9111"), "1");
  EXPECT_EQ(Value("select HFJG as v from wxsj where ID=9111"), "2");
}

// The other desk posts the document's charge again, and its save is under way when this desk, which was
// shown the same document, posts too. The other desk's marks moved on meanwhile: this desk's posting is
// refused with the message; the earlier charge and the other desk's stand, each with its balance.
TEST_F(LogisticsCostPostingTest, TwoDesksPostingAgainAtOnceAddOneChargeBesideTheEarlier) {
  ASSERT_TRUE(
      RunSql("insert into khsj (ID, BH, MC, WLBZ, XS, LBBM, YE) values (8006, 'WL6', '韵达物流', '真', "
             "'假', '', -40)"));
  ASSERT_TRUE(RunSql("insert into wxsj (ID, KID, BH, DWID) values (9106, '1', 'WX-6', '8003')"));
  ASSERT_TRUE(RunSql("insert into wxhy (DJID, HFJG, BFHR) values (9106, '2', '8006')"));
  ASSERT_TRUE(
      RunSql("insert into djfygl (DJID, ZHID, DWID, JE, KID, FYLX) values (9106, '101', '8006', '40', "
             "'1', '7')"));
  testing_support::DeskFolder other_folder("other");
  const std::unique_ptr<DeskSession> other = testing_support::LogInSecondDesk(other_folder, *host_);
  ASSERT_NE(other, nullptr);
  DocumentService their_documents(other->data_client());
  their_documents.SetOperator({other->staff_id, other->staff_name, other->store_id});
  LogisticsCostPostingController theirs(other->data_service(), their_documents);
  LogisticsDocument their_document;
  ASSERT_EQ(theirs.Load("9106", their_document), "");

  dialogs.Message(kAnswerYes, QStringLiteral("已单已结算，是否重新结算？"));
  QPointer<LogisticsCostPostingWindow> window = OpenFor("9106");
  ASSERT_FALSE(window->IsFinished());
  ASSERT_TRUE(ui::EditCell(Grid(*window), 1, kFeeColumn, QStringLiteral("70")));

  {
    testing_support::SaveInFlight in_flight(*host_, "wxsj", "ID = 9106");
    ASSERT_TRUE(in_flight.locked());
    std::string their_result = "not run";
    ASSERT_TRUE(in_flight.StartOtherDesk(
        [&] { their_result = theirs.Post(their_document, "8006", "60", "2026-12-15"); }));
    in_flight.ReleaseOnceWaiting(2);
    dialogs.Message(kAnswerOk,
                    QString::fromUtf8(kLogisticsChargeMovedText.data(), kLogisticsChargeMovedText.size()));
    Confirm(*window);
    in_flight.JoinOtherDesk();
    EXPECT_EQ(their_result, "");
  }
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_TRUE(window && !window->IsFinished()) << "the refused posting keeps the window open";
  EXPECT_EQ(Value("select group_concat(concat_ws('/', ZHID, DWID, round(JE,2), FYLX)) as v from djfygl "
                  "where DJID='9106'"),
            "101/8006/40.00/7,101/8006/60.00/7");
  EXPECT_DOUBLE_EQ(Balance("8006"), -100) << "the earlier 40 stays owed beside the 60";
  if (window && !window->IsFinished()) window->Destroy();
  other->data_client().Disconnect();
}

}  // namespace
}  // namespace vz
