// The freight list and its shipping, booking and sign-off dialogs offscreen against the built host and
// a fresh company database: the search and what a row shows, the toolbar by freight state, paging,
// shipping with its stock moves, booking, sign-off and the hand-over to the logistics settlement.
#include "client/stock/freight_list_window.h"

#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <functional>
#include <memory>

#include "client/documents/document_service.h"
#include "client/documents/shipment_orders.h"
#include "client/documents/unaudit_delete.h"
#include "client/shell/date_texts.h"
#include "client/shell/login_controller.h"
#include "client/shell/module_registry.h"
#include "client/shell/testing/desk_host.h"
#include "client/stock/freight_controller.h"
#include "client/stock/ship_goods_window.h"
#include "client/stock/shipment_edit_window.h"
#include "client/stock/stock_window_test_fixture.h"
#include "client/stock/stock_windows.h"
#include "common/part_line_rule.h"
#include "common/text.h"
#include "platform/ui/controls.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"

namespace vz {
namespace {

using ui::kAnswerNo;
using ui::kAnswerOk;
using ui::kAnswerYes;

// Repeats the constant of the window's source file, where it is local; the two have to change
// together.
constexpr int kIdColumn = 15;

// Checks the statement's text alone, without a database, so a change of spacing or order in
// FreightListQuery shows up here.
TEST(FreightTexts, TheSearchEscapesTypedTextsAndComparesTheStateAsANumber) {
  FreightSearch search;
  search.start = "2026-01-01";
  search.end = "2026-01-31";
  search.state = 0;
  search.partner_id = 12;
  search.waybill = "a'b%";
  const std::string sql = FreightListQuery(search);
  // The end day gets 23:59 appended, so documents handled during 31 January still count; the bare
  // date would stop at its midnight. SH ='3' restricts the list to audited documents.
  EXPECT_NE(sql.find("wxsj.RQ>='2026-01-01' and wxsj.RQ<='2026-01-31 23:59' and wxsj.SH ='3'"),
            std::string::npos);
  // The comparison is with the number 0, not with a quoted text, so a document whose state is
  // still empty counts as waiting; the seeded sale 8001 is found that way.
  EXPECT_NE(sql.find(" and " + FreightFactSql("wxsj", "HFJG") + " =0"), std::string::npos);
  EXPECT_NE(sql.find(" and wxsj.DWID = '12'"), std::string::npos);
  // Only the comparison has to be absent. Whether the carrier expression appears elsewhere in the
  // statement is not checked.
  EXPECT_EQ(sql.find(FreightFactSql("wxsj", "BFHR") + " = '"), std::string::npos) << "no carrier chosen";
  // The typed a'b% arrives with one backslash before the quote and two before the percent sign:
  // the string literal reduces the two to one, and LIKE then reads a literal percent. The last %
  // is the search's own wildcard.
  EXPECT_NE(sql.find("wxsj.FJPH like '%a\\'b\\\\%%'"), std::string::npos) << sql;
  // Grouping by document keeps one with several freight lines from filling several rows.
  EXPECT_NE(sql.find(" group by wxsj.ID "), std::string::npos);
  search.state = -1;
  EXPECT_EQ(FreightListQuery(search).find(FreightFactSql("wxsj", "HFJG") + " ="), std::string::npos)
      << "no state chosen";
}

TEST(FreightTexts, StateWordsHoursAndCommands) {
  EXPECT_EQ(FreightStateWord("2"), "已发货");
  EXPECT_EQ(FreightStateWord("3"), "已签收");
  EXPECT_EQ(FreightStateWord(""), "等待发货");
  // Only "2" and "3" have words of their own; an empty state and a state of "1" both read as
  // waiting.
  EXPECT_EQ(FreightStateWord("1"), "等待发货");

  const DateTime now{2026, 3, 2, 12, 30, 0};
  // From 10:00 to 12:30 the next day is 26.5 hours; the part hour is dropped.
  EXPECT_EQ(HandlingHours("2026-03-01 10:00:00", "", now), "26小时");
  // A zero date means the same as an empty one: the document is not finished, and the hours run up
  // to now.
  EXPECT_EQ(HandlingHours("2026-03-01 10:00:00", "0000-00-00 00:00:00", now), "26小时");
  // With a finishing time the clock no longer matters: 10:00 to 15:59 is 5 full hours. The time
  // may come without seconds.
  EXPECT_EQ(HandlingHours("2026-03-01 10:00:00", "2026-03-01 15:59", now), "5小时");

  const struct {
    const char* kind;
    const char* state;
    const char* caption;
    bool ship_or_sign;
    // Kind "3" is a sale and "2" a purchase. Both can be shipped or booked while waiting; once
    // shipped, only the sale has a receipt to sign off, and after signing neither button has
    // anything to do.
    bool book;
  } cases[] = {{"3", "", "收发货", true, true},
               {"2", "", "收发货", true, true},
               {"3", "2", "回单签收", true, false},
               {"2", "2", "收发货", false, false},
               {"3", "3", "收发货", false, false}};
  for (const auto& c : cases) {
    Row head;
    head.SetID(5);
    head.Set("KID", c.kind);
    head.Set(kFreightStateAlias, c.state);
    const FreightCommands commands = FreightCommandsOf(head);
    EXPECT_EQ(commands.caption, c.caption) << c.kind << "/" << c.state;
    EXPECT_EQ(commands.ship_or_sign, c.ship_or_sign) << c.kind << "/" << c.state;
    EXPECT_EQ(commands.book, c.book) << c.kind << "/" << c.state;
  }
  // UpdateToolbar passes such an empty Row when the cursor stands on no document.
  EXPECT_FALSE(FreightCommandsOf(Row()).ship_or_sign) << "no document selected";
}

// The rows are seeded once for the suite, not for each test, and tests write to them. The exact
// row counts of the first list test hold for the data as seeded, so new documents should be dated
// outside the default 30 days or left unaudited.
class FreightListWindowTest : public testing_support::StockWindowTest {
 protected:
  static void SetUpTestSuite() {
    // This function hides the base class's one of the same name, so the base has to be called
    // here, and before the seeding, which needs the company database.
    DeskHostTest::SetUpTestSuite();
    // XSL is the signed quantity still to be moved, negative for an issue and positive for a
    // receipt, while SL stays 0 until the shipment. Documents 8007 to 8009 are 60 days old, and so
    // fall outside the window's first search; 8006 is kept out by its SH of '1', and 8005 has no
    // line with XHY 真.
    const char* const statements[] = {
        "insert into khsj (ID, BH, MC, LXR, GDDH, LXDZ, WLBZ) values (7801, 'FC1', '客户甲', '张先生', "
        "'0571-1', "
        "'湖滨路1号', '假'), (7802, 'FC2', '顺丰物流', '', '', '', '真')",
        "insert into ygsj (ID, BH, MC, YWY, XS) values (7860, 'FY1', '签收员', '真', '假')",
        "insert into pjsj (ID, BH, MC, XH) values (7870, 'FR1', '压缩机', 'X1'), (7871, 'FR2', '电机', 'X2')",
        "insert into pjkc (KFID, PJID, Qty) values ('7850', '7870', 10), ('7850', '7871', 10)",
        // A sale waiting with two freight lines, one of them taken over from another document's line.
        "insert into wxsj (ID, KID, BH, SH, RQ, DWID, KHXM, GDDH, LXDZ, HFJG) values (8001, '3', 'FX-1', "
        "'3', "
        "NOW() - INTERVAL 5 HOUR, '7801', '客户甲', '0571-1', '湖滨路1号', '')",
        "insert into wxmx (ID, DJID, KID, PJID, KFID, SL, XSL, XHY, TYDID) values (8101, 8001, '3', '7870', "
        "'7850', "
        "0, -2, '真', ''), (8102, 8001, '3', '7871', '7850', 0, -3, '真', '8105')",
        // Shipped: a sale with a carrier and a purchase without.
        "insert into wxsj (ID, KID, BH, SH, RQ, DWID, KHXM, HFJG, BFHR) values (8002, '3', 'FX-2', '3', "
        "NOW(), "
        "'7801', '客户甲', '2', '7802'), (8003, '2', 'FX-3', '3', NOW(), '7801', '客户甲', '2', '')",
        "insert into wxmx (DJID, KID, PJID, KFID, XSL, XHY) values (8002, '3', '7870', '7850', -1, '真'), "
        "(8003, '2', '7870', '7850', 1, '真')",
        // The source of the taken-over line, a document not yet audited, and a waiting one for booking.
        "insert into wxsj (ID, KID, BH, SH, RQ) values (8005, '2', 'FX-5', '3', NOW()), "
        "(8006, '3', 'FX-6', '1', NOW())",
        "insert into wxmx (ID, DJID, KID, PJID, KFID, SL, TYSL, XHY) values (8105, 8005, '2', '7871', "
        "'7850', 5, 1, "
        "'假')",
        "insert into wxmx (DJID, KID, PJID, KFID, XSL, XHY) values (8006, '3', '7870', '7850', -1, '真')",
        // An older sale whose second freight line names no warehouse: the host refuses its shipment.
        "insert into wxsj (ID, KID, BH, SH, RQ, HFJG) values (8007, '3', 'FX-7', '3', NOW() - INTERVAL 60 "
        "DAY, '')",
        "insert into wxmx (ID, DJID, KID, PJID, KFID, SL, XSL, XHY) values (8171, 8007, '3', '7871', '7850', "
        "0, -1, "
        "'真'), (8172, 8007, '3', '7870', '', 0, -1, '真')",
        // A waiting sale that two desks set out to ship, from its own warehouse.
        "insert into wxsj (ID, KID, BH, SH, RQ, HFJG) values "
        "(8008, '3', 'FX-8', '3', NOW() - INTERVAL 60 DAY, '')",
        "insert into wxmx (ID, DJID, KID, PJID, KFID, SL, XSL, XHY) values "
        "(8181, 8008, '3', '7870', '7851', 0, -4, '真')",
        "insert into pjkc (KFID, PJID, Qty) values ('7851', '7870', 10)",
        // A waiting sale that another desk deletes while this desk ships it.
        "insert into wxsj (ID, KID, BH, SH, RQ, HFJG) values "
        "(8009, '3', 'FX-9', '3', NOW() - INTERVAL 60 DAY, '')",
        "insert into wxmx (ID, DJID, KID, PJID, KFID, SL, XSL, XHY) values "
        "(8191, 8009, '3', '7870', '7852', 0, -4, '真')",
        "insert into pjkc (KFID, PJID, Qty) values ('7852', '7870', 10)",
    };
    SeedCompanyDatabase({std::begin(statements), std::end(statements)});
  }

