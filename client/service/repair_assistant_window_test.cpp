// The repair knowledge base offscreen against the built host: the search of a group, the remark's
// three stored forms and its save as RTF, the pin table in and out, the rights of the article
// toolbar, and attachments uploaded, opened, refused and deleted through the host.
#include "client/service/repair_assistant_window.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QToolBar>
#include <QToolBox>
#include <QTreeWidget>

#include <filesystem>
#include <fstream>
#include <functional>

#include "client/documents/table_gateway.h"
#include "client/service/repair_assistant_controller.h"
#include "client/service/repair_rich_text.h"
#include "client/service/testing/service_window_test.h"
#include "common/base64.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/qt_strings.h"
#include "platform/ui/testing/ui_testing.h"

namespace vz {
namespace {

// Builds one paragraph with alignment 2 and two runs, the first bold and coloured, the second
// plain. The second run begins with a blank, so the joined text reads "压缩机过热 先查电容". Article 5702
// is seeded with this RTF in Base64, and the remark test checks the same alignment, style and
// colour after a save, so a change here must be made there too.
std::string BoldRemarkRtf() {
  RepairRichRun bold;
  bold.text = "压缩机过热";
  bold.style = kRepairRichBold;
  bold.has_color = true;
  bold.color = 0xCC0000;
  RepairRichRun plain;
  plain.text = " 先查电容";
  return WriteRepairRtf({{2, {bold, plain}}});
}

TEST(RepairPinTableTest, PinsReadWithoutBlanksAndWriteOnlyFilledRowsUnderTheirRowNumbers) {
  // Each pin ends with "#" and its fields are parted by "@", in the order number, function,
  // voltage, remark. The input mixes the forms the reader must accept: blanks before the
  // separators, a blank inside "5 V", empty last fields, and a third pin that stops after its
  // function.
  const std::vector<RepairPin> pins = ReadPinTableText("1 @VCC @5 V @ #2 @GND @0 @ #3 @NC #");
  ASSERT_EQ(pins.size(), 3u);
  EXPECT_EQ(pins[0].number, "1");
  EXPECT_EQ(pins[0].function, "VCC");
  EXPECT_EQ(pins[0].voltage, "5V") << "inner blanks go too";
  EXPECT_EQ(pins[0].remark, "");
  EXPECT_EQ(pins[2].function, "NC");
  EXPECT_EQ(pins[2].voltage, "") << "a pin with fewer fields shows empty cells";
  EXPECT_TRUE(ReadPinTableText("").empty());

  std::string refusal;
  // Row 2 holds nothing but a blank in its function, so it is left out, while row 3 still goes out
  // as 3. The number written is therefore the row's own, not a running count of the rows stored.
  EXPECT_EQ(WritePinTableText({{1, "VCC", "5", ""}, {2, " ", "", ""}, {3, "OUT", "", "接负载"}}, refusal),
            "1 @VCC @5 @ #3 @OUT @ @接负载 #");
  EXPECT_EQ(refusal, "");
  // Either separator inside a cell would split the stored text in the wrong place, so the writer
  // returns an empty string and sets the refusal. An empty result alone does not mean failure; the
  // refusal text tells the two apart.
  for (const char* bad : {"a@b", "#1"}) {
    EXPECT_EQ(WritePinTableText({{1, bad, "", ""}}, refusal), "");
    EXPECT_EQ(refusal, kRepairPinSeparatorText) << bad;
  }
}

class RepairAssistantWindowTest : public testing_support::ServiceWindowTest {
 protected:
  // This static method hides the one of the base fixture, and GoogleTest calls only the most
  // derived one, so the base set-up has to be called here explicitly, before the rows go in.
  static void SetUpTestSuite() {
    ServiceWindowTest::SetUpTestSuite();
    // LBBM is the group: '1' is listed under tool box index 0 and '2' under index 1. I1 tells how
    // BZ is stored: 0 for plain text, 2 for RTF in Base64, and 1 for the RTF a save writes. The
    // search test compares the whole list of group '1' with these three names in this order, so a
    // row added here must be added there.
    SeedCompanyDatabase({
        "insert into wxzl (ID, MC, XH, LBBM, BZ, I1, FJ) values "
        "(5701, '空调不制冷', 'KFR-35GW', '1', '检查冷媒压力', 0, ''), "
        "(5702, '洗衣机不脱水', 'XQB60', '1', '" +
            EncodeBase64(BoldRemarkRtf()) +
            "', 2, ''), "
            "(5703, '冰箱异响', '', '1', '', 0, '')",
        "insert into wxzl (ID, MC, XH, LBBM, BZ, I1, YJ) values "
        "(5711, 'LM7805', '', '2', '', 0, '1 @VCC @5 @ #2 @GND @0 @ #')",
    });
  }

