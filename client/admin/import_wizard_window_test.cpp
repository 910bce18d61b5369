// The import wizard against the built host and a fresh company database, with workbooks written by the
// test: the first page's refusals and the kinds' category controls, pairing by hand, by equal names
// and from templates, the refusals of 导入, and runs on both ways of reading that store every row or
// none.
#include "client/admin/import_wizard_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "client/admin/admin_window_test_fixture.h"
#include "client/admin/admin_windows.h"
#include "client/documents/table_gateway.h"
#include "client/data/testing/cutting_proxy.h"
#include "client/sheets/testing/workbook_fixtures.h"
#include "client/shell/module_registry.h"
#include "common/ini_file.h"
#include "common/testing/refused_numbers.h"
#include "common/text.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/tree_view.h"
#include "server/mysql/mysql_connection.h"

namespace vz {
namespace {

using ui::kAnswerNo;
using ui::kAnswerOk;
using ui::kAnswerYes;
using Rows = std::vector<std::vector<std::string>>;

// The rows of the kinds list.
enum Kind { kWorkOrders, kParts, kRepairItems, kPartners, kServiceItems, kModels };

// Drives one wizard at a time through its named controls, so that a test reads as the operator's
// steps: Open, Next, the pairing helpers, Choose, Import. The helpers act on wizard_, while Select
// looks into the database apart from the window. Expected boxes are queued in dialogs before the
// click that raises them.
class ImportWizardWindowTest : public testing_support::AdminWindowTest {
 protected:
  // A test that ends on a refusal leaves its wizard open. It goes before the base class takes down
  // the host and the session, because the window holds references to the session and the gateway.
  void TearDown() override {
    if (wizard_) wizard_->Destroy();
    DeskHostTest::TearDown();
  }

  // An .xlsx workbook in the test's folder; its path.
  std::string Workbook(const std::string& name, const std::vector<testing::FixtureSheet>& sheets,
                       int active = 0) {
    // active counts from 0 and names the sheet the workbook is saved on: 1 in the test of the
    // switch is the second sheet, 乙.
    const std::string path = folder_.File(name).string();
    EXPECT_EQ(testing::WriteXlsxFixture(path, sheets, active), "");
    return path;
  }
  // One sheet is enough for most tests. Callers write Rows{...} out so that the braces pick this
  // overload and not the one taking a list of sheets.
  std::string Workbook(const std::string& name, const Rows& rows) {
    return Workbook(name, {testing::FixtureSheet{"Sheet1", rows, {}}});
  }

