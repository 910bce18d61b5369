// The staff message manager and dialog offscreen against the built host and a fresh company database:
// recipients between bars, another's message read-only, read marks, the search filters on whole staff
// IDs, deleting by the publisher only, and an attachment uploaded, fetched and opened.
#include "client/messaging/staff_message_edit_window.h"
#include "client/messaging/staff_message_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <filesystem>
#include <fstream>

#include "client/documents/document_pictures.h"
#include "client/documents/table_gateway.h"
#include "client/messaging/testing/messaging_window_test.h"
#include "platform/ui/bars.h"
#include "platform/ui/controls.h"
#include "platform/ui/grid.h"

namespace vz {
namespace {

TEST(StaffMessageTextsTest, RecipientsBetweenBarsAndReadMarksThatNeverPassTheColumn) {
  EXPECT_EQ(StaffRecipientsText({}), "");
  EXPECT_EQ(StaffRecipientsText({"3", "7"}), "|3|7|");
  EXPECT_EQ(StaffRecipientIds("|3|7|"), (std::vector<std::string>{"3", "7"}));
  EXPECT_TRUE(StaffRecipientIds("").empty());
  EXPECT_EQ(AppendReadMark("", "1"), "|1-@");
  EXPECT_EQ(AppendReadMark("|1-@", "12"), "|1-@|12-@");
  std::string marks;
  for (int i = 0; i < 40; ++i) marks = AppendReadMark(marks, std::to_string(100 + i));
  EXPECT_LE(marks.size(), kStaffMessageFieldWidth);
  EXPECT_EQ(marks.substr(marks.size() - 6), "|139-@") << "the newest reading kept";
  EXPECT_EQ(marks.front(), '|') << "only whole marks give way";
  EXPECT_EQ(StaffMessageSearchSql("a%", 1, false, {}, {}), "select * from xx where MC like '%a\\\\%%' and SYGID like '%|1|%'");
}

class StaffMessageWindowTest : public testing_support::MessagingWindowTest {
 protected:
  void SetUp() override {
    MessagingWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(RunSql("insert ignore into ygsj (ID, BH, MC, CZY) values (3, 'S03', '张三', '真'), "
                       "(7, 'S07', '李七', '真'), (11, 'S11', '十一', '真')"));
  }
  // A stored message; its ID.
  std::string Message(const std::string& subject, const std::string& publisher, const std::string& recipients,
                      const std::string& keep_showing = "假", const std::string& day = "now()") {
    EXPECT_TRUE(RunSql("insert into xx (MC, YGID, SYGID, RQ, XS, YDBZ, BZ) values ('" + subject + "', '" + publisher +
                       "', '" + recipients + "', " + day + ", '" + keep_showing + "', '', '正文')"));
    return Value("select max(ID) as v from xx");
  }
  StaffMessageEditWindow* OpenDialog(const QString& mode, const std::string& id) {
    SetWindowParam(kStaffMessageIdParam, id);
    auto* window = new StaffMessageEditWindow();
    ui::SetTag(window, mode);
    windows_.emplace_back(window);
    window->Show();
    return window;
  }
  static void Tick(QListWidget& list, const QString& name) {
    for (int i = 0; i < list.count(); ++i)
      if (list.item(i)->text() == name) list.item(i)->setCheckState(Qt::Checked);
  }
  static QStringList Subjects(ui::Window& window) {
    auto& grid = *window.Find<ui::Grid>(QStringLiteral("高级表格1"));
    QStringList subjects;
    for (int row = 1; row < grid.RowCount(); ++row) subjects << grid.Text(row, 4);
    return subjects;
  }
};

TEST_F(StaffMessageWindowTest, ANewMessageStoresItsRecipientsBetweenBarsOrNone) {
  auto* window = OpenDialog(QStringLiteral("新增"), "");
  dialogs.Message(ui::kAnswerOk, QStringLiteral("标题不能为空！"));
  EXPECT_FALSE(window->SaveStaffMessage());
  ASSERT_TRUE(ui::Type(window, QStringLiteral("编辑框1"), QStringLiteral("NEW-EMPTY & co")));
  ASSERT_TRUE(ui::Click(window, QStringLiteral("按钮保存")));
  EXPECT_TRUE(window->IsFinished()) << "closed after saving";
  EXPECT_EQ(Value("select concat(YGID, '/', SYGID, '/', XS) as v from xx where MC = 'NEW-EMPTY ＆ co'"), "1//假");

  window = OpenDialog(QStringLiteral("新增"), "0");
  ASSERT_TRUE(ui::Type(window, QStringLiteral("编辑框1"), QStringLiteral("NEW-TWO")));
  auto* list = window->Find<QListWidget>(QStringLiteral("选择列表框1"));
  Tick(*list, QStringLiteral("李七"));
  Tick(*list, QStringLiteral("张三"));
  window->Find<QCheckBox>(QStringLiteral("选择框1"))->setChecked(true);
  ASSERT_TRUE(window->SaveStaffMessage());
  EXPECT_EQ(Value("select concat(SYGID, '/', XS) as v from xx where MC = 'NEW-TWO'"), "|3|7|/真");

  // More recipients than the column holds are refused rather than cut.
  StaffMessageController controller;
  StaffMessageDraft draft;
  draft.subject = "NEW-MANY";
  for (int i = 0; i < 40; ++i) draft.recipient_ids.push_back(std::to_string(1000 + i));
  EXPECT_EQ(controller.Save("", draft), kStaffMessageTooManyRecipientsText);
  EXPECT_EQ(Value("select count(*) as v from xx where MC = 'NEW-MANY'"), "0");
}

// The subject (xx.MC, 150 characters) typed and then pasted one character longer: the box keeps what
// the column holds, and the save stores it as the box shows it, with no refusal.
TEST_F(StaffMessageWindowTest, ASubjectTypedOrPastedLongerThanItsColumnKeepsWhatTheColumnHoldsAndIsStored) {
  auto* window = OpenDialog(QStringLiteral("新增"), "");
  auto* subject = window->Find<QLineEdit>(QStringLiteral("编辑框1"));
  ASSERT_NE(subject, nullptr);
  ASSERT_TRUE(ui::Type(window, QStringLiteral("编辑框1"), QString(151, QChar(0x9898))));
  EXPECT_EQ(subject->text(), QString(150, QChar(0x9898)));
  subject->selectAll();
  subject->insert(QString(150, QChar(0x76EE)) + QStringLiteral("尾"));  // as a paste does
  const QString shown = subject->text();
  EXPECT_EQ(shown, QString(150, QChar(0x76EE)));
  ASSERT_TRUE(window->SaveStaffMessage());
  EXPECT_EQ(Value("select count(*) as v from xx where MC = '" + shown.toStdString() + "'"), "1");
}

TEST_F(StaffMessageWindowTest, AnothersMessageShowsItsRecipientsWithoutSaveOrUpload) {
  const std::string id = Message("OTHER", "3", "|1|7|");
  auto* window = OpenDialog(QStringLiteral("修改"), id);
  EXPECT_TRUE(window->Find<QPushButton>(QStringLiteral("按钮保存"))->isHidden());
  EXPECT_TRUE(window->Find<QPushButton>(QStringLiteral("超级按钮1"))->isHidden());
  EXPECT_EQ(ui::TextOf(window, QStringLiteral("编辑框1")).value_or(QString()), QStringLiteral("OTHER"));
  EXPECT_EQ(ui::TextOf(window, QStringLiteral("组合框1")).value_or(QString()), QStringLiteral("张三"));
  auto* list = window->Find<QListWidget>(QStringLiteral("选择列表框1"));
  QStringList ticked;
  for (int i = 0; i < list->count(); ++i)
    if (list->item(i)->checkState() == Qt::Checked) ticked << list->item(i)->data(Qt::UserRole).toString();
  EXPECT_EQ(ticked, (QStringList{QStringLiteral("1"), QStringLiteral("7")}));
  EXPECT_EQ(Value("select YDBZ as v from xx where ID = '" + id + "'"), "") << "editing reads without a mark";
}

TEST_F(StaffMessageWindowTest, EachReadingLeavesAMarkUnlessTheMessageKeepsShowing) {
  const std::string plain = Message("READ", "3", "|1|");
  const std::string kept = Message("READ-KEPT", "3", "|1|", "真");
  for (int i = 0; i < 3; ++i) {
    for (const std::string& id : {plain, kept}) {
      auto* window = OpenDialog(QStringLiteral("查看"), id);
      EXPECT_TRUE(window->Find<QPushButton>(QStringLiteral("按钮保存"))->isHidden());
      window->Destroy();
    }
  }
  EXPECT_EQ(Value("select YDBZ as v from xx where ID = '" + plain + "'"), "|1-@|1-@|1-@");
  EXPECT_EQ(Value("select YDBZ as v from xx where ID = '" + kept + "'"), "");
}

TEST_F(StaffMessageWindowTest, TheSearchFiltersWholeRecipientIdsAndDaysAndOnlyThePublisherDeletes) {
  Message("FILT-A", "1", "|1|");
  Message("FILT-B", "1", "|11|");
  Message("FILT-C", "1", "|7|1|", "假", "'2020-01-01 08:00'");
  Message("FILT-D", "3", "|3|");
  auto* window = new StaffMessageWindow();
  windows_.emplace_back(window);
  window->Show();
  ASSERT_TRUE(ui::Type(window, QStringLiteral("编辑框1"), QStringLiteral("FILT-")));
  ASSERT_TRUE(ui::Click(window, QStringLiteral("消息搜索按钮")));
  EXPECT_EQ(Subjects(*window).size(), 4);
  auto* recipient = window->Find<QComboBox>(QStringLiteral("组合框1"));
  recipient->setCurrentIndex(recipient->findData(1));
  ASSERT_GE(recipient->currentIndex(), 0);
  ASSERT_TRUE(ui::Click(window, QStringLiteral("消息搜索按钮")));
  EXPECT_EQ(Subjects(*window), (QStringList{QStringLiteral("FILT-A"), QStringLiteral("FILT-C")})) << "not staff 11's";
  window->Find<QCheckBox>(QStringLiteral("选择框1"))->setChecked(true);
  ASSERT_TRUE(ui::Click(window, QStringLiteral("消息搜索按钮")));
  EXPECT_EQ(Subjects(*window), QStringList{QStringLiteral("FILT-A")});
  auto& grid = *window->Find<ui::Grid>(QStringLiteral("高级表格1"));
  EXPECT_EQ(grid.Text(1, 3), QStringLiteral(" ") + ui::TextOf(window, QStringLiteral("组合框1")).value_or(QString()));

  recipient->setCurrentIndex(-1);
  window->Find<QCheckBox>(QStringLiteral("选择框1"))->setChecked(false);
  ASSERT_TRUE(ui::Type(window, QStringLiteral("编辑框1"), QStringLiteral("FILT-D")));
  ASSERT_TRUE(ui::Click(window, QStringLiteral("消息搜索按钮")));
  grid.SetCurrentCell(1, 1);
  dialogs.Message(ui::kAnswerOk, QStringLiteral("只有发布人才能删除！"));
  window->DeleteCurrent();
  ASSERT_TRUE(ui::Type(window, QStringLiteral("编辑框1"), QStringLiteral("FILT-A")));
  ASSERT_TRUE(ui::Click(window, QStringLiteral("消息搜索按钮")));
  grid.SetCurrentCell(1, 1);
  dialogs.Message(ui::kAnswerOk, QStringLiteral("确定删除吗?"));
  window->DeleteCurrent();
  EXPECT_EQ(grid.RowCount(), 1);
  EXPECT_EQ(Value("select count(*) as v from xx where MC like 'FILT-%'"), "3");
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(StaffMessageWindowTest, AnAttachmentIsUploadedAfterSavingThenFetchedAndOpened) {
  auto* fresh = OpenDialog(QStringLiteral("新增"), "");
  dialogs.Message(ui::kAnswerOk, QStringLiteral("请先保存数据"));
  ASSERT_TRUE(ui::Click(fresh, QStringLiteral("超级按钮1")));
  dialogs.Message(ui::kAnswerOk, QStringLiteral("文件名称不存在！"));
  ASSERT_TRUE(ui::Click(fresh, QStringLiteral("超级按钮2")));

  const std::string id = Message("ATTACH", "1", "|3|");
  const std::filesystem::path source = folder_.File("report.txt");
  std::ofstream(source) << "维修报告 2026";
  auto* window = OpenDialog(QStringLiteral("修改"), id);
  dialogs.OpenFile(QString::fromStdString(source.string()));
  dialogs.Message(ui::kAnswerOk, QStringLiteral("数据已上传成功！"));
  ASSERT_TRUE(ui::Click(window, QStringLiteral("超级按钮1")));
  EXPECT_EQ(ui::TextOf(window, QStringLiteral("编辑框3")).value_or(QString()), QStringLiteral("report.txt"));
  ASSERT_TRUE(window->SaveStaffMessage());
  EXPECT_EQ(Value("select SYGMC as v from xx where ID = '" + id + "'"), "report.txt");
  window->Destroy();
  ASSERT_EQ(Value("select count(*) as v from pic where DJID = '" + id + "' and TYPE = '5'"), "1");
  // Marked as the message's, not a picture of the goods document under the same number.
  EXPECT_EQ(Value("select S1 as v from pic where DJID = '" + id + "' and TYPE = '5'"), "xx");

  window = OpenDialog(QStringLiteral("查看"), id);
  ASSERT_TRUE(ui::Click(window, QStringLiteral("超级按钮2")));
  ASSERT_EQ(dialogs.Opened().size(), 1);
  const std::filesystem::path copy = dialogs.Opened().front().toStdString();
  EXPECT_EQ(copy.parent_path(), session_->program_folder() / "pic");
  std::ifstream in(copy);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes, "维修报告 2026");
  EXPECT_EQ(std::filesystem::status(copy).permissions() & std::filesystem::perms::owner_exec,
            std::filesystem::perms::none);
  window->Destroy();

  // Deleting the message takes its attachment with it: its row and the host's file.
  const auto host_files = [&] {
    int count = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(host_->folder() / "pic"))
      count += entry.is_regular_file() ? 1 : 0;
    return count;
  };
  const int files_before = host_files();
  auto* list = new StaffMessageWindow();
  windows_.emplace_back(list);
  list->Show();
  ASSERT_TRUE(ui::Type(list, QStringLiteral("编辑框1"), QStringLiteral("ATTACH")));
  ASSERT_TRUE(ui::Click(list, QStringLiteral("消息搜索按钮")));
  list->Find<ui::Grid>(QStringLiteral("高级表格1"))->SetCurrentCell(1, 1);
  dialogs.Message(ui::kAnswerOk, QStringLiteral("确定删除吗?"));
  list->DeleteCurrent();
  EXPECT_EQ(Value("select count(*) as v from xx where ID = '" + id + "'"), "0");
  EXPECT_EQ(Value("select count(*) as v from pic where DJID = '" + id + "' and TYPE = '5'"), "0");
  EXPECT_EQ(host_files(), files_before - 1);
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(StaffMessageWindowTest, AGoodsPictureUnderTheMessagesNumberIsNeitherShownNorDeletedWithIt) {
  const std::string bare = Message("PIC-NONE", "1", "|3|");
  const std::string older = Message("PIC-OLD", "1", "|3|");
  const std::string marked = Message("PIC-MARKED", "1", "|3|");
  ASSERT_TRUE(RunSql("update xx set SYGMC = 'old.txt' where ID = '" + older + "'"));
  // A goods document's picture under each message's number; an attachment uploaded before the mark
  // existed, under the name its message stores; one marked by its upload.
  ASSERT_TRUE(RunSql("insert into pic (DJID, TYPE, MC, LJ, S1) values ('" + bare +
                     "', '5', 'goods.jpg', 'a/goods.jpg', ''), ('" + older +
                     "', '5', 'shelf.jpg', 'a/shelf.jpg', NULL), ('" + older +
                     "', '5', 'old.txt', 'a/old.txt', NULL), ('" + marked +
                     "', '5', 'box.jpg', 'a/box.jpg', ''), ('" + marked +
                     "', '5', 'note.txt', 'a/note.txt', 'xx')"));

  const std::vector<std::pair<std::string, QString>> shown = {
      {bare, ""}, {older, "old.txt"}, {marked, "note.txt"}};
  for (const auto& [id, name] : shown) {
    auto* window = OpenDialog(QStringLiteral("查看"), id);
    EXPECT_EQ(ui::TextOf(window, QStringLiteral("编辑框3")).value_or(QStringLiteral("?")), name) << id;
    window->Destroy();
  }
  // The goods document numbered as the marked message lists its own picture only.
  DocumentPictures pictures(session_->data_client(), GetTableGateway(), folder_.path(),
                            [](const std::string&) {});
  QStringList listed;
  for (const PictureListItem& item : pictures.ListPictures(marked, "5"))
    if (item.value > 0) listed << QString::fromStdString(item.caption);
  EXPECT_EQ(listed, QStringList{QStringLiteral("box.jpg")});

  StaffMessageController controller;
  for (const std::string& id : {bare, older, marked}) ASSERT_EQ(controller.Delete(id), "") << id;
  EXPECT_EQ(Value("select group_concat(MC order by MC) as v from pic where TYPE = '5' and DJID in ('" + bare +
                  "', '" + older + "', '" + marked + "')"),
            "box.jpg,goods.jpg,shelf.jpg")
      << "only each message's own attachment goes with it";
}

}  // namespace
}  // namespace vz