  void TearDown() override {
    // The QPointer turns null when the window is deleted elsewhere. One still open is destroyed
    // before the base class tears down the session its slots use.
    if (window_ && !window_->IsFinished()) window_->Destroy();
    DeskHostTest::TearDown();
  }

  // Showing the window already runs the first search, so the grid is filled with the waiting
  // documents of the last 30 days when this returns.
  FreightListWindow& Open() {
    window_ = new FreightListWindow();
    window_->Show();
    return *window_;
  }
  ui::Grid& Grid() { return *window_->Find<ui::Grid>(QStringLiteral("高级表格1")); }
  QPushButton& Button(const char* name) { return *window_->Find<QPushButton>(QString::fromUtf8(name)); }
  // A failed ASSERT leaves only this helper, not the calling test, so callers assert the row count
  // or row number afterwards.
  void SearchState(const char* state) {
    ASSERT_TRUE(ui::Choose(window_, QStringLiteral("组合框状态"), QString::fromUtf8(state)));
    ASSERT_TRUE(ui::Click(window_, QStringLiteral("超级按钮货运搜索")));
  }
  // Starts below the heading and gives -1 for a document not on the page, so callers check for a
  // result above 0 before using it as a row.
  int RowOf(const char* id) {
    for (int row = 1; row < Grid().RowCount(); ++row) {
      if (Grid().Text(row, kIdColumn) == QLatin1String(id)) return row;
    }
    return -1;
  }
  // Asks the host directly, so a check sees what is stored and not what a grid still shows.
  Row Select(const std::string& sql) { return session_->data_service().SelectRow(sql); }

