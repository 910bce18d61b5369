// The receipt and payment voucher offscreen against the built host and a fresh company database: the
// partner's open documents and the automatic allocation, the final save with its money lines, postings
// and balance, the checks, a payment, an audited voucher's remark and its un-audit.
#include "client/finance/receipt_payment_voucher_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include "client/finance/balance_fill.h"
#include "client/finance/testing/voucher_window_test.h"
#include "platform/ui/controls.h"

namespace vz {
namespace {

using ui::kAnswerOk;
using ui::kAnswerYes;

constexpr const char* kActions = "工具条_收付1";
constexpr int kSaveButton = 2;
constexpr int kSettled = 6;

class ReceiptPaymentVoucherTest : public testing_support::VoucherWindowTest {
 protected:
  static void SetUpTestSuite() {
    FinanceWindowTest::SetUpTestSuite();
    SeedCompanyDatabase(VoucherSeed());
  }

  ReceiptPaymentVoucherWindow* OpenVoucher(const char* kind, const std::string& id = "") {
    SetWindowParam(kReceiptPaymentKindParam, kind);
    SetWindowParam(kReceiptPaymentIdParam, id);
    return Open<ReceiptPaymentVoucherWindow>();
  }

  // An audited repair order of the partner with the amount.
  std::string MakeDocument(const std::string& partner, const char* amount, const char* number) {
    EXPECT_TRUE(RunSql(std::string("insert into wxsj (KID, BH, RQ, DWID, HJJE, YHJE, SH, SHYG) values ('3', '") +
                       number + "', '2026-01-05', '" + partner + "', '" + amount + "', '0', '3', '管理员')"));
    return Value("select max(ID) as v from wxsj");
  }

  // The voucher for the partner with its head chosen: handler, cash account, amount.
  ReceiptPaymentVoucherWindow* Fill(const char* kind, const std::string& partner, const char* amount) {
    ReceiptPaymentVoucherWindow* window = OpenVoucher(kind);
    EXPECT_TRUE(ui::Choose(window, QStringLiteral("组合框_往来单位_收付"), QString::fromStdString(partner)));
    EXPECT_TRUE(ui::Choose(window, QStringLiteral("经手人组合框"), QStringLiteral("周会计")));
    EXPECT_TRUE(ui::Choose(window, QStringLiteral("帐户组合框"), QStringLiteral("维修现金")));
    EXPECT_TRUE(ui::Type(window, QStringLiteral("收款金额编辑框"), QString::fromUtf8(amount)));
    return window;
  }

  static QStringList Settled(ReceiptPaymentVoucherWindow& window) {
    QStringList settled;
    for (int row = 1; row < Grid(window).RowCount(); ++row) settled << Grid(window).Text(row, kSettled);
    return settled;
  }

