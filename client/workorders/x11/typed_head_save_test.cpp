// What an operator types into the work-order editor's head and feedback panels on a real X server (Xvfb)
// reaches the stored order when the save button is clicked: left with Tab first, or with the keyboard
// still in the field. Tab alone does not store the edit box into the panel's field (the panel does that
// when a cell is clicked or the pointer leaves it), so the stored row shows whether the save took it.
#include <QLineEdit>

#include <string>

#include "client/forms/field_panel.h"
#include "client/shell/testing/date_box_typing.h"
#include "client/workorders/work_order_window.h"
#include "client/workorders/x11/field_cell_click.h"
#include "client/workorders/x11/work_order_display.h"
#include "platform/ui/controls.h"
#include "platform/ui/window.h"
#include "server/mysql/mysql_connection.h"

namespace vz {
namespace {

using testing_support::ClickFieldCell;
using testing_support::TypeDateAndLeave;
using testing_support::XDisplay;

class TypedHeadSaveTest : public testing_support::WorkOrderDisplayTest {
 protected:
  static void SetUpTestSuite() {
    WorkOrderDisplayTest::SetUpTestSuite();
    SeedCompanyDatabase(
        {"insert into khsj (ID, MC, LBBM, GDDH) values (701, 'Wang Wu', '1', '13800000001')"});
  }

  static bool Sql(const std::string& sql) {
    MysqlConnection db;
    return host_->Connect(db) && db.Execute(sql);
  }
  Row StoredOrder(const std::string& id) {
    return session_->data_service().SelectRow("select BXGZ, YYRQ, JH1, GZYY, WGRQ from wxsj where ID = " +
                                              id);
  }

  // A stored order in the editor, on the screen.
  WorkOrderWindow* OpenOrder(const std::string& id) {
    EXPECT_TRUE(
        Sql("insert into wxsj (ID, KID, BH, NO, ZH, SH, DWID, KHXM, RQ, HHZT, BX, BXGZ, YYRQ, JH1) values (" +
            id + ", '1', 'WX" + id +
            "', 1, '0', '1', '701', 'Wang Wu', '2026-12-01 09:00', '待修', '保外', 'old fault', "
            "'2026-12-02 09:00', 'old serial')"));
    OpenDocumentByKind("1", id, 0);
    auto* window = dynamic_cast<WorkOrderWindow*>(OpenWorkOrderEditor());
    EXPECT_NE(window, nullptr);
    if (window) EXPECT_TRUE(XDisplay::Present(*window)) << "the editor never became active on the display";
    return window;
  }

  // A click on the document toolbar's save button, as the operator's mouse makes it.
  static void ClickSave(WorkOrderWindow& window) {
    ui::Button* save = nullptr;
    for (auto* button : window.Find<QWidget>(QStringLiteral("画板保存"))->findChildren<ui::Button*>()) {
      if (ui::Tag(button) == QStringLiteral("save") && button->isVisible()) save = button;
    }
    ASSERT_NE(save, nullptr) << "no visible save button";
    display_->Click(save);
  }