  // Replaces wizard_ without closing the window it pointed to. A test that opens a second wizard
  // must first have had a successful Import, which clears the pointer, or have called Destroy.
  ImportWizardWindow& Open() {
    wizard_ = new ImportWizardWindow(*session_, GetTableGateway());
    wizard_->Show();
    return *wizard_;
  }
  // Finds a control by its object name. A missing one is recorded as a failure and null is
  // returned, because a gtest ASSERT cannot be used in a function that returns a value; a caller
  // that dereferences the result stops there.
  template <class T = QWidget>
  T* Control(const char* name) {
    T* found = wizard_->Find<T>(QString::fromUtf8(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
  }
  // Ticks or clears a box of a list as the operator's click does.
  static void Tick(ui::TreeView* list, int row, bool on) {
    // Changing the check state makes the item widget emit its change signal, so the wizard's own
    // handlers run. Setting the state a box already has changes nothing and emits nothing.
    list->topLevelItem(row)->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
  }
  // Chooses the file and the kind on the first page and presses 下一步.
  void Next(const std::string& file, int kind) {
    // Needs the first page to be showing. The helper does not check that the page turned; a test
    // that depends on it looks at 按钮导入, which is visible on the second page.
    EXPECT_TRUE(ui::Type(wizard_, QStringLiteral("编辑框文件名"), QString::fromStdString(file)));
    Tick(Control<ui::ListView>("超级列表框类别"), kind, true);
    EXPECT_TRUE(ui::Click(wizard_, QStringLiteral("按钮下一步")));
  }
  void Back() { EXPECT_TRUE(ui::Click(wizard_, QStringLiteral("按钮上一步"))); }
  ui::ListView* Pairing() { return Control<ui::ListView>("超级列表框配对"); }
  ui::ListView* FieldList() { return Control<ui::ListView>("超级列表框1"); }
  // Emits the list's context menu signal at the middle of the row instead of sending a mouse
  // event. On a row already paired the wizard asks whether to pair it again, so the answer must be
  // queued before this call.
  void RightClick(int row) {
    ui::ListView* list = Pairing();
    emit list->customContextMenuRequested(list->visualItemRect(list->topLevelItem(row)).center());
  }
  // The captions come in the order of the list, so a caption's index here is also its row in the
  // field list. PairByHand relies on that.
  QStringList Offered() {
    QStringList captions;
    for (int i = 0; i < FieldList()->ItemCount(); ++i) captions << FieldList()->Text(i);
    return captions;
  }
  // Pairs the row by hand: right click, then the field's caption in the field list.
  void PairByHand(int row, const QString& caption) {
    // The ASSERTs below leave only this helper, not the test. A field that is not offered
    // therefore shows up as a fatal failure here and usually as a wrong Pairs() afterwards.
    RightClick(row);
    ui::ListView* fields = FieldList();
    ASSERT_TRUE(fields->isVisible());
    // indexOf gives -1 for a caption that is not in the list, which the next check turns into a
    // readable failure before the position is used as a row.
    const int position = static_cast<int>(Offered().indexOf(caption));
    ASSERT_GE(position, 0) << caption.toStdString() << " is not offered";
    ui::ClickAt(fields->viewport(), fields->visualItemRect(fields->topLevelItem(position)).center());
    EXPECT_FALSE(fields->isVisible());
  }
  // "title->caption" of every row, "title->" when unpaired, "+" for a tick.
  std::string Pairs() {
    // Column 0 holds the sheet's title and column 2 the caption of the paired field. A ticked pair
    // followed by a free row reads "[型号->型号+][备注->]".
    std::string text;
    for (int i = 0; i < Pairing()->ItemCount(); ++i) {
      text += "[" + Pairing()->Text(i).toStdString() + "->" + Pairing()->Text(i, 2).toStdString() +
              (Pairing()->IsChecked(i) ? "+" : "") + "]";
    }
    return text;
  }
  // The category combos open with no item chosen, so index 0 is a real choice that fires the
  // change, even where the first item's text is empty.
  void Choose(const char* combo, int index) { Control<QComboBox>(combo)->setCurrentIndex(index); }
  // Answers a null string while the balloon is hidden, so a comparison with an expected text also
  // fails when no balloon appeared.
  QString Balloon() {
    auto* balloon = Control<ui::BalloonTip>("气球提示框1");
    return balloon->isVisible() ? balloon->Box()->Hypertext() : QString();
  }
  // Presses 导入 expecting the message; answers whether the wizard closed.
  bool Import(const QString& message) {
    // A null message means that no box is expected, as when the wizard refuses with a balloon.
    // Pass QString() for that case and read Balloon() afterwards.
    if (!message.isNull()) dialogs.Message(kAnswerOk, message);
    // The click may delete the wizard before it returns, so it is watched through a pointer that
    // becomes null with the window.
    QPointer<ImportWizardWindow> alive(wizard_);
    EXPECT_TRUE(ui::Click(wizard_, QStringLiteral("按钮导入")));
    // Nothing pending proves that the expected message really was shown, not merely that the click
    // returned.
    EXPECT_EQ(dialogs.Pending(), 0);
    // A window that still exists but has finished counts as closed too. In both cases wizard_ is
    // cleared, so that TearDown and the next Open do not touch it.
    if (alive && !alive->IsFinished()) return false;
    wizard_ = nullptr;
    return true;
  }

  static void Sql(const std::string& statement) { SeedCompanyDatabase({statement}); }
  // The rows of a query, each row's values joined by "|", rows by ";".
  static std::string Select(const std::string& sql) {
    // Each call opens its own connection, so it sees what is stored and not what the wizard's
    // session believes. A failure comes back as text, which then fails the caller's comparison and
    // shows the reason in the test output.
    MysqlConnection db;
    if (!host_->Connect(db)) return "no connection";
    const auto result = db.Query(sql);
    if (!result) return "failed: " + db.error();
    std::string text;
    for (const auto& row : result->rows) {
      std::string line;
      // A database NULL is spelled out, so it differs from an empty text: a row of 1 and NULL
      // reads "1|NULL", a row of 1 and an empty text reads "1|".
      for (std::size_t i = 0; i < row.size(); ++i) line += (i ? "|" : "") + row[i].value_or("NULL");
      text += (text.empty() ? "" : ";") + line;
    }
    return text;
  }

  // Becomes null by itself when the window is deleted, which happens outside the test's hands
  // after a successful import.
  QPointer<ImportWizardWindow> wizard_;
};

TEST_F(ImportWizardWindowTest, TheModuleOpensOnTheFirstPageWithTheRememberedSwitch) {
  // Written before the module opens, since the box takes its starting state from this entry.
  ASSERT_TRUE(IniFile(session_->sys_ini_path().string()).Write("导入导出", "wps", "真"));
  // The handler is queued first: the window is modal, so the checks run inside OpenModule, which
  // returns once the handler has closed the window.
  dialogs.ModalWindow(QStringLiteral("导入操作向导"), [this](ui::Window& window) {
    EXPECT_TRUE(window.Find<QCheckBox>(QStringLiteral("选择框_wps"))->isChecked());
    EXPECT_FALSE(window.Find<QPushButton>(QStringLiteral("按钮导入"))->isVisible());
    EXPECT_EQ(ui::TextOf(&window, QStringLiteral("标签3")),
              QStringLiteral("重要提示:导入功能是不可逆的，建议在导入前先备份数据！"));
    EXPECT_TRUE(ui::Click(&window, QStringLiteral("选择框_wps")));
    // The new state is in the file straight after the click, while the window is still open;
    // closing is not what saves it.
    EXPECT_EQ(IniFile(session_->sys_ini_path().string()).Read("导入导出", "wps"), "假");
    window.Close();
  });
  EXPECT_TRUE(OpenModule("1141"));
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(ImportWizardWindowTest, KindsAreOneChoiceAndEachShowsItsCategoryControls) {
  const std::string file = Workbook("kinds.xlsx", Rows{{"名称"}, {"x"}});
  Open();
  auto* kinds = Control<ui::ListView>("超级列表框类别");
  ASSERT_EQ(kinds->ItemCount(), 6);
  EXPECT_EQ(kinds->Text(4, 1), QStringLiteral("导入服务项目"));
  // The boxes behave as one choice: ticking the second kind clears the first without a click on
  // it.
  Tick(kinds, kWorkOrders, true);
  Tick(kinds, kParts, true);
  EXPECT_FALSE(kinds->IsChecked(kWorkOrders));
  EXPECT_TRUE(kinds->IsChecked(kParts));
  // Leaves no kind ticked, which the second refusal below needs.
  Tick(kinds, kParts, false);

  // At the first entry both faults are present, a missing file and no kind, and the message is
  // about the file. So the file is checked before the kind.
  const struct {
    std::string file;
    const char* message;
  } refusals[] = {{folder_.File("missing.xlsx").string(), "Excel 文件不存在！"},
                  {file, "请选择导入数据类型！"}};
  for (const auto& refusal : refusals) {
    EXPECT_TRUE(ui::Type(wizard_, QStringLiteral("编辑框文件名"), QString::fromStdString(refusal.file)));
    dialogs.Message(kAnswerOk, QString::fromUtf8(refusal.message));
    EXPECT_TRUE(ui::Click(wizard_, QStringLiteral("按钮下一步")));
    EXPECT_EQ(dialogs.Pending(), 0);
    EXPECT_FALSE(Control("按钮导入")->isVisible()) << "the first page stays";
  }

  // The number of statuses comes from the database instead of being fixed here. Rows without a
  // name are left out, as the combo does not list them.
  const std::string statuses = Select("select count(*) from ztk where MC <> ''");
  const struct {
    int kind;
    const char* label;  // "" when the category label and combo are hidden
    int items;
    bool tree;
    bool document_class;
  } cases[] = {
      {kWorkOrders, "工单状态", std::stoi(statuses), false, true},
      {kServiceItems, "", 0, false, false},
      {kParts, "配件类别", 5, true, false},
      {kRepairItems, "项目类别", 4, true, false},
      {kPartners, "单位类别", 2, true, false},
      {kModels, "", 0, true, false},
  };
  // One wizard goes through all the kinds, so each case starts from the controls the one before
  // left behind. Work orders come directly before service items, which must hide the label, the
  // combo and the document class again.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    Next(file, c.kind);
    // Fatal, because the checks that follow would say nothing about a second page that never
    // appeared.
    ASSERT_TRUE(Control("按钮导入")->isVisible());
    EXPECT_EQ(Control("标签6")->isVisible(), *c.label != '\0');
    EXPECT_EQ(Control("组合框类别")->isVisible(), *c.label != '\0');
    if (*c.label) {
      EXPECT_EQ(ui::TextOf(wizard_, QStringLiteral("标签6")), QString::fromUtf8(c.label));
      EXPECT_EQ(Control<QComboBox>("组合框类别")->count(), c.items);
    }
    EXPECT_EQ(Control("树型框1")->isVisible(), c.tree);
    EXPECT_EQ(Control("组合框单据分类")->isVisible(), c.document_class);
    EXPECT_EQ(Control("标签单据分类")->isVisible(), c.document_class);
    Back();
    EXPECT_FALSE(Control("按钮导入")->isVisible());
  }
  Next(file, kParts);
  auto* goods = Control<QComboBox>("组合框类别");
  EXPECT_EQ(goods->itemText(0), "");
  EXPECT_EQ(goods->itemText(1), QStringLiteral("配件"));
  // The number carried by an item is what identifies it, apart from its text. The test of parts
  // below chooses item 2 and finds 2 stored in PJFL.
  EXPECT_EQ(goods->itemData(4).toInt(), 4);
  EXPECT_EQ(Control<ui::TreeView>("树型框1")->Text(0), QStringLiteral("所有配件"));
}

TEST_F(ImportWizardWindowTest, PairingByHandGivesEachFieldToOneRow) {
  Open();
  Next(Workbook("hand.xlsx", Rows{{"名称", "型号", "备注"}, {"a", "b", "c"}}), kParts);
  PairByHand(0, QStringLiteral("货品物料名称"));
  RightClick(1);
  EXPECT_FALSE(Offered().contains(QStringLiteral("货品物料名称"))) << "a taken field is not offered again";
  // The kind has 15 fields; one is taken by row 0, so 14 are left to offer.
  EXPECT_EQ(Offered().size(), 14);
  PairByHand(1, QStringLiteral("型号"));
  EXPECT_EQ(Pairs(), "[名称->货品物料名称+][型号->型号+][备注->]");

  // A tick shows that a row has a field and cannot create a pair. The reverse direction works:
  // clearing the tick of a paired row removes its field.
  Tick(Pairing(), 2, true);
  EXPECT_EQ(Pairs(), "[名称->货品物料名称+][型号->型号+][备注->]") << "ticking an unpaired row is undone";
  Tick(Pairing(), 1, false);
  EXPECT_EQ(Pairs(), "[名称->货品物料名称+][型号->][备注->]");
  RightClick(2);
  EXPECT_TRUE(Offered().contains(QStringLiteral("型号"))) << "unticking freed the field";

  // Answering no must keep the old pair. The two questions have the same text, so the order in
  // which the answers are queued decides which click gets which.
  dialogs.Message(kAnswerNo, QStringLiteral("此条目已配对，是否清除后重新配对？"));
  RightClick(0);
  EXPECT_EQ(Pairs(), "[名称->货品物料名称+][型号->][备注->]");
  dialogs.Message(kAnswerYes, QStringLiteral("此条目已配对，是否清除后重新配对？"));
  // The right click inside PairByHand raises the question and uses up the queued yes; the old
  // field is then freed and the list opens for the new choice.
  PairByHand(0, QStringLiteral("备注"));
  EXPECT_EQ(Pairs(), "[名称->备注+][型号->][备注->]");
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(ImportWizardWindowTest, SameNamePairingAndFetchingTheColumnsAgain) {
  Open();
  // Two columns share one title. A field belongs to at most one row, so only the first of them can
  // take it, and 其它 matches no field at all.
  Next(Workbook("same.xlsx", Rows{{"客户名称", "客户名称", "电话1", "其它"}, {"a", "b", "c", "d"}}),
       kWorkOrders);
  // The question comes before anything is cleared, so a no leaves the rows as they were.
  dialogs.Message(kAnswerNo, QStringLiteral("当前操作会清除已设置配对信息，是否继续此操作？"));
  EXPECT_TRUE(ui::Click(wizard_, QStringLiteral("超级按钮同名")));
  EXPECT_EQ(Pairs(), "[客户名称->][客户名称->][电话1->][其它->]");
  dialogs.Message(kAnswerYes);
  EXPECT_TRUE(ui::Click(wizard_, QStringLiteral("超级按钮同名")));
  EXPECT_EQ(Pairs(), "[客户名称->客户名称+][客户名称->][电话1->电话1+][其它->]");
  // The caption 客户名称 belongs to the field DWID in the pairing, yet a run stores the cell in KHXM
  // and leaves DWID empty, as the test of statuses and dates shows. Look at both when changing
  // either.
  EXPECT_EQ(wizard_->pairing().fields().Name(wizard_->pairing().rows()[0].number), "DWID");
  dialogs.Message(kAnswerYes);
  EXPECT_TRUE(ui::Click(wizard_, QStringLiteral("超级按钮同名")));
  EXPECT_EQ(Pairs(), "[客户名称->][客户名称->][电话1->][其它->]") << "the fields paired before are skipped";
  dialogs.Message(kAnswerYes);
  EXPECT_TRUE(ui::Click(wizard_, QStringLiteral("超级按钮同名")));
  EXPECT_EQ(Pairs(), "[客户名称->客户名称+][客户名称->][电话1->电话1+][其它->]") << "and offered again";

  // Fetching the columns builds the rows anew and asks nothing, unlike pairing by equal names. It
  // also frees the fields, hence the full list of 71 for a work order.
  EXPECT_TRUE(ui::Click(wizard_, QStringLiteral("按钮1取列")));
  EXPECT_EQ(Pairs(), "[客户名称->][客户名称->][电话1->][其它->]");
  RightClick(3);
  EXPECT_EQ(Offered().size(), 71) << "after 取列 every field is free";
}

TEST_F(ImportWizardWindowTest, TheSwitchReadsTheActiveSheetsFirstLineWithoutSheetOrTitleRowChoice) {
  // The second sheet is saved as the active one and its titles differ from the first sheet's, so
  // the titles in the pairing list tell which sheet was read.
  const std::string file = Workbook("wps.xlsx",
                                    {testing::FixtureSheet{"甲", Rows{{"不用"}, {"x"}}, {}},
                                     testing::FixtureSheet{"乙", Rows{{"名称", "备注"}, {"a", "b"}}, {}}},
                                    1);
  Open();
  EXPECT_TRUE(ui::Click(wizard_, QStringLiteral("选择框_wps")));
  Next(file, kModels);
  // With the switch on, the sheet and the title row are fixed by the way of reading, so the
  // controls that would choose them are disabled.
  EXPECT_FALSE(Control("组合框表名")->isEnabled());
  EXPECT_FALSE(Control("编辑框开始行")->isEnabled());
  EXPECT_FALSE(Control("按钮1取列")->isEnabled());
  EXPECT_EQ(Pairs(), "[名称->][备注->]");
  // Going back and on reads the columns a second time. The rows must be replaced and not added to
  // the old ones, which would give four rows here.
  Back();
  EXPECT_TRUE(ui::Click(wizard_, QStringLiteral("按钮下一步")));
  EXPECT_EQ(Pairs(), "[名称->][备注->]") << "each column once after going back and on";

  EXPECT_TRUE(ui::Click(wizard_, QStringLiteral("选择框_wps")));
  // The changed switch takes effect with the next 下一步, which chooses the way of reading and
  // enables or disables the controls anew.
  Back();
  EXPECT_TRUE(ui::Click(wizard_, QStringLiteral("按钮下一步")));
  EXPECT_TRUE(Control("按钮1取列")->isEnabled());
  EXPECT_EQ(Control<QComboBox>("组合框表名")->count(), 2);
  EXPECT_EQ(Pairs(), "[不用->]") << "the provider path starts on the first sheet";
}

TEST_F(ImportWizardWindowTest, ImportRefusesWithoutPairingCategoryOrFile) {
  // Each step below removes one reason for refusal and so meets the next: first the pairing, then
  // the combo, then the tree or the document class, and last the file.
  const std::string file = Workbook("refuse.xlsx", Rows{{"名称"}, {"不该存入"}});
  Open();
  Next(file, kParts);
  EXPECT_FALSE(Import(QString()));
  EXPECT_TRUE(Balloon().contains(QStringLiteral("无对应的新条目字段名称。"))) << Balloon().toStdString();
  PairByHand(0, QStringLiteral("货品物料名称"));
  EXPECT_FALSE(Import(QString()));
  EXPECT_EQ(Balloon(), QStringLiteral("请选择配件类别！"));
  Choose("组合框类别", 0);  // the empty first item is a choice
  EXPECT_FALSE(Import(QString()));
  EXPECT_EQ(Balloon(), QStringLiteral("请选择自定义类别！")) << "no category ticked stops before reading";
  // The value is one no other row would have, so a count of 0 shows that none of the refused
  // attempts stored anything.
  EXPECT_EQ(Select("select count(*) from pjsj where MC = '不该存入'"), "0");

  Back();
  // The same wizard goes on with another kind. Its status must be asked for again, although an
  // item of the combo was chosen for the parts before.
  Next(file, kWorkOrders);
  PairByHand(0, QStringLiteral("客户名称"));
  EXPECT_FALSE(Import(QString()));
  EXPECT_EQ(Balloon(), QStringLiteral("请选择工单状态！"));
  Choose("组合框类别", 0);
  EXPECT_FALSE(Import(QString()));
  EXPECT_EQ(Balloon(), QStringLiteral("请选择单据分类！"));
  Choose("组合框单据分类", 0);
  // The columns were already fetched from this file, so the pairing is still complete. The run
  // opens the workbook again and must notice that it is gone; this refusal is a message box, not a
  // balloon.
  std::filesystem::remove(file);
  EXPECT_FALSE(Import(QStringLiteral("文件不存在，无法开始导入工作！")));
  EXPECT_EQ(Select("select count(*) from wxsj where KHXM = '不该存入'"), "0");
}

TEST_F(ImportWizardWindowTest, TheProviderPathImportsTheRowsBelowTheTitleRowWithCellsWhole) {
  // The table is emptied so that the codes start at FW-0001 and the expected text can be written
  // out in full.
  Sql("delete from fwxm");
  // The cells hold what can go wrong on the way into a statement: an ampersand, a single quote, a
  // backslash and double quotes. The empty row shows that a blank line neither ends the sheet nor
  // is skipped, and it uses up code FW-0004.
  const Rows rows = {{"名称", "金额"}, {"A&B", "12"}, {"O'Neil \\ \"x\"", "3"},
                     {"第四行", "4"},  {"", ""},      {"末行", "6"}};
  Open();
  Next(Workbook("services.xlsx", rows), kServiceItems);
  dialogs.Message(kAnswerYes);
  EXPECT_TRUE(ui::Click(wizard_, QStringLiteral("超级按钮同名")));
  EXPECT_EQ(Pairs(), "[名称->名称+][金额->金额+]");
  EXPECT_TRUE(Import(QStringLiteral("导入完成"))) << "a successful import closes the wizard";
  EXPECT_EQ(Select("select BH, MC, JE from fwxm order by ID"),
            "FW-0001|A＆B|12;FW-0002|O'Neil \\ \"x\"|3;FW-0003|第四行|4;FW-0004||;FW-0005|末行|6")
      << "rows 2 on; an empty row is imported with empty paired fields; \"&\" as typed text stores it";
  // EscapeSqlText makes the same change to "&" as the import did, so a search for A&B finds the
  // row stored as A＆B.
  EXPECT_EQ(Select("select count(*) from fwxm where MC='" + EscapeSqlText("A&B") + "'"), "1")
      << "found by the name as the operator types it";

  Sql("delete from fwxm");
  Open();
  Next(Workbook("services3.xlsx", rows), kServiceItems);
  EXPECT_TRUE(ui::Type(wizard_, QStringLiteral("编辑框开始行"), QStringLiteral("3")));
  // A typed title row does not change the pairing list until the columns are fetched. Row 3 then
  // supplies the titles, and its cells are no longer data.
  EXPECT_TRUE(ui::Click(wizard_, QStringLiteral("按钮1取列")));
  EXPECT_EQ(Pairs(), "[O'Neil \\ \"x\"->][3->]");
  // The titles are now data cells that equal no field's caption, so pairing by equal names would
  // find nothing.
  PairByHand(0, QStringLiteral("名称"));
  EXPECT_TRUE(Import(QStringLiteral("导入完成")));
  EXPECT_EQ(Select("select MC from fwxm order by ID"), "第四行;;末行") << "title row 3 skips rows 1 to 3";
}

TEST_F(ImportWizardWindowTest, WorkOrdersTakeStatusesDatesNamesAndNumbersByTheirRules) {
  Sql("delete from wxsj");
  // A status that exists in the database. A cell naming it keeps it, while an unknown or empty
  // cell takes the status chosen in the combo.
  const std::string kept = Select("select MC from ztk where MC <> '' order by ID limit 1");
  const std::vector<std::string> header = {"客户名称", "工单状态", "接机日期", "完工日期", "派工日期"};
  Open();
  Next(Workbook("orders.xlsx", Rows{header,
                                    {"张三", kept, "", "不是日期", "2026-03-04"},
                                    {"李四", "无此状态", "2026-01-02", "2026-02-03 08:09:10", "2025/3/4"},
                                    {"王五", "", "乱写", "2025/3/4 9:05", ""}}),
       kWorkOrders);
  dialogs.Message(kAnswerYes);
  EXPECT_TRUE(ui::Click(wizard_, QStringLiteral("超级按钮同名")));
  EXPECT_EQ(Pairs(),
            "[客户名称->客户名称+][工单状态->工单状态+][接机日期->接机日期+][完工日期->完工日期+]"
            "[派工日期->派工日期+]");
  auto* statuses = Control<QComboBox>("组合框类别");
  // Picks an item other than kept, so that a status from the cell and one from the combo can be
  // told apart: with kept at index 0 the choice is 1, otherwise 0.
  const int chosen = statuses->findText(QString::fromStdString(kept)) == 0 ? 1 : 0;
  Choose("组合框类别", chosen);
  // Read before the import, since success closes the wizard and the combo with it.
  const std::string chosen_text = statuses->itemText(chosen).toStdString();
  // The position of the document class is what ZH receives: 1 here, 0 in the second run below.
  Choose("组合框单据分类", 1);
  EXPECT_TRUE(Import(QStringLiteral("导入完成")));

  // The minute of the run is unknown, so the date query compares the first 11 characters, the date
  // and a blank, and the length: "YYYY-MM-DD HH:MM" has 16. Today's date is asked of the database.
  const std::string today = Select("select date_format(now(), '%Y-%m-%d')");
  EXPECT_EQ(
      Select("select NO, KHXM, DWID, HHZT, ZH, KID, BY1, BY2 from wxsj order by ID"),
      "1|张三||" + kept + "|1|1|F|F;2|李四||" + chosen_text + "|1|1|F|F;3|王五||" + chosen_text + "|1|1|F|F");
  // Dates, also written with "/": a cell with a time of day keeps it, a bare date takes the clock's
  // hours and minutes; RQ empty or unreadable gets now; WGRQ and PGRQ unreadable keep their text.
  EXPECT_EQ(
      Select("select left(RQ, 11), char_length(RQ), left(WGRQ, 11), char_length(WGRQ), left(PGRQ, 11), "
             "char_length(PGRQ) from wxsj order by ID"),
      today + " |16|不是日期|4|2026-03-04 |16;2026-01-02 |16|2026-02-03 |16|2025-03-04 |16;" + today +
          " |16|2025-03-04 |16||0");
  // The seconds of 08:09:10 are dropped and the hour of 9:05 is padded to 09, so both texts have
  // the same form and sort correctly.
  EXPECT_EQ(Select("select WGRQ from wxsj where NO in (2, 3) order by NO"), "2026-02-03 08:09;2025-03-04 09:05")
      << "the cell's time of day";
  // The middle of the code is left open; only the prefix and the running number, six digits wide,
  // are fixed.
  EXPECT_EQ(Select("select BH like 'WX%-000001' from wxsj where NO = 1"), "1");

  Sql("delete from wxsj");
  // One order left at 300 stands for a table already in use: the two new orders must become 301
  // and 302, not 1 and 2.
  Sql("insert into wxsj (ID, NO) values (300, 300)");
  Open();
  Next(Workbook("orders300.xlsx", Rows{{"客户名称"}, {"赵六"}, {"钱七"}}), kWorkOrders);
  PairByHand(0, QStringLiteral("客户名称"));
  Choose("组合框类别", 0);
  Choose("组合框单据分类", 0);
  const std::string status = Control<QComboBox>("组合框类别")->itemText(0).toStdString();
  EXPECT_TRUE(Import(QStringLiteral("导入完成")));
  EXPECT_EQ(Select("select NO, KHXM, ZH, HHZT, RQ <> '' from wxsj where ID > 300 order by ID"),
            "301|赵六|0|" + status + "|1;302|钱七|0|" + status + "|1")
      << "numbers go on from the largest ID; without paired status and date every row takes the chosen "
         "status and now";
}

// The link goes after the host stored an import of 20 orders and before its reply: the one 导入 is
// finished by the desk's sender (the same sheet sent again with its key, not numbered again), and the
// sheet is stored once.
TEST_F(ImportWizardWindowTest, AnImportWhoseReplyWasLostStoresItsSheetOnce) {
  Sql("delete from wxsj");
  // The proxy stands between the desk and the host and can drop a single reply, leaving the
  // request itself delivered.
  testing_support::CuttingProxy proxy(host_->port());
  ASSERT_NE(proxy.port(), 0);
  // The desk must be pointed at the proxy before it logs in, otherwise its session would go
  // directly to the host and nothing could be cut.
  folder_.NameHost(proxy.port());
  LogInAsAdministrator(true);
  // A fatal failure inside the login helper only leaves that helper, so the test has to stop here
  // itself.
  if (HasFatalFailure()) return;
  Rows rows = {{"客户名称"}};
  for (int i = 1; i <= 20; ++i) rows.push_back({"断线客户" + std::to_string(i)});
  Open();
  Next(Workbook("lost20.xlsx", rows), kWorkOrders);
  PairByHand(0, QStringLiteral("客户名称"));
  Choose("组合框类别", 0);
  Choose("组合框单据分类", 0);
  // Armed just before the import, so that none of the requests of logging in, opening and pairing
  // uses up the cut.
  proxy.CutReplyTo("sign=begin");
  EXPECT_TRUE(Import(QStringLiteral("导入完成")));
  // Without this check the test would also pass if the link had never been cut.
  EXPECT_EQ(proxy.cuts(), 1);
  // Twenty rows, twenty names and the numbers 1 to 20. A sheet stored twice would give 40 rows
  // with still only 20 names.
  EXPECT_EQ(Select("select count(*), count(distinct KHXM), min(NO), max(NO) from wxsj"), "20|20|1|20");
}

// Every date field of the order, not only the intake, finish and dispatch dates, is stored in the form
// the order window writes, since the lists compare and sort these texts: a date "YYYY-MM-DD", a date and
// time "YYYY-MM-DD HH:MM", from "2025/3/4", "2025/3/4 9:05" or a date cell read with its seconds.
TEST_F(ImportWizardWindowTest, EveryDateFieldIsStoredInTheFormTheOrderWindowWrites) {
  Sql("delete from wxsj");
  Open();
  // The columns differ in form: 购买时间 keeps only a date, so "2025-3-4 18:30" becomes 2025-03-04,
  // while the other two keep a time of day and lose seconds.
  Next(Workbook("dates.xlsx", Rows{{"客户名称", "购买时间", "预约日期", "回访时间"},
                                   {"甲", "2025/3/4", "2025/3/4 9:05", "2025-03-04 09:05:06"},
                                   {"乙", "2025-3-4 18:30", "2025/12/31", "2026/1/2 7:08"},
                                   {"丙", "", "不是日期", "0000-00-00 00:00"}}),
       kWorkOrders);
  dialogs.Message(kAnswerYes);
  EXPECT_TRUE(ui::Click(wizard_, QStringLiteral("超级按钮同名")));
  EXPECT_EQ(Pairs(), "[客户名称->客户名称+][购买时间->购买时间+][预约日期->预约日期+][回访时间->回访时间+]");
  Choose("组合框类别", 0);
  Choose("组合框单据分类", 0);
  EXPECT_TRUE(Import(QStringLiteral("导入完成")));
  // A bare date in 预约日期 takes the clock's time, which the test cannot know. The pattern checks
  // that two characters, a colon and two more follow the date, then puts a fixed word in place of
  // the value.
  EXPECT_EQ(Select("select KHXM, GJRQ, if(YYRQ like '2025-12-31 __:__', '2025-12-31 clock', YYRQ), HFSJ "
                   "from wxsj order by ID"),
            "甲|2025-03-04|2025-03-04 09:05|2025-03-04 09:05;"
            "乙|2025-03-04|2025-12-31 clock|2026-01-02 07:08;"
            "丙||不是日期|0000-00-00 00:00")
      << "a text that reads as no date stays as the sheet wrote it";
}

TEST_F(ImportWizardWindowTest, PartsFromTheWorkbookPathTakeCodesAndCategories) {
  Sql("delete from pjsj");
  // Rows left under these two numbers would make the insert below fail.
  Sql("delete from pjlbsj where ID in (903, 912)");
  Sql("insert into pjlbsj (ID, MC, XMBH, FXMBH, PX) values (903, '类三', 903, '1', 1), (912, '类十二', 912, "
      "'1', 2)");
  const std::string file =
      Workbook("parts.xlsx", Rows{{"货品物料名称", "进货价"}, {"P1", "1.5"}, {"P2", "2"}});
  // Run twice, once on an empty table and once on a table with a row at 300, so the two calls
  // differ only in where the codes begin.
  const auto import_parts = [&] {
    Open();
    EXPECT_TRUE(ui::Click(wizard_, QStringLiteral("选择框_wps")));
    Next(file, kParts);
    dialogs.Message(kAnswerYes);
    EXPECT_TRUE(ui::Click(wizard_, QStringLiteral("超级按钮同名")));
    Choose("组合框类别", 2);  // 货品
    auto* tree = Control<ui::TreeView>("树型框1");
    // The tree is walked from the top, so 903 is ticked before 912. The stored list reads
    // 00000912#00000903#, each number padded to eight digits and the last one ticked in front.
    for (int i = 0; i < tree->ItemCount(); ++i) {
      if (tree->Value(i).toInt() == 903 || tree->Value(i).toInt() == 912) Tick(tree, i, true);
    }
    EXPECT_TRUE(Import(QStringLiteral("导入完成")));
  };
  import_parts();
  EXPECT_EQ(Select("select BH, MC, JHJ, LBBM, XS, PJFL from pjsj order by ID"),
            "PJ-0001|P1|1.5|00000912#00000903#|假|2;PJ-0002|P2|2|00000912#00000903#|假|2")
      << "every line below the first; the later ticked category in front";

  Sql("delete from pjsj");
  // The codes go on from this row: PJ-0301 and PJ-0302, not PJ-0001 again.
  Sql("insert into pjsj (ID, BH, MC) values (300, 'PJ-0300', '旧')");
  import_parts();
  EXPECT_EQ(Select("select BH, MC from pjsj where ID > 300 order by ID"), "PJ-0301|P1;PJ-0302|P2");
}

TEST_F(ImportWizardWindowTest, PartnersAndRepairItemsTakeTheCategoriesTickedAndChosen) {
  Sql("delete from dqpp where ID = 901");
  Sql("delete from dqlb where ID = 902");
  Sql("insert into dqpp (ID, MC) values (901, '导入品牌')");
  Sql("insert into dqlb (ID, MC) values (902, '导入类别')");
  // One workbook serves both kinds. Partners find their name under 单位名称 and repair items theirs
  // under 名称, so the stored name also shows that the right column was taken.
  const std::string file =
      Workbook("partners.xlsx", Rows{{"单位名称", "名称"}, {"导入甲厂", "导入更换电容"}});
  // The two partner cases differ in the chosen item, which swaps the flags CJBZ and KFBZ, and in
  // the ticks. The second case alone gives 000000-6#, so in the first the part 000000-1# comes
  // from 所有分类, the earlier tick.
  const struct {
    int kind;
    int category;                 // the item of 组合框类别
    std::vector<QString> ticked;  // tree items by their text
    const char* table;
    const char* columns;
    const char* expected;
  } cases[] = {
      {kPartners,
       1,
       {QStringLiteral("所有分类"), QStringLiteral("维修自分类")},
       "khsj",
       "MC, CJBZ, KFBZ, XS, LBBM",
       "导入甲厂|真|假|假|000000-6#000000-1#"},
      {kPartners,
       0,
       {QStringLiteral("维修自分类")},
       "khsj",
       "MC, CJBZ, KFBZ, XS, LBBM",
       "导入甲厂|假|真|假|000000-6#"},
      {kRepairItems,
       2,
       {QStringLiteral("导入品牌"), QStringLiteral("导入类别")},
       "wxxm",
       "MC, PPID, LBID, LBBM",
       "导入更换电容|901|902|1020"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.table);
    // Only the rows this test imports are removed, so the query after the run finds the one row of
    // the current case.
    Sql(std::string("delete from ") + c.table + " where MC like '导入%'");
    Open();
    Next(file, c.kind);
    dialogs.Message(kAnswerYes);
    EXPECT_TRUE(ui::Click(wizard_, QStringLiteral("超级按钮同名")));
    Choose("组合框类别", c.category);
    auto* tree = Control<ui::TreeView>("树型框1");
    for (int i = 0; i < tree->ItemCount(); ++i) {
      // Ticks follow the order of the tree, not the order in which the case lists its texts; the
      // order matters because the stored list puts the later tick in front.
      if (std::find(c.ticked.begin(), c.ticked.end(), tree->Text(i)) != c.ticked.end()) Tick(tree, i, true);
    }
    EXPECT_TRUE(Import(QStringLiteral("导入完成")));
    EXPECT_EQ(Select(std::string("select ") + c.columns + " from " + c.table + " where MC like '导入%'"),
              c.expected);
  }
}

TEST_F(ImportWizardWindowTest, ARunStoresNothingWhenTheServerRefusesARowOrThereIsNothingToSend) {
  Sql("delete from fwxm");
  // Lets the server itself refuse one value. The bad row lies between two good ones, so a run that
  // stored row by row would leave 好1 behind.
  Sql("alter table fwxm add constraint import_probe check (MC <> '坏')");
  Open();
  Next(Workbook("bad.xlsx", Rows{{"名称"}, {"好1"}, {"坏"}, {"好2"}}), kServiceItems);
  PairByHand(0, QStringLiteral("名称"));
  // A click on 上一步 waiting when the run starts reaches the wizard between rows, and is refused.
  auto* back = Control<QPushButton>("按钮上一步");
  const QPointF middle = QRectF(back->rect()).center();
  // Posted, not sent: the events stay in the queue until the run lets the event loop work. Press
  // and release together make up the click.
  QCoreApplication::postEvent(
      back, new QMouseEvent(QEvent::MouseButtonPress, middle, back->mapToGlobal(middle), Qt::LeftButton,
                            Qt::LeftButton, Qt::NoModifier));
  QCoreApplication::postEvent(
      back, new QMouseEvent(QEvent::MouseButtonRelease, middle, back->mapToGlobal(middle), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier));
  // The server's refusal carries the name of the constraint, which identifies it as the cause.
  EXPECT_FALSE(Import(QStringLiteral("import_probe")));
  // Had the click on 上一步 been taken, the first page would be showing and 导入 would be hidden.
  EXPECT_TRUE(Control("按钮导入")->isVisible()) << "the wizard took no input while the run went on";
  // A failed run must give the controls back and hide the progress bar, or the operator could not
  // correct the sheet and try again.
  EXPECT_TRUE(Control("按钮导入")->isEnabled());
  EXPECT_FALSE(Control("进度条1")->isVisible());
  Sql("alter table fwxm drop constraint import_probe");
  EXPECT_EQ(Select("select count(*) from fwxm"), "0") << "one bad value stores no row";
  EXPECT_EQ(Pairs(), "[名称->名称+]") << "the wizard stays with its pairing";
  wizard_->Destroy();

  Open();
  // A title and nothing below it: the pairing can be completed, but the run finds no row to send
  // and says so instead of reporting success.
  Next(Workbook("empty.xlsx", Rows{{"名称"}}), kServiceItems);
  PairByHand(0, QStringLiteral("名称"));
  EXPECT_FALSE(Import(QStringLiteral("标题行以下没有数据行，没有导入任何数据！")));
  wizard_->Destroy();

  // 750 rows of a 10,000-character name (their amounts numbers, as the amount columns need): more
  // than one request may carry.
  std::string cell;
  // The character takes three bytes in UTF-8, so a name is 30,000 bytes and 750 of them come to
  // 22.5 million bytes before anything else is added.
  for (int i = 0; i < 10000; ++i) cell += "中";
  Rows huge = {{"名称", "金额", "提成金额"}};
  for (int i = 0; i < 750; ++i) huge.push_back({cell, "1", "2"});
  Open();
  EXPECT_TRUE(ui::Click(wizard_, QStringLiteral("选择框_wps")));
  Next(Workbook("huge.xlsx", huge), kServiceItems);
  dialogs.Message(kAnswerYes);
  EXPECT_TRUE(ui::Click(wizard_, QStringLiteral("超级按钮同名")));
  EXPECT_FALSE(Import(QStringLiteral("导入的数据超过了服务器单次请求的上限")));
  EXPECT_EQ(Select("select count(*) from fwxm"), "0");
}

// A sheet of a few hundred orders with one phone longer than its column: the host refuses the whole
// insert, and the message names the field as paired and the sheet's row, on both reading paths.
TEST_F(ImportWizardWindowTest, AValueTheDatabaseCannotHoldIsRefusedNamingTheSheetsRowAndTheField) {
  Sql("delete from wxsj");
  Rows rows = {{"客户名称", "电话2"}};
  for (int i = 1; i <= 300; ++i)
    rows.push_back({"客户" + std::to_string(i), "1380000" + std::to_string(1000 + i)});
  // Index 0 is the title row, which is sheet row 1, so index 217 is sheet row 218. Twenty-six
  // digits are one more than the column's 25.
  rows[217][1] = std::string(26, '9');  // sheet row 218
  struct Case {
    const char* file;
    bool workbook_path;
  } const cases[] = {{"long_phone.xlsx", false}, {"long_phone_wps.xlsx", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Open();
    // Set outright and not by a click, since a click would flip whatever state the wizard opened
    // with.
    Control<QCheckBox>("选择框_wps")->setChecked(c.workbook_path);
    Next(Workbook(c.file, rows), kWorkOrders);
    dialogs.Message(kAnswerYes);
    EXPECT_TRUE(ui::Click(wizard_, QStringLiteral("超级按钮同名")));
    EXPECT_EQ(Pairs(), "[客户名称->客户名称+][电话2->电话2+]");
    Choose("组合框类别", 0);
    Choose("组合框单据分类", 0);
    EXPECT_FALSE(Import(QStringLiteral("【电话2】第 218 行，最多 25 个字符，不能保存！")));
    // Fatal, because taking the last element of an empty list is undefined.
    ASSERT_FALSE(dialogs.ShownBoxes().empty());
    EXPECT_EQ(dialogs.ShownBoxes().back().text,
              QStringLiteral("【电话2】第 218 行，最多 25 个字符，不能保存！"));
    EXPECT_EQ(Select("select count(*) from wxsj"), "0");
    Control<QCheckBox>("选择框_wps")->setChecked(false);
    wizard_->Destroy();
  }
}

// A sheet of 120 orders whose money cells are blank (two warnings a row, which the blanks' zeros do not
// refuse) and one phone too long at sheet row 71, whose warning comes after the 64 a session shows by
// default: the host still reads it, and the run is refused naming that row; nothing is stored.
TEST_F(ImportWizardWindowTest, ACutValueAfterManyWarningsIsStillRefusedNamingTheSheetsRow) {
  Sql("delete from wxsj");
  Rows rows = {{"客户名称", "电话2", "检查费", "收费金额"}};
  for (int i = 1; i <= 120; ++i) rows.push_back({"客户" + std::to_string(i), "13800000000", "", ""});
  // Index 70 is the 70th order. The 69 orders before it give two warnings each, 138 in all, well
  // past the 64 that are shown by default.
  rows[70][1] = std::string(26, '9');  // sheet row 71
  Open();
  Next(Workbook("blank_fees.xlsx", rows), kWorkOrders);
  dialogs.Message(kAnswerYes);
  EXPECT_TRUE(ui::Click(wizard_, QStringLiteral("超级按钮同名")));
  EXPECT_EQ(Pairs(), "[客户名称->客户名称+][电话2->电话2+][检查费->检查费+][收费金额->收费金额+]");
  Choose("组合框类别", 0);
  Choose("组合框单据分类", 0);
  EXPECT_FALSE(Import(QStringLiteral("【电话2】第 71 行，最多 25 个字符，不能保存！")));
  EXPECT_EQ(Select("select count(*) from wxsj"), "0");
}

// 1,500 orders go in two statements of the one batch; a phone too long at sheet row 1302 is row 301 of
// the second, and the refusal names the sheet's row, not the first statement's row 301.
TEST_F(ImportWizardWindowTest, ARefusalInALaterStatementOfTheImportNamesTheSheetsRow) {
  Sql("delete from wxsj");
  Rows rows = {{"客户名称", "电话2"}};
  for (int i = 1; i <= 1500; ++i) rows.push_back({"客户" + std::to_string(i), "13800000000"});
  // Order 1301 is sheet row 1302 because of the title row. With 1,000 rows in the first statement
  // it is row 301 of the second, so the sheet's row is 1000 + 301 + 1.
  rows[1301][1] = std::string(26, '9');  // sheet row 1302
  Open();
  Next(Workbook("later_statement.xlsx", rows), kWorkOrders);
  dialogs.Message(kAnswerYes);
  EXPECT_TRUE(ui::Click(wizard_, QStringLiteral("超级按钮同名")));
  Choose("组合框类别", 0);
  Choose("组合框单据分类", 0);
  EXPECT_FALSE(Import(QStringLiteral("【电话2】第 1302 行，最多 25 个字符，不能保存！")));
  EXPECT_EQ(Select("select count(*) from wxsj"), "0");
}

// The same for a refusal other than a text too long: a character the company's character set cannot
// hold at sheet row 1302 is named by that row, though the first statement's row 301 is there too.
TEST_F(ImportWizardWindowTest, ACharacterNotStoredInALaterStatementOfTheImportNamesTheSheetsRow) {
  Sql("delete from wxsj");
  Rows rows = {{"客户名称", "电话2"}};
  for (int i = 1; i <= 1500; ++i) rows.push_back({"客户" + std::to_string(i), "13800000000"});
  // The four bytes form one UTF-8 character, one byte longer than MySQL's three-byte utf8 can
  // hold. It stands in the name column this time, so the message must name another field than in
  // the test before.
  rows[1301][0] = "客户\xF0\x9F\x98\x80";  // sheet row 1302
  Open();
  Next(Workbook("emoji_later.xlsx", rows), kWorkOrders);
  dialogs.Message(kAnswerYes);
  EXPECT_TRUE(ui::Click(wizard_, QStringLiteral("超级按钮同名")));
  Choose("组合框类别", 0);
  Choose("组合框单据分类", 0);
  EXPECT_FALSE(Import(QStringLiteral("【客户名称】第 1302 行，有数据库不能保存的字符（如表情符号），不能保存！")));
  EXPECT_EQ(Select("select count(*) from wxsj"), "0");
}

// 40,000 orders with two blank money cells each make 80,000 warnings, more than MariaDB counts for one
// statement: sent in statements of a bounded number of rows inside the one batch, every row is stored
// whole, once, the blanks as the zeros they stand for.
TEST_F(ImportWizardWindowTest, FortyThousandOrdersWithBlankMoneyCellsAreStoredWholeOnce) {
  Sql("delete from wxsj");
  Rows rows = {{"客户名称", "电话2", "检查费", "收费金额"}};
  // The phones are all alike, but each name is unique, so the count of distinct names below can
  // reveal a row that was lost or stored twice.
  for (int i = 1; i <= 40000; ++i) rows.push_back({"客户" + std::to_string(i), "13800000000", "", ""});
  Open();
  Next(Workbook("forty_thousand.xlsx", rows), kWorkOrders);
  dialogs.Message(kAnswerYes);
  EXPECT_TRUE(ui::Click(wizard_, QStringLiteral("超级按钮同名")));
  EXPECT_EQ(Pairs(), "[客户名称->客户名称+][电话2->电话2+][检查费->检查费+][收费金额->收费金额+]");
  Choose("组合框类别", 0);
  Choose("组合框单据分类", 0);
  // Of the four counts that follow, the first two show that no order is missing or doubled, the
  // third that both blank cells of each row became 0, and the last that no two orders share a
  // code.
  EXPECT_TRUE(Import(QStringLiteral("导入完成")));
  EXPECT_EQ(
      Select(
          "select count(*), count(distinct KHXM), sum(JCF = 0 and HJJE = 0), count(distinct BH) from wxsj"),
      "40000|40000|40000|40000");
}

// A money cell is stored as the number it reads as a whole, in cents; one that is no number ("1,200.00",
// which every reader of the text column would take as 1) refuses the sheet naming its row, storing none.
TEST_F(ImportWizardWindowTest, MoneyCellsAreStoredAsTheNumberTheyReadOrRefuseTheSheetNamingTheRow) {
  Sql("delete from wxsj");
  // Answers what Import answers. After a refusal the wizard is still open, so the caller destroys
  // it before the next call opens another.
  const auto import = [&](const char* file, const Rows& rows, const QString& message) {
    Open();
    Next(Workbook(file, rows), kWorkOrders);
    dialogs.Message(kAnswerYes);
    EXPECT_TRUE(ui::Click(wizard_, QStringLiteral("超级按钮同名")));
    EXPECT_EQ(Pairs(), "[客户名称->客户名称+][用户合计->用户合计+][收费金额->收费金额+]");
    Choose("组合框类别", 0);
    Choose("组合框单据分类", 0);
    return Import(message);
  };
  const std::vector<std::string> header = {"客户名称", "用户合计", "收费金额"};
  // The bad amount is in the second order, sheet row 3. The first order is in order and still must
  // not be stored.
  EXPECT_FALSE(import("grouped.xlsx", Rows{header, {"甲", "1200", "5"}, {"乙", "1,200.00", "5"}},
                      QStringLiteral("【用户合计】第 3 行，要为数字！")));
  EXPECT_EQ(Select("select count(*) from wxsj"), "0");
  wizard_->Destroy();

  EXPECT_TRUE(import("plain.xlsx",
                     Rows{header, {"甲", "1200.00", "１００"}, {"乙", " 0.125", ""}, {"丙", "", "7.5"}},
                     QStringLiteral("导入完成")));
  // "1200.00" is stored as 1200, full-width digits as 100, and " 0.125" without its blank and
  // rounded to cents as 0.13. A blank cell stays empty in YHHJ but becomes 0 in HJJE.
  EXPECT_EQ(Select("select KHXM, YHHJ, HJJE from wxsj order by ID"), "甲|1200|100;乙|0.13|0;丙||7.5");
}

TEST_F(ImportWizardWindowTest, TemplatesAreSavedPerKindAppliedAndDeleted) {
  // The backslash keeps the underscore literal; in LIKE a bare one stands for any single
  // character.
  Sql("delete from sysinfo where BH like 'template\\_%'");
  // The third column repeats the first one's title, which matters when a template, knowing only
  // titles, is applied at the end.
  const std::string file = Workbook("templates.xlsx", Rows{{"名称", "型号", "名称"}, {"a", "b", "c"}});
  Open();
  Next(file, kParts);
  // With nothing paired the wizard refuses before it asks for a name, so no input is queued here.
  dialogs.Message(kAnswerOk, QStringLiteral("请先设置好模板！"));
  EXPECT_TRUE(ui::Click(wizard_, QStringLiteral("超级按钮模板"))) << "asks no name";
  EXPECT_EQ(dialogs.Pending(), 0);

  PairByHand(0, QStringLiteral("货品物料名称"));
  PairByHand(1, QStringLiteral("型号"));
  // The same name twice shows that a template's name need not be unique, and the quote in it has
  // to survive the way into the statement.
  for (const QString& name : {QStringLiteral("O'模板"), QStringLiteral("O'模板")}) {
    dialogs.Input(name, QStringLiteral("输入模板名称"));
    EXPECT_TRUE(ui::Click(wizard_, QStringLiteral("超级按钮模板")));
  }
  dialogs.Input(QString(), QStringLiteral("输入模板名称"));  // an empty name stores nothing
  EXPECT_TRUE(ui::Click(wizard_, QStringLiteral("超级按钮模板")));
  EXPECT_EQ(dialogs.Pending(), 0);
  // Each pair is stored as "</>" followed by title->caption, and a column without a pair is left
  // out. The key ends in the table of the kind, which is how another kind's list stays empty.
  EXPECT_EQ(Select("select BH, MC, SZ from sysinfo where BH like 'template\\_%' order by ID"),
            "template_pjsj|O'模板|</>名称->货品物料名称</>型号->型号;"
            "template_pjsj|O'模板|</>名称->货品物料名称</>型号->型号");

  Back();
  Next(file, kRepairItems);
  dialogs.ModalWindow(QStringLiteral("导入模板"), [](ui::Window& window) {
    EXPECT_EQ(window.Find<ui::ListView>(QStringLiteral("超级列表框1"))->ItemCount(), 0) << "only its kind";
    window.Close();
  });
  EXPECT_TRUE(ui::Click(wizard_, QStringLiteral("超级按钮引入模板1")));

  Back();
  Tick(Control<ui::ListView>("超级列表框类别"), kParts, true);
  EXPECT_TRUE(ui::Click(wizard_, QStringLiteral("按钮下一步")));
  // A pair the template does not contain. It must be gone after loading, which proves that the old
  // pairing is cleared and not merged.
  PairByHand(2, QStringLiteral("规格"));
  dialogs.ModalWindow(QStringLiteral("导入模板"), [this](ui::Window& window) {
    auto* list = window.Find<ui::ListView>(QStringLiteral("超级列表框1"));
    ASSERT_EQ(list->ItemCount(), 2) << "two templates of one name are both listed";
    EXPECT_EQ(list->Text(0), QStringLiteral("O'模板"));
    EXPECT_FALSE(window.Find<QPushButton>(QStringLiteral("超级按钮1"))->isEnabled()) << "nothing selected";
    // Deleting works on the current row, so the button stays disabled until one is selected.
    list->SetCurrent(1);
    EXPECT_TRUE(window.Find<QPushButton>(QStringLiteral("超级按钮1"))->isEnabled());
    dialogs.Message(kAnswerNo, QStringLiteral("确实要删除选择的模板吗？"));
    EXPECT_TRUE(ui::Click(&window, QStringLiteral("超级按钮1")));
    EXPECT_EQ(list->ItemCount(), 2);
    dialogs.Message(kAnswerYes, QStringLiteral("确实要删除选择的模板吗？"));
    EXPECT_TRUE(ui::Click(&window, QStringLiteral("超级按钮1")));
    EXPECT_EQ(list->ItemCount(), 1);
    // After the deletion the remaining template is selected again explicitly, and 按钮3 then applies
    // it and closes the window.
    list->SetCurrent(0);
    EXPECT_TRUE(ui::Click(&window, QStringLiteral("按钮3")));
  });
  EXPECT_TRUE(ui::Click(wizard_, QStringLiteral("超级按钮引入模板1")));
  EXPECT_EQ(Pairs(), "[名称->货品物料名称+][型号->型号+][名称->]")
      << "every pairing cleared first; of two equal titles only the first";
  // The deletion reached the database, and of two templates with one name only the selected one
  // went.
  EXPECT_EQ(Select("select count(*) from sysinfo where BH = 'template_pjsj'"), "1");
}

// The title row is read as a whole number: one typed that is no whole number is refused before the
// columns are fetched again or any row is imported; read, the rows below it are imported.
TEST_F(ImportWizardWindowTest, ATitleRowThatIsNoWholeNumberIsRefusedAndNothingIsImported) {
  Sql("delete from fwxm");
  Open();
  Next(Workbook("titles.xlsx", Rows{{"名称"}, {"一"}, {"二"}}), kServiceItems);
  PairByHand(0, QStringLiteral("名称"));
  // Kept for comparison: the refused attempts must leave this pairing alone, and the import at the
  // end still runs with it.
  const std::string paired = Pairs();
  std::vector<const char*> refused(testing_support::kRefusedNumberTexts.begin(),
                                   testing_support::kRefusedNumberTexts.end());
  // A letter O between two digits looks like 100 but must not be read as 1 or 100.
  refused.push_back("1O0");
  for (const char* typed : refused) {
    EXPECT_TRUE(ui::Type(wizard_, QStringLiteral("编辑框开始行"), QString::fromUtf8(typed)));
    dialogs.Message(kAnswerOk, QStringLiteral("标题行要为数字！"));
    // Both buttons that use the title row are tried with each text, since each has to refuse it by
    // itself.
    EXPECT_TRUE(ui::Click(wizard_, QStringLiteral("按钮1取列")));
    EXPECT_EQ(dialogs.Pending(), 0) << typed;
    EXPECT_EQ(Pairs(), paired) << typed << ": the pairing stays";
    EXPECT_FALSE(Import(QStringLiteral("标题行要为数字！"))) << typed;
    EXPECT_EQ(Select("select count(*) from fwxm"), "0") << typed;
  }
  // Blanks around a whole number are accepted: this reads as title row 1, so rows 2 and 3 are
  // imported.
  EXPECT_TRUE(ui::Type(wizard_, QStringLiteral("编辑框开始行"), QStringLiteral(" 1 ")));
  EXPECT_TRUE(Import(QStringLiteral("导入完成")));
  EXPECT_EQ(Select("select MC from fwxm order by ID"), "一;二");
}

}  // namespace
}  // namespace vz
