// The receipt and payment voucher offscreen against the built host and a fresh company database: the
// partner's open documents and the automatic allocation, the final save with its money lines, postings
// and balance, the checks, a payment, an audited voucher's remark and its un-audit.
#include "client/finance/receipt_payment_voucher_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include "client/documents/money_documents.h"
#include "client/finance/balance_fill.h"
#include "client/finance/testing/voucher_window_test.h"
#include "client/shell/testing/save_in_flight.h"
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

// An order shared by its payers: the manufacturer is offered its share (CJHJ) and nothing of an order
// whose customer pays all of it, the customer its own share of each; no one is offered more than the
// order's shares together.
TEST_F(ReceiptPaymentVoucherTest, EachPayerIsOfferedItsOwnShareOfAnOrder) {
  const std::string customer = MakePartner("分担客户");
  const std::string unit = MakePartner("分担厂家");
  for (const char* values : {"'WX-SHARED', 41, 20, 21", "'WX-CUSTOMER', 30, 30, 0"}) {
    ASSERT_TRUE(
        RunSql("insert into wxsj (KID, RQ, DWID, JSDWID, SH, SHYG, BH, HJJE, YHHJ, CJHJ) values ('1', "
               "'2026-01-05', '" +
               customer + "', '" + unit + "', '3', '管理员', " + values + ")"));
  }
  ReceiptPaymentVoucherWindow* window = Fill("4", "分担厂家", "100");
  ASSERT_EQ(Grid(*window).RowCount(), 2);
  EXPECT_EQ(Grid(*window).Text(1, 1), QStringLiteral("WX-SHARED"));
  EXPECT_EQ(Settled(*window), (QStringList{"21"}));
  window = Fill("4", "分担客户", "100");
  ASSERT_EQ(Grid(*window).RowCount(), 3);
  EXPECT_EQ(Settled(*window), (QStringList{"20", "30"}));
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

TEST_F(ReceiptPaymentVoucherTest, ADocumentWithItsOwnDiscountPaidInTwoReceiptsIsNoLongerOpen) {
  // 100 less the document's own discount of 10: 90 owed, received as 50 and then 40.
  const std::string partner = MakePartner("两次收款单位");
  ASSERT_TRUE(
      RunSql("insert into wxsj (KID, BH, RQ, DWID, HJJE, YHJE, SH, SHYG) values ('3', 'LC-A', "
             "'2026-01-05', '" +
             partner + "', '100', '10', '3', '管理员')"));
  for (const char* received : {"50", "40"}) {
    ReceiptPaymentVoucherWindow* window = Fill("4", "两次收款单位", received);
    ASSERT_EQ(Grid(*window).RowCount(), 2) << received;
    EXPECT_EQ(Settled(*window), QStringList{QString::fromUtf8(received)});
    PressNav(*window, kActions, kSaveButton);
    ASSERT_TRUE(window->IsFinished()) << received;
  }
  EXPECT_EQ(Rows("sfkmx", "round(JE,2)", "DWID='" + partner + "' and SFKDID<>DJID"), "50.00 40.00");
  EXPECT_DOUBLE_EQ(Balance(partner), -90);
  ReceiptPaymentVoucherWindow* window = Fill("4", "两次收款单位", "10");
  EXPECT_EQ(Grid(*window).RowCount(), 1) << "nothing is open: " << Grid(*window).Text(1, 1).toStdString()
                                         << " " << Grid(*window).Text(1, 5).toStdString();
  window->Destroy();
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

// Two desks list one open sale of 45 for the same customer. The desk that saves second is refused,
// naming the sale, whether the other desk's receipt was stored before it read the sale or meets its
// save in flight: the sale is settled once, the cash and the customer's balance move once, and the
// refused window lists what the customer owes now, its amount kept.
TEST_F(ReceiptPaymentVoucherTest, ASaleSettledOnAnotherDeskMeanwhileIsNotSettledTwice) {
  testing_support::OtherDesk other(*host_);
  ASSERT_TRUE(other.logged_in);
  for (const bool in_flight : {false, true}) {
    SCOPED_TRACE(in_flight ? "the other save in flight" : "the other save done");
    const std::string name = in_flight ? "两台结算乙" : "两台结算甲";
    const std::string partner = MakePartner(name);
    const std::string sale = MakeDocument(partner, "45", in_flight ? "XS-TWO-B" : "XS-TWO-A");

    ReceiptPaymentVoucherWindow* window = Fill("4", name, "45");
    ASSERT_EQ(Grid(*window).RowCount(), 2);
    EXPECT_EQ(Grid(*window).Text(1, 5), QStringLiteral("45"));
    EXPECT_EQ(Settled(*window), (QStringList{"45"}));

    // The other desk settles the same 45, as its window's save does.
    const auto theirs = [&] {
      ReceiptPaymentSaveInput input;
      input.options = window->Options();
      input.kind_id = "4";
      input.number = std::string(kAutoNumberText);
      input.date = "2026-01-06";
      input.partner_id = partner;
      input.partner_name = name;
      input.staff_id = "8201";
      input.account_id = "284";
      input.amount = "45";
      input.rows = {{"", "", "", "45", "45", "45", sale + "|3"}};
      Row head = VoucherController::NewHead("4", "2026-01-06 10:00", "");
      RowSet lines = ReceiptPaymentVoucherController::BuildLines(input);
      ReceiptPaymentVoucherController::FillHead(input, head);
      return SaveReceiptPayment(*other.documents, head, lines, input.options, 0, "");
    };
    const QString refused = QString::fromUtf8(kSettledMeanwhileText.data(), kSettledMeanwhileText.size()) +
                            QString::fromStdString(in_flight ? "XS-TWO-B" : "XS-TWO-A");
    if (!in_flight) {
      ASSERT_EQ(theirs(), "");
      dialogs.Message(kAnswerOk, refused);
      PressNav(*window, kActions, kSaveButton);
    } else {
      testing_support::SaveInFlight flight(*host_, "wxsj", "ID = " + sale);
      ASSERT_TRUE(flight.locked());
      std::string their_result = "not run";
      ASSERT_TRUE(flight.StartOtherDesk([&] { their_result = theirs(); }));
      flight.ReleaseOnceWaiting(2);
      dialogs.Message(kAnswerOk, refused);
      PressNav(*window, kActions, kSaveButton);
      flight.JoinOtherDesk();
      EXPECT_EQ(their_result, "");
    }
    EXPECT_EQ(dialogs.Pending(), 0);
    ASSERT_FALSE(window->IsFinished());
    EXPECT_EQ(Count("sfkmx", "SFKDID='" + sale + "'"), "1") << "the sale is settled once";
    EXPECT_EQ(Count("wxsj", "KID='4' and DWID='" + partner + "'"), "1") << "no second receipt";
    EXPECT_EQ(Value("select round(sum(JE),2) as v from djfygl where ZHID='284' and DWID='" + partner + "'"),
              "45.00");
    EXPECT_DOUBLE_EQ(Balance(partner), -45);
    EXPECT_EQ(Grid(*window).RowCount(), 1) << "the sale owes nothing now";
    EXPECT_EQ(Text(*window, "收款金额编辑框"), QStringLiteral("45"));
    window->Destroy();
  }
}

// Desk A picks the partner and a money account and types the amount; another desk deletes one of them
// before A saves. The save is refused naming what is gone: no voucher, no money line, no posting, and
// the balance of what is left stays as it was. With both there, the same steps save.
TEST_F(ReceiptPaymentVoucherTest, APartnerOrAccountDeletedBeforeTheSaveIsNamedAndNothingIsStored) {
  struct Case {
    const char* what;
    const char* kind;
    bool partner_gone;
  } cases[] = {
      {"a receipt whose customer is gone", "4", true},
      {"a payment whose supplier is gone", "5", true},
      {"a receipt whose cash account is gone", "4", false},
      {"a payment whose cash account is gone", "5", false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ++n;
    const std::string name = "已删单位" + std::to_string(n);
    const std::string partner = MakePartner(name);
    const std::string account = std::to_string(8340 + n);
    const std::string account_name = "待删现金" + std::to_string(n);
    ASSERT_TRUE(RunSql("insert into kjkm (ID, MC, BH, XMBH, FXMBH, FX, XS) values (" + account + ", '" +
                       account_name + "', '100120" + std::to_string(n) + "', " + account + ", 1, '借方', '假')"));
    ReceiptPaymentVoucherWindow* window = OpenVoucher(c.kind);
    ASSERT_TRUE(ui::Choose(window, QStringLiteral("组合框_往来单位_收付"), QString::fromStdString(name)));
    ASSERT_TRUE(ui::Choose(window, QStringLiteral("经手人组合框"), QStringLiteral("周会计")));
    ASSERT_TRUE(ui::Choose(window, QStringLiteral("帐户组合框"), QString::fromStdString(account_name)));
    ASSERT_TRUE(ui::Type(window, QStringLiteral("收款金额编辑框"), QStringLiteral("100")));

    ASSERT_TRUE(RunSql(c.partner_gone ? "delete from khsj where ID=" + partner : "delete from kjkm where ID=" + account));
    dialogs.Message(kAnswerOk, QString::fromStdString(c.partner_gone ? "往来单位【" + name + "】已被删除，不能保存！"
                                                                     : account_name + "】已被删除，不能保存！"));
    PressNav(*window, kActions, kSaveButton);
    EXPECT_EQ(dialogs.Pending(), 0);
    EXPECT_FALSE(window->IsFinished());
    EXPECT_EQ(Count("wxsj", "KID='" + std::string(c.kind) + "' and DWID='" + partner + "'"), "0") << "no voucher";
    EXPECT_EQ(Count("sfkmx", "DWID='" + partner + "' or ZHID='" + account + "'") +
                  Count("djfygl", "DWID='" + partner + "' or ZHID='" + account + "'"),
              "00")
        << "no money line and no posting";
    if (!c.partner_gone) EXPECT_DOUBLE_EQ(Balance(partner), 0);
    if (!window->IsFinished()) window->Destroy();
  }

  // Nothing gone: the same steps save and post.
  const std::string partner = MakePartner("未删单位");
  ReceiptPaymentVoucherWindow* window = Fill("4", "未删单位", "100");
  PressNav(*window, kActions, kSaveButton);
  ASSERT_TRUE(window->IsFinished());
  EXPECT_EQ(Count("wxsj", "KID='4' and DWID='" + partner + "'"), "1");
  EXPECT_DOUBLE_EQ(Balance(partner), -100);
  EXPECT_EQ(dialogs.Pending(), 0);
}

// A receipt that settles part of a sale leaves the rest open: a second receipt settles that rest, and
// one that asks more than the rest is refused. Taken back and saved again, a receipt counts none of
// its own earlier allocations against itself.
TEST_F(ReceiptPaymentVoucherTest,
       TheRestOfAPartlySettledSaleIsSettledOnceAndAReceiptSavesAgainAfterItsUnaudit) {
  const std::string partner = MakePartner("部分结算");
  const std::string sale = MakeDocument(partner, "45", "XS-PART");
  ReceiptPaymentVoucherWindow* late = Fill("4", "部分结算", "45");  // shows 45 open
  ReceiptPaymentVoucherWindow* first = Fill("4", "部分结算", "20");
  PressNav(*first, kActions, kSaveButton);
  ASSERT_TRUE(first->IsFinished());
  const std::string id = VoucherOf("4", partner);

  dialogs.Message(kAnswerOk, QStringLiteral("XS-PART"));
  PressNav(*late, kActions, kSaveButton);
  ASSERT_FALSE(late->IsFinished());
  EXPECT_EQ(Settled(*late), (QStringList{"25"})) << "the rest, listed again";
  PressNav(*late, kActions, kSaveButton);
  EXPECT_TRUE(late->IsFinished()) << "the rest settles";
  EXPECT_EQ(Rows("sfkmx", "round(JE,2)", "SFKDID='" + sale + "'"), "20.00 25.00");

  // The first receipt taken back and saved again: its own 20 no longer counts, the sale owes nothing.
  ReceiptPaymentVoucherWindow* window = OpenVoucher("4", id);
  dialogs.Message(kAnswerYes, QStringLiteral("确定取消审核吗"));
  ASSERT_TRUE(ui::TriggerMenuItem(window, QStringLiteral("审核"), QStringLiteral("取消审核")));
  EXPECT_EQ(Grid(*window).RowCount(), 2);
  EXPECT_EQ(Settled(*window), (QStringList{"20"}));
  PressNav(*window, kActions, kSaveButton);
  EXPECT_TRUE(window->IsFinished());
  EXPECT_EQ(Rows("sfkmx", "round(JE,2)", "SFKDID='" + sale + "'"), "25.00 20.00");
  EXPECT_DOUBLE_EQ(Balance(partner), -65) << "20 and 45 received, each once";
  EXPECT_EQ(dialogs.Pending(), 0);
}

}  // namespace
}  // namespace vz
