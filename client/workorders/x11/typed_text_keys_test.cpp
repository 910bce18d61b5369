// A new work order typed with the keys alone on a real X server (Xvfb): what the operator types stays
// when Enter or Tab leaves the field. The keys start at the customer (the number is the save's), a new
// customer's name and a fault text that match no entry stay as typed and the keys move on, a list field
// says that the typed text is in no entry and moves on, the region picker an address opens closes by
// Escape or by Enter on its root without taking the typed address, and Ctrl+S saves. The stored row
// holds what was typed.
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTreeWidget>

#include <string>

#include "client/forms/field_panel.h"
#include "client/service/region_tree_window.h"
#include "client/service/service_windows.h"
#include "client/shell/drop_down_popup_window.h"
#include "client/shell/lookup_combos.h"
#include "client/workorders/work_order_window.h"
#include "client/workorders/x11/work_order_display.h"
#include "common/text.h"
#include "platform/ui/qt_strings.h"
#include "platform/ui/window.h"
#include "server/mysql/mysql_connection.h"

namespace vz {
namespace {

using testing_support::XDisplay;

class TypedTextKeysTest : public testing_support::WorkOrderDisplayTest {
 protected:
  static void SetUpTestSuite() {
    WorkOrderDisplayTest::SetUpTestSuite();
    SeedCompanyDatabase({"insert into khsj (ID, MC, LBBM, KFBZ, XS) values (711, 'Wang Wu', '1', '真', '假')",
                         "insert into jcxx (LBBM, MC, I1) values ('2040', 'Haidian', 0)"});
  }

  void SetUp() override {
    WorkOrderDisplayTest::SetUp();
    if (HasFatalFailure()) return;
    RegisterServiceWindows();
  }

  std::string Stored(const std::string& sql) { return session_->data_service().SelectRow(sql).Get("v"); }

  static std::string Active(FieldPanel& panel) { return panel.GetActiveFieldKey(); }

  // A list dropped down on arrival closed by Escape, once it holds the keyboard.
  static void CloseFieldList() {
    if (!CurrentDropDownPopup()) return;
    auto* list = CurrentDropDownPopup()->findChild<QListWidget*>();
    if (list) XDisplay::WaitUntil([&] { return list->hasFocus(); }, 3);
    display_->PressKey("Escape");
    ASSERT_TRUE(XDisplay::WaitUntil([] { return CurrentDropDownPopup() == nullptr; })) << "the list stays";
  }

  // Tab (Shift+Tab when back) from field to field until the field of the key holds the keys, each
  // list that drops down on the way closed by Escape.
  static void StepTo(FieldPanel& panel, const std::string& key, bool back = false, bool keep_list = false) {
    for (int steps = 0; steps < 40 && Active(panel) != key; ++steps) {
      CloseFieldList();
      const std::string from = Active(panel);
      if (back) {
        display_->PressKeyWithShift("Tab");
      } else {
        display_->Type("\t");
      }
      ASSERT_TRUE(XDisplay::WaitUntil([&] { return Active(panel) != from; })) << "the keys stay on " << from;
    }
    ASSERT_EQ(Active(panel), key);
    if (keep_list) return;
    CloseFieldList();
    ASSERT_TRUE(XDisplay::WaitUntil([&] { return panel.EditBox()->hasFocus(); })) << key;
  }

