// The clipboard capture window offscreen, against the built host and a fresh company database: texts
// put on the offscreen platform's clipboard go into the mapped rows, "确定" stores the mapping and fills
// the open work order's head, and the failures of the mapping's requests.
#include "client/workorders/clipboard_capture_window.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>

#include "client/documents/layout_text.h"
#include "client/documents/table_gateway.h"
#include "client/forms/field_panel.h"
#include "client/shell/document_router.h"
#include "client/shell/module_registry.h"
#include "client/shell/testing/desk_host.h"
#include "client/workorders/work_order_window.h"
#include "common/ini_file.h"
#include "common/text.h"
#include "platform/ui/grid.h"
#include "platform/ui/testing/window_test_fixture.h"

namespace vz {
namespace {

using ui::FireTimer;

// Drives the real capture window and a real work order editor against the test host's database. A
// test usually puts its sysinfo rows in with Sql, opens the window, feeds texts through Copy and
// clicks a button by its object name. It then checks the grid, the stored row and the editor's
// head. Both windows are held by QPointer because a confirm, a Destroy or the end of the main
// window can delete them in mid-test.
class ClipboardCaptureTest : public testing_support::DeskHostTest<ui::WindowTest> {
 protected:
  void SetUp() override {
    DeskHostTest::SetUp();
    // A fatal assertion inside the base SetUp only returns from that function, so the failure has
    // to be asked for here before its results are used.
    if (HasFatalFailure()) return;
    // The database outlives a single test. A mapping or layout row left by an earlier one would
    // change the rows and captions that the tests expect.
    ASSERT_TRUE(Sql("delete from sysinfo where BH in ('watch_clipboard', 'wxsj')"));
    LogInAsAdministrator();
    if (HasFatalFailure()) return;
    RegisterWorkOrderWindows();
    // Work order state is shared by the whole process; it is reset before the editor opens, so
    // that nothing carries over from the test before.
    WorkOrderGlobals() = WorkOrderState();
    OpenDocumentByKind("1", "", 0);
    editor_ = dynamic_cast<WorkOrderWindow*>(OpenWorkOrderEditor());
    ASSERT_NE(editor_, nullptr);
  }

  void TearDown() override {
    // A host set by a test is a local of its body and is already gone here, so the pointer is
    // cleared before any window is destroyed.
    SetModuleHost(nullptr);
    // The capture window's OnDestroy writes its position through Session(), so the windows go
    // before the base fixture is taken down.
    if (capture_) capture_->Destroy();
    if (editor_) editor_->Destroy();
    DeskHostTest::TearDown();
  }

  // Opens a connection of its own for each call, apart from the session's client. That lets it
  // play another desk, and it does not depend on the session still being connected.
  bool Sql(const std::string& sql) {
    MysqlConnection db;
    return host_->Connect(db) && db.Execute(sql);
  }
  Row StoredMappingRow() {
    return session_->data_service().SelectRow("select ID, SZ, MC from sysinfo where BH='watch_clipboard'");
  }
  // SelectRow hands back a single row, so a duplicate mapping row would go unnoticed there; the
  // count shows it.
  int StoredMappingRows() {
    return std::stoi(session_->data_service()
                         .SelectRow("select count(*) as n from sysinfo where BH='watch_clipboard'")
                         .Get("n"));
  }

