// A reward typed with the keys alone on a real X server (Xvfb): the staff code typed into a line opens
// the staff picker searched for it, Enter and Tab then step to the amount and the remark and on to a
// new line, and Ctrl+S saves the entry.
#include <QApplication>
#include <QLineEdit>
#include <QPointer>

#include <string>

#include "client/shell/picker_controller.h"
#include "client/shell/testing/desk_display.h"
#include "client/staff/reward_penalty_windows.h"
#include "platform/ui/grid.h"

namespace vz {
namespace {

using testing_support::XDisplay;

class RewardPenaltyKeysTest : public testing_support::DeskDisplayTest {
 protected:
  static void SetUpTestSuite() {
    DeskDisplayTest::SetUpTestSuite();
    SeedCompanyDatabase(
        {"insert into ygsj (ID, BH, MC, XS, QXZID) values (7161, 'K1', 'Keys Wu', '假', '真'), "
         "(7162, 'K2', 'Keys Li', '假', '真')"});
  }

  void TearDown() override {
    if (window_ && !window_->IsFinished()) window_->Destroy();
    DeskDisplayTest::TearDown();
  }

  std::string Value(const std::string& sql) { return session_->data_service().SelectRow(sql).Get("v"); }

  // Whether the keys are in the grid (or its cell's edit box) at the cell.
  bool KeysAt(int row, int column) {
    QWidget* focus = QApplication::focusWidget();
    ui::Grid& grid = window_->grid();
    return focus && (focus == &grid || grid.isAncestorOf(focus)) && grid.CurrentRow() == row &&
           grid.CurrentColumn() == column;
  }

  QPointer<RewardPenaltyEditWindow> window_;
};

TEST_F(RewardPenaltyKeysTest, AnEntryTypedWithKeysAloneIsSavedByCtrlS) {
  bool saved = false;
  window_ = new RewardPenaltyEditWindow("", &saved);
  window_->Show();
  ASSERT_TRUE(XDisplay::Present(*window_));
  ASSERT_TRUE(XDisplay::WaitUntil([&] { return KeysAt(1, 1); })) << "the keys do not start at the code";

  // The typed code and Enter: the picker comes up searched for it, and the technician is picked there.
  QString searched;
  dialogs.ModalWindow(QStringLiteral("请选择"), [&searched](ui::Window& picker) {
    searched = picker.Find<QLineEdit>(QStringLiteral("编辑框_搜索选择"))->text();
    Picker().result = "|7161|";
    picker.Close();
  });
  display_->Type("K1\n");
  ASSERT_TRUE(XDisplay::WaitUntil([&] { return KeysAt(1, 4); }))
      << "the picked line does not go on to the amount";
  EXPECT_EQ(searched, QStringLiteral("K1"));
  EXPECT_EQ(window_->grid().Text(1, 2), QStringLiteral("Keys Wu"));

  display_->Type("88\t");
  ASSERT_TRUE(XDisplay::WaitUntil([&] { return KeysAt(1, 5); }));
  display_->Type("kind words\n");
  ASSERT_TRUE(XDisplay::WaitUntil([&] { return KeysAt(2, 1); })) << "no new line for the next entry";
  // Shift+Tab back into the remark and Tab on again.
  display_->PressKeyWithShift("Tab");
  EXPECT_TRUE(XDisplay::WaitUntil([&] { return KeysAt(1, 5); }));
  display_->Type("\t");
  EXPECT_TRUE(XDisplay::WaitUntil([&] { return KeysAt(2, 1); }));

  display_->PressKeyWithControl("s");
  ASSERT_TRUE(XDisplay::WaitUntil([&] { return saved; })) << "Ctrl+S saved nothing";
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(Value("select concat_ws('|', YGID, JE, BZ, TYPE) as v from ygjlcf where YGID = '7161'"),
            "7161|88|kind words|1");
  EXPECT_EQ(Value("select count(*) as v from ygjlcf where YGID = '7162'"), "0");
}

}  // namespace
}  // namespace vz
