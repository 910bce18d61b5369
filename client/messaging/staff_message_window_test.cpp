// The staff message manager and dialog offscreen against the built host and a fresh company database:
// recipients between bars, another's message read-only, read marks, the search filters on whole staff
// IDs, deleting by the publisher only, and an attachment uploaded, fetched and opened.
#include "client/messaging/staff_message_window.h"
#include "client/messaging/staff_message_edit_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include <filesystem>
#include <fstream>

#include "client/documents/document_pictures.h"
#include "client/documents/table_gateway.h"
#include "client/messaging/testing/messaging_window_test.h"
#include "client/shell/testing/save_in_flight.h"
#include "platform/ui/bars.h"
#include "platform/ui/controls.h"
#include "platform/ui/grid.h"

namespace vz {
namespace {

using ui::kAnswerOk;

// Covers the text helpers alone, without a database. Bars at both ends let a search for |1| miss
// staff 11, which a bare 1 would match.
TEST(StaffMessageTextsTest, RecipientsBetweenBarsAndTheSearch) {
  EXPECT_EQ(StaffRecipientsText({}), "");
  EXPECT_EQ(StaffRecipientsText({"3", "7"}), "|3|7|");
  EXPECT_EQ(StaffRecipientIds("|3|7|"), (std::vector<std::string>{"3", "7"}));
  EXPECT_TRUE(StaffRecipientIds("").empty());
  // The typed percent sign must match itself. The statement holds two backslashes before it, which
  // MySQL reads as one, so LIKE sees an escaped percent; the second percent is the wildcard. With
  // dated false the empty dates are not used.
  EXPECT_EQ(StaffMessageSearchSql("a%", 1, false, {}, {}),
            "select * from xx where MC like '%a\\\\%%' and SYGID like '%|1|%'");
}

// Staff 1 is logged in; 3, 7 and 11 are added as other publishers and recipients. 11 is there
// because its digits contain 1, which a search on part of an ID would confuse.
class StaffMessageWindowTest : public testing_support::MessagingWindowTest {
 protected:
  void SetUp() override {
    MessagingWindowTest::SetUp();
    // A fatal failure in the base SetUp returns from that function only, so without this check the
    // insert would run on a half-built fixture.
    if (HasFatalFailure()) return;
    ASSERT_TRUE(
        RunSql("insert ignore into ygsj (ID, BH, MC, CZY) values (3, 'S03', '张三', '真'), "
               "(7, 'S07', '李七', '真'), (11, 'S11', '十一', '真')"));
  }
  // A stored message; its ID.
  std::string Message(const std::string& subject, const std::string& publisher, const std::string& recipients,
                      const std::string& keep_showing = "假", const std::string& day = "now()") {
    // `day` enters the statement unquoted so that now() is evaluated by the database; a fixed date
    // must bring its own quotes. EXPECT is used because ASSERT cannot return from a function with
    // a result.
    EXPECT_TRUE(RunSql("insert into xx (MC, YGID, SYGID, RQ, XS, YDBZ, BZ) values ('" + subject + "', '" +
                       publisher + "', '" + recipients + "', " + day + ", '" + keep_showing +
                       "', '', '正文')"));
    // The highest ID is the row just inserted, provided nothing else inserts between the two
    // statements.
    return Value("select max(ID) as v from xx");
  }
  // The parameter and the tag are set before the window is shown, since the dialog's OnCreate
  // reads both to decide what to load.
  StaffMessageEditWindow* OpenDialog(const QString& mode, const std::string& id) {
    SetWindowParam(kStaffMessageIdParam, id);
    auto* window = new StaffMessageEditWindow();
    ui::SetTag(window, mode);
    windows_.emplace_back(window);
    window->Show();
    return window;
  }
  // Ticks by the displayed name; a name not in the list ticks nothing, which then shows up in the
  // stored recipients.
  static void Tick(QListWidget& list, const QString& name) {
    for (int i = 0; i < list.count(); ++i)
      if (list.item(i)->text() == name) list.item(i)->setCheckState(Qt::Checked);
  }
  // Column 4 holds the subject. Rows are read from 1, below the title row, in the order shown.
  static QStringList Subjects(ui::Window& window) {
    auto& grid = *window.Find<ui::Grid>(QStringLiteral("高级表格1"));
    QStringList subjects;
    for (int row = 1; row < grid.RowCount(); ++row) subjects << grid.Text(row, 4);
    return subjects;
  }
};

// The two dialogs get "" and "0" as the ID, the two forms of no message, and both must insert a
// new row.
TEST_F(StaffMessageWindowTest, ANewMessageStoresItsRecipientsBetweenBarsOrNone) {
  auto* window = OpenDialog(QStringLiteral("新增"), "");
  // The expected message box and its answer are queued before the step that raises it.
  dialogs.Message(ui::kAnswerOk, QStringLiteral("标题不能为空！"));
  EXPECT_FALSE(window->SaveStaffMessage());
  // The ampersand is stored in its full-width form, so the query below looks for that form.
  ASSERT_TRUE(ui::Type(window, QStringLiteral("编辑框1"), QStringLiteral("NEW-EMPTY & co")));
  ASSERT_TRUE(ui::Click(window, QStringLiteral("按钮保存")));
  EXPECT_TRUE(window->IsFinished()) << "closed after saving";
  // Reads as publisher 1, no recipients at all rather than empty bars, and not kept showing.
  EXPECT_EQ(Value("select concat(YGID, '/', SYGID, '/', XS) as v from xx where MC = 'NEW-EMPTY ＆ co'"),
            "1//假");

  window = OpenDialog(QStringLiteral("新增"), "0");
  ASSERT_TRUE(ui::Type(window, QStringLiteral("编辑框1"), QStringLiteral("NEW-TWO")));
  auto* list = window->Find<QListWidget>(QStringLiteral("选择列表框1"));
  // Ticked as 7 then 3 but stored as |3|7|, because the draft walks the list from top to bottom.
  Tick(*list, QStringLiteral("李七"));
  Tick(*list, QStringLiteral("张三"));
  window->Find<QCheckBox>(QStringLiteral("选择框1"))->setChecked(true);
  ASSERT_TRUE(window->SaveStaffMessage());
  EXPECT_EQ(Value("select concat(SYGID, '/', XS) as v from xx where MC = 'NEW-TWO'"), "|3|7|/真");

  // More recipients than the column holds are refused rather than cut.
  StaffMessageController controller(*session_);
  StaffMessageDraft draft;
  draft.subject = "NEW-MANY";
  // Forty IDs of four digits make 40 * 5 + 1 = 201 characters with their bars, past the 150 the
  // column holds.
  for (int i = 0; i < 40; ++i) draft.recipient_ids.push_back(std::to_string(1000 + i));
  EXPECT_EQ(controller.Save("", draft), kStaffMessageTooManyRecipientsText);
  // The refusal must come before the insert, so no row with shortened recipients may be left
  // behind.
  EXPECT_EQ(Value("select count(*) as v from xx where MC = 'NEW-MANY'"), "0");
}

// The subject (xx.MC, 150 characters) typed and then pasted one character longer: the box keeps what
// the column holds, and the save stores it as the box shows it, with no refusal.
TEST_F(StaffMessageWindowTest, ASubjectTypedOrPastedLongerThanItsColumnKeepsWhatTheColumnHoldsAndIsStored) {
  auto* window = OpenDialog(QStringLiteral("新增"), "");
  auto* subject = window->Find<QLineEdit>(QStringLiteral("编辑框1"));
  ASSERT_NE(subject, nullptr);
  // One character over the limit: the 151st is dropped and the first 150 stay.
  ASSERT_TRUE(ui::Type(window, QStringLiteral("编辑框1"), QString(151, QChar(0x9898))));
  EXPECT_EQ(subject->text(), QString(150, QChar(0x9898)));
  // With everything selected the insertion replaces the text, so all 150 places are free again and
  // just the closing character has to go.
  subject->selectAll();
  subject->insert(QString(150, QChar(0x76EE)) + QStringLiteral("尾"));  // as a paste does
  const QString shown = subject->text();
  EXPECT_EQ(shown, QString(150, QChar(0x76EE)));
  ASSERT_TRUE(window->SaveStaffMessage());
  // Matching on the whole subject proves that the stored value equals what the box showed, with
  // nothing cut on the way.
  EXPECT_EQ(Value("select count(*) as v from xx where MC = '" + shown.toStdString() + "'"), "1");
}

// Opens a message of staff 3 in the edit mode as staff 1. The mode alone does not allow a save:
// the dialog compares the publisher with the reader and hides both buttons.
TEST_F(StaffMessageWindowTest, AnothersMessageShowsItsRecipientsWithoutSaveOrUpload) {
  const std::string id = Message("OTHER", "3", "|1|7|");
  auto* window = OpenDialog(QStringLiteral("修改"), id);
  EXPECT_TRUE(window->Find<QPushButton>(QStringLiteral("按钮保存"))->isHidden());
  EXPECT_TRUE(window->Find<QPushButton>(QStringLiteral("超级按钮1"))->isHidden());
  EXPECT_EQ(ui::TextOf(window, QStringLiteral("编辑框1")).value_or(QString()), QStringLiteral("OTHER"));
  // The box must name the stored publisher, not the logged-in member whom the dialog puts there
  // before loading.
  EXPECT_EQ(ui::TextOf(window, QStringLiteral("组合框1")).value_or(QString()), QStringLiteral("张三"));
  auto* list = window->Find<QListWidget>(QStringLiteral("选择列表框1"));
  QStringList ticked;
  for (int i = 0; i < list->count(); ++i)
    if (list->item(i)->checkState() == Qt::Checked) ticked << list->item(i)->data(Qt::UserRole).toString();
  // The IDs kept behind the items are compared rather than the names, and they come in list order.
  EXPECT_EQ(ticked, (QStringList{QStringLiteral("1"), QStringLiteral("7")}));
  EXPECT_EQ(Value("select YDBZ as v from xx where ID = '" + id + "'"), "") << "editing reads without a mark";
}

// Reads two messages three times each, one of them set to keep showing, to tell the marked case
// from the unmarked one.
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
  // Marks are appended without looking for an earlier one by the same reader, so three readings by
  // staff 1 leave three.
  EXPECT_EQ(Value("select YDBZ as v from xx where ID = '" + plain + "'"), "|1-@|1-@|1-@");
  EXPECT_EQ(Value("select YDBZ as v from xx where ID = '" + kept + "'"), "");

