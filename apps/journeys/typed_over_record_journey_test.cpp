// A record picked into a field, then its name typed over, as an operator does it on a real display: a
// purchase (进货单) and a work order whose partner is picked from the list its typed name offers (the
// pick fills in the partner's phone beside it); the field clicked, Ctrl+A, "zz" typed, and the field
// left in each of the ways an operator leaves it (Enter, whose list opens, then a mouse click
// elsewhere; Tab; the save pressed straight away). The partner the window shows is the partner stored and charged: the one
// picked before keeps its balance. A purchase line whose part code is typed over with a code no part
// has is not saved as the part it showed before.
#include <QApplication>
#include <QLineEdit>
#include <QPointer>

#include "apps/journeys/journey_display.h"
#include "client/forms/field_panel.h"
#include "client/shell/document_router.h"
#include "client/shell/drop_down_popup_window.h"
#include "client/shell/main_window.h"
#include "client/stock/goods_document_window.h"
#include "client/workorders/work_order_window.h"
#include "common/text.h"
#include "platform/ui/bars.h"
#include "platform/ui/grid.h"
#include "platform/ui/testing/ui_testing.h"

namespace vz {
namespace {

using testing_support::XDisplay;

// How the operator leaves the partner field after typing over its name.
enum class Leaving { kEnterThenClickElsewhere, kTab, kSaveStraightAway };

class TypedOverRecordJourney : public testing_support::JourneyTest {
 protected:
  static void SetUpTestSuite() {
    JourneyTest::SetUpTestSuite();
    SeedCompanyDatabase(
        {"insert into kfsj (ID, BH, MC, SX1, SX2, XS) values (9101, 'K01', 'Main store', '0', '0', '假')",
         "insert into khsj (ID, BH, MC, GDDH, KFBZ, CJBZ, XS, LBBM, YE, MDID) select 9102, 'DW-9102', 'Bolt', "
         "'13900009102', '真', '真', '假', '', 0, MDID from ygsj where BH='000'",
         "insert into khsj (ID, BH, MC, KFBZ, CJBZ, XS, LBBM, YE, MDID) select 9103, 'DW-9103', 'ZZ零件行', "
         "'真', '真', '假', '', 0, MDID from ygsj where BH='000'",
         "insert into pjsj (ID, BH, MC, JHJ, XS) values (9104, 'FAN-7', 'Fan motor', '10', '假')",
         "insert into pjsj (ID, BH, MC, JHJ, XS) values (9106, 'FAN-8', 'Fan blade', '3', '假')",
         "insert into ygsj (ID, BH, MC, XS, YWY, MM) values (9105, '301', 'Li Si', '假', '真', '1')"});
  }

  static std::string Balances() {
    return Stored("select group_concat(concat(MC, ':', ifnull(YE, 0) + 0) order by ID) from khsj "
                  "where ID in (9102, 9103)");
  }

  // The partner's name typed over in the field it was picked into, and the field left that way.
  static void TypeOverPartner(FieldPanel& head, ui::Window& window, const QString& elsewhere, Leaving way) {
    ClickField(head, "DWID");
    ASSERT_TRUE(XDisplay::WaitUntil([&] { return head.EditBox()->hasFocus(); }));
    Display().PressKeyWithControl("a");
    Display().Type("zz");
    if (way == Leaving::kTab) {
      Display().Type("\t");
    } else if (way == Leaving::kEnterThenClickElsewhere) {
      Display().Type("\n");
      ASSERT_TRUE(XDisplay::WaitUntil([] { return CurrentDropDownPopup() != nullptr; })) << "no list opened";
      ClickNamed(window, elsewhere);
      ASSERT_TRUE(XDisplay::WaitUntil([] { return CurrentDropDownPopup() == nullptr; })) << "the list stays";
    }
  }

