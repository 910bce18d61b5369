// The contact card on a real X server (Xvfb), driven by clicks and keys through XTEST as an operator's
// mouse and keyboard drive it: the notice and reply times take digits in place and let Tab move on,
// and the reminder time typed into its box is what a save stores, or refuses when it is no time.
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <string>
#include <vector>

#include "client/service/contact_card_window.h"
#include "client/service/reminder_rule.h"
#include "client/shell/module_registry.h"
#include "client/shell/service_order_params.h"
#include "client/shell/testing/date_box_typing.h"
#include "client/shell/testing/desk_display.h"
#include "platform/ui/testing/ui_testing.h"

namespace vz {
namespace {

using testing_support::TypeDateAndLeave;
using testing_support::XDisplay;

class ContactCardKeysTest : public testing_support::DeskDisplayTest {
 protected:
  static void SetUpTestSuite() {
    DeskDisplayTest::SetUpTestSuite();
    SeedCompanyDatabase({"insert into ygsj (ID, MC, YWY, XS) values (51, '联系员', '真', '')",
                         "insert into jcxx (MC, LBBM) values ('电话', '3070')",
                         "insert into wxsj (ID, KID, BH, KHXM) values (7301, '1', 'LX-7301', 'Card Wu')"});
  }

  void TearDown() override {
    if (window_ && !window_->IsFinished()) window_->Destroy();
    DeskDisplayTest::TearDown();
  }

  // A new card of order 7301 with its notice, handler and category, on the screen.
  ContactCardWindow& OpenNewCard(const char* notice) {
    SetWindowParam(kContactCardOrderParam, "7301");
    SetWindowParam(kContactCardIdParam, "");
    window_ = new ContactCardWindow();
    window_->Show();
    EXPECT_TRUE(XDisplay::Present(*window_)) << "the card never became active on the display";
    display_->Click(window_->Find<QWidget>(QStringLiteral("编辑框2")));
    display_->Type(notice);
    EXPECT_TRUE(ui::Choose(window_, QStringLiteral("经手人组合框"), QStringLiteral("联系员")));
    EXPECT_TRUE(ui::Choose(window_, QStringLiteral("类别组合框"), QStringLiteral("电话")));
    return *window_;
  }
  void ClickSave() { display_->Click(window_->Find<QPushButton>(QStringLiteral("按钮保存"))); }
  std::string Value(const std::string& sql) { return session_->data_service().SelectRow(sql).Get("v"); }

  // A list the keys stepped into drops down: Escape closes it and leaves the keys on its box.
  void CloseList() {
    for (auto* combo : window_->findChildren<QComboBox*>()) {
      if (!combo->view()->isVisible()) continue;
      display_->PressKey("Escape");
      ASSERT_TRUE(XDisplay::WaitUntil([combo] { return !combo->view()->isVisible(); })) << "the list stays";
    }
  }

  // The name of the control holding the keys: a combo box's or date box's line edit stands for its box,
  // and so does its list while dropped down.
  std::string Focused() const {
    for (auto* combo : window_->findChildren<QComboBox*>()) {
      if (combo->view()->isVisible()) return combo->objectName().toStdString();
    }
    QWidget* focus = QApplication::focusWidget();
    if (!focus) return "(nothing)";
    QWidget* parent = focus->parentWidget();
    if (qobject_cast<QComboBox*>(parent) || qobject_cast<QAbstractSpinBox*>(parent)) focus = parent;
    return focus->objectName().toStdString();
  }