  // Marks that fill the column: the oldest whole marks give way to the newest reading.
  std::string full;
  // Each mark such as |100-@ has 6 characters, and 25 of them make exactly 150, so there is no
  // room for another.
  for (int i = 100; i < 125; ++i) full += "|" + std::to_string(i) + "-@";
  ASSERT_EQ(full.size(), kStaffMessageFieldWidth);
  ASSERT_TRUE(RunSql("update xx set YDBZ = '" + full + "' where ID = '" + plain + "'"));
  OpenDialog(QStringLiteral("查看"), plain)->Destroy();
  // The new mark has 4 characters and would bring the total to 154. Dropping the first whole mark
  // leaves 144, and 144 + 4 = 148 fits.
  EXPECT_EQ(Value("select YDBZ as v from xx where ID = '" + plain + "'"), full.substr(6) + "|1-@");
}

// Two desks read one message at once: the other desk's mark waits for the row, this desk's dialog reads
// the marks before that mark is stored and marks after it. Both marks are kept.
TEST_F(StaffMessageWindowTest, TwoDesksReadingOneMessageAtOnceKeepBothMarks) {
  // The message starts without marks, so whatever is stored at the end comes from the two readings
  // below.
  const std::string id = Message("READ-TWO", "3", "|1|");
  testing_support::DeskFolder other_folder("other");
  const std::unique_ptr<DeskSession> other = testing_support::LogInSecondDesk(other_folder, *host_);
  ASSERT_NE(other, nullptr);
  // The second desk's session took the program's table gateway over; this desk's dialog reads through
  // its own link, which the other desk's waiting mark does not hold up.
  SetUpTableGateway(session_->data_client(), {});
  StaffMessageController theirs(*other);
  {
    // Holds the message's row so that the other desk's update has to wait. The enclosing block
    // ends this hold before the stored marks are checked.
    testing_support::SaveInFlight in_flight(*host_, "xx", "ID = " + id);
    ASSERT_TRUE(in_flight.locked());
    // The starting text differs from the empty success result, so a call that did not run fails
    // the check.
    std::string their_result = "not run";
    ASSERT_TRUE(in_flight.StartOtherDesk([&] { their_result = theirs.MarkRead(id); }));
    in_flight.ReleaseOnceWaiting(2);
    OpenDialog(QStringLiteral("查看"), id)->Destroy();
    in_flight.JoinOtherDesk();
    EXPECT_EQ(their_result, "");
  }
  // Both desks are logged in as staff 1, so the marks look alike and their number is the evidence:
  // one mark would mean that one desk wrote over the other.
  EXPECT_EQ(Value("select YDBZ as v from xx where ID = '" + id + "'"), "|1-@|1-@");
  other->data_client().Disconnect();
}

// An edited message writes only the columns the operator changed, each held as the dialog read it: its
// own saves go on (again, and after opening it again), another desk's change of another column stays.
// Another desk's change of the same column or its delete, done or in flight, refuses the save with a
// message and stores nothing; the dialog then shows the message as stored.
TEST_F(StaffMessageWindowTest, AnEditedMessageKeepsWhatAnotherDeskStoredMeanwhile) {
  // Reads one column, or an SQL expression over several, of the given message.
  const auto stored = [&](const std::string& id, const std::string& column) {
    return Value("select " + column + " as v from xx where ID = '" + id + "'");
  };
  // Published by staff 1, the logged-in member, as otherwise the dialog would hide its save
  // button.
  const std::string id = Message("EDIT", "1", "|3|");
  auto* window = OpenDialog(QStringLiteral("修改"), id);
  auto* text = window->Find<QPlainTextEdit>(QStringLiteral("编辑框2"));
  ASSERT_TRUE(ui::Type(window, QStringLiteral("编辑框1"), QStringLiteral("EDIT-1")));
  text->setPlainText(QStringLiteral("第一行\n第二行"));
  // Stores subject and text. The dialog reads the row again afterwards, and the next save is held
  // against that newer row.
  ASSERT_TRUE(window->SaveStaffMessage());
  text->setPlainText(QStringLiteral("第一行\n第三行"));
  window->Find<ui::DateBox>(QStringLiteral("日期框1"))
      ->setDateTime(QDateTime(QDate(2026, 3, 4), QTime(9, 30)));
  // Compared with the row as first opened, the text would now look changed by somebody else. The
  // save passes because the previous one refreshed the baseline.
  ASSERT_TRUE(window->SaveStaffMessage()) << "saved again";
  window->Destroy();
  window = OpenDialog(QStringLiteral("修改"), id);
  text = window->Find<QPlainTextEdit>(QStringLiteral("编辑框2"));
  text->setPlainText(QStringLiteral("第一行\n第四行"));
  ASSERT_TRUE(window->SaveStaffMessage()) << "saved after opening it again";
  // Carriage returns are removed and line feeds shown as bars, so the check does not depend on
  // which line break is stored.
  EXPECT_EQ(stored(id, "replace(replace(BZ, char(13), ''), char(10), '|')"), "第一行|第四行");
  EXPECT_EQ(stored(id, "MC"), "EDIT-1");
  EXPECT_EQ(stored(id, "date_format(RQ, '%Y-%m-%d %H:%i')"), "2026-03-04 09:30");

  // Another desk ticks 循环显示 meanwhile; this desk changes the subject only.
  ASSERT_TRUE(RunSql("update xx set XS = '真' where ID = '" + id + "'"));
  ASSERT_TRUE(ui::Type(window, QStringLiteral("编辑框1"), QStringLiteral("EDIT-2")));
  ASSERT_TRUE(window->SaveStaffMessage());
  // The tick was set behind the open dialog, whose own check box still shows the old state. It
  // survives because an unchanged control is not written.
  EXPECT_EQ(stored(id, "concat(MC, '/', XS)"), "EDIT-2/真") << "the other desk's tick was written over";
  window->Destroy();

  testing_support::DeskFolder other_folder("other");
  const std::unique_ptr<DeskSession> other = testing_support::LogInSecondDesk(other_folder, *host_);
  ASSERT_NE(other, nullptr);
  // Must outlive the saves built below, since they hold it by reference.
  StaffMessageController theirs(*other);
  // The other desk's dialog: the message as it read it, the subject changed.
  const auto their_save = [&](const std::string& message) {
    // Repeats what the dialog does on loading: the row as read, and a draft made of that same row.
    // The draft to save is a copy with another subject, so the subject is the one difference.
    ShownStaffMessage shown{.stored = theirs.Message(message)};
    shown.draft.subject = shown.stored.Get("MC");
    shown.draft.text = shown.stored.Get("BZ");
    shown.draft.recipient_ids = StaffRecipientIds(shown.stored.Get("SYGID"));
    shown.draft.attachment_name = shown.stored.Get("SYGMC");
    shown.draft.published = ParseDateTime(shown.stored.Get("RQ")).value_or(DateTime{});
    shown.draft.keep_showing = shown.stored.Get("XS") == "真";
    StaffMessageDraft draft = shown.draft;
    draft.subject = "别处的主题";
    // Message, baseline and draft are captured by value, because the save runs after this helper
    // has returned.
    return [&theirs, message, shown, draft] { return theirs.Save(message, draft, shown); };
  };
  // One row for each way the other desk can get ahead. The @ in a statement stands for the ID,
  // known only once the message is inserted.
  struct Case {
    const char* what;
    bool in_flight;
    std::string other;  // a statement of the other desk's, done before this desk saves; else its save
    bool change_text;   // this desk changes the text, else the subject
    std::string_view refusal;
    const char* subject;  // stored afterwards, "" for no message
  } cases[] = {
      {"the subject changed at another desk", false, "update xx set MC = '别处的主题' where ID = '@'", false,
       kStaffMessageMovedText, "别处的主题"},
      {"the text changed at another desk", false, "update xx set BZ = '别处的正文' where ID = '@'", true,
       kStaffMessageMovedText, "CASE"},
      {"deleted at another desk", false, "delete from xx where ID = '@'", false, kStaffMessageGoneText, ""},
      {"the other desk's save in flight", true, "", false, kStaffMessageMovedText, "别处的主题"},
  };
  for (const Case& c : cases) {
    const std::string message = Message("CASE", "1", "|3|");
    // Counted after the message is stored, so that a refused save which inserted a new row instead
    // would be noticed.
    const std::string count = Value("select count(*) as v from xx");
    window = OpenDialog(QStringLiteral("修改"), message);
    // Changes the same column as the other desk in the two cases of a finished change, since
    // changes to different columns would both be kept.
    if (c.change_text) {
      window->Find<QPlainTextEdit>(QStringLiteral("编辑框2"))->setPlainText(QStringLiteral("这里的正文"));
    } else {
      ASSERT_TRUE(ui::Type(window, QStringLiteral("编辑框1"), QStringLiteral("这里的主题")));
    }
    dialogs.Message(kAnswerOk, QString::fromUtf8(c.refusal.data(), c.refusal.size()));
    if (!c.in_flight) {
      std::string statement = c.other;
      // Puts the new message's ID in place of the @ in the statement.
      statement.replace(statement.find('@'), 1, message);
      ASSERT_TRUE(RunSql(statement));
      EXPECT_FALSE(window->SaveStaffMessage()) << c.what;
    } else {
      // Prepared before the row is locked, so the other desk too has read the message in its
      // original state.
      const auto save = their_save(message);
      testing_support::SaveInFlight in_flight(*host_, "xx", "ID = " + message);
      ASSERT_TRUE(in_flight.locked());
      std::string their_result = "not run";
      ASSERT_TRUE(in_flight.StartOtherDesk([&] { their_result = save(); }));
      // Lets the other desk's save go ahead while this desk's save follows. That one must then
      // find the subject changed, although it was still the old one when the dialog read it.
      in_flight.ReleaseOnceWaiting(2);
      EXPECT_FALSE(window->SaveStaffMessage()) << c.what;
      in_flight.JoinOtherDesk();
      // The other desk came first, so its save has to succeed; exactly one of the two is refused.
      EXPECT_EQ(their_result, "") << c.what;
    }
    // Nothing left in the queue means that the refusal was really shown, not just returned as
    // false.
    EXPECT_EQ(dialogs.Pending(), 0) << c.what;
    // For a deleted message max gives NULL, which ifnull turns into the empty text that the case
    // expects.
    EXPECT_EQ(Value("select ifnull(max(MC), '') as v from xx where ID = '" + message + "'"), c.subject)
        << c.what;
    // Neither typed value may appear in any row, which also rules out a save that went to another
    // message.
    EXPECT_EQ(Value("select count(*) as v from xx where MC = '这里的主题' or BZ = '这里的正文'"), "0")
        << c.what << ": what this desk typed is stored nowhere";
    // The count stays the same, or is one lower in the case where the other desk deleted the
    // message.
    EXPECT_EQ(Value("select count(*) as v from xx"),
              *c.subject ? count : std::to_string(std::stoi(count) - 1))
        << c.what << ": nothing inserted";
    if (*c.subject) {
      // After a refusal for a change elsewhere the dialog reloads, so the typed subject gives way
      // to the stored one.
      EXPECT_EQ(ui::TextOf(window, QStringLiteral("编辑框1")).value_or(QString()),
                QString::fromUtf8(c.subject))
          << c.what << ": the dialog shows what is stored";
      EXPECT_EQ(window->Find<QPlainTextEdit>(QStringLiteral("编辑框2"))->toPlainText().toStdString(),
                stored(message, "BZ"))
          << c.what;
      // Shown as stored, it saves.
      ASSERT_TRUE(ui::Type(window, QStringLiteral("编辑框1"), QStringLiteral("再存")));
      // Succeeds only if the reload also replaced the baseline; held against the old row, this
      // save would be refused again.
      EXPECT_TRUE(window->SaveStaffMessage()) << c.what;
      EXPECT_EQ(stored(message, "MC"), "再存") << c.what;
    } else {
      // Nothing is left to reload here, so the dialog keeps the operator's text for copying.
      EXPECT_EQ(ui::TextOf(window, QStringLiteral("编辑框1")).value_or(QString()),
                QStringLiteral("这里的主题"))
          << c.what << ": the typed subject stays";
    }
    window->Destroy();
  }
  other->data_client().Disconnect();
}

// The list's 删除 of a message another desk deleted while the question was open says so, and the list
// then shows what is stored.
TEST_F(StaffMessageWindowTest, DeletingAMessageAnotherDeskDeletedMeanwhileSaysSo) {
  // Both subjects share a prefix, so one search lists just these two and the second shows that its
  // neighbour is left alone.
  const std::string id = Message("GONE-DEL", "1", "|3|");
  Message("GONE-KEEP", "1", "|3|");
  auto* window = new StaffMessageWindow();
  windows_.emplace_back(window);
  window->Show();
  ASSERT_TRUE(ui::Type(window, QStringLiteral("编辑框1"), QStringLiteral("GONE-")));
  ASSERT_TRUE(ui::Click(window, QStringLiteral("消息搜索按钮")));
  ASSERT_EQ(Subjects(*window), (QStringList{QStringLiteral("GONE-DEL"), QStringLiteral("GONE-KEEP")}));
  window->Find<ui::Grid>(QStringLiteral("高级表格1"))->SetCurrentCell(1, 1);
  // The callback runs while the question is open, after the publisher's check has passed and
  // before the delete. Without a second check in the delete itself the loss would go unnoticed.
  dialogs
      .Message(kAnswerOk, QStringLiteral("确定删除吗?"),
               [&] { RunSql("delete from xx where ID = '" + id + "'"); })
      .Message(kAnswerOk, QString::fromUtf8(kStaffMessageDeletedMeanwhileText.data(),
                                            kStaffMessageDeletedMeanwhileText.size()));
  window->DeleteCurrent();
  EXPECT_EQ(dialogs.Pending(), 0);
  // The refused delete does not remove the row itself; it disappears because the list is searched
  // again.
  EXPECT_EQ(Subjects(*window), QStringList{QStringLiteral("GONE-KEEP")});
  EXPECT_EQ(Value("select count(*) as v from xx where MC = 'GONE-KEEP'"), "1");
}

// A and C are addressed to staff 1, B to 11 and D to 3. C is dated 2020, and D is published by
// staff 3, so each filter and the publisher's check has a message to exclude.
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
  // No recipient is chosen and the date box is not ticked, so the subject alone filters.
  EXPECT_EQ(Subjects(*window).size(), 4);
  auto* recipient = window->Find<QComboBox>(QStringLiteral("组合框1"));
  // Chosen by the ID behind the item, since the logged-in member's name is not fixed here.
  recipient->setCurrentIndex(recipient->findData(1));
  ASSERT_GE(recipient->currentIndex(), 0);
  ASSERT_TRUE(ui::Click(window, QStringLiteral("消息搜索按钮")));
  EXPECT_EQ(Subjects(*window), (QStringList{QStringLiteral("FILT-A"), QStringLiteral("FILT-C")}))
      << "not staff 11's";
  // Both date boxes start at today, so ticking the filter drops the message of 2020 and keeps the
  // one dated now().
  window->Find<QCheckBox>(QStringLiteral("选择框1"))->setChecked(true);
  ASSERT_TRUE(ui::Click(window, QStringLiteral("消息搜索按钮")));
  EXPECT_EQ(Subjects(*window), QStringList{QStringLiteral("FILT-A")});
  auto& grid = *window->Find<ui::Grid>(QStringLiteral("高级表格1"));
  // Each recipient's name is preceded by a blank, so even a single name starts with one.
  EXPECT_EQ(grid.Text(1, 3),
            QStringLiteral(" ") + ui::TextOf(window, QStringLiteral("组合框1")).value_or(QString()));

