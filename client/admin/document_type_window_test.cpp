// The document types window against the built host and a fresh company database: numbering shown and
// checked, name and code unique among the other kinds, values edited by their kind, read-only keys,
// moves within one section, restoring the default, and the layout stored whole ("&" included).
#include "client/admin/document_type_window.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTreeWidget>

#include <vector>

#include "client/admin/admin_windows.h"
#include "client/documents/layout_text.h"
#include "client/shell/testing/desk_host.h"
#include "common/json_object.h"
#include "common/testing/refused_numbers.h"
#include "platform/ui/testing/window_test_fixture.h"

namespace vz {
namespace {

using namespace std::chrono;

// Two sections that hold an identical pair of members, so that a move shows it keeps to its own.
constexpr const char* kLayout =
    R"({"n":"@CODE","c":"@NAME","H":{"BH":{"c":"单号","w":150,"t":0},"HHZT":{"c":"状态","w":150,"t":0},)"
    R"("XM":{"c":"项目","w":80}},"F":{"BH":{"c":"单号","w":150,"t":0},"HHZT":{"c":"状态","w":150,"t":0}},)"
    R"("B":{"S1":{"t":"invoice","d":"o,i"}}})";

// Fixture whose helpers all act on window_, the window opened last. A test that plays two desks
// keeps the earlier window in a pointer of its own and assigns it back to window_ before editing
// there again.
class DocumentTypeWindowTest : public testing_support::DeskHostTest<ui::WindowTest> {
 protected:
  void SetUp() override { SetUpAsAdministrator(true); }
  // A window the test left open goes before the host fixture is torn down. The guarded pointer is
  // null when the window has already been deleted, so both cases pass.
  void TearDown() override {
    if (window_ && !window_->IsFinished()) window_->Destroy();
    DeskHostTest::TearDown();
  }
  // A numbered kind of its own with the test layout stored for it (code and name as in klb).
  static void SeedKind(int id, const std::string& code, const std::string& fgf, const std::string& period,
                       const std::string& key) {
    const std::string name = "种类" + std::to_string(id);
    // Works on a copy, since kLayout serves every kind seeded here. The length 5 is that of
    // "@CODE" and of "@NAME", and the second mark is searched anew because the code put in first
    // may shift it.
    std::string layout = kLayout;
    layout.replace(layout.find("@CODE"), 5, code);
    layout.replace(layout.find("@NAME"), 5, name);
    // The two rows belong together through the key: KMC in klb equals BH in sysinfo. The layout's
    // "n" and "c" repeat DM and MC, so a test that edits neither saves the kind under the code and
    // name it had. The layout stands between single quotes and so must hold none.
    SeedCompanyDatabase({"insert into klb set ID=" + std::to_string(id) + ", MC='" + name + "', KMC='" + key +
                             "', DM='" + code + "', FGF='" + fgf + "', CD='" + period + "', XT='1'",
                         "insert into sysinfo set BH='" + key + "', SZ='" + layout + "'"});
  }
  // Does not close the window opened before; it only points window_ at the new one. The fixed day
  // makes the example number predictable.
  DocumentTypeWindow& Open(int id) {
    window_ = new DocumentTypeWindow(std::to_string(id), year_month_day{year(2020), month(5), day(19)});
    window_->Show();
    return *window_;
  }
  // A member under a collapsed branch is not among the items and gives -1, which tests also use to
  // prove absence. The index is the row in the tree as well, and it holds only until a branch is
  // expanded, collapsed or moved.
  int IndexOf(const std::string& path) const {
    const auto& items = window_->controller().items();
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (items[i].Path() == path) return int(i);
    }
    return -1;
  }
  // Expands the branches on the way, then double-clicks the value of the item.
  void EditValue(const std::string& path, const std::function<void(QComboBox&)>& edit) {
    // For "H.BH.w" the first round looks for "H.BH" and expands "H" if it is missing; the second
    // looks for the whole path and expands "H.BH". A path without a dot, such as "n", skips the
    // loop.
    for (std::size_t dot = path.find('.'); dot != std::string::npos;) {
      const std::size_t next = path.find('.', dot + 1);
      // The child is looked for first because a double click on column 0 toggles: on a branch that
      // is already open it would collapse it.
      if (IndexOf(path.substr(0, next)) < 0) window_->OnTreeDoubleClick(IndexOf(path.substr(0, dot)), 0);
      dot = next;
    }
    // Looked up only after the expanding, which inserts rows and shifts the indexes.
    const int index = IndexOf(path);
    ASSERT_GE(index, 0) << path;
    window_->OnTreeDoubleClick(index, 1);
    // The editor exists even when the value may not be edited; it is then merely not visible.
    // Losing the focus is called directly below, so storing the text does not depend on real
    // keyboard focus.
    auto* editor = window_->Find<QComboBox>(QStringLiteral("组合框移"));
    edit(*editor);
    window_->OnEditorLostFocus();
  }
  // Reads over a connection of its own, so it sees what was really stored. The answers differ by
  // case: "NULL" for a null column, "none" for no row or a failed query, and "" for an empty text.
  static std::string Query(const std::string& sql, const char* column) {
    MysqlConnection db;
    if (!host_->Connect(db)) return "no connection";
    const auto found = db.Query(sql);
    return found && !found->rows.empty() ? found->Get(0, column).value_or("NULL") : "none";
  }
  // The answer is queued first because the message appears inside OnSave. Nothing left pending
  // afterwards proves that the message was shown.
  void SaveExpecting(const QString& message) {
    dialogs.Message(ui::kAnswerOk, message);
    window_->OnSave();
    EXPECT_EQ(dialogs.Pending(), 0);
  }