  // The region picker the keys opened: on the display, then closed by the keys given.
  void AnswerRegionPicker(const char* key) {
    dialogs.ModalWindow(QStringLiteral("地址"), [key](ui::Window& picker) {
      ASSERT_TRUE(XDisplay::Present(picker));
      auto* tree = picker.findChild<QTreeWidget*>();
      ASSERT_NE(tree, nullptr);
      ASSERT_EQ(tree->currentItem(), tree->topLevelItem(0)) << "the root is the current item";
      const QPointer<ui::Window> guarded(&picker);
      display_->PressKey(key);
      EXPECT_TRUE(XDisplay::WaitUntil([&] { return !guarded || guarded->IsFinished(); }))
          << key << " left the picker open";
    });
  }
};

TEST_F(TypedTextKeysTest, ANewOrderTypedWithKeysKeepsEveryTypedTextAndSavesWithCtrlS) {
  OpenDocumentByKind("1", "", 0);
  auto* window = dynamic_cast<WorkOrderWindow*>(OpenWorkOrderEditor());
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(XDisplay::Present(*window));
  FieldPanel& head = window->HeadPanel();
  QLineEdit& box = *head.EditBox();

  // The keys start at the customer, not in the number the save gives: a name typed at once is his.
  ASSERT_TRUE(XDisplay::WaitUntil([&] { return head.GetActiveFieldIndex() > 0; }));
  EXPECT_EQ(Active(head), "DWID") << "the keys start in " << Active(head);
  if (Active(head) == "BH")
    EXPECT_EQ(box.selectedText(), QStringLiteral("[自动]")) << "appended to the number";
  if (auto* popup = CurrentDropDownPopup()) {
    auto* list = popup->findChild<QListWidget*>();
    XDisplay::WaitUntil([&] { return list && list->hasFocus(); }, 3);
  }
  display_->Type("Zhao New");
  ASSERT_TRUE(XDisplay::WaitUntil([&] { return box.text() == QStringLiteral("Zhao New"); }))
      << "[" << box.text().toStdString() << "] active " << Active(head) << " value "
      << head.GetFieldValue(head.FindField("DWID")) << " popup " << (CurrentDropDownPopup() != nullptr);
  // A new customer's name matches no customer: Tab keeps it and moves on.
  display_->Type("\t");
  ASSERT_TRUE(XDisplay::WaitUntil([&] { return Active(head) != "DWID"; })) << "Tab stays on the customer";
  EXPECT_EQ(head.GetFieldValue(head.FindField("DWID")), "Zhao New")
      << "now in " << Active(head) << " [" << box.text().toStdString() << "] popup "
      << (CurrentDropDownPopup() != nullptr);
  if (HasFatalFailure()) return;

  // The address: the picker Tab opens closes by Escape and keeps the typed address, and the keys move on.
  StepTo(head, "LXDZ");
  if (HasFatalFailure()) return;
  display_->PressKeyWithControl("a");
  display_->Type("Rm8 Beijing Rd");
  AnswerRegionPicker("Escape");
  display_->Type("\t");
  ASSERT_TRUE(XDisplay::WaitUntil([&] { return dialogs.Pending() == 0; })) << "no region picker opened";
  ASSERT_TRUE(XDisplay::WaitUntil([&] { return Active(head) != "LXDZ"; })) << "the keys stay on the address";
  EXPECT_EQ(head.GetFieldValue(head.FindField("LXDZ")), "Rm8 Beijing Rd");
  // Back to it, a word more typed: Enter opens the picker, whose Enter on its root chooses no region.
  StepTo(head, "LXDZ", true);
  if (HasFatalFailure()) return;
  display_->Type(" 8");
  AnswerRegionPicker("Return");
  display_->Type("\n");
  ASSERT_TRUE(XDisplay::WaitUntil([&] { return dialogs.Pending() == 0; })) << "no region picker opened";
  ASSERT_TRUE(XDisplay::WaitUntil([&] { return Active(head) != "LXDZ"; })) << "the keys stay on the address";
  EXPECT_EQ(head.GetFieldValue(head.FindField("LXDZ")), "Rm8 Beijing Rd 8");

  // The warranty picked from the list its arrival drops down: Down to the entry, Enter.
  StepTo(head, "BX", false, true);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(XDisplay::WaitUntil([] { return CurrentDropDownPopup() != nullptr; }))
      << "no list dropped down";
  auto* list = CurrentDropDownPopup()->findChild<QListWidget*>();
  ASSERT_TRUE(XDisplay::WaitUntil([&] { return list->hasFocus(); }));
  for (int presses = 0; presses <= list->count() &&
                        !(list->currentItem() && list->currentItem()->text() == QStringLiteral("过保"));
       ++presses)
    display_->PressKey("Down");
  display_->Type("\n");
  ASSERT_TRUE(XDisplay::WaitUntil([&] { return Active(head) != "BX"; })) << "the pick did not step on";
  EXPECT_EQ(head.GetFieldValue(head.FindField("BX")), "过保");

  // A fault text that matches no entry stays as typed, by Enter as by Tab.
  StepTo(head, "BXGZ");
  if (HasFatalFailure()) return;
  display_->Type("no cooling");
  display_->Type("\n");
  ASSERT_TRUE(XDisplay::WaitUntil([&] { return Active(head) != "BXGZ"; })) << "Enter stays on the fault";
  EXPECT_EQ(head.GetFieldValue(head.FindField("BXGZ")), "no cooling");

  // A list field: a typed text in no entry is kept and the keys move on.
  StepTo(head, "DJLX", true);
  if (HasFatalFailure()) return;
  display_->Type("zz");
  display_->Type("\t");
  ASSERT_TRUE(XDisplay::WaitUntil([&] { return Active(head) != "DJLX"; })) << "Tab stays on the list field";
  EXPECT_EQ(head.GetFieldValue(head.FindField("DJLX")), "zz");

  // Ctrl+S saves as 保存 does, the keys still in a field.
  CloseFieldList();
  display_->PressKeyWithControl("s");
  ASSERT_TRUE(XDisplay::WaitUntil([&] {
    return LeadingInteger(Stored("select count(*) as v from wxsj where KHXM = 'Zhao New'")) == 1;
  })) << "Ctrl+S stored no order: "
      << Stored("select group_concat(concat(BH, ':', KHXM)) as v from wxsj") << " focus "
      << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "-");
  EXPECT_EQ(
      Stored("select concat_ws('|', DJLX, KHXM, LXDZ, BXGZ, BX, BH <> '[自动]', DWID > 0) as v from wxsj "
             "where KHXM = 'Zhao New'"),
      "zz|Zhao New|Rm8 Beijing Rd 8|no cooling|过保|1|1");
  EXPECT_EQ(Stored("select count(*) as v from khsj where MC = 'Zhao New'"), "1") << "the new customer";
}

}  // namespace
}  // namespace vz
