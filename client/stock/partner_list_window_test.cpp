// The partner list, its category tree and the manufacturer list offscreen against the built host and
// a fresh company database: which partners each filter lists, the store restriction, literal
// keywords, the delete refusals, sub-card marks, pages, the tree's menu and its category writes.
#include "client/stock/partner_list_window.h"

#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>

#include "client/documents/category_tree_order.h"
#include "client/documents/document_service.h"
#include "client/documents/money_documents.h"
#include "client/documents/record_guard.h"
#include "client/documents/table_gateway.h"
#include "client/shell/desk_session.h"
#include "client/shell/move_to_dialog_controller.h"
#include "client/stock/manufacturer_list_window.h"
#include "client/stock/partner_windows_test_fixture.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/testing/ui_testing.h"

namespace vz {
namespace {

using ui::kAnswerOk;
using ui::kAnswerYes;

// Seeds one set of categories and partners for the suite, in which each partner differs in the one
// property that a filter or a check looks at. The helpers set widgets without triggering a query,
// so each test decides when the list is loaded.
class PartnerListWindowTest : public testing_support::PartnerWindowsTest {
 protected:
  static void SetUpTestSuite() {
    PartnerWindowsTest::SetUpTestSuite();
    // LBBM holds the category padded to eight characters and closed by "#", so 12 becomes
    // 00000012# and -6 becomes 000000-6#. The tests read KFBZ as customer, CJBZ as manufacturer,
    // XS as out of use, XT as protected, ZMP as the partner a sub-card belongs to and MDID as the
    // store. A category with FXMBH -1 is at the top level, and PX is its order among its siblings.
    const char* const statements[] = {
        "insert into khlbsj (ID, MC, XMBH, FXMBH, PX) values (12, '商户', 12, '-1', 1), (13, '家庭', 13, "
        "'-1', 2), "
        "(14, '单位', 14, '-1', 3), (15, '小商户', 15, '12', 1), (30, '排序父', 30, '-1', 4), "
        "(31, '甲', 31, '30', 1), (32, '乙', 32, '30', 2), (33, '丙', 33, '30', 5), (40, '移动父', 40, '-1', "
        "5), "
        "(41, '子一', 41, '40', 1), (42, '子二', 42, '40', 2), (50, '空父', 50, '-1', 6), "
        "(60, '三子父', 60, '-1', 7), (61, '首子', 61, '60', 1), (62, '中子', 62, '60', 2), "
        "(63, '末子', 63, '60', 3), (70, '独子父', 70, '-1', 8), (71, '独子', 71, '70', 1), "
        "(80, '可删类', 80, '-1', 9), (81, '旧名', 81, '-1', 10)",
        "insert into khsj (ID, BH, MC, GDDH, LBBM, KFBZ, CJBZ, XS, XT, ZMP, MDID) values "
        "(8001, 'C01', '客户甲', '', '00000012#', '真', '假', '假', '假', '', '3'), "
        "(8002, 'C02', '非客户乙', '', '00000012#', '假', '假', '假', '假', '', '3'), "
        "(8003, 'C03', '维修客户丙', '', '000000-6#', '真', '假', '假', '假', '', '3'), "
        "(8004, 'C04', '外店客户丁', '', '00000012#', '真', '假', '假', '假', '', '5'), "
        "(8005, 'C05', '无类客户戊', '', '', '真', '假', '假', '假', '', '3'), "
        "(8006, 'C06', '子名片己', '137', '00000012#', '真', '假', '假', '假', '8001', '3'), "
        "(8007, 'C07', '停用客户庚', '', '00000012#', '真', '假', '真', '假', '', '3'), "
        "(8008, 'C08', '保护客户辛', '', '00000014#', '真', '假', '假', '真', '', '3'), "
        "(8009, 'C09', '结算客户壬', '', '00000014#', '真', '假', '假', '假', '', '3'), "
        "(8010, 'C10', '可删客户癸', '', '00000014#', '真', '假', '假', '假', '', '3'), "
        "(8011, 'C11', '百分100%纯', '', '00000014#', '真', '假', '假', '假', '', '3'), "
        "(8012, 'C12', '百分100X纯', '', '00000014#', '真', '假', '假', '假', '', '3'), "
        "(8013, 'C13', '停用家庭', '', '00000013#', '真', '假', '真', '假', '', '3'), "
        "(8020, 'M01', '格力厂', '', '', '假', '真', '假', '假', '', '3'), "
        "(8021, 'M02', '停产厂', '', '', '假', '真', '真', '假', '', '3')",
        // The settlement partner of a work order only.
        "insert into wxsj (ID, KID, BH, JSDWID) values (9901, '1', 'W-9901', '8009')",
    };
    SeedCompanyDatabase({std::begin(statements), std::end(statements)});
  }