  RepairAssistantWindow* OpenAssistant() { return Open<RepairAssistantWindow>(); }

  static QTreeWidget& List(RepairAssistantWindow& window) {
    return *window.Find<QTreeWidget>(QStringLiteral("超级列表框资料"));
  }
  // Returns the names in the order of the list, so a comparison with a QStringList checks the
  // sorting as well as the content.
  static QStringList Names(RepairAssistantWindow& window) {
    QStringList names;
    for (int i = 0; i < List(window).topLevelItemCount(); ++i) names << List(window).topLevelItem(i)->text(0);
    return names;
  }
  // Finds the article by the ID kept in the user role of the first column, not by its name or
  // position. Making its item the current one is what a click would do, and the tests read the
  // article's controls directly afterwards.
  static void Select(RepairAssistantWindow& window, long long id) {
    QTreeWidget& list = List(window);
    for (int i = 0; i < list.topLevelItemCount(); ++i)
      if (list.topLevelItem(i)->data(0, Qt::UserRole).toLongLong() == id)
        list.setCurrentItem(list.topLevelItem(i));
    // An ID missing from the list leaves the former item current, or none, which counts as 0;
    // without this check the test would go on with the wrong article. A failed assertion returns
    // from this helper only, not from the calling test.
    ASSERT_EQ(list.currentItem() ? list.currentItem()->data(0, Qt::UserRole).toLongLong() : 0, id);
  }
  static QTextEdit& Remark(RepairAssistantWindow& window) {
    return *window.Find<QTextEdit>(QStringLiteral("编辑框备注"));
  }
  static ui::Grid& Pins(RepairAssistantWindow& window) {
    return *window.Find<ui::Grid>(QStringLiteral("高级表格1"));
  }
  static void OpenGroup(RepairAssistantWindow& window, int index) {
    window.Find<QToolBox>(QStringLiteral("卷帘式菜单1"))->setCurrentIndex(index);
  }
  static ui::HypertextBox& Attachments(RepairAssistantWindow& window) {
    return *window.Find<ui::HypertextBox>(QStringLiteral("简单超文本框1"));
  }
  // A file of that name in the test's folder, for uploads.
  std::string LocalFile(const std::string& name, const std::string& bytes) {
    // The uploads folder keeps the source files apart from the copies that are later downloaded
    // below the same test folder.
    const std::filesystem::path path = folder_.path() / "uploads" / name;
    std::filesystem::create_directories(path.parent_path());
    // Binary mode writes the bytes unchanged. The temporary stream is closed at the end of this
    // statement, so the file is complete before its path is handed to an upload.
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }
  void Upload(RepairAssistantWindow& window, const std::string& path) {
    // The answer to the file dialog is given before the click, because the dialog is opened and
    // answered while the click is being handled. The message and input answers in the tests below
    // follow the same order.
    dialogs.OpenFile(Q(path));
    ASSERT_TRUE(ui::Click(&window, QStringLiteral("超级按钮1")));
  }
  // Takes everything that follows "from", the table name and the where clause, and returns the
  // number as text, so callers compare it with "0" or "3" and not with an integer.
  std::string Count(const std::string& condition) { return Value("select count(*) as v from " + condition); }
};

TEST_F(RepairAssistantWindowTest, AnEmptySearchListsTheGroupAndATextMatchesNameOrModelsLiterally) {
  RepairAssistantWindow* window = OpenAssistant();
  EXPECT_EQ(Names(*window), QStringList({"空调不制冷", "洗衣机不脱水", "冰箱异响"}));
  // The hint is real text in the box, yet the list above is complete: it must not be taken as
  // something to search for.
  EXPECT_EQ(window->Find<QLineEdit>(QStringLiteral("编辑框搜索"))->text(), QStringLiteral("输入搜索内容..."));
  // "KFR" occurs only in the models of 5701 and "脱水" only in the name of 5702, so the two cases
  // cover both columns. "%" is an SQL wildcard that would match every article if it were not taken
  // literally; here it has to find none.
  const struct {
    const char* typed;
    QStringList found;
  } cases[] = {{"KFR", {"空调不制冷"}},
               {"脱水", {"洗衣机不脱水"}},
               {"%", {}},
               {"", {"空调不制冷", "洗衣机不脱水", "冰箱异响"}}};
  for (const auto& c : cases) {
    ASSERT_TRUE(ui::Type(window, QStringLiteral("编辑框搜索"), Q(c.typed)));
    ui::PressKey(window->Find<QLineEdit>(QStringLiteral("编辑框搜索")), Qt::Key_Return);
    EXPECT_EQ(Names(*window), c.found) << c.typed;
  }
  OpenGroup(*window, 1);
  EXPECT_TRUE(Names(*window).contains(QStringLiteral("LM7805")));
  EXPECT_FALSE(Names(*window).contains(QStringLiteral("空调不制冷")));
}

TEST_F(RepairAssistantWindowTest, RemarksShowInTheirStoredFormAndAreSavedAsRtfWithTheirFormats) {
  RepairAssistantWindow* window = OpenAssistant();
  Select(*window, 5701);
  EXPECT_EQ(Remark(*window).toPlainText(), QStringLiteral("检查冷媒压力")) << "I1 0: plain text";
  Select(*window, 5702);
  EXPECT_EQ(Remark(*window).toPlainText(), QStringLiteral("压缩机过热 先查电容")) << "I1 2: RTF in Base64";
  QTextCursor cursor(Remark(*window).document());
  // A text cursor reports the format of the character before it, so position 1 describes the first
  // character, which belongs to the bold run.
  cursor.setPosition(1);
  EXPECT_EQ(cursor.charFormat().fontWeight(), QFont::Bold);
  EXPECT_EQ(cursor.blockFormat().alignment() & Qt::AlignHCenter, Qt::AlignHCenter);

  window->OnArticleToolbar(2);  // 修改
  EXPECT_EQ(window->Mode(), RepairAssistantMode::kEdit);
  EXPECT_EQ(window->windowTitle(), QStringLiteral("维修资料－－编辑"));
  // At the end of the document the cursor follows the plain run, so the added mark extends that
  // run and leaves the bold one as it was, as the checks on the first run below require.
  Remark(*window).moveCursor(QTextCursor::End);
  Remark(*window).insertPlainText(QStringLiteral("！"));
  window->OnArticleToolbar(5);  // 保存
  EXPECT_EQ(window->Mode(), RepairAssistantMode::kBrowse);
  EXPECT_EQ(window->windowTitle(), QStringLiteral("维修资料－－浏览"));
  // The save converts the stored form: I1 goes from 2 to 1, and BZ is then read as RTF directly,
  // with no Base64 step.
  EXPECT_EQ(Value("select I1 as v from wxzl where ID=5702"), "1");
  RepairRichText stored;
  ASSERT_TRUE(ReadRepairRtf(Value("select BZ as v from wxzl where ID=5702"), stored));
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].alignment, 2);
  ASSERT_FALSE(stored[0].runs.empty());
  EXPECT_EQ(stored[0].runs[0].text, "压缩机过热");
  EXPECT_EQ(stored[0].runs[0].style, kRepairRichBold);
  EXPECT_EQ(stored[0].runs[0].color, 0xCC0000u);
  EXPECT_EQ(Remark(*window).toPlainText(), QStringLiteral("压缩机过热 先查电容！")) << "read back from RTF";
}

