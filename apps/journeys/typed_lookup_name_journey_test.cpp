// A record's name typed into a drop-down field or over a grid line's picked staff member, as an
// operator does it on a real display, the field or cell then left by a click elsewhere and the save
// pressed: the record the text names is the one stored, a text naming none is refused naming the field
// or cell and the text, and nothing is stored under a success that dropped what was typed.
#include <QApplication>
#include <QLineEdit>

#include "apps/journeys/journey_display.h"
#include "client/forms/field_panel.h"
#include "client/shell/document_router.h"
#include "client/shell/drop_down_popup_window.h"
#include "client/shell/main_window.h"
#include "client/staff/reward_penalty_windows.h"
#include "client/stock/goods_document_window.h"
#include "client/workorders/work_order_window.h"
#include "common/text.h"
#include "platform/ui/bars.h"
#include "platform/ui/grid.h"
#include "platform/ui/testing/ui_testing.h"

namespace vz {
namespace {

using testing_support::XDisplay;

constexpr const char* kZhao = "9202";  // 业务员 Zhao赵
constexpr const char* kSecondStore = "9204";

class TypedLookupNameJourney : public testing_support::JourneyTest {
 protected:
  static void SetUpTestSuite() {
    JourneyTest::SetUpTestSuite();
    SeedCompanyDatabase(
        {"insert into kfsj (ID, BH, MC, SX1, SX2, XS) values (9203, 'K21', '一号库', '0', '0', '假'), "
         "(9204, 'K22', '二号库', '0', '0', '假')",
         "insert into khsj (ID, BH, MC, GDDH, KFBZ, CJBZ, XS, LBBM, YE, MDID) select 9201, 'DW-9201', "
         "'Carter', "
         "'13900009201', '真', '真', '假', '', 0, MDID from ygsj where BH='000'",
         "insert into ygsj (ID, BH, MC, XS, YWY, MM) values (9202, '302', 'Zhao赵', '假', '真', '1'), "
         "(9205, '303', '张三', '假', '真', '1'), (9206, '304', '李四', '假', '真', '1')",
         "insert into pjsj (ID, BH, MC, JHJ, XS) values (9207, 'VALVE-1', 'Valve', '4', '假')"});
  }

  // The field clicked, its text replaced by what is typed, and a click elsewhere in the window.
  static void TypeIntoFieldAndClickElsewhere(FieldPanel& head, ui::Window& window, std::string_view key,
                                             const std::string& typed, const QString& elsewhere) {
    ClickField(head, key);
    ASSERT_TRUE(XDisplay::WaitUntil([&] { return head.EditBox()->hasFocus(); }));
    Display().PressKeyWithControl("a");
    Display().Type(typed);
    ClickNamed(window, elsewhere);
    ASSERT_TRUE(XDisplay::WaitUntil([] { return CurrentDropDownPopup() == nullptr; })) << "a list stays open";
  }

  // 保存 pressed expecting a refusal: answers its text ("" when none came).
  QString SaveRefused(ui::Window& window, const QString& command) {
    const std::size_t before = dialogs.ShownBoxes().size();
    dialogs.Message(ui::kAnswerOk);
    ClickCommandButton(window, command);
    EXPECT_TRUE(XDisplay::WaitUntil([&] { return dialogs.Pending() == 0; })) << "no refusal came";
    return dialogs.ShownBoxes().size() > before ? dialogs.ShownBoxes().back().text : QString();
  }

  // A new work order for Carter whose 业务员 is typed and left by a click elsewhere. Answers the editor.
  WorkOrderWindow* WorkOrderWithSalesmanTyped(const std::string& typed) {
    ChooseMenuItem(QStringLiteral("&I 维修安装"), QStringLiteral("维修录单"));
    EXPECT_TRUE(XDisplay::WaitUntil([] { return OpenWorkOrderEditor() != nullptr; })) << "no editor opened";
    auto* editor = dynamic_cast<WorkOrderWindow*>(OpenWorkOrderEditor());
    if (!editor) return nullptr;
    Present(*editor->window());
    FieldPanel& head = editor->HeadPanel();
    ClickFieldButton(head, "BX");
    ClickDropDownItem(QStringLiteral("过保"));
    ClickField(head, "DWID");
    Display().Type("Carter\n");
    ClickDropDownItem(QStringLiteral("Carter"));
    TypeIntoFieldAndClickElsewhere(head, *editor, "YGID", typed, QStringLiteral("编辑框备注"));
    EXPECT_EQ(head.GetFieldValue(head.FindField("YGID")), typed) << "the field dropped what was typed";
    return editor;
  }

