// A transfer made with the mouse in 转帐单 on a real X server (Xvfb), then the money reports read through
// their account and date filters, each figure held to the stored postings: 收付帐汇总报表 for each of
// the two accounts on the transfer's day (the bank paid, the cash account received), and 收付帐明细报表
// from the next day, whose balance before that day is the account's opening and postings so far.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include <algorithm>
#include <string>
#include <vector>

#include "client/finance/cash_detail_report_window.h"
#include "client/finance/cash_summary_report_window.h"
#include "client/finance/transfer_voucher_controller.h"
#include "client/finance/transfer_voucher_window.h"
#include "client/shell/module_registry.h"
#include "client/shell/picker_window.h"
#include "client/shell/testing/desk_display.h"
#include "common/text.h"
#include "platform/ui/bars.h"
#include "platform/ui/controls.h"
#include "platform/ui/grid.h"
#include "platform/ui/testing/ui_testing.h"

namespace vz {
namespace {

using testing_support::XDisplay;

constexpr const char* kBank = "8311";
constexpr const char* kCash = "8312";

class CashReportClicksTest : public testing_support::DeskDisplayTest {
 protected:
  static void SetUpTestSuite() {
    DeskDisplayTest::SetUpTestSuite();
    // The bank and the cash account with their openings as the opening editor stores them, and the staff
    // member who hands the money over.
    SeedCompanyDatabase({
        "insert into kjkm (ID, MC, BH, XMBH, FXMBH, FX, XS, YE) values "
        "(8311, '工商银行', '1002101', 8311, 2, '借方', '假', 1000), "
        "(8312, '前台备用金', '1001101', 8312, 1, '借方', '假', 500)",
        "insert into sfkmx (ZHID, KID, JE, RQ, DJID, TYPE, JSLB) values (8311, '25', 1000, '2020-01-01', "
        "'0', "
        "'进', '2'), (8312, '25', 500, '2020-01-01', '0', '进', '2')",
        "insert into ygsj (ID, BH, MC, YWY, XS) values (8201, 'Y8201', '周会计', '真', '假')",
    });
  }

  void TearDown() override {
    for (const QPointer<ui::Window>& window : windows_) {
      if (window && !window->IsFinished()) window->Destroy();
    }
    DeskDisplayTest::TearDown();
  }

  std::string Value(const std::string& sql) { return session_->data_service().SelectRow(sql).Get("v"); }
  double Number(const std::string& sql) { return FiniteLeadingNumber(Value(sql)); }

  template <class W>
  W* Show(W* window) {
    windows_.emplace_back(window);
    window->Show();
    EXPECT_TRUE(XDisplay::Present(*window));
    return window;
  }

  // Clicks the grid's cell with the mouse (twice for a double-click).
  static void ClickCell(ui::Grid& grid, int row, int column, bool twice = false) {
    const QModelIndex cell = grid.model()->index(row - grid.TitleRows(), column);
    if (twice)
      display_->DoubleClick(grid.viewport(), grid.visualRect(cell).center());
    else
      display_->Click(grid.viewport(), grid.visualRect(cell).center());
  }
  // The account and the range of a cash report; false when the account is not offered.
  static bool ChooseFilter(ui::Window& report, const char* account, QDate first, QDate last) {
    auto* box = report.Find<QComboBox>(QStringLiteral("组合框帐户"));
    box->setCurrentIndex(box->findData(QVariant::fromValue<qlonglong>(LeadingInteger(account))));
    report.Find<ui::DateBox>(QStringLiteral("日期框1"))->setDate(first);
    report.Find<ui::DateBox>(QStringLiteral("日期框2"))->setDate(last);
    return box->currentIndex() > 0;
  }
  static void ClickButton(ui::Window& window, const char* name) {
    display_->Click(window.Find<QWidget>(QString::fromUtf8(name)));
  }

