// The whole-row copy offscreen against the built host and a fresh company database: the mapping texts
// and the pasted row's pieces kept whole whatever they hold, the separators, the fields offered, the
// setup of new and stored mappings, and the pasted row turned into a work order or kept after a failure.
#include "client/workorders/row_copy_window.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>

#include "client/data/testing/cutting_proxy.h"
#include "client/documents/layout_text.h"
#include "client/documents/table_gateway.h"
#include "client/service/work_order_import.h"
#include "client/shell/module_registry.h"
#include "client/shell/save_doubt_overlay.h"
#include "client/shell/testing/desk_host.h"
#include "client/shell/testing/stop_waiting.h"
#include "common/json_object.h"
#include "common/testing/wait_for.h"
#include "platform/net/testing/silent_listener.h"
#include "platform/ui/grid.h"
#include "platform/ui/testing/window_test_fixture.h"

namespace vz {
namespace {

using ui::Q;

// Round trips through the JSON builders and parsers, without a window or a host.
TEST(PasteMappingTextTest, CaptionsAndPiecesStayInTheirOwnMembers) {
  // Put between plain quotes, this caption would end its own string after the a and open a member
  // HHZT; the single quote and the backslash at the end test the remaining escapes.
  const std::string hostile = "a\",\"HHZT\":\"x'\\";
  const std::string text = BuildPasteMappingText("制表符", {{"KHXM", hostile}, {"GDDH", "电话1"}});
  const std::optional<PasteMapping> mapping = ParsePasteMapping(text);
  ASSERT_TRUE(mapping);
  EXPECT_EQ(mapping->separator, "制表符");
  ASSERT_EQ(mapping->fields.size(), 2u);
  EXPECT_EQ(mapping->fields[0].key, "KHXM");
  EXPECT_EQ(mapping->fields[0].caption, hostile);
  EXPECT_EQ(mapping->fields[1].key, "GDDH");
  // Cut off after the colon, so it is not valid JSON and must give nothing, not a mapping without
  // fields.
  EXPECT_FALSE(ParsePasteMapping("{\"fgf\":"));

  JsonObject order;
  ASSERT_TRUE(order.Parse(BuildPastedOrderText({{"KHXM", hostile}, {"BZ", "x\r\ny"}})));
  // Comparing the whole list checks two things: HHZT did not slip in, and the members keep the
  // order of the pieces.
  EXPECT_EQ(order.GetMemberNames(), (std::vector<std::string>{"KHXM", "BZ"})) << "no member added";
  EXPECT_EQ(order.GetValue("KHXM"), hostile);
  EXPECT_EQ(order.GetValue("BZ"), "x\r\ny");
}

// Shows how the three separators differ on similar text. Two tabs in a row keep an empty piece
// between them. The CR LF separator ignores a lone line feed or carriage return, while the lone CR
// also cuts inside a CR LF pair and leaves its line feed at the head of the next piece, as in
// "\nb".
TEST(SplitPastedRowTest, EachSeparatorSplitsAtItsOwnCharacters) {
  struct Case {
    const char* separator;
    const char* text;
    std::vector<std::string> pieces;
  } cases[] = {
      {"制表符", "王五\t138\t\t北京路", {"王五", "138", "", "北京路"}},
      {"换行符", "a\r\nb\nc\rd", {"a", "b\nc\rd"}},
      {"回车符", "a\r\nb\rc", {"a", "\nb", "c"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.separator);
    const auto pieces = SplitPastedRow(c.text, c.separator);
    // Checked first, since the next line dereferences the result.
    ASSERT_TRUE(pieces);
    EXPECT_EQ(*pieces, c.pieces);
  }
  EXPECT_FALSE(SplitPastedRow("a\tb", "逗号")) << "an unknown separator splits nothing";
}

// Starts each test with one stored mapping, ID 5001, of three fields separated by tabs, and with
// no work orders. Sql and Column work on the database directly, so a test can play another desk or
// check what was really stored.
class RowCopyWindowTest : public testing_support::DeskHostTest<ui::WindowTest> {
 protected:
  void SetUp() override {
    DeskHostTest::SetUp();
    if (HasFatalFailure()) return;
    LogInAsAdministrator();
    if (HasFatalFailure()) return;
    // The work-order layout rows go too, so that the one stored by the failed-import test does not
    // reach the others.
    ASSERT_TRUE(Sql("delete from sysinfo where BH in ('pastebar', 'wxsj')"));
    // Emptied, so that a test can read the whole table and see exactly the orders it made.
    ASSERT_TRUE(Sql("delete from wxsj"));
    ASSERT_TRUE(
        Sql("insert into sysinfo (ID, BH, MC, SZ) values (5001, 'pastebar', '厂家系统', "
            "'{\"fgf\":\"制表符\",\"H\":{\"KHXM\":\"客户名称\",\"GDDH\":\"电话1\",\"LXDZ\":\"地址\"}}')"));
  }
  void TearDown() override {
    // The mode parameter outlives the window and would otherwise decide the mode of a window
    // opened later.
    SetWindowParam("g_pasteSetupMode", "");
    DeskHostTest::TearDown();
  }
  // Connects anew for each statement and answers false if either the connection or the statement
  // fails.
  bool Sql(const std::string& sql) {
    MysqlConnection db;
    return host_->Connect(db) && db.Execute(sql);
  }
  // Returns the first column of each row. A failure comes back as a value such as "no connection",
  // so the comparison in the test fails with its reason in view.
  std::vector<std::string> Column(const std::string& sql) {
    MysqlConnection db;
    std::vector<std::string> values;
    if (!host_->Connect(db)) return {"no connection"};
    const auto found = db.Query(sql);
    if (!found) return {"failed: " + sql};
    for (const auto& row : found->rows) values.push_back(row[0].value_or("NULL"));
    return values;
  }
  RowCopyWindow* Open(bool setup) {
    // Set before Show, because the window reads its mode while it is being created.
    SetWindowParam("g_pasteSetupMode", setup ? "1" : "0");
    auto* window = new RowCopyWindow(GetTableGateway(), session_->layouts());
    window->Show();
    return window;
  }
  static ui::Grid& GridOf(ui::Window& window) { return *window.Find<ui::Grid>(Q("高级表格1")); }
  // Each grid row's texts joined with "|".
  static std::vector<std::string> Rows(ui::Window& window) {
    ui::Grid& grid = GridOf(window);
    std::vector<std::string> rows;
    // Row 0, the heading, is left out. The hidden key column is included, so a row reads
    // "caption|key" in setup mode and "caption|piece|key" in paste mode.
    for (int row = 1; row < grid.RowCount(); ++row) {
      std::string text;
      for (int column = 0; column < grid.ColumnCount(); ++column)
        text += (column ? "|" : "") + grid.Text(row, column).toStdString();
      rows.push_back(text);
    }
    return rows;
  }
};

// Checks the offer against the layout of the logged-in session, not a made-up one.
TEST_F(RowCopyWindowTest, TheOfferHoldsTheFormsFieldsWithTheCustomerAsItsName) {
  const std::vector<MappingField> offered = OfferedMappingFields(session_->layouts().GetLayoutText("wxsj"));
  std::vector<std::string> keys;
  for (const MappingField& field : offered) keys.push_back(field.key);
  EXPECT_NE(std::find(keys.begin(), keys.end(), "KHXM"), keys.end());
  EXPECT_NE(std::find(keys.begin(), keys.end(), "GDDH"), keys.end());
  EXPECT_EQ(std::find(keys.begin(), keys.end(), "DWID"), keys.end()) << "DWID is offered as KHXM";
  EXPECT_EQ(std::find(keys.begin(), keys.end(), "RQ"), keys.end()) << "only the listed fields";
  for (const MappingField& field : offered) EXPECT_FALSE(field.caption.empty()) << field.key;
}

// Follows one window through a new mapping, a blank name, a stored name and then a change to the
// mapping stored before.
TEST_F(RowCopyWindowTest, SetupStoresANewMappingAndUpdatesAStoredOne) {
  RowCopyWindow* window = Open(true);
  auto* names = window->Find<QComboBox>(Q("组合框名称"));
  // The stored mapping 5001 and the "add new" entry behind it; the stored one is selected first,
  // so its rows are already in the grid.
  ASSERT_EQ(names->count(), 2);
  EXPECT_EQ(names->itemText(1), Q(" 添加新记录"));
  EXPECT_EQ(Rows(*window), (std::vector<std::string>{"客户名称|KHXM", "电话1|GDDH", "地址|LXDZ"}));

  ASSERT_TRUE(ui::Choose(window, Q("组合框名称"), Q(" 添加新记录")));
  EXPECT_TRUE(Rows(*window).empty());
  auto* fields = window->Find<QComboBox>(Q("组合框字段"));
  const std::vector<MappingField> offered = OfferedMappingFields(session_->layouts().GetLayoutText("wxsj"));
  // The captions come from the form layout, so the test looks them up by key instead of spelling
  // them out.
  std::string customer_caption;
  for (const MappingField& field : offered) {
    if (field.key == "KHXM") customer_caption = field.caption;
  }
  ASSERT_TRUE(ui::Choose(window, Q("组合框字段"), QString::fromStdString(customer_caption)));
  // Any field other than the customer would do; the last one offered is simply at hand.
  ASSERT_TRUE(ui::Choose(window, Q("组合框字段"), QString::fromStdString(offered.back().caption)));
  dialogs.Message(ui::kAnswerOk, Q("您选择的字段已存在表格中，请重新选择！"));
  // The same field a second time: the message is expected, and the grid must still hold two rows
  // afterwards.
  ASSERT_TRUE(ui::Choose(window, Q("组合框字段"), QString::fromStdString(customer_caption)));
  EXPECT_EQ(fields->currentIndex(), -1) << "the refused choice is cleared";
  EXPECT_EQ(Rows(*window), (std::vector<std::string>{customer_caption + "|KHXM",
                                                     offered.back().caption + "|" + offered.back().key}));
  ASSERT_TRUE(ui::Choose(window, Q("组合框分割符"), Q("回车符")));

  // Blanks alone count as no name. The box that follows is answered without a check of its text,
  // and the row count shows that just mapping 5001 is stored.
  dialogs.Input(Q("   "));
  dialogs.Message(ui::kAnswerOk);
  ASSERT_TRUE(ui::Click(window, Q("超级按钮1保存")));
  EXPECT_EQ(Column("select count(*) from sysinfo where BH='pastebar'"), std::vector<std::string>{"1"})
      << "a blank name stores nothing";

  // The rows and the separator chosen before the blank attempt must still be there; the stored
  // mapping is checked for both below.
  dialogs.Input(Q("新来源"));
  dialogs.Message(ui::kAnswerOk, Q("保存成功"));
  ASSERT_TRUE(ui::Click(window, Q("超级按钮1保存")));
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(names->itemText(0), Q("新来源"));
  EXPECT_EQ(names->currentIndex(), 0);
  const std::vector<std::string> stored =
      Column("select SZ from sysinfo where BH='pastebar' and MC='新来源'");
  // Exactly one row is required before stored[0] is read.
  ASSERT_EQ(stored.size(), 1u);
  const std::optional<PasteMapping> mapping = ParsePasteMapping(stored[0]);
  ASSERT_TRUE(mapping);
  EXPECT_EQ(mapping->separator, "回车符");
  ASSERT_EQ(mapping->fields.size(), 2u);
  EXPECT_EQ(mapping->fields[0].key, "KHXM") << "the customer field is stored under the name's key";

  ASSERT_TRUE(ui::Choose(window, Q("组合框名称"), Q("厂家系统")));
  // The removal acts on the grid's current row, so the cell is made current before the double
  // click.
  GridOf(*window).SetCurrentCell(2, 0);
  dialogs.Message(ui::kAnswerYes, Q("您确定要删除当前  电话1  信息吗？"));
  ASSERT_TRUE(ui::DoubleClickCell(GridOf(*window), 2, 0));
  dialogs.Message(ui::kAnswerOk, Q("保存成功"));
  ASSERT_TRUE(ui::Click(window, Q("超级按钮1保存")));
  EXPECT_EQ(dialogs.Pending(), 0);
  // The whole text is compared: the separator and the other two fields keep their values and their
  // order once the second field is gone.
  EXPECT_EQ(Column("select SZ from sysinfo where ID=5001"),
            std::vector<std::string>{R"({"fgf":"制表符","H":{"KHXM":"客户名称","LXDZ":"地址"}})"});
  EXPECT_TRUE(window->Close());
}

// Two desks on one paste mapping: a save goes over the mapping as the window loaded it, so one another
// desk changed or deleted meanwhile refuses the save naming it and stays as that desk left it; the
// window's own saves, again and again, go through.
TEST_F(RowCopyWindowTest, AMappingAnotherDeskChangedOrDeletedMeanwhileIsRefusedNamingIt) {
  const std::string theirs = R"({"fgf":"回车符","H":{"KHXM":"客户名称"}})";
  const std::string ours = R"({"fgf":"制表符","H":{"KHXM":"客户名称","LXDZ":"地址"}})";
  struct Case {
    std::string other;
    std::vector<std::string> kept;
    const char* message;
  } cases[] = {
      {"update sysinfo set SZ='" + theirs + "' where ID=5001",
       {theirs},
       "粘贴来源【厂家系统】已被他人更改，不能保存！"},
      {"delete from sysinfo where ID=5001", {}, "粘贴来源【厂家系统】已被他人删除，不能保存！"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.other);
    // The previous case changed or deleted the mapping, so it is put back as it was before each
    // round.
    ASSERT_TRUE(Sql("delete from sysinfo where BH='pastebar'"));
    ASSERT_TRUE(
        Sql("insert into sysinfo (ID, BH, MC, SZ) values (5001, 'pastebar', '厂家系统', "
            "'{\"fgf\":\"制表符\",\"H\":{\"KHXM\":\"客户名称\",\"GDDH\":\"电话1\",\"LXDZ\":\"地址\"}}')"));
    RowCopyWindow* window = Open(true);
    // Removes one field and answers the question. An assertion that fails inside leaves the lambda
    // alone, not the test.
    const auto remove_row = [&](int row, const char* caption) {
      GridOf(*window).SetCurrentCell(row, 0);
      dialogs.Message(ui::kAnswerYes, Q("您确定要删除当前  %1  信息吗？").arg(Q(caption)));
      ASSERT_TRUE(ui::DoubleClickCell(GridOf(*window), row, 0));
    };
    remove_row(2, "电话1");
    dialogs.Message(ui::kAnswerOk, Q("保存成功"));
    ASSERT_TRUE(ui::Click(window, Q("超级按钮1保存")));
    // Two saves in a row without a reload: the second passes because the controller moved its held
    // text on after the first.
    dialogs.Message(ui::kAnswerOk, Q("保存成功"));
    ASSERT_TRUE(ui::Click(window, Q("超级按钮1保存")));
    EXPECT_EQ(Column("select SZ from sysinfo where ID=5001"), std::vector<std::string>{ours});

    // Comes after the window's own saves, so the refusal is measured against the text it stored
    // last, not the one it first loaded.
    ASSERT_TRUE(Sql(c.other));
    // Row 2 again: with the phone field removed, the address has moved up from row 3.
    remove_row(2, "地址");
    dialogs.Message(ui::kAnswerOk, Q(c.message));
    ASSERT_TRUE(ui::Click(window, Q("超级按钮1保存")));
    EXPECT_EQ(dialogs.Pending(), 0);
    // Either the other desk's text or no row at all; an empty list stands for the deleted mapping,
    // which the refused save must not bring back.
    EXPECT_EQ(Column("select SZ from sysinfo where ID=5001"), c.kept);
    window->Destroy();
  }
}

TEST_F(RowCopyWindowTest, APastedRowBecomesANumberedOrder) {
  // Set before the window opens, because the pieces are taken from the clipboard while the mapping
  // loads. The quote in the name must survive the JSON, and the fourth piece has no field to go
  // to.
  QGuiApplication::clipboard()->setText(Q("王\"五\t13800000001\t北京路1号\t多余的"));
  RowCopyWindow* window = Open(false);
  EXPECT_EQ(Rows(*window), (std::vector<std::string>{"客户名称|王\"五|KHXM", "电话1|13800000001|GDDH",
                                                     "地址|北京路1号|LXDZ"}))
      << "the extra piece is dropped";
  // This box comes from the import itself: the window closes only when the import answers with an
  // empty text.
  dialogs.Message(ui::kAnswerOk, Q("数据已导入维修列表中。"));
  ASSERT_TRUE(ui::Click(window, Q("超级按钮1保存")));
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_TRUE(window->IsFinished());
  // HHZT and KID were not among the pasted pieces, so their values show what the import fills in.
  EXPECT_EQ(Column("select concat(KHXM, '|', GDDH, '|', LXDZ, '|', HHZT, '|', KID) from wxsj"),
            std::vector<std::string>{"王\"五|13800000001|北京路1号|待修|1"});
  const std::vector<std::string> numbers = Column("select BH from wxsj");
  ASSERT_EQ(numbers.size(), 1u);
  // The order must carry a number of its own and not the automatic-number marker.
  EXPECT_NE(numbers[0], "[自动]");
}

TEST_F(RowCopyWindowTest, AFailedImportKeepsTheWindowAndItsPieces) {
  // Two pieces for three fields, so the address row stays empty.
  QGuiApplication::clipboard()->setText(Q("王五\t138"));
  RowCopyWindow* window = Open(false);
  // A stored work-order layout without its posting options: the import cannot tell the kind's step.
  ASSERT_TRUE(
      Sql("insert into sysinfo (BH, MC, SZ) values ('wxsj', '', '{\"H\":{\"KHXM\":{\"c\":\"客户\"}}}')"));
  dialogs.Message(ui::kAnswerOk, Q("未能正常获取步骤信息"));
  ASSERT_TRUE(ui::Click(window, Q("超级按钮1保存")));
  EXPECT_EQ(dialogs.Pending(), 0);
  // Still open with its grid unchanged, so the operator loses nothing and can try again.
  EXPECT_FALSE(window->IsFinished());
  EXPECT_EQ(Rows(*window), (std::vector<std::string>{"客户名称|王五|KHXM", "电话1|138|GDDH", "地址||LXDZ"}))
      << "fewer pieces leave the last rows empty";
  EXPECT_TRUE(Column("select ID from wxsj").empty());
  EXPECT_TRUE(window->Close());
}

// The operator stops waiting for a pasted order whose reply was lost (the host's machine gone after the
// commit): the window's own code enables 保存 again after the save, yet the window takes no second save
// and no close while the order is in doubt, nor once it settled as stored: one order.
TEST_F(RowCopyWindowTest, APastedOrderLeftInDoubtIsNeverSavedAgainFromItsWindow) {
  // Sits between the session and the host, so that one reply can be lost while the request itself
  // gets through.
  testing_support::CuttingProxy proxy(host_->port());
  ASSERT_NE(proxy.port(), 0);
  // The window's session must go through the proxy, so this login comes before the window is
  // opened.
  LogInThrough(proxy.port());
  if (HasFatalFailure()) return;
  SaveDoubtOverlay overlay(session_->data_client());
  QGuiApplication::clipboard()->setText(Q("赵等待\t13800000077\t南京路2号"));
  RowCopyWindow* window = Open(false);
  window->activateWindow();
  GridOf(*window).setFocus();
  const testing_support::SilentListener unreachable;
  ASSERT_TRUE(unreachable.ready());
  // From here on the named host is a listener that is not the host, so the outcome of the save
  // cannot be learned by asking again.
  folder_.NameHost(unreachable.port());
  // Armed only now, after the login and the opening of the window, so that the save is the request
  // it meets.
  proxy.CutReplyTo("sign=begin");
  dialogs.Message(ui::kAnswerOk);
  {
    // Lives just for the block: it has to be waiting before the click, since the click does not
    // return until the wait is given up.
    const testing_support::StopWaitingWhenShown stopper(overlay, session_->data_client());
    ASSERT_TRUE(ui::Click(window, Q("超级按钮1保存")));
  }
  EXPECT_EQ(dialogs.Pending(), 0);
  ASSERT_EQ(session_->data_client().SavesInDoubt().size(), 1u);
  // Counts by a phone number no other test uses. The query has its own connection to the database,
  // so the cut does not affect it.
  const std::string orders = "select count(*) from wxsj where GDDH = '13800000077'";
  EXPECT_EQ(Column(orders), std::vector<std::string>{"1"}) << "the machine went after the commit";
  EXPECT_FALSE(ui::Click(window, Q("超级按钮1保存"))) << "the held window took a second save";

  // The host back: the login settles the order before anything else, and the window stays read-only.
  folder_.NameHost(proxy.port());
  // Queued before the login, because the settling that shows this message starts there.
  dialogs.Message(ui::kAnswerOk, Q("在连接中断时的保存已完成"));
  LogInAsAdministrator();
  if (HasFatalFailure()) return;
  // Tried before the message is known to have appeared and again after it, since the window must
  // refuse in both states.
  EXPECT_FALSE(ui::Click(window, Q("超级按钮1保存")));
  // The message comes through the event loop, so events are processed while waiting, for ten
  // seconds at most.
  ASSERT_TRUE(testing_support::WaitFor([&] { return dialogs.Pending() == 0; }, std::chrono::seconds(10),
                                       [] { QCoreApplication::processEvents(); }))
      << "the settled order was never told";
  EXPECT_FALSE(ui::Click(window, Q("超级按钮1保存")));
  // Still one order: neither the clicks nor the settling made a second.
  EXPECT_EQ(Column(orders), std::vector<std::string>{"1"});
  EXPECT_TRUE(session_->data_client().SavesInDoubt().empty());
  EXPECT_TRUE(window->Close()) << "a settled window cannot be closed";
}

}  // namespace
}  // namespace vz
