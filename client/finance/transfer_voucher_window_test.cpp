// The account transfer offscreen against the built host and a fresh company database: a transfer from
// a bank account to two cash accounts with its money lines, reloading it, the summary of an audited
// transfer, the checks, and printing a new transfer.
#include "client/finance/transfer_voucher_window.h"

#include <QComboBox>

#include <functional>

#include "client/documents/document_service.h"
#include "client/documents/unaudit_delete.h"
#include "client/finance/testing/voucher_window_test.h"
#include "client/shell/module_registry.h"
#include "common/testing/command_output.h"

namespace vz {
namespace {

using ui::kAnswerOk;
using ui::kAnswerYes;

constexpr const char* kNav = "工具条_转账";
constexpr const char* kTransferActions = "工具条_转账1";
constexpr int kTransferSaveButton = 2;

class TransferVoucherTest : public testing_support::VoucherWindowTest {
 protected:
  static void SetUpTestSuite() {
    FinanceWindowTest::SetUpTestSuite();
    std::vector<std::string> seed = VoucherSeed();
    seed.push_back(TemplateRow(8802, "38"));
    SeedCompanyDatabase(seed);
  }

  TransferVoucherWindow* OpenTransfer(const std::string& id = "") {
    SetWindowParam(kTransferKindParam, "38");
    SetWindowParam(kTransferIdParam, id);
    return Open<TransferVoucherWindow>();
  }

  // From the bank account: 100 to the repair cash and 200 to the front desk cash.
  TransferVoucherWindow* FillTransfer() {
    TransferVoucherWindow* window = OpenTransfer();
    EXPECT_TRUE(ui::Choose(window, QStringLiteral("经手人组合框"), QStringLiteral("周会计")));
    EXPECT_TRUE(ui::Choose(window, QStringLiteral("帐户组合框"), QStringLiteral("工商银行")));
    PutLine(*window, 1, "284", "100");
    PutLine(*window, 2, "8312", "200");
    return window;
  }