  QPointer<ContactCardWindow> window_;
};

TEST_F(ContactCardKeysTest, TheTimeBoxesTakeDigitsInPlaceRefuseDeletingAndLetTabMoveOn) {
  ContactCardWindow& window = OpenNewCard("Call back");
  const struct {
    const char* box;
    const char* typed;
    const char* shown;
  } boxes[] = {{"通知时间编辑框1", "202612201030", "2026-12-20 10:30"},
               {"回复时间编辑框", "202612210815", "2026-12-21 08:15"}};
  for (const auto& b : boxes) {
    // Tab steps on into the category, whose list drops down.
    CloseList();
    TypeDateAndLeave(*display_, *window.Find<QLineEdit>(QString::fromUtf8(b.box)), b.typed, b.shown);
  }
  CloseList();
  ClickSave();
  ASSERT_TRUE(XDisplay::WaitUntil([&] { return !window_ || window_->IsFinished(); }))
      << "the card stays open";
  EXPECT_EQ(Value("select concat_ws('|', TZRQ, HFRQ, TZNR) as v from khlx where DJID = '7301' "
                  "order by ID desc limit 1"),
            "2026-12-20 10:30|2026-12-21 08:15|Call back");
}

TEST_F(ContactCardKeysTest, ATypedReminderTimeIsStoredAndOneOfLettersIsRefused) {
  ContactCardWindow& window = OpenNewCard("Weekly visit");
  display_->Click(window.Find<QCheckBox>(QStringLiteral("选择框提醒")));
  ASSERT_TRUE(ui::Choose(&window, QStringLiteral("组合框提醒项目"), QStringLiteral("每周提醒")));
  QCheckBox* wednesday = nullptr;
  for (QCheckBox* box : window.findChildren<QCheckBox*>())
    if (box->text() == QStringLiteral("星期三") && box->isVisible()) wednesday = box;
  ASSERT_NE(wednesday, nullptr);
  display_->Click(wednesday);
  ASSERT_TRUE(wednesday->isChecked());

  QLineEdit* time = window.Find<QComboBox>(QStringLiteral("组合框提醒时间"))->lineEdit();
  display_->Click(time, QPoint(time->width() - 4, time->height() / 2));
  display_->Type(std::string(time->text().size(), '\b') + "ab");
  EXPECT_EQ(time->text(), QStringLiteral("ab"));
  dialogs.Message(ui::kAnswerOk, QString::fromUtf8(kBadReminderTimeText.data(), kBadReminderTimeText.size()));
  ClickSave();
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(Value("select count(*) as v from khlx where TZNR = 'Weekly visit'"), "0");

  display_->Click(time, QPoint(time->width() - 4, time->height() / 2));
  display_->Type("\b\b9:5");
  EXPECT_EQ(time->text(), QStringLiteral("9:5"));
  ClickSave();
  ASSERT_TRUE(XDisplay::WaitUntil([&] { return !window_ || window_->IsFinished(); }))
      << "the card stays open";
  EXPECT_EQ(Value("select TXSZ as v from khlx where TZNR = 'Weekly visit'"), "按周{星期三}时间{09:05}");
}

// Enter and Tab step through the boxes the card shows, top to bottom, and Shift+Tab back: with 提醒 off
// the reminder's boxes below its switch are hidden and passed over; with it on they are stops in turn.
TEST_F(ContactCardKeysTest, EnterAndTabStepThroughTheShownBoxesAndReachTheReminderOnlyWhileItIsOn) {
  SetWindowParam(kContactCardOrderParam, "7301");
  SetWindowParam(kContactCardIdParam, "");
  window_ = new ContactCardWindow();
  window_->Show();
  ASSERT_TRUE(XDisplay::Present(*window_));
  ContactCardWindow& window = *window_;
  const auto close_list = [this] { CloseList(); };
  const auto arrive = [this](const std::string& name) {
    return XDisplay::WaitUntil([&] { return Focused() == name; });
  };
  // From the first stop round to it again (Enter and Tab in turn; Tab leaves a text of several lines),
  // then back round by Shift+Tab.
  const auto walk = [&](const std::vector<std::string>& stops) {
    for (std::size_t i = 1; i <= stops.size(); ++i) {
      close_list();
      const std::string& from = stops[i - 1];
      const bool text = from == "编辑框2" || from == "编辑框6";
      display_->Type(i % 2 && !text ? "\n" : "\t");
      EXPECT_TRUE(arrive(stops[i % stops.size()])) << "from " << from << " the keys went to " << Focused();
    }
    for (std::size_t i = stops.size(); i-- > 0;) {
      close_list();
      display_->PressKeyWithShift("Tab");
      EXPECT_TRUE(arrive(stops[i])) << "back from " << stops[(i + 1) % stops.size()] << " the keys went to "
                                    << Focused();
    }
    close_list();
  };
  ASSERT_TRUE(arrive("通知时间编辑框1")) << "the keys start in " << Focused();
  const std::vector<std::string> off = {"通知时间编辑框1", "类别组合框",     "经手人组合框", "编辑框2",
                                        "组合框提醒时间",  "回复时间编辑框", "编辑框6"};
  {
    SCOPED_TRACE("提醒 off");
    walk(off);
  }
  auto* reminder = window.Find<QCheckBox>(QStringLiteral("选择框提醒"));
  display_->Click(reminder);
  ASSERT_TRUE(reminder->isChecked());
  window.Find<QLineEdit>(QStringLiteral("通知时间编辑框1"))->setFocus();
  {
    SCOPED_TRACE("提醒 on, a given day");
    walk({"通知时间编辑框1", "类别组合框", "经手人组合框", "编辑框2", "组合框提醒项目", "组合框提醒时间",
          "日期框1", "回复时间编辑框", "编辑框6"});
  }
  ASSERT_TRUE(ui::Choose(&window, QStringLiteral("组合框提醒项目"), QStringLiteral("每年提醒")));
  window.Find<QLineEdit>(QStringLiteral("通知时间编辑框1"))->setFocus();
  {
    SCOPED_TRACE("提醒 on, yearly");
    walk({"通知时间编辑框1", "类别组合框", "经手人组合框", "编辑框2", "组合框提醒项目", "组合框提醒时间",
          "日期框1", "编辑框循环次数", "回复时间编辑框", "编辑框6"});
  }
  display_->Click(reminder);
  ASSERT_FALSE(reminder->isChecked());
  window.Find<QLineEdit>(QStringLiteral("通知时间编辑框1"))->setFocus();
  {
    SCOPED_TRACE("提醒 off again");
    walk(off);
  }
}

}  // namespace
}  // namespace vz