// The name (wxzl.MC, 150 characters) typed and then pasted one character longer: the box keeps what
// the column holds, and the save stores it as the box shows it, with no refusal.
TEST_F(RepairAssistantWindowTest, ANameTypedOrPastedLongerThanItsColumnKeepsWhatTheColumnHoldsAndIsStored) {
  RepairAssistantWindow* window = OpenAssistant();
  OpenGroup(*window, 1);
  window->OnArticleToolbar(1);
  auto* name = window->Find<QLineEdit>(QStringLiteral("编辑框名称"));
  ASSERT_NE(name, nullptr);
  // Each of these characters is a single UTF-16 unit, so the 151 units typed are 151 characters
  // and exactly one is dropped.
  ASSERT_TRUE(ui::Type(window, QStringLiteral("编辑框名称"), QString(151, QChar(0x7535))));
  EXPECT_EQ(name->text(), QString(150, QChar(0x7535)));
  name->selectAll();
  // Inserting replaces the selection, which frees all 150 places: the 150 new characters fit and
  // the one after them is cut off. Without the selection the full box would have taken nothing.
  name->insert(QString(150, QChar(0x8DEF)) + QStringLiteral("尾"));  // as a paste does
  const QString shown = name->text();
  EXPECT_EQ(shown, QString(150, QChar(0x8DEF)));
  window->OnArticleToolbar(5);
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(Count("wxzl where MC='" + shown.toStdString() + "'"), "1");
}