  QPointer<FreightListWindow> window_;
};

TEST_F(FreightListWindowTest, EachDocumentIsOneRowAndTheToolbarFollowsItsState) {
  Open();
  // The count includes the heading row: 2 means one document.
  ASSERT_EQ(Grid().RowCount(), 2) << "the waiting sale with two freight lines, once";
  EXPECT_EQ(Grid().Text(1, kIdColumn), QStringLiteral("8001"));
  EXPECT_EQ(Grid().Text(1, 1), QStringLiteral("销售单"));
  // Seeded five hours before the insert; the time the test has taken since is lost in the cut to
  // whole hours.
  EXPECT_EQ(Grid().Text(1, 2), QStringLiteral("5小时"));
  EXPECT_EQ(Grid().Text(1, 3), QStringLiteral("等待发货"));
  EXPECT_EQ(Grid().Text(1, 11), QStringLiteral("客户甲"));
  EXPECT_EQ(Grid().Text(1, 13), QStringLiteral("湖滨路1号"));
  EXPECT_EQ(Button("按钮收发货").text(), QStringLiteral("收发货"));
  EXPECT_TRUE(Button("按钮收发货").isEnabled());
  EXPECT_TRUE(Button("按钮预约时间").isEnabled());

  SearchState("已发货,未签收");
  ASSERT_EQ(Grid().RowCount(), 3);
  // The order of the two rows is not assumed, so each is looked up by id.
  const int sale = RowOf("8002");
  const int purchase = RowOf("8003");
  ASSERT_GT(sale, 0);
  ASSERT_GT(purchase, 0);
  EXPECT_EQ(Grid().Text(sale, 7), QStringLiteral("顺丰物流"));
  // The purchase was seeded with an empty carrier, which leaves the cell blank instead of naming a
  // partner.
  EXPECT_EQ(Grid().Text(purchase, 7), QString());
  Grid().SetCurrentCell(sale, 1);
  EXPECT_EQ(Button("按钮收发货").text(), QStringLiteral("回单签收"));
  EXPECT_TRUE(Button("按钮收发货").isEnabled());
  EXPECT_FALSE(Button("按钮预约时间").isEnabled());
  // Moving the cursor is enough to switch the buttons: a shipped purchase offers neither signing
  // nor booking, yet it can still be settled.
  Grid().SetCurrentCell(purchase, 1);
  EXPECT_FALSE(Button("按钮收发货").isEnabled());
  EXPECT_FALSE(Button("按钮预约时间").isEnabled());
  EXPECT_TRUE(Button("按钮物流结算").isEnabled());

  // One document a page: the footer pages through the rest.
  session_->main_values.list_page_size = 1;
  // The page size is read when searching, so the changed setting needs a new search.
  ASSERT_TRUE(ui::Click(window_, QStringLiteral("超级按钮货运搜索")));
  ASSERT_EQ(Grid().RowCount(), 2);
  const QString first = Grid().Text(1, kIdColumn);
  // The link goes through LoadPage alone, so page 2 still belongs to the search for shipped
  // documents.
  ASSERT_TRUE(ui::ClickLink(*window_->Find<ui::HypertextBox>(QStringLiteral("简单超文本框1")),
                            QStringLiteral("page:2")));
  ASSERT_EQ(Grid().RowCount(), 2);
  // Only a different document is required, since which of the two comes first is not fixed here.
  EXPECT_NE(Grid().Text(1, kIdColumn), first);
  EXPECT_TRUE(Grid().Text(1, kIdColumn) == QStringLiteral("8002") ||
              Grid().Text(1, kIdColumn) == QStringLiteral("8003"));
}

TEST_F(FreightListWindowTest, ShippingMovesThePendingQuantitiesAndMarksTheDocumentShipped) {
  Open();
  // Row 1 is where LoadPage puts the cursor, so the ship button below acts on 8001 without a
  // selection.
  ASSERT_EQ(RowOf("8001"), 1);
  // The handler is queued before the click, because the click does not return until the modal
  // dialog is finished. The handler does its work while the dialog is open.
  dialogs.ModalWindow(QStringLiteral("发货"), [this](ui::Window& dialog) {
    auto* grid = dialog.Find<ui::Grid>(QStringLiteral("高级表格1"));
    ASSERT_EQ(grid->RowCount(), 3);
    EXPECT_EQ(grid->Text(1, 5), QStringLiteral("2")) << "an issue's quantity shows without sign";
    EXPECT_EQ(grid->Text(2, 5), QStringLiteral("3"));
    // The date box belongs to booking; in shipping mode it is hidden.
    EXPECT_FALSE(dialog.Find<QWidget>(QStringLiteral("日期框1"))->isVisibleTo(&dialog));
    // Blanks alone do not count as a waybill: the message queued below answers this click, and the
    // head must still be waiting afterwards.
    ASSERT_TRUE(ui::Type(&dialog, QStringLiteral("编辑框运单号"), QStringLiteral("   ")));
    ASSERT_TRUE(ui::Click(&dialog, QStringLiteral("按钮确定")));
    EXPECT_EQ(Select("select HFJG from wxsj where ID=8001").Get("HFJG"), "");
    ASSERT_TRUE(ui::Type(&dialog, QStringLiteral("编辑框运单号"), QStringLiteral(" SF-1 ")));
    // The quote in the remark has to survive the trip into the statement and come back as typed.
    ASSERT_TRUE(ui::Type(&dialog, QStringLiteral("编辑框说明"), QStringLiteral("易碎'品")));
    ASSERT_TRUE(ui::Click(&dialog, QStringLiteral("按钮确定")));
  });
  // Queued after the dialog's handler but still before the click that opens the dialog, so the
  // answer is ready when the blank waybill is refused.
  dialogs.Message(kAnswerOk, QStringLiteral("货运单号必须输入"));
  ASSERT_TRUE(ui::Click(window_, QStringLiteral("按钮收发货")));
  EXPECT_EQ(dialogs.Pending(), 0);

  const Row head = Select("select * from wxsj where ID=8001");
  EXPECT_EQ(head.Get("HFJG"), "2");
  // The waybill is stored as typed, surrounding blanks included; the check for an empty one does
  // not trim what is kept.
  EXPECT_EQ(head.Get("FJPH"), " SF-1 ");
  EXPECT_EQ(head.Get("HFSM"), "易碎'品");
  // No carrier was chosen, and the shipment stores that as -1, which LoadPage shows as a blank
  // name.
  EXPECT_EQ(head.Get("BFHR"), "-1");
  // Only the day is compared, so the minute at which the test runs does not matter.
  EXPECT_EQ(head.Get("FJRQ").substr(0, 10), FormatDateText(LastDateTime(), 0));
  // Both parts began at 10 in this warehouse: 10 - 2 = 8 here and 10 - 3 = 7 for the other line.
  EXPECT_EQ(LeadingNumber(Select("select Qty from pjkc where KFID='7850' and PJID='7870'").Get("Qty")), 8);
  EXPECT_EQ(LeadingNumber(Select("select Qty from pjkc where KFID='7850' and PJID='7871'").Get("Qty")), 7);
  // Shipping turns the pending quantity into the line's own SL, with its sign.
  EXPECT_EQ(LeadingNumber(Select("select SL from wxmx where ID=8101").Get("SL")), -2);
  EXPECT_EQ(LeadingNumber(Select("select SL from wxmx where ID=8102").Get("SL")), -3);
  EXPECT_EQ(LeadingNumber(Select("select TYSL from wxmx where ID=8105").Get("TYSL")), -2) << "1 + (-3)";
  // The row is not searched again; the toolbar already follows the new state.
  EXPECT_EQ(Grid().Text(1, 3), QStringLiteral("等待发货"));
  EXPECT_EQ(Button("按钮收发货").text(), QStringLiteral("回单签收"));
  EXPECT_FALSE(Button("按钮预约时间").isEnabled());
}

TEST_F(FreightListWindowTest, ARefusedShipmentChangesNothingAndKeepsTheDialogOpen) {
  // Read instead of assumed to be 10, because another test ships from the same warehouse and part.
  const double before =
      LeadingNumber(Select("select Qty from pjkc where KFID='7850' and PJID='7871'").Get("Qty"));
  // Document 8007 is too old for the list's first search, so the dialog is opened directly. The
  // two parameters are what the list window would have set.
  SetWindowParam(kShipDocumentIdParam, "8007");
  SetWindowParam(kShipBookingModeParam, "0");
  dialogs.ModalWindow(QStringLiteral("发货"), [](ui::Window& dialog) {
    ASSERT_TRUE(ui::Type(&dialog, QStringLiteral("编辑框运单号"), QStringLiteral("SF-7")));
    ASSERT_TRUE(ui::Click(&dialog, QStringLiteral("按钮确定")));
    // After a refusal the dialog waits for another try; it has to be closed by hand, or ShowModal
    // would not return.
    EXPECT_FALSE(dialog.IsFinished());
    dialog.Close();
  });
  dialogs.Message(kAnswerOk, QStringLiteral("获取参数错误"));
  (new ShipGoodsWindow())->ShowModal();
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(LeadingNumber(Select("select Qty from pjkc where KFID='7850' and PJID='7871'").Get("Qty")),
            before);
  EXPECT_EQ(LeadingNumber(Select("select SL from wxmx where ID=8171").Get("SL")), 0);
  EXPECT_EQ(Select("select HFJG from wxsj where ID=8007").Get("HFJG"), "");
  // The head keeps neither the state nor the waybill of the refused attempt.
  EXPECT_EQ(Select("select FJPH from wxsj where ID=8007").Get("FJPH"), "");
}

TEST_F(FreightListWindowTest, ADocumentShippedFromAnotherDeskMeanwhileIsNotShippedAgain) {
  testing_support::DeskFolder other_folder("other");
  other_folder.NameHost(host_->port());
  // A second session with its own folder and login on the same host plays the other desk, so both
  // desks work on one database.
  const std::unique_ptr<DeskSession> other = testing_support::MakeSession(other_folder, *host_);
  LoginController login(*other);
  ASSERT_TRUE(login.Connect());
  ASSERT_TRUE(login.LogIn("000", "946").logged_in) << other->data_client().GetLastError();
  // Document 8008 ships from warehouse 7851, which no other document uses, so the figures here do
  // not depend on the other tests.
  const auto stock = [this] {
    return LeadingNumber(Select("select Qty from pjkc where KFID='7851' and PJID='7870'").Get("Qty"));
  };

  SetWindowParam(kShipDocumentIdParam, "8008");
  SetWindowParam(kShipBookingModeParam, "0");
  dialogs.ModalWindow(QStringLiteral("发货"), [&](ui::Window& dialog) {
    // The other desk ships the same document while this dialog is open.
    DocumentService documents(other->data_client());
    FreightController theirs(other->data_service(), documents);
    ShipInput input;
    input.document_id = "8008";
    input.waybill = "SF-OTHER";
    input.shipped_at = "2026-03-02 10:00";
    // Lines and head are read just before the call, as the other desk would have them. Ship
    // returns an empty text on success, and 10 - 4 leaves 6.
    ASSERT_EQ(theirs.Ship(theirs.ShippingLines("8008"), input, theirs.FreightHead("8008")), "");
    ASSERT_EQ(stock(), 6);

    // This dialog still holds what it read when it opened, a waiting document, so the refusal has
    // to come from comparing with the stored state at the moment of saving.
    ASSERT_TRUE(ui::Type(&dialog, QStringLiteral("编辑框运单号"), QStringLiteral("SF-HERE")));
    ASSERT_TRUE(ui::Click(&dialog, QStringLiteral("按钮确定")));
    EXPECT_FALSE(dialog.IsFinished());
    dialog.Close();
  });
  dialogs.Message(kAnswerOk, QStringLiteral("此单已是【已发货】，不能再发货！"));
  (new ShipGoodsWindow())->ShowModal();
  EXPECT_EQ(dialogs.Pending(), 0);
  // A second shipment would leave 6 - 4 = 2.
  EXPECT_EQ(stock(), 6) << "moved once";
  EXPECT_EQ(LeadingNumber(Select("select SL from wxmx where ID=8181").Get("SL")), -4);
  // The refused desk must not overwrite the waybill of the one that shipped.
  EXPECT_EQ(Select("select FJPH from wxsj where ID=8008").Get("FJPH"), "SF-OTHER");
  other->data_client().Disconnect();
}

TEST_F(FreightListWindowTest, ADocumentDeletedFromAnotherDeskMeanwhileIsNotShipped) {
  testing_support::DeskFolder other_folder("other");
  other_folder.NameHost(host_->port());
  const std::unique_ptr<DeskSession> other = testing_support::MakeSession(other_folder, *host_);
  LoginController login(*other);
  ASSERT_TRUE(login.Connect());
  ASSERT_TRUE(login.LogIn("000", "946").logged_in) << other->data_client().GetLastError();
  const auto stock = [this] {
    return LeadingNumber(Select("select Qty from pjkc where KFID='7852' and PJID='7870'").Get("Qty"));
  };

  SetWindowParam(kShipDocumentIdParam, "8009");
  SetWindowParam(kShipBookingModeParam, "0");
  dialogs.ModalWindow(QStringLiteral("发货"), [&](ui::Window& dialog) {
    // The other desk deletes the document from the document query while this dialog is open.
    DocumentService documents(other->data_client());
    std::vector<std::string> statements;
    // An empty result means the deletion went through. The sale was still waiting, so deleting it
    // moves no stock.
    ASSERT_EQ(DeleteDocument(documents, "8009", statements), "");

    ASSERT_TRUE(ui::Type(&dialog, QStringLiteral("编辑框运单号"), QStringLiteral("SF-GONE")));
    ASSERT_TRUE(ui::Click(&dialog, QStringLiteral("按钮确定")));
    EXPECT_FALSE(dialog.IsFinished());
    dialog.Close();
  });
  dialogs.Message(kAnswerOk, QStringLiteral("此单据已被删除，不能保存！"));
  (new ShipGoodsWindow())->ShowModal();
  EXPECT_EQ(dialogs.Pending(), 0);
  // Warehouse 7852 was seeded with 10 for this document alone.
  EXPECT_EQ(stock(), 10) << "nothing taken for a deleted document";
  // Searched by the line's id and by its document, so a line that was written back under a new id
  // would be found too.
  EXPECT_EQ(Select("select count(*) as n from wxmx where ID=8191 or DJID=8009").Get("n"), "0");
  // The waybill is searched as well, in case the save had created a new head instead of refusing.
  EXPECT_EQ(Select("select count(*) as n from wxsj where ID=8009 or FJPH='SF-GONE'").Get("n"), "0");
  other->data_client().Disconnect();
}

// While the shipping dialog is open another desk changes a line's quantity, deletes or adds a line,
// changes the shipping remark, or ships and signs the document: the shipment is refused, nothing of it
// is stored and no stock moves. The dialog then shows what is stored, and a second 确定 ships that
// where the document still waits.
TEST_F(FreightListWindowTest, AShipmentIsRefusedWhenAnotherDeskMovedItsLinesOrHeadOnMeanwhile) {
  testing_support::DeskFolder other_folder("other");
  // Logging in gives a null pointer when it fails, which is checked before anything uses the
  // session.
  const std::unique_ptr<DeskSession> other = testing_support::LogInSecondDesk(other_folder, *host_);
  ASSERT_NE(other, nullptr);
  // Ships for the other desk and, if asked, signs the receipt. The head is read again for SignOff,
  // because the shipment has just moved its state on and the earlier reading would no longer
  // match.
  const auto ship_elsewhere = [&](const std::string& id, bool sign) {
    DocumentService documents(other->data_client());
    FreightController theirs(other->data_service(), documents);
    ShipInput input;
    input.document_id = id;
    input.waybill = "SF-OTHER";
    input.shipped_at = "2026-03-02 10:00";
    ASSERT_EQ(theirs.Ship(theirs.ShippingLines(id), input, theirs.FreightHead(id)), "");
    if (sign)
      ASSERT_EQ(theirs.SignOff(id, theirs.FreightHead(id), 7860, "签收员", "2026-03-03", "09:00"), "");
  };
  // Each case gives the other desk's change, the refusal it must cause and the figures afterwards.
  // A part_a_after of 0 doubles as the mark that the dialog is closed without shipping, so a case
  // that ships must not end with that stock.
  const struct {
    const char* what;
    // The other desk's change, given the document, its plain line (part 7870, -2) and its line taken
    // over from another document's line (part 7871, -3).
    std::function<void(const std::string& doc, const std::string& a, const std::string& b)> meanwhile;
    std::string_view refusal;
    // After the second 确定: the stock of both parts (10 each before), or 0 when the dialog is closed
    // after the refusal.
    double part_a_after;
    double part_b_after;
    // When the dialog is closed: whether a second 确定 is refused again, and the head's state and waybill
    // with the stock of part 7870 as the other desk left them.
    bool refused_again = false;
    const char* head_left = "3/SF-OTHER";
    double part_a_left = 8;
  } cases[] = {
      {"a line's quantity changed",
       [&](const std::string&, const std::string& a, const std::string&) {
         // The second try ships the changed quantity: 10 - 5 = 5 for this part, with the untouched
         // line giving 10 - 3 = 7.
         ASSERT_TRUE(RunSql("update wxmx set XSL = '-5' where ID = " + a));
       },
       kShipmentLinesMovedText, 5, 7},
      {"a line deleted",
       [&](const std::string&, const std::string& a, const std::string&) {
         // With the line gone its part stays at 10, and only the taken-over line ships.
         ASSERT_TRUE(RunSql("delete from wxmx where ID = " + a));
       },
       kShipmentLinesMovedText, 10, 7},
      {"a line added",
       [&](const std::string& doc, const std::string&, const std::string&) {
         // The new line copies an existing one with a pending -1. The expected 7 is 10 - 2 - 1, so
         // the copied line has to be the one with part 7870.
         ASSERT_TRUE(
             RunSql("insert into wxmx (DJID, KID, PJID, KFID, SL, XSL, XHY) select DJID, KID, PJID, "
                    "KFID, 0, -1, '真' from wxmx where DJID = " +
                    doc + " limit 1"));
       },
       kShipmentLinesMovedText, 7, 7},
      {"the shipping remark changed",
       [&](const std::string& doc, const std::string&, const std::string&) {
         // The lines are the same here and only the head differs, which has a refusal text of its
         // own. After the reload both lines ship unchanged, 10 - 2 and 10 - 3.
         ASSERT_TRUE(RunSql("update wxsj set HFSM = '别台备注' where ID = " + doc));
       },
       kShipStateMovedText, 8, 7},
      {"shipped and signed",
       [&](const std::string& doc, const std::string&, const std::string&) { ship_elsewhere(doc, true); },
       "此单已是【已签收】，不能再发货！", 0, 0},
      // The reload after the refusal shows the document un-audited: it never ships while so.
      {"the audit taken back",
       [&](const std::string& doc, const std::string&, const std::string&) {
         // The document has not been shipped by anyone, so state and waybill stay empty on both
         // sides of the separator and the stock stays at 10.
         ASSERT_TRUE(RunSql("update wxsj set SH = '1', SHYG = '', SHRQ = '' where ID = " + doc));
       },
       kShipUnauditedText, 0, 0, true, "/", 10},
  };
  int n = 0;
  for (const auto& c : cases) {
    ++n;
    const std::string doc = std::to_string(8300 + n);
    const std::string a = std::to_string(8400 + 10 * n);
    const std::string b = std::to_string(8401 + 10 * n);
    const std::string source = std::to_string(8402 + 10 * n);
    const std::string warehouse = std::to_string(7900 + n);
    ASSERT_TRUE(RunSql("insert into wxsj (ID, KID, BH, SH, RQ, HFJG) values (" + doc + ", '3', 'FS-" + doc +
                       "', '3', NOW(), '')"));
    // The source line hangs on document 8005 and is no freight line itself. Its TYSL starts at 1,
    // so one shipment of the -3 line brings it to -2.
    ASSERT_TRUE(RunSql("insert into wxmx (ID, DJID, KID, PJID, KFID, SL, TYSL, XHY) values (" + source +
                       ", 8005, '2', '7871', '" + warehouse + "', 5, 1, '假')"));
    ASSERT_TRUE(RunSql("insert into wxmx (ID, DJID, KID, PJID, KFID, SL, XSL, XHY, TYDID) values (" + a +
                       ", " + doc + ", '3', '7870', '" + warehouse + "', 0, -2, '真', ''), (" + b + ", " +
                       doc + ", '3', '7871', '" + warehouse + "', 0, -3, '真', '" + source + "')"));
    ASSERT_TRUE(RunSql("insert into pjkc (KFID, PJID, Qty) values ('" + warehouse + "', '7870', 10), ('" +
                       warehouse + "', '7871', 10)"));
    const auto stock = [&](const char* part) {
      return LeadingNumber(
          Select("select Qty from pjkc where KFID='" + warehouse + "' and PJID='" + part + "'").Get("Qty"));
    };
    // Packs everything a shipment could touch into one text: the head's state, waybill and remark,
    // the lines with the source line, the source's TYSL and both stocks. Equal texts before and
    // after mean that none of these changed.
    const auto stored = [&] {
      const Row head = Select("select concat_ws('/', HFJG, FJPH, HFSM) as v from wxsj where ID = " + doc);
      const Row lines = Select(
          "select group_concat(concat_ws('/', ID, SL, XSL) order by ID) as v from wxmx "
          "where DJID = " +
          doc + " or ID = " + source);
      const Row taken = Select("select TYSL as v from wxmx where ID = " + source);
      return head.Get("v") + " | " + lines.Get("v") + " | " + taken.Get("v") + " | " +
             std::to_string(stock("7870")) + "/" + std::to_string(stock("7871"));
    };
    SetWindowParam(kShipDocumentIdParam, doc);
    SetWindowParam(kShipBookingModeParam, "0");
    dialogs.ModalWindow(QStringLiteral("发货"), [&](ui::Window& dialog) {
      // The change comes after the dialog has read the document, and the snapshot after the
      // change, so a difference later on can only be this desk's doing.
      c.meanwhile(doc, a, b);
      const std::string before = stored();
      ASSERT_TRUE(ui::Type(&dialog, QStringLiteral("编辑框运单号"), QStringLiteral("SF-HERE")));
      ASSERT_TRUE(ui::Type(&dialog, QStringLiteral("编辑框说明"), QStringLiteral("本台备注")));
      ASSERT_TRUE(ui::Click(&dialog, QStringLiteral("按钮确定")));
      EXPECT_EQ(stored(), before) << c.what << ": nothing stored, no stock moved";
      ASSERT_FALSE(dialog.IsFinished()) << c.what;
      if (c.part_a_after == 0) {
        if (c.refused_again) {
          // The reloaded document is still unaudited, so the same entry is refused again, with the
          // same text.
          ASSERT_TRUE(ui::Click(&dialog, QStringLiteral("按钮确定")));
          EXPECT_EQ(stored(), before) << c.what << ": refused again after the reload";
          ASSERT_FALSE(dialog.IsFinished()) << c.what;
        }
        dialog.Close();
        return;
      }
      // The dialog lists the lines as stored now; shipping them goes through.
      ASSERT_TRUE(ui::Click(&dialog, QStringLiteral("按钮确定")));
      // Waybill and remark are not typed again, so the reload must have kept the operator's
      // entries; the check of the stored head below relies on that.
      EXPECT_TRUE(dialog.IsFinished()) << c.what;
    });
    // Each expected refusal needs an answer of its own, queued before the dialog opens: two where
    // the second try is refused as well, otherwise one.
    for (int i = 0; i < (c.refused_again ? 2 : 1); ++i)
      dialogs.Message(kAnswerOk, QString::fromUtf8(c.refusal.data(), c.refusal.size()));
    (new ShipGoodsWindow())->ShowModal();
    EXPECT_EQ(dialogs.Pending(), 0) << c.what;
    // A shipment that went through leaves its refusal unanswered: the cases after it would not meet theirs.
    if (HasFailure()) return;
    if (c.part_a_after == 0) {
      EXPECT_EQ(Select("select concat_ws('/', HFJG, FJPH) as v from wxsj where ID = " + doc).Get("v"),
                c.head_left)
          << c.what;
      EXPECT_EQ(stock("7870"), c.part_a_left) << c.what << ": moved only by the other desk";
      // The checks below are about this desk's shipment, and in these cases there is none.
      continue;
    }
    EXPECT_EQ(Select("select concat_ws('/', HFJG, FJPH, HFSM) as v from wxsj where ID = " + doc).Get("v"),
              "2/SF-HERE/本台备注")
        << c.what;
    EXPECT_EQ(stock("7870"), c.part_a_after) << c.what;
    EXPECT_EQ(stock("7871"), c.part_b_after) << c.what;
    // A refused try that had already reached the source line would show as -5, the -3 being added
    // twice.
    EXPECT_EQ(Select("select TYSL as v from wxmx where ID = " + source).Get("v"), "-2")
        << c.what << ": 1 + (-3)";
  }
}

// Booking works on a document that only waits; 8006 has SH '1', so an audit is not required by the
// dialog itself.
TEST_F(FreightListWindowTest, BookingRefusesAPastDay) {
  SetWindowParam(kShipDocumentIdParam, "8006");
  SetWindowParam(kShipBookingModeParam, "1");
  // Taken from the session's clock, the one the list window uses for its dates, so that yesterday
  // here means yesterday for the desk.
  const DateTime now = GetSessionDateTime();
  const QDate today(now.year, now.month, now.day);
  dialogs.ModalWindow(QStringLiteral("发货"), [&today](ui::Window& dialog) {
    auto* date = dialog.Find<ui::DateBox>(QStringLiteral("日期框1"));
    // In booking mode the waybill is hidden, the reverse of shipping mode.
    EXPECT_FALSE(dialog.Find<QWidget>(QStringLiteral("编辑框运单号"))->isVisibleTo(&dialog));
    // The past day is refused and the dialog stays open, so the same dialog then accepts a day two
    // days ahead and finishes by itself.
    date->setDate(today.addDays(-1));
    ASSERT_TRUE(ui::Click(&dialog, QStringLiteral("按钮预约确定")));
    date->setDate(today.addDays(2));
    ASSERT_TRUE(ui::Click(&dialog, QStringLiteral("按钮预约确定")));
  });
  // The refusal names today's date, not the one entered.
  dialogs.Message(
      kAnswerOk, QStringLiteral("预约时间必须大于当前时间：") + today.toString(QStringLiteral("yyyy-MM-dd")));
  (new ShipGoodsWindow())->ShowModal();
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(Select("select YYRQ from wxsj where ID=8006").Get("YYRQ"),
            today.addDays(2).toString(QStringLiteral("yyyy-MM-dd")).toStdString());
  // A booking sets the date alone; the document goes on waiting to be shipped.
  EXPECT_EQ(Select("select HFJG from wxsj where ID=8006").Get("HFJG"), "");
}

// Uses the sale 8002, seeded as shipped, and signs it for real, so it leaves the list of shipped
// documents that are not signed.
TEST_F(FreightListWindowTest, SignOffKeepsTheEnteredDayWithTheClockTimeAndAsksBeforeSigningAgain) {
  SetWindowParam(kSignDocumentIdParam, "8002");
  std::string before;
  dialogs.ModalWindow(QStringLiteral("收发货编辑"), [&before](ui::Window& dialog) {
    // The contact is not on the document's head; it comes from the partner's own record.
    EXPECT_EQ(ui::TextOf(&dialog, QStringLiteral("编辑框1")), QStringLiteral("客户甲"));
    EXPECT_EQ(ui::TextOf(&dialog, QStringLiteral("编辑框2")), QStringLiteral("张先生"));
    EXPECT_EQ(dialog.Find<ui::Grid>(QStringLiteral("高级表格1"))->Text(1, 5), QStringLiteral("1"));
    // The first click has no employee chosen, and the one after the date below has a month of 00;
    // each must be refused with the dialog left open.
    ASSERT_TRUE(ui::Click(&dialog, QStringLiteral("确  定")));
    ASSERT_TRUE(ui::Choose(&dialog, QStringLiteral("组合框员工"), QStringLiteral("签收员")));
    dialog.Find<QLineEdit>(QStringLiteral("编辑框签收日期"))->setText(QStringLiteral("2026-00-06 14:30"));
    ASSERT_TRUE(ui::Click(&dialog, QStringLiteral("确  定")));
    // Typed by the desk's date rule: digits over the shown time in place, separators stepped over,
    // Backspace refused.
    auto* time = dialog.Find<QLineEdit>(QStringLiteral("编辑框签收日期"));
    // The cursor goes to the start because typing overwrites the shown text in place and does not
    // insert.
    time->setCursorPosition(0);
    for (const QChar key : QStringLiteral("2026-05-06 14:30")) ui::PressKey(time, key.unicode(), key);
    ui::PressKey(time, Qt::Key_Backspace);
    EXPECT_EQ(time->text(), QStringLiteral("2026-05-06 14:30"));
    // The clock is read on both sides of the save, from position 11 on, where the time follows the
    // date. If the minute changes in between, the stored time matches one of the two.
    before = FormatDateText(LocalNow(), 2).substr(11);
    ASSERT_TRUE(ui::Click(&dialog, QStringLiteral("确  定")));
  });
  dialogs.Message(kAnswerOk, QStringLiteral("请选择签收员工！"))
      .Message(kAnswerOk, QStringLiteral("请输入正确的签收时间！"));
  (new ShipmentEditWindow())->ShowModal();
  const std::string after = FormatDateText(LocalNow(), 2).substr(11);
  EXPECT_EQ(dialogs.Pending(), 0);
  const Row head = Select("select * from wxsj where ID=8002");
  EXPECT_EQ(head.Get("HFJG"), "3");
  EXPECT_EQ(head.Get("HFRY"), "签收员");
  const std::string stored = head.Get("WGRQ");
  // The day is the one typed, but the 14:30 typed with it is not kept: the time of the save takes
  // its place.
  EXPECT_EQ(stored.substr(0, 11), "2026-05-06 ");
  EXPECT_TRUE(stored.substr(11, 5) == before || stored.substr(11, 5) == after) << stored;

  // Signed already: the question comes first, and No leaves everything as it is.
  dialogs.ModalWindow(QStringLiteral("收发货编辑"), [](ui::Window& dialog) {
    // The question is asked while the dialog is opening, so after No it is already finished when
    // this handler runs. The Close below is there so that a failure does not leave the test
    // waiting.
    EXPECT_TRUE(dialog.IsFinished());
    if (!dialog.IsFinished()) dialog.Close();
  });
  dialogs.Message(kAnswerNo, QStringLiteral("此单已签收，是否重新签收？"));
  (new ShipmentEditWindow())->ShowModal();
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(Select("select WGRQ from wxsj where ID=8002").Get("WGRQ"), stored);
}

// While the sign-off or booking dialog is open another desk signs the document off, ships it or deletes
// it: the dialog's write is refused, nothing of it is stored and the other desk's rows stay.
TEST_F(FreightListWindowTest, ASignOffOrBookingIsRefusedWhenAnotherDeskMovedTheDocumentOnMeanwhile) {
  // Sign-off cases start from a shipped sale and booking cases from a waiting one, as the insert
  // in the loop sets by c.booking.
  const struct {
    const char* what;
    bool booking;
    const char* id;
    const char* meanwhile;
    std::string_view refusal;
    const char* stored;  // HFJG/HFRY/YYRQ afterwards, "" when the document is gone
  } cases[] = {
      {"signed off by the other desk", false, "8010",
       "update wxsj set HFJG = '3', HFRY = '别台', WGRQ = '2026-05-07 10:00' where ID = 8010", kSignMovedText,
       "3/别台/"},
      {"deleted before the sign-off", false, "8011", "delete from wxsj where ID = 8011", kRecordGoneText, ""},
      {"shipped before the booking", true, "8012",
       "update wxsj set HFJG = '2', FJPH = 'SF-B' where ID = 8012", kBookMovedText, "2//"},
      {"booked by the other desk", true, "8013", "update wxsj set YYRQ = '2031-01-02' where ID = 8013",
       kBookMovedText, "//2031-01-02"},
      {"deleted before the booking", true, "8014", "delete from wxsj where ID = 8014", kRecordGoneText, ""},
  };
  for (const auto& c : cases) {
    // Apart from the state, the documents are alike and have no lines; neither dialog needs any
    // for these writes.
    RunSql(std::string("insert into wxsj (ID, KID, BH, SH, RQ, HFJG) values (") + c.id + ", '3', 'FX-" +
           c.id + "', '3', NOW(), '" + (c.booking ? "" : "2") + "')");
    SetWindowParam(c.booking ? kShipDocumentIdParam : kSignDocumentIdParam, c.id);
    SetWindowParam(kShipBookingModeParam, "1");
    const QString caption = c.booking ? QStringLiteral("发货") : QStringLiteral("收发货编辑");
    dialogs.ModalWindow(caption, [&](ui::Window& dialog) {
      ASSERT_TRUE(RunSql(c.meanwhile));
      if (c.booking) {
        // A day well ahead passes the dialog's own date check, so the refusal can only be about
        // the other desk's change.
        dialog.Find<ui::DateBox>(QStringLiteral("日期框1"))->setDate(QDate(2030, 6, 1));
        ASSERT_TRUE(ui::Click(&dialog, QStringLiteral("按钮预约确定")));
      } else {
        // Employee and time are both valid here, for the same reason.
        ASSERT_TRUE(ui::Choose(&dialog, QStringLiteral("组合框员工"), QStringLiteral("签收员")));
        dialog.Find<QLineEdit>(QStringLiteral("编辑框签收日期"))->setText(QStringLiteral("2026-05-06 14:30"));
        ASSERT_TRUE(ui::Click(&dialog, QStringLiteral("确  定")));
      }
      EXPECT_FALSE(dialog.IsFinished()) << c.what;
      dialog.Close();
    });
    dialogs.Message(kAnswerOk, QString::fromUtf8(c.refusal.data()));
    if (c.booking)
      (new ShipGoodsWindow())->ShowModal();
    else
      (new ShipmentEditWindow())->ShowModal();
    EXPECT_EQ(dialogs.Pending(), 0) << c.what;
    // A missing document gives a Row without an id, which is compared as an empty text. The booked
    // date is cut to its day, in case the column holds a time too.
    const Row head =
        Select(std::string("select ID, HFJG, HFRY, left(YYRQ, 10) as YYRQ from wxsj where ID = ") + c.id);
    EXPECT_EQ(head.GetID() > 0 ? head.Get("HFJG") + "/" + head.Get("HFRY") + "/" + head.Get("YYRQ") : "",
              c.stored)
        << c.what;
  }
  // From the same read again, with nobody in between, both go through.
  SetWindowParam(kSignDocumentIdParam, "8010");
  dialogs.ModalWindow(QStringLiteral("收发货编辑"), [](ui::Window& dialog) {
    ASSERT_TRUE(ui::Choose(&dialog, QStringLiteral("组合框员工"), QStringLiteral("签收员")));
    dialog.Find<QLineEdit>(QStringLiteral("编辑框签收日期"))->setText(QStringLiteral("2026-05-08 09:00"));
    ASSERT_TRUE(ui::Click(&dialog, QStringLiteral("确  定")));
    EXPECT_TRUE(dialog.IsFinished());
  });
  dialogs.Message(kAnswerYes, QStringLiteral("此单已签收，是否重新签收？"));
  (new ShipmentEditWindow())->ShowModal();
  // The mode parameter is still "1" from the loop, so the dialog opens for booking.
  SetWindowParam(kShipDocumentIdParam, "8013");
  dialogs.ModalWindow(QStringLiteral("发货"), [](ui::Window& dialog) {
    dialog.Find<ui::DateBox>(QStringLiteral("日期框1"))->setDate(QDate(2030, 6, 1));
    ASSERT_TRUE(ui::Click(&dialog, QStringLiteral("按钮预约确定")));
    EXPECT_TRUE(dialog.IsFinished());
  });
  (new ShipGoodsWindow())->ShowModal();
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(Select("select HFRY from wxsj where ID = 8010").Get("HFRY"), "签收员");
  EXPECT_EQ(Select("select left(WGRQ, 10) as d from wxsj where ID = 8010").Get("d"), "2026-05-08");
  EXPECT_EQ(Select("select left(YYRQ, 10) as d from wxsj where ID = 8013").Get("d"), "2030-06-01");
}

// An audited work order's freight lines: one waiting to be sent, one the parts panel lent to the
// technician (the loan moved its stock). The shipment lists and sends the waiting one only; a loan made
// while the dialog is open refuses the shipment, and nothing moves. What was lent moves no stock again.
TEST_F(FreightListWindowTest, AShipmentLeavesTheLinesThePartsStepsHold) {
  // The remaining controller tests use their own service with the operator of this session and
  // call the controller directly, without the dialogs.
  DocumentService documents(Session().data_client());
  documents.SetOperator({Session().staff_id, Session().staff_name, Session().store_id});
  FreightController controller(Session().data_service(), documents);
  // The 2020 date keeps these work orders out of the default search range of the window tests.
  ASSERT_TRUE(
      RunSql("insert into wxsj (ID, KID, BH, SH, RQ, HFJG) values (8050, '1', 'FW-50', '3', "
             "'2020-01-01', ''), (8051, '1', 'FW-51', '3', '2020-01-01', '')"));
  // A filled TDWID marks the line as lent. Order 8050 begins with one lent line; in order 8051
  // both wait at first, and one is lent later on.
  ASSERT_TRUE(
      RunSql("insert into wxmx (ID, DJID, KID, PJID, KFID, SL, XSL, XHY, TDWID) values "
             "(8501, 8050, '1', '7870', '7856', 0, -1, '真', ''), "
             "(8502, 8050, '1', '7870', '7856', 0, -2, '真', '4'), "
             "(8511, 8051, '1', '7870', '7856', 0, -1, '真', ''), "
             "(8512, 8051, '1', '7870', '7856', 0, -2, '真', '')"));
  ASSERT_TRUE(RunSql("insert into pjkc (KFID, PJID, Qty) values ('7856', '7870', 10)"));
  // Adding 0 drops trailing decimals, and ifnull keeps the last place filled, since concat_ws
  // would skip a null. The warehouse's stock follows after the bar.
  const auto stored = [&](const char* order) {
    return Select(
               "select group_concat(concat_ws('/', ID, SL + 0, XSL + 0, ifnull(KCSL + 0, '')) order by ID) "
               "as v from wxmx where DJID = " +
               std::string(order))
               .Get("v") +
           " | " + Select("select Qty + 0 as v from pjkc where KFID = '7856' and PJID = '7870'").Get("v");
  };
  ShipInput input;
  input.waybill = "SF-WO";
  input.shipped_at = "2026-03-02 10:00";

  input.document_id = "8050";
  const RowSet listed = controller.ShippingLines("8050");
  ASSERT_EQ(listed.GetCount(), 1);
  // Rows count from 1, and mxid holds the line's id.
  EXPECT_EQ(LeadingInteger(listed.GetItem(1).Get("mxid")), 8501);
  ASSERT_EQ(controller.Ship(listed, input, controller.FreightHead("8050")), "");
  // The shipped line records its moved piece in SL and KCSL, and the stock goes from 10 to 9. The
  // lent line has no KCSL and keeps its pending -2.
  EXPECT_EQ(stored("8050"), "8501/-1/-1/-1,8502/0/-2/ | 9") << "the lent line stays as its loan left it";

  input.document_id = "8051";
  // Lines and head are read before the loan and passed to Ship after it, as an open dialog would
  // do.
  const RowSet read = controller.ShippingLines("8051");
  ASSERT_EQ(read.GetCount(), 2);
  const Row head = controller.FreightHead("8051");
  // The loan is reduced to its mark on the line; the stock a real loan moves is left alone, so the
  // total below counts shipments only.
  ASSERT_TRUE(RunSql("update wxmx set TDWID = '4' where ID = 8512"));
  const std::string before = stored("8051");
  EXPECT_EQ(controller.Ship(read, input, head), kShipmentLinesMovedText);
  EXPECT_EQ(stored("8051"), before) << "nothing shipped";
  // Read again, the list holds just the line that still waits, and its one piece brings the stock
  // from 9 to 8.
  ASSERT_EQ(controller.Ship(controller.ShippingLines("8051"), input, controller.FreightHead("8051")), "");
  EXPECT_EQ(stored("8051"), "8511/-1/-1/-1,8512/0/-2/ | 8");
}

// An audited work order's freight lines: one whose save took its piece (SL -1, KCSL -1, its cost
// recorded), one waiting for its shipment (its quantity pending, no cost yet). Only the second waits, so
// only it is listed and shipped: it takes its quantity, moves one piece and records the cost the
// warehouse holds it at; the first keeps its quantity, amount and cost and moves nothing.
TEST_F(FreightListWindowTest, AShipmentMovesALineByWhatItHasNotMovedAndKeepsItsQuantity) {
  DocumentService documents(Session().data_client());
  documents.SetOperator({Session().staff_id, Session().staff_name, Session().store_id});
  FreightController controller(Session().data_service(), documents);
  ASSERT_TRUE(RunSql(
      "insert into wxsj (ID, KID, BH, SH, RQ, HFJG) values (8060, '1', 'FW-60', '3', '2020-01-01', '')"));
  ASSERT_TRUE(
      RunSql("insert into wxmx (ID, DJID, KID, PJID, KFID, SL, XSL, KCSL, JE, CBDJ, XHY, TDWID) values "
             "(8601, 8060, '1', '7871', '7856', -1, '', -1, -3, 10, '真', ''), "
             "(8602, 8060, '1', '7871', '7856', 0, -1, 0, -7, '', '真', '')"));
  // The warehouse's price of 4 differs from the 10 recorded on the first line, so the check shows
  // which cost each line ends up with.
  ASSERT_TRUE(RunSql("insert into pjkc (KFID, PJID, Qty, Price) values ('7856', '7871', 10, 4)"));
  ShipInput input;
  input.waybill = "SF-60";
  input.shipped_at = "2026-03-02 10:00";
  input.document_id = "8060";
  const RowSet listed = controller.ShippingLines("8060");
  ASSERT_EQ(listed.GetCount(), 1);
  EXPECT_EQ(LeadingInteger(listed.GetItem(1).Get("mxid")), 8602);
  ASSERT_EQ(controller.Ship(listed, input, controller.FreightHead("8060")), "");
  EXPECT_EQ(
      Select("select group_concat(concat_ws('/', ID, SL + 0, KCSL + 0, JE + 0, CBDJ + 0) order by ID) as v "
             "from wxmx where DJID = 8060")
          .Get("v"),
      "8601/-1/-1/-3/10,8602/-1/-1/-7/4");
  // Had the first line moved again, 8 would be left.
  EXPECT_EQ(Select("select Qty + 0 as v from pjkc where KFID = '7856' and PJID = '7871'").Get("v"), "9")
      << "one piece out, once";
}

TEST_F(FreightListWindowTest, LogisticsSettlementIsHandedTheSelectedDocument) {
  Open();
  SearchState("已发货,未签收");
  // A shipped purchase has its ship and booking buttons disabled, so this also shows that settling
  // does not depend on them.
  const int purchase = RowOf("8003");
  ASSERT_GT(purchase, 0);
  Grid().SetCurrentCell(purchase, 1);
  // Emptied first, so the id seen in the settlement window must come from this click.
  SetWindowParam(kLogisticsOrderIdParam, "");
  dialogs.ModalWindow(QStringLiteral("财务结算"), [](ui::Window& settlement) {
    EXPECT_EQ(WindowParam(kLogisticsOrderIdParam), "8003");
    // The settlement opens as a modal window; closing it lets the click below return.
    settlement.Close();
  });
  ASSERT_TRUE(ui::Click(window_, QStringLiteral("按钮物流结算")));
  EXPECT_EQ(dialogs.Pending(), 0);
}

}  // namespace
}  // namespace vz

