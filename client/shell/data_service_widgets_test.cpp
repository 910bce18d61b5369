// The DataService operations on real controls (offscreen) against the built host serving a fresh
// company database: combo boxes with per-row rights, category trees grown by the operator, and the
// number edit box of a document.
#include "client/shell/data_service_widgets.h"

#include <QComboBox>
#include <QLineEdit>

#include "client/data/testing/company_host.h"
#include "platform/ui/testing/window_test_fixture.h"
#include "platform/ui/tree_view.h"
#include "platform/ui/window.h"

namespace vz {
namespace {

using testing_support::CompanyHost;
using testing_support::kAdminCode;
using testing_support::kAdminPassword;

// One host link and one logged-in service serve the whole suite, while each test gets its own
// window. Rows and service settings therefore outlive a test, which is why tests mark their rows
// in BZ and undo a permission check.
class DataWidgetsTest : public testing_support::CompanyLinkTest<DataService, ui::WindowTest> {
 protected:
  static void SetUpTestSuite() {
    ui::EnsureApplication();
    // Without a link there is no client to build the service on.
    if (!OpenLink("widgets")) return;
    service_ = new DataService(*client_, ShowDataMessage);
    login_ = service_->LogIn("", kAdminCode, kAdminPassword, host_->database());
  }
  void SetUp() override {
    CompanyLinkTest::SetUp();
    // A fatal failure in the base SetUp returns only from that function, so it has to be asked for
    // here before going on.
    if (HasFatalFailure()) return;
    window_ = new ui::Window;
    window_->resize(400, 300);
    window_->Show();
  }
  void TearDown() override { window_->Destroy(); }
  // Inserts rows through the host; their ids in order.
  std::vector<long long> Insert(const std::vector<std::string>& statements) {
    std::vector<long long> ids;
    for (const std::string& statement : statements) {
      // The answer to an insert starts with the new row's id. A failure is reported with its
      // statement but the loop goes on, so ids keep the order and number of the statements.
      ids.push_back(LeadingInteger(client_->ExecuteUpdate(statement)));
      EXPECT_GT(ids.back(), 0) << statement << ": " << client_->GetLastError();
    }
    return ids;
  }