  std::vector<QPointer<ui::Window>> windows_;
};

TEST_F(CashReportClicksTest, ATransferMadeWithTheMouseIsEachAccountsMoneyAndBalanceInTheReports) {
  // 转帐单: 200 from the bank to the cash account, the line's account picked by a double-click on its
  // name, the amount typed into the clicked cell, saved by the toolbar's save button.
  SetWindowParam(kTransferKindParam, "38");
  SetWindowParam(kTransferIdParam, "");
  auto* transfer = Show(new TransferVoucherWindow());
  ASSERT_TRUE(ui::Choose(transfer, QStringLiteral("经手人组合框"), QStringLiteral("周会计")));
  ASSERT_TRUE(ui::Choose(transfer, QStringLiteral("帐户组合框"), QStringLiteral("工商银行")));
  const QDate day = transfer->Find<ui::DateBox>(QStringLiteral("日期框"))->date();
  ui::Grid& lines = *transfer->Find<ui::Grid>(QStringLiteral("高级表格1"));
  dialogs.ModalWindow(QStringLiteral("请选择"), [](ui::Window& picker) {
    ui::Grid& list = *picker.Find<ui::Grid>(QStringLiteral("高级表格1"));
    for (int r = 1; r < list.RowCount(); ++r)
      if (list.Text(r, list.ColumnCount() - 1) == QLatin1String(kCash)) list.SetCurrentCell(r, 1);
    static_cast<PickerWindow&>(picker).OnChoose();
  });
  ClickCell(lines, 1, 2, true);
  ASSERT_TRUE(XDisplay::WaitUntil([&] { return lines.Text(1, 5) == QLatin1String(kCash); }))
      << "the cash account was not picked onto the line";
  ClickCell(lines, 1, 3);
  display_->Type("200\n");
  ASSERT_TRUE(XDisplay::WaitUntil([&] {
    return ui::TextOf(transfer, QStringLiteral("本次结算编辑框")) == QStringLiteral("200.00");
  })) << "the amount typed is not the amount paid";
  auto* actions = transfer->Find<ui::ToolBar>(QStringLiteral("工具条_转账1"));
  display_->Click(actions->widgetForAction(actions->Button(2)));
  ASSERT_TRUE(XDisplay::WaitUntil([&] { return transfer->IsFinished(); })) << "the transfer was not saved";
  const std::string id = Value("select max(ID) as v from wxsj where KID='38'");
  ASSERT_FALSE(id.empty());
  const auto posted = [&](const char* account) {
    return Number("select SUM(JE+0) as v from djfygl where DJID='" + id + "' and ZHID='" + account + "'");
  };
  ASSERT_NEAR(posted(kBank), -200, 0.005);
  ASSERT_NEAR(posted(kCash), 200, 0.005);

  // 收付帐统计: the transfer's day for each account, 统计 clicked: 实收 and 实付 are what the account's
  // postings moved in and out.
  auto* summary = Show(new CashSummaryReportWindow());
  ui::Grid& days = *summary->Find<ui::Grid>(QStringLiteral("高级表格1"));
  for (const char* account : {kBank, kCash}) {
    SCOPED_TRACE(account);
    ASSERT_TRUE(ChooseFilter(*summary, account, day, day));
    days.SetRowCount(1);
    ClickButton(*summary, "超级按钮统计_收付帐汇总");
    ASSERT_TRUE(XDisplay::WaitUntil([&] { return days.RowCount() == 3; })) << "a day and the totals row";
    const double in = std::max(0.0, posted(account)), out = std::min(0.0, posted(account));
    EXPECT_NEAR(LeadingNumber(days.Text(1, 3).toStdString()), in, 0.005);
    EXPECT_NEAR(LeadingNumber(days.Text(1, 7).toStdString()), out, 0.005);
  }

  // 收付帐明细 from the next day: the balance that morning is the account's opening and the postings of
  // the documents audited before it (the report dates them by 审核日期).
  for (std::string_view key :
       {kCashDetailFromParam, kCashDetailToParam, kCashDetailAccountParam, kCashDetailDayParam})
    SetWindowParam(key, "");
  auto* detail = Show(new CashDetailReportWindow());
  const QDate next = day.addDays(1), last = day.addDays(10);
  for (const char* account : {kBank, kCash}) {
    SCOPED_TRACE(account);
    ASSERT_TRUE(ChooseFilter(*detail, account, next, last));
    auto* balances = detail->Find<QLabel>(QStringLiteral("标签_期间余额"));
    balances->clear();
    ClickButton(*detail, "超级按钮统计_收付帐明细");
    ASSERT_TRUE(XDisplay::WaitUntil([&] { return !balances->text().isEmpty(); }));
    const double held =
        Number("select YE+0 as v from kjkm where ID=" + std::string(account)) +
        Number(
            "select SUM(djfygl.JE+0) as v from djfygl join wxsj on wxsj.ID=djfygl.DJID where djfygl.ZHID='" +
            std::string(account) + "' and wxsj.SHRQ<'" +
            next.toString(QStringLiteral("yyyy-MM-dd")).toStdString() + "'");
    EXPECT_NEAR(held, std::string(account) == kBank ? 800 : 700, 0.005);
    const QString from = next.toString(QStringLiteral("yyyy-MM-dd"));
    const QString to = last.toString(QStringLiteral("yyyy-MM-dd"));
    const QString figure = QString::fromStdString(FormatFixed(held, 2));
    EXPECT_EQ(balances->text(), from + QStringLiteral(" 前余额：") + figure + QStringLiteral("    ") + to +
                                    QStringLiteral(" 末余额：") + figure);
    // The opening amount stays the account's opening.
    EXPECT_EQ(detail->Find<QLabel>(QStringLiteral("标签1"))->text(),
              QStringLiteral("期初金额 ：") +
                  QString::fromStdString(FormatFixed(std::string(account) == kBank ? 1000 : 500, 2)));
  }
  EXPECT_EQ(dialogs.Pending(), 0);
}

}  // namespace
}  // namespace vz