  // Clears the recipient and the dates, as D is addressed to staff 3 and would stay hidden under
  // the old filter.
  recipient->setCurrentIndex(-1);
  window->Find<QCheckBox>(QStringLiteral("选择框1"))->setChecked(false);
  ASSERT_TRUE(ui::Type(window, QStringLiteral("编辑框1"), QStringLiteral("FILT-D")));
  ASSERT_TRUE(ui::Click(window, QStringLiteral("消息搜索按钮")));
  grid.SetCurrentCell(1, 1);
  // Only the refusal is queued and no question: the publisher's check must come before the
  // operator is asked.
  dialogs.Message(ui::kAnswerOk, QStringLiteral("只有发布人才能删除！"));
  window->DeleteCurrent();
  ASSERT_TRUE(ui::Type(window, QStringLiteral("编辑框1"), QStringLiteral("FILT-A")));
  ASSERT_TRUE(ui::Click(window, QStringLiteral("消息搜索按钮")));
  grid.SetCurrentCell(1, 1);
  dialogs.Message(ui::kAnswerOk, QStringLiteral("确定删除吗?"));
  window->DeleteCurrent();
  // Just the title row is left, because the successful delete removed the one result.
  EXPECT_EQ(grid.RowCount(), 1);
  // B, C and D remain, so D survived the refused attempt and only A was deleted.
  EXPECT_EQ(Value("select count(*) as v from xx where MC like 'FILT-%'"), "3");
  EXPECT_EQ(dialogs.Pending(), 0);
}

