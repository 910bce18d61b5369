// A customer's statement of account on the display after the customer paid by a receipt: two orders
// audited (one with a manufacturer paying its share), the receipt typed in 应收款单 from the finance menu,
// then 单位往来对帐 from the statistics menu, the customer picked with its button and 统计 clicked: the
// receipt is a row of the statement, and its last balance is the customer's balance in 应收应付管理.
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QPointer>

#include "apps/journeys/journey_display.h"
#include "client/documents/audit_posting.h"
#include "client/documents/document_service.h"
#include "client/documents/line_reversal.h"
#include "client/finance/partner_statement_window.h"
#include "client/finance/receivables_payables_window.h"
#include "client/shell/desk_session.h"
#include "common/text.h"
#include "platform/ui/bars.h"
#include "platform/ui/grid.h"
#include "platform/ui/testing/ui_testing.h"

namespace vz {
namespace {

using testing_support::XDisplay;

class PartnerStatementJourney : public testing_support::JourneyTest {
 protected:
  static void SetUpTestSuite() {
    JourneyTest::SetUpTestSuite();
    // Of the operator's store, so that the pickers list them.
    SeedCompanyDatabase(
        {"insert into khsj (BH, MC, XS, KFBZ, LBBM, YE, MDID) select 'DW-PAYS', 'Paying Co', "
         "'假', '真', '', 0, MDID from ygsj where BH='000'",
         "insert into khsj (BH, MC, XS, KFBZ, LBBM, YE, MDID) select 'DW-MAKER', 'Maker Co', "
         "'假', '真', '', 0, MDID from ygsj where BH='000'"});
  }

  // A work order of today saved by the document save and audited as the editor audits it: the customer's
  // share and the maker's, nothing paid now.
  void AuditedOrder(const std::string& customer, double customer_total, const std::string& maker,
                    double maker_total) {
    DocumentService documents(session_->data_client());
    documents.SetOperator({session_->staff_id, session_->staff_name, session_->store_id});
    DocumentTypeOptions options;
    ASSERT_EQ(ReadKindOptions(documents, "1", options), "");
    const std::string today = QDate::currentDate().toString(Qt::ISODate).toStdString();
    Row head;
    head.Set("BH", std::string(kAutoNumberText));
    head.Set("KID", "1");
    head.Set("RQ", today + " 08:00");
    head.Set("DWID", customer);
    head.Set("KHXM", "Paying Co");
    head.Set("JSDWID", maker);
    head.Set("YHHJ", PlainDecimal(customer_total));
    head.Set("CJHJ", PlainDecimal(maker_total));
    head.Set("HJJE", PlainDecimal(customer_total + maker_total));
    head.Set("WXF", PlainDecimal(customer_total + maker_total));
    head.Set("MDID", session_->store_id);
    ASSERT_EQ(documents.SaveDocument(head, RowSet(), options, RowSet(), RowSet(), "", {}), "");
    const Row stored = documents.GetHeadById(std::to_string(head.GetID()));
    AuditArguments audit;
    audit.document_id = std::to_string(head.GetID());
    audit.kind = "1";
    audit.partner = customer;
    audit.total = PlainDecimal(customer_total);
    audit.options = options;
    audit.settling_unit = maker;
    audit.unit_total = PlainDecimal(maker_total);
    audit.time = today + " 08:30";
    audit.shown = &stored;
    ASSERT_EQ(AuditDocument(documents, audit), "");
  }

  // The next picker: a click on the row naming the partner, then 选择.
  void PickPartner(const QString& name) {
    dialogs.ModalWindow(QStringLiteral("请选择"), [name](ui::Window& picker) {
      Present(picker);
      auto& list = *picker.Find<ui::Grid>(QStringLiteral("高级表格1"));
      const int row = RowHolding(list, 2, name);
      ASSERT_GT(row, 0) << "the picker does not list " << name.toStdString();
      ClickCell(list, row, 2);
      ClickToolBarButton(*picker.Find<ui::ToolBar>(QStringLiteral("工具条选择")), 0);
    });
  }