  ClipboardCaptureWindow* OpenCapture() {
    capture_ = OpenClipboardCaptureWindow(*editor_);
    // The grid belongs to the window and is held as a plain pointer, so it has to be looked up
    // again at each opening.
    grid_ = capture_->Find<ui::Grid>(QStringLiteral("高级表格1"));
    return capture_;
  }
  // A text copied in another program, and the next look at the clipboard.
  void Copy(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
    // Firing the timer by hand runs one CaptureClipboard pass at once, with no wait for the
    // polling period.
    ASSERT_TRUE(FireTimer(capture_, QStringLiteral("时钟剪贴板")));
  }
  std::vector<std::string> Column(int column) const {
    std::vector<std::string> texts;
    // Row 0 holds the headings. Column 0 is the caption, 1 the captured text and 2 the hidden key.
    for (int row = 1; row < grid_->RowCount(); ++row) texts.push_back(grid_->Text(row, column).toStdString());
    return texts;
  }
  std::string Head(std::string_view key) {
    FieldPanel& head = editor_->HeadPanel();
    return head.GetFieldValue(head.FindField(key));
  }
  // A row inserted at the top (rows go in at the cursor row) and mapped to the field of that caption
  // ("" leaves it unmapped).
  void InsertMappedRow(const QString& caption) {
    // OnAddRow inserts at max(current row, 1), and captures move the cursor, so it is set back
    // first. As each row lands on top, rows are inserted in the reverse of the order wanted.
    grid_->SetCurrentCell(1, 0);
    ASSERT_TRUE(ui::Click(capture_, QStringLiteral("超级按钮添加行")));
    if (!caption.isEmpty()) {
      // The edit reaches OnFieldChosen, which looks the caption up and writes its key into column
      // 2. Confirm reads that key, not the caption.
      ASSERT_TRUE(ui::EditCell(*grid_, 1, 0, caption)) << caption.toStdString();
    }
  }

  QPointer<WorkOrderWindow> editor_;
  QPointer<ClipboardCaptureWindow> capture_;
  ui::Grid* grid_ = nullptr;
};

TEST_F(ClipboardCaptureTest, CopiesFillTheMappedRowsInOrderUntilTheLastAndEveryCopyIsTakenOffTheClipboard) {
  ASSERT_TRUE(
      Sql("insert into sysinfo (BH, MC, SZ) values ('watch_clipboard', '监视剪贴板', "
          "',GDDH,,YDDH,,LXDZ,')"));
  QGuiApplication::clipboard()->setText(QStringLiteral("copied before"));
  OpenCapture();
  // Three stored keys and the heading row make four.
  ASSERT_EQ(grid_->RowCount(), 4);
  EXPECT_EQ(Column(0), (std::vector<std::string>{"电话1", "电话2", "地址"}));
  EXPECT_EQ(Column(2), (std::vector<std::string>{"GDDH", "YDDH", "LXDZ"}));
  // What was there before the window opened is not captured.
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QString());
  // A tick on an empty clipboard must not use up a row: the first copy below still has to land in
  // row 1.
  ASSERT_TRUE(FireTimer(capture_, QStringLiteral("时钟剪贴板")));
  EXPECT_EQ(Column(1), (std::vector<std::string>{"", "", ""}));

  // The same text twice is captured twice.
  Copy(QStringLiteral("13800000001"));
  EXPECT_EQ(grid_->CurrentRow(), 2);
  Copy(QStringLiteral("13800000001"));
  Copy(QStringLiteral("北京路1号"));
  EXPECT_EQ(Column(1), (std::vector<std::string>{"13800000001", "13800000001", "北京路1号"}));
  // The third copy raises the capture row to 4, past the last row 3, so the cursor is not moved
  // on.
  EXPECT_EQ(grid_->CurrentRow(), 3);
  // A fourth copy has no row: it is dropped, and the clipboard is emptied all the same.
  Copy(QStringLiteral("dropped"));
  EXPECT_EQ(Column(1), (std::vector<std::string>{"13800000001", "13800000001", "北京路1号"}));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QString());
  EXPECT_EQ(grid_->CurrentRow(), 3);
}

TEST_F(ClipboardCaptureTest, APictureOnTheClipboardIsLeftAlone) {
  ASSERT_TRUE(Sql("insert into sysinfo (BH, MC, SZ) values ('watch_clipboard', '监视剪贴板', ',GDDH,')"));
  OpenCapture();
  QImage picture(4, 4, QImage::Format_RGB32);
  picture.fill(Qt::red);
  QGuiApplication::clipboard()->setImage(picture);
  ASSERT_TRUE(FireTimer(capture_, QStringLiteral("时钟剪贴板")));
  // An image gives an empty text, and CaptureClipboard returns before it clears the clipboard.
  EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasImage());
  EXPECT_EQ(capture_->CaptureRow(), 1);
  EXPECT_EQ(grid_->Text(1, 1), QString());
}

