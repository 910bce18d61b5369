// The commission entry list on a real X server (Xvfb), driven by clicks and keys through XTEST as an
// operator's mouse and keyboard drive it: an amount typed over a cell and left with Enter or Tab is
// written to the order, and typed text that is no amount, or an amount for a settled order, is refused
// with its message, writes nothing, and the cell shows the stored figure again.
#include <QPointer>

#include "client/shell/module_registry.h"
#include "client/shell/testing/desk_display.h"
#include "client/workorders/commission_entry_controller.h"
#include "client/workorders/commission_entry_window.h"
#include "client/workorders/testing/order_rows.h"
#include "client/workorders/work_order_window.h"
#include "common/ini_file.h"
#include "common/text.h"
#include "platform/ui/grid.h"
#include "platform/ui/qt_strings.h"

namespace vz {
namespace {

using testing_support::XDisplay;

class CommissionEntryKeysTest : public testing_support::DeskDisplayTest {
 protected:
  static void SetUpTestSuite() {
    DeskDisplayTest::SetUpTestSuite();
    SeedCompanyDatabase({
        "insert into sysinfo (ID, BH, MC, SZ) values (4401, 'rp_templet_setting', '提成表', "
        "'{n:\"提成表\",H:{BH:{c:\"单号\",w:90},WXYXM:{c:\"维修员\",w:100},WXYTC:{c:\"维修员提成\",w:80},"
        "KF:{c:\"服务进度\",w:120},HJJE:{c:\"合计金额\",w:80},WXYQTTC:{c:\"其它提成\",w:80}}}')",
        // Open, with amounts, settled, audited; taken in today.
        "insert into wxsj (ID, KID, BH, ZH, SH, JSID, HHZT, WXYXM, WXYTC, WXYQTTC, HJJE) values "
        "(4601, '1', 'WX4601', '0', '1', '', '在修', '张工 李工', '', '', 100), "
        "(4602, '1', 'WX4602', '0', '1', '', '在修', '王工', '8', '2', 50), "
        "(4603, '1', 'WX4603', '0', '1', '31', '已完工', '王工', '40', '', 80), "
        "(4604, '1', 'WX4604', '0', '3', '', '已完工', '王工', '', '', 90), "
        // The wage sheet that settled 4603.
        "(31, '39', '202401', '0', '3', '', '', '', '', '', 0)",
        "update wxsj set RQ = date_format(now(), '%Y-%m-%d %H:%i') where ID between 4601 and 4604",
        "insert into wxyg (DJID, YGID, WXYTC, WXYQTTC) values ('4601', '1', '', ''), ('4601', '2', '', ''), "
        "('4602', '1', '8', '2'), ('4603', '1', '40', ''), ('4604', '1', '', '')",
    });
  }

  void SetUp() override {
    DeskDisplayTest::SetUp();
    if (HasFatalFailure()) return;
    RegisterWorkOrderWindows();
    MysqlConnection db;
    // Every order status listed.
    ASSERT_TRUE(host_->Connect(db) && db.Execute("update ztk set XZ = '假'")) << db.error();
    ASSERT_TRUE(IniFile(session_->sys_ini_path().string()).Write("列调整模板", "维修模板3", "提成表"));
    window_ = new CommissionEntryWindow();
    window_->Show();
    ASSERT_TRUE(XDisplay::Present(*window_)) << "the commission list never became active on the display";
  }

  void TearDown() override {
    if (window_ && !window_->IsFinished()) window_->Destroy();
    DeskDisplayTest::TearDown();
  }

  ui::Grid& Grid() { return *window_->Find<ui::Grid>(QStringLiteral("高级表格1")); }
  int RowOf(const char* id) { return testing_support::OrderRow(Grid(), id); }
  // A click on the order's cell of the column, as the operator picks it, then the typed keys; true when
  // the cell's editor opened and the last key (Enter or Tab) closed it.
  bool TypeIntoCell(const char* id, std::string_view key, const std::string& typed) {
    ui::Grid& grid = Grid();
    const int row = RowOf(id), column = window_->ColumnOf(key);
    if (row < 1 || column < 1) {
      ADD_FAILURE() << "no cell of order " << id << " in column " << key;
      return false;
    }
    const QModelIndex index = grid.model()->index(row - grid.TitleRows(), column);
    grid.scrollTo(index);
    display_->Click(grid.viewport(), grid.visualRect(index).center());
    EXPECT_EQ(grid.CurrentRow(), row);
    EXPECT_EQ(grid.CurrentColumn(), column);
    display_->Type(typed.substr(0, typed.size() - 1));
    const bool opened = grid.indexWidget(index) != nullptr;
    EXPECT_TRUE(opened) << typed << ": typing opens the cell's editor";
    display_->Type(typed.substr(typed.size() - 1));
    const bool closed = XDisplay::WaitUntil([&] { return grid.indexWidget(index) == nullptr; });
    EXPECT_TRUE(closed) << typed << ": the cell's editor stays open";
    return opened && closed;
  }
  std::string CellText(const char* id, std::string_view key) {
    return Grid().Text(RowOf(id), window_->ColumnOf(key)).toStdString();
  }
  std::string Head(const char* id, std::string_view column) {
    return session_->data_service()
        .SelectRow("select " + std::string(column) + " from wxsj where ID = " + id)
        .Get(std::string(column));
  }
  // The technicians' commissions of the order, joined by "|".
  std::string Lines(const char* id) {
    const RowSet rows = session_->data_service().SelectRows(
        std::string("select WXYTC from wxyg where DJID = '") + id + "' order by ID");
    std::string joined;
    for (int i = 1; i <= rows.GetCount(); ++i) joined += (i > 1 ? "|" : "") + rows.GetItem(i).Get("WXYTC");
    return joined;
  }

