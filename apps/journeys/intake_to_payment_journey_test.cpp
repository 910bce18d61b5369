// From intake to payment, as an operator clicks and types it on a real display: a repair order typed
// into the editor opened from the repair menu, a part line picked, the completion date picked from
// the calendar, saved, audited and printed to PDF; then the receipt (应收款单) from the finance menu
// takes the order's amount from the customer, whose balance is back to 0.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QTabWidget>
#include <QTreeWidget>

#include "apps/journeys/journey_display.h"
#include "client/forms/field_panel.h"
#include "client/shell/document_router.h"
#include "client/shell/drop_down_popup_window.h"
#include "client/shell/main_window.h"
#include "client/shell/picker_window.h"
#include "client/workorders/work_order_window.h"
#include "common/text.h"
#include "platform/ui/bars.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/testing/ui_testing.h"

namespace vz {
namespace {

using testing_support::XDisplay;

class IntakeToPaymentJourney : public testing_support::JourneyTest {
 protected:
  static void SetUpTestSuite() {
    JourneyTest::SetUpTestSuite();
    SeedCompanyDatabase(
        {"insert into kfsj (ID, BH, MC, SX1, SX2, XS) values (7101, 'K01', 'Main store', '0', '0', '假')",
         "insert into pjsj (ID, BH, MC, JHJ, WXJ, XSJ, XS) values (7201, 'VALVE-1', 'Valve', '10', '30', "
         "'25', '假')",
         "insert into pjkc (PJID, KFID, Qty, JJSL, Price) values (7201, 7101, 10, 0, 10)"});
  }

  // The next picker, on the screen: the category chosen from its drop-down tree and searched for when
  // one is given, a click on the row whose column holds the text, then "选择".
  void PickInPicker(int column, const QString& text, const QString& category = QString()) {
    dialogs.ModalWindow(QStringLiteral("请选择"), [column, text, category](ui::Window& picker) {
      Present(picker);
      auto& list = *picker.Find<ui::Grid>(QStringLiteral("高级表格1"));
      if (!category.isEmpty()) {
        ClickNamed(picker, QStringLiteral("图形按钮_下拉"));
        ClickTreeItem(*picker.Find<QTreeWidget>(QStringLiteral("树型框_下拉")), category);
        ClickNamed(picker, QStringLiteral("超级按钮_搜索选择"));
      }
      const int row = RowHolding(list, column, text);
      ASSERT_GT(row, 0) << "the picker does not list " << text.toStdString();
      ClickCell(list, row, column);
      const QPointer<ui::Window> guarded(&picker);
      ClickToolBarButton(*picker.Find<ui::ToolBar>(QStringLiteral("工具条选择")), 0);
      EXPECT_TRUE(!guarded || guarded->IsFinished()) << "the picker stayed open";
    });
  }

