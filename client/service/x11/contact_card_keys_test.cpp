// The contact card on a real X server (Xvfb), driven by clicks and keys through XTEST as an operator's
// mouse and keyboard drive it: the notice and reply times take digits in place and let Tab move on,
// and the reminder time typed into its box is what a save stores, or refuses when it is no time.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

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
    TypeDateAndLeave(*display_, *window.Find<QLineEdit>(QString::fromUtf8(b.box)), b.typed, b.shown);
  }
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

}  // namespace
}  // namespace vz