  // A click on the cell, its text selected whole where the click opened its editor, what is typed
  // over it and Return.
  static void TypeOverCell(ui::Grid& grid, int row, int column, const std::string& text) {
    ClickCell(grid, row, column);
    if (qobject_cast<QLineEdit*>(QApplication::focusWidget())) Display().PressKeyWithControl("a");
    Display().Type(text + "\n");
  }

  static std::string NewestOrder() { return Stored("select ifnull(max(ID), 0) from wxsj where KID='1'"); }
};

// The work order's 业务员 typed by the name of an existing one is stored as that 业务员.
TEST_F(TypedLookupNameJourney, AWorkOrdersSalesmanTypedByNameIsStored) {
  const std::string before = NewestOrder();
  WorkOrderWindow* editor = WorkOrderWithSalesmanTyped("Zhao赵");
  if (HasFatalFailure() || !editor) return;
  ClickCommandButton(*editor, QStringLiteral("save"));
  const std::string order = NewestOrder();
  ASSERT_GT(LeadingInteger(order), LeadingInteger(before)) << "nothing was saved";
  EXPECT_EQ(Stored("select YGID from wxsj where ID=" + order), kZhao);
}

// A 业务员 typed as a name of nobody refuses the save naming the field and the text; no order is stored
// and the field still shows what was typed.
TEST_F(TypedLookupNameJourney, AWorkOrdersSalesmanTypedAsNobodyIsRefusedNamingIt) {
  const std::string before = NewestOrder();
  WorkOrderWindow* editor = WorkOrderWithSalesmanTyped("Nobody");
  if (HasFatalFailure() || !editor) return;
  EXPECT_EQ(SaveRefused(*editor, QStringLiteral("save")),
            QStringLiteral("【业务员】 “Nobody” 没有对应的记录，请从列表中选择！"));
  EXPECT_EQ(NewestOrder(), before) << "an order was stored";
  EXPECT_EQ(editor->HeadPanel().GetFieldValue(editor->HeadPanel().FindField("YGID")), "Nobody");
}

// The purchase's 仓库 typed as a part of a name is refused naming the field and the text; typed exactly
// it stays shown and is stored with the 业务员 typed by name.
TEST_F(TypedLookupNameJourney, APurchasesWarehouseAndSalesmanTypedByNameAreStoredOrRefusedNamingThem) {
  std::string document_id;
  dialogs.ModalWindow(QStringLiteral("单据"), [&](ui::Window& window) {
    auto& purchase = static_cast<GoodsDocumentWindow&>(window);
    Present(purchase);
    FieldPanel& head = purchase.HeadPanel();
    ClickField(head, "DWID");
    Display().Type("Carter\n");
    ClickDropDownItem(QStringLiteral("Carter"));
    auto& lines = *purchase.Find<ui::Grid>(QStringLiteral("高级表格配件"));
    TypeIntoCell(lines, 1, ColumnTitled(lines, QStringLiteral("编号")), "VALVE-1");
    TypeIntoCell(lines, 1, ColumnTitled(lines, QStringLiteral("数量")), "3");
    TypeIntoCell(lines, 1, ColumnTitled(lines, QStringLiteral("单价")), "4");
    const QString elsewhere = QStringLiteral("备注编辑框");

    TypeIntoFieldAndClickElsewhere(head, purchase, "KFID", "二号", elsewhere);
    TypeIntoFieldAndClickElsewhere(head, purchase, "YGID", "Zhao赵", elsewhere);
    if (HasFatalFailure()) return;
    EXPECT_EQ(head.GetFieldValue(head.FindField("KFID")), "二号");
    const QString refusal = SaveRefused(purchase, QStringLiteral("save"));
    EXPECT_TRUE(refusal.contains(QStringLiteral("“二号” 没有对应的记录")) &&
                refusal.contains(QStringLiteral("仓库")))
        << refusal.toStdString();
    EXPECT_LE(LeadingInteger(purchase.DocumentId()), 0) << "the refused purchase took a stored ID";

    TypeIntoFieldAndClickElsewhere(head, purchase, "KFID", "二号库", elsewhere);
    if (HasFatalFailure()) return;
    EXPECT_EQ(head.GetFieldValue(head.FindField("KFID")), "二号库") << "the exact name blanked the field";
    ClickCommandButton(purchase, QStringLiteral("save"));
    document_id = purchase.DocumentId();
    purchase.Close();
  });
  ChooseMenuItem(QStringLiteral("&C 备件业务"), QStringLiteral("进货单"));
  EXPECT_EQ(dialogs.Pending(), 0);
  ASSERT_GT(LeadingInteger(document_id), 0) << "nothing was saved";
  EXPECT_EQ(Stored("select concat(KFID, '|', YGID) from wxsj where ID=" + document_id),
            std::string(kSecondStore) + "|" + kZhao);
  EXPECT_EQ(Stored("select group_concat(distinct KFID) from wxmx where DJID=" + document_id), kSecondStore);
}

// 奖惩录入: 张三 picked into a line, 李四's 工号 or name typed over one of its two cells, −50 and 保存: the
// line then shows two employees, and the save is refused naming the cell that disagrees, for a new entry
// and for one opened for editing; a name of nobody is refused naming the cell and the text. Nothing is
// stored either way.
TEST_F(TypedLookupNameJourney, AFineWhoseCodeAndNameNameTwoEmployeesIsRefusedNamingTheCell) {
  SeedCompanyDatabase(
      {"insert into ygjlcf (ID, DJID, RQ, YGID, TYPE, JE, BZ, WXID) values "
       "(9208, '', now(), '9205', '1', -20, '迟到', 0)"});
  const auto fines = [] {
    return Stored(
        "select ifnull(group_concat(concat(YGID, ':', JE + 0) order by ID), '') from ygjlcf "
        "where YGID in (9205, 9206)");
  };
  ChooseMenuItem(QStringLiteral("&S 员工"), QStringLiteral("员工奖惩管理"));
  RewardPenaltyListWindow* list = nullptr;
  ASSERT_TRUE(XDisplay::WaitUntil([&] {
    for (QWidget* widget : QApplication::allWidgets())
      if (auto* found = qobject_cast<RewardPenaltyListWindow*>(widget); found && found->isVisible())
        list = found;
    return list != nullptr;
  })) << "the list did not open";
  auto& toolbar = *list->Find<ui::ToolBar>(QStringLiteral("工具条_奖惩"));

  struct Case {
    const char* what;
    bool stored_entry;  // the entry 9208 opened by a double-click, else a new one picked
    QString column;
    std::string typed;
    QString refusal;    // empty: saved
    std::string fines;  // afterwards
  } const cases[] = {
      {"李四's code over a new line", false, QStringLiteral("工号"), "304",
       QStringLiteral("第1行：姓名 “张三” 与工号不是同一记录，请从列表中选择！"), "9205:-20"},
      {"李四's name over a new line", false, QStringLiteral("姓名"), "李四",
       QStringLiteral("第1行：工号 “303” 与姓名不是同一记录，请从列表中选择！"), "9205:-20"},
      {"a name of nobody over a new line", false, QStringLiteral("姓名"), "Nobody",
       QStringLiteral("第1行：姓名 “Nobody” 没有对应的记录，请从列表中选择！"), "9205:-20"},
      {"李四's name over the stored entry", true, QStringLiteral("姓名"), "李四",
       QStringLiteral("第1行：工号 “303” 与姓名不是同一记录，请从列表中选择！"), "9205:-20"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dialogs.ModalWindow(QStringLiteral("员工奖惩"), [&](ui::Window& window) {
      auto& editor = static_cast<RewardPenaltyEditWindow&>(window);
      Present(editor);
      ui::Grid& lines = editor.grid();
      if (!c.stored_entry) {
        dialogs.ModalWindow(QStringLiteral("请选择"), [](ui::Window& picker) {
          Present(picker);
          auto& staff = *picker.Find<ui::Grid>(QStringLiteral("高级表格1"));
          const int row = RowHolding(staff, 2, QStringLiteral("张三"));
          ASSERT_GT(row, 0) << "the picker does not list 张三";
          ClickCell(staff, row, 2);
          ClickToolBarButton(*picker.Find<ui::ToolBar>(QStringLiteral("工具条选择")), 0);
        });
        DoubleClickCell(lines, 1, 1);
        ASSERT_EQ(lines.Text(1, 2), QStringLiteral("张三")) << "张三 was not picked";
      }
      TypeOverCell(lines, 1, ColumnTitled(lines, c.column), c.typed);
      TypeOverCell(lines, 1, ColumnTitled(lines, QStringLiteral("金额")), "-50");
      if (!c.refusal.isEmpty()) dialogs.Message(ui::kAnswerOk, c.refusal);
      ClickToolBarButton(editor.toolbar(), 0);
      if (!c.refusal.isEmpty()) {
        EXPECT_TRUE(XDisplay::WaitUntil([&] { return dialogs.Pending() == 0; })) << "no refusal came";
        ClickToolBarButton(editor.toolbar(), 2);
      }
    });
    if (c.stored_entry) {
      list->Search();
      const int row = RowHolding(list->grid(), list->grid().ColumnCount() - 1, QStringLiteral("9208"));
      ASSERT_GT(row, 0) << "the list does not show the stored entry";
      DoubleClickCell(list->grid(), row, 2);
    } else {
      ClickToolBarButton(toolbar, 1);
    }
    EXPECT_EQ(dialogs.Pending(), 0);
    EXPECT_EQ(fines(), c.fines);
  }
}

}  // namespace
}  // namespace vz
