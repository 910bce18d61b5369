// The line rules without a window: the warehouse list condition, the part code lookup, the service
// ID list, the linked document defaults and the staff chooser's query.
#include "client/workorders/work_order_lines.h"

#include <gtest/gtest.h>

#include "common/json_object.h"

namespace vz {
namespace {

TEST(WorkOrderLinesRulesTest, WarehouseListTakesTheTechniciansOwnWarehousesAndTheOneChosenBefore) {
  // The technicians come in the order given and the remembered warehouse last, all inside one
  // bracket.
  EXPECT_EQ(WarehouseListCondition({"3", "8"}, "5"),
            " where SX2 ='0' and XS <> '真' and (SXYGID ='3' or SXYGID ='8' or ID ='5')");
  // A blank ID and "0" are passed over one by one; the valid technician beside them still gets his
  // list.
  EXPECT_EQ(WarehouseListCondition({"3", "", "0"}, ""), " where SX2 ='0' and XS <> '真' and (SXYGID ='3')");
  // Without a technician the list stays empty, whatever was chosen before.
  EXPECT_EQ(WarehouseListCondition({}, "5"), "");
  EXPECT_EQ(WarehouseListCondition({"", "x"}, "5"), "");
  // IDs go in as the numbers they read as.
  EXPECT_EQ(WarehouseListCondition({"3' or '1'='1"}, "5'--"),
            " where SX2 ='0' and XS <> '真' and (SXYGID ='3' or ID ='5')");
}

TEST(WorkOrderLinesRulesTest, ATypedPartCodeIsEscapedAndOnlyCodeKeysAreLookedUp) {
  EXPECT_EQ(PartCodeCondition("BH", "P01"), " where BH ='P01'");
  // The quote is escaped with a backslash, not doubled: the condition holds A\'B.
  EXPECT_EQ(PartCodeCondition("PJCB", "A'B"), " where PJCB ='A\\'B'");
  EXPECT_EQ(PartCodeCondition("MC", "P01"), "");
}

TEST(WorkOrderLinesRulesTest, PickedIdsBecomeOneConditionOfNumbers) {
  EXPECT_EQ(IdListCondition("7"), " where ID ='7'");
  // Separators at the ends or in a row add no condition of their own.
  EXPECT_EQ(IdListCondition("|7|9||"), " where ID ='7' or ID ='9'");
  // Without a "|" this is a single piece, and only its leading 7 gets into the condition.
  EXPECT_EQ(IdListCondition("7' or '1"), " where ID ='7'");
  EXPECT_EQ(IdListCondition(""), "");
}

// Only 保内 puts the line on the manufacturer; an empty state is treated like 保外.
TEST(WorkOrderLinesRulesTest, SettlementFollowsTheWarrantyState) {
  EXPECT_EQ(SettlementForWarranty("保内"), "厂家结算");
  EXPECT_EQ(SettlementForWarranty("保外"), "用户结算");
  EXPECT_EQ(SettlementForWarranty(""), "用户结算");
}

TEST(WorkOrderLinesRulesTest, LinkedDocumentDefaultsCarryOnlyWhatApplies) {
  LinkedDocumentInput input;
  input.order_id = "1001";
  input.order_number = "WX\"01";
  input.first_staff_id = "901";
  input.warehouse_id = "4";
  input.part_ids = {"12", "", "40", "x"};
  EXPECT_EQ(LinkedDocumentDefaults(input),
            R"({"GDID":"1001","GDBH":"WX\"01","YJYGID":"901","TOKFID":"4","PJIDS":",12,40"})");
  JsonObject parsed;
  // Reading the text back shows that the escaped quote returns as the number that was put in.
  ASSERT_TRUE(parsed.Parse(LinkedDocumentDefaults(input)));
  EXPECT_EQ(parsed.GetValue("GDBH"), "WX\"01");

  input.first_staff_id = "";
  input.warehouse_id = "0";
  // A list holding nothing but blanks leaves PJIDS out, where an empty value might be read as a
  // list.
  input.part_ids = {""};
  EXPECT_EQ(LinkedDocumentDefaults(input), R"({"GDID":"1001","GDBH":"WX\"01"})");
}

TEST(WorkOrderLinesRulesTest, StaffSearchMatchesTheTextLiterallyAndKeepsOutListedAndForeignStaff) {
  StaffSearch search;
  search.text = "a'%_";
  search.excluded_ids = {"901", ""};
  search.store_id = "3";
  search.own_store_only = true;
  const std::string plain = StaffSearchQuery(search);
  // The tail's position must equal the length minus the tail's own length, which proves that the
  // query ends with it. Staff without a store stay in the list through MDID=''.
  EXPECT_EQ(plain.rfind(" and ygsj.ID<>'901' and ygsj.ID<>'' and (ygsj.MDID='3' or ygsj.MDID='') order by MC"),
            plain.size() -
                std::string_view(" and ygsj.ID<>'901' and ygsj.ID<>'' and (ygsj.MDID='3' or ygsj.MDID='') order by MC").size());
  // The typed quote must not follow the a directly; an escape character has to stand between them.
  EXPECT_EQ(plain.find("a'"), std::string::npos) << plain;
  // The store applies only to an operator tied to a store.
  search.store_id = "0";
  EXPECT_EQ(StaffSearchQuery(search).find("MDID"), std::string::npos);
  search.store_id = "3";
  // The store ID is valid again here, so it is the flag alone that removes the condition.
  search.own_store_only = false;
  EXPECT_EQ(StaffSearchQuery(search).find("MDID"), std::string::npos);

  search.with_load = true;
  const std::string load = StaffSearchQuery(search);
  EXPECT_NE(load.find("COUNT(wxsj.id) AS count"), std::string::npos);
  EXPECT_NE(load.find("HHZT='在修'"), std::string::npos);
  // The two blanks before WHERE come from joining the statement and the shared condition, and the
  // check needs both.
  EXPECT_NE(load.find("SELECT '0',ygsj.MC,ygsj.BH,ygsj.ID FROM ygsj  WHERE QXZID='真'"), std::string::npos);
  EXPECT_EQ(load.find("a'"), std::string::npos);
}

}  // namespace
}  // namespace vz
