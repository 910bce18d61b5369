// The rights work against the built host and a fresh company database: which staff rows are listed,
// the catalogue with the document kinds, the ticks of a rights text and the text written back, the
// login right withdrawn and granted, and the administrator row that cannot be changed.
#include "client/admin/rights_controller.h"

#include <algorithm>

#include "client/documents/table_gateway.h"
#include "client/shell/testing/desk_host.h"
#include "server/mysql/mysql_connection.h"

namespace vz {
namespace {

// SetUp builds the controller after the administrator session stands, because it takes the
// session's data service. If that set-up fails, SetUp returns early and the controller pointer
// stays null. The tests plant and change rows through direct database connections and then watch
// what the controller makes of them.
class RightsControllerTest : public testing_support::DeskHostTest<::testing::Test> {
 protected:
  void SetUp() override {
    if (!SetUpAsAdministrator()) return;
    controller_holder_ = std::make_unique<RightsController>(session_->data_service(), GetTableGateway());
    controller = controller_holder_.get();
  }

  // A staff row with the flags; its ID.
  std::string AddStaff(const std::string& code, const std::string& czy, const std::string& xs,
                       const std::string& xt, const std::string& qx = "") {
    MysqlConnection db;
    // The checks here are EXPECT and not ASSERT, because ASSERT returns without a value and this
    // method has to return the ID.
    EXPECT_TRUE(host_->Connect(db));
    EXPECT_TRUE(db.Execute("insert into ygsj set BH='" + code + "', MC='员工" + code + "', CZY='" + czy +
                           "', XS='" + xs + "', XT='" + xt + "', QX='" + qx + "', MM='1'"))
        << db.error();
    // MySQL keeps the last insert ID per connection, so it has to be read from the connection that
    // ran the insert.
    return std::to_string(db.last_insert_id());
  }

  std::vector<std::string> ListedIds(std::string_view only) {
    // A RowSet counts its rows from 1, hence the loop from 1 up to and including GetCount().
    const RowSet rows = controller->ListOperators(only);
    std::vector<std::string> ids;
    for (int i = 1; i <= rows.GetCount(); ++i) ids.push_back(rows.GetItem(i).Get("ID"));
    return ids;
  }

  static bool Has(const std::vector<std::string>& ids, const std::string& id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
  }

