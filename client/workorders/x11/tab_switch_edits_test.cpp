// What an operator typed into the work-order editor on a real X server (Xvfb) survives the editor's tab
// going to the back and coming to the front again after the editor wrote to the order itself (the
// customer edit, a print that saves first): the editor's own writes are not taken for changes made
// elsewhere, and typed edits are never loaded over. The next save stores them beside the own write.
#include <QLineEdit>

#include <functional>
#include <string>

#include "client/forms/field_panel.h"
#include "client/shell/drop_down_popup_window.h"
#include "client/reports/document_printing.h"
#include "client/workorders/work_order_tools.h"
#include "client/workorders/work_order_window.h"
#include "client/workorders/x11/field_cell_click.h"
#include "client/workorders/x11/work_order_display.h"
#include "common/ini_file.h"
#include "platform/ui/controls.h"
#include "platform/ui/window.h"
#include "server/mysql/mysql_connection.h"

namespace vz {
namespace {

using testing_support::ClickFieldCell;
using testing_support::XDisplay;

class TabSwitchEditsTest : public testing_support::WorkOrderDisplayTest {
 protected:
  static void SetUpTestSuite() {
    WorkOrderDisplayTest::SetUpTestSuite();
    SeedCompanyDatabase(
        {"insert into khsj (ID, MC, LBBM, GDDH, LXR) values (702, 'Zhao Liu', '1', '13800000002', 'Zhao')",
         "insert into dylb (ID, MC, KID, LBBM, BBWB) values (61, 'repair sheet', '1', '110', "
         "'<?xml version=\"1.0\" encoding=\"GBK\"?><root><table pagesetup=\"{paper:''2''};\"><body>"
         "<tr class=\"firstrow\"><td style=\"WIDTH : 1000mm\"> </td></tr><tr style=\"HEIGHT : 80mm\"><td> "
         "%单号_wxsj.BH%</td></tr></body></table></root>')"});
  }

  static bool Sql(const std::string& sql) {
    MysqlConnection db;
    return host_->Connect(db) && db.Execute(sql);
  }
  Row Stored(const std::string& id) {
    return session_->data_service().SelectRow("select GZYY, WXCS, KHXM, YZBM from wxsj where ID = " + id);
  }

  WorkOrderWindow* OpenOrder(const std::string& id) {
    EXPECT_TRUE(
        Sql("insert into wxsj (ID, KID, BH, NO, ZH, SH, DWID, KHXM, RQ, HHZT, BX, GZYY, WXCS) values (" + id +
            ", '1', 'WX" + id +
            "', 1, '0', '1', '702', 'Zhao Liu', '2026-12-01 09:00', '在修', '保外', 'old cause', "
            "'old measure')"));
    OpenDocumentByKind("1", id, 0);
    auto* window = dynamic_cast<WorkOrderWindow*>(OpenWorkOrderEditor());
    EXPECT_NE(window, nullptr);
    if (window) EXPECT_TRUE(XDisplay::Present(*window)) << "the editor never became active on the display";
    return window;
  }

  // A click on the visible toolbar button of the command, as the operator's mouse makes it.
  static void ClickTool(WorkOrderWindow& window, const char* command) {
    for (auto* button : window.findChildren<ui::Button*>()) {
      if (ui::Tag(button) == QLatin1String(command) && button->isVisible()) {
        display_->Click(button);
        return;
      }
    }
    ADD_FAILURE() << "no visible button " << command;
  }

  // A text typed in place of a field's own value, then the field left with Tab.
  static void TypeIntoField(FieldPanel& panel, std::string_view key, const std::string& text) {
    ClickFieldCell(*display_, panel, key);
    QLineEdit& box = *panel.EditBox();
    ASSERT_TRUE(box.hasFocus()) << key;
    box.selectAll();
    display_->Type("\b" + text);
    ASSERT_EQ(box.text().toStdString(), text) << key;
    // Tab in a list field first offers the list searched for the typed text; Escape closes it and the
    // next Tab leaves the field. The next field's list, dropped down as the keys arrive, is closed too.
    const auto close_list = [] {
      if (!CurrentDropDownPopup()) return;
      display_->PressKey("Escape");
      ASSERT_TRUE(XDisplay::WaitUntil([] { return CurrentDropDownPopup() == nullptr; }));
    };
    for (int presses = 0; presses < 3 && panel.GetActiveFieldKey() == key; ++presses) {
      close_list();
      display_->Type("\t");
    }
    ASSERT_NE(panel.GetActiveFieldKey(), key) << "Tab does not leave the field";
    close_list();
  }

