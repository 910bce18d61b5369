// Category entries moved up and down among their siblings, at both ends of the list.
#include "client/documents/category_tree_order.h"

#include <gtest/gtest.h>

#include "client/documents/testing/gateway_fixture.h"

namespace vz {
namespace {

CategoryNode Item(int depth, long long value) {
  CategoryNode node;
  node.depth = depth;
  node.value = value;
  return node;
}

TEST(FindTreeSiblingsTest, SiblingsShareTheLevelAndChildrenInBetweenAreSkipped) {
  // root, A, B, B1, B2, C, D1 (child of C)
  const std::vector<CategoryNode> items = {Item(1, -1), Item(2, 10), Item(2, 11), Item(3, 12),
                                           Item(3, 13), Item(2, 14), Item(3, 15)};
  struct Case {
    int current;
    int previous;
    int next;
  };
  for (const Case& c : {Case{1, -1, 2}, Case{2, 1, 5}, Case{5, 2, -1}, Case{3, -1, 4}, Case{4, 3, -1},
                        Case{6, -1, -1}, Case{0, -1, -1}, Case{9, -1, -1}}) {
    const TreeSiblings siblings = FindTreeSiblings(items, c.current);
    EXPECT_EQ(siblings.previous, c.previous) << c.current;
    EXPECT_EQ(siblings.next, c.next) << c.current;
  }
  EXPECT_EQ(FindTreeItemByValue(items, 12), 3);
  EXPECT_EQ(FindTreeItemByValue(items, 99), -1);
  EXPECT_EQ(FindTreeItemByValue(items, -1), -1);
}

TEST(MoveTreeItemOrderOffline, OnlyCategoryTablesAreAccepted) {
  DataClient client("/nonexistent/sys_gsgl.ini");
  std::vector<std::string> shown;
  TableGateway gateway(client, [&](const std::string& text) { shown.push_back(text); });
  const std::vector<CategoryNode> items = {Item(1, 10), Item(1, 11)};
  EXPECT_EQ(MoveTreeItemOrder(gateway, "pjsj", items, 0, 1), "无效的表名：pjsj");
  EXPECT_EQ(shown, std::vector<std::string>{"无效的表名：pjsj"});
  // An accepted table is sent (and fails here for want of a link).
  EXPECT_EQ(MoveTreeItemOrder(gateway, "khlbsj", items, 0, 1), "服务器未连接！");
}

class MoveTreeItemOrderTest : public testing_support::GatewayFixture {
 protected:
  long long AddCategory(const std::string& name, const std::string& parent, const std::string& order) {
    Row row;
    row.Set("MC", name);
    row.Set("FXMBH", parent);
    row.Set("PX", order);
    EXPECT_EQ(gateway().InsertPartCategory(row), "") << name;
    Exec("update pjlbsj set XMBH=ID where ID='" + std::to_string(row.GetID()) + "'");
    return row.GetID();
  }
  std::vector<CategoryNode> Tree() {
    DataService data(*client_);
    return data.LoadCategoryTree("pjlbsj", {"全部"}, {-1}, {0}, "", 0);
  }
  // The captions of the top categories, in tree order.
  std::string TopOrder() {
    std::string order;
    for (const CategoryNode& node : Tree()) {
      if (node.depth == 2) order += node.caption;
    }
    return order;
  }
};

TEST_F(MoveTreeItemOrderTest, MovesUpAndDownAmongSiblingsAndNotPastEitherEnd) {
  AddCategory("A", "-1", "1");
  const long long b = AddCategory("B", "-1", "2");
  AddCategory("C", "-1", "3");
  AddCategory("b", std::to_string(b), "1");
  ASSERT_EQ(TopOrder(), "ABC");
  struct Case {
    const char* caption;
    int step;
    const char* order;
  };
  const Case cases[] = {
      {"A", -1, "ABC"},                                                      // the first one cannot go up
      {"C", 1, "ABC"},                                                       // the last one cannot go down
      {"A", 1, "BAC"},  {"C", -1, "BCA"}, {"B", 1, "CBA"}, {"b", 1, "CBA"},  // an only child stays
  };
  for (const Case& c : cases) {
    const std::vector<CategoryNode> items = Tree();
    int current = -1;
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (items[i].caption == c.caption) current = static_cast<int>(i);
    }
    ASSERT_GE(current, 0) << c.caption;
    EXPECT_EQ(MoveTreeItemOrder(gateway(), "pjlbsj", items, current, c.step), "") << c.caption;
    EXPECT_EQ(TopOrder(), c.order) << c.caption << " " << c.step;
  }
  EXPECT_TRUE(shown_.empty());
}

// A move swaps two places, each moved from where it is stored: when another desk deleted the sibling
// meanwhile, the move is refused and the category keeps its place.
TEST_F(MoveTreeItemOrderTest, AMoveAgainstASiblingDeletedMeanwhileIsRefusedAndMovesNothing) {
  const long long parent = AddCategory("P", "-1", "9");
  const long long x = AddCategory("x", std::to_string(parent), "1");
  const long long y = AddCategory("y", std::to_string(parent), "2");
  const std::vector<CategoryNode> items = Tree();
  int current = -1;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i].caption == "x") current = static_cast<int>(i);
  }
  ASSERT_GE(current, 0);
  Exec("delete from pjlbsj where ID='" + std::to_string(y) + "'");
  EXPECT_EQ(MoveTreeItemOrder(gateway(), "pjlbsj", items, current, 1), kCategoryMovedText);
  EXPECT_EQ(Count("pjlbsj where ID='" + std::to_string(x) + "' and PX=1"), 1) << "the category moved alone";
  Exec("delete from pjlbsj where ID in ('" + std::to_string(x) + "','" + std::to_string(parent) + "')");
}

}  // namespace
}  // namespace vz
