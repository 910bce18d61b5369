// The picture window on the offscreen platform against the built host: pictures uploaded from a file
// and from the clipboard land in the list, the picture asked for is shown first, fitted, zoomed and
// rotated; the menu follows the chosen item; delete asks for the right and the operator; exports are
// written in their extension's format and opening stays inside the program.
#include "client/shell/picture_dialog_window.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>

#include <filesystem>
#include <fstream>

#include "client/shell/testing/desk_host.h"
#include "common/text.h"
#include "platform/ui/canvas.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/testing/window_test_fixture.h"

namespace vz {
namespace {

// Read in binary so file signatures compare unchanged; a file that cannot be opened gives an empty
// string.
std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs the window against a desk host signed in as administrator. Dialog answers are queued in
// dialogs before the step that opens the dialog, and a final Pending() of 0 shows that each queued
// one was used up.
class PictureWindowTest : public testing_support::DeskHostTest<ui::WindowTest> {
 protected:
  void SetUp() override { SetUpAsAdministrator(); }
  void TearDown() override {
    // A test may have destroyed its window already. One still open has to go before the base class
    // tears down the session the window works with.
    if (window_ && !window_->IsFinished()) window_->Destroy();
    DeskHostTest::TearDown();
  }
  // A picture file of the size and colour in the desk folder.
  std::string PictureFile(const char* name, QSize size, QColor colour) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    const std::filesystem::path path = folder_.File(name);
    // No format is named, so save() takes it from the name's suffix: "back.jpg" is written as
    // JPEG.
    EXPECT_TRUE(image.save(QString::fromStdString(path.string())));
    return path.string();
  }
  PictureWindow* Open(const std::string& owner, long long to_show = 0) {
    // The window reads the request while it is constructed, so this has to come first. The 3 is
    // the type that Stored() and the direct uploads use as well.
    PictureWindowRequest() = {owner, 3, to_show};
    window_ = new PictureWindow(*session_);
    window_->Show();
    return window_;
  }
  QListWidget& List() { return *window_->Find<QListWidget>(QStringLiteral("超级列表框1")); }
  QStringList Captions() {
    QStringList captions;
    for (int row = 0; row < List().count(); ++row) captions << List().item(row)->text();
    return captions;
  }
  long long Value(int row) { return List().item(row)->data(Qt::UserRole).toLongLong(); }
  void Choose(int row) {
    List().setCurrentRow(row);
    window_->OnItemChosen();
  }
  // The picture IDs of the owner as the host stored them.
  std::string Stored(const std::string& owner) {
    // Ordered by ID, the names come in upload order, each closed by a semicolon, as in
    // "front.png;back.jpg;"; an owner without pictures gives an empty string. Rows count from 1.
    const RowSet rows = session_->data_client().Select("select MC from pic where DJID='" + owner +
                                                       "' and TYPE='3' order by ID");
    std::string captions;
    for (int i = 1; i <= rows.GetCount(); ++i) captions += rows.GetItem(i).Get("MC") + ";";
    return captions;
  }
  QMenu& Menu() { return *window_->Find<QMenu>(QStringLiteral("右键")); }
  bool Enabled(const QString& caption) {
    for (QAction* action : Menu().actions())
      if (action->text() == caption) return action->isEnabled();
    // A caption missing from the menu fails the test here, so the false returned is not taken for
    // a disabled entry.
    ADD_FAILURE() << caption.toStdString();
    return false;
  }
  void RightClick(int row) {
    // The handler expects a position in the list's viewport, which is what visualItemRect() gives.
    // popup() returns at once, so the menu is closed again after its entries have been set.
    window_->OnListRightClick(List().visualItemRect(List().item(row)).center());
    Menu().hide();
  }