// A remark of several paragraphs holding a backslash before "n" and an "&" reads back exactly as it was
// stored, so the window holds what is stored: it saves again, after a reload, and after another column
// changed; an old article whose texts hold bare line breaks saves too, and a text it did not change
// keeps its stored line break.
TEST_F(RepairAssistantWindowTest, AnArticleReadsBackAsStoredAndSavesAgainAndAfterAReload) {
  Sql(
      {"insert into wxzl (ID, MC, XH, LBBM, BZ, I1, FJ) values "
       "(5731, '旧资料', '型号甲\n型号乙', '1', '第一行\n第二行', 0, ''), "
       "(5732, '新资料', '', '1', '', 0, '')"});
  RepairAssistantWindow* window = OpenAssistant();
  Select(*window, 5732);
  window->OnArticleToolbar(2);
  QTextCursor cursor(Remark(*window).document());
  cursor.insertText(QStringLiteral("检查 C:\\new & 电源"));
  cursor.insertBlock();
  cursor.insertText(QStringLiteral("第二段"));
  window->OnArticleToolbar(5);
  ASSERT_EQ(window->Mode(), RepairAssistantMode::kBrowse);
  // Read by plain SQL and compared with what the desk's own reader returns. A save finds out
  // whether someone else changed the article by comparing with the row as read, so any difference
  // between the two would look like a foreign change.
  const std::string stored = Value("select BZ as v from wxzl where ID=5732");
  EXPECT_EQ(GetRepairArticle(5732).Get("BZ"), stored) << "the desk reads the remark as it is stored";
  EXPECT_EQ(Remark(*window).toPlainText(), QStringLiteral("检查 C:\\new & 电源\n第二段"));

  // The steps run in this order on the same article, and each builds on the one before: the last
  // expects the name that the second stored.
  const struct {
    const char* step;
    std::function<void()> edit;
    const char* column;
    std::string value;
  } steps[] = {
      {"saved again unchanged", [] {}, "MC", "新资料"},
      {"a name",
       [&] { ASSERT_TRUE(ui::Type(window, QStringLiteral("编辑框名称"), QStringLiteral("新资料二"))); }, "MC",
       "新资料二"},
      {"after a reload",
       [&] {
         // The loop has already entered edit mode, so this step first cancels, then moves to
         // another article and back to force a fresh read, and enters edit mode again. The loop's
         // own save follows.
         window->OnArticleToolbar(6);
         Select(*window, 5731);
         Select(*window, 5732);
         window->OnArticleToolbar(2);
         Remark(*window).moveCursor(QTextCursor::End);
         Remark(*window).insertPlainText(QStringLiteral("!"));
       },
       "MC", "新资料二"},
  };
  for (const auto& step : steps) {
    window->OnArticleToolbar(2);
    step.edit();
    window->OnArticleToolbar(5);
    EXPECT_EQ(window->Mode(), RepairAssistantMode::kBrowse) << step.step;
    EXPECT_EQ(Value(std::string("select ") + step.column + " as v from wxzl where ID=5732"), step.value)
        << step.step;
  }
  EXPECT_EQ(Remark(*window).toPlainText(), QStringLiteral("检查 C:\\new & 电源\n第二段!"));
  RepairRichText read;
  ASSERT_TRUE(ReadRepairRtf(Value("select BZ as v from wxzl where ID=5732"), read));
  ASSERT_EQ(read.size(), 2u);
  // The added "!" takes the format of the text before it, so the paragraph comes back as one run
  // and not as two.
  ASSERT_EQ(read[1].runs.size(), 1u);
  EXPECT_EQ(read[1].runs[0].text, "第二段!");

  // Stored by another program with bare line breaks, which read back otherwise: the remark changed is
  // held as it was read and stored as RTF now; the models, not changed, keep their line break.
  Select(*window, 5731);
  window->OnArticleToolbar(2);
  ASSERT_TRUE(ui::Type(window, QStringLiteral("编辑框名称"), QStringLiteral("旧资料改")));
  Remark(*window).moveCursor(QTextCursor::End);
  Remark(*window).insertPlainText(QStringLiteral("。"));
  window->OnArticleToolbar(5);
  EXPECT_EQ(window->Mode(), RepairAssistantMode::kBrowse);
  EXPECT_EQ(Value("select concat_ws('|', MC, XH, I1) as v from wxzl where ID=5731"),
            "旧资料改|型号甲\n型号乙|1");
  EXPECT_EQ(Remark(*window).toPlainText(), QStringLiteral("第一行\n第二行。"));
  EXPECT_EQ(dialogs.Pending(), 0);
}

