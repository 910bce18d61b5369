// Receipts and payments, income and expense vouchers and transfers saved against the host: final
// documents post as they are saved, drafts post nothing, and a re-save never posts twice.
#include <gtest/gtest.h>

#include "client/documents/money_documents.h"
#include "client/documents/testing/posting_fixture.h"

namespace vz {
namespace {

// Builds the head and line rows a window would hand to the save functions, then compares what was
// stored as text: fields joined by a slash, rows by a space. Amounts are compared as stored, so a
// line's amount stays as the test wrote it ("60") while a computed one has two decimals ("40.00").
class MoneyDocuments : public testing_support::PostingFixture {
 protected:
  // The head starts out final (SH 3) on money account 7, so a draft test must set SH to 1 itself.
  // BH carries the automatic-number text, which the save replaces in this same Row with the number
  // given.
  Row Head(const std::string& kind, const std::string& partner, const char* total, const char* discount) {
    Row head;
    head.Set("BH", kAutoNumberText);
    head.Set("KID", kind);
    head.Set("DWID", partner);
    head.Set("YGID", login_.Get("ID"));
    head.Set("ZHID", "7");
    head.Set("HJJE", total);
    head.Set("YHJE", discount);
    head.Set("BZ", "备注");
    head.Set("SH", "3");
    return head;
  }
  // The line is shaped for a receipt (TYPE 进, KID 4); a payment has to override both. SFKDWJS is
  // left unset, so the line carries no amount shown as still owed.
  static Row Allocation(const std::string& sale, const std::string& partner, const char* amount) {
    Row line;
    line.Set("JE", amount);
    line.Set("TYPE", "进");
    line.Set("ZHID", "7");
    line.Set("SFKDID", sale);
    line.Set("SFKDKID", "3");
    line.Set("DWID", partner);
    line.Set("KID", "4");
    return line;
  }
  // The audit state a window shows of the head: the stored one ("" for a new head).
  static std::string Shown(const Row& head) {
    // Read from the database on each call, before the save runs, so a repeated save presents the
    // state the previous one left. The string converts to a ShownMoneyDocument without head or
    // rows, which stands for both as stored when the save starts.
    return head.GetID() > 0 ? service_->GetHeadById(Id(head.GetID())).Get("SH") : std::string();
  }
  static RowSet Set(std::initializer_list<Row> rows) {
    RowSet set;
    for (const Row& row : rows) set.Append(row);
    return set;
  }
};

TEST_F(MoneyDocuments, AFinalReceiptWithoutAllocationSettlesItselfAndLowersTheBalance) {
  const std::string partner = MakePartner("receipt", 200);
  Row head = Head("4", partner, "100", "5");
  ASSERT_EQ(SaveReceiptPayment(*service_, head, RowSet(), Options("1", "o,i", "0"), 0, Shown(head)), "");
  ASSERT_GT(head.GetID(), 0);
  const std::string id = Id(head.GetID());
  EXPECT_EQ(service_->GetHeadById(id).GetBH().substr(0, 2), "YS");
  // Only the money received counts on the account; the discount settles beside it.
  EXPECT_EQ(MoneyLines(id), "7/" + partner + "/100.00/进/1");
  EXPECT_EQ(Rows("sfkmx", "round(XJE,2)", "DJID='" + id + "'"), "5.00");
  // With nothing allocated, the row names the receipt itself as the document it settles, under its
  // own kind 4.
  EXPECT_EQ(Rows("sfkmx", "SFKDID,SFKDKID", "DJID='" + id + "'"), id + "/4");
  // The partner's line on 19 takes money and discount together, -(100 + 5) = -105, and the balance
  // follows it: 200 - 105 = 95.
  EXPECT_EQ(Postings(id), "7/" + partner + "/100.00 231/" + partner + "/5.00 19/" + partner + "/-105.00");
  EXPECT_DOUBLE_EQ(Balance(partner), 95);

  // Allocated exactly to total plus discount: no row settles the receipt itself.
  const std::string sale = MakeHead("KID='3',SH='3'");
  // Allocating 105 uses up 100 + 5, so the rest is zero and only the allocation's row may appear.
  Row allocated = Head("4", partner, "100", "5");
  ASSERT_EQ(SaveReceiptPayment(*service_, allocated, Set({Allocation(sale, partner, "105")}),
                               Options("1", "o,i", "0"), 0, Shown(allocated)),
            "");
  EXPECT_EQ(Rows("sfkmx", "SFKDID,JE", "DJID='" + Id(allocated.GetID()) + "'"), sale + "/105");
}

TEST_F(MoneyDocuments, APaymentBooksItsRestNegativeAndRaisesTheBalance) {
  const std::string partner = MakePartner("payment", 0);
  const std::string purchase = MakeHead("KID='2',SH='3'");
  Row head = Head("5", partner, "-100", "0");
  Row line = Allocation(purchase, partner, "-50");
  // Allocation builds a receipt's line, so direction and kind are turned into a payment's here;
  // the amount is already negative, like the head's total.
  line.Set("TYPE", "出");
  line.Set("KID", "5");
  ASSERT_EQ(SaveReceiptPayment(*service_, head, Set({line}), Options("1", "i,o", "0"), 0, Shown(head)), "");
  const std::string id = Id(head.GetID());
  // Half allocated: the other half stands on the payment itself, paid out like the allocation.
  EXPECT_EQ(Rows("sfkmx", "SFKDID,JE,TYPE", "DJID='" + id + "'"), purchase + "/-50/出 " + id + "/-50.00/出");
  // On 101 the sign works against the balance: a line of -100 raises it from 0 to 100, whereas on
  // 19 a negative line lowers it.
  EXPECT_EQ(Postings(id), "7/" + partner + "/-100.00 101/" + partner + "/-100.00");
  EXPECT_DOUBLE_EQ(Balance(partner), 100);
}

TEST_F(MoneyDocuments, ADraftPostsNothingAndSavingAgainNeverPostsTwice) {
  const std::string partner = MakePartner("draft", 200);
  const std::string sale = MakeHead("KID='3',SH='3'");
  Row head = Head("4", partner, "100", "0");
  // SH has to agree with the draft argument of the save: 1 goes with a draft, 3 with a final
  // document.
  head.Set("SH", "1");
  const RowSet lines = Set({Allocation(sale, partner, "60")});
  ASSERT_EQ(SaveReceiptPayment(*service_, head, lines, Options("1", "o,i", "0"), 1, Shown(head)), "");
  const std::string id = Id(head.GetID());
  EXPECT_EQ(Rows("cg_sfkmx", "SFKDID,JE", "DJID='" + id + "'"), sale + "/60");
  EXPECT_EQ(Postings(id) + MoneyLines(id), "");
  EXPECT_DOUBLE_EQ(Balance(partner), 200);

  head.Set("SH", "3");
  // The first pass turns the draft final, the second replaces a final document. The second must
  // take back the first one's 100 before posting again, or the balance would end at 0 instead of
  // 100.
  for (int save = 1; save <= 2; ++save) {
    ASSERT_EQ(SaveReceiptPayment(*service_, head, lines, Options("1", "o,i", "0"), 0, Shown(head)), "")
        << save;
    EXPECT_EQ(Count("cg_sfkmx where DJID='" + id + "'"), 0) << save;
    EXPECT_EQ(Rows("sfkmx", "SFKDID,JE", "DJID='" + id + "'"), sale + "/60 " + id + "/40.00") << save;
    EXPECT_EQ(Postings(id), "7/" + partner + "/100.00 19/" + partner + "/-100.00") << save;
    EXPECT_DOUBLE_EQ(Balance(partner), 100) << save;
  }
  // Saving from the same Row again kept the number the host gave the draft.
  const Row stored = service_->GetHeadById(id);
  // Checked first because two missing numbers would also compare equal below.
  EXPECT_GT(LeadingInteger(stored.Get("NO")), 0);
  EXPECT_EQ(stored.Get("NO") + "/" + stored.GetBH(), head.Get("NO") + "/" + head.GetBH());
  EXPECT_EQ(head.GetBH().substr(0, 2), "YS");

  // A document that is not there any more cannot be updated.
  Row gone = head;
  // Only the ID differs from the head just saved, so the refusal can come from nothing but the
  // missing record.
  gone.SetID(999999);
  EXPECT_EQ(SaveReceiptPayment(*service_, gone, lines, Options("1", "o,i", "0"), 0, Shown(gone)),
            std::string(kRecordGoneText));
}

TEST_F(MoneyDocuments, IncomeAndExpenseVouchersPostTheirSettledPartAndRemainder) {
  struct Case {
    const char* what;
    // Decides the partner's account: "o,i" posts the remainder on 19, where it moves the balance
    // with its sign, and "i,o" on 101, where it moves it against its sign.
    const char* direction;
    // "-1" stands for no money account: the posting on 7 and the money line both drop out, while
    // the partner's remainder stays the same.
    const char* account;
    const char* total;
    const char* settled;
    const char* discount;
    // P stands for the partner, whose ID is known only once the case runs. A remainder of zero has
    // no partner line, as in the refund settled in full.
    std::string postings, money;
    double balance;
  } cases[] = {
      {"income", "o,i", "7", "100", "60", "10", "7/P/60.00 231/P/10.00 19/P/50.00", "7/P/60.00/进/1", 50},
      {"expense, stored negative", "i,o", "7", "-100", "-60", "10", "7/P/-60.00 231/P/-10.00 101/P/50.00",
       "7/P/-60.00/出/1", -50},
      {"no money account", "o,i", "-1", "100", "60", "10", "231/P/10.00 19/P/50.00", "", 50},
      // Refunds: an expense of -120 (stored 120) settled in full brings 120 into the account; settled
      // 100, the partner owes the 20 still to come back.
      {"an expense refund settled in full", "i,o", "7", "120", "120", "0", "7/P/120.00", "7/P/120.00/出/1",
       0},
      {"an expense refund settled in part", "i,o", "7", "120", "100", "0", "7/P/100.00 101/P/-20.00",
       "7/P/100.00/出/1", 20},
      {"an income refund settled in part", "o,i", "7", "-120", "-100", "0", "7/P/-100.00 19/P/-20.00",
       "7/P/-100.00/进/1", -20},
  };
  for (const Case& c : cases) {
    const std::string partner = MakePartner(c.what);
    // Kind 7 serves income and expense alike here; the direction passed in the options tells them
    // apart.
    Row head = Head("7", partner, c.total, c.discount);
    head.Set("ZHID", c.account);
    head.Set("BCJS", c.settled);
    const std::string p = "/" + partner + "/";
    auto named = [&](std::string text) {
      // Ends because each replacement removes one placeholder and the partner's ID brings in no
      // new one.
      for (std::size_t at; (at = text.find("/P/")) != std::string::npos;) text.replace(at, 3, p);
      return text;
    };
    // The second pass saves the same Row, which now has its ID, so it replaces the first save's
    // postings; equal results show that those were taken back.
    for (int save = 1; save <= 2; ++save) {
      ASSERT_EQ(SaveIncomeExpense(*service_, head, RowSet(), Options("1", c.direction, "0"), 0, Shown(head)),
                "")
          << c.what;
      const std::string id = Id(head.GetID());
      EXPECT_EQ(Postings(id), named(c.postings)) << c.what << " save " << save;
      EXPECT_EQ(MoneyLines(id), named(c.money)) << c.what << " save " << save;
      EXPECT_DOUBLE_EQ(Balance(partner), c.balance) << c.what << " save " << save;
    }
    // Without a money account there is no money line that could carry the head's note.
    if (std::string(c.account) == "7") {
      EXPECT_EQ(Rows("sfkmx", "BZ", "DJID='" + Id(head.GetID()) + "'"), "备注") << c.what;
    }
  }
}

// Amounts with a third decimal: the balance moves by the cents the partner line stores, so saving the
// final voucher again, which takes back by the stored line, leaves the balance where one save put it.
TEST_F(MoneyDocuments, VouchersOfAmountsInThousandthsSavedAgainKeepTheBalanceTheirLineStores) {
  struct Case {
    const char* what;
    const char* kind;
    const char* direction;
    const char* total;
    const char* settled;
    const char* discount;
    // Halves of a cent round away from zero. The expense leaves -3.335 + 1.2 = -2.135, so its line
    // on 101 stores 2.14 and the balance is -2.14; the receipt of 0.125 gives -0.13.
    double balance;
  } cases[] = {
      {"income voucher", "7", "o,i", "10.005", "0", "0", 10.01},
      {"expense voucher", "7", "i,o", "-3.335", "-1.2", "0", -2.14},
      {"receipt", "4", "o,i", "0.125", "", "0", -0.13},
      {"payment", "5", "i,o", "-0.875", "", "0", 0.88},
  };
  for (const Case& c : cases) {
    const std::string partner = MakePartner(std::string("mils ") + c.what);
    Row head = Head(c.kind, partner, c.total, c.discount);
    head.Set("BCJS", c.settled);
    // Moving the balance by the unrounded amount would drift with each save: 10.005 posted, 10.01
    // taken back and 10.005 posted again leaves 10.000.
    for (int save = 1; save <= 3; ++save) {
      const DocumentTypeOptions options = Options("1", c.direction, "0");
      const std::string saved = std::string(c.kind) == "7"
                                    ? SaveIncomeExpense(*service_, head, RowSet(), options, 0, Shown(head))
                                    : SaveReceiptPayment(*service_, head, RowSet(), options, 0, Shown(head));
      ASSERT_EQ(saved, "") << c.what;
      // Adds up the partner's lines with the balance's signs, 19 as stored and 101 negated. It
      // selects by partner rather than by document, so a line left over from an earlier save would
      // show too.
      const double lines = Number("select ifnull(sum(if(ZHID='19', JE, -JE)), 0) as s from djfygl where DWID='" +
                                      partner + "' and ZHID in ('19', '101')",
                                  "s");
      // Four decimals keep a drift of half a cent visible, which two could round away.
      EXPECT_EQ(FormatFixed(Balance(partner), 4), FormatFixed(c.balance, 4)) << c.what << " save " << save;
      EXPECT_EQ(FormatFixed(lines, 4), FormatFixed(c.balance, 4)) << c.what << " save " << save;
    }
  }
}

TEST_F(MoneyDocuments, ATransferMovesEachTargetAndTheSourceAccount) {
  Row head = Head("38", "", "50", "0");
  Row first;
  first.Set("ZHID", "8");
  first.Set("JE", "30");
  first.Set("BZ", "存入");
  Row second;
  second.Set("ZHID", "9");
  second.Set("JE", "20");
  ASSERT_EQ(SaveTransfer(*service_, head, Set({first, second}), Options("1", "o,i", "0"), 0, Shown(head)),
            "");
  const std::string id = Id(head.GetID());
  // The targets' lines come first as given, then the save adds the source account 7 from the head
  // with the total of 50. The money lines below are all positive and differ by TYPE; each target
  // keeps its own note, and the source takes the head's.
  EXPECT_EQ(Rows("djfygl", "ZHID,JE", "DJID='" + id + "'"), "8/30 9/20 7/50.00");
  EXPECT_EQ(Rows("sfkmx", "ZHID,JE,TYPE,BZ", "DJID='" + id + "'"),
            "8/30.00/出/存入 9/20.00/出/ 7/50.00/进/备注");

  // As a draft its lines wait in the draft table, and the posted rows go.
  head.Set("SH", "1");
  // The stored copy is still final, so this save also takes back its postings. The draft holds
  // only the target given: no line for the source account is added, and 30 against a head total of
  // 50 is accepted.
  ASSERT_EQ(SaveTransfer(*service_, head, Set({first}), Options("1", "o,i", "0"), 1, Shown(head)), "");
  EXPECT_EQ(Rows("cg_djfygl", "ZHID,JE", "DJID='" + id + "'"), "8/30");
  EXPECT_EQ(Postings(id) + MoneyLines(id), "");
}

TEST_F(MoneyDocuments, SavingADraftLeftByAnUnauditReplacesBothItsDraftTables) {
  struct Case {
    const char* kind;
    // Both saves share this signature, so one loop can run them through the same steps.
    std::string (*save)(DocumentService&, Row&, const RowSet&, const DocumentTypeOptions&, int,
                        const ShownMoneyDocument&);
  } cases[] = {{"21", &SaveIncomeExpense}, {"38", &SaveTransfer}};
  for (const Case& c : cases) {
    Row head = Head(c.kind, MakePartner(std::string("draft copies ") + c.kind), "-40", "0");
    head.Set("SH", "1");
    Row line;
    line.Set("ZHID", "8");
    line.Set("JE", "40");
    ASSERT_EQ(c.save(*service_, head, Set({line}), Options("1", "i,o", "0"), 1, Shown(head)), "") << c.kind;
    const std::string id = Id(head.GetID());
    // What an un-audit keeps of the money lines.
    Exec("insert into cg_sfkmx (DJID, ZHID, JE, TYPE) values ('" + id + "', 7, -40, '出')");
    // The order matters: the draft pass replaces a draft with a draft, then the final pass must
    // empty both draft tables.
    for (int draft : {1, 0}) {
      ASSERT_EQ(c.save(*service_, head, Set({line}), Options("1", "i,o", "0"), draft, Shown(head)), "")
          << c.kind;
      EXPECT_EQ(Count("cg_sfkmx where DJID='" + id + "'"), 0) << c.kind << " draft " << draft;
      // The loop value doubles as the expected count: one line kept for a draft (1), none for a
      // final document (0).
      EXPECT_EQ(Count("cg_djfygl where DJID='" + id + "'"), draft) << c.kind << " draft " << draft;
      // Prepares the final pass: the head becomes final and the leftover money line, cleared by
      // the draft save, is put back so that the next save has one to remove.
      head.Set("SH", "3");
      Exec("insert into cg_sfkmx (DJID, ZHID, JE, TYPE) values ('" + id + "', 7, -40, '出')");
    }
  }
}

}  // namespace
}  // namespace vz
