// The stock-take offscreen against the built host and a fresh company database: starting, resuming and
// restarting a warehouse's stock-take, counting and moving lines, taking a counted line back, and the
// stock adjustment document it hands to the goods document editor.
#include "client/stock/stock_take_window.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTimer>

#include <vector>

#include "client/documents/document_service.h"
#include "client/documents/save_batch.h"
#include "client/documents/unaudit_delete.h"
#include "client/forms/field_panel.h"
#include "client/shell/module_registry.h"
#include "client/stock/goods_document_controller.h"
#include "client/stock/goods_document_window.h"
#include "client/stock/stock_window_test_fixture.h"
#include "client/stock/stock_windows.h"
#include "common/ini_file.h"
#include "common/json_object.h"
#include "common/testing/refused_numbers.h"
#include "common/text.h"
#include "platform/ui/controls.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"

namespace vz {
namespace {

using ui::kAnswerCancel;
using ui::kAnswerNo;
using ui::kAnswerOk;
using ui::kAnswerYes;

constexpr int kPartColumn = 10;

TEST(StockTakeTexts, NumberDifferenceAndPrice) {
  EXPECT_EQ(StockTakeNumber({2026, 3, 4, 9, 7, 5}), "2026-03-04 09:07:5");
  EXPECT_EQ(StockTakeNumber({2026, 12, 31, 23, 59, 0}), "2026-12-31 23:59:0");
  EXPECT_EQ(StockTakeNumber({2026, 1, 2, 0, 0, 42}), "2026-01-02 00:00:42");

  const struct {
    const char* counted;
    const char* book;
    const char* difference;
  } differences[] = {{"3", "5", "-2"},    {"5", "5", "0"},  {"4", "", "4"},
                     {"2.5", "1", "1.5"}, {"7", "x", "7"},  {"　5", "7", "-2"},
                     {"１２", "7", "5"},  {"7件", "3", ""}, {"abc12", "7", ""}};
  for (const auto& c : differences) {
    EXPECT_EQ(StockTakeDifference(c.counted, c.book), c.difference) << c.counted << " " << c.book;
  }

  const struct {
    const char* sale;
    const char* purchase;
    const char* price;
  } prices[] = {{"12", "8", "12"}, {"0", "8", "8"}, {"", "0", "1"}, {"0.00000001", "0", "1"}, {"-3", "8", "-3"}};
  for (const auto& c : prices) {
    Row part;
    part.Set("XSJ", c.sale);
    part.Set("JHJ", c.purchase);
    EXPECT_EQ(StockTakePrice(part), c.price) << c.sale << " " << c.purchase;
  }
}

// The first save of an adjustment records itself on the counted lines of the parts it stores in the
// stock-take's warehouse, each held with the DJID it had when the adjustment was generated; a part left
// out of the document, a document moved to another warehouse, or a hand-over without counted lines
// records nothing.
TEST(StockTakeTexts, AnAdjustmentRecordsItselfOnlyOnTheCountedLinesOfThePartsItStores) {
  JsonObject handed;
  handed.Init();
  handed.SetText("KFID", "70");
  handed.SetJson(kCountedLinesKey, "[]");
  for (const char* line : {R"({"ID":"11","PJID":"601","DJID":""})", R"({"ID":"12","PJID":"602","DJID":"95"})",
                           R"({"ID":"13","PJID":"603","DJID":""})"})
    handed.PushValue(line, kCountedLinesKey, true);
  const auto stored = [](std::initializer_list<std::pair<const char*, const char*>> parts) {
    RowSet lines;
    for (const auto& [part, warehouse] : parts) {
      Row line;
      line.Set("PJID", part);
      line.Set("KFID", warehouse);
      lines.Append(line);
    }
    return lines;
  };
  std::vector<std::string> holds;
  std::vector<std::string> records;
  AppendStockTakeAdjustment(handed.ToJson(), stored({{"601", "70"}, {"602", "70"}, {"604", "70"}}), holds,
                            records);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0],
            "update kctzmx set DJID = '" + std::string(kInvoiceIdPlaceholder) + "' where ID = '11'");
  EXPECT_EQ(records[1],
            "update kctzmx set DJID = '" + std::string(kInvoiceIdPlaceholder) + "' where ID = '12'");
  ASSERT_EQ(holds.size(), 2u);
  EXPECT_EQ(holds[0], HoldStatement({.table = "kctzmx",
                                     .id = 11,
                                     .shown = {{"DJID", ""}},
                                     .moved_message = std::string(kStockTakeLineAdjustedText),
                                     .gone_message = std::string(kStockTakeLineGoneText)}));
  EXPECT_EQ(holds[1], HoldStatement({.table = "kctzmx",
                                     .id = 12,
                                     .shown = {{"DJID", "95"}},
                                     .moved_message = std::string(kStockTakeLineAdjustedText),
                                     .gone_message = std::string(kStockTakeLineGoneText)}));

  holds.clear();
  records.clear();
  AppendStockTakeAdjustment(handed.ToJson(), stored({{"601", "71"}}), holds, records);
  AppendStockTakeAdjustment(R"({"KFID":"70","PJIDS":",601","SL_601":"-2"})", stored({{"601", "70"}}), holds,
                            records);
  AppendStockTakeAdjustment("not json", stored({{"601", "70"}}), holds, records);
  EXPECT_TRUE(holds.empty());
  EXPECT_TRUE(records.empty());
  // Later documents of the editor start without the counted lines.
  JsonObject later;
  ASSERT_TRUE(later.Parse(GoodsDocumentController::PrefillForLaterDocuments(handed.ToJson())));
  EXPECT_FALSE(later.HasMember(kCountedLinesKey));
  EXPECT_EQ(later.GetValue("KFID"), "70");
}

