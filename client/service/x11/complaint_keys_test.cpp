// The complaint record on a real X server (Xvfb), driven by clicks and keys through XTEST as an
// operator's mouse and keyboard drive them: the penalties typed into the technicians' cells are what a
// click on "保存" stores, however the last cell was left (Enter, Tab, or straight to the button).
#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

#include "client/service/complaint_params.h"
#include "client/service/complaint_window.h"
#include "client/shell/module_registry.h"
#include "client/shell/testing/date_box_typing.h"
#include "client/shell/testing/desk_display.h"
#include "platform/ui/grid.h"
#include "platform/ui/testing/ui_testing.h"

namespace vz {
namespace {

using testing_support::TypeDateAndLeave;
using testing_support::XDisplay;

constexpr int kPenaltyColumn = 4;

class ComplaintKeysTest : public testing_support::DeskDisplayTest {
 protected:
  static void SetUpTestSuite() {
    DeskDisplayTest::SetUpTestSuite();
    // Two acceptors, three technicians on order 7001, a complaint category.
    SeedCompanyDatabase({
        "insert into ygsj (ID, BH, MC, YWY, XS) values (41, 'S41', '受理甲', '真', '假'), "
        "(42, 'S42', '受理乙', '真', '假'), (31, 'T31', '维修一', '假', '假'), "
        "(32, 'T32', '维修二', '假', '假'), (33, 'T33', '维修三', '假', '假')",
        "insert into wxsj (ID, KID, BH, KHXM, DQPP, DQLB, DQXH, JH1, BX, BXGZ) values "
        "(7001, '1', 'WX7001', '王五', '海尔', '空调', 'KFR-35', 'SN-1', '保内', '不制冷')",
        "insert into wxyg (DJID, YGID, WXYTC, WXYQTTC) values ('7001', '31', '5', '1'), "
        "('7001', '32', '6', '0'), ('7001', '33', '7', '2')",
        "insert into jcxx (LBBM, MC) values ('3030', '服务态度')",
    });
  }

  void TearDown() override {
    if (window_ && !window_->IsFinished()) window_->Destroy();
    SetWindowParam(kComplaintKindParam, "");
    SetWindowParam(kComplaintIdParam, "");
    SetWindowParam(kComplaintOrderParam, "");
    DeskDisplayTest::TearDown();
  }

  // A new complaint about order 7001, on the screen and holding the keyboard.
  ComplaintWindow& OpenNewComplaint() {
    SetWindowParam(kComplaintKindParam, "35");
    SetWindowParam(kComplaintIdParam, "");
    SetWindowParam(kComplaintOrderParam, "7001");
    window_ = new ComplaintWindow();
    window_->Show();
    EXPECT_TRUE(XDisplay::Present(*window_)) << "the complaint record never became active on the display";
    return *window_;
  }
  void ChooseAcceptorAndCategory() {
    ASSERT_TRUE(ui::Choose(window_, QStringLiteral("经手人组合框"), QStringLiteral("受理乙")));
    ASSERT_TRUE(ui::Choose(window_, QStringLiteral("返修类别组合框"), QStringLiteral("服务态度")));
  }
  // A click on "保存", confirmed; the record closes. Answers the saved record's ID.
  std::string ClickSave() {
    dialogs.Message(ui::kAnswerOk, QStringLiteral("保存完毕！"));
    display_->Click(window_->Find<QPushButton>(QStringLiteral("保存")));
    EXPECT_EQ(dialogs.Pending(), 0) << "the save was not confirmed";
    EXPECT_TRUE(XDisplay::WaitUntil([&] { return !window_ || window_->IsFinished(); }))
        << "the record stays open";
    return Value("select max(ID) as v from ts where WXID = '7001' and KID = '35'");
  }
  ui::Grid& Technicians() { return *window_->Find<ui::Grid>(QStringLiteral("服务人员高级表格")); }
  // A click on the technician's penalty cell, then the typed keys.
  void TypePenalty(int row, const std::string& typed) {
    ui::Grid& grid = Technicians();
    const QModelIndex index = grid.model()->index(row - grid.TitleRows(), kPenaltyColumn);
    display_->Click(grid.viewport(), grid.visualRect(index).center());
    ASSERT_EQ(grid.CurrentRow(), row);
    ASSERT_EQ(grid.CurrentColumn(), kPenaltyColumn);
    display_->Type(typed);
  }
  std::string Value(const std::string& sql) { return session_->data_service().SelectRow(sql).Get("v"); }