// Another desk's save lands between this desk's read and its save. A column both changed, or an article
// the other deleted, refuses the save naming the field or the deletion and stores nothing of it; the
// window then shows what is stored and keeps the edits of columns nobody else changed, and saves them.
// Columns only this desk changed save beside the other desk's.
TEST_F(RepairAssistantWindowTest, AnArticleAnotherDeskChangedOrDeletedMeanwhileIsRefusedAndShownAsStored) {
  // The refusal is set only where both desks change the same column. It is null for the remark,
  // because that save goes through, and for the deletion, because that case expects a message of
  // its own.
  const struct {
    const char* name;
    const char* theirs;  // the other desk's edit: "name", "remark" or "delete"
    const char* refusal;
  } cases[] = {
      {"both changed the name", "name", "【资料名称】"},
      {"they changed the remark", "remark", nullptr},
      {"they deleted it", "delete", nullptr},
  };
  long long next_id = 5741;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string id = std::to_string(next_id++);
    Sql({"insert into wxzl (ID, MC, XH, LBBM, BZ, I1, FJ) values (" + id + ", '两台" + id +
         "', 'KFR', '1', '原备注', 0, '')"});
    // This window must read the article before the other one saves; its save then compares against
    // a row that is out of date. Opened later, it would already hold the other desk's values and
    // no case would arise.
    RepairAssistantWindow* mine = OpenAssistant();
    Select(*mine, std::stoll(id));
    mine->OnArticleToolbar(2);
    ASSERT_TRUE(ui::Type(mine, QStringLiteral("编辑框名称"), QStringLiteral("我的名称")));
    ASSERT_TRUE(ui::Type(mine, QStringLiteral("编辑框机型"), QStringLiteral("我的机型")));

    RepairAssistantWindow* theirs = OpenAssistant();
    Select(*theirs, std::stoll(id));
    if (std::string(c.theirs) == "delete") {
      dialogs.Message(ui::kAnswerYes, Q(kRepairDeleteQuestionText));
      theirs->OnArticleToolbar(3);
      ASSERT_EQ(Count("wxzl where ID=" + id), "0");
    } else {
      theirs->OnArticleToolbar(2);
      if (std::string(c.theirs) == "name") {
        ASSERT_TRUE(ui::Type(theirs, QStringLiteral("编辑框名称"), QStringLiteral("他的名称")));
      } else {
        Remark(*theirs).setPlainText(QStringLiteral("他的备注"));
      }
      theirs->OnArticleToolbar(5);
      ASSERT_EQ(theirs->Mode(), RepairAssistantMode::kBrowse);
    }
    theirs->Destroy();

    if (std::string(c.theirs) == "delete") {
      dialogs.Message(ui::kAnswerOk, Q(kRecordDeletedText));
      mine->OnArticleToolbar(5);
      EXPECT_EQ(Count("wxzl where ID=" + id), "0") << "nothing inserted";
      EXPECT_FALSE(Names(*mine).contains(Q("两台" + id)));
      EXPECT_EQ(mine->Mode(), RepairAssistantMode::kBrowse);
    } else if (c.refusal) {
      dialogs.Message(ui::kAnswerOk, Q(c.refusal));
      mine->OnArticleToolbar(5);
      // The models were changed at this desk only, yet they still read "KFR": a conflict in one
      // column holds back the whole save, not just that column.
      EXPECT_EQ(Value("select concat_ws('|', MC, XH) as v from wxzl where ID=" + id), "他的名称|KFR")
          << "nothing of the refused save";
      EXPECT_EQ(mine->Mode(), RepairAssistantMode::kEdit);
      EXPECT_EQ(mine->Find<QLineEdit>(QStringLiteral("编辑框名称"))->text(), QStringLiteral("他的名称"));
      EXPECT_EQ(mine->Find<QLineEdit>(QStringLiteral("编辑框机型"))->text(), QStringLiteral("我的机型"))
          << "an edit nobody else made is kept";
      // The refused save has replaced the row this window compares with, so the other desk's name
      // now counts as the starting point. The same command therefore succeeds and stores the kept
      // models beside that name.
      mine->OnArticleToolbar(5);
      EXPECT_EQ(mine->Mode(), RepairAssistantMode::kBrowse);
      EXPECT_EQ(Value("select concat_ws('|', MC, XH) as v from wxzl where ID=" + id), "他的名称|我的机型");
    } else {
      mine->OnArticleToolbar(5);
      EXPECT_EQ(mine->Mode(), RepairAssistantMode::kBrowse);
      EXPECT_EQ(Value("select concat_ws('|', MC, XH) as v from wxzl where ID=" + id), "我的名称|我的机型");
      EXPECT_EQ(Remark(*mine).toPlainText(), QStringLiteral("他的备注")) << "their remark stays and shows";
    }
    EXPECT_EQ(dialogs.Pending(), 0);
    mine->Destroy();
  }
}

