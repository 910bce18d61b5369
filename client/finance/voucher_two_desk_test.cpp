// Two desks on one voucher: the income and expense voucher, the transfer and the receipt each shown as a
// draft on one desk while the other desk audits or deletes it. The first desk's save is refused with a
// message and stores nothing: the other desk's postings and the partner's balance stay as they were.
#include <QComboBox>
#include <QLineEdit>

#include <functional>

#include "client/documents/money_documents.h"
#include "client/documents/unaudit_delete.h"
#include "client/finance/income_expense_voucher_window.h"
#include "client/finance/receipt_payment_voucher_window.h"
#include "client/finance/testing/voucher_window_test.h"
#include "client/finance/transfer_voucher_window.h"
#include "platform/ui/controls.h"

namespace vz {
namespace {

using ui::kAnswerNo;
using ui::kAnswerOk;
using ui::kAnswerYes;

using MoneySave = std::string (*)(DocumentService&, Row&, const RowSet&, const DocumentTypeOptions&, int,
                                  const ShownMoneyDocument&);

// One voucher window as the cases drive it.
struct VoucherKind {
  const char* what;
  const char* kind;
  const char* actions;   // the action toolbar
  int final_button;      // the save that posts
  const char* lines_of;  // the draft lines a final save posts again ("" for none)
  MoneySave save;
  bool partner;  // whether the voucher books on a partner's balance
};

class VoucherTwoDeskTest : public testing_support::VoucherWindowTest {
 protected:
  static void SetUpTestSuite() {
    FinanceWindowTest::SetUpTestSuite();
    SeedCompanyDatabase(VoucherSeed());
  }

  VoucherWindow* OpenVoucher(const VoucherKind& kind, const std::string& id = "") {
    const std::string_view code = kind.kind;
    if (code == "21") {
      SetWindowParam(kVoucherKindParam, code);
      SetWindowParam(kVoucherIdParam, id);
      return Open<IncomeExpenseVoucherWindow>();
    }
    if (code == "38") {
      SetWindowParam(kTransferKindParam, code);
      SetWindowParam(kTransferIdParam, id);
      return Open<TransferVoucherWindow>();
    }
    SetWindowParam(kReceiptPaymentKindParam, code);
    SetWindowParam(kReceiptPaymentIdParam, id);
    return Open<ReceiptPaymentVoucherWindow>();
  }

  // A new voucher of the kind, filled as an operator fills it: an expense of 120 with 50 paid, a
  // transfer of 100 and 200 from the bank, a receipt of 100 on the partner's account.
  VoucherWindow* FillVoucher(const VoucherKind& kind, const std::string& partner_name) {
    VoucherWindow* window = OpenVoucher(kind);
    const std::string_view code = kind.kind;
    EXPECT_TRUE(ui::Choose(window, QStringLiteral("经手人组合框"), QStringLiteral("周会计")));
    if (code == "38") {
      EXPECT_TRUE(ui::Choose(window, QStringLiteral("帐户组合框"), QStringLiteral("工商银行")));
      PutLine(*window, 1, "284", "100");
      PutLine(*window, 2, "8312", "200");
      return window;
    }
    EXPECT_TRUE(ui::Choose(window, QStringLiteral("帐户组合框"), QStringLiteral("维修现金")));
    if (code == "21") {
      EXPECT_TRUE(ui::Choose(window, QStringLiteral("往来单位组合框"), QString::fromStdString(partner_name)));
      PutLine(*window, 1, "8301", "120");
      EXPECT_TRUE(ui::Type(window, QStringLiteral("本次结算编辑框"), QStringLiteral("50")));
    } else {
      EXPECT_TRUE(
          ui::Choose(window, QStringLiteral("组合框_往来单位_收付"), QString::fromStdString(partner_name)));
      EXPECT_TRUE(ui::Type(window, QStringLiteral("收款金额编辑框"), QStringLiteral("100")));
    }
    return window;
  }