  std::string LastTransfer() { return Value("select max(ID) as v from wxsj where KID='38'"); }
};

TEST_F(TransferVoucherTest, ABankToTwoCashAccountsPostsEachMoneyLineAndReloads) {
  TransferVoucherWindow* window = FillTransfer();
  EXPECT_EQ(Text(*window, "本次结算编辑框"), QStringLiteral("300.00")) << "the amount paid follows the lines";
  ASSERT_TRUE(ui::EditCell(Grid(*window), 1, kRemarkColumn, QStringLiteral("备用金")));
  PressNav(*window, kTransferActions, kTransferSaveButton);
  ASSERT_TRUE(window->IsFinished());
  const std::string id = LastTransfer();
  const Row head = session_->data_service().SelectRow("select * from wxsj where ID='" + id + "'");
  EXPECT_DOUBLE_EQ(LeadingNumber(head.Get("HJJE")), -300);
  EXPECT_DOUBLE_EQ(LeadingNumber(head.Get("BCJS")), -300);
  EXPECT_EQ(head.Get("SH"), "3");
  EXPECT_EQ(Rows("sfkmx", "ZHID,round(JE,2),TYPE", "DJID='" + id + "'"),
            "284/100.00/进 8312/200.00/进 8311/-300.00/出");

  window = OpenTransfer(id);
  ASSERT_EQ(Grid(*window).RowCount(), 4) << "two lines and an empty one";
  EXPECT_EQ(Grid(*window).Text(1, 5), QStringLiteral("284"));
  EXPECT_EQ(Grid(*window).Text(2, 5), QStringLiteral("8312"));
  EXPECT_EQ(Grid(*window).Text(1, kRemarkColumn), QStringLiteral("备用金"));
  EXPECT_EQ(Text(*window, "应付金额编辑框"), QStringLiteral("300.00"));
  EXPECT_EQ(Text(*window, "本次结算编辑框"), QStringLiteral("300.00"));

  // The summary of an audited transfer is saved and the window stays on it.
  ASSERT_TRUE(ui::Type(window, QStringLiteral("备注编辑框"), QStringLiteral("月初调拨'")));
  dialogs.Message(kAnswerYes, QStringLiteral("此单已审核，只能修改[摘要]栏，是否继续保存？"));
  dialogs.Message(kAnswerOk, QStringLiteral("保存成功！"));
  PressNav(*window, kTransferActions, kTransferSaveButton);
  EXPECT_FALSE(window->IsFinished());
  EXPECT_EQ(window->VoucherId(), id);
  EXPECT_EQ(Value("select BZ as v from wxsj where ID=" + id), "月初调拨'");
  EXPECT_EQ(Count("sfkmx", "DJID='" + id + "'"), "3");
  EXPECT_EQ(dialogs.Pending(), 0);
}

// An amount that is no number counts nothing in the running total and is marked until it is one again.
// Amounts typed with three decimals are read in cents: each line stores its cents, the head's total and
// the amount paid are the sum of the lines (100.01 + 0.13), the paid amount typed as 100.144 is the
// same figure in cents, and the paying account gives exactly what the receiving accounts take; a delete
// takes every line back.
TEST_F(TransferVoucherTest, AmountsWithThreeDecimalsAreStoredInCentsAndADeleteTakesEveryLineBack) {
  TransferVoucherWindow* window = OpenTransfer();
  ASSERT_TRUE(ui::Choose(window, QStringLiteral("经手人组合框"), QStringLiteral("周会计")));
  ASSERT_TRUE(ui::Choose(window, QStringLiteral("帐户组合框"), QStringLiteral("工商银行")));
  PutLine(*window, 1, "284", "100.005");
  PutLine(*window, 2, "8312", "0.125");
  EXPECT_EQ(Text(*window, "本次结算编辑框"), QStringLiteral("100.14"));
  ASSERT_TRUE(ui::Type(window, QStringLiteral("本次结算编辑框"), QStringLiteral("100.144")));
  PressNav(*window, kTransferActions, kTransferSaveButton);
  ASSERT_TRUE(window->IsFinished()) << "the amounts are the same in cents";
  const std::string id = LastTransfer();
  const std::string where = "DJID='" + id + "'";
  EXPECT_EQ(Rows("wxsj", "HJJE,BCJS", "ID=" + id), "-100.14/-100.14");
  EXPECT_EQ(Rows("sfkmx", "ZHID,JE", where), "284/100.01 8312/0.13 8311/-100.14");
  EXPECT_EQ(Value("select round(sum(JE),2) as v from sfkmx where " + where), "0.00");
  EXPECT_EQ(Value("select round(sum(JE),2) as v from djfygl where " + where + " and ZHID<>'8311'"),
            Value("select round(-sum(JE),2) as v from djfygl where " + where + " and ZHID='8311'"));

  DocumentService documents(session_->data_client());
  std::vector<std::string> statements;
  ASSERT_EQ(DeleteDocument(documents, id, statements), "");
  EXPECT_EQ(Count("wxsj", "ID=" + id) + Count("djfygl", where) + Count("sfkmx", where), "000");
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(TransferVoucherTest, AnAmountThatIsNoNumberCountsNothingInTheTotalAndIsMarked) {
  TransferVoucherWindow* window = FillTransfer();
  ui::Grid& grid = Grid(*window);
  for (const char* typed : {"1,000.50", "12元"}) {
    ASSERT_TRUE(ui::EditCell(grid, 1, kAmountColumn, QString::fromUtf8(typed)));
    EXPECT_EQ(Text(*window, "应付金额编辑框"), QStringLiteral("200.00")) << typed;
    EXPECT_TRUE(grid.Cell(1, kAmountColumn).back_color.isValid()) << typed;
    EXPECT_FALSE(grid.Cell(2, kAmountColumn).back_color.isValid()) << typed;
    ASSERT_TRUE(ui::EditCell(grid, 1, kAmountColumn, QStringLiteral("１００")));
    EXPECT_EQ(Text(*window, "应付金额编辑框"), QStringLiteral("300.00")) << typed;
    EXPECT_FALSE(grid.Cell(1, kAmountColumn).back_color.isValid()) << typed;
  }
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(TransferVoucherTest, TheChecksRefuseWithTheirMessagesAndWriteNothing) {
  const std::string before = Count("wxsj", "KID='38'");
  struct Case {
    const char* what;
    std::function<void(TransferVoucherWindow&)> change;
    const char* message;
  } cases[] = {
      {"a line on the paying account", [this](TransferVoucherWindow& w) { PickOnRow(w, 2, "8311"); },
       "第2行：帐户名称和付款帐户名称不能相同！"},
      {"an amount without an account",
       [](TransferVoucherWindow& w) {
         ASSERT_TRUE(ui::EditCell(Grid(w), 3, kAmountColumn, QStringLiteral("50")));
       },
       "收付款金额要相同！"},
      {"no amount at all",
       [](TransferVoucherWindow& w) {
         for (int row : {1, 2}) ASSERT_TRUE(ui::EditCell(Grid(w), row, kAmountColumn, QStringLiteral("0")));
       },
       "没有找到单据明细数据！"},
      {"an amount that is no number",
       [](TransferVoucherWindow& w) {
         ASSERT_TRUE(ui::EditCell(Grid(w), 2, kAmountColumn, QStringLiteral("2OO")));
       },
       "第2行：金额要为数字！"},
  };
  for (const Case& c : cases) {
    TransferVoucherWindow* window = FillTransfer();
    c.change(*window);
    dialogs.Message(kAnswerOk, QString::fromUtf8(c.message));
    PressNav(*window, kTransferActions, kTransferSaveButton);
    EXPECT_FALSE(window->IsFinished()) << c.what;
    EXPECT_EQ(Count("wxsj", "KID='38'"), before) << c.what;
    window->Destroy();
  }
  EXPECT_EQ(dialogs.Pending(), 0);
}

// The operator puts a line on an account that another desk deletes (nothing booked on it yet) before
// the save: the transfer is refused naming the account, and no transfer, money line or posting is
// stored.
TEST_F(TransferVoucherTest, ALineAccountDeletedBeforeTheSaveIsNamedAndNothingIsStored) {
  ASSERT_TRUE(RunSql("insert into kjkm (ID, MC, BH, XMBH, FXMBH, FX, XS) values "
                     "(8351, '待删备用金', '1001301', 8351, 1, '借方', '假')"));
  const std::string before = Count("wxsj", "KID='38'");
  const std::string paying = Count("sfkmx", "ZHID='8311'");
  TransferVoucherWindow* window = OpenTransfer();
  ASSERT_TRUE(ui::Choose(window, QStringLiteral("经手人组合框"), QStringLiteral("周会计")));
  ASSERT_TRUE(ui::Choose(window, QStringLiteral("帐户组合框"), QStringLiteral("工商银行")));
  PutLine(*window, 1, "8351", "100");
  ASSERT_TRUE(RunSql("delete from kjkm where ID=8351"));
  dialogs.Message(kAnswerOk, QStringLiteral("此单据所选的帐户【待删备用金】已被删除，不能保存！"));
  PressNav(*window, kTransferActions, kTransferSaveButton);
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_FALSE(window->IsFinished());
  EXPECT_EQ(Count("wxsj", "KID='38'"), before);
  EXPECT_EQ(Count("sfkmx", "ZHID='8351'") + Count("djfygl", "ZHID='8351'"), "00");
  EXPECT_EQ(Count("sfkmx", "ZHID='8311'"), paying) << "nothing paid out of the bank";
  if (!window->IsFinished()) window->Destroy();
}

TEST_F(TransferVoucherTest, ANewTransferCannotBePrintedUntilAStoredOneIsShown) {
  PressNav(*FillTransfer(), kTransferActions, kTransferSaveButton);
  const std::string id = LastTransfer();
  TransferVoucherWindow* window = OpenTransfer();
  PressNav(*window, kNav, 1);
  ASSERT_TRUE(ui::Choose(window, QStringLiteral("打印组合框"), QStringLiteral("凭证8802")));
  dialogs.Message(kAnswerOk, QStringLiteral("请先保存数据！"));
  PressNav(*window, kTransferActions, 0);

  // Stepping back from the new transfer shows the stored one, which prints.
  dialogs.Message(kAnswerOk, QStringLiteral("已是第一条了！"));
  PressNav(*window, kNav, 3);
  PressNav(*window, kNav, 4);
  ASSERT_EQ(window->VoucherId(), Value("select min(ID) as v from wxsj where KID='38'"));
  dialogs.Preview(false);
  PressNav(*window, kTransferActions, 0);
  EXPECT_DOUBLE_EQ(LeadingNumber(Value("select DYCS as v from wxsj where ID=" + window->VoucherId())), 1);
  EXPECT_FALSE(id.empty());
  EXPECT_EQ(dialogs.Pending(), 0);
}

// The built-in 转帐打印 form prints the transfer: its number and paying account, and each receiving
// account on a line of its own with its code, amount and remark; no field is left unfilled.
TEST_F(TransferVoucherTest, TheBuiltInTransferFormPrintsTheAccountsAndAmounts) {
  TransferVoucherWindow* window = FillTransfer();
  ASSERT_TRUE(ui::EditCell(Grid(*window), 2, kRemarkColumn, QStringLiteral("找零用")));
  PressNav(*window, kTransferActions, kTransferSaveButton);
  ASSERT_TRUE(window->IsFinished());
  const std::string id = LastTransfer();
  window = OpenTransfer(id);
  ASSERT_TRUE(ui::Choose(window, QStringLiteral("打印组合框"), QStringLiteral("转帐打印")));
  const std::string pdf = (folder_.path() / "transfer.pdf").string();
  dialogs.Preview(false, QString::fromStdString(pdf));
  PressNav(*window, kTransferActions, 0);
  EXPECT_EQ(dialogs.Pending(), 0);

  const std::string text = testing_support::CommandOutput("pdftotext -layout '" + pdf + "' -");
  EXPECT_EQ(text.find('%'), std::string::npos) << text;
  for (const std::string& shown :
       {Value("select BH as v from wxsj where ID=" + id), std::string("工商银行"), std::string("周会计")})
    EXPECT_NE(text.find(shown), std::string::npos) << shown << " in:\n" << text;
  // Each receiving account's line: code, name, amount and remark side by side.
  const Row cash = session_->data_service().SelectRow("select BH, MC from kjkm where ID=284");
  const std::vector<std::string> lines[] = {{cash.Get("BH"), cash.Get("MC"), "100"},
                                            {"1001101", "前台备用金", "200", "找零用"}};
  for (const std::vector<std::string>& line : lines) {
    const std::string printed = testing_support::LineHolding(text, line[1]);
    for (const std::string& value : line)
      EXPECT_NE(printed.find(value), std::string::npos) << value << " in: " << printed << "\nof:\n" << text;
  }
}

}  // namespace
}  // namespace vz
