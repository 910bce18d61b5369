// The work-order picker offscreen against the built host and a fresh company database: the stored date
// field and the column it searches, the first search's warranty, cancelled orders, typed texts matched
// literally, the settlement mode's ticked answer and its double-click, the single pick, 全选 across
// pages, sorting both ways and a failed page query.
#include "client/service/order_picker_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>

#include <fstream>
#include <sstream>

#include "client/service/order_picker_controller.h"
#include "client/service/testing/service_window_test.h"
#include "client/shell/order_picker_params.h"
#include "common/ini_file.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/testing/ui_testing.h"

namespace vz {
namespace {

using ui::kAnswerOk;

// Only the whole word FJRQ, in upper, lower or mixed letters, selects that column; everything else
// falls back to WGRQ. The last case begins with FJRQ but is longer, so a mere prefix test would
// fail here.
TEST(OrderPickerRulesTest, TheDateFieldIsFjrqOnlyWhenStoredSoElseWgrq) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "WGRQ"}, {"RQ", "WGRQ"}, {"完工日期", "WGRQ"}, {"wgrq", "WGRQ"}, {"FJRQ", "FJRQ"}, {"fjRq", "FJRQ"},
      {"FJRQ' or 1=1", "WGRQ"}};
  for (const auto& [stored, field] : cases) {
    EXPECT_EQ(OrderPickerDateField(stored), field) << stored;
    EXPECT_EQ(OrderPickerDateLabel(stored), std::string(field) == "FJRQ" ? "发件日期" : "完工日期") << stored;
  }
}

// The cursor counts grid rows, where row 0 is the title, while the vector starts at 0: cursor 2
// answers rows[1], ID 12. Cursor 3 is past the two rows and answers nothing.
TEST(OrderPickerRulesTest, TheAnswerIsTheTickedIdsInGridOrderElseTheCursorRow) {
  const std::vector<OrderPickerRow> rows = {{false, "11"}, {true, "12"}, {false, "13"}, {true, "14"}, {true, "15"}};
  EXPECT_EQ(OrderPickerAnswer(rows, 1), "12#14#15") << "the cursor row does not count while rows are ticked";
  const std::vector<OrderPickerRow> none = {{false, "11"}, {false, "12"}};
  EXPECT_EQ(OrderPickerAnswer(none, 2), "12");
  EXPECT_EQ(OrderPickerAnswer(none, 0), "") << "the title row picks nothing";
  EXPECT_EQ(OrderPickerAnswer(none, 3), "");
  EXPECT_EQ(OrderPickerAnswer({}, 1), "");
}

class OrderPickerTest : public testing_support::ServiceWindowTest {
 protected:
  static std::string Today() {
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")).toStdString();
  }
  static std::string DaysAgo(int days) {
    return QDate::currentDate().addDays(-days).toString(QStringLiteral("yyyy-MM-dd")).toStdString();
  }

  // An order of the customer; `more` sets further columns ("BX='过保', HHZT='取消'").
  std::string MakeOrder(const std::string& customer, const std::string& more = "") {
    // The defaults fit the picker's first search: in warranty, finished and sent today, not
    // cancelled. A test then changes just the columns it is about. The customer goes into the
    // statement unescaped, so a quote in the name must be passed doubled.
    Sql({"insert into wxsj (KID, BH, KHXM, BX, HHZT, WGRQ, FJRQ, CPBH, DQPP, DQLB, DQXH, WXYXM, DJLX, GMSD, "
         "JSDWID) values ('1', 'WX-" + customer + "', '" + customer + "', '保内', '已完工', '" + Today() +
         " 10:00', '" + Today() + " 09:00', '', '', '', '', '', '', '', '')"});
    const std::string id = Value("select max(ID) as v from wxsj");
    if (!more.empty()) Sql({"update wxsj set " + more + " where ID=" + id});
    return id;
  }

  IniFile SysIni() const { return IniFile(session_->sys_ini_path().string()); }

  // The stored date field taken out of sys.ini, as on a first start.
  void ForgetDateField() {
    // The kept lines are gathered in memory first, because opening the same path for output
    // empties the file. A line starting with the key is dropped whatever section it stands in.
    std::ifstream in(session_->sys_ini_path());
    std::stringstream kept;
    for (std::string line; std::getline(in, line);)
      if (line.rfind(std::string(kOrderPickerDateKey) + "=", 0) != 0) kept << line << '\n';
    in.close();
    std::ofstream(session_->sys_ini_path()) << kept.str();
  }