TEST_F(RepairAssistantWindowTest, PinsComeInAndGoOutAndRowNumbersCloseUpOnTheNextSave) {
  RepairAssistantWindow* window = OpenAssistant();
  OpenGroup(*window, 1);
  Select(*window, 5711);
  ASSERT_TRUE(ui::Click(window, QStringLiteral("选择框1")));  // the pin table instead of the remark
  ui::Grid& pins = Pins(*window);
  EXPECT_TRUE(pins.isVisible());
  EXPECT_FALSE(Remark(*window).isVisible());
  // Row 0 of the grid is the heading, so two pins make three rows, while the count box shows 2.
  // Columns 0 to 3 are number, function, voltage and remark.
  ASSERT_EQ(pins.RowCount(), 3);
  EXPECT_EQ(window->Find<QLineEdit>(QStringLiteral("脚数编辑框"))->text(), QStringLiteral("2"));
  EXPECT_EQ(pins.Text(1, 1), QStringLiteral("VCC"));
  EXPECT_EQ(pins.Text(2, 2), QStringLiteral("0"));
  EXPECT_EQ(pins.Text(1, 3), QString());

  // A new circuit with rows 1 and 3 filled.
  window->OnArticleToolbar(1);
  // A quote and an SQL word are stored as typed.
  const std::string name = "NE555 'delete' from wxzl; --";
  ASSERT_TRUE(ui::Type(window, QStringLiteral("编辑框名称"), Q(name)));
  dialogs.Input(QStringLiteral("3"), QStringLiteral("请输入需插入行数量"));
  window->InsertPinRows();
  // Heading plus the three rows asked for: adding an article starts from an empty pin table,
  // without the two pins of the article shown before.
  ASSERT_EQ(pins.RowCount(), 4);
  EXPECT_EQ(pins.Text(3, 0), QStringLiteral("3"));
  ASSERT_TRUE(ui::EditCell(pins, 1, 1, QStringLiteral("GND")));
  ASSERT_TRUE(ui::EditCell(pins, 3, 1, QStringLiteral("OUT")));
  ASSERT_TRUE(ui::EditCell(pins, 3, 2, QStringLiteral("5 V")));
  window->OnArticleToolbar(5);
  const std::string id = Value("select ID as v from wxzl where MC like 'NE555%'");
  EXPECT_EQ(Value("select MC as v from wxzl where ID=" + id), name);
  // Row 2 was left empty and is skipped, while row 3 keeps its number. The blank in "5 V" is
  // stored as typed; it goes only when the text is read, which is why the grid shows "5V" below.
  EXPECT_EQ(Value("select YJ as v from wxzl where ID=" + id), "1 @GND @ @ #3 @OUT @5 V @ #");
  EXPECT_EQ(Value("select LBBM as v from wxzl where ID=" + id), "2");
  ASSERT_EQ(pins.RowCount(), 3) << "shown again: two rows";
  // The second pin stands in grid row 2 but carries the number 3, so a row's position and its
  // number can differ until the next save.
  EXPECT_EQ(pins.Text(2, 0), QStringLiteral("3"));
  EXPECT_EQ(pins.Text(2, 2), QStringLiteral("5V"));

  // The next save of the pins writes the rows as shown, numbered again.
  window->OnArticleToolbar(2);
  ASSERT_TRUE(ui::EditCell(pins, 1, 2, QStringLiteral("0")));
  window->OnArticleToolbar(5);
  EXPECT_EQ(Value("select YJ as v from wxzl where ID=" + id), "1 @GND @0 @ #2 @OUT @5V @ #");

  // "@" cannot be stored: the save is refused and the input stays.
  window->OnArticleToolbar(2);
  ASSERT_TRUE(ui::EditCell(pins, 1, 3, QStringLiteral("接@地")));
  dialogs.Message(ui::kAnswerOk, Q(kRepairPinSeparatorText));
  window->OnArticleToolbar(5);
  EXPECT_EQ(window->Mode(), RepairAssistantMode::kEdit);
  EXPECT_EQ(pins.Text(1, 3), QStringLiteral("接@地"));
  window->OnArticleToolbar(6);
  EXPECT_EQ(pins.Text(1, 3), QString()) << "取消 shows the stored pins again";
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(RepairAssistantWindowTest, TheToolbarFollowsTheRightsAndAnEmptyGroupOffersNoArticleCommands) {
  RepairAssistantWindow* window = OpenAssistant();
  auto actions = window->Find<QToolBar>(QStringLiteral("工具条资料"))->actions();
  // Button positions are used directly as indexes into this list, so it has seven entries although
  // only 1, 2, 3, 5 and 6 are commands.
  ASSERT_EQ(actions.size(), 7);
  EXPECT_TRUE(actions[1]->isEnabled() && actions[2]->isEnabled() && actions[3]->isEnabled());
  EXPECT_FALSE(actions[5]->isEnabled() || actions[6]->isEnabled());
  window->Destroy();

  session_->current_staff.SetID(2);  // not the administrator
  // Each right is given as its number followed by "=1" between "#" signs. Each of the first three
  // cases enables exactly one button, which shows that no right brings another with it; the last
  // has a number unrelated to this window and enables none.
  const struct {
    const char* rights;
    bool add, edit, remove;
  } cases[] = {{"#610301=1#", true, false, false},
               {"#610302=1#", false, true, false},
               {"#610303=1#", false, false, true},
               {"#9999=1#", false, false, false}};
  for (const auto& c : cases) {
    session_->current_staff.Set("QX", c.rights);
    // A new window is opened for each case after the rights are set, so the buttons are judged as
    // they stand on opening.
    RepairAssistantWindow* limited = OpenAssistant();
    actions = limited->Find<QToolBar>(QStringLiteral("工具条资料"))->actions();
    EXPECT_EQ(actions[1]->isEnabled(), c.add) << c.rights;
    EXPECT_EQ(actions[2]->isEnabled(), c.edit) << c.rights;
    EXPECT_EQ(actions[3]->isEnabled(), c.remove) << c.rights;
    if (!c.remove) limited->OnArticleToolbar(3);  // refused without a question
    limited->Destroy();
  }
  // The session outlives the windows opened here, so the administrator has to be restored before
  // the next one; with the last case's rights, the refusals below would prove nothing about the
  // empty group.
  session_->current_staff.SetID(1);
  session_->current_staff.Set("QX", "");

  RepairAssistantWindow* admin = OpenAssistant();
  OpenGroup(*admin, 2);  // 搜集管理 holds nothing
  EXPECT_TRUE(Names(*admin).isEmpty());
  EXPECT_FALSE(admin->Find<QPushButton>(QStringLiteral("超级按钮1"))->isEnabled());
  EXPECT_EQ(admin->AttachmentsHypertext(), QString());
  admin->OnArticleToolbar(2);
  admin->OnArticleToolbar(3);
  EXPECT_EQ(admin->Mode(), RepairAssistantMode::kBrowse)
      << "修改 and 删除 need an article; nothing was asked";
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(RepairAssistantWindowTest, AttachmentsGoUpOpenFromTheHostAndGoWithTheirArticle) {
  Sql({"insert into wxzl (ID, MC, XH, LBBM, BZ, I1) values (5721, '资料附件', '', '2', '', 0)"});
  RepairAssistantWindow* window = OpenAssistant();
  OpenGroup(*window, 1);
  Select(*window, 5721);

  // In add mode nothing goes up.
  window->OnArticleToolbar(1);
  dialogs.Message(ui::kAnswerOk, Q(kRepairSaveFirstText));
  // Called directly, so that the refusal in the handler itself is tested whatever state the button
  // is in. A new article has no ID yet to which an attachment could belong.
  window->OnUploadAttachment();
  window->OnArticleToolbar(6);

  Upload(*window, LocalFile("说明书.txt", "manual"));
  Upload(*window, LocalFile("修复.sh", "#!/bin/sh\necho hi\n"));
  Upload(*window, LocalFile("a<a event=del_99>b.txt", "forged"));
  // DJID holds the article's ID as text, and TYPE '4' marks the attachments of this window. The
  // count of 3 also shows that the upload tried in add mode stored nothing, and that cancelling
  // led back to article 5721.
  EXPECT_EQ(Count("pic where DJID='5721' and TYPE='4'"), "3");
  const std::string manual = Value("select ID as v from pic where DJID='5721' and MC='说明书.txt'");
  const std::string script = Value("select ID as v from pic where DJID='5721' and MC='修复.sh'");
  const QStringList links = Attachments(*window).LinkCommands();
  EXPECT_TRUE(links.contains(Q("show_" + manual)));
  EXPECT_TRUE(links.contains(Q("del_" + script)));
  EXPECT_FALSE(links.contains(QStringLiteral("del_99"))) << "a file name is text, never a link";

  // Opened: downloaded below the program folder's pic, not executable, handed to the desktop.
  window->OnAttachmentLink(Q("show_" + manual));
  const std::string stored = Value("select LJ as v from pic where ID=" + manual);
  // The path is worked out from the stored LJ in the same way as for the window, and may come back
  // empty, so it is checked before it is used.
  const std::optional<std::filesystem::path> local = RepairAttachmentLocalPath(folder_.path(), stored);
  ASSERT_TRUE(local);
  ASSERT_TRUE(std::filesystem::exists(*local)) << local->string();
  EXPECT_EQ(std::filesystem::status(*local).permissions() &
                (std::filesystem::perms::owner_exec | std::filesystem::perms::group_exec |
                 std::filesystem::perms::others_exec),
            std::filesystem::perms::none);
  ASSERT_FALSE(dialogs.Opened().isEmpty());
  EXPECT_EQ(dialogs.Opened().back(), QString::fromStdString(local->string()));
  // A script is named, not run.
  dialogs.Message(ui::kAnswerOk, Q(kRepairExecutableText));
  window->OnAttachmentLink(Q("show_" + script));
  // Still the one file opened before: the script was not handed to the desktop.
  EXPECT_EQ(dialogs.Opened().size(), 1);
  dialogs.Message(ui::kAnswerOk, Q(kRepairNoDataText));
  // An ID that no attachment has, as when a link is older than the list, must end in a message and
  // not in an empty file.
  window->OnAttachmentLink(QStringLiteral("show_987654"));

  dialogs.Message(ui::kAnswerYes, Q(kRepairDeleteAttachmentQuestionText));
  window->OnAttachmentLink(Q("del_" + script));
  EXPECT_EQ(Count("pic where DJID='5721'"), "2");
  EXPECT_FALSE(Attachments(*window).LinkCommands().contains(Q("del_" + script)));

  // Deleting the article deletes its attachments.
  dialogs.Message(ui::kAnswerYes, Q(kRepairDeleteQuestionText));
  window->OnArticleToolbar(3);
  EXPECT_EQ(Count("wxzl where ID=5721"), "0");
  EXPECT_EQ(Count("pic where DJID='5721'"), "0");
  EXPECT_EQ(dialogs.Pending(), 0);
}

}  // namespace
}  // namespace vz