  template <typename W>
  static W* OpenWindowOf() {
    W* found = nullptr;
    XDisplay::WaitUntil([&] {
      for (QWidget* widget : QApplication::allWidgets())
        if (auto* window = qobject_cast<W*>(widget); window && window->isVisible()) found = window;
      return found != nullptr;
    });
    return found;
  }
};

TEST_F(PartnerStatementJourney, TheStatementOfACustomerWhoPaidByReceiptListsItAndEndsAtTheBalance) {
  const std::string customer = Stored("select ID from khsj where MC='Paying Co'");
  const std::string maker = Stored("select ID from khsj where MC='Maker Co'");
  ASSERT_FALSE(customer.empty());
  AuditedOrder(customer, 100, "", 0);
  AuditedOrder(customer, 99, maker, 63);
  ASSERT_EQ(LeadingNumber(Stored("select YE from khsj where ID=" + customer)), 199);

  // The receipt of 150 from the finance menu.
  dialogs.ModalWindow(QStringLiteral("收付款单据"), [&](ui::Window& receipt) {
    Present(receipt);
    PickPartner(QStringLiteral("Paying Co"));
    ClickNamed(receipt, QStringLiteral("客户选择超级按钮"));
    ReceiveAndSave(receipt, "150");
  });
  ChooseMenuItem(QStringLiteral("&B 财务管理"), QStringLiteral("应收款单"));
  EXPECT_EQ(dialogs.Pending(), 0);
  const std::string balance = Stored("select YE from khsj where ID=" + customer);
  ASSERT_EQ(LeadingNumber(balance), 49) << "the receipt was not stored";

  // 应收应付管理's figure for the customer.
  ChooseMenuItem(QStringLiteral("&B 财务管理"), QStringLiteral("应收应付管理"));
  auto* receivables = OpenWindowOf<ReceivablesPayablesWindow>();
  ASSERT_NE(receivables, nullptr) << "no 应收应付管理";
  ClickNamed(*receivables, QStringLiteral("刷新单位"));
  auto& partners = *receivables->Find<ui::Grid>(QStringLiteral("单位高级表格"));
  ASSERT_TRUE(XDisplay::WaitUntil([&] { return RowHolding(partners, 1, QStringLiteral("Paying Co")) > 0; }));
  const int listed = RowHolding(partners, 1, QStringLiteral("Paying Co"));
  const QString owed = partners.Text(listed, ColumnTitled(partners, QStringLiteral("累计应收款")));
  EXPECT_EQ(LeadingNumber(owed.toStdString()), 49);

  // 单位往来对帐 of the customer: its documents are all of this month, so the default period covers
  // every date of its account.
  ChooseMenuItem(QStringLiteral("&T 统计查询"), QStringLiteral("单位往来对帐"), QStringLiteral("往来查询"));
  auto* statement = OpenWindowOf<PartnerStatementWindow>();
  ASSERT_NE(statement, nullptr) << "no 往来对帐表";
  PickPartner(QStringLiteral("Paying Co"));
  ClickNamed(*statement, QStringLiteral("查找单位"));
  EXPECT_EQ(statement->Find<QComboBox>(QStringLiteral("组合框单位"))->currentText(),
            QStringLiteral("Paying Co"));
  ClickNamed(*statement, QStringLiteral("统计"));
  auto& grid = *statement->Find<ui::Grid>(QStringLiteral("高级表格1"));
  ASSERT_TRUE(XDisplay::WaitUntil([&] { return grid.RowCount() > 1; })) << "no rows";
  const int kind = ColumnTitled(grid, QStringLiteral("单据类型"));
  const int payment = ColumnTitled(grid, QStringLiteral("款项"));
  const int running = ColumnTitled(grid, QStringLiteral("余额"));
  const int receipt = RowHolding(grid, kind, QStringLiteral("应收款单"));
  ASSERT_GT(receipt, 0) << "the receipt is not listed";
  EXPECT_EQ(LeadingNumber(grid.Text(receipt, payment).toStdString()), 150);
  EXPECT_EQ(grid.Text(grid.RowCount() - 1, running).toStdString(), FormatFixed(LeadingNumber(balance), 2));
  EXPECT_EQ(LeadingNumber(grid.Text(grid.RowCount() - 1, running).toStdString()),
            LeadingNumber(owed.toStdString()));
  EXPECT_EQ(dialogs.Pending(), 0);
}

}  // namespace
}  // namespace vz