  // A click on the calendar's cell of that day of the shown month.
  static void ClickCalendarDay(int day) {
    ASSERT_TRUE(XDisplay::WaitUntil([] { return CurrentDropDownPopup() != nullptr; }))
        << "no calendar opened";
    auto& calendar = *CurrentDropDownPopup()->Find<ui::Grid>(QStringLiteral("高级表格1"));
    // A day of the month before or after may show the same number in the first or last row.
    for (int row = 1; row < calendar.RowCount(); ++row) {
      for (int column = 0; column < calendar.ColumnCount(); ++column) {
        if (calendar.Text(row, column) != QString::number(day)) continue;
        if ((day > 20 && row == 1) || (day < 10 && row >= calendar.RowCount() - 2)) continue;
        ClickCell(calendar, row, column);
        EXPECT_TRUE(XDisplay::WaitUntil([] { return CurrentDropDownPopup() == nullptr; }));
        return;
      }
    }
    FAIL() << "no day " << day << " in the calendar";
  }
};

TEST_F(IntakeToPaymentJourney, ARepairOrderTypedAuditedPrintedAndPaid) {
  ChooseMenuItem(QStringLiteral("&I 维修安装"), QStringLiteral("维修录单"));
  ASSERT_TRUE(XDisplay::WaitUntil([] { return OpenWorkOrderEditor() != nullptr; })) << "no editor opened";
  auto& editor = *dynamic_cast<WorkOrderWindow*>(OpenWorkOrderEditor());
  FieldPanel& head = editor.HeadPanel();
  TypeIntoField(head, "DWID", "Zhao Liu");
  TypeIntoField(head, "GDDH", "13700000001");
  ClickFieldButton(head, "BX");
  ClickDropDownItem(QStringLiteral("过保"));
  TypeIntoField(head, "BXGZ", "no cooling");

  // The part line, picked in the parts picker opened from the part grid.
  ClickTab(*editor.Find<QTabWidget>(QStringLiteral("高级选择夹返馈")), 2);
  auto& parts = *editor.Find<ui::Grid>(QStringLiteral("高级表格配件"));
  // The store the part lines take from, chosen in the warehouse picker.
  PickInPicker(2, QStringLiteral("Main store"));
  ClickNamed(editor, QStringLiteral("超级按钮选择仓库"));
  EXPECT_EQ(editor.Find<QComboBox>(QStringLiteral("库房组合框"))->currentText(),
            QStringLiteral("Main store"));
  PickInPicker(1, QStringLiteral("VALVE-1"));
  DoubleClickCell(parts, 1, ColumnTitled(parts, QStringLiteral("编号")));
  ASSERT_EQ(parts.Text(1, ColumnTitled(parts, QStringLiteral("编号"))).toStdString(), "VALVE-1");
  // No price kind chosen yet on this desk: the line comes without a price, and the operator takes the
  // part's repair price from the price menu of a double-click on the price.
  const int price = ColumnTitled(parts, QStringLiteral("单价"));
  EXPECT_EQ(parts.Text(1, price).toStdString(), "");
  DoubleClickCell(parts, 1, price);
  auto& balloon = *editor.Find<ui::BalloonTip>(QStringLiteral("气球提示框1"));
  ASSERT_TRUE(XDisplay::WaitUntil([&] { return balloon.isVisible(); })) << "no price menu";
  Display().Click(balloon.Box()->viewport(), balloon.Box()->LinkRect(QStringLiteral("p4")).center());
  EXPECT_EQ(LeadingNumber(parts.Text(1, price).toStdString()), 30);

  // The completion date from the calendar of the feedback page.
  ClickTab(*editor.Find<QTabWidget>(QStringLiteral("高级选择夹返馈")), 0);
  const QDate today = QDate::currentDate();
  ClickFieldButton(editor.FootPanel(), "WGRQ");
  ClickCalendarDay(today.day());
  const FieldPanel& foot = editor.FootPanel();
  EXPECT_EQ(foot.GetFieldValue(foot.FindField("WGRQ")).substr(0, 10),
            today.toString(Qt::ISODate).toStdString());

  // The charge typed in the feedback: what is not parts is the check fee.
  TypeIntoField(editor.FootPanel(), "HJJE", "30");
  ASSERT_TRUE(XDisplay::WaitUntil([&] {
    return LeadingNumber(foot.GetFieldValue(foot.FindField("JCF"))) == 0;
  })) << "check fee "
      << foot.GetFieldValue(foot.FindField("JCF"));
  ClickCommandButton(editor, QStringLiteral("save"));
  const std::string order = Stored("select max(ID) from wxsj where KID='1'");
  ASSERT_GT(LeadingInteger(order), 0) << "the order was not saved";
  ClickCommandButton(editor, QStringLiteral("sh"));
  EXPECT_EQ(Stored("select SH from wxsj where ID=" + order), "3") << "audited";
  const std::string number = Stored("select BH from wxsj where ID=" + order);
  const std::string customer = Stored("select DWID from wxsj where ID=" + order);
  const double amount = LeadingNumber(Stored("select HJJE from wxsj where ID=" + order));
  EXPECT_GT(amount, 0);
  EXPECT_EQ(LeadingNumber(Stored("select YE from khsj where ID=" + customer)), amount);

  const std::string pdf = (folder_.path() / "order.pdf").string();
  dialogs.Preview(true, QString::fromStdString(pdf));
  ClickCommandButton(editor, QStringLiteral("print"));
  EXPECT_EQ(dialogs.Pending(), 0);
  const std::string printed = ui::PdfText(pdf);
  EXPECT_NE(printed.find(number), std::string::npos) << printed;
  EXPECT_NE(printed.find("Zhao Liu"), std::string::npos) << printed;

  // The receipt from the finance menu, for the order's customer and amount.
  dialogs.ModalWindow(QStringLiteral("收付款单据"), [&](ui::Window& receipt) {
    Present(receipt);
    // A customer taken in at the repair desk is filed under the repair category.
    PickInPicker(2, QStringLiteral("Zhao Liu"), QStringLiteral("维修自分类"));
    ClickNamed(receipt, QStringLiteral("客户选择超级按钮"));
    ReceiveAndSave(receipt, FormatNumber(amount));
  });
  ChooseMenuItem(QStringLiteral("&B 财务管理"), QStringLiteral("应收款单"));
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(Stored("select count(*) from wxsj where KID='4' and DWID='" + customer + "'"), "1");
  EXPECT_EQ(LeadingNumber(Stored("select YE from khsj where ID=" + customer)), 0)
      << "the customer still owes";
}

}  // namespace
}  // namespace vz