  ui::Window* window_ = nullptr;
};

// Gives each item as caption=data, so one comparison checks text, id and order; the extra items
// appear as "--------=-1" and "--增加--=-2".
std::vector<std::string> Items(const QComboBox& combo) {
  std::vector<std::string> items;
  for (int i = 0; i < combo.count(); ++i)
    items.push_back(combo.itemText(i).toStdString() + "=" + std::to_string(combo.itemData(i).toLongLong()));
  return items;
}

TEST_F(DataWidgetsTest, AComboOfWarehousesListsOnlyThoseTheOperatorHoldsARightFor) {
  const auto ids = Insert({"insert into kfsj (MC,BZ) values ('东库','combo')",
                           "insert into kfsj (MC,BZ) values ('西库','combo')",
                           "insert into kfsj (MC,BZ) values ('南库','combo')"});
  ASSERT_EQ(ids.size(), 3u);
  auto* combo = window_->Add<QComboBox>(QStringLiteral("组合框_仓库"), QRect(10, 10, 200, 24));
  // Stale items of an earlier fill go.
  combo->addItem(QStringLiteral("旧项"));
  // The right for a warehouse is asked under the code 911 followed by its ID, for example "9117"
  // for ID 7. The second row, 西库, is refused.
  service_->SetPermissionCheck([&](const std::string& code) {
    return code == "911" + std::to_string(ids[0]) || code == "911" + std::to_string(ids[2]);
  });
  const std::string e = "=" + std::to_string(ids[0]), s = "=" + std::to_string(ids[2]);

  // The expected current value is an index into the listed items, not the stored rows: ids[2] was
  // inserted third but is the second permitted row, so its index is 1.
  struct Case {
    const char* what;
    std::optional<long long> select;
    int extra;
    std::vector<std::string> items;
    int current;
  } cases[] = {
      {"two permitted rows, nothing to select: none current", std::nullopt, 0, {"东库" + e, "南库" + s}, -1},
      {"the given id becomes current", ids[2], 0, {"东库" + e, "南库" + s}, 1},
      {"a refused id selects nothing", ids[1], 0, {"东库" + e, "南库" + s}, -1},
      {"the extra items follow the rows",
       ids[0],
       1,
       {"东库" + e, "南库" + s, "--------=-1", "--增加--=-2"},
       0},
  };
  // The cases share one combo box, so each fill must also remove what the one before it left.
  for (const Case& c : cases) {
    // The condition is passed by non-const reference, so each case starts from a fresh string.
    std::string condition = "BZ='combo' order by ID";
    FillComboFromTable(*service_, "kfsj", *combo, "MC", condition, c.select, c.extra);
    EXPECT_EQ(Items(*combo), c.items) << c.what;
    EXPECT_EQ(combo->currentIndex(), c.current) << c.what;
  }
  std::string one = "BZ='combo' and MC='南库'";
  // No id is given here, which lets a single listed row become current.
  FillComboFromTable(*service_, "kfsj", *combo, "MC", one);
  EXPECT_EQ(combo->currentText(), QStringLiteral("南库")) << "the one permitted row is current";
  // The check refers to this test's local ids, and the service lives on after the test, so it must
  // be taken off here.
  service_->SetPermissionCheck({});
  EXPECT_TRUE(dialogs.ShownBoxes().empty()) << "refused rows are left out silently";
}

TEST_F(DataWidgetsTest, AComboOfAnotherTableListsEveryRowAndTheExtrasEvenWithoutRows) {
  Insert({"insert into khlbsj (MC,BZ) values ('甲','plain')",
          "insert into khlbsj (MC,BZ) values ('乙','plain')"});
  auto* combo = window_->Add<QComboBox>(QStringLiteral("组合框_类别"), QRect(10, 10, 200, 24));
  std::string condition = "BZ='plain' order by ID";
  FillComboFromTable(*service_, "khlbsj", *combo, "MC", condition);
  EXPECT_EQ(combo->count(), 2);
  EXPECT_EQ(combo->itemText(1), QStringLiteral("乙"));
  std::string none = "BZ='no such rows'";
  // With no matching rows the extras are the whole list, and neither of them becomes current.
  FillComboFromTable(*service_, "khlbsj", *combo, "MC", none, std::nullopt, 1);
  EXPECT_EQ(Items(*combo), (std::vector<std::string>{"--------=-1", "--增加--=-2"}));
  EXPECT_EQ(combo->currentIndex(), -1);
}

// The shape of a tree: caption/level/value per item.
std::vector<std::string> Shape(const ui::TreeView& tree) {
  // A category with ID 12 right under the root reads "分类/1/12".
  std::vector<std::string> shape;
  for (int i = 0; i < tree.ItemCount(); ++i)
    shape.push_back(tree.Text(i).toStdString() + "/" + std::to_string(tree.Level(i)) + "/" +
                    std::to_string(tree.Value(i).toLongLong()));
  return shape;
}

TEST_F(DataWidgetsTest, TheOperatorGrowsACategoryTreeThatLoadsBackTheSame) {
  auto* tree = window_->Add<ui::TreeView>(QStringLiteral("树型框1"), QRect(10, 10, 300, 260));
  // The tree's condition carries its own "where", unlike the combo box conditions above.
  const std::string only_new = " where BZ='tree'";
  LoadCategoryTree(*service_, "khlbsj", *tree, {"全部分类"}, {-9}, {4}, only_new, 0);
  ASSERT_EQ(Shape(*tree), std::vector<std::string>{"全部分类/0/-9"});
  EXPECT_EQ(tree->Image(0), 4);
  // Shows that the load has given back its wait cursor.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);

  tree->SetCurrent(0);
  const long long a = AddCategoryNode(*service_, "khlbsj", *tree, 2);  // under the root
  ASSERT_GT(a, 0) << service_->GetLastError();
  EXPECT_EQ(tree->Current(), 1);
  EXPECT_NE(tree->findChild<QLineEdit*>(), nullptr) << "the caption opens for typing";
  // The category just added is the current item, so mode 2 now goes one level deeper without a
  // SetCurrent.
  const long long a1 = AddCategoryNode(*service_, "khlbsj", *tree, 2);  // under a
  tree->SetCurrent(1);
  // The levels are 0, 1, 2 with item 1 current, so the parent is item 0 and its last descendant is
  // item 2; b lands at position 3 on level 1.
  const long long b = AddCategoryNode(*service_, "khlbsj", *tree, 1);  // beside a: after a's child
  ASSERT_GT(a1, 0);
  ASSERT_GT(b, 0);
  const std::string as = std::to_string(a), a1s = std::to_string(a1), bs = std::to_string(b);
  const std::vector<std::string> grown = {"全部分类/0/-9", "分类/1/" + as, "分类/2/" + a1s, "分类/1/" + bs};
  EXPECT_EQ(Shape(*tree), grown);
  EXPECT_EQ(tree->Current(), 3);

  // What the operator added is stored with its parents and orders: it loads back in the same places.
  {
    // Marked behind the desk's back, as another desk's change.
    MysqlConnection db;
    // The service was never given the 'tree' mark, so the reload's condition finds these rows only
    // after this update.
    ASSERT_TRUE(host_->Connect(db) &&
                db.Execute("update khlbsj set BZ='tree' where ID in (" + as + "," + a1s + "," + bs + ")"))
        << db.error();
  }
  // b is the second category under the root, hence order 2, and its parent is the root's id, -9.
  Row second = service_->SelectRow("select PX,FXMBH from khlbsj where ID=" + bs);
  EXPECT_EQ(second.Get("PX"), "2");
  EXPECT_EQ(second.Get("FXMBH"), "-9");
  LoadCategoryTree(*service_, "khlbsj", *tree, {"全部分类"}, {-9}, {}, only_new, 1);
  ASSERT_EQ(Shape(*tree).size(), 4u);
  EXPECT_EQ(tree->Text(2).toStdString(), "     分类")
      << "caption mode 1: the code (none here), five blanks, the name";
  EXPECT_EQ(tree->Value(3).toLongLong(), b);
  EXPECT_EQ(tree->Image(1), 0) << "no icons: image 0";
  EXPECT_TRUE(tree->IsExpanded(0));
  EXPECT_FALSE(tree->IsExpanded(1)) << "only the first item is expanded";
  // The flat list makes the child a row of the invisible Qt root, so its hiding is checked with an
  // empty parent index.
  EXPECT_TRUE(tree->isRowHidden(2, QModelIndex())) << "a child of a collapsed category is hidden";
  EXPECT_TRUE(dialogs.ShownBoxes().empty());
}

TEST_F(DataWidgetsTest, AFailedCategoryInsertShowsTheErrorAndAddsNoItem) {
  auto* tree = window_->Add<ui::TreeView>(QStringLiteral("树型框1"), QRect(10, 10, 300, 260));
  tree->AddItem(QStringLiteral("全部"), 0, 0, -1);
  tree->SetCurrent(0);
  // The answer is queued before the call, because the message box opens while the call is running.
  dialogs.Message(ui::kAnswerOk);
  EXPECT_EQ(AddCategoryNode(*service_, "no_such_table", *tree, 2), 0);
  EXPECT_EQ(tree->ItemCount(), 1);
  ASSERT_EQ(dialogs.ShownBoxes().size(), 1u);
  EXPECT_EQ(dialogs.ShownBoxes()[0].text.toStdString(), service_->GetLastError());
  // Mode 1 on the first item finds nothing above it, so the function returns before it reaches the
  // service.
  EXPECT_EQ(AddCategoryNode(*service_, "khlbsj", *tree, 1), 0) << "a root has no parent to add beside";
  EXPECT_EQ(tree->ItemCount(), 1);
}

TEST_F(DataWidgetsTest, ATakenNumberIsRefusedWithItsMessageAndTheBoxGetsTheFocus) {
  // Takes the kind's ID from the database instead of assuming a number.
  const Row kind = service_->SelectRow("select ID from klb where XT='1' order by ID limit 1");
  ASSERT_FALSE(kind.Get("ID").empty());
  const auto ids = Insert({"insert into wxsj (BH,KID) values ('W-7001','" + kind.Get("ID") + "')"});
  auto* number = window_->Add<QLineEdit>(QStringLiteral("编辑框_单号"), QRect(10, 10, 160, 24));
  auto* other = window_->Add<QLineEdit>(QStringLiteral("编辑框_备注"), QRect(10, 40, 160, 24));

  ASSERT_TRUE(ui::Type(window_, QStringLiteral("编辑框_单号"), QStringLiteral("W-7001")));
  other->setFocus();
  dialogs.Message(ui::kAnswerOk, QString::fromUtf8(kNumberTakenText.data(), kNumberTakenText.size()));
  // With an empty current id, the stored row counts as another document's.
  EXPECT_TRUE(CheckDocumentNumberTaken(*service_, kind.Get("ID"), "BH", *number, ""));
  EXPECT_EQ(window_->focusWidget(), number);

  // The focus is moved away again, so that the last check can show that a free number leaves it
  // alone.
  other->setFocus();
  EXPECT_FALSE(CheckDocumentNumberTaken(*service_, kind.Get("ID"), "BH", *number, std::to_string(ids[0])))
      << "the document's own number";
  EXPECT_EQ(window_->focusWidget(), other);
}

}  // namespace
}  // namespace vz
