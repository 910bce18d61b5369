// The drop-down under a field panel's edit box on the offscreen platform: the calendar of a date
// field, its month buttons and a day pick committed to the field; the option list and its pick; Escape
// closing without a pick.
#include "client/shell/drop_down_popup_window.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>

#include "client/forms/drop_down_hand_over.h"
#include "client/forms/field_layout.h"
#include "client/forms/field_panel.h"
#include "platform/ui/canvas.h"
#include "platform/ui/grid.h"
#include "platform/ui/testing/window_test_fixture.h"

namespace vz {
namespace {

// Drives the drop-down through a real FieldPanel instead of building the window itself, so a pick
// travels from the popup through the hand-over's callback into the panel and can be read back with
// GetFieldValue and GetFieldData.
class DropDownPopupTest : public ui::WindowTest {
 protected:
  DropDownPopupTest() {
    InstallDropDownPopup();
    window_ = new ui::Window;
    window_->resize(640, 300);
    canvas_ = window_->Add<ui::Canvas>(QStringLiteral("画板1"), QRect(0, 0, 600, 200));
    edit_ = window_->Add<QLineEdit>(QStringLiteral("编辑框1"), QRect(0, 0, 10, 10));
    window_->Show();
  }
  // The popup is closed first, while the hooks are still in place and its owner window_ still
  // exists; only then are the hooks emptied and the window destroyed. panel_ is a member, so it
  // outlives this body.
  ~DropDownPopupTest() override {
    CloseDropDownPopup();
    SetDropDownPopupHooks({});
    window_->Destroy();
  }

  // Opens the drop-down of a one-field panel holding the value, as the field's button does.
  DropDownPopupWindow* Open(const char* type, const char* value, std::vector<FieldOption> options = {}) {
    // Each call starts the panel over: the tests count on field 1 being the one just added, with
    // its data empty again.
    panel_.Attach(canvas_, edit_);
    panel_.AddField("字段", "RQ", 300);
    panel_.SetFieldInputType(1, type);
    panel_.Layout();
    const std::optional<forms::CellRect> cell = forms::ParseCellRect(panel_.GetFieldRect(1));
    EXPECT_TRUE(cell);
    // The EXPECT above records a failure but does not leave the function; the null return lets the
    // caller's ASSERT_NE stop the test.
    if (!cell) return nullptr;
    EXPECT_EQ(panel_.HitTest(cell->left + 5, cell->top + 5), 1);
    // The text has to be in the box before the popup opens, because OnCreate parses its first ten
    // characters to choose the month.
    edit_->setText(QString::fromUtf8(value));
    for (const FieldOption& option : options) panel_.AddFieldOption(1, option.text, option.value);
    panel_.ShowOptionPopup(1);
    return CurrentDropDownPopup();
  }