TEST_F(ClipboardCaptureTest, UpOnTheFirstRowAndDownOnTheLastRowWrapAround) {
  ASSERT_TRUE(
      Sql("insert into sysinfo (BH, MC, SZ) values ('watch_clipboard', '监视剪贴板', "
          "',GDDH,,YDDH,,LXDZ,')"));
  OpenCapture();
  grid_->SetCurrentCell(1, 1);
  ASSERT_TRUE(ui::Click(capture_, QStringLiteral("超级按钮上")));
  // From row 1 there is no data row above, so the capture goes to LastRow(), which is 4 - 1 = 3.
  EXPECT_EQ(capture_->CaptureRow(), 3);
  Copy(QStringLiteral("into the last row"));
  EXPECT_EQ(grid_->Text(3, 1), QStringLiteral("into the last row"));

  // The copy left the capture row at 4, but the buttons count from the grid's cursor, so the
  // cursor is what the test sets.
  grid_->SetCurrentCell(3, 1);
  ASSERT_TRUE(ui::Click(capture_, QStringLiteral("超级按钮下")));
  EXPECT_EQ(capture_->CaptureRow(), 1);
  Copy(QStringLiteral("into the first row"));
  EXPECT_EQ(grid_->Text(1, 1), QStringLiteral("into the first row"));

  // Inside the grid they step one row.
  grid_->SetCurrentCell(2, 1);
  ASSERT_TRUE(ui::Click(capture_, QStringLiteral("超级按钮下")));
  EXPECT_EQ(capture_->CaptureRow(), 3);
  ASSERT_TRUE(ui::Click(capture_, QStringLiteral("超级按钮上")));
  EXPECT_EQ(capture_->CaptureRow(), 2);
  EXPECT_EQ(grid_->CurrentRow(), 2);
}

TEST_F(ClipboardCaptureTest, ConfirmStoresTheMappedKeysFillsTheHeadAndTheNextOpeningShowsThemAgain) {
  OpenCapture();
  ASSERT_EQ(grid_->RowCount(), 1);  // nothing stored yet
  InsertMappedRow(QStringLiteral("地址"));
  InsertMappedRow(QString());
  InsertMappedRow(QStringLiteral("电话1"));
  ASSERT_EQ(grid_->RowCount(), 4);
  // Inserted as 地址, unmapped, 电话1, the rows stand in the opposite order.
  EXPECT_EQ(Column(2), (std::vector<std::string>{"GDDH", "", "LXDZ"}));
  Copy(QStringLiteral("0571-888"));
  // A row without a key still takes its copy, which keeps the next text in line for 地址. Confirm
  // then skips it, both in the mapping and in the head.
  Copy(QStringLiteral("unmapped text"));
  Copy(QStringLiteral("西湖路2号"));
  ASSERT_TRUE(ui::Click(capture_, QStringLiteral("超级按钮确定")));
  EXPECT_TRUE(capture_.isNull() || capture_->IsFinished());
  EXPECT_EQ(StoredMappingRow().Get("SZ"), ",GDDH,,LXDZ,");
  EXPECT_EQ(StoredMappingRow().Get("MC"), "监视剪贴板");
  EXPECT_EQ(Head("GDDH"), "0571-888");
  EXPECT_EQ(Head("LXDZ"), "西湖路2号");
  // Kept to show further down that a second confirm updates this row instead of inserting another.
  const std::string id = StoredMappingRow().Get("ID");

  // Reopened: the two mapped rows with empty contents; a changed order updates the same row.
  OpenCapture();
  ASSERT_EQ(grid_->RowCount(), 3);
  EXPECT_EQ(Column(2), (std::vector<std::string>{"GDDH", "LXDZ"}));
  EXPECT_EQ(Column(1), (std::vector<std::string>{"", ""}));
  ASSERT_TRUE(ui::EditCell(*grid_, 1, 0, QStringLiteral("电话2")));
  ASSERT_TRUE(ui::Click(capture_, QStringLiteral("超级按钮确定")));
  EXPECT_EQ(StoredMappingRows(), 1);
  EXPECT_EQ(StoredMappingRow().Get("ID"), id);
  EXPECT_EQ(StoredMappingRow().Get("SZ"), ",YDDH,,LXDZ,");
}

