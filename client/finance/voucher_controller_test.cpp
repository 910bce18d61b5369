// The voucher rules without a window or a host: the checks of both vouchers in their order, the signs
// of the head amounts, the lines a save writes, and the conditions of previous and next.
#include <gtest/gtest.h>

#include <cmath>

#include "client/finance/income_expense_voucher_controller.h"
#include "client/finance/transfer_voucher_controller.h"
#include "common/text.h"

namespace vz {
namespace {

// An empty ID also empties the code and the name, whatever name is passed, so Line(2, "", "")
// stands for an unfilled grid row.
VoucherLine Line(int row, const char* id, const char* amount, const char* name = "房租") {
  VoucherLine line;
  line.row = row;
  line.id = id;
  line.code = *id ? "6402101" : "";
  line.name = *id ? name : "";
  line.amount = amount;
  return line;
}

// Sets only the step-1 direction, whose first letter decides the sign of the head amounts.
DocumentTypeOptions Direction(const char* direction) {
  DocumentTypeOptions options;
  options.SetOption("S1_d", direction);
  return options;
}

// A valid voucher to start from: one line of 120, 50 of it settled, and a blank second row that
// must not cause a refusal. The cases below spoil it one way at a time, except where two faults
// show which is reported first.
IncomeExpenseSaveInput Expense() {
  IncomeExpenseSaveInput input;
  input.kind_id = "21";
  input.number = "[自动]";
  input.date = "2024-05-06";
  input.partner_id = "8";
  input.partner_name = "X";
  input.staff_id = "9";
  input.account_id = "284";
  input.settled = "50";
  input.total = "120.00";
  input.lines = {Line(1, "8301", "120"), Line(2, "", "")};
  input.options = Direction("i,o");
  input.operator_name = "admin";
  input.store_id = "1";
  input.now = "2024-05-06 10:30";
  return input;
}

TEST(IncomeExpenseVoucherCheck, RefusesInOrderAndTotalsOnlyWhenTheLinesPass) {
  // The first case lacks both partner and staff and expects the partner, which fixes the order of
  // the checks. The zero total is the one refusal that still writes the total, so there 0 is
  // expected and not NAN.
  struct Case {
    const char* what;
    void (*change)(IncomeExpenseSaveInput&);
    VoucherField field;
    const char* message;
    double total;  // NAN: not recomputed
  } cases[] = {
      {"no partner, also no staff", [](IncomeExpenseSaveInput& i) { i.partner_id = "-1", i.staff_id = ""; },
       VoucherField::kPartner, "此信息不能为空,请输入或选择！", NAN},
      {"no staff", [](IncomeExpenseSaveInput& i) { i.staff_id = "0"; }, VoucherField::kStaff,
       "此信息不能为空,请输入或选择！", NAN},
      {"no account while settling", [](IncomeExpenseSaveInput& i) { i.account_id = ""; },
       VoucherField::kAccount, "此信息不能为空,请输入或选择！", NAN},
      {"no account, nothing settled", [](IncomeExpenseSaveInput& i) { i.account_id = "", i.settled = "0"; },
       VoucherField::kNone, "", 120},
      {"settled equal to the total", [](IncomeExpenseSaveInput& i) { i.settled = "120"; },
       VoucherField::kNone, "", 120},
      {"settled a cent above", [](IncomeExpenseSaveInput& i) { i.settled = "120.01"; }, VoucherField::kNone,
       "结算金额不能大于合计金额！", NAN},
      {"an amount without a category", [](IncomeExpenseSaveInput& i) { i.lines[1].amount = "30"; },
       VoucherField::kNone, "第2行：收支名称不能为空，收支失败", NAN},
      {"a category without its name", [](IncomeExpenseSaveInput& i) { i.lines[0].name = ""; },
       VoucherField::kNone, "第1行：收支名称不能为空，收支失败", NAN},
      {"a category without an amount", [](IncomeExpenseSaveInput& i) { i.lines[0].amount = " "; },
       VoucherField::kNone, "第1行：金额不能为空，收支失败", NAN},
      {"a zero total", [](IncomeExpenseSaveInput& i) { i.lines[0].amount = "0", i.settled = "0"; },
       VoucherField::kNone, "无保存明细资料", 0},
  };
  for (const Case& c : cases) {
    // Built anew for each case, so one case's change cannot reach the next.
    IncomeExpenseSaveInput input = Expense();
    c.change(input);
    // Starts as NAN so that a total Check never wrote can be told from a computed 0.
    double total = NAN;
    const VoucherRefusal refusal = IncomeExpenseVoucherController::Check(input, total);
    EXPECT_EQ(refusal.field, c.field) << c.what;
    EXPECT_EQ(refusal.message, c.message) << c.what;
    // NAN equals nothing, not even itself, so an unwritten total needs its own test instead of a
    // comparison.
    if (std::isnan(c.total))
      EXPECT_TRUE(std::isnan(total)) << c.what;
    else
      EXPECT_DOUBLE_EQ(total, c.total) << c.what;
  }
}

TEST(IncomeExpenseVoucherCheck, AnExpenseStoresItsHeadAmountsNegatedAndOneLinePerCategory) {
  // Both directions run through the same expectations, with only the sign of the head amounts
  // differing.
  for (const char* direction : {"i,o", "o,i"}) {
    IncomeExpenseSaveInput input = Expense();
    input.options = Direction(direction);
    // A category with amount 0 joins the filled line and the blank one, so three grid lines must
    // give a single row.
    input.lines.push_back(Line(3, "8302", "0"));
    Row head;
    IncomeExpenseVoucherController::FillHead(input, 120, head);
    // For "i,o" the head must hold -120 and -50, for "o,i" 120 and 50.
    const double sign = direction[0] == 'i' ? -1 : 1;
    EXPECT_DOUBLE_EQ(LeadingNumber(head.Get("HJJE")), sign * 120) << direction;
    EXPECT_DOUBLE_EQ(LeadingNumber(head.Get("BCJS")), sign * 50) << direction;
    // Joined texts check several fields at once: state "3", then "admin", then the date without
    // its time.
    EXPECT_EQ(head.Get("SH") + head.Get("SHYG") + head.Get("SHRQ"), "3admin2024-05-06");
    // Reads as "admin", kind "21" and store "1" run together.
    EXPECT_EQ(head.Get("ZDYG") + head.Get("KID") + head.Get("MDID"), "admin211");
    const RowSet lines = IncomeExpenseVoucherController::BuildLines(input);
    ASSERT_EQ(lines.GetCount(), 1) << "a zero amount gives no line";
    // The line amount is 120 in both directions, so the sign belongs to the head alone. Items are
    // counted from 1.
    EXPECT_EQ(
        lines.GetItem(1).Get("ZHID") + "/" + lines.GetItem(1).Get("JE") + "/" + lines.GetItem(1).Get("DWID"),
        "8301/120/8");
  }
  IncomeExpenseSaveInput draft = Expense();
  draft.draft = true;
  Row head;
  // The ID marks the head as a stored voucher, which is why ZDYG must stay empty although an
  // operator name is given.
  head.SetID(77);
  IncomeExpenseVoucherController::FillHead(draft, 120, head);
  EXPECT_EQ(head.Get("SH"), "1");
  // The two fields are joined, so the empty result requires both to be unset.
  EXPECT_EQ(head.Get("SHYG") + head.Get("ZDYG"), "") << "a stored voucher keeps its maker";
}

TEST(TransferVoucherCheck, RefusesInOrder) {
  // A valid transfer: 100 and 200 add up to the 300 paid, neither account is the paying 8311, and
  // the last row is blank.
  const auto transfer = [] {
    TransferSaveInput input;
    input.kind_id = "38";
    input.staff_id = "9";
    input.account_id = "8311";
    input.paid = "300.00";
    input.lines = {Line(1, "284", "100"), Line(2, "8312", "200"), Line(3, "", "")};
    input.options = Direction("i,o");
    return input;
  };
  // Each case starts from the valid transfer. The amount of 5 without an account brings the typed
  // amounts to 305 against 300 paid. The last case also sets the paid amount to 0, so that the
  // amounts agree and the missing lines are what is reported.
  struct Case {
    const char* what;
    void (*change)(TransferSaveInput&);
    VoucherField field;
    const char* message;
  } cases[] = {
      {"passes", [](TransferSaveInput&) {}, VoucherField::kNone, ""},
      {"no staff", [](TransferSaveInput& i) { i.staff_id = "-1"; }, VoucherField::kStaff,
       "此信息不能为空,请输入或选择！"},
      {"no paying account", [](TransferSaveInput& i) { i.account_id = "-1"; }, VoucherField::kAccount,
       "此信息不能为空,请输入或选择！"},
      {"a line without a code", [](TransferSaveInput& i) { i.lines[1].code = ""; }, VoucherField::kNone,
       "第2行：帐户编号不能为空！"},
      {"a line without an amount", [](TransferSaveInput& i) { i.lines[0].amount = ""; }, VoucherField::kNone,
       "第1行：金额不能为空！"},
      {"a line on the paying account", [](TransferSaveInput& i) { i.lines[1].id = "8311"; },
       VoucherField::kNone, "第2行：帐户名称和付款帐户名称不能相同！"},
      {"an amount on a line without an account", [](TransferSaveInput& i) { i.lines[2].amount = "5"; },
       VoucherField::kNone, "收付款金额要相同！"},
      {"nothing at all", [](TransferSaveInput& i) { i.lines = {Line(1, "", "")}, i.paid = "0"; },
       VoucherField::kNone, "没有找到单据明细数据！"},
  };
  for (const Case& c : cases) {
    TransferSaveInput input = transfer();
    c.change(input);
    // Check needs somewhere to put the total, but this test compares only the field and the
    // message.
    double total = NAN;
    const VoucherRefusal refusal = TransferVoucherController::Check(input, total);
    EXPECT_EQ(refusal.field, c.field) << c.what;
    EXPECT_EQ(refusal.message, c.message) << c.what;
  }
  TransferSaveInput input = transfer();
  Row head;
  // With direction "i,o" both head amounts become -300, and a voucher not marked as a draft gets
  // state 3.
  TransferVoucherController::FillHead(input, 300, head);
  EXPECT_EQ(head.Get("HJJE") + "/" + head.Get("BCJS") + "/" + head.Get("SH"), "-300/-300/3");
  // Two of the three lines name an account; the blank one gives no row.
  EXPECT_EQ(TransferVoucherController::BuildLines(input).GetCount(), 2);
}

TEST(VoucherNavigation, TheKindAndTheOwnStoreOnlyWithTheRightAndAStore) {
  // Neither the store without the right nor the right with store "0" adds the store clause; only
  // the third call, with both, does.
  EXPECT_EQ(VoucherNavigationCondition("7", false, "1"), " where wxsj.KID='7'");
  EXPECT_EQ(VoucherNavigationCondition("7", true, "0"), " where wxsj.KID='7'");
  // The text after the leading 7 must not reach the condition.
  EXPECT_EQ(VoucherNavigationCondition("7' or 1=1", true, "2"), " where wxsj.KID='7' and wxsj.MDID ='2'");
  // A voucher without an ID steps forward from 0, and so to the first of its kind.
  EXPECT_EQ(VoucherStepCondition(" where wxsj.KID='7'", "", true),
            " where wxsj.KID='7' and wxsj.ID>'0' ORDER BY wxsj.ID limit 0,1");
  EXPECT_EQ(VoucherStepCondition(" where wxsj.KID='7'", "12", false),
            " where wxsj.KID='7' and wxsj.ID<'12' ORDER BY wxsj.ID desc limit 0,1");
  // The kind ID stands just before the last two digits, so 21 gives 9132106 for printing and 38
  // gives 9133807 for design.
  EXPECT_EQ(VoucherPrintRight("21") + " " + VoucherDesignRight("38"), "9132106 9133807");
  // A stored -50 is shown without its sign, an empty amount as 0, and a total with two decimals.
  EXPECT_EQ(ShownVoucherAmount("-50") + " " + ShownVoucherAmount("") + " " + VoucherAmountText(120),
            "50 0 120.00");
}

}  // namespace
}  // namespace vz