  QPointer<ComplaintWindow> window_;
};

TEST_F(ComplaintKeysTest, TypedPenaltiesAreStoredHoweverTheLastCellIsLeft) {
  const struct {
    const char* how;
    const char* leaving;  // typed after the last penalty, before "保存" is clicked
  } cases[] = {{"Enter", "\n"}, {"Tab", "\t"}, {"a click on the button", ""}};
  for (const auto& c : cases) {
    ComplaintWindow& window = OpenNewComplaint();
    ASSERT_EQ(Technicians().RowCount(), 4);
    ChooseAcceptorAndCategory();
    auto* cause = window.Find<QLineEdit>(QStringLiteral("产生原因编辑框"));
    display_->Click(cause);
    display_->Type("Rude");
    EXPECT_EQ(cause->text(), QStringLiteral("Rude")) << c.how;

    TypePenalty(1, "50\n");
    TypePenalty(3, std::string("30") + c.leaving);
    const std::string before = Value("select count(*) as v from ts");
    const std::string id = ClickSave();
    EXPECT_EQ(Value("select count(*) as v from ts"), std::to_string(std::stoi(before) + 1)) << c.how;
    EXPECT_EQ(Value("select concat_ws('|', CHYGID, CHMX, CHHJ, CSYY) as v from ts where ID = " + id),
              "31 32 33 |50  30 |80|Rude")
        << c.how;
    const std::string fines =
        "select group_concat(concat(YGID + 0, ':', format(JE, 2)) order by YGID) as v "
        "from ygjlcf where TYPE = '2' and DJID = '" +
        id + "'";
    EXPECT_EQ(Value(fines), "31:-50.00,33:-30.00") << c.how;
  }
}

TEST_F(ComplaintKeysTest, TheDateBoxesTakeDigitsInPlaceRefuseDeletingAndLetTabMoveOn) {
  ComplaintWindow& window = OpenNewComplaint();
  ChooseAcceptorAndCategory();
  auto* pages = window.Find<QTabWidget>(QStringLiteral("高级选择夹1"));
  const struct {
    const char* box;
    int page;  // of the tabs below, where the box sits; -1: above them
    const char* typed;
    const char* shown;
  } boxes[] = {{"受理日期编辑框", -1, "202612180905", "2026-12-18 09:05"},
               {"处理日期编辑框", 1, "202612191400", "2026-12-19 14:00"}};
  // Tab steps on into a list, which drops down: Escape closes it.
  const auto close_list = [&window] {
    for (auto* combo : window.findChildren<QComboBox*>()) {
      if (combo->view()->isVisible()) display_->PressKey("Escape");
    }
  };
  for (const auto& b : boxes) {
    close_list();
    if (b.page >= 0) display_->Click(pages->tabBar(), pages->tabBar()->tabRect(b.page).center());
    auto* box = window.Find<QLineEdit>(QString::fromUtf8(b.box));
    ASSERT_TRUE(box->isVisible()) << b.box;
    TypeDateAndLeave(*display_, *box, b.typed, b.shown);
  }
  close_list();
  const std::string id = ClickSave();
  EXPECT_EQ(Value("select concat_ws('|', RQ, CLRQ) as v from ts where ID = " + id),
            "2026-12-18 09:05|2026-12-19 14:00");
}

}  // namespace
}  // namespace vz
