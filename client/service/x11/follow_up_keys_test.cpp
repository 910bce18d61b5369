// The follow-up visit typed with the keys alone on a real X server (Xvfb): Enter and Tab step from
// field to field top to bottom (Shift+Tab back), and Ctrl+S saves what was typed into the order.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>

#include <string>

#include "client/service/follow_up_visit_controller.h"
#include "client/service/follow_up_visit_window.h"
#include "client/shell/module_registry.h"
#include "client/shell/testing/desk_display.h"
#include "platform/ui/testing/ui_testing.h"

namespace vz {
namespace {

using testing_support::XDisplay;

class FollowUpKeysTest : public testing_support::DeskDisplayTest {
 protected:
  static void SetUpTestSuite() {
    DeskDisplayTest::SetUpTestSuite();
    SeedCompanyDatabase({"insert into wxsj (ID, KID, BH, KHXM) values (7401, '1', 'WX-7401', 'Visit Wu')"});
  }

  void TearDown() override {
    if (window_ && !window_->IsFinished()) window_->Destroy();
    DeskDisplayTest::TearDown();
  }

  std::string Value(const std::string& sql) { return session_->data_service().SelectRow(sql).Get("v"); }

  // The control holding the keys: a combo box's line edit stands for its combo box.
  static QWidget* Focused() {
    QWidget* focus = QApplication::focusWidget();
    if (focus && qobject_cast<QComboBox*>(focus->parentWidget())) return focus->parentWidget();
    return focus;
  }

  QPointer<FollowUpWindow> window_;
};

TEST_F(FollowUpKeysTest, EnterAndTabStepThroughTheVisitAndCtrlSSavesIt) {
  SetWindowParam(kFollowUpOrderParam, "7401");
  window_ = new FollowUpWindow();
  window_->Show();
  ASSERT_TRUE(XDisplay::Present(*window_));
  FollowUpWindow& window = *window_;
  const auto control = [&window](const char* name) { return window.Find<QWidget>(QString::fromUtf8(name)); };
  QWidget* time = control("回访时间编辑框");
  ASSERT_TRUE(XDisplay::WaitUntil([&] { return Focused() == time; })) << "the keys do not start at the time";

  // Each field typed and left by Enter or Tab in turn: the keys arrive at the next one down.
  const struct {
    const char* name;
    const char* typed;
    const char* key;
  } steps[] = {
      {"回访时间编辑框", "", "\n"},      {"回访人员组合框", "Visitor A", "\t"},
      {"回访形式组合框", "Phone", "\n"}, {"被回访人编辑框", "Mr Li", "\t"},
      {"回访结果组合框1", "Good", "\n"}, {"回访说明编辑框", "all fine", ""},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    ASSERT_TRUE(XDisplay::WaitUntil([&] { return Focused() == control(step.name); }))
        << "the keys are in " << (Focused() ? Focused()->objectName().toStdString() : "(nothing)");
    display_->Type(step.typed);
    display_->Type(step.key);
  }
  // Shift+Tab back up one field and Tab down again.
  display_->PressKeyWithShift("Tab");
  EXPECT_TRUE(XDisplay::WaitUntil([&] { return Focused() == control("回访结果组合框1"); }));
  display_->Type("\t");
  EXPECT_TRUE(XDisplay::WaitUntil([&] { return Focused() == control("回访说明编辑框"); }));

  dialogs.Message(ui::kAnswerOk, QString::fromUtf8(kVisitSavedText.data(), int(kVisitSavedText.size())));
  display_->PressKeyWithControl("s");
  ASSERT_TRUE(XDisplay::WaitUntil([&] { return dialogs.Pending() == 0; })) << "Ctrl+S saved nothing";
  EXPECT_EQ(Value("select concat_ws('|', HFRY, HFXS, BFHR, HFJG, HFSM) as v from wxsj where ID = 7401"),
            "Visitor A|Phone|Mr Li|Good|all fine");
}

}  // namespace
}  // namespace vz
