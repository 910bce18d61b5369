// The part-line step confirmation offscreen against the built host and a fresh company database: the
// page and the checks of each step, the remembered purchase choices, the technician's warehouse, the
// line note, and the cancel that every caller must see.
#include "client/stock/goods_process_window.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "client/shell/desk_session.h"
#include "client/shell/lookup_combos.h"
#include "client/shell/module_registry.h"
#include "client/shell/testing/desk_host.h"
#include "client/stock/goods_process_controller.h"
#include "common/ini_file.h"
#include "common/json_object.h"
#include "platform/ui/testing/window_test_fixture.h"

namespace vz {
namespace {

using ui::kAnswerOk;

// Must equal the title set in the window's constructor, by which the scripted dialogs recognise
// the modal window.
const QString kCaption = QStringLiteral("货品物料过程确义");

// Each test scripts its dialogs first and then calls ConfirmGoodsProcess, which blocks until the
// script has closed the window. Pending() at 0 afterwards shows that every expected window and
// message really came up.
class GoodsProcessWindowTest : public testing_support::DeskHostTest<ui::WindowTest> {
 protected:
  static void SetUpTestSuite() {
    DeskHostTest::SetUpTestSuite();
    // With a host that did not start there is no database to seed.
    if (!host_->problem().empty()) return;
    // The rows are chosen to fall on either side of the window's filters. 7101 is an ordinary
    // warehouse, 7102 is for old parts, 7103 has XS '真', and 7104 belongs to technician 951
    // through SXYGID. Account number 100188 matches '1001%'. No wxsj row names 7401 or 7402 as its
    // GDID, so neither order has a purchase warehouse.
    const char* const statements[] = {
        "insert into ygsj (ID, BH, MC) values (951, 'GP1', '王师傅'), (952, 'GP2', '无仓师傅')",
        "insert into kfsj (ID, BH, MC, SX1, SX2, XS) values (7101, 'GK1', '新件仓', '0', '0', '假'), "
        "(7102, 'GK2', '旧件仓', '0', '1', '假'), (7103, 'GK3', '停用仓', '0', '0', '真')",
        "insert into kfsj (ID, BH, MC, SX1, SX2, XS, SXYGID) values (7104, 'GK4', '王师傅库', '1', '0', "
        "'假', "
        "'951')",
        "insert into khsj (ID, BH, MC) values (7201, 'GD1', '配件商')",
        "insert into kjkm (ID, BH, MC, XS) values (7301, '100188', '备用金', '假')",
        // Order 7401 has a technician with a staff warehouse, 7402 one without.
        "insert into wxsj (ID, KID, BH) values (7401, '1', 'GP-7401'), (7402, '1', 'GP-7402')",
        "insert into wxyg (DJID, YGID) values (7401, '951'), (7402, '952')",
        "insert into wxmx (ID, DJID, GDID, KID, PJID, SM) values (7501, 7401, 7401, '1', 1, '旧备注')",
        // A line typed in the editor (its piece left 新件仓) and then lent: the loan gave the save's
        // movement back.
        "insert into wxmx (ID, DJID, GDID, KID, PJID, SL, KFID, KCSL, TDWID) values "
        "(7502, 7401, 7401, '1', 1, -1, 7101, 0, '4')",
    };
    SeedCompanyDatabase({std::begin(statements), std::end(statements)});
  }

  void SetUp() override { SetUpAsAdministrator(); }