  // Made once the session (and with it the table gateway) exists.
  std::unique_ptr<RightsController> controller_holder_;
  RightsController* controller = nullptr;
};

TEST_F(RightsControllerTest, TheListHoldsOperatorsInUseOrTheOneStaffMemberAskedFor) {
  // L01 is the row that qualifies. The next three rows differ from it in one flag each: L02 in XS,
  // L03 in CZY and L04 in XT, so a wrong listing points at the flag that was misread.
  const std::string operator_id = AddStaff("L01", "真", "假", "");
  const std::string out_of_use = AddStaff("L02", "真", "真", "");
  const std::string not_operator = AddStaff("L03", "假", "假", "");
  const std::string system_row = AddStaff("L04", "真", "假", "1");
  const std::vector<std::string> all = ListedIds("");
  EXPECT_TRUE(Has(all, operator_id));
  for (const std::string& id : {out_of_use, not_operator, system_row, std::string("1")})
    EXPECT_FALSE(Has(all, id)) << id;
  // Asking for one ID bypasses the flags: the same three rows that the full list leaves out come
  // back, and they come back alone.
  for (const std::string& id : {out_of_use, not_operator, system_row})
    EXPECT_EQ(ListedIds(id), std::vector<std::string>{id});
}

TEST_F(RightsControllerTest, TheCatalogueCarriesEveryDocumentKindInUseWithItsSevenActions) {
  std::string error;
  const std::vector<RightsItem> items = controller->Catalogue(error);
  EXPECT_EQ(error, "");
  const std::size_t fixed = FixedRightsItems().size();
  // A document kind adds eight items, its own line and seven actions, so 17 kinds add 136 to the
  // fixed catalogue.
  ASSERT_EQ(items.size(), fixed + 17 * 8);
  const auto kind =
      std::find_if(items.begin(), items.end(), [](const RightsItem& i) { return i.code == "9131"; });
  // This has to stop the test, since the lines below dereference the iterator and step to its
  // neighbours.
  ASSERT_NE(kind, items.end());
  EXPECT_EQ(kind->caption, "维修单");
  // The kind stands directly after its group 913, and its seven actions follow it without a gap:
  // offset 7 is 913107, the last of 913101 to 913107.
  EXPECT_EQ((kind - 1)->code, "913");
  EXPECT_EQ((kind + 7)->code, "913107");
  EXPECT_EQ((kind + 7)->caption, "样式设计");
  EXPECT_EQ((kind + 7)->level, 2);
  // The rights window expands tree item 8 by position, so a fixed item inserted ahead of this one
  // would make the window open the wrong branch.
  EXPECT_EQ(items[8].caption, "维修细化");
  const auto goods =
      std::find_if(items.begin(), items.end(), [](const RightsItem& i) { return i.code == "9142"; });
  EXPECT_EQ(goods->caption, "货品");
}

TEST_F(RightsControllerTest, TheAdministratorHoldsEveryItemButTheFourExcluded) {
  std::string error;
  const std::vector<RightsItem> items = controller->Catalogue(error);
  // Row 1 stores an empty QX, as the administrator row test below reads it, so these ticks cannot
  // come from the stored column.
  const std::vector<bool> ticks = TicksOf(items, controller->RightsOf("1"));
  for (std::size_t i = 0; i < items.size(); ++i) {
    const bool excluded = items[i].code == "90010" || items[i].code == "90011" || items[i].code == "21017" ||
                          items[i].code == "21024";
    EXPECT_EQ(ticks[i], !excluded) << items[i].code;
  }
}

TEST_F(RightsControllerTest, SavedTicksAreWrittenInFullCatalogueFormAndReadBackTheSame) {
  // The stored text names just three entries. Catalogue items it leaves out still get a place in
  // the tick vector, which runs parallel to the items.
  const std::string id = AddStaff("S01", "真", "假", "", "#0000=0#3101=0#913101=1#");
  std::string error;
  const std::vector<RightsItem> items = controller->Catalogue(error);
  std::vector<bool> ticks = TicksOf(items, controller->RightsOf(id));
  // Whole items only: 3101 does not borrow the tick of 913101.
  const auto at = [&](std::string_view code) {
    // The distance from begin() is the item's index and so also its index in ticks. A code that is
    // not in the catalogue would give items.size(), one past the end, so use codes that exist.
    return std::find_if(items.begin(), items.end(), [&](const RightsItem& i) { return i.code == code; }) -
           items.begin();
  };
  // A search for "3101=1" without the leading # would also hit inside "#913101=1#" and tick the
  // wrong item.
  EXPECT_FALSE(ticks[at("3101")]);
  EXPECT_TRUE(ticks[at("913101")]);
  ticks[at("1171")] = true;
  // The first argument becomes the #0000 entry, so the stored 0 turns into 1 here. After it come
  // the catalogue items in order, unticked ones written as =0.
  const RightsText text = ComposeRightsText(true, items, ticks);
  EXPECT_TRUE(text.starts_with("#0000=1#1=0#1121=0#")) << text;
  EXPECT_TRUE(text.ends_with("#610303=0#")) << text;
  const RightsText shown = controller->RightsOf(id);
  // The third argument is the text the change was based on. It still equals the stored text here,
  // so the save goes through.
  EXPECT_EQ(controller->SaveRights(id, text, shown), "");
  EXPECT_EQ(controller->RightsOf(id), text);
  EXPECT_EQ(TicksOf(items, controller->RightsOf(id)), ticks);
  // Saved again against the rights it showed before, now changed: refused, the stored rights stay.
  EXPECT_EQ(controller->SaveRights(id, "#0000=0#", shown), kRightsMovedText);
  EXPECT_EQ(controller->RightsOf(id), text);
}

// Another desk changes an operator's rights, withdraws its login or deletes it while this desk shows
// it: each change here is refused with its message and stores nothing.
TEST_F(RightsControllerTest, ChangesAnotherDeskMadeMeanwhileAreNotOverwritten) {
  const std::string id = AddStaff("T01", "真", "假", "", "#0000=1#");
  const RightsText shown = controller->RightsOf(id);
  MysqlConnection db;
  ASSERT_TRUE(host_->Connect(db));
  // A second connection plays the other desk. It changes the rights and the login in one
  // statement, so both the save and the withdrawal below start from outdated knowledge.
  ASSERT_TRUE(db.Execute("update ygsj set QX='#0000=0#1171=1#', CZY='假' where ID=" + id));
  EXPECT_EQ(controller->SaveRights(id, "#0000=1#1101=1#", shown), kRightsMovedText);
  // The login is already 假, so there is nothing left to withdraw, and the controller reports that
  // instead of success.
  EXPECT_EQ(controller->WithdrawLogin(id), kLoginMovedText);
  EXPECT_EQ(controller->RightsOf(id), "#0000=0#1171=1#");
  // A grant succeeds from 假 and sets 真, which is why the same call directly afterwards is refused.
  EXPECT_EQ(controller->GrantLogin(id), "");
  EXPECT_EQ(controller->GrantLogin(id), kLoginMovedText);
  ASSERT_TRUE(db.Execute("delete from ygsj where ID=" + id));
  EXPECT_EQ(controller->WithdrawLogin(id), kRecordDeletedText);
  // The text given as shown is the one the row held last, so the refusal comes from the missing
  // row and not from a difference in rights.
  EXPECT_EQ(controller->SaveRights(id, "#0000=1#", "#0000=0#1171=1#"), kRecordDeletedText);
  EXPECT_FALSE(Has(ListedIds(""), id));
}

TEST_F(RightsControllerTest, TheAdministratorRowIsNeitherChangedNorWithdrawn) {
  EXPECT_EQ(controller->SaveRights("1", "#0000=0#", ""), kAdministratorRightsFixedText);
  EXPECT_EQ(controller->WithdrawLogin("1"), kAdministratorLoginFixedText);
  MysqlConnection db;
  ASSERT_TRUE(host_->Connect(db));
  // In MySQL, concat gives NULL as soon as one argument is NULL, so an unset QX is turned into an
  // empty string first. A NULL CZY would still surface as "?" below.
  const std::optional<MysqlResult> admin =
      db.Query("select concat(CZY, '|', ifnull(QX, '')) from ygsj where ID=1");
  ASSERT_TRUE(admin && admin->rows.size() == 1);
  // The login is still 真 and nothing stands after the bar, so neither refused call wrote to the
  // row.
  EXPECT_EQ(admin->rows[0][0].value_or("?"), "真|");
}

TEST_F(RightsControllerTest, AWithdrawnOperatorLeavesTheListKeepingItsRightsAndComesBackWhenGranted) {
  const std::string id = AddStaff("W01", "真", "假", "", "#0000=1#");
  EXPECT_EQ(controller->WithdrawLogin(id), "");
  EXPECT_FALSE(Has(ListedIds(""), id));
  // Withdrawing the login leaves QX alone, so a later grant brings the operator back with the same
  // rights.
  EXPECT_EQ(controller->RightsOf(id), "#0000=1#");
  EXPECT_EQ(controller->GrantLogin(id), "");
  EXPECT_TRUE(Has(ListedIds(""), id));
}

TEST_F(RightsControllerTest, TheCopyListOffersStaffWithRightsAndTheSystemRows) {
  // C01 may not log in but has a rights text; C02 may log in but has none. What counts for the
  // copy list is therefore the rights text and not the login.
  const std::string with_rights = AddStaff("C01", "假", "假", "", "#0000=1#");
  const std::string without = AddStaff("C02", "真", "假", "");
  const ComboFill list = controller->CopySources();
  ASSERT_FALSE(list.items.empty());
  // The first entry stands for no staff member and carries -1 as its data.
  EXPECT_EQ(list.items[0].data, -1);
  auto offered = [&](const std::string& id) {
    return std::any_of(list.items.begin(), list.items.end(),
                       [&](const ComboItem& item) { return std::to_string(item.data) == id; });
  };
  EXPECT_TRUE(offered(with_rights));
  EXPECT_TRUE(offered("1"));
  EXPECT_FALSE(offered(without));
}

// The tick rules, on the fixed catalogue.
TEST(RightsTickTest, ViewScopesExcludeEachOtherParentsCarryTheirTickAndTheScopeGroupNone) {
  const std::vector<RightsItem> items = FixedRightsItems();
  const auto at = [&](std::string_view code) {
    return int(std::find_if(items.begin(), items.end(), [&](const RightsItem& i) { return i.code == code; }) -
               items.begin());
  };
  // Ticking one scope returns the two others to clear. The ticked item itself is not in the list,
  // since its box already shows the new state.
  EXPECT_EQ(TickChanges(items, at("90011"), true),
            (std::vector<std::pair<int, bool>>{{at("90010"), false}, {at("90012"), false}}));
  EXPECT_EQ(TickChanges(items, at("90011"), false),
            (std::vector<std::pair<int, bool>>{{at("90011"), false}}));
  // Ticking the group must not spread to its scopes, because they exclude one another and could
  // not all be on.
  EXPECT_TRUE(TickChanges(items, at("900"), true).empty());
  const auto parent = TickChanges(items, at("2101"), true);
  // Nineteen changes are the parent itself and the eighteen items below it, running in catalogue
  // order up to 21027.
  ASSERT_EQ(parent.size(), 19u);
  EXPECT_EQ(parent.front().first, at("2101"));
  EXPECT_EQ(parent.back().first, at("21027"));
  const auto group = TickChanges(items, at("1"), false);
  EXPECT_EQ(group.size(), 7u);
}

}  // namespace
}  // namespace vz