  // Everything a voucher stored: its head, its posted and draft rows, and the partner's balance.
  std::string Stored(const std::string& id, const std::string& partner) {
    const std::string of = "DJID='" + id + "'";
    return Rows("wxsj", "SH,round(HJJE,2),BZ", "ID=" + id) + " | " + Rows("djfygl", "ZHID,round(JE,2)", of) +
           " | " + Rows("sfkmx", "ZHID,round(JE,2),TYPE", of) + " | " +
           Rows("cg_djfygl", "ZHID,round(JE,2)", of) + " | " + Rows("cg_sfkmx", "ZHID,round(JE,2)", of) +
           " | " + (partner.empty() ? "" : Value("select round(YE,2) as v from khsj where ID=" + partner));
  }

  // A voucher this desk posted and the other desk took back to a draft, shown here as that draft.
  VoucherWindow* DraftShownHere(const VoucherKind& kind, testing_support::OtherDesk& other,
                                const std::string& partner_name, std::string& id) {
    VoucherWindow* filled = FillVoucher(kind, partner_name);
    PressNav(*filled, kind.actions, kind.final_button);
    EXPECT_TRUE(filled->IsFinished()) << kind.what;
    id = Value("select max(ID) as v from wxsj where KID='" + std::string(kind.kind) + "'");
    EXPECT_EQ(UnauditDocument(*other.documents, id, true), "") << kind.what;
    VoucherWindow* window = OpenVoucher(kind, id);
    EXPECT_FALSE(window->Audited()) << kind.what;
    return window;
  }

  // The other desk posts the draft again, as its voucher window's final save does.
  std::string AuditOnOtherDesk(const VoucherKind& kind, testing_support::OtherDesk& other,
                               const std::string& id, const DocumentTypeOptions& options) {
    Row head = other.documents->GetHeadById(id);
    const std::string shown = head.Get("SH");
    head.Set("SH", "3");
    head.Set("SHYG", other.session->staff_name);
    RowSet lines;
    if (*kind.lines_of)
      lines = other.session->data_service().SelectRows("select * from cg_djfygl where DJID='" + id +
                                                       "' and " + kind.lines_of + " order by ID");
    return kind.save(*other.documents, head, lines, options, 0, shown);
  }