class StockTakeWindowTest : public testing_support::StockWindowTest {
 protected:
  static void SetUpTestSuite() {
    DeskHostTest::SetUpTestSuite();
    const char* const statements[] = {
        "insert into kfsj (ID, BH, MC, SX1, SX2, XS) values (7601, 'PK1', '盘点一仓', '0', '0', '假'), "
        "(7602, 'PK2', '盘点二仓', '0', '0', '假'), (7603, 'PK3', '旧件仓', '0', '1', '假'), "
        "(7604, 'PK4', '计数仓', '0', '0', '假'), (7606, 'PK6', '调整仓', '0', '0', '假')",
        "insert into ygsj (ID, BH, MC, YWY, XS) values (7650, 'PY1', '盘点员', '真', '假')",
        // A closed stock-take of today in the second warehouse.
        "insert into kctz (BH, RQ, KFID, ZDYGID, SL, PJID) values ('旧盘点', CURDATE(), '7602', '3', '0', '')",
        "insert into pjsj (ID, BH, MC, XH, JHJ, XSJ) values (7700, 'STC0', '门封', 'A0', 1, 2), "
        "(7701, 'STC1', '压缩机', 'A1', 30, 50), (7702, 'STC2', '电容', 'A2', 3, 5), "
        "(7703, 'STC3', '风扇', 'A3', 10, 12)",
        "insert into pjkc (KFID, PJID, Qty, Price) values (7604, 7700, 1, 2), (7604, 7701, 5, 30), "
        "(7604, 7702, 2, 3)",
        // The adjustment: a sales price, only a purchase price, no price at all.
        "insert into pjsj (ID, BH, MC, JHJ, XSJ) values (7711, 'STA1', '阀门', 20, 5), (7712, 'STA2', '铜管', 4, 0), "
        "(7713, 'STA3', '螺丝', 0, 0)",
        "insert into pjkc (KFID, PJID, Qty, Price) values (7606, 7711, 5, 20), (7606, 7712, 2, 4)",
        "insert into kctz (BH, RQ, KFID, ZDYGID, SL, PJID) values ('2026-01-05 10:00:7', CURDATE(), '7606', '0', "
        "'0', '')",
        "insert into kctzmx (BH, KFID, PJID, DWID, DJ, SL, JE, ZDYGID) values ('2026', '7606', '7711', '7711', 5, 3, "
        "-2, '0'), ('2026', '7606', '7712', '7712', 2, 5, 3, '0'), ('2026', '7606', '7713', '7713', 0, 4, 4, '0')",
        // Counted once: P-01 8 of 10, P-02 12 of 10.
        "insert into kfsj (ID, BH, MC, SX1, SX2, XS) values (7608, 'PK8', '复盘仓', '0', '0', '假'), "
        "(7609, 'PK9', '判定仓', '0', '0', '假')",
        "insert into pjsj (ID, BH, MC, JHJ, XSJ) values (7721, 'P-01', '温控器', 6, 9), "
        "(7722, 'P-02', '排水泵', 4, 7)",
        "insert into pjkc (KFID, PJID, Qty, Price) values (7608, 7721, 10, 6), (7608, 7722, 10, 4)",
        "insert into kctz (BH, RQ, KFID, ZDYGID, SL, PJID) values ('2026-01-07 10:00:7', CURDATE(), '7608', "
        "'0', '0', '')",
        "insert into kctzmx (BH, KFID, PJID, DWID, DJ, SL, JE, ZDYGID) values "
        "('2026', '7608', '7721', '7721', 10, 8, -2, '0'), ('2026', '7608', '7722', '7722', 10, 12, 2, '0')",
        // Counted lines of every standing towards an adjustment: none; one whose document stores the part
        // here (9601); one whose document is gone (9602); one whose document no longer holds the part
        // (9601 without 7734); one whose document moved to another warehouse (9603). 7731 is counted twice.
        "insert into pjsj (ID, BH, MC, JHJ, XSJ) values (7731, 'PD1', '甲', 1, 2), (7732, 'PD2', '乙', 1, 2), "
        "(7733, 'PD3', '丙', 1, 3), (7734, 'PD4', '丁', 1, 4), (7735, 'PD5', '戊', 1, 5)",
        "insert into wxsj (ID, KID, NO, BH, SH, KFID) values (9601, '6', 1, 'TZ-P1', '1', '7609'), "
        "(9603, '6', 1, 'TZ-P3', '1', '7610')",
        "insert into wxmx (DJID, KID, PJID, SL, DJ, KFID) values (9601, '6', 7732, -1, 1, '7609'), "
        "(9601, '6', 7733, 1, 1, '7609'), (9603, '6', 7735, 1, 1, '7610')",
        "insert into kctzmx (BH, KFID, PJID, DWID, DJ, SL, JE, ZDYGID, DJID) values "
        "('2026', '7609', '7731', '7731', 2, 5, 3, '0', ''), "
        "('2026', '7609', '7732', '7732', 2, 1, -1, '0', '9601'), "
        "('2026', '7609', '7733', '7733', 2, 3, 1, '0', '9602'), "
        "('2026', '7609', '7734', '7734', 2, 0, -2, '0', '9601'), "
        "('2026', '7609', '7735', '7735', 2, 6, 4, '0', '9603'), "
        "('2026', '7609', '7731', '7731', 2, 9, 7, '0', '')",
    };
    SeedCompanyDatabase({std::begin(statements), std::end(statements)});
  }

  StockTakeWindow& Open() {
    auto* window = new StockTakeWindow();
    window->Show();
    windows_.push_back(window);
    return *window;
  }

  // Options, the warehouse, 确定.
  void StartOn(StockTakeWindow& window, const char* warehouse) {
    ASSERT_TRUE(ui::Click(&window, QStringLiteral("选项按钮4")));
    ASSERT_TRUE(ui::Choose(&window, QStringLiteral("库房组合框"), QString::fromUtf8(warehouse)));
    ASSERT_TRUE(ui::Click(&window, QStringLiteral("确定按钮2")));
  }

  static ui::Grid& GridOf(ui::Window& window) { return *window.Find<ui::Grid>(QStringLiteral("高级表格1")); }
  static QTabWidget& Tabs(StockTakeWindow& window) {
    return *window.Find<QTabWidget>(QStringLiteral("高级选择夹1"));
  }
  // The grid row of the part, -1 when not shown.
  static int RowOf(ui::Grid& grid, const char* part, int id_column = kPartColumn) {
    for (int row = 1; row < grid.RowCount(); ++row) {
      if (grid.Text(row, id_column) == QLatin1String(part)) return row;
    }
    return -1;
  }
  static QString Footer(ui::Window& window) {
    return window.Find<ui::HypertextBox>(QStringLiteral("简单超文本框1"))->Hypertext();
  }
  static bool Enabled(ui::Window& window, const char* name) {
    return window.Find<QWidget>(QString::fromUtf8(name))->isEnabled();
  }

  Row Select(const std::string& sql) { return session_->data_service().SelectRow(sql); }
  int Count(const std::string& sql) {
    return static_cast<int>(LeadingInteger(Select("select count(*) as n from " + sql).Get("n")));
  }
  double Stock(const char* warehouse, const char* part) {
    return LeadingNumber(Select(std::string("select Qty from pjkc where KFID='") + warehouse + "' and PJID='" + part +
                                "'")
                             .Get("Qty"));
  }
};