// Two desks on the one mapping: a confirm goes over the mapping as its window loaded it, so one another
// desk stored first, changed or deleted meanwhile refuses the confirm naming the setting, stores
// nothing, fills nothing and leaves the mapping as that desk left it.
TEST_F(ClipboardCaptureTest, AMappingAnotherDeskStoredMeanwhileRefusesTheConfirmAndStaysTheirs) {
  struct Case {
    const char* stored;  // before the window opens; nullptr: none
    const char* other;
    const char* kept;  // the stored mapping afterwards ("" none)
    const char* message;
  } cases[] = {
      {nullptr, "insert into sysinfo (BH, MC, SZ) values ('watch_clipboard', '监视剪贴板', ',YDDH,')",
       ",YDDH,", "设置【监视剪贴板】已被他人更改，不能保存！"},
      {",GDDH,", "update sysinfo set SZ=',YDDH,' where BH='watch_clipboard'", ",YDDH,",
       "设置【监视剪贴板】已被他人更改，不能保存！"},
      {",GDDH,", "delete from sysinfo where BH='watch_clipboard'", "",
       "设置【监视剪贴板】已被他人删除，不能保存！"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.other);
    // Each case starts without a row, since the one before may have left the other desk's mapping
    // behind.
    ASSERT_TRUE(Sql("delete from sysinfo where BH='watch_clipboard'"));
    if (c.stored)
      ASSERT_TRUE(
          Sql(std::string("insert into sysinfo (BH, MC, SZ) values ('watch_clipboard', '监视剪贴板', '") +
              c.stored + "')"));
    const std::string address = Head("LXDZ");
    OpenCapture();
    InsertMappedRow(QStringLiteral("地址"));
    Copy(QStringLiteral("东湖路9号"));
    // The order matters: the window has loaded its mapping on opening and has not confirmed yet,
    // so its copy is now out of date.
    ASSERT_TRUE(Sql(c.other));
    dialogs.Message(ui::kAnswerOk, QString::fromUtf8(c.message));
    ASSERT_TRUE(ui::Click(capture_, QStringLiteral("超级按钮确定")));
    EXPECT_EQ(dialogs.Pending(), 0);
    EXPECT_EQ(StoredMappingRow().Get("SZ"), c.kept);
    // At most one row, as the deleted case leaves none; an insert beside the other desk's row
    // would give two.
    EXPECT_LE(StoredMappingRows(), 1);
    EXPECT_EQ(Head("LXDZ"), address) << "nothing filled";
    // A refused confirm returns before Close. Left open, this window would be reused by the next
    // OpenCapture, with the mapping it loaded for this case.
    capture_->Destroy();
  }
  // Opened again, the window stores its mapping over the stored one, and again.
  OpenCapture();
  InsertMappedRow(QStringLiteral("地址"));
  ASSERT_TRUE(ui::Click(capture_, QStringLiteral("超级按钮确定")));
  EXPECT_EQ(StoredMappingRow().Get("SZ"), ",LXDZ,");
  OpenCapture();
  InsertMappedRow(QStringLiteral("电话1"));
  ASSERT_TRUE(ui::Click(capture_, QStringLiteral("超级按钮确定")));
  EXPECT_EQ(StoredMappingRow().Get("SZ"), ",GDDH,,LXDZ,");
}

TEST_F(ClipboardCaptureTest, ConfirmWithoutAMappedRowKeepsTheStoredMappingAndFillsNothing) {
  ASSERT_TRUE(Sql("insert into sysinfo (BH, MC, SZ) values ('watch_clipboard', '监视剪贴板', ',GDDH,')"));
  OpenCapture();
  const std::string phone = Head("GDDH");
  Copy(QStringLiteral("not stored"));
  // OnDeleteRow removes the row under the cursor, so the cursor is put on the only data row.
  grid_->SetCurrentCell(1, 0);
  ASSERT_TRUE(ui::Click(capture_, QStringLiteral("超级按钮删除")));
  ASSERT_EQ(grid_->RowCount(), 1);
  ASSERT_TRUE(ui::Click(capture_, QStringLiteral("超级按钮确定")));
  EXPECT_TRUE(capture_.isNull() || capture_->IsFinished());
  // With no keys collected, OnConfirm skips Store altogether, so an emptied grid does not wipe the
  // stored order.
  EXPECT_EQ(StoredMappingRow().Get("SZ"), ",GDDH,");
  EXPECT_EQ(Head("GDDH"), phone);
}