  // Opens the picker from its menu entry with the tag and runs the script on it.
  void Run(const std::string& tag, std::function<void(OrderPickerWindow&)> script) {
    const ModuleEntry* entry = FindModule(kOrderPickerItem, true);
    ASSERT_NE(entry, nullptr);
    ModuleEntry picker = *entry;
    picker.tag = tag;
    // The script is queued before OpenEntry because the window is modal: it runs while OpenEntry
    // waits, so a script has to end by closing the window or picking. Pending() at 0 shows that
    // the window really opened and took its script.
    dialogs.ModalWindow(QStringLiteral("维修安装工单选择"),
                        [script](ui::Window& window) { script(static_cast<OrderPickerWindow&>(window)); });
    OpenEntry(picker);
    EXPECT_EQ(dialogs.Pending(), 0);
  }

  static ui::Grid& Grid(OrderPickerWindow& window) { return *window.Find<ui::Grid>(QStringLiteral("高级表格1")); }
  static void Type(OrderPickerWindow& window, const char* edit, const std::string& text) {
    window.Find<QLineEdit>(QString::fromUtf8(edit))->setText(QString::fromStdString(text));
  }
  // The listed order IDs, top to bottom.
  static std::vector<std::string> Listed(OrderPickerWindow& window) {
    std::vector<std::string> ids;
    // Row 0 is the title, so orders start at 1 and RowCount() is one more than the orders listed.
    // Column 13 holds the order ID.
    for (int row = 1; row < Grid(window).RowCount(); ++row) ids.push_back(Grid(window).Text(row, 13).toStdString());
    return ids;
  }
  static int RowOf(OrderPickerWindow& window, const std::string& id) {
    for (int row = 1; row < Grid(window).RowCount(); ++row)
      if (Grid(window).Text(row, 13).toStdString() == id) return row;
    return -1;
  }
};

TEST_F(OrderPickerTest, TheStoredDateFieldChoosesTheSearchedColumn) {
  // Finished today but sent a year ago, and the reverse.
  const std::string finished = MakeOrder("日期甲", "FJRQ='" + DaysAgo(365) + "'");
  // Each order has today in one date column and 365 days ago in the other, so just one falls in
  // the window's default range, and which one it is shows the column searched.
  const std::string sent = MakeOrder("日期甲", "WGRQ='" + DaysAgo(365) + "'");
  ForgetDateField();
  Run("ts", [&](OrderPickerWindow& window) {
    EXPECT_EQ(SysIni().Read(kOrderPickerDateSection, kOrderPickerDateKey), "完工日期") << "written back at opening";
    EXPECT_EQ(window.Find<QLabel>(QStringLiteral("标签3"))->text(), QStringLiteral("完工日期"));
    EXPECT_FALSE(window.Find<QCheckBox>(QStringLiteral("选择框_全选"))->isVisibleTo(&window)) << "single pick";
    Type(window, "客户名称编辑框", "日期甲");
    window.Search();
    EXPECT_EQ(Listed(window), std::vector<std::string>{finished}) << "完工日期 searches WGRQ";

    window.OnBalloonLink("FJRQ");
    EXPECT_EQ(SysIni().Read(kOrderPickerDateSection, kOrderPickerDateKey), "FJRQ");
    EXPECT_EQ(window.Find<QLabel>(QStringLiteral("标签3"))->text(), QStringLiteral("发件日期"));
    window.Search();
    EXPECT_EQ(Listed(window), std::vector<std::string>{sent}) << "发件日期 searches FJRQ";

    // Written past the open window, straight into the ini file: the next search has to read the
    // setting again rather than use what the window showed.
    ASSERT_TRUE(SysIni().Write(kOrderPickerDateSection, kOrderPickerDateKey, "RQ"));
    window.Search();
    EXPECT_EQ(Listed(window), std::vector<std::string>{finished}) << "any other stored value searches WGRQ";
    window.Close();
  });
  EXPECT_EQ(WindowParam(kOrderPickerResultParam), "") << "closed without a pick";
}

