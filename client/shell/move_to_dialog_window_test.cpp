// The move-to window on the offscreen platform against the built host: parts and partners filed under
// the ticked categories (the last ticked of the tree first), the fixed partner item "维修自分类", a
// category given a new parent, and the moves that would cut a category off from the tree refused.
#include "client/shell/move_to_dialog_window.h"

#include <QPointer>

#include "client/shell/testing/desk_host.h"
#include "common/json_object.h"
#include "common/text.h"
#include "platform/ui/testing/window_test_fixture.h"
#include "platform/ui/tree_view.h"

namespace vz {
namespace {

// Eight zeros are put in front and the last eight characters kept: "0000000000-6" would be cut
// from the left in the same way as "00000000-6", which gives "000000-6". A ninth digit is lost, so
// 123456789 becomes 23456789.
TEST(CategoryCodes, EightCharactersEachAndTheLastTickedFirst) {
  EXPECT_EQ(CategoryCodeText(5), "00000005");
  EXPECT_EQ(CategoryCodeText(-6), "000000-6");
  EXPECT_EQ(CategoryCodeText(123456789), "23456789");
  EXPECT_EQ(CategoryListText({5, 12}), "00000012#00000005#");
  EXPECT_EQ(CategoryListText({}), "");
}

class MoveToWindowTest : public testing_support::DeskHostTest<ui::WindowTest> {
 protected:
  void SetUp() override { SetUpAsAdministrator(); }
  void TearDown() override {
    // The pointer is null once the window is deleted, and a finished window needs no second
    // closing. What a failed test left open is destroyed before the base class tears down.
    if (window_ && !window_->IsFinished()) window_->Destroy();
    DeskHostTest::TearDown();
  }
  long long Insert(const std::string& sql) {
    // The "_rowid_ " prefix makes the reply carry the ID of the new row, which is read from the
    // first data entry below.
    const std::string reply = session_->data_client().ExecuteBatch({"_rowid_ " + sql});
    EXPECT_EQ(session_->data_client().GetLastError(), "") << sql;
    JsonObject json;
    json.Parse(reply);
    return LeadingInteger(json.GetValue("data[0]._rowid_"));
  }
  // A category under the parent whose code equals its ID, as the trees store them.
  long long Category(const std::string& table, const std::string& name, long long parent) {
    // PX rises with every call, so among categories of one parent the one created later is
    // expected lower in the tree.
    const long long id = Insert("insert into " + table + " set MC='" + name + "',FXMBH='" +
                                std::to_string(parent) + "',PX='" + std::to_string(++order_) + "'");
    // A second statement is needed because the ID is known only after the insert.
    RunSql("update " + table + " set XMBH=ID where ID='" + std::to_string(id) + "'");
    return id;
  }
  // One statement of another desk, behind this desk's back.
  void RunSql(const std::string& sql) {
    // A connection of its own, so the change goes past the session whose window is open.
    MysqlConnection db;
    if (!host_->Connect(db) || !db.Execute(sql)) ADD_FAILURE() << sql << ": " << db.error();
  }
  std::string Value(const std::string& sql, const char* column) {
    return session_->data_client().SelectFirst(sql).Get(column);
  }
  MoveToWindow* Open(std::vector<std::string> ids, const char* table, const char* mode) {
    // Set before the window is built, as its constructor copies the request. Show is used instead
    // of ShowModal, so the test goes on while the window is open. Close the previous window first:
    // TearDown knows only the last one.
    MoveToWindowRequest() = {std::move(ids), table, mode};
    window_ = new MoveToWindow(*session_);
    window_->Show();
    return window_;
  }
  int Position(long long value) {
    for (int position = 0; position < window_->Tree().ItemCount(); ++position)
      if (window_->Tree().Value(position).toLongLong() == value) return position;
    ADD_FAILURE() << value;
    // The failure is already recorded; the window ignores a double click on a negative position.
    return -1;
  }
  // Calls the handler directly, by category code, so no mouse position is involved.
  void DoubleClick(long long value) { window_->OnItemDoubleClicked(Position(value)); }