  // Builds a request without presets, so the window falls back on the order, the ini file or its
  // lists. A test that needs a preset adds it to the parsed JSON.
  static std::string Request(const std::string& kind, const std::string& order,
                             const std::string& line = "") {
    JsonObject request;
    request.Init();
    request.SetText("KID", kind);
    request.SetText("WXID", order);
    if (!line.empty()) request.SetText("WXMXID", line);
    return request.ToJson();
  }
  // The result of Find is dereferenced unchecked, so the name must be one the constructor gave to
  // a box.
  static QComboBox& Combo(ui::Window& window, const char* name) {
    return *window.Find<QComboBox>(QString::fromUtf8(name));
  }
  // A missing answer fails the test but still returns an object, so the checks that follow run on
  // empty values instead of reading an empty optional.
  static JsonObject Parsed(const std::optional<std::string>& answer) {
    JsonObject json;
    EXPECT_TRUE(answer.has_value());
    if (answer) {
      EXPECT_TRUE(json.Parse(*answer)) << *answer;
    }
    return json;
  }
};

// Runs kind to page to caption as one chain, since the window uses the page number to find both.
// The note step has a page but no state caption, and unknown kinds give page 0.
TEST(GoodsProcessTexts, PagesAndStateCaptions) {
  const struct {
    const char* kind;
    int page;
    const char* status;
  } cases[] = {{"2", 1, "申请(未入库)"}, {"15", 2, "员工借出"},      {"16", 3, "退新"},
               {"37", 4, "退旧"},        {"1", 5, "核销或已用\r\n"}, {"备注", 6, ""}};
  for (const auto& c : cases) {
    EXPECT_EQ(GoodsProcessPage(c.kind), c.page) << c.kind;
    EXPECT_EQ(GoodsProcessStatusText(c.page), c.status) << c.kind;
  }
  EXPECT_EQ(GoodsProcessPage("3"), 0);
  EXPECT_EQ(GoodsProcessPage(""), 0);
  // Page 0 still has a caption: 0 + 1 = 1 picks the first one.
  EXPECT_EQ(GoodsProcessStatusText(0), "未申请");
}

// The window's script does nothing, because the window must go away by itself after the message.
// The request then still holds text, which gives nullopt.
TEST_F(GoodsProcessWindowTest, AnUnknownStepIsRefusedAndReadAsCancel) {
  dialogs.ModalWindow(kCaption, [](ui::Window&) {});
  dialogs.Message(kAnswerOk, QString::fromUtf8(kGoodsProcessBadRequestText.data()));
  EXPECT_EQ(ConfirmGoodsProcess(Request("99", "7401"), "7401"), std::nullopt);
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(GoodsProcessWindowTest, APurchaseChecksItsChoicesInOrderAndRemembersThem) {
  dialogs.ModalWindow(kCaption, [](ui::Window& window) {
    auto& process = static_cast<GoodsProcessWindow&>(window);
    EXPECT_EQ(process.Page(), 1);
    // Both are kept out by kCompanyWarehouses: 停用仓 by its XS, 旧件仓 by its SX2.
    EXPECT_EQ(Combo(window, "组合框1公司库").findText(QStringLiteral("停用仓")), -1);
    EXPECT_EQ(Combo(window, "组合框1公司库").findText(QStringLiteral("旧件仓")), -1);
    // Nothing is chosen yet, so this click meets the warehouse check. Each choice below moves the
    // next click on to the following check, and the fourth click passes.
    ASSERT_TRUE(Click(&window, QStringLiteral("按钮确定")));
    ASSERT_TRUE(Choose(&window, QStringLiteral("组合框1公司库"), QStringLiteral("新件仓")));
    ASSERT_TRUE(Click(&window, QStringLiteral("按钮确定")));
    ASSERT_TRUE(Choose(&window, QStringLiteral("组合框1帐户"), QStringLiteral("备用金")));
    ASSERT_TRUE(Click(&window, QStringLiteral("按钮确定")));
    // The partner box offers no list to choose from, so the partner is put in by ID, as the browse
    // button does with the picker's answer.
    SelectComboItemById(Session().data_service(), "khsj", Combo(window, "组合框1单位"), "7201");
    ASSERT_TRUE(Click(&window, QStringLiteral("按钮确定")));
  });
  // Queued in the order of the window's checks; another order of refusals would not match the
  // script.
  dialogs.Message(kAnswerOk, QStringLiteral("请选择仓库！"))
      .Message(kAnswerOk, QStringLiteral("请选择银行帐户！"))
      .Message(kAnswerOk, QStringLiteral("请选择往来单位信息！"));
  const JsonObject answer = Parsed(ConfirmGoodsProcess(Request("2", "7401"), "7401"));
  EXPECT_EQ(answer.GetValue("KFID"), "7101");
  EXPECT_EQ(answer.GetValue("ZHID"), "7301");
  EXPECT_EQ(answer.GetValue("DWID"), "7201");
  EXPECT_EQ(answer.GetValue("状态文本"), "申请(未入库)");
  EXPECT_EQ(WindowParam(kGoodsProcessRequestParam), "");
  const IniFile ini(Session().sys_ini_path().string());
  // Warehouse and account are remembered as captions and the partner as an ID, matching how each
  // is looked up again.
  EXPECT_EQ(ini.Read(kPurchaseChoicesSection, "KFID"), "新件仓");
  EXPECT_EQ(ini.Read(kPurchaseChoicesSection, "ZHID"), "备用金");
  EXPECT_EQ(ini.Read(kPurchaseChoicesSection, "DWID"), "7201");

  // The next purchase without presets opens with the same choices; OK needs nothing more.
  dialogs.ModalWindow(kCaption, [](ui::Window& window) {
    // These come from the ini file written by the first confirmation, as this request has no
    // presets either.
    EXPECT_EQ(Combo(window, "组合框1公司库").currentText(), QStringLiteral("新件仓"));
    EXPECT_EQ(Combo(window, "组合框1帐户").currentText(), QStringLiteral("备用金"));
    EXPECT_EQ(Combo(window, "组合框1单位").currentText(), QStringLiteral("配件商"));
    ASSERT_TRUE(Click(&window, QStringLiteral("按钮确定")));
  });
  EXPECT_EQ(Parsed(ConfirmGoodsProcess(Request("2", "7401"), "7401")).GetValue("KFID"), "7101");
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(GoodsProcessWindowTest, APresetWarehouseIsShownAloneInItsBox) {
  JsonObject request;
  request.Parse(Request("2", "7401"));
  // 7102 is an old-part warehouse that the purchase list would filter out. Its appearance shows
  // that a preset goes by its ID alone, and the count of 1 that the list was not loaded.
  request.SetText("KFID", "7102");
  dialogs.ModalWindow(kCaption, [](ui::Window& window) {
    EXPECT_EQ(Combo(window, "组合框1公司库").count(), 1);
    EXPECT_EQ(Combo(window, "组合框1公司库").currentText(), QStringLiteral("旧件仓"));
    // Closing without the OK button leaves the request parameter filled, hence nullopt below.
    window.Close();
  });
  EXPECT_EQ(ConfirmGoodsProcess(request.ToJson(), "7401"), std::nullopt);
}

TEST_F(GoodsProcessWindowTest, StaffStepsUseTheTechniciansWarehouseAndAnswerNoPartnerOrAccount) {
  dialogs.ModalWindow(kCaption, [](ui::Window& window) {
    EXPECT_EQ(static_cast<GoodsProcessWindow&>(window).Page(), 2);
    // Order 7401 leads to technician 951 in wxyg and from there to 7104, the warehouse with that
    // SXYGID.
    EXPECT_EQ(Combo(window, "组合框2出库员工库").currentText(), QStringLiteral("王师傅库"));
    // With no preset and no purchase for the order, the lending box holds the company's list and
    // needs a choice.
    ASSERT_TRUE(Choose(&window, QStringLiteral("组合框2出库公司库"), QStringLiteral("新件仓")));
    ASSERT_TRUE(Click(&window, QStringLiteral("按钮确定")));
  });
  const JsonObject loan = Parsed(ConfirmGoodsProcess(Request("15", "7401"), "7401"));
  EXPECT_EQ(loan.GetValue("KFID"), "7101");
  EXPECT_EQ(loan.GetValue("TOKFID"), "7104");
  // The loan page has no partner or account box, and the untouched boxes of the purchase page
  // answer "-1".
  EXPECT_EQ(loan.GetValue("DWID"), "-1");
  EXPECT_EQ(loan.GetValue("ZHID"), "-1");
  EXPECT_EQ(loan.GetValue("状态文本"), "员工借出");

  // A technician without a staff warehouse: the write-off can only be refused.
  dialogs.ModalWindow(kCaption, [](ui::Window& window) {
    // Technician 952 has no warehouse, so the lookup returns its message, which is not an ID, and
    // nothing is selected.
    EXPECT_EQ(Combo(window, "组合框5出库员工库").currentIndex(), -1);
    ASSERT_TRUE(Click(&window, QStringLiteral("按钮确定")));
    // The refused click left the window open, so the script has to cancel it.
    ASSERT_TRUE(Click(&window, QStringLiteral("按钮取消")));
  });
  dialogs.Message(kAnswerOk, QStringLiteral("请选择仓库！"));
  EXPECT_EQ(ConfirmGoodsProcess(Request("1", "7402", "7501"), "7501"), std::nullopt);
  EXPECT_EQ(TechnicianWarehouse(Session().data_service(), "7402"), kNoTechnicianWarehouseText);
  EXPECT_EQ(dialogs.Pending(), 0);
}

// A lent line, typed in the editor before its loan, is written off from the technician's warehouse: the
// loan gave back what the line's save took and left the piece there. A new part lent from stock (the order has no purchase)
// goes back to one of the company's warehouses, which the return offers.
TEST_F(GoodsProcessWindowTest, WriteOffAndReturnOfferTheWarehousesTheStepCanUse) {
  dialogs.ModalWindow(kCaption, [](ui::Window& window) {
    EXPECT_EQ(Combo(window, "组合框5出库员工库").currentText(), QStringLiteral("王师傅库"));
    ASSERT_TRUE(Click(&window, QStringLiteral("按钮确定")));
  });
  // The line itself names 7101 as its KFID; the answer must be the technician's 7104 all the same.
  EXPECT_EQ(Parsed(ConfirmGoodsProcess(Request("1", "7401", "7502"), "7502")).GetValue("KFID"), "7104");

  dialogs.ModalWindow(kCaption, [](ui::Window& window) {
    EXPECT_EQ(static_cast<GoodsProcessWindow&>(window).Page(), 3);
    QComboBox& to = Combo(window, "组合框3入库公司库");
    // Without a purchase the return offers the kCompanyWarehouses list: 7101 is in it, while 7104
    // is left out by its SX1 of '1'.
    EXPECT_GE(to.findText(QStringLiteral("新件仓")), 0);
    EXPECT_LT(to.findText(QStringLiteral("王师傅库")), 0);
    ASSERT_TRUE(Click(&window, QStringLiteral("按钮取消")));
  });
  // The return reads its order from the second argument, which is passed on as
  // kGoodsProcessOrderIdParam.
  EXPECT_EQ(ConfirmGoodsProcess(Request("16", "7401"), "7401"), std::nullopt);
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(GoodsProcessWindowTest, TheNoteIsWrittenOnTheLineAsTypedAndCancelLeavesItAlone) {
  dialogs.ModalWindow(kCaption, [](ui::Window& window) {
    auto* note = window.Find<QLineEdit>(QStringLiteral("编辑框1"));
    EXPECT_EQ(note->text(), QStringLiteral("旧备注"));
    // isVisibleTo looks at the label's own hidden state relative to the window, so the check does
    // not depend on the window being on screen.
    EXPECT_FALSE(window.Find<QLabel>(QStringLiteral("标签1"))->isVisibleTo(&window));
    // The quote and the backslash are characters that SQL and JSON treat specially, so the text
    // tests the escaping on both ways out.
    note->setText(QStringLiteral("换了'压缩机'\\"));
    window.Close();
  });
  EXPECT_EQ(ConfirmGoodsProcess(Request("备注", "7401", "7501"), "7401"), std::nullopt);
  // The typed text was dropped with the window: the database still has the seeded note.
  EXPECT_EQ(Session().data_service().SelectRow("select SM from wxmx where ID = 7501").Get("SM"), "旧备注");

  dialogs.ModalWindow(kCaption, [](ui::Window& window) {
    // The window is opened anew and has read 旧备注 again as the shown note, so the held update finds
    // the row unchanged and goes through.
    window.Find<QLineEdit>(QStringLiteral("编辑框1"))->setText(QStringLiteral("换了'压缩机'\\"));
    ASSERT_TRUE(Click(&window, QStringLiteral("按钮确定")));
  });
  const JsonObject answer = Parsed(ConfirmGoodsProcess(Request("备注", "7401", "7501"), "7401"));
  // Parsing the answer gives back the typed characters, so the quoting into JSON lost nothing.
  EXPECT_EQ(answer.GetValue("BZ"), "换了'压缩机'\\");
  // The stored note is read from the database itself, apart from the answer: both must carry the
  // same text.
  EXPECT_EQ(Session().data_service().SelectRow("select SM from wxmx where ID = 7501").Get("SM"),
            "换了'压缩机'\\");
}

}  // namespace
}  // namespace vz