TEST_F(OrderPickerTest, TheFirstSearchKeepsToInWarrantyNeverListsCancelledAndMatchesTypedTextsLiterally) {
  const std::string in_warranty = MakeOrder("保修乙");
  const std::string out_of_warranty = MakeOrder("保修乙", "BX='过保'");
  MakeOrder("保修乙", "HHZT='取消'");
  const std::string percent = MakeOrder("百分%乙");
  // The x orders are what a wildcard would catch: with % or _ read as a pattern, 分% and 划_ would
  // each find two orders instead of one.
  MakeOrder("百分x乙");
  const std::string underscore = MakeOrder("下划_乙");
  MakeOrder("下划x乙");
  const std::string quoted = MakeOrder("引号''乙");
  Run("ts", [&](OrderPickerWindow& window) {
    EXPECT_EQ(window.Find<QComboBox>(QStringLiteral("保修组合框"))->currentText(), QStringLiteral("保内"));
    Type(window, "客户名称编辑框", "保修乙");
    window.Search();
    EXPECT_EQ(Listed(window), std::vector<std::string>{in_warranty});
    window.OnBalloonLink(std::string(kOrderPickerClearLink));
    EXPECT_EQ(window.Find<QLineEdit>(QStringLiteral("客户名称编辑框"))->text(), QString());
    Type(window, "客户名称编辑框", "保修乙");
    window.Search();
    EXPECT_EQ(Listed(window), (std::vector<std::string>{in_warranty, out_of_warranty}))
        << "cleared warranty, ID order, the cancelled order left out";

    const std::pair<const char*, std::string> typed[] = {{"分%", percent}, {"划_", underscore}, {"号'", quoted}};
    for (const auto& [text, id] : typed) {
      Type(window, "客户名称编辑框", text);
      window.Search();
      EXPECT_EQ(Listed(window), std::vector<std::string>{id}) << text;
    }
    window.Close();
  });
}

TEST_F(OrderPickerTest, TheSettlementModeAnswersTheTickedOrdersOrTheDoubleClickedOneAndForgetsItsRequest) {
  Sql({"insert into khsj (BH, MC, XS, LBBM, YE, CJBZ) values ('结算丙', '结算丙', '假', '', 0, '真')"});
  const std::string maker = Value("select max(ID) as v from khsj");
  std::vector<std::string> orders;
  for (int i = 0; i < 4; ++i) orders.push_back(MakeOrder("结算丙", "JSDWID='" + maker + "'"));
  // Same customer name but no partner, so only the filter on JSDWID can leave it out. The next
  // order has the partner but also a JSBH, so there it is the opener's condition that drops it.
  MakeOrder("结算丙") /* another partner's */;
  MakeOrder("结算丙", "JSDWID='" + maker + "', JSBH='77'") /* held by a settlement */;

  // Set anew before each opening, because the window empties the condition and the partner. The
  // result starts as "old" to show that opening clears a leftover answer.
  const auto request = [&] {
    SetWindowParam(kOrderPickerConditionParam, " and JSBH= ''");
    SetWindowParam(kOrderPickerPartnerParam, maker);
    SetWindowParam(kOrderPickerResultParam, "old");
  };
  request();
  std::vector<std::string> shown;
  Run(std::string(kOrderPickerSettlementTag), [&](OrderPickerWindow& window) {
    EXPECT_EQ(WindowParam(kOrderPickerResultParam), "") << "emptied at opening";
    EXPECT_EQ(window.Find<QComboBox>(QStringLiteral("往来单位组合框"))->currentText(), QStringLiteral("结算丙"));
    EXPECT_TRUE(window.Find<QCheckBox>(QStringLiteral("选择框_全选"))->isVisibleTo(&window));
    Type(window, "客户名称编辑框", "结算丙");
    window.Search();
    ASSERT_EQ(Listed(window), orders) << "the partner's orders under the opener's condition";
    // Sorted by ID until the newest stands first; the answer follows the grid, not the IDs.
    window.SortByColumn(13);
    // The sort direction is kept from one opening to the next, so the first call may give either
    // order. If the list is still ascending, a second call turns it round.
    if (Listed(window) == orders) window.SortByColumn(13);
    shown = Listed(window);
    EXPECT_EQ(shown, std::vector<std::string>(orders.rbegin(), orders.rend()));
    // Ticked as 4, 1, 3, yet the answer runs from top to bottom: rows 1, 3 and 4, that is
    // shown[0], shown[2] and shown[3]. The cursor stands on the unticked row 2, which must not
    // appear.
    for (int row : {4, 1, 3}) Grid(window).SetChecked(row, 0, true);
    Grid(window).SetCurrentCell(2, 3);
    window.Pick();
  });
  // A failed ASSERT inside the script returns only from the lambda, which could leave shown empty;
  // this stops the test before the indexing below.
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(WindowParam(kOrderPickerResultParam), shown[0] + "#" + shown[2] + "#" + shown[3]);
  EXPECT_EQ(WindowParam(kOrderPickerConditionParam), "");
  EXPECT_EQ(WindowParam(kOrderPickerPartnerParam), "");

  request();
  Run(std::string(kOrderPickerSettlementTag), [&](OrderPickerWindow& window) {
    Type(window, "客户名称编辑框", "结算丙");
    window.Search();
    // The row is looked up by ID because the list may still come in the sort order of the first
    // opening. The double-click picks and closes, so no Close() follows.
    ASSERT_TRUE(ui::DoubleClickCell(Grid(window), RowOf(window, orders[1]), 2));
  });
  EXPECT_EQ(WindowParam(kOrderPickerResultParam), orders[1]) << "nothing ticked: the double-clicked order";
}

