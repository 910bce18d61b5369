// Button strips and the quick-entry menu: the entries a layout gives and their command tags, the faces'
// widths, the menu's table; then on the offscreen platform against the built host and a fresh company
// database: the main window's strip in order, its buttons opening modules, the quick-entry menu opening
// a document, the settings arrow rebuilding the strip, stored and broken layouts, and the strips of the
// list windows.
#include <QApplication>
#include <QRegularExpression>

#include <algorithm>
#include <set>

#include "client/documents/layout_text.h"
#include "client/shell/document_router.h"
#include "client/shell/login_controller.h"
#include "client/shell/main_toolbar.h"
#include "client/shell/main_window.h"
#include "client/shell/main_window_slot.h"
#include "client/shell/module_registry.h"
#include "client/shell/quick_entry_menu.h"
#include "client/shell/tab_bar.h"
#include "client/shell/testing/desk_host.h"
#include "client/shell/toolbars.h"
#include "platform/ui/controls.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/image_list.h"
#include "platform/ui/testing/window_test_fixture.h"

// Texts print as themselves in failure messages.
void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}

namespace vz {
namespace {

// A deleted button becomes "(gone)" instead of being left out, so the positions in a failed
// comparison still match the strip.
QStringList Tags(const ButtonStrip& strip) {
  QStringList tags;
  for (const auto& button : strip) tags << (button ? ui::Tag(button) : QStringLiteral("(gone)"));
  return tags;
}

// Reads the text property, not the painted face; an arrow-only button gives an empty string.
QStringList Captions(const ButtonStrip& strip) {
  QStringList captions;
  for (const auto& button : strip) captions << (button ? button->text() : QStringLiteral("(gone)"));
  return captions;
}

std::vector<std::string> Keys(const std::vector<ToolbarEntry>& entries) {
  std::vector<std::string> keys;
  for (const ToolbarEntry& entry : entries) keys.push_back(entry.key);
  return keys;
}

// The last two cases fix the limits: a lone "c" becomes empty, and of two only the first goes.
TEST(ToolbarEntriesTest, CommandTagsLoseALeadingC) {
  const struct {
    const char* key;
    const char* tag;
  } cases[] = {{"c1121", "1121"}, {"ld", "ld"}, {"xz", "xz"}, {"print_xl2", "print_xl2"},
               {"4232", "4232"},  {"c", ""},    {"cc1", "c1"}};
  for (const auto& c : cases) EXPECT_EQ(ToolbarCommandTag(c.key), c.tag) << c.key;
}

TEST(ToolbarEntriesTest, TheMainStripWrapsTheShownEntriesBetweenQuickEntryAndTheSettingsArrow) {
  // One entry for each way to be shown or not: c1 has a width, c2 has 0, '-' has none, c3 has
  // 1e-8, which is under the 1e-7 limit, and '4232' gives its width as quoted text.
  const std::vector<ToolbarEntry> entries = ReadToolbarEntries("toolbar",
                                                               "{n:'x',H:{c1:{c:'甲',w:10,i:3,ts:'提示'},"
                                                               "c2:{c:'乙',w:0},"
                                                               "'-':{c:'-'},"
                                                               "c3:{c:'丙',w:1e-8},"
                                                               "'4232':{c:'丁',w:'80',t:24}}}");
  // c1 and 4232 survive, in text order, between the two fixed keys.
  ASSERT_EQ(Keys(entries), (std::vector<std::string>{"ld", "c1", "4232", "xl1"}));
  EXPECT_EQ(entries[0].caption, "录单");
  EXPECT_EQ(entries[0].icon, "30");
  EXPECT_EQ(entries[0].tooltip, "新单据录入");
  EXPECT_TRUE(entries[0].drop_down);
  EXPECT_EQ(entries[1].icon, "3");
  EXPECT_EQ(entries[1].tooltip, "提示");
  EXPECT_FALSE(entries[2].drop_down) << "only t 1 draws the arrow";
  EXPECT_EQ(entries[3].caption, "");
  EXPECT_TRUE(entries[3].drop_down);
  EXPECT_EQ(entries[3].tooltip, "设置工具条");

  EXPECT_EQ(Keys(ReadToolbarEntries("toolbar", "not a layout")), (std::vector<std::string>{"ld", "xl1"}));
  // Here the layout's ld hides the fixed one through its width of 0, while xl1 is overridden by
  // the settings arrow, which is put last.
  EXPECT_EQ(Keys(ReadToolbarEntries("toolbar", "{H:{ld:{c:'x',w:0},xl1:{c:'设置',w:5}}}")),
            (std::vector<std::string>{"xl1"}))
      << "a layout entry of a fixed key replaces it in its place";
  EXPECT_EQ(Keys(ReadToolbarEntries("djdh", "{H:{ld:{c:'x',w:1}}}")), (std::vector<std::string>{"ld"}))
      << "other strips have no fixed buttons";
}

TEST(ToolbarEntriesTest, FaceWidthsAddCaptionIconAndArrow) {
  // 6 + (5 + 6) for the arrow alone; below, 6 + (40 + 12) = 58, and with a 16 pixel icon and the
  // arrow 58 + 22 + 11 = 91.
  EXPECT_EQ(ToolbarButtonWidth(0, 0, true), 17) << "an arrow-only button";
  EXPECT_EQ(ToolbarButtonWidth(0, 0, false), 6);
  EXPECT_EQ(ToolbarButtonWidth(40, 0, false), 58);
  EXPECT_EQ(ToolbarButtonWidth(40, 16, true), 91);
}

TEST(QuickEntryMenuTest, ItemsSplitIntoCaptionAndMessage) {
  // The cases fix which quotes count. A text ending in a quote splits at its last pair, so
  // "a'b'c'd'" gives "d" and the apostrophe in "王's" stays in the caption. Other texts split at
  // the first quote, and the message ends at the next one or at the end. Without a quote, caption
  // and message are both the whole text.
  const struct {
    const char* item;
    const char* caption;
    const char* message;
  } cases[] = {{"销售单 XS'301'", "销售单 XS", "301"},
               {"plain", "plain", "plain"},
               {"a'b", "a", "b"},
               {"a'b'c'd'", "a'b'c", "d"},
               {"a'b'c", "a", "b"},
               {"王's 小票'51'", "王's 小票", "51"},
               {"''", "", ""}};
  for (const auto& c : cases) {
    const MenuItemParts parts = SplitMenuItem(c.item);
    EXPECT_EQ(parts.caption, c.caption) << c.item;
    EXPECT_EQ(parts.message, c.message) << c.item;
  }
  RowSet kinds;
  Row kind;
  kind.Set("ID", "7");
  kind.Set("MC", "日常收入单");
  kind.Set("DM", "SR");
  kinds.Append(kind);
  // The caption is MC, a space and DM; the message is the ID followed by "01", so kind 7 sends
  // 701.
  EXPECT_EQ(QuickEntryItems(kinds), (std::vector<std::string>{"日常收入单 SR'701'"}));
}

TEST(QuickEntryMenuTest, TheTableTakesAColumnPerTenItemsAndPadsTheLastRow) {
  // Item i reads "单i" with the message i01, so the first cell must link to 101.
  auto items = [](int n) {
    std::vector<std::string> list;
    for (int i = 1; i <= n; ++i) list.push_back("单" + std::to_string(i) + "'" + std::to_string(i) + "01'");
    return list;
  };
  // Nine items make one column and so nine rows. The image index counts from 0 while the messages
  // start at 101.
  const QString nine = IconMenuHypertext(items(9), 0, true);
  EXPECT_EQ(nine.count(QStringLiteral("<tr>")), 9);
  EXPECT_TRUE(nine.startsWith(QStringLiteral(
      "<table border=0><tr><td><a msg=101><image index=0 hotstyle=ls alt=vu></a></td></tr><tr>")));
  // 25 items take two columns: 13 rows hold 26 cells, so one is padding and the last image index
  // is 24. The last argument shows in hotstyle, "d" here and "ls" above.
  const QString many = IconMenuHypertext(items(25), 0, false);
  EXPECT_EQ(many.count(QStringLiteral("<tr>")), 13);
  EXPECT_EQ(many.count(QStringLiteral("<td></td>")), 1);
  EXPECT_TRUE(
      many.endsWith(QStringLiteral("<image index=24 hotstyle=d alt=vu></a></td><td></td></tr></table>")));
  // A given column count is used as it is: six items in four columns need two rows, eight cells,
  // two of them empty.
  EXPECT_EQ(IconMenuHypertext(items(6), 4, true).count(QStringLiteral("<td></td>")), 2);
  EXPECT_EQ(IconMenuHypertext({}, 0, true),
            QStringLiteral("<table border=1><tr><td>无可显示内容</td></tr></table>"));
  // With columns 0 the count is the items divided by ten, rounded down and at least 1: 19 gives 1,
  // 20 gives 2. A count of 3 is kept for 25 items.
  const struct {
    int items, columns, expected;
  } columns[] = {{0, 0, 1}, {9, 0, 1}, {10, 0, 1}, {19, 0, 1}, {20, 0, 2}, {25, 0, 2}, {25, 3, 3}};
  for (const auto& c : columns) EXPECT_EQ(QuickMenuColumns(c.items, c.columns), c.expected) << c.items;
}

// Runs each test against the host's database with an administrator's session. Layouts a test
// stores go into sysinfo and are deleted afterwards, so the next test starts from the default
// layouts.
class ToolbarWindowTest : public testing_support::DeskHostTest<ui::WindowTest> {
 protected:
  void SetUp() override { SetUpAsAdministrator(true); }
  void TearDown() override {
    // Reset first, because a test's opener may hold references to locals that no longer exist.
    SetDocumentOpener({});
    if (ui::Window* main = CurrentMainWindow()) main->Destroy();
    // Must come before the base TearDown, as Execute connects through host_. A test that stores a
    // layout under a further key has to add it here.
    Execute("delete from sysinfo where BH in ('toolbar', '编辑导航', '库存按钮')");
    DeskHostTest::TearDown();
  }
  // The ASSERT macros return from this helper only; the calling test goes on with the failure
  // recorded.
  void Execute(const std::string& sql) {
    MysqlConnection db;
    ASSERT_TRUE(host_->Connect(db));
    ASSERT_TRUE(db.Execute(sql)) << sql;
  }
  // The text stands between single quotes in the statement, so the layouts passed here quote their
  // captions with double quotes.
  void StoreLayout(const std::string& key, const std::string& text) {
    Execute("insert into sysinfo (BH, MC, SZ) values ('" + key + "', '', '" + text + "')");
  }
  MainWindow* Open() {
    // Not deleted by the tests; TearDown destroys it as the current main window.
    auto* window = new MainWindow(*session_);
    window->Show();
    return window;
  }
  // Gives null when no button has the tag. After a rebuild the strip holds new buttons, so look
  // the button up again instead of keeping the pointer.
  ui::Button* Button(MainWindow* window, const QString& tag) {
    for (const auto& button : window->Toolbar().Buttons())
      if (button && ui::Tag(button) == tag) return button;
    return nullptr;
  }
};

TEST_F(ToolbarWindowTest, TheDefaultMainStripShowsTheModulesInOrderInAtMostTwoRows) {
  MainWindow* window = Open();
  const ButtonStrip& strip = window->Toolbar().Buttons();
  // 17 captions: the quick entry, 15 from the layout and the empty one of the settings arrow.
  EXPECT_EQ(Captions(strip),
            (QStringList{"录单", "系统设置", "维修检测", "安装管理", "单据查询", "货运信息管理",
                         "应收应付管理", "员工奖惩管理", "帐面库存", "员工库存", "分类统计分析",
                         "维修员业务统计", "收付帐明细报表", "经营状况报表", "货品物料", "往来单位", ""}));
  EXPECT_EQ(Tags(strip).mid(0, 6), (QStringList{"ld", "1121", "2111", "2112", "8991", "4232"}));
  EXPECT_EQ(Tags(strip).back(), QStringLiteral("xl1"));
  EXPECT_EQ(strip.back()->width(), 17) << "the settings arrow is an arrow-only button";
  EXPECT_EQ(strip.back()->toolTip(), QStringLiteral("设置工具条"));
  EXPECT_EQ(strip.front()->toolTip(), QStringLiteral("新单据录入"));
  // For whole numbers "greater than b - 1" means "at least b".
  EXPECT_GT(strip[2]->width(), strip[4]->width() - 1) << "the layout's widths do not size the buttons";

  // On a screen as wide as an operator's every button shows, below the navigation tabs and above the
  // document tabs, in at most two rows.
  window->ToggleMaximised();
  window->resize(1400, 700);
  auto* bar = window->Find<QWidget>(QStringLiteral("高级选择夹导航上"));
  auto* tabs = window->Find<QWidget>(QStringLiteral("画板选项卡"));
  std::set<int> rows;
  for (const auto& button : strip) {
    ASSERT_TRUE(button->isVisible()) << button->text().toStdString();
    // A button's own position is relative to its parent; mapping it to the window makes it
    // comparable with the edges of the two bars.
    const QRect where(button->mapTo(window, QPoint(0, 0)), button->size());
    EXPECT_LE(where.right(), window->width()) << button->text().toStdString();
    EXPECT_GT(where.top(), bar->geometry().bottom()) << "below the navigation tabs";
    EXPECT_LE(where.bottom(), tabs->geometry().top()) << "above the document tabs";
    // Buttons of one row share their top, so the number of distinct tops is the number of rows.
    rows.insert(where.top());
  }
  EXPECT_LE(rows.size(), 2u);
  EXPECT_EQ(int(rows.size()), window->Toolbar().Rows());

  // Narrow, the strip keeps two rows and hides the rest; wide, one row, and the document tabs move up
  // by a button's height.
  window->resize(700, 500);
  EXPECT_EQ(window->Toolbar().Rows(), 2);
  EXPECT_FALSE(strip.back()->isVisible());
  // Taken before the next resize, which moves the tabs up.
  const int tabs_two_rows = tabs->geometry().top();
  window->resize(4000, 500);
  EXPECT_EQ(window->Toolbar().Rows(), 1);
  EXPECT_EQ(tabs_two_rows - tabs->geometry().top(), strip.front()->height());
}

TEST_F(ToolbarWindowTest, AModuleButtonOpensItsModule) {
  MainWindow* window = Open();
  ui::Button* repair = Button(window, QStringLiteral("2111"));
  ASSERT_NE(repair, nullptr);
  repair->click();
  ASSERT_EQ(GetTabBar().TabCount(), 1);
  EXPECT_EQ(GetTabBar().Caption(1), QStringLiteral("维修检测"));
  EXPECT_TRUE(repair->isEnabled()) << "enabled again once the module opened";

  // While its module opens the button is disabled, so that a second click cannot start it twice.
  ui::Button* settings = Button(window, QStringLiteral("1121"));
  // Set up before the click, since the modal window opens and closes inside click(); the disabled
  // state can only be seen from within it.
  dialogs.ModalWindow(QStringLiteral("系统设置"), [settings](ui::Window& modal) {
    EXPECT_FALSE(settings->isEnabled());
    modal.Close();
  });
  settings->click();
  // Nothing pending means the modal window really appeared, so the check inside it has run.
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_TRUE(settings->isEnabled());

  // The staff member changes after the window was opened, so the refusal shows that rights are
  // looked up at the click and not when the strip is built.
  session_->current_staff.SetID(5);
  session_->current_staff.Set("QX", "#0000=0#");
  dialogs.Message(ui::kAnswerOk, QStringLiteral("您无权操作此模块"));
  Button(window, QStringLiteral("8991"))->click();
  EXPECT_EQ(dialogs.Pending(), 0);
  // Still the one tab from the first part: the refused click opened nothing.
  EXPECT_EQ(GetTabBar().TabCount(), 1);
}

TEST_F(ToolbarWindowTest, TheQuickEntryMenuListsTheOfferedKindsAndAPickOpensANewDocument) {
  MainWindow* window = Open();
  Button(window, QStringLiteral("ld"))->click();
  ui::BalloonTip& balloon = window->Toolbar().QuickEntryBalloon();
  ASSERT_TRUE(balloon.isVisible());
  // The kinds with XT 1 that are offered (XS 真), by PX: sixteen, so one column.
  const QStringList links = balloon.Box()->LinkCommands();
  // Each link is a kind's ID followed by 01, so 1401 stands for kind 14.
  EXPECT_EQ(links, (QStringList{"101", "201", "301", "1401", "1501", "1601", "2701", "601", "3101", "401",
                                "501", "701", "2101", "3801", "4001", "4101"}));
  EXPECT_EQ(balloon.Box()->Hypertext().count(QStringLiteral("<tr>")), 16);

  std::vector<std::string> opened;
  // The opener records its arguments instead of opening an editor, which keeps this part free of
  // modal windows.
  SetDocumentOpener([&opened](const std::string& kind, const std::string& document, int install) {
    opened.push_back(kind + "|" + document + "|" + std::to_string(install));
  });
  ASSERT_TRUE(ui::ClickLink(*balloon.Box(), QStringLiteral("701")));
  EXPECT_FALSE(balloon.isVisible());
  // Kind 7, an empty document number and install 0.
  EXPECT_EQ(opened, (std::vector<std::string>{"7||0"})) << "913701: a new document of kind 7";

  // Through the document router the kind's editor opens (a placeholder until it is built).
  SetDocumentOpener({});
  // The pick closed the balloon, so the menu has to be opened again.
  Button(window, QStringLiteral("ld"))->click();
  dialogs.ModalWindow(QStringLiteral("单据"), [](ui::Window& editor) {
    // The router hands the kind over in window parameters: link 301 arrives as kind "3", and the
    // empty document parameter marks a new document.
    EXPECT_EQ(WindowParam("g_goodsDocumentKindParam"), "3");
    EXPECT_EQ(WindowParam("g_goodsDocumentIdParam"), "");
    editor.Close();
  });
  ASSERT_TRUE(ui::ClickLink(*balloon.Box(), QStringLiteral("301")));
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(ToolbarWindowTest, TheSettingsArrowRebuildsTheStripFromTheLayoutAsTheEditorLeftIt) {
  MainWindow* window = Open();
  const QStringList before = Captions(window->Toolbar().Buttons());
  // A QPointer turns null when its button is deleted, which is how the test sees the old strip go.
  QPointer<ui::Button> old_arrow = Button(window, QStringLiteral("xl1"));
  dialogs.ModalWindow(QStringLiteral("调整"), [](ui::Window& editor) {
    EXPECT_EQ(WindowParam("g_layoutEditorKey"), "toolbar");
    EXPECT_EQ(WindowParam("g_layoutEditorMode"), "");
    editor.Close();
  });
  old_arrow->click();
  EXPECT_EQ(dialogs.Pending(), 0);
  // The strip is rebuilt even when the editor changed nothing, so equal captions do not mean the
  // same buttons.
  EXPECT_EQ(Captions(window->Toolbar().Buttons()), before) << "cancelled: the unchanged layout again";
  // ClearButtonStrip uses deleteLater, and no event loop runs here to carry that out; the call
  // delivers the pending deletions.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(old_arrow.isNull()) << "the old buttons are gone";

  dialogs.ModalWindow(QStringLiteral("调整"), [this](ui::Window& editor) {
    // Stored while the editor is open, as a save would be, so the rebuild after closing reads the
    // new text. c5171 has width 0 and must stay away.
    StoreLayout("toolbar", "{c:\"toolbar\",n:\"\",H:{c2111:{c:\"维修\",w:80},c5171:{c:\"货品\",w:0}}}");
    editor.Close();
  });
  // Looked up anew, since the rebuild replaced the first arrow.
  Button(window, QStringLiteral("xl1"))->click();
  EXPECT_EQ(Captions(window->Toolbar().Buttons()), (QStringList{"录单", "维修", ""}));
}

TEST_F(ToolbarWindowTest, ABrokenStoredLayoutFallsBackToTheDefaultAndSaysWhichOnce) {
  // Two closing braces are left out, so the text cannot be parsed.
  StoreLayout("toolbar", "{H:{c2111:{c:\"维修\",w:80}");
  // Expected before Open, because the strip is built and the message shown while the window opens.
  dialogs.Message(ui::kAnswerOk,
                  QStringLiteral("保存的布局“toolbar”无法读取，已改用内置默认布局“toolbar”。"));
  MainWindow* window = Open();
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(window->Toolbar().Buttons().size(), 17u) << "the default strip";
  window->Toolbar().Build();
  // Counts the boxes of the whole test: the one from Open and none from the second Build.
  EXPECT_EQ(dialogs.ShownBoxes().size(), 1u) << "said once per key";

  Execute("update sysinfo set SZ = '' where BH = 'toolbar'");
  window->Toolbar().Build();
  EXPECT_EQ(window->Toolbar().Buttons().size(), 17u) << "an emptied text is the default again, silently";
  EXPECT_EQ(Session().layouts().GetLayoutText("djdh"),
            Session().layouts().GetLayoutText("djdh", nullptr, true));
}

TEST_F(ToolbarWindowTest, AStripWithoutShownButtonsStillOffersTheSettingsArrow) {
  // Both fixed keys are given width 0. That hides ld, but the settings arrow is put after the
  // layout is read and is shown regardless.
  StoreLayout("toolbar", "{H:{ld:{c:\"录单\",w:0},xl1:{c:\"\",w:0}}}");
  MainWindow* window = Open();
  EXPECT_EQ(Tags(window->Toolbar().Buttons()), QStringList{"xl1"});
  EXPECT_TRUE(window->Toolbar().Buttons().front()->isVisible());
}

TEST_F(ToolbarWindowTest, ListWindowStripsComeFromTheirLayouts) {
  ui::Window window;
  window.resize(1100, 120);
  auto* button_template = window.Add<ui::Button>(QStringLiteral("超级按钮导航"), QRect(0, 0, 60, 28));
  // The template itself stays hidden; its copies show because CreateToolbarButton calls show on
  // each.
  button_template->hide();
  std::vector<QString> clicked;
  // Connected on the template alone; the click on a copy below must arrive here with the copy's
  // tag.
  QObject::connect(button_template, &ui::Button::Clicked,
                   [&clicked](ui::Button* button) { clicked.push_back(ui::Tag(button)); });
  window.Show();

  ButtonStrip edit;
  BuildToolbarFromLayout(window, edit, *button_template, "编辑导航", Session().layouts(), &ToolbarIcons());
  EXPECT_EQ(Tags(edit), (QStringList{"xz", "edit", "del", "print", "导出", "导出_xl2", "联系卡", "回访",
                                     "返修", "发送短信", "sz", "pastebar", "pastebar_xl"}));
  // "导出_xl2" has neither caption nor icon, so it measures the 17 pixels of a bare arrow.
  EXPECT_EQ(edit[5]->width(), 17);
  EXPECT_EQ(DropDownArrowPicture().size(), QSize(5, 3));
  EXPECT_EQ(edit[0]->toolTip(), QStringLiteral("增加一条新记录"));
  EXPECT_EQ(edit[3]->toolTip(), QString()) << "no ts: no tooltip";
  EXPECT_EQ(edit[0]->height(), 28) << "the template's height";
  EXPECT_EQ(edit[0]->pos(), QPoint(20, 2));
  for (const auto& button : edit) EXPECT_LE(button->geometry().right(), 1000) << button->text().toStdString();
  edit[1]->click();
  EXPECT_EQ(clicked, std::vector<QString>{QStringLiteral("edit")})
      << "every copy reports through the template";

  // A stored layout replaces the default; a third row is hidden; without icons the faces are narrower.
  std::string many = "{H:{";
  // Forty captioned entries b0 to b39, too many for two rows of 1000 pixels; the comma goes before
  // each but the first.
  for (int i = 0; i < 40; ++i)
    many += (i ? ",b" : "b") + std::to_string(i) + ":{c:\"按钮名称" + std::to_string(i) + "\",w:80}";
  StoreLayout("库存按钮", many + "}}");
  ButtonStrip stock;
  BuildToolbarFromLayout(window, stock, *button_template, "库存按钮", Session().layouts(), nullptr);
  // Hidden buttons still belong to the strip, so the count is that of the layout.
  ASSERT_EQ(stock.size(), 40u);
  std::set<int> shown_rows;
  for (const auto& button : stock)
    if (button->isVisible()) shown_rows.insert(button->y());
  // Row two starts at the first row's 2 plus the button height 28 plus the gap 6. Hidden buttons
  // were filtered out, so a visible third row would add another value.
  EXPECT_EQ(shown_rows, (std::set<int>{2, 2 + 28 + 6}));
  EXPECT_FALSE(stock.back()->isVisible());

  ButtonStrip plain;
  // Without the stored row the key gives its default layout again, five buttons.
  Execute("delete from sysinfo where BH = '库存按钮'");
  BuildToolbarFromLayout(window, plain, *button_template, "库存按钮", Session().layouts(), nullptr);
  ButtonStrip with_icons;
  BuildToolbarFromLayout(window, with_icons, *button_template, "库存按钮", Session().layouts(),
                         &ToolbarIcons());
  EXPECT_EQ(Captions(plain), (QStringList{"价格方式", "分布情况", "明细帐本", "导出", "打印"}));
  // The two strips differ only in the icon list, so the first button grows by the width of icon 33
  // plus its gap of 6.
  EXPECT_EQ(with_icons[0]->width() - plain[0]->width(), ToolbarIcons().At(33).width() + 6);

  // Laid out again, a built strip keeps its buttons.
  const ui::Button* first = plain[0];
  // The strip is not empty, so this call only places the buttons again; the same pointer proves
  // that none was replaced.
  BuildToolbarFromLayout(window, plain, *button_template, "库存按钮", Session().layouts(), nullptr);
  EXPECT_EQ(plain[0], first);
}

TEST_F(ToolbarWindowTest, AQuotedPartOfATagBecomesTheTooltip) {
  ui::Window window;
  auto* button_template = window.Add<ui::Button>(QStringLiteral("模板"));
  // The part after the closing quote is kept, so "sh" and "x" join into the command "shx". The
  // height 0 asks for the fallback.
  ui::Button* button = CreateToolbarButton(*button_template, window, QStringLiteral("审核"),
                                           QStringLiteral("sh'审核后不能更改'x"), QPixmap(), false, 0);
  EXPECT_EQ(ui::Tag(button), QStringLiteral("shx"));
  EXPECT_EQ(button->toolTip(), QStringLiteral("审核后不能更改"));
  EXPECT_EQ(button->height(), 32) << "no template height: 32";
}

}  // namespace
}  // namespace vz
