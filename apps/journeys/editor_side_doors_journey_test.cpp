// An operator without the right to edit partners or to write follow-up visits, in the work-order
// editor of a finished order on a real display: a click on 客户编辑 and on 客户回访 is refused with the
// rights message, no editor opens, and the customer's phone and the order's stored visit read as
// before.
#include "apps/journeys/journey_display.h"
#include "client/shell/desk_session.h"
#include "client/shell/document_router.h"
#include "client/shell/main_window.h"
#include "client/shell/permission.h"
#include "client/workorders/work_order_window.h"
#include "platform/ui/testing/ui_testing.h"

namespace vz {
namespace {

using testing_support::XDisplay;

class EditorSideDoorsJourney : public testing_support::JourneyTest {
 protected:
  static void SetUpTestSuite() {
    JourneyTest::SetUpTestSuite();
    SeedCompanyDatabase({
        "insert into khsj (ID, BH, MC, GDDH, LXDZ, XS, LBBM, YE) values (7601, 'K7601', 'Sun Qi', "
        "'13900007601', 'East Road 1', '假', '', 0)",
        // A finished repair order of that customer, visited once.
        "insert into wxsj (ID, KID, BH, NO, ZH, SH, KHXM, DWID, GDDH, HHZT, BX, RQ, WGRQ, HFSJ, HFJG) values "
        "(7610, '1', 'WX-7610', 7610, '0', '1', 'Sun Qi', '7601', '13900007601', '已完工', '保内', now(), "
        "now(), '2026-01-02 10:00', '满意')",
        "insert into hfxx (ID, isgroup, nodeid, BH, MC, JE, XS) values (7620, 0, '7.7620', 'Q7620', '态度', "
        "1, '假')",
        "insert into hfmx (DJID, HFID, RQ) values ('7610', '7620', '2026-01-02')",
    });
  }

  // What the operator's clicks could have changed: the customer's phones and the order's visit.
  static std::string StoredCustomerAndVisit() {
    return Stored("select concat_ws('|', k.GDDH, w.GDDH, w.HFJG, w.HFSJ, "
                  "(select group_concat(HFID) from hfmx where DJID='7610')) from khsj k, wxsj w "
                  "where k.ID=7601 and w.ID=7610");
  }
};

TEST_F(EditorSideDoorsJourney, WithoutTheRightsTheEditorsCustomerEditAndVisitAreRefusedAndStoreNothing) {
  const std::string before = StoredCustomerAndVisit();
  ASSERT_TRUE(before.starts_with("13900007601|13900007601|满意|2026-01-02") && before.ends_with("|7620"))
      << before;
  // Every right but the partner list's and the follow-up visits'.
  session_->current_staff.SetID(9);
  session_->current_staff.Set("QX", "#0000=1#90010=0#90011=0#21017=0#21024=0#5181=0#2131=0#");

  OpenDocumentByKind("1", "7610", 0);
  auto* editor = dynamic_cast<WorkOrderWindow*>(OpenWorkOrderEditor());
  ASSERT_NE(editor, nullptr);
  Present(Main());
  for (const char* button : {"khbj", "khhf"}) {
    SCOPED_TRACE(button);
    dialogs.Message(ui::kAnswerOk, QString::fromUtf8(kNoPermissionText.data(), kNoPermissionText.size()));
    ClickCommandButton(*editor, QString::fromUtf8(button));
    EXPECT_TRUE(XDisplay::WaitUntil([&] { return dialogs.Pending() == 0; })) << "no refusal came";
    dialogs.ExpectAllAsked();
  }
  EXPECT_EQ(StoredCustomerAndVisit(), before);
}

}  // namespace
}  // namespace vz