TEST_F(OrderPickerTest, TheTitleRowPicksNothingAndSortingGoesBothWays) {
  const std::string a = MakeOrder("排序丁", "BH='B-2'");
  // The numbers are out of step with the IDs: by BH the order is b, a, c, which neither the ID
  // order a, b, c nor its reverse matches, so the check cannot pass without a real sort.
  const std::string b = MakeOrder("排序丁", "BH='A-1'");
  const std::string c = MakeOrder("排序丁", "BH='C-3'");
  Run("ts", [&](OrderPickerWindow& window) {
    Type(window, "客户名称编辑框", "排序丁");
    window.Search();
    Grid(window).SetCurrentCell(0, 2);
    window.Pick();
    EXPECT_FALSE(window.IsFinished()) << "the title row keeps the window";
    ASSERT_TRUE(ui::ClickCell(Grid(window), 0, 1));
    const std::vector<std::string> once = Listed(window);
    ASSERT_TRUE(ui::ClickCell(Grid(window), 0, 1));
    const std::vector<std::string> twice = Listed(window);
    const std::vector<std::string> up = {b, a, c};
    const std::vector<std::string> down = {c, a, b};
    // Either direction may come first, since an earlier opening in the same run can have left it
    // flipped; the two clicks only have to give opposite orders.
    EXPECT_TRUE((once == up && twice == down) || (once == down && twice == up));
    Grid(window).SetCurrentCell(RowOf(window, c), 3);
    window.RemoveRow();
    EXPECT_EQ(RowOf(window, c), -1);
    Grid(window).SetCurrentCell(RowOf(window, a), 3);
    window.Pick();
  });
  EXPECT_EQ(WindowParam(kOrderPickerResultParam), a);
  EXPECT_EQ(Value("select count(*) as v from wxsj where ID=" + c), "1") << "移除 leaves the order stored";
}

TEST_F(OrderPickerTest, AllTickedReachesLaterPagesAndAFailedQueryShowsItsError) {
  for (int i = 0; i < 3; ++i) MakeOrder("全选戊");
  // Two orders a page split the three into 2 and 1, so the row counts with the title are 3 and
  // then 2.
  session_->main_values.list_page_size = 2;
  Run(std::string(kOrderPickerSettlementTag), [&](OrderPickerWindow& window) {
    Type(window, "客户名称编辑框", "全选戊");
    window.Search();
    ASSERT_EQ(Grid(window).RowCount(), 3);
    ASSERT_TRUE(ui::Click(&window, QStringLiteral("选择框_全选")));
    EXPECT_TRUE(Grid(window).IsChecked(1, 0));
    EXPECT_EQ(window.Find<QCheckBox>(QStringLiteral("选择框_全选"))->text(), QStringLiteral("全否"));
    // The third order was not listed when the box was clicked, so its tick can come only from the
    // box's state when the page is filled.
    window.ShowPage(2);
    ASSERT_EQ(Grid(window).RowCount(), 2);
    EXPECT_TRUE(Grid(window).IsChecked(1, 0)) << "a later page arrives ticked";
    window.Close();
  });
  session_->main_values.list_page_size = 100;

  // The opener's condition becomes part of the query, so a column the table lacks makes the
  // database refuse it. The error names that column, which is what the expected message is matched
  // on.
  SetWindowParam(kOrderPickerConditionParam, " and no_such_column=1");
  Run("ts", [&](OrderPickerWindow& window) {
    dialogs.Message(kAnswerOk, QStringLiteral("no_such_column"));
    window.Search();
    EXPECT_EQ(Grid(window).RowCount(), 1) << "no rows after a failed query";
    window.Close();
  });
}

}  // namespace
}  // namespace vz