  QPointer<CommissionEntryWindow> window_;
};

TEST_F(CommissionEntryKeysTest, AnAmountTypedOverACellAndLeftWithEnterOrTabIsWrittenToTheOrder) {
  const struct {
    const char* id;
    std::string_view key;
    const char* typed;  // ends with the key that leaves the cell
    const char* head;
    const char* lines;  // the technicians' commissions; nullptr: the column writes the head only
  } cases[] = {
      {"4601", kCommissionKey, "15\n", "15", "15|15"},
      // Typing over a cell that holds an amount replaces it.
      {"4601", kCommissionKey, "22\t", "22", "22|22"},
      {"4601", kOtherCommissionKey, " 3.50\n", "3.5", nullptr},
      {"4601", kTotalKey, "120\t", "120", nullptr},
      {"4601", kProgressKey, "On site\n", "On site", nullptr},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(TypeIntoCell(c.id, c.key, c.typed));
    const std::string head = Head(c.id, c.key);
    if (c.key == kTotalKey) {
      EXPECT_EQ(LeadingNumber(head), LeadingNumber(c.head)) << c.key << " " << c.typed;
    } else {
      EXPECT_EQ(head, c.head) << c.key << " " << c.typed;
    }
    if (c.lines) EXPECT_EQ(Lines(c.id), c.lines) << c.key << " " << c.typed;
  }
  EXPECT_EQ(dialogs.ShownBoxes().size(), 0u) << "an accepted amount shows no message";
}

TEST_F(CommissionEntryKeysTest, ARefusedEntryWritesNothingAndTheCellShowsTheStoredFigureAgain) {
  const struct {
    const char* id;
    std::string_view key;
    const char* typed;
    std::string message;
    const char* stored;  // in the order's head and in the cell afterwards
    const char* lines;
  } cases[] = {
      {"4602", kCommissionKey, "abc\n", std::string(kAmountNotNumberText), "8", "8"},
      {"4602", kCommissionKey, "12x\t", std::string(kAmountNotNumberText), "8", "8"},
      {"4602", kOtherCommissionKey, "-\n", std::string(kAmountNotNumberText), "2", nullptr},
      {"4603", kCommissionKey, "60\n", "工单 WX4603" + std::string(kWageSettledText), "40", "40"},
  };
  for (const auto& c : cases) {
    dialogs.Message(ui::kAnswerOk, Q(c.message));
    ASSERT_TRUE(TypeIntoCell(c.id, c.key, c.typed));
    EXPECT_EQ(dialogs.Pending(), 0) << c.typed << ": no refusal shown";
    EXPECT_EQ(Head(c.id, c.key), c.stored) << c.typed;
    if (c.lines) EXPECT_EQ(Lines(c.id), c.lines) << c.typed;
    EXPECT_EQ(CellText(c.id, c.key), c.stored) << c.typed;
  }
  EXPECT_EQ(dialogs.ShownBoxes().size(), std::size(cases)) << "each refusal is shown once";

  // The audited order's total stays, while its commission still takes an amount.
  dialogs.Message(ui::kAnswerOk, Q("工单 WX4604" + std::string(kAuditedTotalText)));
  ASSERT_TRUE(TypeIntoCell("4604", kTotalKey, "1\n"));
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(LeadingNumber(Head("4604", kTotalKey)), 90);
  EXPECT_EQ(LeadingNumber(CellText("4604", kTotalKey)), 90);
  ASSERT_TRUE(TypeIntoCell("4604", kCommissionKey, "9\n"));
  EXPECT_EQ(Head("4604", kCommissionKey), "9");
  EXPECT_EQ(Lines("4604"), "9");
}

}  // namespace
}  // namespace vz