TEST_F(StockTakeWindowTest, AStartWritesAnOpenHeadAndAnOpenStockTakeIsResumedOrLeftAlone) {
  StockTakeWindow& window = Open();
  EXPECT_FALSE(Enabled(window, "高级选择夹1"));
  EXPECT_FALSE(Enabled(window, "转已盘按钮1"));
  EXPECT_FALSE(Enabled(window, "生成单据按钮2"));
  QComboBox& warehouses = *window.Find<QComboBox>(QStringLiteral("库房组合框"));
  EXPECT_EQ(warehouses.findText(QStringLiteral("旧件仓")), -1) << "only new-part company warehouses are counted";

  dialogs.Message(kAnswerOk, QStringLiteral("请选择库房"));
  ASSERT_TRUE(ui::Click(&window, QStringLiteral("确定按钮2")));

  ASSERT_TRUE(ui::Click(&window, QStringLiteral("选项按钮4")));
  ASSERT_TRUE(ui::Choose(&window, QStringLiteral("库房组合框"), QStringLiteral("盘点一仓")));
  EXPECT_TRUE(Enabled(window, "日期框1"));
  EXPECT_FALSE(Enabled(window, "超级按钮_重新盘点"));
  ASSERT_TRUE(ui::Click(&window, QStringLiteral("确定按钮2")));

  const Row head = Select("select * from kctz where KFID='7601'");
  EXPECT_EQ(head.Get("ZDYGID"), "0");
  EXPECT_EQ(head.Get("SL"), "0");
  EXPECT_EQ(head.Get("PJID"), "");
  EXPECT_EQ(head.Get("ZDYG"), session_->staff_name);
  EXPECT_EQ(head.Get("RQ").substr(0, 10), FormatDateText(LastDateTime(), 0));
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:([0-9]|[1-5][0-9])$"))
                  .match(QString::fromStdString(head.Get("BH")))
                  .hasMatch())
      << head.Get("BH");
  EXPECT_TRUE(Enabled(window, "高级选择夹1"));
  EXPECT_TRUE(window.OnCountedTab());
  EXPECT_TRUE(Enabled(window, "生成单据按钮2"));
  EXPECT_EQ(IniFile(session_->sys_ini_path().string()).Read("盘点仓库", "最后盘点仓库ID"), "7601");

  // A second window finds the open stock-take: the date is locked and 确定 asks.
  StockTakeWindow& again = Open();
  ASSERT_TRUE(ui::Click(&again, QStringLiteral("选项按钮4")));
  EXPECT_EQ(again.Find<QComboBox>(QStringLiteral("库房组合框"))->currentText(), QStringLiteral("盘点一仓"))
      << "the warehouse of the newest stock-take comes first";
  EXPECT_FALSE(Enabled(again, "日期框1"));
  EXPECT_TRUE(Enabled(again, "超级按钮_重新盘点"));
  dialogs.Message(kAnswerNo, QStringLiteral("您是要继续上次盘点吗？"))
      .Message(kAnswerNo, QStringLiteral("请确认是否清除以前的盘点数据"));
  ASSERT_TRUE(ui::Click(&again, QStringLiteral("确定按钮2")));
  EXPECT_EQ(Count("kctz where KFID='7601'"), 1) << "declining the restart begins nothing";
  EXPECT_EQ(Count("kctz where KFID='7601' and ZDYGID='0'"), 1);
  EXPECT_FALSE(Enabled(again, "高级选择夹1"));

  dialogs.Message(kAnswerCancel, QStringLiteral("您是要继续上次盘点吗？"));
  ASSERT_TRUE(ui::Click(&again, QStringLiteral("确定按钮2")));
  dialogs.Message(kAnswerYes, QStringLiteral("您是要继续上次盘点吗？"));
  ASSERT_TRUE(ui::Click(&again, QStringLiteral("确定按钮2")));
  EXPECT_EQ(Count("kctz where KFID='7601'"), 1);
  EXPECT_TRUE(Enabled(again, "高级选择夹1"));
  EXPECT_NE(ui::TextOf(&again, QStringLiteral("标签1"))->indexOf(QStringLiteral("盘点仓库：盘点一仓")), -1);
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(StockTakeWindowTest, AClosedNewestHeadStartsAnewWithoutAsking) {
  StockTakeWindow& window = Open();
  StartOn(window, "盘点二仓");
  EXPECT_EQ(Count("kctz where KFID='7602'"), 2);
  EXPECT_EQ(Select("select ZDYGID from kctz where KFID='7602' order by ID desc").Get("ZDYGID"), "0");
  EXPECT_TRUE(Enabled(window, "高级选择夹1"));
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(StockTakeWindowTest, CountingTicksDifferencesAndMovesEveryTickedRow) {
  StockTakeWindow& window = Open();
  StartOn(window, "计数仓");
  ui::Grid& grid = GridOf(window);
  Tabs(window).setCurrentIndex(0);
  EXPECT_EQ(ui::TextOf(&window, QStringLiteral("转已盘按钮1")), QStringLiteral("未盘转已盘"));
  ASSERT_TRUE(ui::Type(&window, QStringLiteral("编辑框1"), QStringLiteral("STC")));
  ui::PressKey(window.Find<QLineEdit>(QStringLiteral("编辑框1")), Qt::Key_Return);
  ASSERT_EQ(grid.RowCount(), 5);
  for (int row = 1; row <= 4; ++row) {
    EXPECT_EQ(grid.Text(row, kPartColumn), QString::number(7699 + row)) << row;
  }
  EXPECT_EQ(grid.Text(2, 6), QStringLiteral("5"));
  EXPECT_EQ(grid.Text(2, 5), QStringLiteral("30"));
  EXPECT_TRUE(grid.IsReadOnly(2, 6));
  EXPECT_FALSE(grid.IsReadOnly(2, 7));

  // Book 5, counted 3.
  ASSERT_TRUE(ui::EditCell(grid, 2, 7, QStringLiteral("3")));
  EXPECT_EQ(grid.Text(2, 8), QStringLiteral("-2"));
  EXPECT_TRUE(grid.IsChecked(2, 9));
  // Ticked, then counted back to the book quantity: the balloon says so and the tick stays.
  ASSERT_TRUE(ui::EditCell(grid, 3, 7, QStringLiteral("4")));
  ASSERT_TRUE(ui::EditCell(grid, 3, 7, QStringLiteral("2")));
  EXPECT_EQ(grid.Text(3, 8), QStringLiteral("0"));
  EXPECT_TRUE(grid.IsChecked(3, 9));
  auto* balloon = window.Find<ui::BalloonTip>(QStringLiteral("汽球提示框1"));
  EXPECT_TRUE(balloon->isVisible());
  EXPECT_NE(balloon->Box()->Hypertext().indexOf(QStringLiteral("您输入的信息无需调整")), -1);
  // No stock row: the difference is the counted quantity.
  dialogs.Message(kAnswerOk, QStringLiteral("无调整数据！"));
  ASSERT_TRUE(ui::ClickCell(grid, 4, 9));
  EXPECT_FALSE(grid.IsChecked(4, 9)) << "a row without a difference is not ticked";
  ASSERT_TRUE(ui::EditCell(grid, 4, 7, QStringLiteral("6")));
  EXPECT_EQ(grid.Text(4, 8), QStringLiteral("6"));
  // Counted as booked and never ticked: stays behind.
  ASSERT_TRUE(ui::EditCell(grid, 1, 7, QStringLiteral("1")));
  EXPECT_FALSE(grid.IsChecked(1, 9));

  dialogs.Message(kAnswerNo, QStringLiteral("确定进行盘点吗？"));
  ASSERT_TRUE(ui::Click(&window, QStringLiteral("转已盘按钮1")));
  EXPECT_EQ(grid.RowCount(), 5);
  EXPECT_NE(Footer(window).indexOf(QStringLiteral("共[4]条记录")), -1) << Footer(window).toStdString();
  dialogs.Message(kAnswerYes, QStringLiteral("确定进行盘点吗？"));
  ASSERT_TRUE(ui::Click(&window, QStringLiteral("转已盘按钮1")));
  ASSERT_EQ(grid.RowCount(), 2) << "rows 2, 3 and 4 moved, each moving up into the place of the one before";
  EXPECT_EQ(grid.Text(1, kPartColumn), QStringLiteral("7700"));
  EXPECT_NE(Footer(window).indexOf(QStringLiteral("共[1]条记录")), -1) << "the footer follows its grid";

  const std::string year = FormatDateText(LastDateTime(), 0).substr(0, 4);
  const struct {
    const char* part;
    const char* book;
    const char* counted;
    const char* difference;
  } lines[] = {{"7701", "5", "3", "-2"}, {"7702", "2", "2", "0"}, {"7703", "0", "6", "6"}};
  for (const auto& line : lines) {
    const Row stored = Select(std::string("select * from kctzmx where KFID='7604' and PJID='") + line.part + "'");
    EXPECT_EQ(stored.Get("DJ"), line.book) << line.part;
    EXPECT_EQ(stored.Get("SL"), line.counted) << line.part;
    EXPECT_EQ(stored.Get("JE"), line.difference) << line.part;
    EXPECT_EQ(stored.Get("DWID"), line.part);
    EXPECT_EQ(stored.Get("BH"), year);
    EXPECT_EQ(stored.Get("ZDYGID"), "0");
  }

  dialogs.Message(kAnswerYes, QStringLiteral("确定进行盘点吗？"))
      .Message(kAnswerOk, QStringLiteral("请把需要转换的数据设置为选中状态！"));
  ASSERT_TRUE(ui::Click(&window, QStringLiteral("转已盘按钮1")));

  // The counted tab ignores the search and works out the differences; the not-counted tab no longer
  // lists the counted parts.
  Tabs(window).setCurrentIndex(1);
  EXPECT_EQ(ui::TextOf(&window, QStringLiteral("转已盘按钮1")), QStringLiteral("已盘删除"));
  ASSERT_EQ(grid.RowCount(), 4);
  const int loss = RowOf(grid, "7701");
  ASSERT_GT(loss, 0);
  EXPECT_EQ(grid.Text(loss, 8), QStringLiteral("-2"));
  EXPECT_EQ(grid.Text(loss, 5), QString());
  EXPECT_TRUE(grid.IsReadOnly(loss, 7));

  // 已盘删除 takes the part's counted line out: it is to be counted again.
  const int unchanged = RowOf(grid, "7702");
  grid.SetCurrentCell(unchanged, 1);
  dialogs.Message(kAnswerYes, QStringLiteral("确定删除已盘点数据吗？"));
  ASSERT_TRUE(ui::Click(&window, QStringLiteral("转已盘按钮1")));
  EXPECT_EQ(grid.RowCount(), 3);
  EXPECT_NE(Footer(window).indexOf(QStringLiteral("共[2]条记录")), -1) << Footer(window).toStdString();
  EXPECT_EQ(Count("kctzmx where KFID='7604' and PJID='7702'"), 0);
  Tabs(window).setCurrentIndex(0);
  EXPECT_GT(RowOf(grid, "7702"), 0);
  EXPECT_EQ(RowOf(grid, "7701"), -1);

  // 重新盘点 closes the head and drops the lines; nothing is counted until the next start.
  ASSERT_TRUE(ui::Click(&window, QStringLiteral("选项按钮4")));
  dialogs.Message(kAnswerYes, QStringLiteral("请确认是否清除以前的盘点数据"));
  ASSERT_TRUE(ui::Click(&window, QStringLiteral("超级按钮_重新盘点")));
  EXPECT_EQ(Select("select ZDYGID from kctz where KFID='7604'").Get("ZDYGID"), "3");
  EXPECT_EQ(Count("kctzmx where KFID='7604'"), 0);
  EXPECT_EQ(window.Find<QComboBox>(QStringLiteral("库房组合框"))->currentIndex(), -1);
  EXPECT_FALSE(Enabled(window, "高级选择夹1"));
  EXPECT_FALSE(Enabled(window, "转已盘按钮1"));
  EXPECT_EQ(IniFile(session_->sys_ini_path().string()).Read("盘点仓库", "最后盘点仓库ID"), "");
  EXPECT_EQ(dialogs.Pending(), 0);
}

// Two desks count one warehouse: a counted line another desk counted anew is not taken out from what
// this desk shows, a restart after another desk counted a line, or restarted and began a new
// stock-take, leaves that alone; each refusal tells the operator and stores nothing. This desk's own
// steps go through.
TEST_F(StockTakeWindowTest, ALineOrStockTakeAnotherDeskMovedOnMeanwhileIsNotTakenOutOrRestarted) {
  ASSERT_TRUE(
      RunSql("insert into kfsj (ID, BH, MC, SX1, SX2, XS) values (7607, 'PK7', '两处仓', '0', '0', '假')"));
  ASSERT_TRUE(
      RunSql("insert into kctz (BH, RQ, KFID, ZDYGID, SL, PJID) values ('2026-01-06 10:00:7', CURDATE(), "
             "'7607', '0', '0', '')"));
  ASSERT_TRUE(
      RunSql("insert into kctzmx (BH, KFID, PJID, DWID, DJ, SL, JE, ZDYGID) values ('2026', '7607', "
             "'7701', '7701', 0, 3, 3, '0'), ('2026', '7607', '7702', '7702', 0, 2, 2, '0')"));
  StockTakeWindow& window = Open();
  dialogs.Message(kAnswerYes, QStringLiteral("您是要继续上次盘点吗？"));
  StartOn(window, "两处仓");
  Tabs(window).setCurrentIndex(1);
  ui::Grid& grid = GridOf(window);
  ASSERT_EQ(grid.RowCount(), 3);

  // The other desk takes 7701's line out and counts it again as 4.
  ASSERT_TRUE(RunSql("update kctzmx set SL = 4, JE = 4 where KFID = '7607' and PJID = '7701'"));
  grid.SetCurrentCell(RowOf(grid, "7701"), 1);
  const QString moved = QString::fromUtf8(kStockTakeMovedText.data(), kStockTakeMovedText.size());
  dialogs.Message(kAnswerYes, QStringLiteral("确定删除已盘点数据吗？")).Message(kAnswerOk, moved);
  ASSERT_TRUE(ui::Click(&window, QStringLiteral("转已盘按钮1")));
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(Value("select SL as v from kctzmx where KFID='7607' and PJID='7701'"), "4");
  ASSERT_GT(RowOf(grid, "7701"), 0);
  EXPECT_EQ(grid.Text(RowOf(grid, "7701"), 7), QStringLiteral("4")) << "shown as stored after the refusal";
  // Taken out as shown now, it goes.
  grid.SetCurrentCell(RowOf(grid, "7701"), 1);
  dialogs.Message(kAnswerYes, QStringLiteral("确定删除已盘点数据吗？"));
  ASSERT_TRUE(ui::Click(&window, QStringLiteral("转已盘按钮1")));
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(Value("select count(*) as v from kctzmx where KFID='7607'"), "1");

  // With the options shown here, the other desk counts a line into the same stock-take: this desk's
  // restart would drop a line it never showed, and is refused.
  ASSERT_TRUE(ui::Click(&window, QStringLiteral("选项按钮4")));
  ASSERT_TRUE(
      RunSql("insert into kctzmx (BH, KFID, PJID, DWID, DJ, SL, JE, ZDYGID) values ('2026', '7607', "
             "'7700', '7700', 0, 6, 6, '0')"));
  dialogs.Message(kAnswerYes, QStringLiteral("请确认是否清除以前的盘点数据")).Message(kAnswerOk, moved);
  ASSERT_TRUE(ui::Click(&window, QStringLiteral("超级按钮_重新盘点")));
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(Value("select count(*) as v from kctz where KFID='7607' and ZDYGID='0'"), "1");
  EXPECT_EQ(Value("select group_concat(concat(PJID, ':', SL + 0) order by PJID) as v from kctzmx where "
                  "KFID='7607'"),
            "7700:6,7702:2");

  // With the options shown here, the other desk restarts, begins anew and counts a line; this desk's
  // restart is refused.
  ASSERT_TRUE(ui::Click(&window, QStringLiteral("选项按钮4")));
  ASSERT_TRUE(RunSql("update kctz set ZDYGID = '3' where KFID = '7607'"));
  ASSERT_TRUE(RunSql("delete from kctzmx where KFID = '7607'"));
  ASSERT_TRUE(
      RunSql("insert into kctz (BH, RQ, KFID, ZDYGID, SL, PJID) values ('2026-01-06 11:00:7', CURDATE(), "
             "'7607', '0', '0', '')"));
  ASSERT_TRUE(
      RunSql("insert into kctzmx (BH, KFID, PJID, DWID, DJ, SL, JE, ZDYGID) values ('2026', '7607', "
             "'7700', '7700', 0, 9, 9, '0')"));
  dialogs.Message(kAnswerYes, QStringLiteral("请确认是否清除以前的盘点数据")).Message(kAnswerOk, moved);
  ASSERT_TRUE(ui::Click(&window, QStringLiteral("超级按钮_重新盘点")));
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(Value("select count(*) as v from kctz where KFID='7607' and ZDYGID='0'"), "1");
  EXPECT_EQ(Value("select SL as v from kctzmx where KFID='7607' and PJID='7700'"), "9");

  // Chosen again, the warehouse shows the new stock-take, and its restart goes through.
  ASSERT_TRUE(ui::Choose(&window, QStringLiteral("库房组合框"), QStringLiteral("盘点一仓")));
  ASSERT_TRUE(ui::Choose(&window, QStringLiteral("库房组合框"), QStringLiteral("两处仓")));
  dialogs.Message(kAnswerYes, QStringLiteral("请确认是否清除以前的盘点数据"));
  ASSERT_TRUE(ui::Click(&window, QStringLiteral("超级按钮_重新盘点")));
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(Value("select count(*) as v from kctz where KFID='7607' and ZDYGID='0'"), "0");
  EXPECT_EQ(Value("select count(*) as v from kctzmx where KFID='7607'"), "0");
}

// A count that is no number is refused naming its row before any ticked line moves; read as a whole, a
// count with blanks moves with the other ticked lines.
TEST_F(StockTakeWindowTest, ACountThatIsNoNumberIsRefusedBeforeAnyTickedLineMoves) {
  MysqlConnection db;
  ASSERT_TRUE(host_->Connect(db));
  for (const char* sql : {"insert into kfsj (ID, BH, MC, SX1, SX2, XS) values (7607, 'PK7', '核对仓', '0', '0', '假')",
                          "insert into pjkc (KFID, PJID, Qty, Price) values (7607, 7701, 5, 30)"})
    ASSERT_TRUE(db.Execute(sql)) << sql << ": " << db.error();
  StockTakeWindow& window = Open();
  StartOn(window, "核对仓");
  ui::Grid& grid = GridOf(window);
  Tabs(window).setCurrentIndex(0);
  ASSERT_TRUE(ui::Type(&window, QStringLiteral("编辑框1"), QStringLiteral("STC")));
  ui::PressKey(window.Find<QLineEdit>(QStringLiteral("编辑框1")), Qt::Key_Return);
  const int counted = RowOf(grid, "7701");
  const int other = RowOf(grid, "7703");
  ASSERT_GT(counted, 0);
  ASSERT_GT(other, 0);
  ASSERT_TRUE(ui::EditCell(grid, other, 7, QStringLiteral("6")));
  // A count that is no number shows no difference and ticks nothing; its cell is marked.
  const int fresh = RowOf(grid, "7702");
  ASSERT_GT(fresh, 0);
  ASSERT_TRUE(ui::EditCell(grid, fresh, 7, QStringLiteral("abc12")));
  EXPECT_EQ(grid.Text(fresh, 8), QString());
  EXPECT_FALSE(grid.IsChecked(fresh, 9));
  EXPECT_TRUE(grid.Cell(fresh, 7).back_color.isValid());
  // Counted 4 of 5 it is ticked; a count typed over it that is no number keeps the tick and is refused.
  ASSERT_TRUE(ui::EditCell(grid, counted, 7, QStringLiteral("4")));
  ASSERT_TRUE(grid.IsChecked(counted, 9));
  EXPECT_FALSE(grid.Cell(counted, 7).back_color.isValid());
  std::vector<const char*> refused(testing_support::kRefusedNumberTexts.begin(),
                                   testing_support::kRefusedNumberTexts.end());
  refused.push_back("abc12");
  for (const char* typed : refused) {
    ASSERT_TRUE(ui::EditCell(grid, counted, 7, QString::fromUtf8(typed)));
    EXPECT_EQ(grid.Text(counted, 8), QString()) << typed;
    EXPECT_TRUE(grid.Cell(counted, 7).back_color.isValid()) << typed;
    ASSERT_TRUE(grid.IsChecked(counted, 9)) << typed;
    dialogs.Message(kAnswerOk, QString::fromStdString("第" + std::to_string(counted) + "行：盘点数量要为数字！"));
    ASSERT_TRUE(ui::Click(&window, QStringLiteral("转已盘按钮1")));
    EXPECT_EQ(dialogs.Pending(), 0) << typed;
    EXPECT_EQ(Count("kctzmx where KFID='7607'"), 0) << typed;
  }

  // Typed in full width with a full-width blank, the count is stored as the number its check read.
  ASSERT_TRUE(ui::EditCell(grid, counted, 7, QStringLiteral("　３")));
  EXPECT_EQ(grid.Text(counted, 8), QStringLiteral("-2"));
  EXPECT_FALSE(grid.Cell(counted, 7).back_color.isValid());
  dialogs.Message(kAnswerYes, QStringLiteral("确定进行盘点吗？"));
  ASSERT_TRUE(ui::Click(&window, QStringLiteral("转已盘按钮1")));
  EXPECT_EQ(dialogs.Pending(), 0);
  const Row line = Select("select concat_ws('/', SL, JE) as v from kctzmx where KFID='7607' and PJID='7701'");
  EXPECT_EQ(line.Get("v"), "3/-2");
  EXPECT_EQ(Count("kctzmx where KFID='7607' and PJID='7703'"), 1);
}

TEST_F(StockTakeWindowTest, TheAdjustmentDocumentTakesTheSignedDifferencesAndMovesStockWithItsFirstSaveOnly) {
  StockTakeWindow& window = Open();
  dialogs.Message(kAnswerYes, QStringLiteral("您是要继续上次盘点吗？"));
  StartOn(window, "调整仓");
  ASSERT_EQ(GridOf(window).RowCount(), 4);

  // A close that arrives while the document is being generated is refused.
  QTimer::singleShot(0, &window, [&window] { window.close(); });
  ASSERT_TRUE(ui::Click(&window, QStringLiteral("生成单据按钮2")));
  EXPECT_TRUE(window.isVisible());
  auto* editor = static_cast<GoodsDocumentWindow*>(window.AdjustmentEditor());
  ASSERT_NE(editor, nullptr);
  windows_.push_back(editor);
  EXPECT_TRUE(editor->isVisible());
  EXPECT_EQ(editor->HeadPanel().GetFieldValue(editor->HeadPanel().FindField("KFID")), "调整仓");
  // A purchase opened from the menu while the adjustment stays open starts without its lines.
  SetWindowParam(kGoodsKindParam, "2");
  SetWindowParam(kGoodsIdParam, "");
  auto* purchase = new GoodsDocumentWindow();
  purchase->Show();
  windows_.push_back(purchase);
  EXPECT_EQ(purchase->Find<ui::Grid>(QStringLiteral("高级表格配件"))->RowCount(), 2);
  EXPECT_EQ(purchase->StoredLines().GetCount(), 0);

  ui::Grid& lines = *editor->Find<ui::Grid>(QStringLiteral("高级表格配件"));
  auto column = [&lines](const QString& caption) {
    for (int c = 0; c < lines.ColumnCount(); ++c) {
      if (lines.Text(0, c) == caption) return c;
    }
    return -1;
  };
  const int quantity = column(QStringLiteral("数量"));
  const int price = column(QStringLiteral("单价"));
  const int code = column(QStringLiteral("编号"));
  ASSERT_GT(quantity, 0);
  ASSERT_GT(price, 0);
  const struct {
    const char* part;
    const char* code;
    double quantity;
    double price;
  } expected[] = {{"7711", "STA1", -2, 5}, {"7712", "STA2", 3, 4}, {"7713", "STA3", 4, 1}};
  for (const auto& line : expected) {
    const int row = RowOf(lines, line.part, lines.ColumnCount() - 1);
    ASSERT_GT(row, 0) << line.part;
    EXPECT_EQ(LeadingNumber(lines.Text(row, quantity).toStdString()), line.quantity) << line.part;
    EXPECT_EQ(LeadingNumber(lines.Text(row, price).toStdString()), line.price) << line.part;
    if (code > 0) EXPECT_EQ(lines.Text(row, code), QLatin1String(line.code));
  }

  FieldPanel& head = editor->HeadPanel();
  const int salesman = head.FindField("YGID");
  const auto name_salesman = [&head, salesman] {
    if (salesman <= 0) return;
    head.SetFieldData(salesman, "7650");
    head.SetFieldValue(salesman, "盘点员");
  };
  name_salesman();
  // Generating leaves the stock-take open; saving the document moves the stock both ways.
  EXPECT_EQ(Count("kctz where KFID='7606' and ZDYGID='0'"), 1);
  EXPECT_EQ(Count("kctzmx where KFID='7606'"), 3);
  ui::Button* save = nullptr;
  for (ui::Button* button : editor->findChildren<ui::Button*>()) {
    if (ui::Tag(button) == QLatin1String("save")) save = button;
  }
  ASSERT_NE(save, nullptr);
  save->click();
  const std::string adjustment = editor->DocumentId();
  ASSERT_GT(LeadingInteger(adjustment), 0);
  EXPECT_EQ(Stock("7606", "7711"), 3);
  EXPECT_EQ(Stock("7606", "7712"), 5);
  EXPECT_EQ(Stock("7606", "7713"), 4);

  // The counted lines fill the first document only: a new one keeps the warehouse and starts empty,
  // and saving it (or saving and starting another) moves nothing again.
  editor->OnToolbarCommand(QStringLiteral("xz"));
  EXPECT_EQ(lines.RowCount(), 2) << "the title row and one empty row";
  EXPECT_EQ(head.GetFieldValue(head.FindField("KFID")), "调整仓");
  EXPECT_EQ(head.GetFieldData(head.FindField("KFID")), "7606");
  name_salesman();
  editor->SaveAndNew();
  EXPECT_EQ(lines.RowCount(), 2);
  name_salesman();
  editor->OnToolbarCommand(QStringLiteral("save"));
  EXPECT_EQ(lines.RowCount(), 2);
  EXPECT_EQ(Stock("7606", "7711"), 3);
  EXPECT_EQ(Stock("7606", "7712"), 5);
  EXPECT_EQ(Stock("7606", "7713"), 4);
  EXPECT_EQ(Count("wxmx where KID='6' and KFID='7606'"), 3) << "the adjustment's own three lines";
  EXPECT_EQ(dialogs.Pending(), 0);
}

// A counted line is adjusted while a stored adjustment holds a line of its part in its warehouse: those
// are left out of the next hand-over; a line whose document is gone, no longer holds the part or moved to
// another warehouse is handed again. Every counted line of a part goes with it; its first gives the
// difference.
TEST_F(StockTakeWindowTest, AnAdjustmentIsHandedOnlyTheCountedLinesNoStoredAdjustmentTook) {
  DocumentService documents(session_->data_client());
  StockTakeController controller(session_->data_service(), documents);
  std::string prefill;
  ASSERT_EQ(controller.AdjustmentPrefill({"7735", "7731", "7732", "7733", "7734"}, "7609", prefill), "");
  JsonObject handed;
  ASSERT_TRUE(handed.Parse(prefill)) << prefill;
  EXPECT_EQ(handed.GetValue("KFID"), "7609");
  EXPECT_EQ(handed.GetValue("PJIDS"), ",7735,7731,7733,7734");
  const struct {
    const char* part;
    const char* difference;
    const char* price;
  } handed_parts[] = {{"7731", "3", "2"}, {"7733", "1", "3"}, {"7734", "-2", "4"}, {"7735", "4", "5"}};
  for (const auto& part : handed_parts) {
    EXPECT_EQ(handed.GetValue(std::string("SL_") + part.part), part.difference) << part.part;
    EXPECT_EQ(handed.GetValue(std::string("DJ_") + part.part), part.price) << part.part;
  }
  EXPECT_FALSE(handed.HasMember("SL_7732"));
  std::string lines;
  for (int i = 0; i < handed.GetArrayLength(kCountedLinesKey); ++i) {
    const JsonObject line = handed.GetElementObject(i, kCountedLinesKey);
    lines += (lines.empty() ? "" : ",") + line.GetValue("PJID") + ":" + line.GetValue("DJID") + ":" +
             line.GetValue("ID");
  }
  EXPECT_EQ(lines,
            Value("select group_concat(concat(PJID, ':', DJID, ':', ID) order by field(PJID, '7735', "
                  "'7731', '7733', '7734'), ID) as v from kctzmx where KFID = '7609' and PJID <> '7732'"));
  EXPECT_TRUE(lines.starts_with("7735:9603:")) << lines;
  EXPECT_NE(lines.find(",7734:9601:"), std::string::npos) << lines;

  // Only the adjusted line in view: nothing is handed, and the operator is told why.
  EXPECT_EQ(controller.AdjustmentPrefill({"7732"}, "7609", prefill), kStockTakeAllAdjustedText);
  ASSERT_TRUE(handed.Parse(prefill));
  EXPECT_FALSE(handed.HasMember("PJIDS"));
}

// One stock-take of P-01 (8 of 10) and P-02 (12 of 10) resumed after its adjustment was saved and
// audited: a second 生成盘点调整单 is told that every line was adjusted and moves nothing; an adjustment
// another desk generated before the first was saved is refused. Un-audited, the adjustment still holds
// the lines; deleted, it gives them back, and they are adjusted once more. A part taken out of the
// counted table and counted again is counted against the stock now and adjusted by that difference.
TEST_F(StockTakeWindowTest, ACountedLineIsAdjustedOnceUntilItsAdjustmentIsDeleted) {
  const auto stock = [this] {
    return Value(
        "select group_concat(concat(PJID, ':', Qty + 0) order by PJID) as v from pjkc where KFID='7608'");
  };
  const auto adjustments = [this] { return Count("wxsj where KID='6' and KFID='7608'"); };
  const auto recorded = [this] {
    return Value(
        "select group_concat(concat(PJID, ':', DJID) order by PJID) as v from kctzmx where KFID='7608'");
  };
  // Saves the adjustment open in `editor` under the salesman; answers its ID.
  const auto save = [](GoodsDocumentWindow& editor) {
    FieldPanel& head = editor.HeadPanel();
    if (const int salesman = head.FindField("YGID"); salesman > 0) {
      head.SetFieldData(salesman, "7650");
      head.SetFieldValue(salesman, "盘点员");
    }
    editor.OnToolbarCommand(QStringLiteral("save"));
    return editor.DocumentId();
  };
  const auto editor_lines = [](GoodsDocumentWindow& editor) {
    ui::Grid& grid = *editor.Find<ui::Grid>(QStringLiteral("高级表格配件"));
    int quantity = -1;
    for (int c = 0; c < grid.ColumnCount(); ++c) {
      if (grid.Text(0, c) == QStringLiteral("数量")) quantity = c;
    }
    std::string shown;
    for (int row = 1; row < grid.RowCount() && quantity > 0; ++row) {
      const QString part = grid.Text(row, grid.ColumnCount() - 1);
      if (part.isEmpty()) continue;
      shown += (shown.empty() ? "" : ",") + part.toStdString() + ":" + grid.Text(row, quantity).toStdString();
    }
    return shown;
  };

  // A second desk generates from the same lines before this desk saves.
  DocumentService documents(session_->data_client());
  StockTakeController other_desk(session_->data_service(), documents);
  std::string earlier;
  ASSERT_EQ(other_desk.AdjustmentPrefill({"7721", "7722"}, "7608", earlier), "");

  StockTakeWindow& window = Open();
  dialogs.Message(kAnswerYes, QStringLiteral("您是要继续上次盘点吗？"));
  StartOn(window, "复盘仓");
  ASSERT_EQ(GridOf(window).RowCount(), 3);
  ASSERT_TRUE(ui::Click(&window, QStringLiteral("生成单据按钮2")));
  auto* first = static_cast<GoodsDocumentWindow*>(window.AdjustmentEditor());
  ASSERT_NE(first, nullptr);
  windows_.push_back(first);
  EXPECT_EQ(editor_lines(*first), "7721:-2,7722:2");
  const std::string adjustment = save(*first);
  ASSERT_GT(LeadingInteger(adjustment), 0);
  EXPECT_EQ(stock(), "7721:8,7722:12");
  EXPECT_EQ(recorded(), "7721:" + adjustment + ",7722:" + adjustment);
  first->OnToolbarCommand(QStringLiteral("sh"));
  EXPECT_EQ(Value("select SH as v from wxsj where ID = " + adjustment), "3");
  first->Destroy();

  // The stock-take stays open; resumed, it shows both counts, and hands nothing again.
  EXPECT_EQ(Count("kctz where KFID='7608' and ZDYGID='0'"), 1);
  StockTakeWindow& resumed = Open();
  dialogs.Message(kAnswerYes, QStringLiteral("您是要继续上次盘点吗？"));
  StartOn(resumed, "复盘仓");
  ASSERT_EQ(GridOf(resumed).RowCount(), 3);
  const QString all_adjusted =
      QString::fromUtf8(kStockTakeAllAdjustedText.data(), kStockTakeAllAdjustedText.size());
  dialogs.Message(kAnswerOk, all_adjusted);
  ASSERT_TRUE(ui::Click(&resumed, QStringLiteral("生成单据按钮2")));
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(resumed.AdjustmentEditor(), nullptr) << "no second adjustment opens";
  EXPECT_EQ(adjustments(), 1);
  EXPECT_EQ(stock(), "7721:8,7722:12");

  // The other desk's adjustment, generated before the first was saved, is refused whole.
  SetWindowParam(kGoodsKindParam, "6");
  SetWindowParam(kGoodsIdParam, "");
  SetWindowParam(kGoodsPrefillParam, earlier);
  auto* late = new GoodsDocumentWindow();
  late->Show();
  windows_.push_back(late);
  EXPECT_EQ(editor_lines(*late), "7721:-2,7722:2");
  const QString refused =
      QString::fromUtf8(kStockTakeLineAdjustedText.data(), kStockTakeLineAdjustedText.size());
  dialogs.Message(kAnswerOk, refused);
  EXPECT_EQ(save(*late), "");
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(adjustments(), 1);
  EXPECT_EQ(stock(), "7721:8,7722:12");
  late->Destroy();

  // Un-audited, the adjustment still stands in the stock: the lines stay adjusted.
  ASSERT_EQ(UnauditDocument(documents, adjustment, true), "");
  dialogs.Message(kAnswerOk, all_adjusted);
  ASSERT_TRUE(ui::Click(&resumed, QStringLiteral("生成单据按钮2")));
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(stock(), "7721:8,7722:12");

  // Deleted, it gives the stock and the lines back; they are adjusted once more.
  std::vector<std::string> statements;
  ASSERT_EQ(DeleteDocument(documents, adjustment, statements), "");
  EXPECT_EQ(stock(), "7721:10,7722:10");
  ASSERT_TRUE(ui::Click(&resumed, QStringLiteral("生成单据按钮2")));
  auto* again = static_cast<GoodsDocumentWindow*>(resumed.AdjustmentEditor());
  ASSERT_NE(again, nullptr);
  windows_.push_back(again);
  EXPECT_EQ(editor_lines(*again), "7721:-2,7722:2");
  const std::string second = save(*again);
  ASSERT_GT(LeadingInteger(second), 0);
  EXPECT_EQ(stock(), "7721:8,7722:12");
  EXPECT_EQ(recorded(), "7721:" + second + ",7722:" + second);
  again->Destroy();

  // P-01 taken out and counted again, 7 against the 8 in stock now: adjusted by −1, P-02 left as it is.
  ui::Grid& grid = GridOf(resumed);
  grid.SetCurrentCell(RowOf(grid, "7721"), 1);
  dialogs.Message(kAnswerYes, QStringLiteral("确定删除已盘点数据吗？"));
  ASSERT_TRUE(ui::Click(&resumed, QStringLiteral("转已盘按钮1")));
  Tabs(resumed).setCurrentIndex(0);
  ASSERT_TRUE(ui::Type(&resumed, QStringLiteral("编辑框1"), QStringLiteral("P-01")));
  ui::PressKey(resumed.Find<QLineEdit>(QStringLiteral("编辑框1")), Qt::Key_Return);
  const int recount = RowOf(grid, "7721");
  ASSERT_GT(recount, 0);
  EXPECT_EQ(grid.Text(recount, 6), QStringLiteral("8"));
  ASSERT_TRUE(ui::EditCell(grid, recount, 7, QStringLiteral("7")));
  dialogs.Message(kAnswerYes, QStringLiteral("确定进行盘点吗？"));
  ASSERT_TRUE(ui::Click(&resumed, QStringLiteral("转已盘按钮1")));
  Tabs(resumed).setCurrentIndex(1);
  ASSERT_EQ(grid.RowCount(), 3);
  ASSERT_TRUE(ui::Click(&resumed, QStringLiteral("生成单据按钮2")));
  auto* recounted = static_cast<GoodsDocumentWindow*>(resumed.AdjustmentEditor());
  ASSERT_NE(recounted, nullptr);
  windows_.push_back(recounted);
  EXPECT_EQ(editor_lines(*recounted), "7721:-1");
  const std::string third = save(*recounted);
  ASSERT_GT(LeadingInteger(third), 0);
  EXPECT_EQ(stock(), "7721:7,7722:12");
  EXPECT_EQ(recorded(), "7721:" + third + ",7722:" + second);
  EXPECT_EQ(dialogs.Pending(), 0);
}

}  // namespace
}  // namespace vz
