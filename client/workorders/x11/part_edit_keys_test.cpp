// The part editor (配件信息编辑) typed with the keys alone on a real X server (Xvfb), as the picker's
// 新增 opens it while an order's parts are typed: Enter and Tab step from field to field through its
// panel and on to the remark, Shift+Tab back, a unit typed into its list field stays, and Ctrl+S saves.
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>

#include <string>

#include "client/forms/field_panel.h"
#include "client/shell/drop_down_popup_window.h"
#include "client/shell/module_registry.h"
#include "client/shell/testing/desk_display.h"
#include "client/stock/goods_list_controller.h"
#include "client/stock/part_edit_window.h"
#include "client/stock/stock_windows.h"
#include "platform/ui/testing/ui_testing.h"

namespace vz {
namespace {

using testing_support::XDisplay;

class PartEditKeysTest : public testing_support::DeskDisplayTest {
 protected:
  void SetUp() override {
    DeskDisplayTest::SetUp();
    if (HasFatalFailure()) return;
    RegisterStockWindows();
    PartEditRecord() = Row();
  }

  std::string Value(const std::string& sql) { return session_->data_service().SelectRow(sql).Get("v"); }

  static void CloseFieldList() {
    if (!CurrentDropDownPopup()) return;
    auto* list = CurrentDropDownPopup()->findChild<QListWidget*>();
    if (list) XDisplay::WaitUntil([&] { return list->hasFocus(); }, 3);
    display_->PressKey("Escape");
    ASSERT_TRUE(XDisplay::WaitUntil([] { return CurrentDropDownPopup() == nullptr; })) << "the list stays";
  }
};

TEST_F(PartEditKeysTest, EnterAndTabStepThroughThePartAndCtrlSSavesIt) {
  dialogs.ModalWindow(QStringLiteral("配件信息编辑"), [](ui::Window& window) {
    ASSERT_TRUE(XDisplay::Present(window));
    FieldPanel& panel = static_cast<PartEditWindow&>(window).panel();
    const auto active = [&panel] { return panel.GetActiveFieldKey(); };
    ASSERT_TRUE(XDisplay::WaitUntil([&] { return active() == "BH"; })) << "the keys start in " << active();
    // Field by field, each typed and left by Enter or Tab in turn.
    const struct {
      const char* key;
      const char* typed;
      const char* leave;
    } steps[] = {{"BH", "P-77", "\t"}, {"PJCB", "M-77", "\n"}, {"MC", "Gear wheel", "\t"},
                 {"XH", "GW-1", "\n"}, {"GG", "", "\t"},       {"JLDW", "pcs", "\n"}};
    for (const auto& step : steps) {
      SCOPED_TRACE(step.key);
      ASSERT_TRUE(XDisplay::WaitUntil([&] { return active() == step.key; }))
          << "the keys are in " << active();
      CloseFieldList();
      ASSERT_TRUE(XDisplay::WaitUntil([&] { return panel.EditBox()->hasFocus(); }));
      if (*step.typed) {
        display_->PressKeyWithControl("a");
        display_->Type(step.typed);
      }
      display_->Type(step.leave);
    }
    ASSERT_TRUE(XDisplay::WaitUntil([&] { return active() != "JLDW"; })) << "the keys stay on the unit";
    EXPECT_EQ(panel.GetFieldValue(panel.FindField("JLDW")), "pcs");
    // Shift+Tab back to the unit, then Tab through the rest of the panel to the remark.
    CloseFieldList();
    display_->PressKeyWithShift("Tab");
    ASSERT_TRUE(XDisplay::WaitUntil([&] { return active() == "JLDW"; })) << "Shift+Tab went to " << active();
    auto* remark = window.Find<QPlainTextEdit>(QStringLiteral("编辑框备注"));
    for (int presses = 0; presses < 40 && !remark->hasFocus(); ++presses) {
      CloseFieldList();
      display_->Type("\t");
      XDisplay::WaitUntil([&] { return remark->hasFocus() || !CurrentDropDownPopup(); }, 2);
    }
    ASSERT_TRUE(remark->hasFocus()) << "Tab never reached the remark";
    display_->Type("typed by keys");
    const QPointer<ui::Window> guarded(&window);
    display_->PressKeyWithControl("s");
    EXPECT_TRUE(XDisplay::WaitUntil([&] { return !guarded || guarded->IsFinished(); }))
        << "Ctrl+S saved nothing";
  });
  SetWindowParam(kPartEditIdParam, "");
  ASSERT_TRUE(OpenMenuWindow("配件信息编辑"));
  EXPECT_EQ(Value("select concat_ws('|', BH, PJCB, MC, XH, JLDW, BZ) as v from pjsj where MC = 'Gear wheel'"),
            "P-77|M-77|Gear wheel|GW-1|pcs|typed by keys");
}

}  // namespace
}  // namespace vz