  ui::Window* window_;
  ui::Canvas* canvas_;
  QLineEdit* edit_;
  FieldPanel panel_;
};

// Runs the same pick for both date types. Type "7" adds the session's clock time, which the test
// cannot know, so only the date and the blank after it are compared.
TEST_F(DropDownPopupTest, ADateFieldOpensOnItsMonthAndADayPickIsCommittedToTheField) {
  for (const auto& [type, expected] :
       {std::pair{"6", QStringLiteral("2024-02-20")}, std::pair{"7", QStringLiteral("2024-02-20 ")}}) {
    DropDownPopupWindow* popup = Open(type, "2024-02-15");
    ASSERT_NE(popup, nullptr);
    ui::Grid* calendar = popup->Find<ui::Grid>(QStringLiteral("高级表格1"));
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(calendar->RowCount(), 8);
    EXPECT_EQ(calendar->ColumnCount(), 7);
    EXPECT_EQ(calendar->Text(0, 2), QStringLiteral("2024年2月"));
    EXPECT_EQ(calendar->Text(1, 0), QStringLiteral("日"));
    // A Thursday has dayOfWeek 4, so day 1 lands in column 4 of row 2, the first row under the
    // titles. The 29th is 28 cells further: 4 + 28 = 32, which is 4 rows down and column 4, hence
    // cell (6, 4).
    EXPECT_EQ(calendar->Text(2, 4), QStringLiteral("1")) << "1 February 2024 is a Thursday";
    EXPECT_EQ(calendar->Text(6, 4), QStringLiteral("29"));

    // Row 1 holds the weekday names and is refused for being above row 2; cell (7, 6) lies past
    // the 29th and is refused for its empty text.
    popup->OnDayPicked(1, 3);
    popup->OnDayPicked(7, 6);
    EXPECT_EQ(CurrentDropDownPopup(), popup) << "titles and empty cells pick nothing";
    // Offset 4 + 19 = 23 is 3 rows down and column 2, hence cell (5, 2).
    popup->OnDayPicked(5, 2);  // the 20th
    EXPECT_EQ(CurrentDropDownPopup(), nullptr);
    // Pick writes the text and the tag at once but leaves the callback to AfterHandler, so the
    // panel's own data changes only when events are processed.
    EXPECT_EQ(panel_.GetFieldData(1), "") << "the panel hears of the pick once the click is handled";
    QCoreApplication::processEvents();
    EXPECT_TRUE(edit_->text().startsWith(expected)) << edit_->text().toStdString();
    // "2024-02-20" has 10 characters; a blank and the five characters of hours and minutes make
    // 16.
    EXPECT_EQ(edit_->text().size(), std::string_view(type) == "7" ? 16 : 10);
    EXPECT_EQ(panel_.GetFieldValue(1), edit_->text().toStdString());
    EXPECT_EQ(panel_.GetFieldData(1), "1");
  }
}

// The steps undo each other: +1 month gives 2024-03-15, -12 gives 2023-03-15, -1 gives 2023-02-15
// and +12 returns to 2024-02-15.
TEST_F(DropDownPopupTest, MonthAndYearButtonsMoveTheCalendarAndAnEmptyDateShowsTodayInRed) {
  DropDownPopupWindow* popup = Open("6", "2024-02-15");
  ASSERT_NE(popup, nullptr);
  ASSERT_TRUE(ui::Click(popup, QStringLiteral("超级按钮_下月")));
  EXPECT_EQ(popup->ShownDate(), QDate(2024, 3, 15));
  ASSERT_TRUE(ui::Click(popup, QStringLiteral("超级按钮_上年")));
  EXPECT_EQ(popup->ShownDate(), QDate(2023, 3, 15));
  ASSERT_TRUE(ui::Click(popup, QStringLiteral("超级按钮_上月")));
  ASSERT_TRUE(ui::Click(popup, QStringLiteral("超级按钮_下年")));
  EXPECT_EQ(popup->ShownDate(), QDate(2024, 2, 15));
  CloseDropDownPopup();

  // This text does not parse as yyyy-MM-dd, so the calendar falls back to the current date.
  popup = Open("6", "100年1月1日");
  ASSERT_NE(popup, nullptr);
  const QDate today = QDate::currentDate();
  EXPECT_EQ(popup->ShownDate(), today);
  ui::Grid* calendar = popup->Find<ui::Grid>(QStringLiteral("高级表格1"));
  // Counting over all the day rows shows that today is coloured and that no other day is.
  int red = 0;
  for (int r = 2; r < 8; ++r) {
    for (int c = 0; c < 7; ++c) {
      if (calendar->Cell(r, c).text_color == QColor(Qt::red)) {
        ++red;
        EXPECT_EQ(calendar->Text(r, c), QString::number(today.day()));
      }
    }
  }
  EXPECT_EQ(red, 1);
}

TEST_F(DropDownPopupTest,
       AListPickTagsTheEditBoxWithTheOptionValueAndEscapeOrAClickElsewhereCloseWithoutAPick) {
  // The value "x" has no leading number, so that item carries 0 as its tag.
  DropDownPopupWindow* popup = Open("0", "", {{"", "0"}, {"甲", "12"}, {"乙", "x"}});
  ASSERT_NE(popup, nullptr);
  auto* list = popup->Find<QListWidget>(QStringLiteral("超级列表框1"));
  ASSERT_EQ(list->count(), 3);
  EXPECT_TRUE(list->isVisible());
  popup->OnListItemPicked(list->item(1));
  EXPECT_EQ(CurrentDropDownPopup(), nullptr);
  QCoreApplication::processEvents();
  EXPECT_EQ(panel_.GetFieldValue(1), "甲");
  EXPECT_EQ(panel_.GetFieldData(1), "12");

  popup = Open("0", "", {{"乙", "x"}});
  ASSERT_NE(popup, nullptr);
  list = popup->Find<QListWidget>(QStringLiteral("超级列表框1"));
  // Return picks the list's current item, and a null item would be ignored, so the row is made
  // current first.
  list->setCurrentRow(0);
  ui::PressKey(list, Qt::Key_Return);
  QCoreApplication::processEvents();
  EXPECT_EQ(panel_.GetFieldData(1), "0") << "a value that is not a number arrives as 0";

  popup = Open("0", "原值", {{"丙", "3"}});
  ASSERT_NE(popup, nullptr);
  ui::PressKey(popup->Find<QListWidget>(QStringLiteral("超级列表框1")), Qt::Key_Escape);
  EXPECT_EQ(CurrentDropDownPopup(), nullptr);
  EXPECT_EQ(edit_->text(), QStringLiteral("原值"));
  EXPECT_EQ(panel_.GetFieldData(1), "") << "nothing committed";

  popup = Open("0", "原值", {{"丙", "3"}});
  ASSERT_NE(popup, nullptr);
  ui::ClickAt(edit_, QPoint(2, 2));
  EXPECT_EQ(CurrentDropDownPopup(), popup) << "a click into the edit box keeps it";
  // The list's viewport is a descendant of the popup and so counts as inside. The point lies below
  // the single row, so the click hits no item and picks nothing.
  ui::ClickAt(popup->Find<QListWidget>(QStringLiteral("超级列表框1"))->viewport(), QPoint(150, 200));
  EXPECT_EQ(CurrentDropDownPopup(), popup) << "a click inside keeps it";
  // A corner of the canvas is neither in the popup nor in the edit box, so the application-wide
  // event filter closes the popup.
  ui::ClickAt(canvas_, QPoint(590, 190));
  EXPECT_EQ(CurrentDropDownPopup(), nullptr) << "a click elsewhere closes it";
  EXPECT_EQ(edit_->text(), QStringLiteral("原值"));
}

}  // namespace
}  // namespace vz