  // Another tab comes to the front, then the editor's tab again.
  static void SwitchTabsAndBack(WorkOrderWindow& window) {
    window.hide();
    QCoreApplication::processEvents();
    window.show();
    EXPECT_TRUE(XDisplay::WaitUntil([&window] { return window.isVisible(); }))
        << "the editor did not come back";
  }
};

TEST_F(TabSwitchEditsTest, TypedEditsSurviveATabSwitchAfterTheEditorsOwnWrites) {
  const IniFile ini(session_->sys_ini_path().string());
  struct Case {
    const char* what;
    const char* id;
    std::function<void(WorkOrderWindow&)> own_write;  // between the typing and the tab switch
    std::function<void(const Row& stored)> check;
  } cases[] = {
      {"customer edit", "1401",
       [this](WorkOrderWindow& window) {
         dialogs.ModalWindow(QStringLiteral("单位信息编辑"), [](ui::Window& opened) {
           EXPECT_TRUE(Sql("update khsj set MC = 'Zhao Liu Jr', LXR = 'Xiao Zhao' where ID = 702"));
           SetWindowParam("g_partnerEditSavedParam", "1");
           opened.Close();
         });
         ClickTool(window, "khbj");
         EXPECT_TRUE(XDisplay::WaitUntil([this] { return dialogs.Pending() == 0; }));
       },
       [](const Row& stored) {
         EXPECT_EQ(stored.Get("KHXM"), "Zhao Liu Jr") << "the customer edit's write stays";
         EXPECT_EQ(stored.Get("YZBM"), "Xiao Zhao");
       }},
      {"print that saves first", "1402",
       [&ini, this](WorkOrderWindow& window) {
         ASSERT_TRUE(ini.Write(kPrintSaveSection, "01", "真"));
         ASSERT_TRUE(ini.Write(kPrintChoiceSection, "01", "61"));
         dialogs.Preview(false);
         ClickTool(window, "print");
         EXPECT_TRUE(XDisplay::WaitUntil([this] { return dialogs.Pending() == 0; }));
         ASSERT_EQ(Stored("1402").Get("GZYY"), "loose wire") << "the print saved first";
         // Typed on after the print.
         TypeIntoField(window.FootPanel(), "WXCS", "new compressor");
       },
       [](const Row&) {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WorkOrderWindow* window = OpenOrder(c.id);
    ASSERT_NE(window, nullptr);
    FieldPanel& foot = window->FootPanel();
    TypeIntoField(foot, "GZYY", "loose wire");
    if (std::string_view(c.what) == "customer edit") TypeIntoField(foot, "WXCS", "new compressor");
    c.own_write(*window);
    if (HasFatalFailure()) return;

    SwitchTabsAndBack(*window);
    EXPECT_EQ(foot.GetFieldValue(foot.FindField("GZYY")), "loose wire");
    EXPECT_EQ(foot.GetFieldValue(foot.FindField("WXCS")), "new compressor");

    // Another desk's change while the tab holds the typing does not load over it either.
    ASSERT_TRUE(Sql("update wxsj set HFJG = '满意' where ID = " + std::string(c.id)));
    SwitchTabsAndBack(*window);
    EXPECT_EQ(foot.GetFieldValue(foot.FindField("WXCS")), "new compressor");

    ASSERT_TRUE(window->SaveWorkOrder());
    const Row stored = Stored(c.id);
    EXPECT_EQ(stored.Get("GZYY"), "loose wire");
    EXPECT_EQ(stored.Get("WXCS"), "new compressor");
    EXPECT_EQ(session_->data_service()
                  .SelectRow("select HFJG from wxsj where ID = " + std::string(c.id))
                  .Get("HFJG"),
              "满意");
    c.check(stored);
    window->Destroy();
    WorkOrderGlobals() = WorkOrderState();
  }
  ASSERT_TRUE(ini.Write(kPrintSaveSection, "01", ""));
}

}  // namespace
}  // namespace vz