  // Becomes null when the window is deleted, which a saved or cancelled window may be at any time
  // after it closes.
  QPointer<DocumentTypeWindow> window_;
};

// The pattern's bars part the date, the separator and the counter: with code WX and the fixed day,
// "YYYY-MM-DD|-|[00]" gives WX, 2020-05-19, - and 01. The second kind's pattern has no bars, and
// the window then shows the default three parts instead.
TEST_F(DocumentTypeWindowTest, NumberingIsShownFromTheKindAndItsExampleFromThePattern) {
  SeedKind(201, "WX", "YYYY-MM-DD|-|[00]", "7", "tk201");
  SeedKind(202, "WY", "YYMMDD", "1", "tk202");
  DocumentTypeWindow& window = Open(201);
  EXPECT_EQ(ui::TextOf(&window, QStringLiteral("编辑框4")), QStringLiteral("WX2020-05-19-01"));
  EXPECT_TRUE(window.Find<QRadioButton>(QStringLiteral("单选框_编一编号"))->isChecked()) << "CD 7";
  // The repair order holds the code WX already; the kind's own code is its layout's.
  EditValue("n", [](QComboBox& editor) { editor.setEditText(QStringLiteral("WZ")); });
  SaveExpecting(QStringLiteral("保存成功"));
  // Unified numbering is read from CD 7 but written as an empty text; a null would have come back
  // as "NULL".
  EXPECT_EQ(Query("select CD from klb where ID=201", "CD"), "");
  DocumentTypeWindow& short_pattern = Open(202);
  EXPECT_TRUE(short_pattern.Find<QRadioButton>(QStringLiteral("单选框_年"))->isChecked());
  EXPECT_EQ(ui::TextOf(&short_pattern, QStringLiteral("组合框1")), QStringLiteral("YYYY-MM-DD"));
  EXPECT_EQ(ui::TextOf(&short_pattern, QStringLiteral("组合框3")), QStringLiteral("-"));
  EXPECT_EQ(ui::TextOf(&short_pattern, QStringLiteral("组合框2")), QStringLiteral("[00]"));
}

// The same date part is refused or accepted by the period chosen: "YYYYMD" has a single M, so
// monthly numbering, which needs "MM", refuses it, while yearly numbering takes it.
TEST_F(DocumentTypeWindowTest, TheDatePartMustFitThePeriod) {
  SeedKind(211, "PA", "YYYY-MM-DD|-|[00]", "1", "tk211");
  DocumentTypeWindow& window = Open(211);
  ASSERT_TRUE(ui::Type(&window, QStringLiteral("组合框1"), QStringLiteral("YYYYMD")));
  ASSERT_TRUE(ui::Click(&window, QStringLiteral("单选框_月")));
  SaveExpecting(QStringLiteral("编号 按月 编码方式必须含 MM 。"));
  ASSERT_TRUE(ui::Click(&window, QStringLiteral("单选框_年")));
  SaveExpecting(QStringLiteral("保存成功"));
  EXPECT_EQ(Query("select CD from klb where ID=211", "CD"), "1");
  // FGF keeps the three parts with their bars, so that the window can take them apart again when
  // it is opened.
  EXPECT_EQ(Query("select FGF from klb where ID=211", "FGF"), "YYYYMD|-|[00]");
  DocumentTypeWindow& again = Open(211);
  ASSERT_TRUE(ui::Click(&again, QStringLiteral("单选框_编一编号")));
  // Unified numbering needs no date part at all, so an empty one can be saved.
  ASSERT_TRUE(ui::Type(&again, QStringLiteral("组合框1"), QString()));
  SaveExpecting(QStringLiteral("保存成功"));
  // BMFS holds the parts joined without bars: an empty date, "-" and "[00]" give "-[00]".
  EXPECT_EQ(Query("select BMFS from klb where ID=211", "BMFS"), "-[00]");
}

// The refused save leaves the window open with its edits, so the same window corrects the code and
// saves again.
TEST_F(DocumentTypeWindowTest, NameAndCodeMustDifferFromEveryOtherKind) {
  SeedKind(221, "UA", "", "", "tk221");
  SeedKind(222, "UB", "", "", "tk222");
  Open(221);
  EditValue("n", [](QComboBox& editor) { editor.setEditText(QStringLiteral("UB")); });
  SaveExpecting(QStringLiteral("标志或名称不能重复！"));
  EditValue("n", [](QComboBox& editor) { editor.setEditText(QStringLiteral("UA")); });
  // Types the name the kind already has, so both the name and the code now equal those in its own
  // row.
  EditValue("c", [](QComboBox& editor) { editor.setEditText(QStringLiteral("种类221")); });
  SaveExpecting(QStringLiteral("保存成功")) /* its own row does not count */;
  EXPECT_EQ(Query("select DM from klb where ID=221", "DM"), "UA");
}

// Edits go in as text, but each member keeps its JSON type: the width stays a number and the
// caption a text. The checks run twice, on the layout in the window and on the one read back after
// saving.
TEST_F(DocumentTypeWindowTest, ValuesAreStoredByTheirKindAndStatusAndPostingKeysStayFixed) {
  SeedKind(231, "VA", "", "", "tk231");
  Open(231);
  EditValue("H.BH.w", [](QComboBox& editor) { editor.setEditText(QStringLiteral("88")); });
  // The doubled backslash is one character in the value. It and the "&" must survive both the JSON
  // text and the SQL statement on the way to the database and back.
  EditValue("H.BH.c", [](QComboBox& editor) { editor.setEditText(QStringLiteral("单号&X\\Y")); });
  EditValue("H.BH.t", [](QComboBox& editor) {
    EXPECT_FALSE(editor.isEditable()) << "an input kind is chosen from its list";
    // The list shows captions while the layout stores a code: choosing 日期框 stores 6, as checked
    // below.
    editor.setCurrentIndex(editor.findText(QStringLiteral("日期框")));
  });
  // The helper still ends with the editor losing the focus, so this also shows that leaving a
  // hidden editor writes nothing: the width of H.HHZT is 150 afterwards.
  for (const char* fixed : {"H.HHZT.w", "B.S1.t"}) {
    EditValue(fixed, [&](QComboBox& editor) { EXPECT_FALSE(editor.isVisible()) << fixed; });
  }
  const JsonObject& layout = window_->controller().layout();
  EXPECT_EQ(layout.GetValueType("H.BH.w"), kJsonTypeNumber);
  EXPECT_EQ(layout.GetValue("H.BH.w"), "88");
  EXPECT_EQ(layout.GetValueType("H.BH.c"), kJsonTypeText);
  EXPECT_EQ(layout.GetValue("H.BH.t"), "6");
  EXPECT_EQ(layout.GetValue("H.HHZT.w"), "150");
  SaveExpecting(QStringLiteral("保存成功"));
  JsonObject stored;
  ASSERT_TRUE(ParseLayoutText(Query("select SZ from sysinfo where BH='tk231'", "SZ"), stored));
  EXPECT_EQ(stored.GetValue("H.BH.c"), "单号&X\\Y");
  EXPECT_EQ(stored.GetValue("H.BH.w"), "88");
}

// Two desks on one kind's layout: each save puts only the entries its window changed (a value, a
// section's order) into the layout as stored when it runs, so both desks' entries stay; the same entry
// changed at both refuses the later save naming it, and nothing of that save is stored, the kind's code
// included. One window saves twice.
TEST_F(DocumentTypeWindowTest, TwoDesksKeepEachOthersEntriesAndTheSameEntryRefusesNamingIt) {
  // The numbering as the window shows it, so that only the layout and the code are saved.
  SeedKind(271, "KA", "YYYY-MM-DD|-|[00]", "", "tk271");
  // BMFS is the FGF pattern without its bars: "YYYY-MM-DD", "-" and "[00]" joined.
  SeedCompanyDatabase({"update klb set BMFS='YYYY-MM-DD-[00]' where ID=271"});
  const auto typed = [](const char* text) {
    return [text](QComboBox& editor) { editor.setEditText(QString::fromUtf8(text)); };
  };
  // Parses the row anew at each call, so every check sees the layout as it is stored at that
  // moment.
  const auto stored = [] {
    JsonObject layout;
    EXPECT_TRUE(ParseLayoutText(Query("select SZ from sysinfo where BH='tk271'", "SZ"), layout));
    return layout;
  };
  // Both windows must read the layout before either saves; otherwise there would be no other
  // desk's change to meet. The second call to Open leaves window_ on the second desk.
  QPointer<DocumentTypeWindow> first = &Open(271);
  Open(271);
  EditValue("H.XM.c", typed("别台项目"));
  SaveExpecting(QStringLiteral("保存成功"));

  window_ = first;
  EditValue("H.BH.w", typed("99"));
  EditValue("n", typed("KB"));
  auto* tree = window_->Find<QTreeWidget>(QStringLiteral("超级列表框树型"));
  // A move acts on the tree's current item. XM passes HHZT, which is collapsed; BH, expanded by
  // the width edit above, is not its neighbour and does not hinder the move. The order BH, HHZT,
  // XM becomes BH, XM, HHZT.
  tree->setCurrentItem(tree->topLevelItem(IndexOf("H.XM")));
  window_->OnMoveUp();
  SaveExpecting(QStringLiteral("保存成功"));
  EXPECT_EQ(stored().GetValue("H.XM.c"), "别台项目") << "the other desk's entry stays";
  EXPECT_EQ(stored().GetValue("H.BH.w"), "99");
  EXPECT_EQ(stored().GetMemberNames("H"), (std::vector<std::string>{"BH", "XM", "HHZT"}));
  EXPECT_EQ(Query("select DM from klb where ID=271", "DM"), "KB");

  // Starts over with two fresh windows, which both read the width 99 and the code KB.
  first = &Open(271);
  Open(271);
  EditValue("H.BH.w", typed("55"));
  SaveExpecting(QStringLiteral("保存成功"));
  window_ = first;
  EditValue("H.BH.w", typed("77"));
  EditValue("n", typed("KC"));
  // The message names the entry by its captions in the tree, not by its path H.BH.w.
  SaveExpecting(QStringLiteral("布局【单据头/维修单号/宽度】已被他人更改，不能保存！"));
  EXPECT_EQ(stored().GetValue("H.BH.w"), "55");
  // The code KC conflicted with nothing, yet it is not stored either: a refused save leaves the
  // klb row alone too.
  EXPECT_EQ(Query("select DM from klb where ID=271", "DM"), "KB");

  // The refused window, its width put back as stored, saves its other changes. A second 保存 queued
  // behind that save finds the window closing and stores nothing more.
  EditValue("H.BH.w", typed("55"));
  EditValue("H.XM.w", typed("81"));
  SaveExpecting(QStringLiteral("保存成功"));
  // The layout's whole text and the row count are taken between the two saves, so that a second
  // write would show even under another key.
  const std::string saved = Query("select SZ from sysinfo where BH='tk271'", "SZ");
  const std::string rows = Query("select count(*) as n from sysinfo", "n");
  ASSERT_TRUE(window_);
  window_->OnSave();
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(Query("select SZ from sysinfo where BH='tk271'", "SZ"), saved);
  EXPECT_EQ(Query("select count(*) as n from sysinfo", "n"), rows) << "no layout row of another key";
  EXPECT_EQ(stored().GetValue("H.XM.w"), "81");
  EXPECT_EQ(stored().GetValue("H.BH.w"), "55");
  EXPECT_EQ(stored().GetValue("H.XM.c"), "别台项目");
  EXPECT_EQ(Query("select DM from klb where ID=271", "DM"), "KC");
}

// 恢复 gives up the stored layout only as the window read it: a layout another desk saved meanwhile is
// kept and the restore refused; opened again, the window restores it.
TEST_F(DocumentTypeWindowTest, ARestoreOverALayoutAnotherDeskSavedMeanwhileIsRefusedAndKeepsIt) {
  SeedKind(281, "RB", "YYYY-MM-DD|-|[00]", "", "tk281");
  SeedCompanyDatabase({"update klb set BMFS='YYYY-MM-DD-[00]' where ID=281"});
  QPointer<DocumentTypeWindow> first = &Open(281);
  Open(281);
  EditValue("H.BH.w", [](QComboBox& editor) { editor.setEditText(QStringLiteral("55")); });
  SaveExpecting(QStringLiteral("保存成功"));
  window_ = first;
  // The answers are used in this order: first the question is confirmed, and only then does the
  // restore find the layout changed.
  dialogs.Message(ui::kAnswerYes, QStringLiteral("您确定要恢复初始数据吗？"));
  dialogs.Message(ui::kAnswerOk, QStringLiteral("此单据类型的设置已被他人更改，不能恢复！"));
  ASSERT_TRUE(ui::Click(window_, QStringLiteral("超级按钮1")));
  EXPECT_EQ(dialogs.Pending(), 0);
  JsonObject kept;
  ASSERT_TRUE(ParseLayoutText(Query("select SZ from sysinfo where BH='tk281'", "SZ"), kept));
  EXPECT_EQ(kept.GetValue("H.BH.w"), "55");

  // The refused window is still open and still holds the layout as it first read it. Only a new
  // window reads the 55 and may give that layout up.
  window_->Destroy();
  Open(281);
  dialogs.Message(ui::kAnswerYes, QStringLiteral("您确定要恢复初始数据吗？"));
  dialogs.Message(ui::kAnswerOk, QStringLiteral("初始完成！"));
  ASSERT_TRUE(ui::Click(window_, QStringLiteral("超级按钮1")));
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(Query("select ID from sysinfo where BH='tk281'", "ID"), "none");
}

// Covers the table sections "L" and "R", where an alignment is stored as a word but chosen by
// caption. This kind has a layout of its own because kLayout has neither section.
TEST_F(DocumentTypeWindowTest, AlignmentsAreChosenByTheirCaptionsAndStoredAsTheFormsReadThem) {
  SeedCompanyDatabase(
      {"insert into klb set ID=261, MC='种类261', KMC='tk261', DM='AL', XT='1'",
       "insert into sysinfo set BH='tk261', SZ='{\"n\":\"AL\",\"c\":\"种类261\",\"H\":{\"BH\":"
       "{\"c\":\"单号\",\"t\":0}},\"L\":{\"MC\":{\"c\":\"名称\",\"a\":\"right\",\"e\":1}},"
       "\"R\":{\"SL\":{\"c\":\"数量\",\"a\":\"left\"}}}'"});
  Open(261);
  EditValue("L.MC.a", [](QComboBox& editor) {
    EXPECT_EQ(editor.currentText(), QStringLiteral("右对齐")) << "the stored alignment shown";
    ASSERT_EQ(editor.count(), 3);
    EXPECT_EQ(editor.itemText(0) + editor.itemText(1) + editor.itemText(2),
              QStringLiteral("左对齐居中右对齐"));
    // Index 1 is 居中, stored as "center"; index 2, used for R.SL below, is 右对齐, stored as "right".
    editor.setCurrentIndex(1);
  });
  EditValue("R.SL.a", [](QComboBox& editor) {
    EXPECT_EQ(editor.currentText(), QStringLiteral("左对齐"));
    editor.setCurrentIndex(2);
  });
  // The edits above opened L and R but not H, so H and then H.BH are expanded by hand to bring
  // H.BH.t among the items.
  window_->OnTreeDoubleClick(IndexOf("H"), 0);
  window_->OnTreeDoubleClick(IndexOf("H.BH"), 0);
  const struct {
    const char* path;
    const char* caption;
  } captions[] = {
      {"H.BH.t", "输入方式"}, {"L.MC.c", "名称"}, {"L.MC.a", "对齐方式"}, {"L.MC.e", "是否可编辑"}};
  for (const auto& c : captions) {
    ASSERT_GE(IndexOf(c.path), 0) << c.path;
    EXPECT_EQ(window_->controller().items()[std::size_t(IndexOf(c.path))].caption, c.caption) << c.path;
  }
  SaveExpecting(QStringLiteral("保存成功"));
  JsonObject stored;
  ASSERT_TRUE(ParseLayoutText(Query("select SZ from sysinfo where BH='tk261'", "SZ"), stored));
  EXPECT_EQ(stored.GetValueType("L.MC.a"), kJsonTypeText);
  EXPECT_EQ(stored.GetValue("L.MC.a"), "center");
  EXPECT_EQ(stored.GetValue("R.SL.a"), "right");
  // The number beside the edited alignment was never touched and must come through the save
  // unchanged.
  EXPECT_EQ(stored.GetValue("L.MC.e"), "1");
}

// The refusals run first and leave the order as it was, so the one successful move at the end
// starts from BH, HHZT, XM.
TEST_F(DocumentTypeWindowTest, MovesKeepToTheSectionAndAnswerAtItsEnds) {
  SeedKind(241, "MA", "", "", "tk241");
  Open(241);
  auto* tree = window_->Find<QTreeWidget>(QStringLiteral("超级列表框树型"));
  window_->OnTreeDoubleClick(IndexOf("H"), 0);
  // An empty message stands for a move that must succeed silently; otherwise the expected refusal
  // is queued before the move is made.
  const auto move = [&](const std::string& path, bool up, const QString& message) {
    tree->setCurrentItem(tree->topLevelItem(IndexOf(path)));
    if (!message.isEmpty()) dialogs.Message(ui::kAnswerOk, message);
    up ? window_->OnMoveUp() : window_->OnMoveDown();
    EXPECT_EQ(dialogs.Pending(), 0) << path;
  };
  move("H.BH", true, QStringLiteral("该结点是第一个，不能继续向上移动！"));
  move("H.XM", false, QStringLiteral("该结点是最后一个，不能继续向下移动！"));
  window_->OnTreeDoubleClick(IndexOf("H.BH"), 0);
  // HHZT itself is collapsed; the move is refused because BH, the neighbour it would pass, is
  // expanded.
  move("H.HHZT", true, QStringLiteral("必须收起子项目才能移动！"));
  // The second double click on column 0 collapses H.BH again, so the next move is allowed.
  window_->OnTreeDoubleClick(IndexOf("H.BH"), 0);
  move("H.BH", false, QString());
  const JsonObject& layout = window_->controller().layout();
  EXPECT_EQ(layout.GetMemberNames("H"), (std::vector<std::string>{"HHZT", "BH", "XM"}));
  EXPECT_EQ(layout.GetMemberNames("F"), (std::vector<std::string>{"BH", "HHZT"}))
      << "the equal pair in F stays";
  // With both collapsed, the rows in the tree must follow the new order in the layout directly.
  EXPECT_EQ(IndexOf("H.BH"), IndexOf("H.HHZT") + 1);
}

// "itype" tells the two layouts apart: the stored test layout lacks it and the built-in one has
// it, so its presence shows which of them a window has read.
TEST_F(DocumentTypeWindowTest, RestoringAndCancellingLeavesTheBuiltInDefault) {
  SeedKind(251, "RA", "", "", "tk251");
  DocumentTypeWindow& window = Open(251);
  EXPECT_LT(IndexOf("itype"), 0) << "the stored layout has no invoice type";
  dialogs.Message(ui::kAnswerYes, QStringLiteral("您确定要恢复初始数据吗？"));
  dialogs.Message(ui::kAnswerOk, QStringLiteral("初始完成！"));
  ASSERT_TRUE(ui::Click(&window, QStringLiteral("超级按钮1")));
  // The row is gone as soon as the restore is confirmed, without a save. Cancelling afterwards
  // must neither bring it back nor write a new one.
  EXPECT_EQ(Query("select ID from sysinfo where BH='tk251'", "ID"), "none");
  ASSERT_TRUE(ui::Click(&window, QStringLiteral("按钮_取消")));
  Open(251);
  EXPECT_GE(IndexOf("itype"), 0) << "reopened with the kind's built-in layout";
}

TEST_F(DocumentTypeWindowTest, TheDailyIncomeKindHidesItsDetailsAndStillStoresItsLayout) {
  // Removed first, so that a row found at the end can only come from this save.
  SeedCompanyDatabase({"delete from sysinfo where BH='sr'"});
  DocumentTypeWindow& window = Open(7);
  // Asks about visibility relative to the window, so the answer depends on the frame being hidden
  // and not on whether the window itself is on the screen.
  EXPECT_FALSE(window.Find<QGroupBox>(QStringLiteral("外形框3"))->isVisibleTo(&window));
  SaveExpecting(QStringLiteral("保存成功"));
  EXPECT_NE(Query("select ID from sysinfo where BH='sr'", "ID"), "none");
}

// A width is read as a whole number: one typed that is no whole number is refused and the layout keeps
// the width it had; read, it is stored.
TEST_F(DocumentTypeWindowTest, AWidthThatIsNoWholeNumberIsRefusedAndTheLayoutKeepsItsWidth) {
  SeedKind(291, "WA", "", "", "tk291");
  Open(291);
  const std::string before = window_->controller().layout().GetValue("H.BH.w");
  // Copies the shared list of refused texts in order to add one of its own, "1O0", which has the
  // letter O in the middle.
  std::vector<const char*> refused(testing_support::kRefusedNumberTexts.begin(),
                                   testing_support::kRefusedNumberTexts.end());
  refused.push_back("1O0");
  for (const char* typed : refused) {
    // The refusal comes when the editor loses the focus, not at the save, so it is queued before
    // each edit.
    dialogs.Message(ui::kAnswerOk, QStringLiteral("宽度要为数字！"));
    EditValue("H.BH.w", [&](QComboBox& editor) { editor.setEditText(QString::fromUtf8(typed)); });
    EXPECT_EQ(dialogs.Pending(), 0) << typed;
    EXPECT_EQ(window_->controller().layout().GetValue("H.BH.w"), before) << typed;
  }
  // Blanks around a number are allowed: " 96 " is read as 96 and stored without them.
  EditValue("H.BH.w", [](QComboBox& editor) { editor.setEditText(QStringLiteral(" 96 ")); });
  SaveExpecting(QStringLiteral("保存成功"));
  JsonObject stored;
  ASSERT_TRUE(ParseLayoutText(Query("select SZ from sysinfo where BH='tk291'", "SZ"), stored));
  EXPECT_EQ(stored.GetValue("H.BH.w"), "96");
}

}  // namespace
}  // namespace vz
