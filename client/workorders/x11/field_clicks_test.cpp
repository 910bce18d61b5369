// The field panels of the work-order editor and a goods document on a real X server (Xvfb), driven by
// clicks and keys through XTEST as an operator's mouse and keyboard drive them: each field's editor
// starts from that field's own value, whatever order the press, release, enter, leave and focus events
// arrive in, and a date cell takes overwrite typing.
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QStringList>

#include "client/forms/field_panel.h"
#include "client/shell/document_router.h"
#include "client/shell/module_registry.h"
#include "client/shell/testing/desk_host.h"
#include "client/stock/goods_document_controller.h"
#include "client/stock/goods_document_window.h"
#include "client/stock/stock_windows.h"
#include "client/workorders/work_order_window.h"
#include "client/workorders/x11/field_cell_click.h"
#include "platform/ui/canvas.h"
#include "platform/ui/testing/window_test_fixture.h"
#include "platform/ui/testing/x11/x_display.h"

namespace vz {
namespace {

using testing_support::XDisplay;

class FieldClicksTest : public testing_support::DeskHostTest<ui::WindowTest> {
 protected:
  static void SetUpTestSuite() {
    // The host first: it must not inherit the display (it would run its console on it).
    DeskHostTest::SetUpTestSuite();
    // Before the application exists: it connects to the display it finds at its start.
    display_ = new XDisplay();
    SeedCompanyDatabase({"insert into kfsj (ID, BH, MC, SX1, SX2) values (7001, 'K01', '主仓', '0', '0')"});
  }

  void SetUp() override {
    ASSERT_EQ(display_->problem(), "");
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    DeskHostTest::SetUp();
    if (HasFatalFailure()) return;
    LogInAsAdministrator();
    if (HasFatalFailure()) return;
    RegisterWorkOrderWindows();
    RegisterStockWindows();
    WorkOrderGlobals() = WorkOrderState();
    SetWindowParam("g_workOrderIntakeParam", "");
    SetWindowParam(kGoodsPrefillParam, "");
  }

  void TearDown() override {
    if (ui::Window* editor = OpenWorkOrderEditor()) editor->Destroy();
    if (goods_) goods_->Destroy();
    DeskHostTest::TearDown();
  }

  // The window on the screen, exposed and holding the keyboard.
  static void Present(QWidget& window) {
    ASSERT_TRUE(XDisplay::Present(window)) << "the window never became active on the display";
  }

  static void ClickField(FieldPanel& panel, std::string_view key) {
    testing_support::ClickFieldCell(*display_, panel, key);
  }

  // A new work order in the editor, on the screen.
  static WorkOrderWindow* OpenNewOrder() {
    OpenDocumentByKind("1", "", 0);
    auto* window = dynamic_cast<WorkOrderWindow*>(OpenWorkOrderEditor());
    if (window) Present(*window);
    return ::testing::Test::HasFatalFailure() ? nullptr : window;
  }

  static std::string Field(FieldPanel& panel, std::string_view key) {
    return panel.GetFieldValue(panel.FindField(key));
  }

  static XDisplay* display_;
  QPointer<GoodsDocumentWindow> goods_;
};

XDisplay* FieldClicksTest::display_ = nullptr;

TEST_F(FieldClicksTest, EachEditorOfTheWorkOrderHeadStartsFromItsOwnField) {
  WorkOrderWindow* window = OpenNewOrder();
  ASSERT_NE(window, nullptr);
  FieldPanel& head = window->HeadPanel();
  QLineEdit* editor = head.EditBox();

  ClickField(head, "DWID");
  display_->Type("Wang Wu\n");
  const std::pair<const char*, const char*> typed[] = {{"GDDH", "13900002222"}, {"JH1", "a1"}, {"JH2", "b2"}};
  for (const auto& [key, text] : typed) {
    ClickField(head, key);
    EXPECT_EQ(editor->text().toStdString(), "") << key;
    display_->Type(text);
  }
  ClickField(head, "YDDH");
  EXPECT_EQ(Field(head, "DWID"), "Wang Wu");
  for (const auto& [key, text] : typed) EXPECT_EQ(Field(head, key), text) << key;
}

TEST_F(FieldClicksTest, ADateCellShowsItsValueAndTakesDigitsOverwritingInPlace) {
  WorkOrderWindow* window = OpenNewOrder();
  ASSERT_NE(window, nullptr);
  FieldPanel& head = window->HeadPanel();
  QLineEdit* editor = head.EditBox();
  const std::string before = Field(head, "YYRQ");

  ClickField(head, "YYRQ");
  EXPECT_EQ(editor->text().toStdString(), before) << "the cell's own value";
  // A second click in the editor puts the caret where the digits go.
  display_->Click(editor, QPoint(2, editor->height() / 2));
  display_->Type("-");
  EXPECT_EQ(editor->text().toStdString(), before) << "a minus is refused";
  display_->Type("202612201030");
  EXPECT_EQ(editor->text().toStdString(), "2026-12-20 10:30");
  ClickField(head, "JH1");
  EXPECT_EQ(Field(head, "YYRQ"), "2026-12-20 10:30");
}

TEST_F(FieldClicksTest, EachEditorOfTheGoodsDocumentHeadStartsFromItsOwnField) {
  SetWindowParam(kGoodsKindParam, "2");
  SetWindowParam(kGoodsIdParam, "");
  goods_ = new GoodsDocumentWindow();
  goods_->Show();
  ASSERT_TRUE(goods_ && !goods_->IsFinished());
  Present(*goods_);
  if (HasFatalFailure()) return;
  FieldPanel& head = goods_->HeadPanel();
  QLineEdit* editor = head.EditBox();

  const std::pair<const char*, const char*> typed[] = {{"GDDH", "111"}, {"YDDH", "222"}, {"LXDZ", "abc"}};
  for (const auto& [key, text] : typed) {
    ClickField(head, key);
    EXPECT_EQ(editor->text().toStdString(), "") << key;
    display_->Type(text);
  }
  ClickField(head, "GDDH");
  EXPECT_EQ(editor->text().toStdString(), "111");
  for (const auto& [key, text] : typed) EXPECT_EQ(Field(head, key), text) << key;
}

}  // namespace
}  // namespace vz
