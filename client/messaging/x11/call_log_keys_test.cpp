// The call log on a real X server (Xvfb), driven by keys and clicks through XTEST as an operator's
// keyboard and mouse drive it: part of a number typed into the phone field and Enter pressed lists the
// calls of the numbers that hold it, and a longer part narrows the list.
#include <QLineEdit>
#include <QPointer>
#include <QStringList>

#include "client/messaging/call_log_window.h"
#include "client/shell/testing/desk_display.h"
#include "platform/ui/grid.h"

namespace vz {
namespace {

using testing_support::XDisplay;

class CallLogKeysTest : public testing_support::DeskDisplayTest {
 protected:
  static void SetUpTestSuite() {
    DeskDisplayTest::SetUpTestSuite();
    SeedCompanyDatabase(
        {"insert into ldrz (LDHM, FX, RQ, SJ) values "
         "('13900210001', '1', date_format(now(), '%Y-%m-%d %H:%i'), '09:30'), "
         "('13900210002', '2', date_format(now(), '%Y-%m-%d %H:%i'), '09:31'), "
         "('13900220003', '1', date_format(now(), '%Y-%m-%d %H:%i'), '09:32'), "
         "('02100219009', '1', date_format(now(), '%Y-%m-%d %H:%i'), '09:33')"});
  }

  void TearDown() override {
    if (window_ && !window_->IsFinished()) window_->Destroy();
    DeskDisplayTest::TearDown();
  }

  // The listed numbers, sorted (the list's own order is not what these tests are about).
  static QStringList Numbers(CallLogWindow& window) {
    auto* grid = window.Find<ui::Grid>(QStringLiteral("高级表格1"));
    QStringList numbers;
    for (int row = 1; row < grid->RowCount(); ++row) numbers << grid->Text(row, 3);
    numbers.sort();
    return numbers;
  }

  QPointer<CallLogWindow> window_;
};

TEST_F(CallLogKeysTest, ATypedPartOfANumberAndEnterListTheCallsOfTheNumbersHoldingIt) {
  window_ = new CallLogWindow();
  window_->Show();
  ASSERT_TRUE(XDisplay::Present(*window_)) << "the call log never became active on the display";
  auto* number = window_->Find<QLineEdit>(QStringLiteral("编辑框3"));
  ASSERT_NE(number, nullptr);

  display_->Click(number);
  ASSERT_TRUE(number->hasFocus()) << "a click puts the keyboard into the phone field";
  display_->Type("0021");
  EXPECT_EQ(number->text(), QStringLiteral("0021"));
  display_->Type("\n");
  EXPECT_EQ(Numbers(*window_), (QStringList{QStringLiteral("02100219009"), QStringLiteral("13900210001"),
                                            QStringLiteral("13900210002")}));
  // More digits after the first, and Enter again.
  display_->Type("000\n");
  EXPECT_EQ(number->text(), QStringLiteral("0021000"));
  EXPECT_EQ(Numbers(*window_), (QStringList{QStringLiteral("13900210001"), QStringLiteral("13900210002")}));
  display_->Type("3\n");
  EXPECT_EQ(Numbers(*window_), QStringList()) << "no number holds the typed part";
}

}  // namespace
}  // namespace vz