namespace vz {
namespace {

// A work order's shipment is a row of its own. The visit, saved and then deleted as its window writes
// them, writes the head's columns of the same names and never the shipment: the order stays shipped with
// its carrier, way, vehicle and remark, the list shows it so, 收发货 offers it nothing and a second
// shipment is refused, no stock moved.
TEST_F(FreightListWindowTest, AWorkOrdersShipmentIsItsOwnWhateverItsVisitWrites) {
  // The visit's column names are also those a sale's head uses for its freight. The test writes
  // visit texts there and checks that nothing reading the shipment picks them up.
  DocumentService documents(Session().data_client());
  documents.SetOperator({Session().staff_id, Session().staff_name, Session().store_id});
  FreightController controller(Session().data_service(), documents);
  ASSERT_TRUE(
      RunSql("insert into wxsj (ID, KID, BH, SH, RQ, DWID) values (8070, '1', 'FW-70', '3', "
             "'2020-01-01', '7801')"));
  ASSERT_TRUE(
      RunSql("insert into wxmx (ID, DJID, KID, PJID, KFID, SL, XSL, XHY, TDWID) values "
             "(8701, 8070, '1', '7870', '7857', 0, -1, '真', '')"));
  ASSERT_TRUE(RunSql("insert into pjkc (KFID, PJID, Qty) values ('7857', '7870', 5)"));
  // All freight fields are filled with different values, so a value in the wrong column would be
  // noticed.
  ShipInput input;
  input.document_id = "8070";
  input.way = "快递";
  input.remark = "易碎";
  input.waybill = "SF-001";
  input.carrier_id = 7802;
  input.plate = "浙A1";
  input.shipped_at = "2026-03-02 10:00";
  const RowSet listed = controller.ShippingLines("8070");
  ASSERT_EQ(listed.GetCount(), 1);
  ASSERT_EQ(controller.Ship(listed, input, controller.FreightHead("8070")), "");

  // The shipment's row is found by DJID. Its columns come back as state, carrier, way, plate and
  // remark.
  const std::string shipment =
      "select concat_ws('/', HFJG, BFHR, HFXS, HFNR, HFSM) as v from wxhy where DJID = 8070";
  const std::string stock = "select Qty + 0 as v from pjkc where KFID = '7857' and PJID = '7870'";
  // The same names on the order's head, with the waybill last, which is the one entry of the
  // shipment stored there.
  const std::string visit = "select concat_ws('/', HFJG, BFHR, HFXS, FJPH) as v from wxsj where ID = 8070";
  EXPECT_EQ(Select(shipment).Get("v"), "2/7802/快递/浙A1/易碎");
  EXPECT_EQ(Select(visit).Get("v"), "///SF-001") << "the head keeps the waybill and no freight state";
  // One piece of the five has left.
  EXPECT_EQ(Select(stock).Get("v"), "4");

  const struct {
    const char* step;
    const char* statement;
    const char* stored;
  } visits[] = {
      {"a visit saved",
       "update wxsj set HFNR='',HFSJ='2026-03-03 09:00',HFRY='Lee',HFXS='电话',HFSM='好',BFHR='Kim本人',"
       "HFJG='满意' where ID='8070'",
       "满意/Kim本人/电话/SF-001"},
      {"the visit deleted", "update wxsj set HFJG='' where ID='8070'", "/Kim本人/电话/SF-001"},
  };
  // The order is dated 2020, so the range is set wide, and the waybill narrows the result to this
  // one document.
  FreightSearch search;
  search.start = "2019-01-01";
  search.end = "2030-12-31";
  search.state = 2;
  search.waybill = "SF-001";
  for (const auto& v : visits) {
    SCOPED_TRACE(v.step);
    ASSERT_TRUE(RunSql(v.statement));
    EXPECT_EQ(Select(visit).Get("v"), v.stored) << "the visit's result as it was typed";
    EXPECT_EQ(Select(shipment).Get("v"), "2/7802/快递/浙A1/易碎");
    // The state is asked three ways below, through the controller, the toolbar's rule and the
    // list's query, and all of them must go by the shipment's row.
    EXPECT_EQ(controller.FreightState("8070"), "2");
    EXPECT_FALSE(FreightCommandsOf(documents.GetHeadById("8070")).ship_or_sign) << "收发货 offers nothing";
    // Nothing is pending any more, so a dialog opened on this order would have no line to ship.
    EXPECT_EQ(controller.ShippingLines("8070").GetCount(), 0);
    const RowSet rows = Session().data_service().SelectRows(FreightListQuery(search));
    ASSERT_EQ(rows.GetCount(), 1);
    const Row row = rows.GetItem(1);
    EXPECT_EQ(row.Get("ID"), "8070");
    EXPECT_EQ(FreightStateWord(row.Get(kFreightStateAlias)), "已发货");
    // The head's BFHR holds the visit's text at this point, so the 7802 under the alias has to
    // come from the shipment's row.
    EXPECT_EQ(row.Get(kFreightCarrierAlias), "7802");
    EXPECT_EQ(row.Get(kFreightWayAlias), "快递");
    EXPECT_EQ(row.Get("FJPH"), "SF-001");
  }
  input.waybill = "SF-002";
  // Passes the lines listed before the first shipment with a fresh head. The wording of the
  // refusal is left open; it only must not be empty, the sign of success.
  EXPECT_FALSE(controller.Ship(listed, input, controller.FreightHead("8070")).empty());
  EXPECT_EQ(Select(visit).Get("v"), "/Kim本人/电话/SF-001");
  EXPECT_EQ(Select(stock).Get("v"), "4") << "nothing shipped twice";
  // A second row for the same order would mean that the refused shipment had been added beside the
  // first.
  EXPECT_EQ(Select("select count(*) as v from wxhy where DJID = 8070").Get("v"), "1");
}

// A sale of a kind that ships later is audited before its pieces leave: its audit costs none of them,
// and its shipment posts what the pieces that leave cost on the stock account, once; the line records
// the cost so that its next audit costs them alike.
TEST_F(FreightListWindowTest, AnAuditedSalesShipmentPostsTheCostOfWhatLeaves) {
  // Works on the sale's own warehouse 7858, so the prices below are not touched by other tests.
  DocumentService documents(Session().data_client());
  documents.SetOperator({Session().staff_id, Session().staff_name, Session().store_id});
  FreightController controller(Session().data_service(), documents);
  ASSERT_TRUE(
      RunSql("insert into wxsj (ID, KID, BH, SH, RQ, DWID) values (8080, '3', 'FX-80', '3', "
             "'2020-01-01', '7801')"));
  // The first line brings a cost of its own, 10; the second has none and must take the price of
  // its warehouse, 6.
  ASSERT_TRUE(
      RunSql("insert into wxmx (ID, DJID, KID, PJID, KFID, SL, XSL, XHY, CBDJ) values "
             "(8801, 8080, '3', '7871', '7858', 0, -2, '真', 10), "
             "(8802, 8080, '3', '7870', '7858', 0, -1, '真', '')"));
  ASSERT_TRUE(
      RunSql("insert into pjkc (KFID, PJID, Qty, Price) values ('7858', '7871', 47, 10), "
             "('7858', '7870', 5, 6)"));
  ShipInput input;
  input.document_id = "8080";
  input.waybill = "SF-101";
  input.shipped_at = "2026-03-02 10:00";
  ASSERT_EQ(controller.Ship(controller.ShippingLines("8080"), input, controller.FreightHead("8080")), "");
  // 2 x 10 + 1 x 6 = 26, negative because the pieces leave. The amounts are joined and not summed,
  // so a second posting would show as a further entry after a comma.
  EXPECT_EQ(Select("select group_concat(round(JE, 2)) as v from djfygl where DJID = '8080' and ZHID = '39'")
                .Get("v"),
            "-26.00")
      << "two pieces at 10 and one at the warehouse's 6";
  // The first line keeps its 10, and the second now holds the 6 it was posted at.
  EXPECT_EQ(Select("select group_concat(concat_ws('/', ID, SL + 0, CBDJ + 0) order by ID) as v from wxmx "
                   "where DJID = 8080")
                .Get("v"),
            "8801/-2/10,8802/-1/6");
  // For a sale the state stands on the document's head, unlike the work order above, whose
  // shipment has a row of its own.
  EXPECT_EQ(Select("select HFJG as v from wxsj where ID = 8080").Get("v"), "2") << "a sale's own head";
}

}  // namespace
}  // namespace vz