  // A purchase of 2 × 10 FAN-7 from Bolt, picked with the field's button, its name then typed over;
  // saved and audited. Answers the stored document's ID.
  std::string PurchaseTypedOver(Leaving way) {
    std::string document_id;
    dialogs.ModalWindow(QStringLiteral("单据"), [&](ui::Window& window) {
      auto& purchase = static_cast<GoodsDocumentWindow&>(window);
      Present(purchase);
      FieldPanel& head = purchase.HeadPanel();
      PickPartnerFromList(head);
      ASSERT_EQ(head.GetFieldData(head.FindField("DWID")), "9102");
      ASSERT_EQ(head.GetFieldValue(head.FindField("GDDH")), "13900009102") << "the pick filled in no phone";
      ClickFieldButton(head, "KFID");
      ClickDropDownItem(QStringLiteral("Main store"));
      ClickFieldButton(head, "YGID");
      ClickDropDownItem(QStringLiteral("Li Si"));
      auto& lines = *purchase.Find<ui::Grid>(QStringLiteral("高级表格配件"));
      TypeIntoCell(lines, 1, ColumnTitled(lines, QStringLiteral("编号")), "FAN-7");
      ASSERT_EQ(lines.Text(1, ColumnTitled(lines, QStringLiteral("货品名称"))), QStringLiteral("Fan motor"));
      TypeIntoCell(lines, 1, ColumnTitled(lines, QStringLiteral("数量")), "2");
      TypeIntoCell(lines, 1, ColumnTitled(lines, QStringLiteral("单价")), "10");

      TypeOverPartner(head, purchase, QStringLiteral("备注编辑框"), way);
      if (HasFatalFailure()) return;
      ClickCommandButton(purchase, QStringLiteral("sh"));
      document_id = purchase.DocumentId();
      EXPECT_EQ(head.GetFieldValue(head.FindField("DWID")), "zz");
      purchase.Close();
    });
    ChooseMenuItem(QStringLiteral("&C 备件业务"), QStringLiteral("进货单"));
    EXPECT_EQ(dialogs.Pending(), 0);
    return document_id;
  }

  // The stored document names the partner shown, and every posting of it is that partner's.
  static void ExpectShownPartnerStoredAndCharged(const std::string& document_id) {
    ASSERT_GT(LeadingInteger(document_id), 0) << "nothing was saved";
    EXPECT_EQ(Stored("select concat(KHXM, '|', ifnull((select MC from khsj where khsj.ID=wxsj.DWID), '-')) "
                     "from wxsj where ID=" +
                     document_id),
              "zz|zz");
    EXPECT_EQ(Stored("select count(*) from djfygl where DJID=" + document_id +
                     " and DWID<>(select DWID from wxsj where ID=" + document_id + ")"),
              "0")
        << "a posting went to another partner";
  }

  // Bolt picked from the list its typed name offers: the pick fills in its phone beside it.
  static void PickPartnerFromList(FieldPanel& head) {
    ClickField(head, "DWID");
    Display().Type("Bolt\n");
    ClickDropDownItem(QStringLiteral("Bolt"));
  }

  // The picker that the field's button opens: a click on the row naming the record, then "选择".
  void PickInPicker(const QString& name) {
    dialogs.ModalWindow(QStringLiteral("请选择"), [name](ui::Window& picker) {
      Present(picker);
      auto& list = *picker.Find<ui::Grid>(QStringLiteral("高级表格1"));
      const int row = RowHolding(list, 2, name);
      ASSERT_GT(row, 0) << "the picker does not list " << name.toStdString();
      ClickCell(list, row, 2);
      ClickToolBarButton(*picker.Find<ui::ToolBar>(QStringLiteral("工具条选择")), 0);
    });
  }

