// A purchase of two lines whose save's reply is lost, on the whole desk on a real X server: opened from
// the spare-parts menu, its lines typed, one click on 保存 while a relay cuts the reply after the host's
// commit or the host is frozen as the save reaches it and woken later. The main window's overlay shows
// the wait while the desk's sender links again and sends the same save with its key; the window shows
// the stored document, and the stock is put up once.
#include <QLineEdit>
#include <QPointer>

#include "apps/journeys/journey_display.h"
#include "client/forms/field_panel.h"
#include "client/shell/main_window.h"
#include "client/shell/testing/desk_host.h"
#include "client/stock/goods_document_window.h"
#include "common/text.h"
#include "platform/ui/bars.h"
#include "platform/ui/controls.h"
#include "platform/ui/grid.h"

namespace vz {
namespace {

using testing_support::XDisplay;

// Both tests share one seeded company database and the suite's host. Each runs its journey twice,
// first with the reply cut and then with the host frozen, so what the first round stores is still
// there in the second.
class LostReplyJourney : public testing_support::JourneyTest {
 protected:
  static void SetUpTestSuite() {
    JourneyTest::SetUpTestSuite();
    // The IDs are fixed because the tests name them directly: store 7101, supplier 7201, clerk
    // 7301 and parts 7401 and 7402 for the purchase, account 8301 and clerk 周会计 for the voucher.
    SeedCompanyDatabase({"insert into kfsj (ID, BH, MC, SX1, SX2, XS) values (7101, 'K71', 'Lost store', '0', '0', '假')",
                         "insert into khsj (ID, BH, MC, LBBM, CJBZ, KFBZ, XS) values (7201, 'S72', 'Lost supplier', "
                         "'1', '真', '假', '假')",
                         "insert into ygsj (ID, BH, MC, XS, YWY) values (7301, '731', 'Lost clerk', '假', '真')",
                         "insert into pjsj (ID, BH, MC, JHJ) values (7401, 'LR-1', 'Lost part one', 2), "
                         "(7402, 'LR-2', 'Lost part two', 3)",
                         "insert into kjkm (ID, MC, BH, XMBH, FXMBH, FX, XS) values "
                         "(8301, '办公房租', '6402101', 8301, 230, '借方', '假')",
                         "insert into ygsj (ID, BH, MC, YWY, XS) values (8201, 'Y8201', '周会计', '真', '假')"});
  }
  // Sums the part's quantity in store 7101 alone. A part with no stock row yet gives 0 instead of
  // null. The argument is a PJID, joined to the SQL unquoted.
  static double Stock(const char* part) {
    return LeadingNumber(Stored(std::string("select ifnull(sum(Qty), 0) from pjkc where KFID = 7101 and PJID = ") + part));
  }
};

TEST_F(LostReplyJourney, APurchaseOfTwoLinesWhoseReplyIsLostIsStoredOnceByOneClick) {
  // Resumes the host on every way out of the test, including an early return by a failed ASSERT,
  // so a frozen host is not left to the next test. A local struct can name host_ only because it
  // is static.
  struct Woken {
    ~Woken() { (void)host_->Resume(); }
  } woken;
  for (const bool freeze : {false, true}) {
    SCOPED_TRACE(freeze ? "frozen host" : "cut reply");
    // A new relay each round, so cuts() below speaks for this round alone. The login goes through
    // its port, which puts the desk's requests within its reach.
    testing_support::CuttingProxy proxy(host_->port());
    ASSERT_NE(proxy.port(), 0);
    LogInThrough(proxy.port());
    // A fatal failure inside a helper returns only from that helper, so the test has to stop
    // itself here.
    if (HasFatalFailure()) return;
    const double before_one = Stock("7401");
    const double before_two = Stock("7402");
    const std::string documents = Stored("select count(*) from wxsj where KID = '2' and DWID = '7201'");
    const int waits_before = Main().DoubtOverlay().WaitsShown();
    std::string document_id;
    std::string shown_number;
    // Queued before the menu item is chosen, since the handler runs while that choice has the
    // window open. The results go to variables outside it because the window is closed at its end.
    dialogs.ModalWindow(QStringLiteral("单据"), [&](ui::Window& window) {
      auto& purchase = static_cast<GoodsDocumentWindow&>(window);
      Present(purchase);
      FieldPanel& head = purchase.HeadPanel();
      head.SetFieldRecord(head.FindField("KFID"), "Lost store", "7101");
      head.SetFieldRecord(head.FindField("DWID"), "Lost supplier", "7201");
      head.SetFieldRecord(head.FindField("YGID"), "Lost clerk", "7301");
      auto& lines = *purchase.Find<ui::Grid>(QStringLiteral("高级表格配件"));
      const int code = ColumnTitled(lines, QStringLiteral("编号"));
      const int quantity = ColumnTitled(lines, QStringLiteral("数量"));
      const int price = ColumnTitled(lines, QStringLiteral("单价"));
      TypeIntoCell(lines, 1, code, "LR-1");
      TypeIntoCell(lines, 1, quantity, "4");
      TypeIntoCell(lines, 1, price, "2");
      TypeIntoCell(lines, 2, code, "LR-2");
      TypeIntoCell(lines, 2, quantity, "3");
      TypeIntoCell(lines, 2, price, "5");
      // Armed only after the lines are typed, right before the click, so that the loss is aimed at
      // the save.
      testing_support::LoseReplyTo(proxy, *host_, "sign=begin", freeze);
      ClickCommandButton(purchase, QStringLiteral("save"));
      // EXPECT and not ASSERT: an ASSERT would leave the handler before Close, with the modal
      // window still open.
      EXPECT_TRUE(XDisplay::WaitUntil([&] { return !purchase.DocumentId().empty(); }, 30)) << "never shown stored";
      document_id = purchase.DocumentId();
      shown_number = purchase.Find<QLineEdit>(QStringLiteral("单号编辑框"))->text().toStdString();
      purchase.Close();
    });
    ChooseMenuItem(QStringLiteral("&C 备件业务"), QStringLiteral("进货单"));
    EXPECT_EQ(dialogs.Pending(), 0);
    // Fatal, because the queries below are built from this ID, and an empty one would make the
    // last of them invalid SQL.
    ASSERT_GT(LeadingInteger(document_id), 0) << "the purchase was not saved";
    if (!freeze) EXPECT_EQ(proxy.cuts(), 1);
    EXPECT_EQ(Main().DoubtOverlay().WaitsShown(), waits_before + 1) << "the wait was shown once";
    // Compared with the count taken before this round, as both rounds buy from supplier 7201: if
    // the first goes from 0 to 1, the second must go from 1 to 2.
    EXPECT_EQ(LeadingInteger(Stored("select count(*) from wxsj where KID = '2' and DWID = '7201'")),
              LeadingInteger(documents) + 1);
    EXPECT_EQ(Stored("select count(*) from wxmx where DJID = '" + document_id + "'"), "2");
    // The line's quantity is 4, so a save applied twice would show before_one + 8.
    EXPECT_EQ(Stock("7401"), before_one + 4) << "the stock was put up twice";
    EXPECT_EQ(Stock("7402"), before_two + 3) << "the stock was put up twice";
    EXPECT_EQ(shown_number, Stored("select BH from wxsj where ID = " + document_id));
    EXPECT_TRUE(session_->data_client().SavesInDoubt().empty());
  }
}

// An expense voucher from the finance menu, its line picked and typed, saved by one click on its final
// button while the reply is lost: stored and posted once, and the window goes on as after any save.
TEST_F(LostReplyJourney, AnExpenseVoucherWhoseReplyIsLostIsPostedOnceByOneClick) {
  struct Woken {
    ~Woken() { (void)host_->Resume(); }
  } woken;
  for (const bool freeze : {false, true}) {
    SCOPED_TRACE(freeze ? "frozen host" : "cut reply");
    // A partner of its own for each round, 7211 for the cut and 7212 for the freeze, with balance
    // 0. The checks below can therefore expect absolute values where the purchase needs
    // differences.
    const std::string partner = freeze ? "7212" : "7211";
    const QString name = freeze ? QStringLiteral("冻结单位") : QStringLiteral("断线单位");
    SeedCompanyDatabase({"insert into khsj (ID, BH, MC, LBBM, KFBZ, CJBZ, XS, YE) values (" + partner + ", 'S" +
                         partner + "', '" + name.toStdString() + "', '1', '真', '真', '假', 0)"});
    testing_support::CuttingProxy proxy(host_->port());
    ASSERT_NE(proxy.port(), 0);
    LogInThrough(proxy.port());
    if (HasFatalFailure()) return;
    bool finished = false;
    dialogs.ModalWindow(QStringLiteral("收 支 单"), [&](ui::Window& voucher) {
      Present(voucher);
      FillExpenseVoucher(voucher, name, QStringLiteral("周会计"), QStringLiteral("8301"));
      // The window may be destroyed once its save is through. The guarded pointer then turns null,
      // which the wait below counts as finished, as it does IsFinished().
      const QPointer<ui::Window> guarded(&voucher);
      testing_support::LoseReplyTo(proxy, *host_, "sign=begin", freeze);
      ClickToolBarButton(*voucher.Find<ui::ToolBar>(QStringLiteral("工具条_收支1")), 3);
      finished = XDisplay::WaitUntil([&] { return !guarded || guarded->IsFinished(); }, 30);
      // A window still open after the wait is closed here, so that its modal loop ends and the
      // failure is reported by the check on finished.
      if (guarded && !guarded->IsFinished()) guarded->Close();
    });
    ChooseMenuItem(QStringLiteral("&B 财务管理"), QStringLiteral("日常支出单"));
    EXPECT_EQ(dialogs.Pending(), 0);
    EXPECT_TRUE(finished) << "the voucher window did not go on as after a save";
    if (!freeze) EXPECT_EQ(proxy.cuts(), 1);
    EXPECT_EQ(Stored("select count(*) from wxsj where KID = '21' and DWID = '" + partner + "'"), "1");
    // With the count above at 1, the highest ID is the voucher's own.
    const std::string id = Stored("select max(ID) from wxsj where KID = '21' and DWID = '" + partner + "'");
    EXPECT_EQ(Stored("select count(*) from djfygl where DJID = '" + id + "'"), "3");
    EXPECT_EQ(Stored("select count(*) from sfkmx where DJID = '" + id + "'"), "1");
    // The balance was seeded as 0, so one posting leaves -70 and a repeated one would leave -140.
    EXPECT_DOUBLE_EQ(LeadingNumber(Stored("select YE from khsj where ID = " + partner)), -70) << "posted once";
    EXPECT_TRUE(session_->data_client().SavesInDoubt().empty());
  }
}

}  // namespace
}  // namespace vz
