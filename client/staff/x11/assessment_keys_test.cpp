// The assessment windows on a real X server (Xvfb), driven by clicks and keys through XTEST as an
// operator's mouse and keyboard drive them: the time limits typed into the settings frame are saved,
// or refused when they are no whole number, and the technician picker follows the keys typed into its
// edit box also while its list is dropped down.
#include <QAbstractItemView>
#include <QComboBox>
#include <QDate>
#include <QFrame>
#include <QLineEdit>
#include <QPointer>

#include "client/shell/testing/desk_display.h"
#include "client/staff/assessment_controller.h"
#include "client/staff/technician_assessment_window.h"
#include "platform/ui/controls.h"
#include "platform/ui/grid.h"

namespace vz {
namespace {

using testing_support::XDisplay;

class AssessmentKeysTest : public testing_support::DeskDisplayTest {
 protected:
  static void SetUpTestSuite() {
    DeskDisplayTest::SetUpTestSuite();
    // Two technicians on one order dispatched in May 2024, and one who is no technician.
    SeedCompanyDatabase({
        "insert into ygsj (ID, BH, MC, QXZID) values (7103, 'T1', 'Chen Master', '真'), "
        "(7104, 'T2', 'Liu Master', '真'), (7105, 'T3', 'Wang Master', '假')",
        "insert into wxsj (ID, KID, YGID, HHZT, PGRQ, WGRQ) values "
        "(7201, '1', '7101', '已完工', '2024-05-10 08:00', '2024-05-10 08:05')",
        "insert into wxyg (DJID, YGID) values ('7201', '7103'), ('7201', '7104')",
    });
  }

  void SetUp() override {
    DeskDisplayTest::SetUp();
    if (HasFatalFailure()) return;
    MysqlConnection db;
    // Each test starts from the limits the first opening makes.
    ASSERT_TRUE(host_->Connect(db) && db.Execute("delete from sysinfo where BH = 'chaoqilv'")) << db.error();
    window_ = new TechnicianAssessmentWindow();
    window_->Show();
    window_->Find<ui::DateBox>(QStringLiteral("日期框1"))->setDate(QDate(2024, 5, 1));
    window_->Find<ui::DateBox>(QStringLiteral("日期框2"))->setDate(QDate(2024, 5, 31));
    ASSERT_TRUE(XDisplay::Present(*window_)) << "the assessment never became active on the display";
  }

  void TearDown() override {
    if (window_ && !window_->IsFinished()) window_->Destroy();
    DeskDisplayTest::TearDown();
  }

  std::string Stored() {
    return session_->data_service().SelectRow("select SZ from sysinfo where BH = 'chaoqilv'").Get("SZ");
  }
  // A click at the end of the box, its text removed key by key, then the typed text.
  void TypeOver(QLineEdit* box, const std::string& typed) {
    display_->Click(box, QPoint(box->width() - 4, box->height() / 2));
    display_->Type(std::string(box->text().size(), '\b') + typed);
  }
  QStringList Listed() {
    auto* combo = window_->Find<QComboBox>(QStringLiteral("维修员组合框"));
    QStringList listed;
    for (int i = 0; i < combo->count(); ++i) listed << combo->itemText(i);
    return listed;
  }

  QPointer<TechnicianAssessmentWindow> window_;
};

TEST_F(AssessmentKeysTest, TypedLimitsAreSavedAndAnythingButAWholeNumberIsRefused) {
  ASSERT_EQ(Stored(), "5,5,5,5");
  display_->Click(window_->Find<ui::Button>(QStringLiteral("超级按钮打印_信息员考核1")));
  auto* frame = window_->Find<QFrame>(QStringLiteral("外形框设置"));
  ASSERT_TRUE(frame->isVisible());
  auto* first = window_->Find<QLineEdit>(QStringLiteral("编辑框3"));
  auto* second = window_->Find<QLineEdit>(QStringLiteral("编辑框4"));
  auto* confirm = window_->Find<ui::Button>(QStringLiteral("按钮确定_设置"));
  EXPECT_EQ(first->text(), QStringLiteral("5"));

  for (const char* refused : {"-3", "5a", "1.5", " "}) {
    TypeOver(first, refused);
    EXPECT_EQ(first->text().toStdString(), refused);
    dialogs.Message(ui::kAnswerOk,
                    QString::fromUtf8(kThresholdInvalidText.data(), kThresholdInvalidText.size()));
    display_->Click(confirm);
    EXPECT_EQ(dialogs.Pending(), 0) << refused << ": no refusal shown";
    EXPECT_TRUE(frame->isVisible()) << refused;
    EXPECT_EQ(Stored(), "5,5,5,5") << refused;
  }
  TypeOver(first, "30");
  TypeOver(second, "48");
  display_->Click(confirm);
  EXPECT_FALSE(frame->isVisible());
  EXPECT_EQ(Stored(), "5,5,30,48");
}

TEST_F(AssessmentKeysTest, ThePickerFollowsTheKeysTypedIntoItsBoxWhileItsListIsDown) {
  auto* edit = window_->Find<QLineEdit>(QStringLiteral("维修员编辑框"));
  display_->Click(edit);
  ASSERT_TRUE(edit->hasFocus());
  display_->Type("Master\n");
  ASSERT_TRUE(window_->IsPickerOpen()) << "Enter drops the list down";
  EXPECT_EQ(Listed(), (QStringList{"", "Chen Master", "Liu Master"}));
  // Down past the end stays on the last; Up goes back one; Enter takes it.
  auto* combo = window_->Find<QComboBox>(QStringLiteral("维修员组合框"));
  for (const char* key : {"Down", "Down", "Down", "Up"}) display_->PressKey(key);
  EXPECT_TRUE(window_->IsPickerOpen());
  EXPECT_EQ(combo->currentText(), QStringLiteral("Chen Master"));
  EXPECT_EQ(combo->view()->currentIndex().row(), combo->currentIndex()) << "the list shows the chosen row";
  display_->Type("\n");
  EXPECT_FALSE(window_->IsPickerOpen()) << "Enter with the list down takes the technician";
  EXPECT_EQ(edit->text(), QStringLiteral("Chen Master"));
  EXPECT_EQ(ui::Tag(edit), QStringLiteral("7103"));

  // Any other key closes the list and is typed into the box.
  display_->Type("\n");
  ASSERT_TRUE(window_->IsPickerOpen());
  display_->Type("a");
  EXPECT_FALSE(window_->IsPickerOpen());
  EXPECT_EQ(edit->text(), QStringLiteral("Chen Mastera"));
  EXPECT_TRUE(edit->hasFocus());

  display_->Type("\b");
  display_->Click(window_->Find<ui::Button>(QStringLiteral("超级按钮统计_维修员考核")));
  ui::Grid& grid = *window_->Find<ui::Grid>(QStringLiteral("高级表格1"));
  ASSERT_EQ(grid.RowCount(), 2) << "the typed name chooses one technician";
  EXPECT_EQ(grid.Text(1, 7), QStringLiteral("7103"));
}

}  // namespace
}  // namespace vz