  // setChecked raises no clicked signal, so neither the setting is written nor a list loaded. A
  // test has to call ListByCategory or Search afterwards.
  static void Tick(ui::Window& window, const char* box, bool on) {
    window.Find<QCheckBox>(QString::fromUtf8(box))->setChecked(on);
  }
  static void Type(ui::Window& window, const char* box, const char* text) {
    window.Find<QLineEdit>(QString::fromUtf8(box))->setText(QString::fromUtf8(text));
  }
  // The query must name its result column v. A missing row reads as an empty text, which the
  // deletion tests use to tell that a partner is gone.
  std::string Value(const std::string& sql) { return session_->data_service().SelectRow(sql).Get("v"); }
};

TEST_F(PartnerListWindowTest, TheTreeListsTheCategorysCustomersAsTheBoxesAsk) {
  PartnerListWindow* list = Open<PartnerListWindow>();
  Select(*list, 12);
  // Four of category 12's six partners' properties matter here: 8002 is no customer, 8006 is a
  // sub-card and 8007 is out of use, which leaves 8001 and 8004.
  EXPECT_EQ(Listed(list->Grid()), (Ids{8001, 8004}));
  Tick(*list, "包含子名片_浏览有效", true);
  Tick(*list, "包含已停用状态", true);
  list->ListByCategory();
  EXPECT_EQ(Listed(list->Grid()), (Ids{8001, 8004, 8006, 8007})) << "never the non-customer 8002";

  Tick(*list, "包含子名片_浏览有效", false);
  Tick(*list, "包含已停用状态", false);
  // The item for all categories has the value -1. Partner 8005 has an empty LBBM, so it appears
  // here although no single category lists it.
  Select(*list, -1);
  const Ids all = Listed(list->Grid());
  EXPECT_TRUE(all.count(8005)) << "所有分类 lists a partner without categories";
  EXPECT_FALSE(all.count(8003)) << "repair-made partners stay hidden";
  EXPECT_FALSE(all.count(8002));
  // Partner 8003 is filed under -6, and this box is what lets it through.
  Tick(*list, "包含维修自分类", true);
  list->ListByCategory();
  EXPECT_TRUE(Listed(list->Grid()).count(8003));
}

TEST_F(PartnerListWindowTest, TheSearchMatchesTheTypedTextLiterallyAndHidesRepairMadePartners) {
  PartnerListWindow* list = Open<PartnerListWindow>();
  // "100%" must find 8011 but not 8012, whose name has an X in that place; taken as a LIKE
  // wildcard, the percent sign would match both. The apostrophe in O'Brien must not end the SQL
  // string early.
  const struct {
    const char* typed;
    bool with_repair;
    Ids listed;
  } cases[] = {
      {"100%", false, {8011}},  {"客户丙", false, {}},
      {"客户丙", true, {8003}}, {"乙", false, {}},  // not a customer
      {"O'Brien", false, {}},
  };
  for (const auto& c : cases) {
    Type(*list, "编辑框_搜索", c.typed);
    // Set in every round, so a tick from the case before does not carry over.
    Tick(*list, "包含维修自分类", c.with_repair);
    list->Search();
    EXPECT_EQ(Listed(list->Grid()), c.listed) << c.typed;
  }
}

TEST_F(PartnerListWindowTest, AnOperatorOfAStoreWithoutTheRightSeesThatStoreOnlySearchingToo) {
  // Store and rights are set before the window opens, since opening it already runs the first
  // query.
  session_->current_staff.SetID(9);
  session_->current_staff.Set("QX", "#5181=1#");
  session_->store_id = "3";
  PartnerListWindow* list = Open<PartnerListWindow>();
  Select(*list, 12);
  // Partner 8004 is in the same category but belongs to store 5.
  EXPECT_EQ(Listed(list->Grid()), (Ids{8001}));
  // The search is not limited to the category and 8004 has this word in its name, so the store
  // alone keeps it out.
  Type(*list, "编辑框_搜索", "客户");
  list->Search();
  EXPECT_FALSE(Listed(list->Grid()).count(8004));
  EXPECT_TRUE(Listed(list->Grid()).count(8001));

  // The right is added while the window stays open; the next search must already take it into
  // account.
  session_->current_staff.Set("QX", "#5181=1#5225=1#");
  list->Search();
  EXPECT_TRUE(Listed(list->Grid()).count(8004)) << "5225 shows every store";
}

// Partner 8008 is protected and 8009 is referred to only as the settlement partner of a work
// order. Both must be refused with their message before the question is asked, so no answer to a
// question is queued for them.
TEST_F(PartnerListWindowTest, ProtectedAndUsedPartnersStayAndOthersGoAfterTheQuestion) {
  PartnerListWindow* list = Open<PartnerListWindow>();
  Select(*list, 14);
  ui::Grid& grid = list->Grid();
  grid.SetCurrentCell(RowOf(grid, 8008), 1);
  // The dialog is modal and holds up HandleToolbar, so the expected text and the answer are queued
  // before the call.
  dialogs.Message(kAnswerOk, QString::fromUtf8(kPartnerProtectedText.data()));
  list->HandleToolbar(3);
  grid.SetCurrentCell(RowOf(grid, 8009), 1);
  dialogs.Message(kAnswerOk, QString::fromUtf8(kRecordInUseText.data()));
  list->HandleToolbar(3);
  // Nothing left in the queue means that each expected message really appeared.
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_TRUE(Listed(grid).count(8008) && Listed(grid).count(8009));

  grid.SetCurrentCell(RowOf(grid, 8010), 1);
  dialogs.Message(kAnswerYes, QString::fromUtf8(kDeletePartnerQuestionText.data()));
  list->HandleToolbar(3);
  EXPECT_FALSE(Listed(grid).count(8010));
  // Two rows left are 8008 and 8009, so 8010 has gone from the table and not just from the grid.
  EXPECT_EQ(Value("select count(*) as v from khsj where ID in (8008, 8009, 8010)"), "2");
}

// Another desk protects or deletes the partner while the question is open: the delete is refused with
// the message and the partner stays as that desk left it. Untouched, a partner whose mark is empty goes.
TEST_F(PartnerListWindowTest, APartnerProtectedOrDeletedAtAnotherDeskMeanwhileIsNotDeleted) {
  // A category of its own keeps these partners out of the lists that other tests compare exactly.
  ASSERT_TRUE(RunSql("insert into khlbsj (ID, MC, XMBH, FXMBH, PX) values (90, '两台', 90, '-1', 11)"));
  ASSERT_TRUE(RunSql(
      "insert into khsj (ID, BH, MC, GDDH, LBBM, KFBZ, CJBZ, XS, XT, ZMP, MDID) values "
      "(8030, 'C30', '两台甲', '', '00000090#', '真', '假', '假', '假', '', '3'), "
      "(8031, 'C31', '两台乙', '', '00000090#', '真', '假', '假', '假', '', '3'), "
      "(8032, 'C32', '两台丙', '', '00000090#', '真', '假', '假', NULL, '', '3')"));
  // Each case names what the other desk does during the question, the message that must follow and
  // the partner's stored mark afterwards. Partner 8032 has a NULL mark, which must not count as
  // protected.
  struct Case {
    long long id;
    const char* other_desk;  // nullptr: no other desk
    std::string_view message;
    const char* left;  // the partner's mark afterwards, "" when it is gone
  } cases[] = {
      {8030, "update khsj set XT='真' where ID=8030", kPartnerProtectedText, "真"},
      {8031, "delete from khsj where ID=8031", kRecordDeletedText, ""},
      {8032, nullptr, {}, ""},
  };
  PartnerListWindow* list = Open<PartnerListWindow>();
  Select(*list, 90);
  ui::Grid& grid = list->Grid();
  for (const Case& c : cases) {
    const std::string id = std::to_string(c.id);
    grid.SetCurrentCell(RowOf(grid, c.id), 1);
    // The callback runs while the question is open, so after the first checks and before the
    // delete itself. That is the gap this test is about.
    dialogs.Message(kAnswerYes, QString::fromUtf8(kDeletePartnerQuestionText.data()), [&] {
      if (c.other_desk != nullptr) ASSERT_TRUE(RunSql(c.other_desk));
    });
    if (!c.message.empty()) dialogs.Message(kAnswerOk, QString::fromUtf8(c.message.data()));
    list->HandleToolbar(3);
    EXPECT_EQ(dialogs.Pending(), 0) << id;
    // A refusal leaves the grid alone: 8031 is already gone from the table, yet its row is still
    // shown.
    EXPECT_EQ(Listed(grid).count(c.id), c.message.empty() ? 0u : 1u) << id;
    EXPECT_EQ(Value("select XT as v from khsj where ID=" + id), c.left) << id;
  }
}

// Another desk saves a receipt for the customer while "确定删除?" is up: the delete's batch finds the
// receipt and refuses with the in-use message, so the customer, the receipt and its balance stay together.
TEST_F(PartnerListWindowTest, AReceiptSavedAtAnotherDeskWhileTheQuestionIsUpKeepsTheCustomer) {
  ASSERT_TRUE(RunSql("insert into khlbsj (ID, MC, XMBH, FXMBH, PX) values (91, '收款类', 91, '-1', 12)"));
  ASSERT_TRUE(
      RunSql("insert into khsj (ID, BH, MC, GDDH, LBBM, KFBZ, CJBZ, XS, XT, ZMP, MDID, YE) values "
             "(8040, 'C40', '收款客户', '', '00000091#', '真', '假', '假', '假', '', '3', '0')"));
  testing_support::DeskFolder folder("other_desk");
  // A second session on the same host stands for the other desk, with its own connection and its
  // own operator.
  const std::unique_ptr<DeskSession> other = testing_support::LogInSecondDesk(folder, *host_);
  ASSERT_TRUE(other);
  DocumentService documents(other->data_client());
  documents.SetOperator({other->staff_id, other->staff_name, other->store_id});
  // The starting text differs from the empty result of a successful save, so the check below also
  // fails when the callback was never run.
  std::string their_save = "not run";

  PartnerListWindow* list = Open<PartnerListWindow>();
  Select(*list, 91);
  ui::Grid& grid = list->Grid();
  grid.SetCurrentCell(RowOf(grid, 8040), 1);
  // The whole receipt is saved inside the callback, so it is stored before the answer to the
  // question lets the delete go on.
  dialogs.Message(kAnswerYes, QString::fromUtf8(kDeletePartnerQuestionText.data()), [&] {
    Row head;
    head.Set("BH", kAutoNumberText);
    head.Set("KID", "4");
    head.Set("DWID", "8040");
    head.Set("KHXM", "收款客户");
    head.Set("YGID", other->staff_id);
    head.Set("ZHID", "7");
    head.Set("HJJE", "100");
    head.Set("YHJE", "0");
    head.Set("SH", "3");
    DocumentTypeOptions options;
    options.SetOption("ip", "1");
    options.SetOption("S1_d", "o,i");
    options.SetOption("S1_a", "0");
    their_save = SaveReceiptPayment(documents, head, RowSet(), options, 0, "");
  });
  // Queued after the question, as the refusal is expected to come second.
  dialogs.Message(kAnswerOk, QString::fromUtf8(kRecordInUseText.data()));
  list->HandleToolbar(3);
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(their_save, "");
  EXPECT_EQ(Listed(grid).count(8040), 1u);
  // One row with a balance of -100.00: the customer was seeded with 0 and the receipt of 100 was
  // booked against it.
  EXPECT_EQ(Value("select concat(count(*), '|', round(ifnull(max(YE),0),2)) as v from khsj where ID=8040"),
            "1|-100.00");
  // The receipt must still be there as well, with its customer's ID.
  EXPECT_EQ(Value("select count(*) as v from wxsj where KID='4' and DWID='8040'"), "1");
}

TEST_F(PartnerListWindowTest, APlusListsTheSubCardsUnderItsPartnerAndAMinusFoldsThem) {
  PartnerListWindow* list = Open<PartnerListWindow>();
  Select(*list, 12);
  ui::Grid& grid = list->Grid();
  // Rows are looked up by partner ID, so the test does not depend on the order of the list.
  const int parent = RowOf(grid, 8001);
  ASSERT_GT(parent, 0);
  EXPECT_EQ(grid.Text(parent, 0), QStringLiteral("+"));
  EXPECT_EQ(grid.Text(RowOf(grid, 8004), 0), QString()) << "a partner without sub-cards has no mark";
  const int rows = grid.RowCount();

  list->HandleGridCellClick(parent, 0);
  // Partner 8006 is the one sub-card of 8001, so exactly one row is added, directly below.
  EXPECT_EQ(grid.RowCount(), rows + 1);
  EXPECT_EQ(grid.Text(parent + 1, 1), QStringLiteral("子名片己"));
  EXPECT_EQ(grid.Text(parent + 1, 2), QStringLiteral("137"));
  EXPECT_EQ(grid.Text(parent, 0), QStringLiteral("-"));

  // The row of 8004 is looked up again, because the inserted card may have moved it down.
  list->HandleGridCellClick(RowOf(grid, 8004), 0);
  EXPECT_EQ(grid.RowCount(), rows + 1) << "an unmarked row removes nothing";
  list->HandleGridCellClick(parent, 0);
  EXPECT_EQ(grid.RowCount(), rows);
  EXPECT_EQ(grid.Text(parent, 0), QStringLiteral("+"));
  // Folding must take away the card's row and leave the neighbours.
  EXPECT_EQ(Listed(grid), (Ids{8001, 8004}));
}

TEST_F(PartnerListWindowTest, TheManufacturerListShowsOutOfUseOnlyWhenAskedAndLoadsItsPages) {
  auto* list = Open<ManufacturerListWindow>();
  // Partner 8021 is a manufacturer too but out of use, so it waits for the box.
  EXPECT_EQ(Listed(list->Grid()), (Ids{8020}));
  Tick(*list, "包含已停用状态", true);
  list->Search();
  EXPECT_EQ(Listed(list->Grid()), (Ids{8020, 8021}));

  // With one row per page the two manufacturers make two pages. The size is changed with the
  // window open and applies from the next search.
  session_->main_values.list_page_size = 1;
  list->Search();
  const Ids first = Listed(list->Grid());
  ASSERT_EQ(first.size(), 1u);
  // Raises the footer's signal as a click on its page link would, which covers the connection as
  // well as the loading.
  emit list->Find<ui::HypertextBox>(QStringLiteral("简单超文本框1"))->LinkClicked(QStringLiteral("page:2"));
  const Ids second = Listed(list->Grid());
  ASSERT_EQ(second.size(), 1u);
  EXPECT_NE(first, second);
}

TEST_F(PartnerListWindowTest, TheBoxesAndTheSplitterAreRememberedForTheNextOpening) {
  PartnerListWindow* list = Open<PartnerListWindow>();
  // click is used here and not Tick, because the setting is stored in answer to the clicked
  // signal.
  list->Find<QCheckBox>(QStringLiteral("包含维修自分类"))->click();
  // A drop at 10 is too far left and becomes 33, both on screen and in the stored setting.
  list->SaveSplitter(10);
  EXPECT_EQ(list->Find<QFrame>(QStringLiteral("分隔条1"))->x(), 33);
  EXPECT_EQ(folder_.Read("sys.ini", "khsj", "fgt1"), "33");
  EXPECT_EQ(folder_.Read("sys.ini", "khsj", "含维修自分类"), "真");
  // The first window is closed so that the next one starts from the stored settings.
  list->Destroy();

  PartnerListWindow* again = Open<PartnerListWindow>();
  // The stored 33 is not used as it is; the window opens with the bar at 150.
  EXPECT_EQ(again->Find<QFrame>(QStringLiteral("分隔条1"))->x(), 150);
  EXPECT_TRUE(again->Find<QCheckBox>(QStringLiteral("包含维修自分类"))->isChecked());
  // This box was never clicked, so nothing is stored for it and it opens without a tick.
  EXPECT_FALSE(again->Find<QCheckBox>(QStringLiteral("包含子名片_浏览有效"))->isChecked());
}

TEST_F(PartnerListWindowTest, MovingHandsTheSelectedPartnersToTheMoveWindowAndListsAgain) {
  PartnerListWindow* list = Open<PartnerListWindow>();
  Select(*list, 14);
  ui::Grid& grid = list->Grid();
  // Makes sure that rows 1 and 2 below are partner rows.
  ASSERT_GE(grid.RowCount(), 4);
  // The move does nothing unless the cursor is on a data row, so selecting rows in the model would
  // not be enough.
  grid.SetCurrentCell(1, 1);
  // Grid rows 1 and 2 are the model's first two rows, under the title row.
  grid.selectionModel()->select(QItemSelection(grid.model()->index(0, 1), grid.model()->index(1, 1)),
                                QItemSelectionModel::ClearAndSelect);
  // Read before the call, because the grid is loaded again once the dialog has closed.
  const Ids chosen{IdAt(grid, 1), IdAt(grid, 2)};
  // The handler looks at the request while the dialog is open and closes it without moving
  // anything, so the seeded partners stay where they are.
  dialogs.ModalWindow(QStringLiteral("移动到..."), [&chosen](ui::Window& window) {
    const MoveToRequest& request = MoveToWindowRequest();
    Ids handed;
    for (const std::string& id : request.record_ids) handed.insert(LeadingInteger(id));
    EXPECT_EQ(handed, chosen);
    EXPECT_EQ(request.category_table, "khlbsj");
    window.Close();
  });
  list->MovePartnersToCategory();
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(PartnerListWindowTest, TheCategoryMenuOffersWhatTheItemAllows) {
  PartnerListWindow* list = Open<PartnerListWindow>();
  // The expected states in the order add beside, add below, rename, delete, up, down. Categories
  // 61 to 63 are the first, middle and last of three siblings and 71 has none, which covers each
  // end of the order. Category 12 has the child 15, so it cannot be deleted, and it is the first
  // at the top level, so it cannot move up.
  const struct {
    long long value;
    bool sibling, child, rename, remove, up, down;
  } cases[] = {
      {-1, false, true, false, false, false, false},  // 所有分类
      {61, true, true, true, true, false, true},      // first child
      {62, true, true, true, true, true, true},      {63, true, true, true, true, true, false},  // last child
      {71, true, true, true, true, false, false},  // single child
      {12, true, true, true, false, false, true},  // has a subcategory
  };
  auto enabled = [&](const char* caption) {
    for (QAction* action : list->CategoryMenu().actions())
      if (action->text() == QString::fromUtf8(caption)) return action->isEnabled();
    // A caption missing from the menu is reported as such and not mistaken for a disabled item.
    ADD_FAILURE() << "no menu item " << caption;
    return false;
  };
  for (const auto& c : cases) {
    Select(*list, c.value);
    list->PrepareCategoryMenu();
    EXPECT_EQ(enabled("新增同级分类"), c.sibling) << c.value;
    EXPECT_EQ(enabled("新增下级分类"), c.child) << c.value;
    EXPECT_EQ(enabled("重命名"), c.rename) << c.value;
    EXPECT_EQ(enabled("删除"), c.remove) << c.value;
    EXPECT_EQ(enabled("向上移动"), c.up) << c.value;
    EXPECT_EQ(enabled("向下移动"), c.down) << c.value;
  }
}

TEST_F(PartnerListWindowTest, ANewCategoryComesLastAmongItsSiblingsWithItsIdAsCode) {
  PartnerListWindow* list = Open<PartnerListWindow>();
  Select(*list, 50);
  // Category 50 has no children, so the new one gets the order 1.
  list->AddChildCategory();
  const std::string child = Value("select max(ID) as v from khlbsj where FXMBH='50'");
  // 81 is the highest seeded ID, so a greater one shows that a row was really inserted.
  ASSERT_GT(LeadingInteger(child), 81);
  EXPECT_EQ(Value("select concat(PX, '/', XMBH) as v from khlbsj where ID=" + child), "1/" + child);
  // The new item must be the current one, since its caption is what the operator edits next.
  EXPECT_EQ(list->Tree().Value(list->Tree().Current()).toString().toStdString(), child);

  Select(*list, 31);
  list->AddSiblingCategory();
  // The new order is the highest one plus 1, so 6; counting the three siblings would have given 4,
  // in the middle of them.
  EXPECT_EQ(Value("select PX as v from khlbsj where FXMBH='30' order by ID desc limit 1"), "6")
      << "next to 1, 2 and 5";
}

TEST_F(PartnerListWindowTest, RenamesWriteOnlyACaptionAndDeletesKeepCategoriesInUse) {
  PartnerListWindow* list = Open<PartnerListWindow>();
  const int renamed = Position(list->Tree(), 81);
  // The operator's rename starts on the item (its caption is what the save holds); the label's editor
  // is closed again here and the edits below come as the finished edit does.
  const auto start_rename = [&] {
    Select(*list, 81);
    list->StartRenameCategory();
    // Escape ends the edit without a change of text, so no rename is triggered and the test can
    // call RenameCategory itself.
    for (QLineEdit* editor : list->Tree().viewport()->findChildren<QLineEdit*>())
      if (editor->isVisible()) ui::PressKey(editor, Qt::Key_Escape);
  };
  start_rename();
  // An empty caption is turned down without a message, and the stored name stays.
  list->RenameCategory(renamed, QString());
  EXPECT_EQ(Value("select MC as v from khlbsj where ID=81"), "旧名");
  // No new start is needed: the caption noted at the start is still the stored one, as the empty
  // attempt changed nothing.
  list->RenameCategory(renamed, QStringLiteral("新名"));
  EXPECT_EQ(Value("select MC as v from khlbsj where ID=81"), "新名");
  // Another desk renames it meanwhile: this desk's rename is refused and stores nothing.
  start_rename();
  // This desk started from the name it stored before, so its save no longer matches what the table
  // holds.
  ASSERT_TRUE(RunSql("update khlbsj set MC='他名' where ID=81"));
  dialogs.Message(kAnswerOk, QString::fromUtf8(kCategoryMovedText.data(), kCategoryMovedText.size()));
  list->RenameCategory(renamed, QStringLiteral("再名"));
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(Value("select MC as v from khlbsj where ID=81"), "他名");
  // The tree shows the stored caption and the label is open again: the caption typed again is stored.
  EXPECT_EQ(list->Tree().Text(renamed), QStringLiteral("他名"));
  list->RenameCategory(renamed, QStringLiteral("再名"));
  EXPECT_EQ(Value("select MC as v from khlbsj where ID=81"), "再名");
  // The refusal opened the label again, so the editor is closed before other items are selected.
  for (QLineEdit* editor : list->Tree().viewport()->findChildren<QLineEdit*>())
    if (editor->isVisible()) ui::PressKey(editor, Qt::Key_Escape);

  Select(*list, 12);
  dialogs.Message(kAnswerOk, QString::fromUtf8(kCategoryHasChildrenText.data()));
  list->DeleteCategory();
  // The only partner seeded in category 13 is out of use and so not listed by default, yet it must
  // still block the delete.
  Select(*list, 13);
  dialogs.Message(kAnswerOk, QString::fromUtf8(kCategoryHasPartnersText.data()));
  list->DeleteCategory();
  // Another desk files a partner under the category while the question is open: the delete is refused.
  Select(*list, 80);
  // The refusal is queued behind the question because it comes from the delete itself; the check
  // made before the question found the category empty.
  dialogs
      .Message(kAnswerYes, QString::fromUtf8(kDeleteCategoryQuestionText.data()),
               [&] { ASSERT_TRUE(RunSql("update khsj set LBBM='00000080#' where ID=8005")); })
      .Message(kAnswerOk, QString::fromUtf8(kCategoryHasPartnersText.data()));
  list->DeleteCategory();
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(Value("select count(*) as v from khlbsj where ID=80"), "1");
  // Empties category 80 for the second attempt and gives 8005 back the empty LBBM that another
  // test expects.
  ASSERT_TRUE(RunSql("update khsj set LBBM='' where ID=8005"));
  Select(*list, 80);
  dialogs.Message(kAnswerYes, QString::fromUtf8(kDeleteCategoryQuestionText.data()));
  list->DeleteCategory();
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(Value("select group_concat(ID order by ID) as v from khlbsj where ID in (12, 13, 80)"), "12,13");
  // The item must have left the tree as well, without a reload.
  for (int i = 0; i < list->Tree().ItemCount(); ++i) EXPECT_NE(list->Tree().Value(i).toLongLong(), 80);
}

TEST_F(PartnerListWindowTest, MovingUpSwapsTheOrderWithThePreviousSiblingAndKeepsTheSelection) {
  PartnerListWindow* list = Open<PartnerListWindow>();
  // Category 42 has the order 2 and its sibling 41 the order 1, so moving it up has to exchange
  // the two.
  Select(*list, 42);
  list->MoveCategoryUp();
  EXPECT_EQ(Value("select group_concat(ID order by PX) as v from khlbsj where FXMBH='40'"), "42,41");
  // The reload keeps the old position, where 41 now stands, so this shows that the moved category
  // was selected again by its value.
  EXPECT_EQ(list->Tree().Value(list->Tree().Current()).toLongLong(), 42);
  EXPECT_LT(Position(list->Tree(), 42), Position(list->Tree(), 41));
}

}  // namespace
}  // namespace vz