  std::string VoucherOf(const char* kind, const std::string& partner) {
    return Value("select max(ID) as v from wxsj where KID='" + std::string(kind) + "' and DWID='" + partner + "'");
  }
  double Balance(const std::string& partner) {
    return LeadingNumber(Value("select YE as v from khsj where ID=" + partner));
  }
};

TEST_F(ReceiptPaymentVoucherTest, AReceiptSpreadsOverTheOpenDocumentsAndPostsWhatIsLeftOnItself) {
  const std::string partner = MakePartner("分配单位");
  const std::string a = MakeDocument(partner, "30", "WX-A");
  const std::string b = MakeDocument(partner, "50", "WX-B");
  const std::string c = MakeDocument(partner, "40", "WX-C");
  MakeDocument(partner, "-70", "WX-NEG");  // a payment's document, not offered to a receipt

  ReceiptPaymentVoucherWindow* window = Fill("4", "分配单位", "100");
  EXPECT_EQ(window->windowTitle(), QStringLiteral("应收款单"));
  ASSERT_EQ(Grid(*window).RowCount(), 4) << "three open documents and no empty row";
  EXPECT_EQ(Grid(*window).Text(1, 1), QStringLiteral("WX-A"));
  EXPECT_EQ(Grid(*window).Text(3, 7), QString::fromStdString(c + "|3"));
  EXPECT_EQ(Settled(*window), (QStringList{"30", "50", "20"}));
  EXPECT_EQ(Text(*window, "标签9"), QStringLiteral("可分配金额： 0.00"));

  ASSERT_TRUE(ui::Type(window, QStringLiteral("收款金额编辑框"), QStringLiteral("200")));
  EXPECT_EQ(Settled(*window), (QStringList{"30", "50", "40"}));
  EXPECT_EQ(Text(*window, "标签9"), QStringLiteral("可分配金额： 80.00"));

  PressNav(*window, kActions, kSaveButton);
  ASSERT_TRUE(window->IsFinished()) << "without the habit a toolbar save closes";
  const std::string id = VoucherOf("4", partner);
  const Row head = session_->data_service().SelectRow("select * from wxsj where ID='" + id + "'");
  EXPECT_EQ(head.Get("SH") + "/" + head.Get("SHYG"), "3/" + session_->staff_name);
  EXPECT_DOUBLE_EQ(LeadingNumber(head.Get("HJJE")), 200);
  EXPECT_EQ(Rows("sfkmx", "SFKDID,round(JE,2),TYPE", "DJID='" + id + "'"),
            a + "/30.00/进 " + b + "/50.00/进 " + c + "/40.00/进 " + id + "/80.00/进");
  EXPECT_EQ(Rows("djfygl", "ZHID,DWID,round(JE,2)", "DJID='" + id + "'"),
            "284/" + partner + "/200.00 19/" + partner + "/-200.00");
  EXPECT_DOUBLE_EQ(Balance(partner), -200);

  // Settled in full, the documents are no longer open; the saved voucher shows its allocations.
  window = OpenVoucher("4", id);
  EXPECT_TRUE(window->Audited());
  EXPECT_TRUE(window->Find<QWidget>(QStringLiteral("图片框1"))->isVisible());
  EXPECT_FALSE(window->Find<QWidget>(QStringLiteral("收款金额编辑框"))->isEnabled());
  EXPECT_EQ(Settled(*window), (QStringList{"30", "50", "40", ""})) << "the rest on itself left out";
  EXPECT_EQ(Text(*window, "收款金额编辑框"), QStringLiteral("200"));

  // Audited: only the remark is saved, and the voucher stays.
  ASSERT_TRUE(ui::Type(window, QStringLiteral("备注编辑框"), QStringLiteral("已核对")));
  dialogs.Message(kAnswerYes, QStringLiteral("只能修改[摘要]栏"));
  dialogs.Message(kAnswerOk, QStringLiteral("保存成功！"));
  PressNav(*window, kActions, kSaveButton);
  EXPECT_FALSE(window->IsFinished());
  EXPECT_EQ(Value("select BZ as v from wxsj where ID=" + id), "已核对");
  EXPECT_EQ(Count("sfkmx", "DJID='" + id + "'"), "4");
  EXPECT_DOUBLE_EQ(Balance(partner), -200);

  // Un-audited: the postings and the balance are taken back and the open documents listed again.
  dialogs.Message(kAnswerYes, QStringLiteral("确定取消审核吗"));
  ASSERT_TRUE(ui::TriggerMenuItem(window, QStringLiteral("审核"), QStringLiteral("取消审核")));
  EXPECT_EQ(Count("sfkmx", "DJID='" + id + "'") + Count("djfygl", "DJID='" + id + "'"), "00");
  EXPECT_DOUBLE_EQ(Balance(partner), 0);
  EXPECT_EQ(Grid(*window).RowCount(), 4);
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(ReceiptPaymentVoucherTest, TheChecksRefuseAndWriteNothing) {
  const std::string partner = MakePartner("检查单位");
  MakeDocument(partner, "30", "CK-A");
  MakeDocument(partner, "50", "CK-B");
  MakeDocument(partner, "40", "CK-C");
  const std::string before = Count("wxsj", "KID='4'");

  // By hand: 30, 50 and 121 exceed 200.
  ReceiptPaymentVoucherWindow* window = Fill("4", "检查单位", "200");
  ASSERT_TRUE(ui::Click(window, QStringLiteral("选择框自动分配")));
  EXPECT_FALSE(window->Find<QCheckBox>(QStringLiteral("选择框自动分配"))->isChecked());
  ASSERT_TRUE(ui::EditCell(Grid(*window), 3, kSettled, QStringLiteral("121")));
  EXPECT_EQ(Text(*window, "标签9"), QStringLiteral("可分配金额： -1.00"));
  dialogs.Message(kAnswerOk, QStringLiteral("本次结算金额超过了可分配的总金额"));
  PressNav(*window, kActions, kSaveButton);
  EXPECT_FALSE(window->IsFinished());

  // Exactly amount + discount saves.
  ASSERT_TRUE(ui::Type(window, QStringLiteral("优惠编辑框"), QStringLiteral("1")));
  PressNav(*window, kActions, kSaveButton);
  EXPECT_TRUE(window->IsFinished());
  const std::string id = VoucherOf("4", partner);
  EXPECT_EQ(Rows("sfkmx", "round(JE,2),round(XJE,2)", "DJID='" + id + "'"),
            "29.00/1.00 50.00/0.00 121.00/0.00")
      << "the discount settles without counting as money received";
  EXPECT_EQ(Rows("djfygl", "ZHID,round(JE,2)", "DJID='" + id + "'"), "284/200.00 231/1.00 19/-201.00");

  // Only spaces in the amount: the balloon at the amount box.
  MakePartner("零额单位");
  window = Fill("4", "零额单位", "  ");
  PressNav(*window, kActions, kSaveButton);
  EXPECT_FALSE(window->IsFinished());
  EXPECT_EQ(BalloonText(*window), QStringLiteral("此信息不能为空,请输入或选择！"));
  EXPECT_EQ(Count("wxsj", "KID='4'"), std::to_string(std::stoi(before) + 1));

  // An amount with no account is refused; 0 without an account saves.
  window->Find<QComboBox>(QStringLiteral("帐户组合框"))->setCurrentIndex(-1);
  ASSERT_TRUE(ui::Type(window, QStringLiteral("收款金额编辑框"), QStringLiteral("10")));
  PressNav(*window, kActions, kSaveButton);
  EXPECT_FALSE(window->IsFinished());
  EXPECT_EQ(Count("wxsj", "KID='4'"), std::to_string(std::stoi(before) + 1));
  ASSERT_TRUE(ui::Type(window, QStringLiteral("收款金额编辑框"), QStringLiteral("0")));
  PressNav(*window, kActions, kSaveButton);
  EXPECT_TRUE(window->IsFinished());
  EXPECT_EQ(Count("wxsj", "KID='4'"), std::to_string(std::stoi(before) + 2));
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(ReceiptPaymentVoucherTest, ADiscountSettlesItsDocumentsButTheAccountCountsOnlyTheMoneyReceived) {
  const std::string partner = MakePartner("优惠单位");
  const std::string a = MakeDocument(partner, "120", "YH-A");
  const std::string b = MakeDocument(partner, "81", "YH-B");
  ReceiptPaymentVoucherWindow* window = Fill("4", "优惠单位", "200");
  ASSERT_TRUE(ui::Choose(window, QStringLiteral("帐户组合框"), QStringLiteral("前台备用金")));
  ASSERT_TRUE(ui::Type(window, QStringLiteral("优惠编辑框"), QStringLiteral("1")));
  EXPECT_EQ(Settled(*window), (QStringList{"120", "81"}));
  PressNav(*window, kActions, kSaveButton);
  ASSERT_TRUE(window->IsFinished());
  const std::string id = VoucherOf("4", partner);
  EXPECT_EQ(Rows("sfkmx", "SFKDID,round(JE,2),round(XJE,2)", "DJID='" + id + "'"),
            a + "/119.00/1.00 " + b + "/81.00/0.00");
  EXPECT_EQ(Rows("djfygl", "ZHID,round(JE,2)", "DJID='" + id + "'"), "8312/200.00 231/1.00 19/-201.00");
  EXPECT_DOUBLE_EQ(Balance(partner), -201);
  // 帐户管理 reads the account's balance from its money lines.
  EXPECT_DOUBLE_EQ(ReadAccountBalance(session_->data_client(), "8312", ""), 200);

  // Both documents are settled: a further receipt finds nothing open, and the saved one shows each
  // document's whole share.
  window = Fill("4", "优惠单位", "10");
  EXPECT_EQ(Grid(*window).RowCount(), 1);
  window->Destroy();
  window = OpenVoucher("4", id);
  EXPECT_EQ(Settled(*window), (QStringList{"120", "81", ""}));
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(ReceiptPaymentVoucherTest, AnAmountThatIsNoNumberIsRefusedAndNothingIsSaved) {
  const std::string partner = MakePartner("乱码单位");
  MakeDocument(partner, "30", "LM-A");
  const std::string before = Count("wxsj", "KID='4'");
  struct Case {
    const char* amount;
    const char* discount;
    const char* settled;  // typed into the first document's 本次结算, nullptr for the automatic share
    const char* message;  // nullptr: the balloon at the amount box
  } cases[] = {
      {"1,000", "", nullptr, nullptr},
      {"30", "abc", nullptr, "优惠要为数字！"},
      {"30", "", "3O", "第1行：本次结算要为数字！"},
  };
  for (const Case& c : cases) {
    ReceiptPaymentVoucherWindow* window = Fill("4", "乱码单位", c.amount);
    ASSERT_TRUE(ui::Type(window, QStringLiteral("优惠编辑框"), QString::fromUtf8(c.discount)));
    if (c.settled) {
      ASSERT_TRUE(ui::Click(window, QStringLiteral("选择框自动分配")));
      ASSERT_TRUE(ui::EditCell(Grid(*window), 1, kSettled, QString::fromUtf8(c.settled)));
    }
    if (c.message) dialogs.Message(kAnswerOk, QString::fromUtf8(c.message));
    PressNav(*window, kActions, kSaveButton);
    EXPECT_FALSE(window->IsFinished()) << c.amount << c.discount;
    if (!c.message) EXPECT_EQ(BalloonText(*window), QStringLiteral("收款金额要为数字！"));
    EXPECT_EQ(Count("wxsj", "KID='4'"), before);
    window->Destroy();
  }
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(ReceiptPaymentVoucherTest, APaymentSettlesNegativeDocumentsAndRaisesTheBalance) {
  const std::string partner = MakePartner("付款单位");
  const std::string owed = MakeDocument(partner, "-80", "CG-A");
  MakeDocument(partner, "60", "WX-POS");  // a receipt's document, not offered to a payment

  ReceiptPaymentVoucherWindow* window = Fill("5", "付款单位", "100");
  EXPECT_EQ(Text(*window, "标签8"), QStringLiteral("付款金额"));
  ASSERT_EQ(Grid(*window).RowCount(), 2);
  EXPECT_EQ(Grid(*window).Text(1, 4) + "/" + Grid(*window).Text(1, 5), QStringLiteral("80/80"));
  ASSERT_TRUE(ui::Click(window, QStringLiteral("选择框自动分配")));
  ASSERT_TRUE(ui::EditCell(Grid(*window), 1, kSettled, QStringLiteral("50")));
  PressNav(*window, kActions, kSaveButton);
  ASSERT_TRUE(window->IsFinished());
  const std::string id = VoucherOf("5", partner);
  EXPECT_DOUBLE_EQ(LeadingNumber(Value("select HJJE as v from wxsj where ID=" + id)), -100);
  EXPECT_EQ(Rows("sfkmx", "SFKDID,round(JE,2),TYPE", "DJID='" + id + "'"),
            owed + "/-50.00/出 " + id + "/-50.00/出");
  EXPECT_EQ(Rows("djfygl", "ZHID,round(JE,2)", "DJID='" + id + "'"), "284/-100.00 101/-100.00");
  EXPECT_DOUBLE_EQ(Balance(partner), 100);
  EXPECT_EQ(dialogs.Pending(), 0);
}

}  // namespace
}  // namespace vz