  // A text typed in place of a field's own value.
  static void TypeIntoField(FieldPanel& panel, std::string_view key, const std::string& text) {
    ClickFieldCell(*display_, panel, key);
    QLineEdit& box = *panel.EditBox();
    ASSERT_TRUE(box.hasFocus()) << key;
    box.selectAll();
    display_->Type("\b" + text);
    ASSERT_EQ(box.text().toStdString(), text) << key;
  }
};

TEST_F(TypedHeadSaveTest, EachFieldLeftWithTabIsStoredByTheNextClickOnSave) {
  WorkOrderWindow* window = OpenOrder("1301");
  ASSERT_NE(window, nullptr);
  const struct {
    bool head;
    const char* key;
    const char* typed;  // a date field's digits
    const char* stored;
  } cases[] = {
      {true, "BXGZ", "no power", "no power"},
      {true, "YYRQ", "202612201030", "2026-12-20 10:30"},
      {false, "GZYY", "loose wire", "loose wire"},
      {false, "WGRQ", "202612211545", "2026-12-21 15:45"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    FieldPanel& panel = c.head ? window->HeadPanel() : window->FootPanel();
    if (panel.GetFieldInputType(panel.FindField(c.key)) == "7") {
      ClickFieldCell(*display_, panel, c.key);
      TypeDateAndLeave(*display_, *panel.EditBox(), c.typed, c.stored);
    } else {
      TypeIntoField(panel, c.key, c.typed);
      display_->Type("\t");
      ASSERT_TRUE(XDisplay::WaitUntil([&] { return panel.GetActiveFieldKey() != c.key; })) << "Tab leaves the field";
    }
    ClickSave(*window);
    const std::string sql_key = c.key;
    EXPECT_TRUE(XDisplay::WaitUntil([&] { return StoredOrder("1301").Get(sql_key) == c.stored; }))
        << "stored " << StoredOrder("1301").Get(sql_key);
  }
  EXPECT_EQ(StoredOrder("1301").Get("JH1"), "old serial") << "a field nobody typed into keeps its value";
}

TEST_F(TypedHeadSaveTest, AFieldStillBeingTypedIntoIsStoredByTheSaveButton) {
  WorkOrderWindow* window = OpenOrder("1302");
  ASSERT_NE(window, nullptr);
  FieldPanel& head = window->HeadPanel();
  TypeIntoField(head, "JH1", "A-17");
  ASSERT_TRUE(head.EditBox()->hasFocus());
  ClickSave(*window);
  ASSERT_TRUE(XDisplay::WaitUntil([&] { return StoredOrder("1302").Get("JH1") != "old serial"; }))
      << "the save stored nothing new";
  EXPECT_EQ(StoredOrder("1302").Get("JH1"), "A-17");
  EXPECT_EQ(StoredOrder("1302").Get("BXGZ"), "old fault");

  // A date typed and saved at once, the keyboard still in it.
  ClickFieldCell(*display_, head, "YYRQ");
  QLineEdit& date = *head.EditBox();
  display_->Click(&date, QPoint(2, date.height() / 2));
  display_->Type("202612231100");
  ASSERT_EQ(date.text().toStdString(), "2026-12-23 11:00");
  ClickSave(*window);
  ASSERT_TRUE(XDisplay::WaitUntil([&] { return StoredOrder("1302").Get("YYRQ") == "2026-12-23 11:00"; }))
      << "stored " << StoredOrder("1302").Get("YYRQ");
}

// Another desk records a visit's result on the open order between the operator's typed saves: each save
// stores what was typed and leaves the other desk's result; once the other desk audits the order, the
// next save is refused and stores nothing.
TEST_F(TypedHeadSaveTest, TypedSavesKeepWhatAnotherDeskStoredAndStopAtItsAudit) {
  WorkOrderWindow* window = OpenOrder("1303");
  ASSERT_NE(window, nullptr);
  FieldPanel& head = window->HeadPanel();
  const auto stored = [this](const char* columns) {
    return session_->data_service().SelectRow(std::string("select ") + columns +
                                              " from wxsj where ID = 1303");
  };

  ASSERT_TRUE(Sql("update wxsj set HFJG = '满意', HFRY = '回访员甲' where ID = 1303"));
  TypeIntoField(head, "JH1", "B-1");
  display_->Type("\t");
  ClickSave(*window);
  ASSERT_TRUE(XDisplay::WaitUntil([&] { return stored("JH1").Get("JH1") == "B-1"; }));
  EXPECT_EQ(stored("HFJG").Get("HFJG"), "满意");
  EXPECT_EQ(stored("HFRY").Get("HFRY"), "回访员甲");

  ASSERT_TRUE(Sql("update wxsj set JDRQ = '2026-12-03 08:00' where ID = 1303"));
  TypeIntoField(head, "BXGZ", "no cooling");
  display_->Type("\t");
  ClickSave(*window);
  ASSERT_TRUE(XDisplay::WaitUntil([&] { return stored("BXGZ").Get("BXGZ") == "no cooling"; }));
  EXPECT_EQ(stored("JH1").Get("JH1"), "B-1");
  EXPECT_EQ(stored("HFJG").Get("HFJG"), "满意");
  EXPECT_EQ(stored("JDRQ").Get("JDRQ"), "2026-12-03 08:00");

  ASSERT_TRUE(Sql("update wxsj set SH = '3', SHYG = '审核员乙' where ID = 1303"));
  TypeIntoField(head, "JH1", "C-2");
  display_->Type("\t");
  dialogs.Message(ui::kAnswerOk, QStringLiteral("当前单据已审核，不能更改！"));
  ClickSave(*window);
  EXPECT_TRUE(XDisplay::WaitUntil([&] { return dialogs.Pending() == 0; })) << "no refusal shown";
  EXPECT_EQ(stored("JH1").Get("JH1"), "B-1");
  EXPECT_EQ(stored("SH").Get("SH"), "3");
  EXPECT_EQ(stored("SHYG").Get("SHYG"), "审核员乙");
}

// A date that cannot be read is refused at every save and stays shown as typed, to be corrected; cleared
// with Ctrl+A and Backspace, the field is empty, the refusal goes and the save stores the order without it.
TEST_F(TypedHeadSaveTest, ARefusedDateStaysAsTypedUntilClearedAndTheClearedFieldSavesEmpty) {
  WorkOrderWindow* window = OpenOrder("1304");
  ASSERT_NE(window, nullptr);
  FieldPanel& head = window->HeadPanel();
  const int field = head.FindField("YYRQ");
  ClickFieldCell(*display_, head, "YYRQ");
  QLineEdit& box = *head.EditBox();
  ASSERT_TRUE(box.hasFocus());
  display_->PressKeyWithControl("a");
  display_->Type("202613450900");
  ASSERT_EQ(box.text().toStdString(), "2026-13-45 09:00");
  display_->Type("\t");
  for (int save = 1; save <= 2; ++save) {
    SCOPED_TRACE(save);
    dialogs.Message(ui::kAnswerOk, QStringLiteral("信息日期格式错误！"));
    ClickSave(*window);
    EXPECT_TRUE(XDisplay::WaitUntil([&] { return dialogs.Pending() == 0; })) << "no refusal shown";
    EXPECT_EQ(head.GetFieldValue(field), "2026-13-45 09:00") << "the field shows what was typed";
  }
  EXPECT_EQ(StoredOrder("1304").Get("YYRQ"), "2026-12-02 09:00");

  ClickFieldCell(*display_, head, "YYRQ");
  display_->Click(&box, QPoint(2, box.height() / 2));
  ASSERT_TRUE(box.hasFocus());
  EXPECT_EQ(box.text().toStdString(), "2026-13-45 09:00") << "the typed date comes back to be corrected";
  display_->PressKeyWithControl("a");
  display_->Type("\b");
  EXPECT_EQ(box.text().toStdString(), "") << "Ctrl+A and Backspace clear the date";
  display_->Type("\t");
  ClickSave(*window);
  ASSERT_TRUE(XDisplay::WaitUntil([&] { return StoredOrder("1304").Get("YYRQ") != "2026-12-02 09:00"; }))
      << "the save with the cleared date stored nothing";
  EXPECT_EQ(StoredOrder("1304").Get("YYRQ"), "");
  // Shown again as stored, as the empty date, which the next save takes without a refusal.
  EXPECT_EQ(head.GetFieldValue(field), "0000-00-00 00:00");
  TypeIntoField(head, "BXGZ", "no power");
  display_->Type("\t");
  ClickSave(*window);
  EXPECT_TRUE(XDisplay::WaitUntil([&] { return StoredOrder("1304").Get("BXGZ") == "no power"; }))
      << "the next save stored nothing";
  EXPECT_EQ(StoredOrder("1304").Get("YYRQ"), "");
}

}  // namespace
}  // namespace vz