// Follows one attachment from upload through saving, fetching and opening to its removal with the
// message.
TEST_F(StaffMessageWindowTest, AnAttachmentIsUploadedAfterSavingThenFetchedAndOpened) {
  auto* fresh = OpenDialog(QStringLiteral("新增"), "");
  // The new message has no ID yet, so the upload stops before any file dialog; none is queued
  // here.
  dialogs.Message(ui::kAnswerOk, QStringLiteral("请先保存数据"));
  ASSERT_TRUE(ui::Click(fresh, QStringLiteral("超级按钮1")));
  // Without an attachment the name box and its tag are empty, and there is nothing to fetch.
  dialogs.Message(ui::kAnswerOk, QStringLiteral("文件名称不存在！"));
  ASSERT_TRUE(ui::Click(fresh, QStringLiteral("超级按钮2")));

  const std::string id = Message("ATTACH", "1", "|3|");
  const std::filesystem::path source = folder_.File("report.txt");
  std::ofstream(source) << "维修报告 2026";
  auto* window = OpenDialog(QStringLiteral("修改"), id);
  // Answers are queued in the order the upload asks for them: first the file, then the notice that
  // it was sent.
  dialogs.OpenFile(QString::fromStdString(source.string()));
  dialogs.Message(ui::kAnswerOk, QStringLiteral("数据已上传成功！"));
  ASSERT_TRUE(ui::Click(window, QStringLiteral("超级按钮1")));
  // Just the last part of the chosen path may appear, not the folder.
  EXPECT_EQ(ui::TextOf(window, QStringLiteral("编辑框3")).value_or(QString()), QStringLiteral("report.txt"));
  // The upload stores the file and its pic row; the message's own SYGMC is written by this save.
  ASSERT_TRUE(window->SaveStaffMessage());
  EXPECT_EQ(Value("select SYGMC as v from xx where ID = '" + id + "'"), "report.txt");
  window->Destroy();
  ASSERT_EQ(Value("select count(*) as v from pic where DJID = '" + id + "' and TYPE = '5'"), "1");
  // Marked as the message's, not a picture of the goods document under the same number.
  EXPECT_EQ(Value("select S1 as v from pic where DJID = '" + id + "' and TYPE = '5'"), "xx");

  // Read mode hides the upload button but leaves the opening of the attachment available. The
  // dialog is opened afresh, so the stored name comes from the pic row.
  window = OpenDialog(QStringLiteral("查看"), id);
  ASSERT_TRUE(ui::Click(window, QStringLiteral("超级按钮2")));
  ASSERT_EQ(dialogs.Opened().size(), 1);
  const std::filesystem::path copy = dialogs.Opened().front().toStdString();
  EXPECT_EQ(copy.parent_path(), session_->program_folder() / "pic");
  // Compares the contents, so an empty or shortened copy in the right folder would still fail.
  std::ifstream in(copy);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes, "维修报告 2026");
  // The copy goes to the desktop to be opened, so it must not carry the owner's execute
  // permission.
  EXPECT_EQ(std::filesystem::status(copy).permissions() & std::filesystem::perms::owner_exec,
            std::filesystem::perms::none);
  window->Destroy();

  // Deleting the message takes its attachment with it: its row and the host's file.
  const auto host_files = [&] {
    // Counts files at any depth, so the check needs no knowledge of how the host names or arranges
    // them.
    int count = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(host_->folder() / "pic"))
      count += entry.is_regular_file() ? 1 : 0;
    return count;
  };
  // Taken before the delete, because the host may hold other files as well; only the difference of
  // one is checked.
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
  // The pic row has to go along with the file, or it would point at something that no longer
  // exists.
  EXPECT_EQ(Value("select count(*) as v from pic where DJID = '" + id + "' and TYPE = '5'"), "0");
  EXPECT_EQ(host_files(), files_before - 1);
  EXPECT_EQ(dialogs.Pending(), 0);
}