TEST_F(ClipboardCaptureTest, TheCustomerNameFillsTheCustomerFieldWithoutItsIdAndTheLaterRowWins) {
  // A company layout whose head lists the customer name beside the customer field.
  const std::string layout = LayoutTexts(GetTableGateway(), {}).GetLayoutText("wxsj");
  const std::size_t head = layout.find("DWID");
  ASSERT_NE(head, std::string::npos) << layout;
  // Keys in the layout may be quoted or bare. The character before DWID tells which, and the new
  // entry is written the same way in front of it, giving KHXM:{...},DWID:{...} in the bare form.
  const std::string quote = layout[head - 1] == '"' ? "\"" : "";
  std::string with_name = layout;
  with_name.insert(head - quote.size(), quote + "KHXM" + quote + ":{" + quote + "c" + quote +
                                            ":\"客户姓名\"," + quote + "w" + quote + ":0},");
  ASSERT_TRUE(
      Sql("insert into sysinfo (BH, MC, SZ) values ('wxsj', '', '" + EscapeSqlText(with_name) + "')"));
  ASSERT_TRUE(Sql("insert into sysinfo (BH, MC, SZ) values ('watch_clipboard', '监视剪贴板', ',KHXM,')"));
  const std::string customer_id = editor_->HeadPanel().GetFieldData(editor_->HeadPanel().FindField("DWID"));

  OpenCapture();
  ASSERT_EQ(Column(2), (std::vector<std::string>{"KHXM"}));
  EXPECT_TRUE(grid_->ColumnItems(0).contains(QStringLiteral("客户姓名")));
  Copy(QStringLiteral("张三"));
  ASSERT_TRUE(ui::Click(capture_, QStringLiteral("超级按钮确定")));
  EXPECT_EQ(Head("DWID"), "张三");
  // Only the shown text is replaced; the field's hidden data, the customer ID, must stay as it
  // was.
  EXPECT_EQ(editor_->HeadPanel().GetFieldData(editor_->HeadPanel().FindField("DWID")), customer_id);

  // With the customer field mapped before the name, the name's text, the later one, wins.
  OpenCapture();
  // Both rows write to DWID, and FillWorkOrder goes through them from the top, so the KHXM row
  // below overwrites this one.
  InsertMappedRow(QStringLiteral("客户名称"));
  Copy(QStringLiteral("某某公司"));
  Copy(QStringLiteral("李四"));
  ASSERT_TRUE(ui::Click(capture_, QStringLiteral("超级按钮确定")));
  EXPECT_EQ(StoredMappingRow().Get("SZ"), ",DWID,,KHXM,");
  EXPECT_EQ(Head("DWID"), "李四");
  ASSERT_TRUE(Sql("delete from sysinfo where BH='wxsj'"));
}

TEST_F(ClipboardCaptureTest, ConfirmAfterTheEditorClosedStoresTheMappingAndFillsNothing) {
  OpenCapture();
  InsertMappedRow(QStringLiteral("电话1"));
  Copy(QStringLiteral("13900000000"));
  editor_->Destroy();
  // No event loop runs here, so pending deferred deletions are delivered by hand; the capture
  // window then confirms with its target gone.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_TRUE(ui::Click(capture_, QStringLiteral("超级按钮确定")));
  EXPECT_TRUE(capture_.isNull() || capture_->IsFinished());
  EXPECT_EQ(StoredMappingRow().Get("SZ"), ",GDDH,");
}

// Stands for the main window: it owns the module windows.
class MainWindowStandIn : public ModuleHost {
 public:
  bool ActivateModuleTab(std::string_view) override { return false; }
  void OpenModuleTab(std::string_view, ui::Window* window) override { window->Show(); }
  QWidget* ModuleOwner() override { return main.get(); }

  // Held by pointer so that a test can destroy the main window while the host itself lives on.
  std::unique_ptr<QWidget> main = std::make_unique<QWidget>();
};

TEST_F(ClipboardCaptureTest, ConfirmBringsTheMinimisedMainWindowBackAndTheCaptureEndsWithTheMainWindow) {
  MainWindowStandIn host;
  // The host has to be set before the window opens, because the link to the main window's
  // destruction is made at opening.
  SetModuleHost(&host);
  host.main->showMinimized();
  OpenCapture();
  ASSERT_TRUE(ui::Click(capture_, QStringLiteral("超级按钮确定")));
  EXPECT_FALSE(host.main->isMinimized());

  OpenCapture();
  ASSERT_FALSE(capture_.isNull());
  host.main.reset();
  EXPECT_TRUE(capture_.isNull() || capture_->IsFinished());
}

