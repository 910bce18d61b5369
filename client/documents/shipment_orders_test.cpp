// Shipments and generated orders against the host: stock, shipped quantities and take-overs in one
// batch, and orders numbered one by one.
#include <gtest/gtest.h>

#include "client/documents/shipment_orders.h"
#include "client/documents/testing/posting_fixture.h"

namespace vz {
namespace {

class Shipment : public testing_support::PostingFixture {
 protected:
  // A line as the shipping dialog reads it, its SL `shown`.
  static Row Shipped(long long warehouse, long long part, const std::string& line, const char* quantity,
                     const std::string& source = "", const char* shown = "0") {
    Row row;
    row.Set("XSL", quantity);
    row.Set("mxsl", shown);
    row.Set("mxkfid", Id(warehouse));
    row.Set("pjid", Id(part));
    row.Set("mxid", line);
    row.Set("TYDID", source);
    return row;
  }
  static std::string LineId(const std::string& document, const std::string& assignments) {
    AddLine(document, assignments);
    return Value("select max(ID) as ID from wxmx where DJID='" + document + "'", "ID");
  }
  // The head's remark written over the one shown, held.
  static SaveBatch Remark(const std::string& order, const char* shown, const char* remark) {
    Row before;
    before.Set("BZ", shown);
    Row after;
    after.Set("BZ", remark);
    SaveBatch batch;
    batch.AddHeldUpdate("wxsj", LeadingInteger(order), before, after, {"BZ"}, "moved");
    return batch;
  }
};

TEST_F(Shipment, AShipmentMovesStockMarksItsLinesAndTheirSourcesOrNothing) {
  const long long warehouse = MakeWarehouse("ship");
  const long long part = MakePart("ship");
  SetStock(warehouse, part, 10);
  const std::string order = MakeHead("KID='3'");
  const std::string source = LineId(MakeHead("KID='2'"), "SL='5',TYSL='1'");
  const std::string plain =
      LineId(order, "SL='0',XSL='-2',KFID='" + Id(warehouse) + "',PJID='" + Id(part) + "'");
  const std::string taken = LineId(
      order, "SL='0',XSL='-1.5',KFID='" + Id(warehouse) + "',PJID='" + Id(part) + "',TYDID='" + source + "'");
  RowSet shipment;
  shipment.Append(Shipped(warehouse, part, plain, "-2"));
  shipment.Append(Shipped(warehouse, part, taken, "-1.5", source));
  ASSERT_EQ(SaveShipment(*service_, shipment, {}, Remark(order, "", "已发货")), "");
  EXPECT_DOUBLE_EQ(Stock(warehouse, part), 6.5);
  EXPECT_EQ(Rows("wxmx", "ID,SL", "DJID='" + order + "'"), plain + "/-2 " + taken + "/-1.5");
  EXPECT_EQ(Value("select TYSL from wxmx where ID='" + source + "'", "TYSL"), "-0.5");
  EXPECT_EQ(service_->GetHeadById(order).Get("BZ"), "已发货");

  // The lines as read before: their SL moved on, so the same shipment again is refused whole.
  EXPECT_EQ(SaveShipment(*service_, shipment, {}, Remark(order, "已发货", "再发货")),
            kShipmentLinesMovedText);
  EXPECT_DOUBLE_EQ(Stock(warehouse, part), 6.5);
  EXPECT_EQ(Value("select TYSL from wxmx where ID='" + source + "'", "TYSL"), "-0.5");
  EXPECT_EQ(service_->GetHeadById(order).Get("BZ"), "已发货");

  // A failing further statement leaves stock and lines as they were.
  RowSet again;
  again.Append(Shipped(warehouse, part, plain, "-2", "", "-2"));
  again.Append(Shipped(warehouse, part, taken, "-1.5", source, "-1.5"));
  EXPECT_NE(SaveShipment(*service_, again, {"insert into nosuchtable values (1)"}), "");
  EXPECT_DOUBLE_EQ(Stock(warehouse, part), 6.5);
  EXPECT_EQ(Value("select TYSL from wxmx where ID='" + source + "'", "TYSL"), "-0.5");

  // No rows: only the caller's statements.
  ASSERT_EQ(SaveShipment(*service_, RowSet(), {}, Remark(order, "已发货", "再发货")), "");
  EXPECT_EQ(service_->GetHeadById(order).Get("BZ"), "再发货");
  EXPECT_DOUBLE_EQ(Stock(warehouse, part), 6.5);
}

// The dialog lists a line taken over from a source line that another desk deletes before shipping: the
// shipment is refused naming the source line, and nothing of it is stored.
TEST_F(Shipment, AShipmentWhoseSourceLineWasDeletedMeanwhileIsRefusedWhole) {
  const long long warehouse = MakeWarehouse("ship-gone");
  const long long part = MakePart("ship-gone");
  SetStock(warehouse, part, 10);
  const std::string order = MakeHead("KID='3'");
  const std::string source = LineId(MakeHead("KID='2'"), "SL='5',TYSL='0'");
  const std::string taken = LineId(
      order, "SL='0',XSL='-2',KFID='" + Id(warehouse) + "',PJID='" + Id(part) + "',TYDID='" + source + "'");
  RowSet shipment;
  shipment.Append(Shipped(warehouse, part, taken, "-2", source));
  Exec("delete from wxmx where ID='" + source + "'");
  EXPECT_EQ(SaveShipment(*service_, shipment, {}, Remark(order, "", "已发货")),
            SourceLineGoneText(LeadingInteger(source)));
  EXPECT_DOUBLE_EQ(Stock(warehouse, part), 10);
  EXPECT_EQ(Rows("wxmx", "ID,SL", "DJID='" + order + "'"), taken + "/0");
  EXPECT_EQ(service_->GetHeadById(order).Get("BZ"), "");
}

TEST_F(Shipment, GeneratedOrdersAreEachNumberedInTurn) {
  RowSet orders;
  for (const char* customer : {"甲", "乙", "丙"}) {
    Row order;
    order.Set("KID", "1");
    order.Set("BH", kAutoNumberText);
    order.Set("NO", "0");
    order.Set("KHXM", customer);
    order.Set("HHZT", "待修");
    orders.Append(order);
  }
  ASSERT_EQ(SaveGeneratedOrders(*service_, orders), "");
  const RowSet made = client_->Select("select NO,BH,KHXM from wxsj where KID='1' order by ID");
  ASSERT_EQ(made.GetCount(), 3);
  for (int i = 1; i <= 3; ++i) {
    const Row row = made.GetItem(i);
    EXPECT_EQ(row.Get("NO"), std::to_string(i));
    EXPECT_EQ(row.Get("BH").substr(0, 2), "WX");
    EXPECT_EQ(row.Get("BH").substr(row.Get("BH").size() - 6), "00000" + std::to_string(i));
  }
  EXPECT_EQ(made.GetItem(3).Get("KHXM"), "丙");
}

}  // namespace
}  // namespace vz