  QPointer<PictureWindow> window_;
};

// Each upload adds a row ahead of the adding one, which therefore moves from row 0 to 1 and then
// to 2; the three Choose() calls follow it.
TEST_F(PictureWindowTest, FilesChosenThroughNewAreUploadedAndListedBeforeIt) {
  Open("7101");
  EXPECT_EQ(Captions(), QStringList{QStringLiteral("新增")});
  dialogs.OpenFile(QString::fromStdString(PictureFile("front.png", {40, 30}, Qt::red)));
  Choose(0);
  dialogs.OpenFile(QString::fromStdString(PictureFile("back.jpg", {40, 30}, Qt::blue)));
  Choose(1);
  dialogs.OpenFile(std::nullopt);  // cancelled: nothing is sent
  Choose(2);
  EXPECT_EQ(Captions(), (QStringList{"front.png", "back.jpg", QStringLiteral("新增")}));
  EXPECT_EQ(Stored("7101"), "front.png;back.jpg;");
  EXPECT_GT(Value(0), 0);
  EXPECT_EQ(Value(2), -10);
  EXPECT_EQ(List().item(0)->icon().availableSizes().value(0), QSize(64, 64));

  // Choosing a stored picture shows it in its own size (it fits the frame).
  Choose(1);
  EXPECT_EQ(window_->DisplaySize(), QSize(40, 30));
  EXPECT_EQ(window_->Find<ui::Canvas>(QStringLiteral("画板1"))->size(), QSize(40, 30));
  // JPEG does not keep colours exactly, so the blue is checked within bounds.
  const QColor shown = window_->CurrentPicture().pixelColor(20, 15);
  EXPECT_GT(shown.blue(), 200);
  EXPECT_LT(shown.red(), 60);
  EXPECT_EQ(dialogs.Pending(), 0);
}

// The empty owner stands for a record not yet saved: no file dialog is queued, as the choice has
// to end at the message.
TEST_F(PictureWindowTest, AnOwnerNotSavedListsOnlyNewAndRefusesToAdd) {
  Open("");
  EXPECT_EQ(Captions(), QStringList{QStringLiteral("新增")});
  dialogs.Message(ui::kAnswerOk, QStringLiteral("请先保存数据！"));
  Choose(0);
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(PictureWindowTest, ThePictureAskedForIsShownFirstFittedZoomedAndRotated) {
  DataClient& client = session_->data_client();
  // Wider than the frame, which is 700 pixels at a window width of 900, so that fitting has to
  // shrink it.
  QImage big(1600, 1200, QImage::Format_RGB32);
  big.fill(Qt::green);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  big.save(&buffer, "PNG");
  client.UploadFile(ReadAll(PictureFile("small.png", {400, 300}, Qt::red)), "small.png", "7102", "3");
  client.UploadFile(png.toStdString(), "big.png", "7102", "3");
  ASSERT_EQ(client.GetLastError(), "");
  // The big picture was uploaded last, so the highest ID is its own, and its row follows
  // small.png.
  const long long big_id = LeadingInteger(client.SelectFirst("select max(ID) as id from pic").Get("id"));

  Open("7102", big_id);
  EXPECT_EQ(PictureWindowRequest().to_show, 0);
  EXPECT_EQ(List().currentRow(), 1);
  const QSize frame = window_->Find<QFrame>(QStringLiteral("外形框1"))->size();
  // Without this the size check below could pass with no fitting done.
  ASSERT_LT(frame.width(), 1600);
  EXPECT_EQ(window_->DisplaySize(), FitPictureSize({1600, 1200}, frame));
  EXPECT_EQ(window_->CurrentPicture().size(), QSize(1600, 1200));

  Choose(0);
  EXPECT_EQ(window_->DisplaySize(), QSize(400, 300));
  // One wheel step changes each side by 30 pixels, so three steps give 400 + 90 by 300 + 90.
  window_->OnWheel(3);
  EXPECT_EQ(window_->DisplaySize(), QSize(490, 390));
  // Back to 400 x 300 before turning, so the quarter turn gives 300 x 400 and one more step 330 x
  // 430.
  window_->OnWheel(-3);
  window_->OnRotate();
  ui::Canvas* canvas = window_->Find<ui::Canvas>(QStringLiteral("画板1"));
  EXPECT_EQ(canvas->size(), QSize(300, 400));
  window_->OnWheel(1);
  EXPECT_EQ(window_->DisplaySize(), QSize(330, 430));
  EXPECT_EQ(canvas->size(), QSize(330, 430));

  // The left button drags the picture about inside its frame.
  const auto mouse = [&](QEvent::Type type, QPoint at, Qt::MouseButtons held) {
    QMouseEvent event(type, QPointF(at), QPointF(canvas->mapToGlobal(at)), Qt::LeftButton, held,
                      Qt::NoModifier);
    QApplication::sendEvent(canvas, &event);
  };
  // Zooming and turning have not moved the canvas; the positions below count from here.
  ASSERT_EQ(canvas->pos(), QPoint(0, 0));
  mouse(QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton);
  mouse(QEvent::MouseMove, {40, 25}, Qt::LeftButton);
  mouse(QEvent::MouseButtonRelease, {40, 25}, Qt::NoButton);
  EXPECT_EQ(canvas->pos(), QPoint(30, 15));
  mouse(QEvent::MouseMove, {60, 60}, Qt::NoButton);
  EXPECT_EQ(canvas->pos(), QPoint(30, 15)) << "released: the picture stays";
  // Destroyed by hand, since Open() overwrites window_ and TearDown would no longer reach this
  // one.
  window_->Destroy();

  // An ID that is not in the list shows nothing.
  Open("7102", big_id + 100);
  EXPECT_TRUE(window_->CurrentPicture().isNull());
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(PictureWindowTest, APastedPictureIsUploadedUnderATypedPlainNameThroughTheTempFolder) {
  Open("7103");
  // Text on the clipboard: the balloon, and the current picture stays.
  QApplication::clipboard()->setText(QStringLiteral("no picture"));
  window_->OnPaste();
  EXPECT_TRUE(window_->CurrentPicture().isNull());
  auto* balloon = window_->Find<ui::BalloonTip>(QStringLiteral("气球提示框1"));
  EXPECT_TRUE(balloon->isVisible());
  EXPECT_TRUE(balloon->Box()->toPlainText().contains(QStringLiteral("没有找到剪贴板中的图片数据！")));
  balloon->Hide();
  EXPECT_FALSE(window_->PasteBarShown());

  QImage pasted(50, 40, QImage::Format_RGB32);
  pasted.fill(Qt::yellow);
  QApplication::clipboard()->setImage(pasted);
  window_->OnPaste();
  EXPECT_TRUE(window_->PasteBarShown());
  EXPECT_EQ(window_->DisplaySize(), QSize(50, 40));

  // Three attempts that store nothing: a cancelled prompt, an empty name stopped by the window,
  // and "..", which is not blank and so is turned down by the controller with the same text.
  dialogs.Input(std::nullopt, QStringLiteral("确定要上传保存此图片吗？"));
  ASSERT_TRUE(ui::Click(window_, QStringLiteral("超级按钮上传")));
  dialogs.Input(QString()).Message(ui::kAnswerOk, QStringLiteral("您没有输入文件名称！"));
  ASSERT_TRUE(ui::Click(window_, QStringLiteral("超级按钮上传")));
  dialogs.Input(QStringLiteral("..")).Message(ui::kAnswerOk, QStringLiteral("您没有输入文件名称！"));
  ASSERT_TRUE(ui::Click(window_, QStringLiteral("超级按钮上传")));
  EXPECT_TRUE(window_->PasteBarShown());
  EXPECT_EQ(Stored("7103"), "");

  // A typed path is reduced to its name: the file is written only into the temp folder.
  dialogs.Input(QStringLiteral("..\\..\\x"));
  ASSERT_TRUE(ui::Click(window_, QStringLiteral("超级按钮上传")));
  const std::string written = ReadAll(folder_.File("temp") / "x.jpg");
  ASSERT_GE(written.size(), 2u);
  // The two bytes that begin a JPEG file: the upload is encoded as its .jpg name says.
  EXPECT_EQ(written.substr(0, 2), "\xFF\xD8");
  EXPECT_FALSE(window_->PasteBarShown());
  EXPECT_EQ(Captions(), (QStringList{"x.jpg", QStringLiteral("新增")}));
  EXPECT_EQ(Stored("7103"), "x.jpg;");
  EXPECT_EQ(dialogs.ShownBoxes()[0].title, QStringLiteral("上传图片"));
  EXPECT_TRUE(dialogs.ShownBoxes()[0].text.contains(QStringLiteral("请输入文件名称...")));

  // Cancelling a paste shows the chosen item again.
  window_->OnPaste();
  ASSERT_TRUE(ui::Click(window_, QStringLiteral("超级按钮取消粘贴")));
  EXPECT_FALSE(window_->PasteBarShown());
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(PictureWindowTest, TheMenuFollowsTheItemAndDeleteNeedsTheRightAndTheOperator) {
  DataClient& client = session_->data_client();
  client.UploadFile(ReadAll(PictureFile("a.png", {20, 20}, Qt::red)), "a.png", "7104", "3");
  ASSERT_EQ(client.GetLastError(), "");
  Open("7104");
  // Row 1 is the adding row, whose negative value leaves only pasting enabled.
  RightClick(1);
  EXPECT_FALSE(Enabled(QStringLiteral("导出")));
  EXPECT_FALSE(Enabled(QStringLiteral("打开")));
  EXPECT_FALSE(Enabled(QStringLiteral("删除")));
  EXPECT_TRUE(Enabled(QStringLiteral("粘贴")));
  RightClick(0);
  EXPECT_TRUE(Enabled(QStringLiteral("导出")));
  EXPECT_TRUE(Enabled(QStringLiteral("删除")));

  session_->current_staff.SetID(9);
  // With 21027=0 in the rights string the delete is refused before any question; once the entry is
  // gone, the question appears.
  session_->current_staff.Set("QX", "#0000=1#21027=0#");
  dialogs.Message(ui::kAnswerOk, QStringLiteral("您无权操作此模块！"));
  ASSERT_TRUE(ui::TriggerMenuItem(window_, QStringLiteral("右键"), QStringLiteral("删除")));
  session_->current_staff.Set("QX", "#0000=1#");
  dialogs.Message(ui::kAnswerNo, QStringLiteral("确定要删除当前图片吗？"));
  ASSERT_TRUE(ui::TriggerMenuItem(window_, QStringLiteral("右键"), QStringLiteral("删除")));
  EXPECT_EQ(Stored("7104"), "a.png;");
  dialogs.Message(ui::kAnswerYes, QStringLiteral("确定要删除当前图片吗？"));
  ASSERT_TRUE(ui::TriggerMenuItem(window_, QStringLiteral("右键"), QStringLiteral("删除")));
  // The host and the list are checked separately, because the window removes the row itself
  // without reading the list again.
  EXPECT_EQ(Stored("7104"), "");
  EXPECT_EQ(Captions(), QStringList{QStringLiteral("新增")});
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(PictureWindowTest, ExportsTakeTheFormatOfTheirExtensionAndOpeningStaysInsideTheProgram) {
  DataClient& client = session_->data_client();
  client.UploadFile(ReadAll(PictureFile("shot.png", {30, 20}, Qt::red)), "shot.png", "7105", "3");
  client.UploadFile("plain text, no picture", "notes.txt", "7105", "3");
  ASSERT_EQ(client.GetLastError(), "");
  Open("7105");
  Choose(0);
  const std::filesystem::path bmp = folder_.File("out.bmp");
  const std::filesystem::path typed = folder_.File("typed");
  dialogs.SaveFile(QString::fromStdString(bmp.string()))
      .Message(ui::kAnswerOk, QStringLiteral("数据导出成功"));
  ASSERT_TRUE(ui::TriggerMenuItem(window_, QStringLiteral("右键"), QStringLiteral("导出")));
  // A BMP signature from a stored PNG shows the picture is encoded anew for the chosen name, not
  // copied.
  EXPECT_EQ(ReadAll(bmp).substr(0, 2), "BM");
  // A name without an extension takes the caption's.
  dialogs.SaveFile(QString::fromStdString(typed.string()))
      .Message(ui::kAnswerOk, QStringLiteral("数据导出成功"));
  ASSERT_TRUE(ui::TriggerMenuItem(window_, QStringLiteral("右键"), QStringLiteral("导出")));
  EXPECT_EQ(ReadAll(folder_.File("typed.png")).substr(0, 4), "\x89PNG");
  // .doc names no picture format, so the writing fails and the failure message is the one
  // expected.
  dialogs.SaveFile(QString::fromStdString(folder_.File("out.doc").string()))
      .Message(ui::kAnswerOk, QStringLiteral("数据导出失败"));
  ASSERT_TRUE(ui::TriggerMenuItem(window_, QStringLiteral("右键"), QStringLiteral("导出")));
  EXPECT_EQ(dialogs.ShownBoxes()[0].kind, ui::DialogKind::SaveFile);

  // A picture opens in a window of the program; a stored file that is no picture does not open.
  ASSERT_TRUE(ui::TriggerMenuItem(window_, QStringLiteral("右键"), QStringLiteral("打开")));
  // The viewer is not a member of the window, so it is found by its title, which is the caption of
  // the item.
  QWidget* viewer = nullptr;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->isVisible() && widget->windowTitle() == QStringLiteral("shot.png")) viewer = widget;
  ASSERT_NE(viewer, nullptr);
  viewer->close();
  // The menu acts on the current row, so selecting it without loading its picture is enough.
  List().setCurrentRow(1);
  dialogs.Message(ui::kAnswerOk, QStringLiteral("只能打开图片文件！"));
  ASSERT_TRUE(ui::TriggerMenuItem(window_, QStringLiteral("右键"), QStringLiteral("打开")));
  EXPECT_TRUE(dialogs.Opened().isEmpty());
  EXPECT_EQ(dialogs.Pending(), 0);
}

}  // namespace
}  // namespace vz