// Message and goods document numbers can coincide, as can the picture type 5, so neither is enough
// to say whose a pic row is. The three messages have no attachment, one without the mark, and one
// with it.
TEST_F(StaffMessageWindowTest, AGoodsPictureUnderTheMessagesNumberIsNeitherShownNorDeletedWithIt) {
  const std::string bare = Message("PIC-NONE", "1", "|3|");
  const std::string older = Message("PIC-OLD", "1", "|3|");
  const std::string marked = Message("PIC-MARKED", "1", "|3|");
  // This stored name is what ties the unmarked old.txt to its message; shelf.jpg under the same
  // number does not match it.
  ASSERT_TRUE(RunSql("update xx set SYGMC = 'old.txt' where ID = '" + older + "'"));
  // A goods document's picture under each message's number; an attachment uploaded before the mark
  // existed, under the name its message stores; one marked by its upload.
  ASSERT_TRUE(RunSql("insert into pic (DJID, TYPE, MC, LJ, S1) values ('" + bare +
                     "', '5', 'goods.jpg', 'a/goods.jpg', ''), ('" + older +
                     "', '5', 'shelf.jpg', 'a/shelf.jpg', NULL), ('" + older +
                     "', '5', 'old.txt', 'a/old.txt', NULL), ('" + marked +
                     "', '5', 'box.jpg', 'a/box.jpg', ''), ('" + marked +
                     "', '5', 'note.txt', 'a/note.txt', 'xx')"));

  // The bare message expects no name although goods.jpg carries its number, as that row has
  // neither the mark nor a matching name.
  const std::vector<std::pair<std::string, QString>> shown = {
      {bare, ""}, {older, "old.txt"}, {marked, "note.txt"}};
  for (const auto& [id, name] : shown) {
    auto* window = OpenDialog(QStringLiteral("查看"), id);
    // The question mark stands for a box that was not found, which would otherwise look like the
    // empty name expected for the first message.
    EXPECT_EQ(ui::TextOf(window, QStringLiteral("编辑框3")).value_or(QStringLiteral("?")), name) << id;
    window->Destroy();
  }
  // The goods document numbered as the marked message lists its own picture only.
  DocumentPictures pictures(session_->data_client(), GetTableGateway(), folder_.path(),
                            [](const std::string&) {});
  QStringList listed;
  // Entries without a positive value are skipped, so only listed pictures are compared.
  for (const PictureListItem& item : pictures.ListPictures(marked, "5"))
    if (item.value > 0) listed << QString::fromStdString(item.caption);
  EXPECT_EQ(listed, QStringList{QStringLiteral("box.jpg")});

  StaffMessageController controller(*session_);
  // Calls the controller directly, which skips the list and the question but runs the same delete,
  // including the removal of the attachment.
  for (const std::string& id : {bare, older, marked}) ASSERT_EQ(controller.Delete(id), "") << id;
  // Five rows went in, and old.txt and note.txt left with their messages. The ordering inside
  // group_concat makes the result independent of the order of the rows.
  EXPECT_EQ(Value("select group_concat(MC order by MC) as v from pic where TYPE = '5' and DJID in ('" + bare +
                  "', '" + older + "', '" + marked + "')"),
            "box.jpg,goods.jpg,shelf.jpg")
      << "only each message's own attachment goes with it";
}

}  // namespace
}  // namespace vz