  static inline const VoucherKind kKinds[] = {
      {"expense voucher", "21", "工具条_收支1", 3, "ZHID='8301'", &SaveIncomeExpense, true},
      {"transfer", "38", "工具条_转账1", 2, "JE>0", &SaveTransfer, false},
      {"receipt", "4", "工具条_收付1", 2, "", &SaveReceiptPayment, true},
  };
};

TEST_F(VoucherTwoDeskTest, ADraftAuditedOnTheOtherDeskIsNotSavedOverAndTheWindowTakesTheAudit) {
  testing_support::OtherDesk other(*host_);
  ASSERT_TRUE(other.logged_in);
  for (const VoucherKind& kind : kKinds) {
    const std::string name = std::string("审核两台") + kind.kind;
    const std::string partner = kind.partner ? MakePartner(name) : "";
    std::string id;
    VoucherWindow* window = DraftShownHere(kind, other, name, id);
    ASSERT_EQ(AuditOnOtherDesk(kind, other, id, window->Options()), "") << kind.what;
    const std::string audited = Stored(id, partner);
    ASSERT_TRUE(audited.starts_with("3/")) << kind.what << ": " << audited;

    // This desk, still showing the draft, saves it (the draft save of a voucher that has one).
    ASSERT_TRUE(ui::Type(window, QStringLiteral("备注编辑框"), QStringLiteral("本台改过")));
    dialogs.Message(kAnswerOk, QStringLiteral("当前单据已审核，不能更改！"));
    PressNav(*window, kind.actions, 2);
    EXPECT_EQ(dialogs.Pending(), 0) << kind.what;
    EXPECT_EQ(Stored(id, partner), audited) << kind.what << ": nothing un-posted, nothing posted twice";
    ASSERT_FALSE(window->IsFinished()) << kind.what;
    EXPECT_TRUE(window->Audited()) << kind.what;
    EXPECT_TRUE(window->Find<QWidget>(QStringLiteral("图片框1"))->isVisible()) << kind.what;
    EXPECT_EQ(Text(*window, "备注编辑框"), QStringLiteral("本台改过"))
        << kind.what << ": what was typed stays";

    // Shown audited now, the voucher takes only its remark.
    dialogs.Message(kAnswerYes, QStringLiteral("只能修改"));
    dialogs.Message(kAnswerOk, QStringLiteral("保存成功！"));
    PressNav(*window, kind.actions, 2);
    EXPECT_EQ(dialogs.Pending(), 0) << kind.what;
    EXPECT_EQ(Value("select BZ as v from wxsj where ID=" + id), "本台改过") << kind.what;
    const auto rows_only = [](const std::string& stored) { return stored.substr(stored.find(" | ")); };
    EXPECT_EQ(rows_only(Stored(id, partner)), rows_only(audited)) << kind.what;
    if (!window->IsFinished()) window->Destroy();
  }
}

TEST_F(VoucherTwoDeskTest, AVoucherDeletedOnTheOtherDeskIsNotSavedAgain) {
  testing_support::OtherDesk other(*host_);
  ASSERT_TRUE(other.logged_in);
  for (const VoucherKind& kind : kKinds) {
    const std::string name = std::string("删除两台") + kind.kind;
    const std::string partner = kind.partner ? MakePartner(name) : "";
    std::string id;
    VoucherWindow* window = DraftShownHere(kind, other, name, id);
    std::vector<std::string> statements;
    ASSERT_EQ(DeleteDocument(*other.documents, id, statements), "") << kind.what;
    const std::string deleted = Stored(id, partner);

    ASSERT_TRUE(ui::Type(window, QStringLiteral("备注编辑框"), QStringLiteral("本台改过")));
    dialogs.Message(kAnswerOk, QString::fromUtf8(kRecordGoneText.data(), kRecordGoneText.size()));
    PressNav(*window, kind.actions, kind.final_button);
    EXPECT_EQ(dialogs.Pending(), 0) << kind.what;
    EXPECT_EQ(Count("wxsj", "ID=" + id), "0") << kind.what;
    EXPECT_EQ(Stored(id, partner), deleted) << kind.what << ": no rows under the missing head";
    ASSERT_FALSE(window->IsFinished()) << kind.what;
    EXPECT_EQ(Text(*window, "备注编辑框"), QStringLiteral("本台改过")) << kind.what;
    window->Destroy();
  }
}

// Two desks on one draft expense voucher. Each save writes only what it changed: the other desk's remark
// and this desk's amount both stay, and a draft saved again with the lines it showed keeps their rows.
// Where both desks changed one field (the remark, the amount), this desk's save is refused naming it,
// with the offer to load the stored voucher, and stores nothing.
TEST_F(VoucherTwoDeskTest, EachDeskKeepsWhatTheOtherChangedAndTheSameFieldChangedTwiceIsRefused) {
  const VoucherKind& expense = kKinds[0];
  const std::string partner = MakePartner("两台字段");
  VoucherWindow* filled = FillVoucher(expense, "两台字段");
  PressNav(*filled, expense.actions, 2);
  ASSERT_TRUE(filled->IsFinished());
  const std::string id = Value("select max(ID) as v from wxsj where KID='21'");
  ASSERT_EQ(Value("select SH as v from wxsj where ID=" + id), "1");
  const std::string time = Value("select RQ as v from wxsj where ID=" + id);
  const auto draft_lines = [&] { return Rows("cg_djfygl", "ID,ZHID,round(JE,2)", "DJID='" + id + "'"); };

  // The other desk saves a remark, this desk then the amount: both stay.
  VoucherWindow* mine = OpenVoucher(expense, id);
  VoucherWindow* theirs = OpenVoucher(expense, id);
  const std::string lines_before = draft_lines();
  ASSERT_TRUE(ui::Type(theirs, QStringLiteral("备注编辑框"), QStringLiteral("B-note")));
  PressNav(*theirs, expense.actions, 2);
  ASSERT_TRUE(theirs->IsFinished());
  EXPECT_EQ(draft_lines(), lines_before) << "a remark saved keeps the draft lines' rows";
  ASSERT_TRUE(ui::EditCell(Grid(*mine), 1, kAmountColumn, QStringLiteral("150")));
  PressNav(*mine, expense.actions, 2);
  EXPECT_EQ(dialogs.Pending(), 0);
  ASSERT_TRUE(mine->IsFinished());
  EXPECT_EQ(Stored(id, partner), "1/-150.00/B-note |  |  | 8301/150.00 |  | 0.00");
  EXPECT_EQ(Value("select RQ as v from wxsj where ID=" + id), time) << "the time of day stays";

  enum class Field { kRemark, kAmount, kLineRemark };
  struct Case {
    const char* what;
    const char* theirs;  // the other desk's value of the field
    const char* mine;
    Field field;
    const char* refusal;
  } cases[] = {
      {"both desks change the remark", "乙的备注", "甲的备注", Field::kRemark,
       "此单据的【备注】已被他人更改，不能保存！"},
      {"both desks change the amount", "160", "170", Field::kAmount,
       "此单据的【金额】已被他人更改，不能保存！"},
      {"both desks change a line's remark", "乙的明细", "甲的明细", Field::kLineRemark,
       "此单据的明细已被他人更改，不能保存！"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    mine = OpenVoucher(expense, id);
    theirs = OpenVoucher(expense, id);
    const auto edit = [&](VoucherWindow& window, const char* value) {
      if (c.field == Field::kRemark)
        ASSERT_TRUE(ui::Type(&window, QStringLiteral("备注编辑框"), QString::fromUtf8(value)));
      else
        ASSERT_TRUE(ui::EditCell(Grid(window), 1, c.field == Field::kAmount ? kAmountColumn : kRemarkColumn,
                                 QString::fromUtf8(value)));
    };
    edit(*theirs, c.theirs);
    PressNav(*theirs, expense.actions, 2);
    ASSERT_TRUE(theirs->IsFinished());
    const std::string stored = Stored(id, partner) + draft_lines();
    edit(*mine, c.mine);
    dialogs.Message(kAnswerNo, QString::fromUtf8(c.refusal) + QStringLiteral("\r\n\r\n是否重新读取"));
    PressNav(*mine, expense.actions, 2);
    EXPECT_EQ(dialogs.Pending(), 0);
    ASSERT_FALSE(mine->IsFinished());
    EXPECT_EQ(Stored(id, partner) + draft_lines(), stored) << "nothing stored";
    if (c.field == Field::kRemark)
      EXPECT_EQ(Text(*mine, "备注编辑框"), QString::fromUtf8(c.mine)) << "what was typed stays";
    mine->Destroy();
  }
}

// The print count is printing's: a draft printed and then saved keeps it.
TEST_F(VoucherTwoDeskTest, ADraftPrintedThenSavedKeepsItsPrintCount) {
  SeedCompanyDatabase({TemplateRow(8803, "21")});
  const VoucherKind& expense = kKinds[0];
  MakePartner("打印草稿");
  VoucherWindow* filled = FillVoucher(expense, "打印草稿");
  PressNav(*filled, expense.actions, 2);
  ASSERT_TRUE(filled->IsFinished());
  const std::string id = Value("select max(ID) as v from wxsj where KID='21'");
  ASSERT_EQ(Value("select SH as v from wxsj where ID=" + id), "1");

  VoucherWindow* window = OpenVoucher(expense, id);
  ASSERT_TRUE(ui::Choose(window, QStringLiteral("打印组合框"), QStringLiteral("凭证8803")));
  const double before = LeadingNumber(Value("select DYCS as v from wxsj where ID=" + id));
  for (int print = 1; print <= 2; ++print) {
    dialogs.Preview(false);
    PressNav(*window, expense.actions, 0);
  }
  ASSERT_DOUBLE_EQ(LeadingNumber(Value("select DYCS as v from wxsj where ID=" + id)), before + 2);
  ASSERT_TRUE(ui::Type(window, QStringLiteral("备注编辑框"), QStringLiteral("打印后保存")));
  PressNav(*window, expense.actions, 2);
  EXPECT_EQ(Value("select BZ as v from wxsj where ID=" + id), "打印后保存");
  EXPECT_DOUBLE_EQ(LeadingNumber(Value("select DYCS as v from wxsj where ID=" + id)), before + 2);
  EXPECT_EQ(dialogs.Pending(), 0);
}

}  // namespace
}  // namespace vz