TEST_F(ClipboardCaptureTest, OpeningAgainRaisesTheOpenWindowForTheNewTarget) {
  ClipboardCaptureWindow* first = OpenCapture();
  EXPECT_EQ(OpenCapture(), first);
}

TEST_F(ClipboardCaptureTest, AStoredPositionIsAppliedOnlyWhenTheWindowStaysOnTheScreen) {
  const IniFile ini(Session().sys_ini_path().string());
  ASSERT_TRUE(ini.Write("录制窗口", "左边", "5000"));
  ASSERT_TRUE(ini.Write("录制窗口", "顶边", "30"));
  OpenCapture();
  // Each side is checked by itself: 5000 fails against the screen width less the window's width,
  // while 30 is still applied to the top.
  EXPECT_NE(capture_->x(), 5000);
  EXPECT_EQ(capture_->y(), 30);
  capture_->move(40, 50);
  ASSERT_TRUE(capture_->Close());
  EXPECT_EQ(ini.Read("录制窗口", "左边"), "40");
  EXPECT_EQ(ini.Read("录制窗口", "顶边"), "50");
  OpenCapture();
  EXPECT_EQ(capture_->pos(), QPoint(40, 50));
}

TEST_F(ClipboardCaptureTest, FailedMappingRequestsShowTheirErrorAndNeverFillTheOrder) {
  ASSERT_TRUE(Sql("insert into sysinfo (BH, MC, SZ) values ('watch_clipboard', '监视剪贴板', ',GDDH,')"));
  // The mapping cannot be stored: the message, the window stays open, nothing filled.
  OpenCapture();
  const std::string phone = Head("GDDH");
  Copy(QStringLiteral("13700000000"));
  // Cut only after the window has loaded its mapping, so that it is the storing that fails. The
  // connection stays down for the second half too.
  session_->data_client().Disconnect();
  dialogs.Message(ui::kAnswerOk, QStringLiteral("服务器未连接"));
  ASSERT_TRUE(ui::Click(capture_, QStringLiteral("超级按钮确定")));
  EXPECT_EQ(dialogs.Pending(), 0);
  ASSERT_FALSE(capture_.isNull());
  EXPECT_FALSE(capture_->IsFinished());
  EXPECT_EQ(Head("GDDH"), phone);
  capture_->Destroy();

  // The mapping cannot be read (nor the layout before it): the message, "确定" disabled, capturing
  // goes on.
  dialogs.Message(ui::kAnswerOk, QStringLiteral("wxsj"));
  // Messages are queued in the order OnCreate asks: first the layout, then the mapping.
  dialogs.Message(ui::kAnswerOk, QStringLiteral("服务器未连接"));
  OpenCapture();
  EXPECT_EQ(dialogs.Pending(), 0);
  // After a failed read the window holds no row ID, which Store would take as nothing stored yet,
  // so confirming is blocked.
  EXPECT_FALSE(capture_->Find<QPushButton>(QStringLiteral("超级按钮确定"))->isEnabled());
  InsertMappedRow(QString());
  Copy(QStringLiteral("still captured"));
  EXPECT_EQ(grid_->Text(1, 1), QStringLiteral("still captured"));
}

TEST_F(ClipboardCaptureTest, TheMappingIsStoredAsTextEvenWithAQuoteInAKey) {
  ClipboardMappingStore store(GetTableGateway());
  // An empty StoredMapping has no ID and takes the insert path. The quote and the single backslash
  // are both special inside an SQL literal and must come back unchanged.
  ASSERT_EQ(store.Store(StoredMapping(), ",A'B,,C\\D,"), "");
  StoredMapping stored = store.Load();
  EXPECT_EQ(stored.text, ",A'B,,C\\D,");
  ASSERT_EQ(store.Store(stored, ",X',"), "");
  EXPECT_EQ(store.Load().text, ",X',");
  EXPECT_EQ(StoredMappingRows(), 1);
}

}  // namespace
}  // namespace vz
