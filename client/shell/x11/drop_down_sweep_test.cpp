// The drop-down of every kind of panel field (an option list, a date, a date and time) on a real X
// server (Xvfb), opened from a window embedded in a tab and from a modal window, and picked from with the
// mouse and with Down + Return through XTEST: the pick reaches the field wherever the panel lives.
#include <QLineEdit>
#include <QTabWidget>

#include <memory>

#include "client/forms/drop_down_hand_over.h"
#include "client/forms/field_panel.h"
#include "client/shell/drop_down_popup_window.h"
#include "client/shell/testing/drop_down_clicks.h"
#include "platform/ui/canvas.h"
#include "platform/ui/testing/window_test_fixture.h"
#include "platform/ui/testing/x11/x_display.h"
#include "platform/ui/window.h"

namespace vz {
namespace {

using testing_support::XDisplay;

// A window with one panel of the three field kinds, each dropping down from its button as in the desk.
class PanelWindow : public ui::Window {
 public:
  PanelWindow() {
    setWindowTitle(QStringLiteral("进货单"));
    resize(660, 120);
    canvas_ = Add<ui::Canvas>(QStringLiteral("画板1"), QRect(0, 0, 660, 120));
    edit_ = Add<QLineEdit>(QStringLiteral("编辑框1"), QRect(0, 0, 10, 10));
    panel_.Attach(canvas_, edit_);
    panel_.AddField("仓库", "KFID", 200);
    panel_.SetFieldInputType(1, "0");
    for (const auto& [text, value] : {std::pair{"主仓", "7001"}, {"乙仓", "7002"}, {"丙仓", "7003"}})
      panel_.AddFieldOption(1, text, value);
    panel_.AddField("单据日期", "RQ", 200);
    panel_.SetFieldInputType(2, "6");
    panel_.AddField("到货时间", "DHSJ", 220);
    panel_.SetFieldInputType(3, "7");
    panel_.AddEventHandler(kOpenValueListEvent, [this] { panel_.ShowOptionPopup(1); });
    panel_.AddEventHandler(kDropDownPickedEvent, [] {});
    panel_.Layout(10, 10, 26);
  }

  FieldPanel& Panel() { return panel_; }
  // Starts the date fields on the first of December 2026 (a field being edited keeps its edit box's text).
  void StartDates() {
    panel_.SetFieldValue(2, "2026-12-01");
    panel_.SetFieldValue(3, "2026-12-01 08:00");
  }

 private:
  ui::Canvas* canvas_;
  QLineEdit* edit_;
  FieldPanel panel_;
};

class DropDownSweepTest : public ui::WindowTest {
 protected:
  static void SetUpTestSuite() { display_ = new XDisplay(); }

  void SetUp() override {
    ASSERT_EQ(display_->problem(), "");
    InstallDropDownPopup();
  }

  void TearDown() override {
    CloseDropDownPopup();
    if (window_ && !window_->IsFinished()) window_->Destroy();
    if (main_ && !main_->IsFinished()) main_->Destroy();
  }

  // The panel window embedded in a tab page of a main window, as a module's window opens in the desk.
  PanelWindow& OpenInTab() {
    main_ = new ui::Window;
    main_->resize(700, 200);
    auto* tabs = main_->Add<QTabWidget>(QStringLiteral("选择夹1"), QRect(0, 0, 700, 200));
    auto* page = new QWidget;
    tabs->addTab(page, QStringLiteral("进货单"));
    main_->Show();
    window_ = new PanelWindow;
    window_->EmbedInto(page);
    EXPECT_TRUE(XDisplay::Present(*main_)) << "the main window never became active";
    return *window_;
  }

  // The panel window over a main window and modal, as RunModal shows documents and pickers.
  PanelWindow& OpenModal() {
    main_ = new ui::Window;
    main_->resize(700, 200);
    main_->Show();
    window_ = new PanelWindow;
    window_->setWindowModality(Qt::ApplicationModal);
    window_->Show(main_);
    EXPECT_TRUE(XDisplay::Present(*window_)) << "the modal window never became active";
    return *window_;
  }

  // Picks from each field's drop-down by a click and by Down + Return; each pick reaches its field.
  static void PickFromEveryKind(PanelWindow& window) {
    FieldPanel& panel = window.Panel();
    const struct {
      const char* key;
      bool keys;          // Down + Return, else a click
      const char* value;  // the field's value after the pick (its first 10 characters for a time)
      const char* data;
    } picks[] = {
        {"KFID", false, "丙仓", "7003"},
        {"KFID", true, "乙仓", "7002"},   // the first item is current when the list opens
        {"RQ", true, "2026-12-08", "1"},  // a week below the field's day
        {"RQ", false, "2026-12-14", "1"},
        {"DHSJ", true, "2026-12-08", "1"},
        {"DHSJ", false, "2026-12-14", "1"},
    };
    for (const auto& pick : picks) {
      SCOPED_TRACE(std::string(pick.key) + (pick.keys ? " by keys" : " by a click"));
      window.StartDates();
      DropDownPopupWindow* popup = testing_support::OpenFieldDropDown(*display_, panel, pick.key);
      ASSERT_NE(popup, nullptr);
      if (pick.keys) {
        display_->PressKey("Down");
        display_->PressKey("Return");
      } else if (std::string_view(pick.key) == "KFID") {
        testing_support::ClickListItem(*display_, *popup, QString::fromUtf8(pick.value));
      } else {
        testing_support::ClickCalendarDay(*display_, *popup, 14);
      }
      ASSERT_TRUE(XDisplay::WaitUntil([] { return CurrentDropDownPopup() == nullptr; })) << "no pick";
      const int index = panel.FindField(pick.key);
      ASSERT_TRUE(XDisplay::WaitUntil([&] { return panel.GetFieldData(index) == pick.data; }))
          << "data " << panel.GetFieldData(index);
      EXPECT_EQ(panel.GetFieldValue(index).substr(0, 10), pick.value);
      panel.SetFieldData(index, "");
    }
  }

  static inline XDisplay* display_ = nullptr;
  QPointer<ui::Window> main_;
  QPointer<PanelWindow> window_;
};

TEST_F(DropDownSweepTest, EveryKindPicksByClickAndByKeysInATabWindow) {
  PanelWindow& window = OpenInTab();
  ASSERT_FALSE(HasFailure());
  PickFromEveryKind(window);
}

TEST_F(DropDownSweepTest, EveryKindPicksByClickAndByKeysInAModalWindow) {
  PanelWindow& window = OpenModal();
  ASSERT_FALSE(HasFailure());
  PickFromEveryKind(window);
}

}  // namespace
}  // namespace vz