  QPointer<MoveToWindow> window_;
  int order_ = 0;
};

TEST_F(MoveToWindowTest, PartsGetExactlyTheTickedCategoriesInOneStatementEach) {
  const long long top = Category("pjlbsj", "电器", -1);
  const long long a = Category("pjlbsj", "空调", top);
  const long long b = Category("pjlbsj", "冰箱", top);
  // The old text shows that a move replaces the categories and does not add to them. The third
  // part is not in the request and must keep it.
  const long long p1 = Insert("insert into pjsj set MC='压缩机',LBBM='old#'");
  const long long p2 = Insert("insert into pjsj set MC='电容',LBBM='old#'");
  const long long other = Insert("insert into pjsj set MC='门封',LBBM='old#'");

  // Any mode text other than the node mode word gives record mode.
  Open({std::to_string(p1), std::to_string(p2)}, "pjlbsj", "格");
  EXPECT_EQ(window_->windowTitle(), QStringLiteral("移动到..."));
  EXPECT_EQ(window_->Tree().Text(0), QStringLiteral("配件资料中心"));
  EXPECT_EQ(window_->Tree().Current(), 0);
  // Nothing is ticked yet, so OK must show the message and leave the window open for another try.
  dialogs.Message(ui::kAnswerOk, QStringLiteral("请选择一个分类"));
  ASSERT_TRUE(ui::Click(window_, QStringLiteral("按钮1")));
  ASSERT_TRUE(window_);
  EXPECT_FALSE(window_->IsFinished());

  // Ticked with b before a on purpose: the stored order must come from the tree and not from the
  // clicks.
  DoubleClick(b);
  DoubleClick(top);
  DoubleClick(a);
  DoubleClick(top);               // ticked again: unticked
  window_->Tree().SetCurrent(0);  // moving the selection keeps the ticks
  // A click on an expand mark collapses a plain tree, never this one.
  const auto click_mark = [](ui::TreeView& tree, int position) {
    const QRect row = tree.visualItemRect(tree.topLevelItem(position));
    // Each level is indented by 16 pixels and the mark is aimed at 8 pixels into its own column: x
    // offset 8 for level 0, 24 for level 1.
    ui::ClickAt(tree.viewport(), QPoint(row.left() + tree.Level(position) * 16 + 8, row.center().y()));
  };
  click_mark(window_->Tree(), Position(top));
  EXPECT_TRUE(window_->Tree().IsExpanded(Position(top)));
  EXPECT_FALSE(window_->Tree().topLevelItem(Position(a))->isHidden());
  // The plain tree is the counter-check: the same click collapses it, which proves that the click
  // above really hit an expand mark.
  ui::TreeView plain;
  plain.resize(300, 300);
  plain.AddItem(QStringLiteral("上"), 0);
  plain.AddItem(QStringLiteral("下"), 1);
  plain.show();
  click_mark(plain, 0);
  EXPECT_FALSE(plain.IsExpanded(0));
  EXPECT_EQ(window_->Tree().Image(Position(a)), kTickedImage);
  EXPECT_EQ(window_->Tree().Image(Position(top)), kUntickedImage);
  ASSERT_TRUE(ui::Click(window_, QStringLiteral("按钮1")));
  // Closing may already have deleted the window, so a null pointer counts as closed.
  EXPECT_TRUE(!window_ || window_->IsFinished());
  // a stands above b in the tree.
  ASSERT_LT(a, b);
  // The lower category comes first: if a were 2 and b were 3, the text would be
  // "00000003#00000002#".
  const std::string expected = CategoryCodeText(b) + "#" + CategoryCodeText(a) + "#";
  EXPECT_EQ(Value("select LBBM from pjsj where ID='" + std::to_string(p1) + "'", "LBBM"), expected);
  EXPECT_EQ(Value("select LBBM from pjsj where ID='" + std::to_string(p2) + "'", "LBBM"), expected);
  EXPECT_EQ(Value("select LBBM from pjsj where ID='" + std::to_string(other) + "'", "LBBM"), "old#");
  EXPECT_EQ(MoveToWindowRequest().record_ids.size(), 0u) << "the request is cleared on closing";
  EXPECT_EQ(dialogs.Pending(), 0);
}

// Another desk refiles a part, or moves a category, while the window is open here: the move is refused
// with its message and stores nothing; the other desk's change stays. Opened again, the move goes.
TEST_F(MoveToWindowTest, AMoveOfWhatAnotherDeskRefiledMeanwhileIsRefusedAndStoresNothing) {
  const long long top = Category("pjlbsj", "两处", -1);
  const long long a = Category("pjlbsj", "两处甲", top);
  const long long b = Category("pjlbsj", "两处乙", -1);
  const long long p1 = Insert("insert into pjsj set MC='两处配件',LBBM='old#'");
  const long long p2 = Insert("insert into pjsj set MC='两处配件二',LBBM='old#'");
  const auto lbbm = [&](long long id) {
    return Value("select LBBM from pjsj where ID='" + std::to_string(id) + "'", "LBBM");
  };
  const QString moved = QString::fromUtf8(kMovedMeanwhileText.data(), kMovedMeanwhileText.size());

  Open({std::to_string(p1), std::to_string(p2)}, "pjlbsj", "格");
  // Changed after Open has read both parts as "old#", so the hold on the second part no longer
  // matches. The first part is unchanged, yet must not be filed either.
  RunSql("update pjsj set LBBM='" + CategoryCodeText(b) + "#' where ID='" + std::to_string(p2) + "'");
  DoubleClick(a);
  dialogs.Message(ui::kAnswerOk, moved);
  ASSERT_TRUE(ui::Click(window_, QStringLiteral("按钮1")));
  EXPECT_EQ(dialogs.Pending(), 0);
  ASSERT_TRUE(window_ && !window_->IsFinished());
  EXPECT_EQ(lbbm(p1), "old#") << "one batch: nothing is stored";
  EXPECT_EQ(lbbm(p2), CategoryCodeText(b) + "#");
  // The refused window is still open and still holds the old values. Opening anew reads the
  // current ones, and the same move then goes through.
  window_->Destroy();
  Open({std::to_string(p1), std::to_string(p2)}, "pjlbsj", "格");
  DoubleClick(a);
  ASSERT_TRUE(ui::Click(window_, QStringLiteral("按钮1")));
  EXPECT_EQ(lbbm(p1), CategoryCodeText(a) + "#");
  EXPECT_EQ(lbbm(p2), CategoryCodeText(a) + "#");

  // A category the other desk moved meanwhile, and a new parent it deleted meanwhile.
  const auto parent = [&](long long id) {
    return Value("select FXMBH from pjlbsj where ID='" + std::to_string(id) + "'", "FXMBH");
  };
  Open({std::to_string(a)}, "pjlbsj", "树");
  RunSql("update pjlbsj set FXMBH='" + std::to_string(b) + "' where ID='" + std::to_string(a) + "'");
  // The first item has the value -1, for which no parent row is held. The refusal can therefore
  // come only from the changed parent of the moved category.
  window_->Tree().SetCurrent(0);
  dialogs.Message(ui::kAnswerOk, moved);
  ASSERT_TRUE(ui::Click(window_, QStringLiteral("按钮1")));
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(parent(a), std::to_string(b));
  window_->Destroy();
  // Created before Open so that the tree shows it, then deleted behind the window's back. The
  // upward walk finds no row for it and reports no loop, so it is the hold on the new parent that
  // refuses.
  const long long gone = Category("pjlbsj", "两处丙", -1);
  Open({std::to_string(a)}, "pjlbsj", "树");
  RunSql("delete from pjlbsj where ID='" + std::to_string(gone) + "'");
  window_->Tree().SetCurrent(Position(gone));
  dialogs.Message(ui::kAnswerOk, moved);
  ASSERT_TRUE(ui::Click(window_, QStringLiteral("按钮1")));
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(parent(a), std::to_string(b));
  window_->Destroy();
  Open({std::to_string(a)}, "pjlbsj", "树");
  // The window was opened after the last change, so what it holds is current and the move under
  // top succeeds.
  window_->Tree().SetCurrent(Position(top));
  ASSERT_TRUE(ui::Click(window_, QStringLiteral("按钮1")));
  EXPECT_EQ(parent(a), std::to_string(top));

  // A ticked category another desk deleted meanwhile: the parts are filed under none of it.
  const long long dropped = Category("pjlbsj", "两处丁", -1);
  Open({std::to_string(p1)}, "pjlbsj", "格");
  // The part itself is unchanged here; only the existence hold on the ticked category can stop the
  // batch. The part keeps the category it got earlier in this test.
  DoubleClick(dropped);
  RunSql("delete from pjlbsj where ID='" + std::to_string(dropped) + "'");
  dialogs.Message(ui::kAnswerOk, moved);
  ASSERT_TRUE(ui::Click(window_, QStringLiteral("按钮1")));
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(lbbm(p1), CategoryCodeText(a) + "#");
}

TEST_F(MoveToWindowTest, PartnersCanBeFiledUnderTheFixedRepairItemAndCancelWritesNothing) {
  const long long group = Category("khlbsj", "厂家", -1);
  const long long partner = Insert("insert into khsj set MC='维修站甲',LBBM=''");
  Open({std::to_string(partner)}, "khlbsj", "-1");
  EXPECT_EQ(window_->Tree().Text(0), QStringLiteral("所有分类"));
  EXPECT_EQ(window_->Tree().Text(Position(-6)), QStringLiteral("维修自分类"));
  // Both ticks are made before cancelling, so an empty LBBM afterwards shows that ticks alone
  // write nothing.
  DoubleClick(-6);
  DoubleClick(group);
  ASSERT_TRUE(ui::Click(window_, QStringLiteral("按钮2")));
  EXPECT_EQ(Value("select LBBM from khsj where ID='" + std::to_string(partner) + "'", "LBBM"), "");

  Open({std::to_string(partner)}, "khlbsj", "-1");
  // The fixed item has no row in khlbsj. FileRecords holds only categories above zero, so -6 is
  // stored without an existence check.
  DoubleClick(-6);
  ASSERT_TRUE(ui::Click(window_, QStringLiteral("按钮1")));
  EXPECT_EQ(Value("select LBBM from khsj where ID='" + std::to_string(partner) + "'", "LBBM"), "000000-6#");
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(MoveToWindowTest, ACategoryMovesUnderAnotherButNeverUnderItselfOrItsDescendants) {
  const long long seven = Category("pjlbsj", "七", -1);
  const long long nine = Category("pjlbsj", "九", -1);
  const long long child = Category("pjlbsj", "九之下", nine);
  const long long grandchild = Category("pjlbsj", "九之下之下", child);
  const auto parent = [&](long long id) {
    return Value("select FXMBH from pjlbsj where ID='" + std::to_string(id) + "'", "FXMBH");
  };

  // The upward walk meets the moved category after zero, one and two steps: nine itself, child to
  // nine, and grandchild to child to nine.
  for (long long target : {nine, child, grandchild}) {
    Open({std::to_string(nine)}, "pjlbsj", "树");
    EXPECT_EQ(window_->Tree().Image(0), kNodeImage);
    window_->OnItemDoubleClicked(Position(seven));  // no ticks in node mode
    EXPECT_EQ(window_->Tree().Image(Position(seven)), kNodeImage);
    window_->Tree().SetCurrent(Position(target));
    dialogs.Message(ui::kAnswerOk, QStringLiteral("不能把分类移动到它自己或它的下级分类之下！"));
    ASSERT_TRUE(ui::Click(window_, QStringLiteral("按钮1")));
    EXPECT_FALSE(window_->IsFinished()) << target;
    // The refusal left the window open, so it is destroyed before the next round opens another.
    window_->Destroy();
  }
  EXPECT_EQ(parent(nine), "-1");

  Open({std::to_string(nine)}, "pjlbsj", "树");
  window_->Tree().SetCurrent(Position(seven));
  ASSERT_TRUE(ui::Click(window_, QStringLiteral("按钮1")));
  EXPECT_EQ(parent(nine), std::to_string(seven));
  EXPECT_EQ(parent(seven), "-1");
  // Only the moved category's own row changes; its child still names it as parent and so moves
  // along with it.
  EXPECT_EQ(parent(child), std::to_string(nine));

  // The grandchild may move up to the top.
  Open({std::to_string(grandchild)}, "pjlbsj", "树");
  // The top item's value -1 is no stored category, so the walk ends at once without meeting the
  // moved one.
  window_->Tree().SetCurrent(0);
  ASSERT_TRUE(ui::Click(window_, QStringLiteral("按钮1")));
  EXPECT_EQ(parent(grandchild), "-1");

  // Partner categories move in their own table; without a category to move nothing is written.
  const long long top = Category("khlbsj", "甲", -1);
  const long long under = Category("khlbsj", "乙", -1);
  Open({std::to_string(under)}, "khlbsj", "树");
  window_->Tree().SetCurrent(Position(top));
  ASSERT_TRUE(ui::Click(window_, QStringLiteral("按钮1")));
  EXPECT_EQ(Value("select FXMBH from khlbsj where ID='" + std::to_string(under) + "'", "FXMBH"),
            std::to_string(top));
  // With no ID in the request, MoveCategory returns an empty answer before any query, so the
  // window closes without a message. A category is selected all the same, to show that the
  // selection alone moves nothing.
  Open({}, "khlbsj", "树");
  window_->Tree().SetCurrent(Position(under));
  ASSERT_TRUE(ui::Click(window_, QStringLiteral("按钮1")));
  EXPECT_TRUE(!window_ || window_->IsFinished());
  EXPECT_EQ(Value("select FXMBH from khlbsj where ID='" + std::to_string(under) + "'", "FXMBH"),
            std::to_string(top));
  EXPECT_EQ(dialogs.Pending(), 0);
}

}  // namespace
}  // namespace vz