  // A work order whose customer Bolt is picked from the field's list, then typed over and saved.
  // Answers the stored order's ID.
  std::string WorkOrderTypedOver(Leaving way) {
    const long long before = LeadingInteger(Stored("select ifnull(max(ID), 0) from wxsj"));
    ChooseMenuItem(QStringLiteral("&I 维修安装"), QStringLiteral("维修录单"));
    EXPECT_TRUE(XDisplay::WaitUntil([] { return OpenWorkOrderEditor() != nullptr; })) << "no editor opened";
    auto* editor = dynamic_cast<WorkOrderWindow*>(OpenWorkOrderEditor());
    if (!editor) return "";
    Present(*editor->window());
    FieldPanel& head = editor->HeadPanel();
    ClickFieldButton(head, "BX");
    ClickDropDownItem(QStringLiteral("过保"));
    PickPartnerFromList(head);
    EXPECT_EQ(head.GetFieldData(head.FindField("DWID")), "9102");
    EXPECT_EQ(head.GetFieldValue(head.FindField("GDDH")), "13900009102") << "the pick filled in no phone";
    TypeOverPartner(head, *editor, QStringLiteral("编辑框备注"), way);
    if (HasFatalFailure()) return "";
    ClickCommandButton(*editor, QStringLiteral("save"));
    EXPECT_EQ(head.GetFieldValue(head.FindField("DWID")), "zz");
    const std::string order = Stored("select ifnull(max(ID), 0) from wxsj where KID='1'");
    return LeadingInteger(order) > before ? order : "";
  }
};

TEST_F(TypedOverRecordJourney, APurchaseWhosePartnerIsTypedOverPostsToThePartnerShown) {
  const std::string before = Balances();
  for (const Leaving way : {Leaving::kEnterThenClickElsewhere, Leaving::kTab, Leaving::kSaveStraightAway}) {
    SCOPED_TRACE(static_cast<int>(way));
    const std::string document_id = PurchaseTypedOver(way);
    if (HasFatalFailure()) return;
    ExpectShownPartnerStoredAndCharged(document_id);
    EXPECT_EQ(Stored("select SH from wxsj where ID=" + document_id), "3") << "not audited";
    EXPECT_GT(LeadingInteger(Stored("select count(*) from djfygl where DJID=" + document_id)), 0)
        << "nothing was posted";
    EXPECT_EQ(Balances(), before) << "the partner picked before or the listed one was charged";
  }
  // The first save made the partner under the typed name; the later ones found it by that name.
  EXPECT_EQ(Stored("select concat(count(*), '|', sum(YE) + 0) from khsj where MC='zz'"), "1|-60");
}

TEST_F(TypedOverRecordJourney, AWorkOrderCustomerTypedOverThenEnterAndAClickElsewhere) {
  const std::string before = Balances();
  ExpectShownPartnerStoredAndCharged(WorkOrderTypedOver(Leaving::kEnterThenClickElsewhere));
  EXPECT_EQ(Balances(), before);
}

TEST_F(TypedOverRecordJourney, AWorkOrderCustomerTypedOverThenTab) {
  const std::string before = Balances();
  ExpectShownPartnerStoredAndCharged(WorkOrderTypedOver(Leaving::kTab));
  EXPECT_EQ(Balances(), before);
}

TEST_F(TypedOverRecordJourney, AWorkOrderCustomerTypedOverThenSavedStraightAway) {
  const std::string before = Balances();
  ExpectShownPartnerStoredAndCharged(WorkOrderTypedOver(Leaving::kSaveStraightAway));
  EXPECT_EQ(Balances(), before);
}

// A purchase line whose code is typed over with one no part has: the part it showed before is neither
// stored nor moved in stock; the save is refused naming the line.
TEST_F(TypedOverRecordJourney, AGoodsLineTypedOverWithAnUnknownCodeMovesNoStock) {
  const std::string stock = "select ifnull(sum(Qty), 0) + 0 from pjkc where PJID=9104";
  const std::string before = Stored(stock);
  const long long documents = LeadingInteger(Stored("select count(*) from wxsj"));
  dialogs.ModalWindow(QStringLiteral("单据"), [&](ui::Window& window) {
    auto& purchase = static_cast<GoodsDocumentWindow&>(window);
    Present(purchase);
    FieldPanel& head = purchase.HeadPanel();
    PickInPicker(QStringLiteral("Bolt"));
    ClickFieldButton(head, "DWID");
    ClickFieldButton(head, "KFID");
    ClickDropDownItem(QStringLiteral("Main store"));
    ClickFieldButton(head, "YGID");
    ClickDropDownItem(QStringLiteral("Li Si"));
    auto& lines = *purchase.Find<ui::Grid>(QStringLiteral("高级表格配件"));
    const int code = ColumnTitled(lines, QStringLiteral("编号"));
    TypeIntoCell(lines, 1, code, "FAN-7");
    ASSERT_EQ(lines.Text(1, ColumnTitled(lines, QStringLiteral("货品名称"))), QStringLiteral("Fan motor"));
    TypeIntoCell(lines, 1, ColumnTitled(lines, QStringLiteral("数量")), "2");
    TypeIntoCell(lines, 1, ColumnTitled(lines, QStringLiteral("单价")), "10");
    // A code no part has, typed over the line's: the line still names the part it showed before.
    TypeIntoCell(lines, 1, code, "NOPE-1");
    EXPECT_EQ(lines.Text(1, code), QStringLiteral("NOPE-1"));
    dialogs.Message(ui::kAnswerOk, QStringLiteral("第1行：编号 “NOPE-1” 不是该行货品的编号，请从列表中选择！"));
    ClickCommandButton(purchase, QStringLiteral("save"));
    EXPECT_TRUE(XDisplay::WaitUntil([&] { return dialogs.Pending() == 0; })) << "no refusal came";
    EXPECT_LE(LeadingInteger(purchase.DocumentId()), 0) << "the refused purchase took a stored ID";
    purchase.Close();
  });
  ChooseMenuItem(QStringLiteral("&C 备件业务"), QStringLiteral("进货单"));
  EXPECT_EQ(LeadingInteger(Stored("select count(*) from wxsj")), documents) << "a document was stored";
  EXPECT_EQ(Stored(stock), before) << "the part shown before moved in stock";
}

}  // namespace
}  // namespace vz
