// DocumentService::SaveDocument against the host: numbering and the new id, stock reversal and
// reapplication, transfers, the appointment reminder, the old-part intake document, take-overs and
// the refusals.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>

#include "client/data/data_service.h"
#include "client/documents/document_service.h"
#include "client/documents/shipment_orders.h"
#include "client/documents/testing/document_service_fixture.h"
#include "client/documents/unaudit_delete.h"

namespace vz {
namespace {

using namespace std::chrono_literals;

class DocumentSave : public testing_support::DocumentServiceFixture {
 protected:
  void SetUp() override {
    DocumentServiceFixture::SetUp();
    if (HasFatalFailure()) return;
    stock_.SetOption("iq", "1");
    stock_.SetOption("S1_a", "5");
  }

  static std::string Id(long long id) { return std::to_string(id); }
  static Row Head(std::string_view kind, long long warehouse) {
    Row head;
    head.Set("BH", kAutoNumberText);
    head.Set("KID", kind);
    head.Set("KFID", Id(warehouse));
    head.Set("RQ", "2026-12-01");
    head.Set("ZDRQ", FormatDateText(std::chrono::system_clock::now(), 2));
    head.Set("KHXM", "张三");
    return head;
  }
  // A line of the document's own warehouse, as the editors write it.
  static Row Line(long long warehouse, long long part, double sl, double price = 2) {
    Row line;
    line.Set("KFID", Id(warehouse));
    line.Set("PJID", Id(part));
    line.Set("SL", PlainDecimal(sl));
    line.Set("DJ", PlainDecimal(price));
    line.Set("JE", PlainDecimal(sl * price));
    return line;
  }
  static RowSet Rows(std::initializer_list<Row> rows) {
    RowSet set;
    for (const Row& row : rows) set.Append(row);
    return set;
  }
  // What an editor shows of a stored document after its save: the head and the lines as stored.
  struct Shown {
    Row head;
    RowSet lines;
  };
  void TakeShown(long long id) {
    shown_[id] = {service_->GetHeadById(Id(id)),
                  client_->Select("select * from wxmx where DJID='" + Id(id) + "'")};
  }
  // The stored document as the last save through Save showed it (none for a new one), held by the next.
  ShownDocument ShownOf(long long id) {
    const auto found = shown_.find(id);
    if (found == shown_.end()) return {};
    return {
        .head = &found->second.head, .line_rows = &found->second.lines, .stored_head = &found->second.head};
  }
  // A save with no staff, service items or extra statements, holding what the last save showed;
  // afterwards the head is read back as the editor does, so that a later save carries the number the
  // host gave.
  std::string Save(Row& head, const RowSet& lines, const DocumentTypeOptions& options) {
    std::string error =
        service_->SaveDocument(head, lines, options, RowSet(), RowSet(), "", {}, ShownOf(head.GetID()));
    if (error.empty()) {
      head = service_->GetHeadById(Id(head.GetID()));
      TakeShown(head.GetID());
    }
    return error;
  }
  static std::string LineIds(long long document) {
    std::string ids;
    const RowSet rows = client_->Select("select ID from wxmx where DJID='" + Id(document) + "' order by ID");
    for (int i = 1; i <= rows.GetCount(); ++i) ids += rows.GetItem(i).Get("ID") + ",";
    return ids;
  }

  DocumentTypeOptions stock_;
  std::map<long long, Shown> shown_;
};

TEST_F(DocumentSave, ANewDocumentIsNumberedByTheHostAndGetsItsIdBack) {
  const long long warehouse = MakeWarehouse("new-doc");
  const long long part = MakePart("new-doc");
  Row head = Head("1", warehouse);
  Row technician;
  technician.Set("YGID", login_.Get("ID"));
  Row item;
  item.Set("FWID", "3");
  item.Set("FWJE", "20");
  ASSERT_EQ(service_->SaveDocument(head, Rows({Line(warehouse, part, -2)}), stock_, Rows({technician}),
                                   Rows({item}), "", {}),
            "");
  ASSERT_GT(head.GetID(), 0);
  const Row stored = service_->GetHeadById(Id(head.GetID()));
  EXPECT_EQ(stored.Get("NO"), "1");
  EXPECT_EQ(stored.Get("BH").substr(0, 2), "WX");
  EXPECT_EQ(stored.Get("KHXM"), "张三");
  EXPECT_EQ(Count("wxmx where DJID='" + Id(head.GetID()) + "'"), 1);
  EXPECT_EQ(Count("wxyg where DJID='" + Id(head.GetID()) + "'"), 1);
  EXPECT_EQ(Value("select FWJE from wxfwxm where DJID='" + Id(head.GetID()) + "'", "FWJE"), "20");
  EXPECT_DOUBLE_EQ(Stock(warehouse, part), -2);

  // A second document of the kind takes the next number.
  Row second = Head("1", warehouse);
  ASSERT_EQ(Save(second, RowSet(), stock_), "");
  EXPECT_EQ(service_->GetHeadById(Id(second.GetID())).Get("NO"), "2");
}

TEST_F(DocumentSave, AStaleHeadSavedAgainKeepsTheHostsNumberAndThePrintCount) {
  const long long warehouse = MakeWarehouse("stale");
  const long long part = MakePart("stale");
  Row head = Head("2", warehouse);
  Row line = Line(warehouse, part, 1);
  line.Set("BH", kAutoNumberText);
  // Saved, never read back: the Row still holds "[自动]" and NO 0; meanwhile the document is printed.
  ASSERT_EQ(service_->SaveDocument(head, Rows({line}), stock_, RowSet(), RowSet(), "", {}), "");
  const std::string id = Id(head.GetID());
  Exec("update wxsj set DYCS=DYCS+1 where ID='" + id + "'");
  const Row numbered = service_->GetHeadById(id);
  ASSERT_NE(numbered.Get("BH"), kAutoNumberText);

  head.Set("BZ", "再存");
  ASSERT_EQ(service_->SaveDocument(head, Rows({line}), stock_, RowSet(), RowSet(), "", {},
                                   {.head = &numbered, .stored_head = &numbered}),
            "");
  const Row stored = service_->GetHeadById(id);
  EXPECT_EQ(stored.Get("BH"), numbered.Get("BH"));
  EXPECT_EQ(stored.Get("NO"), numbered.Get("NO"));
  EXPECT_EQ(stored.Get("DYCS"), "1") << "only printing raises the count";
  EXPECT_EQ(stored.Get("BZ"), "再存");
  EXPECT_EQ(Value("select BH from wxmx where DJID='" + id + "'", "BH"), numbered.Get("BH"));

  // The placeholder is nowhere stored, so the next new document is numbered as usual.
  Row next = Head("2", warehouse);
  ASSERT_EQ(Save(next, RowSet(), stock_), "");
  EXPECT_NE(next.Get("BH"), numbered.Get("BH"));
}

// A stored head saved with the head its window showed writes only the columns that differ from it;
// what another desk stored meanwhile stays.
TEST_F(DocumentSave, AStoredHeadWithTheHeadItShowedWritesOnlyItsChanges) {
  const long long warehouse = MakeWarehouse("shown");
  Row head = Head("1", warehouse);
  ASSERT_EQ(Save(head, RowSet(), stock_), "");
  const std::string id = Id(head.GetID());
  const Row shown = head;
  struct Case {
    const char* name;
    const char* typed_cpbh;  // nullptr: the operator changed nothing
    const char *cpbh, *hfjg, *bz;
  };
  for (const Case& c : {Case{"a changed field", "CP-1", "CP-1", "满意", "他人"},
                        Case{"nothing changed: no head update", nullptr, "", "满意", "他人"}}) {
    Exec("update wxsj set CPBH='', HFJG='满意', BZ='他人' where ID='" + id + "'");
    Row edited = shown;
    if (c.typed_cpbh) edited.Set("CPBH", c.typed_cpbh);
    ASSERT_EQ(service_->SaveDocument(edited, RowSet(), stock_, RowSet(), RowSet(), "", {},
                                     ShownDocument{.head = &shown, .stored_head = &shown}),
              "")
        << c.name;
    const Row stored = service_->GetHeadById(id);
    EXPECT_EQ(stored.Get("CPBH"), c.cpbh) << c.name;
    EXPECT_EQ(stored.Get("HFJG"), c.hfjg) << c.name;
    EXPECT_EQ(stored.Get("BZ"), c.bz) << c.name;
  }
}

TEST_F(DocumentSave, AnUnchangedResaveLeavesStockWhereItWasAndRenewsTheLines) {
  const long long warehouse = MakeWarehouse("resave");
  const long long a = MakePart("resave-a");
  const long long b = MakePart("resave-b");
  SetStock(warehouse, a, 10);
  SetStock(warehouse, b, 10);
  Row head = Head("2", warehouse);
  const RowSet lines = Rows({Line(warehouse, a, -3), Line(warehouse, b, -1.5)});
  ASSERT_EQ(Save(head, lines, stock_), "");
  EXPECT_DOUBLE_EQ(Stock(warehouse, a), 7);
  EXPECT_DOUBLE_EQ(Stock(warehouse, b), 8.5);
  const std::string first_ids = LineIds(head.GetID());

  ASSERT_EQ(Save(head, lines, stock_), "");
  EXPECT_DOUBLE_EQ(Stock(warehouse, a), 7);
  EXPECT_DOUBLE_EQ(Stock(warehouse, b), 8.5);
  EXPECT_EQ(Count("wxmx where DJID='" + Id(head.GetID()) + "'"), 2);
  EXPECT_NE(LineIds(head.GetID()), first_ids);

  // A changed quantity moves only the difference.
  ASSERT_EQ(Save(head, Rows({Line(warehouse, a, -4), Line(warehouse, b, -1.5)}), stock_), "");
  EXPECT_DOUBLE_EQ(Stock(warehouse, a), 6);
}

TEST_F(DocumentSave, LinesMoveNoStockWhenTheKindCountsNoneOrTheQuantityIsZero) {
  const long long warehouse = MakeWarehouse("no-stock");
  const long long part = MakePart("no-stock");
  const long long other = MakePart("zero-line");
  SetStock(warehouse, part, 5);
  DocumentTypeOptions no_stock;
  no_stock.SetOption("iq", "0");
  Row head = Head("2", warehouse);
  // Its three pieces wait to be shipped.
  Row pending = Line(warehouse, part, -3);
  pending.Set("XSL", "-3");
  ASSERT_EQ(Save(head, Rows({pending}), no_stock), "");
  EXPECT_EQ(Count("wxmx where DJID='" + Id(head.GetID()) + "'"), 1);
  EXPECT_DOUBLE_EQ(Stock(warehouse, part), 5);
  // Saving it again must not take back a movement that never happened.
  ASSERT_EQ(Save(head, Rows({pending}), no_stock), "");
  EXPECT_DOUBLE_EQ(Stock(warehouse, part), 5);
  // Its shipment then moves the pieces; saved without the line, the document gives back exactly those.
  const std::string line = Value("select ID from wxmx where DJID='" + Id(head.GetID()) + "'", "ID");
  EXPECT_EQ(Value("select KCSL from wxmx where ID='" + line + "'", "KCSL"), "0");
  Row shipped;
  for (const auto& [column, value] : {std::pair<const char*, std::string>{"XSL", "-3"},
                                      {"mxsl", "-3"},
                                      {"mxkfid", Id(warehouse)},
                                      {"pjid", Id(part)},
                                      {"mxid", line},
                                      {"TYDID", ""}})
    shipped.Set(column, value);
  ASSERT_EQ(SaveShipment(*service_, Rows({shipped}), {}, SaveBatch()), "");
  ASSERT_DOUBLE_EQ(Stock(warehouse, part), 2);
  ASSERT_EQ(Save(head, RowSet(), no_stock), "");
  EXPECT_EQ(Count("wxmx where DJID='" + Id(head.GetID()) + "'"), 0);
  EXPECT_DOUBLE_EQ(Stock(warehouse, part), 5);

  Row zero = Head("2", warehouse);
  ASSERT_EQ(Save(zero, Rows({Line(warehouse, other, 0)}), stock_), "");
  EXPECT_EQ(Count("wxmx where DJID='" + Id(zero.GetID()) + "'"), 1);
  EXPECT_EQ(Count("pjkc where PJID='" + Id(other) + "'"), 0);
}

TEST_F(DocumentSave, ATransferWritesItsMirrorLineAndMovesStockBothWays) {
  const long long from = MakeWarehouse("transfer-from");
  const long long to = MakeWarehouse("transfer-to");
  const long long part = MakePart("transfer");
  SetStock(from, part, 8);
  Row head = Head("2", from);
  head.Set("TOKFID", Id(to));
  ASSERT_EQ(Save(head, Rows({Line(from, part, -5, 3)}), stock_), "");
  EXPECT_DOUBLE_EQ(Stock(from, part), 3);
  EXPECT_DOUBLE_EQ(Stock(to, part), 5);
  const std::string doc = Id(head.GetID());
  EXPECT_EQ(Value("select SL from wxmx where DJID='" + doc + "' and ZT='DB' and KFID='" + Id(to) + "'", "SL"),
            "5");
  EXPECT_EQ(Value("select JE from wxmx where DJID='" + doc + "' and ZT='DB'", "JE"), "15");
  EXPECT_EQ(Count("wxmx where DJID='" + doc + "'"), 2);

  // Saved again, both the line and its mirror are taken back first.
  ASSERT_EQ(Save(head, Rows({Line(from, part, -5, 3)}), stock_), "");
  EXPECT_DOUBLE_EQ(Stock(from, part), 3);
  EXPECT_DOUBLE_EQ(Stock(to, part), 5);
  EXPECT_EQ(Count("wxmx where DJID='" + doc + "'"), 2);
}

TEST_F(DocumentSave, AnOpenOrderWithAComingAppointmentGetsOneReminder) {
  const long long warehouse = MakeWarehouse("reminder");
  const auto now = std::chrono::system_clock::now();
  Row head = Head("1", warehouse);
  head.Set("HHZT", "待修");
  head.Set("KHXM", "李\"四");
  head.Set("YYRQ", FormatDateText(now + 1h, 3));
  ASSERT_EQ(Save(head, RowSet(), stock_), "");
  const std::string doc = Id(head.GetID());
  ASSERT_EQ(Count("tctx where DJID='" + doc + "'"), 1);
  const Row reminder = service_->GetReminderWhere(" where DJID='" + doc + "'");
  EXPECT_EQ(reminder.Get("KID"), "预约");
  EXPECT_EQ(reminder.Get("LB"), "指定");
  EXPECT_EQ(reminder.Get("TXRQ"), head.Get("YYRQ"));
  EXPECT_EQ(reminder.Get("TXSZ"), "指定{" + head.Get("YYRQ").substr(0, 10) + "}");
  // A new document's reminder names the number the host gave it and its id.
  ASSERT_NE(head.Get("BH"), kAutoNumberText);
  EXPECT_EQ(reminder.Get("NR"), "\"名称\":\"李\\\"四\",\"预约\":\"" + head.Get("YYRQ") +
                                    "\",\"单据编号\":\"" + head.Get("BH") + "\",\"单据ID\":\"" + doc + "\"");

  struct Case {
    const char* what;
    const char* state;
    std::chrono::system_clock::time_point appointment;
  } cases[] = {
      {"appointment passed", "在修", now - 2h},
      {"order finished", "已完工", now + 1h},
  };
  for (const Case& c : cases) {
    head.Set("HHZT", c.state);
    head.Set("YYRQ", FormatDateText(c.appointment, 3));
    ASSERT_EQ(Save(head, RowSet(), stock_), "") << c.what;
    EXPECT_EQ(Count("tctx where DJID='" + doc + "'"), 0) << c.what;
  }
  head.Set("HHZT", "在修");
  head.Set("YYRQ", FormatDateText(now + 3h, 3));
  ASSERT_EQ(Save(head, RowSet(), stock_), "");
  ASSERT_EQ(Count("tctx where DJID='" + doc + "'"), 1);
  EXPECT_NE(
      service_->GetReminderWhere(" where DJID='" + doc + "'").Get("NR").find("\"单据ID\":\"" + doc + "\""),
      std::string::npos);
}

// A save of a stored order replaces only its own appointment reminder: a store's dispatch reminder
// of the order, and the reminder of a contact card that carries the same number, stay.
TEST_F(DocumentSave, ASaveReplacesOnlyTheOrdersOwnAppointmentReminder) {
  const long long warehouse = MakeWarehouse("own-reminder");
  const auto now = std::chrono::system_clock::now();
  Row head = Head("1", warehouse);
  head.Set("HHZT", "待修");
  ASSERT_EQ(Save(head, RowSet(), stock_), "");
  const std::string doc = Id(head.GetID());
  Exec("insert into tctx (DJID,KID,TXSZ,NR,TXRQ) values ('" + doc +
       "','派单','按小时{1}','【派单到】一店','" + FormatDateText(now, 3) + "')");
  Exec("insert into tctx (DJID,KID,TXSZ,NR,TXRQ) values ('" + doc + "','khlx','每天','回访客户','" +
       FormatDateText(now + 24h, 3) + "')");
  const auto kinds = [&] {
    return Value("select group_concat(KID order by ID separator '|') as k from tctx where DJID='" + doc + "'",
                 "k");
  };

  struct Case {
    const char* what;
    const char* state;
    std::chrono::system_clock::time_point appointment;
    const char* kinds;
  } cases[] = {
      {"an appointment to come", "待修", now + 2h, "派单|khlx|预约"},
      {"another appointment", "在修", now + 3h, "派单|khlx|预约"},
      {"the appointment passed", "在修", now - 1h, "派单|khlx"},
  };
  for (const Case& c : cases) {
    head.Set("HHZT", c.state);
    head.Set("YYRQ", FormatDateText(c.appointment, 3));
    ASSERT_EQ(Save(head, RowSet(), stock_), "") << c.what;
    EXPECT_EQ(kinds(), c.kinds) << c.what;
  }
  EXPECT_EQ(Value("select NR from tctx where DJID='" + doc + "' and KID='派单'", "NR"), "【派单到】一店");
}

// Desk B deletes a stored document (as 单据查询 does) while desk A still shows it; A's save afterwards
// is refused with the gone message and stores nothing: no line under the missing head, no stock taken,
// no technician, service item or reminder, and no new document; A's head keeps its ID.
TEST_F(DocumentSave, AStoredDocumentAnotherDeskDeletedIsNotSavedAgain) {
  const std::unique_ptr<DataClient> other_link = host_->Link();
  ASSERT_FALSE(DataService(*other_link)
                   .LogIn("", testing_support::kAdminCode, testing_support::kAdminPassword, host_->database())
                   .Get("ID")
                   .empty());
  DocumentService desk_b(*other_link);
  const long long warehouse = MakeWarehouse("gone");
  const long long part = MakePart("gone");
  SetStock(warehouse, part, 10);
  Row technician;
  technician.Set("YGID", login_.Get("ID"));
  Row item;
  item.Set("FWID", "3");
  item.Set("FWJE", "20");

  struct Case {
    const char* what;
    bool replaces_staff;  // the editor replaces the technicians and service items it showed (none)
  } cases[] = {{"an editor holding the head it showed", false},
               {"an editor replacing the technicians and service items", true}};
  for (const Case& c : cases) {
    Row head = Head("1", warehouse);
    ASSERT_EQ(Save(head, Rows({Line(warehouse, part, -2)}), stock_), "") << c.what;
    const long long id = head.GetID();
    std::vector<std::string> statements;
    ASSERT_EQ(DeleteDocument(desk_b, Id(id), statements), "") << c.what;
    ASSERT_DOUBLE_EQ(Stock(warehouse, part), 10) << c.what;
    const int heads = Count("wxsj");

    head.Set("BZ", "typed on desk A");
    head.Set("HHZT", "待修");
    head.Set("YYRQ", FormatDateText(std::chrono::system_clock::now() + 1h, 3));
    const RowSet none;
    ShownDocument shown = ShownOf(id);
    if (c.replaces_staff) {
      shown.staff_rows = &none;
      shown.service_item_rows = &none;
    }
    EXPECT_EQ(service_->SaveDocument(head, Rows({Line(warehouse, part, -2), Line(warehouse, part, -3)}),
                                     stock_, Rows({technician}), Rows({item}), "", {}, shown),
              kRecordGoneText)
        << c.what;
    EXPECT_EQ(head.GetID(), id) << c.what;
    EXPECT_EQ(Count("wxsj"), heads) << c.what;
    for (const char* table : {"wxmx", "wxyg", "wxfwxm", "tctx"})
      EXPECT_EQ(Count(std::string(table) + " where DJID='" + Id(id) + "'"), 0) << c.what << ": " << table;
    EXPECT_DOUBLE_EQ(Stock(warehouse, part), 10) << c.what;
  }
}

TEST_F(DocumentSave, OldPartsGoToOneIntakeDocumentThatFollowsTheOrder) {
  const long long warehouse = MakeWarehouse("order-stock");
  const long long old_parts = MakeWarehouse("old-parts", true);
  const long long part = MakePart("old-part");
  SetStock(warehouse, part, 4);
  Row head = Head("1", warehouse);
  head.Set("FPKFID", Id(old_parts));
  ASSERT_EQ(Save(head, Rows({Line(warehouse, part, -1)}), stock_), "");
  Row old_line = Line(warehouse, part, -1);
  old_line.Set("JJRK", "真");

  for (int save = 1; save <= 2; ++save) {
    ASSERT_EQ(Save(head, Rows({old_line}), stock_), "") << "save " << save;
    const std::string order = Id(head.GetID());
    ASSERT_EQ(Count("wxsj where KID='37' and ZDYGID='" + order + "'"), 1) << "save " << save;
    const Row intake = service_->GetHeadWhere(" where KID='37' and ZDYGID='" + order + "'");
    EXPECT_EQ(intake.Get("SH"), "3");
    EXPECT_EQ(intake.Get("BZ"), "维修单自动建旧件入库单");
    EXPECT_EQ(intake.Get("GDID"), order);
    EXPECT_EQ(intake.Get("KFID"), Id(old_parts));
    EXPECT_EQ(intake.Get("BH").substr(0, 4), "JJRK");
    EXPECT_EQ(Count("wxmx where DJID='" + Id(intake.GetID()) + "'"), 1) << "save " << save;
    EXPECT_EQ(Value("select ZT from wxmx where DJID='" + Id(intake.GetID()) + "'", "ZT"), "旧件");
    EXPECT_EQ(Value("select SL from wxmx where DJID='" + Id(intake.GetID()) + "'", "SL"), "1");
    EXPECT_DOUBLE_EQ(Stock(old_parts, part, "JJSL"), 1) << "save " << save;
    EXPECT_DOUBLE_EQ(Stock(warehouse, part), 3) << "save " << save;
  }

  // Unticked, the intake line and its old part go again, and the intake with them: no empty head stays.
  const Row intake = service_->GetHeadWhere(" where KID='37' and ZDYGID='" + Id(head.GetID()) + "'");
  ASSERT_EQ(Save(head, Rows({Line(warehouse, part, -1)}), stock_), "");
  EXPECT_EQ(Count("wxmx where DJID='" + Id(intake.GetID()) + "'"), 0);
  EXPECT_EQ(Count("wxsj where ID='" + Id(intake.GetID()) + "'"), 0);
  EXPECT_DOUBLE_EQ(Stock(old_parts, part, "JJSL"), 0);
}

TEST_F(DocumentSave, ANewOrderWithATickedOldPartIsRefusedAndNothingIsSent) {
  const long long warehouse = MakeWarehouse("new-old-part");
  const long long part = MakePart("new-old-part");
  Row line = Line(warehouse, part, -1);
  line.Set("JJRK", "真");
  Row head = Head("1", warehouse);
  head.Set("BH", "NEW-OLD-PART");
  EXPECT_EQ(Save(head, Rows({line}), stock_), "新增的工单旧件不能打勾！");
  EXPECT_EQ(head.GetID(), 0);
  EXPECT_EQ(Count("wxsj where BH='NEW-OLD-PART'"), 0);
  EXPECT_EQ(Count("pjkc where PJID='" + Id(part) + "'"), 0);
}

TEST_F(DocumentSave, ANumberThatAnotherDocumentHoldsIsRefusedAcrossKinds) {
  Exec("insert into wxsj (BH,KID,NO) values ('DUP-1','9903','5')");
  Row head = Head("2", MakeWarehouse("dup"));
  head.Set("BH", "DUP-1");
  EXPECT_EQ(Save(head, RowSet(), stock_), "系统编号重复！");
  EXPECT_EQ(Count("wxsj where BH='DUP-1'"), 1);
  // Its own number does not count against a document.
  head.Set("BH", "DUP-2");
  ASSERT_EQ(Save(head, RowSet(), stock_), "");
  EXPECT_EQ(service_->GetHeadById(Id(head.GetID())).Get("BH"), "DUP-2");
  ASSERT_EQ(Save(head, RowSet(), stock_), "");
}

TEST_F(DocumentSave, AHostFailureLeavesTheNewHeadUnsavedAndItsRowReadyForAnotherTry) {
  const long long warehouse = MakeWarehouse("failure");
  const long long part = MakePart("failure");
  Row head = Head("2", warehouse);
  head.Set("BZ", "failure test");
  const std::vector<std::string> failing = {"insert into no_such_table (A) values ('1')"};
  const std::string error =
      service_->SaveDocument(head, Rows({Line(warehouse, part, 2)}), stock_, RowSet(), RowSet(), "", failing);
  EXPECT_NE(error.find("no_such_table"), std::string::npos) << error;
  EXPECT_EQ(head.GetID(), 0);
  EXPECT_EQ(head.Get("NO"), "0");
  EXPECT_EQ(Count("wxsj where BZ='failure test'"), 0);
  EXPECT_EQ(Count("pjkc where PJID='" + Id(part) + "'"), 0);
  ASSERT_EQ(Save(head, Rows({Line(warehouse, part, 2)}), stock_), "");
  EXPECT_GT(head.GetID(), 0);
  EXPECT_DOUBLE_EQ(Stock(warehouse, part), 2);
}

TEST_F(DocumentSave, RemarksAreStoredAsTypedWithATypedAmpersandFullWidth) {
  const long long warehouse = MakeWarehouse("remarks");
  const long long part = MakePart("remarks");
  Row head = Head("2", warehouse);
  head.Set("BZ", "O'Brien \\ 5\" 'x'");
  Row line = Line(warehouse, part, 1);
  line.Set("SM", "it's \\n");
  ASSERT_EQ(Save(head, Rows({line}), stock_), "");
  EXPECT_EQ(service_->GetHeadById(Id(head.GetID())).Get("BZ"), "O'Brien \\ 5\" 'x'");
  // Stored byte for byte: a backslash and "n" typed stay two characters (read back, they show as a line
  // break, as a stored line break does).
  EXPECT_EQ(Value("select hex(SM) as SM from wxmx where DJID='" + Id(head.GetID()) + "'", "SM"),
            "69742773205C6E");

  // A typed "&" would end the request's field: it is saved full-width.
  head.Set("BZ", "A&B");
  ASSERT_EQ(Save(head, Rows({line}), stock_), "");
  EXPECT_EQ(service_->GetHeadById(Id(head.GetID())).Get("BZ"), "A＆B");
  EXPECT_DOUBLE_EQ(Stock(warehouse, part), 1);
}

TEST_F(DocumentSave, ATakenOverQuantityIsAddedToItsSourceOnceHoweverOftenTheDocumentIsSaved) {
  const long long warehouse = MakeWarehouse("take-over");
  const long long part = MakePart("take-over");
  Row source_head = Head("2", warehouse);
  ASSERT_EQ(Save(source_head, Rows({Line(warehouse, part, 10)}), stock_), "");
  const std::string source_line =
      Value("select ID from wxmx where DJID='" + Id(source_head.GetID()) + "'", "ID");

  Row head = Head("2", warehouse);
  Row line = Line(warehouse, part, -4);
  line.Set("TYDID", source_line);
  line.Set("TYSL", "4");
  ASSERT_EQ(Save(head, Rows({line}), stock_), "");
  EXPECT_DOUBLE_EQ(Number("select TYSL from wxmx where ID='" + source_line + "'", "TYSL"), 4);
  ASSERT_EQ(Save(head, Rows({line}), stock_), "");
  EXPECT_DOUBLE_EQ(Number("select TYSL from wxmx where ID='" + source_line + "'", "TYSL"), 4);
  line.Set("TYSL", "3");
  ASSERT_EQ(Save(head, Rows({line}), stock_), "");
  EXPECT_DOUBLE_EQ(Number("select TYSL from wxmx where ID='" + source_line + "'", "TYSL"), 3);
}

// A line takes over a quantity from a source line that another desk deletes before the save: raising
// the source's taken-over quantity, or giving back what a stored line took, would match no line while
// the document is stored. The save is refused naming the source line, and nothing of it is stored.
TEST_F(DocumentSave, ATakenOverQuantityOfASourceLineDeletedMeanwhileRefusesTheSave) {
  const long long warehouse = MakeWarehouse("gone-source");
  const long long part = MakePart("gone-source");
  SetStock(warehouse, part, 10);
  const auto source_line = [&] {
    Row source_head = Head("2", warehouse);
    EXPECT_EQ(Save(source_head, Rows({Line(warehouse, part, 10)}), stock_), "");
    return Value("select ID from wxmx where DJID='" + Id(source_head.GetID()) + "'", "ID");
  };

  // A new document taking over 4 from a line deleted meanwhile.
  std::string source = source_line();
  Row line = Line(warehouse, part, -4);
  line.Set("TYDID", source);
  line.Set("TYSL", "4");
  Exec("delete from wxmx where ID='" + source + "'");
  const int heads = Count("wxsj");
  const double stock = Stock(warehouse, part);
  Row head = Head("2", warehouse);
  EXPECT_EQ(Save(head, Rows({line}), stock_), SourceLineGoneText(LeadingInteger(source)));
  EXPECT_EQ(Count("wxsj"), heads) << "no document";
  EXPECT_EQ(Count("wxmx where TYDID='" + source + "'"), 0) << "no line";
  EXPECT_DOUBLE_EQ(Stock(warehouse, part), stock) << "no stock moved";

  // A stored document whose source line goes: saved again unchanged it still saves; a changed
  // taken-over quantity is refused, the stored line as it was.
  source = source_line();
  line.Set("TYDID", source);
  head = Head("2", warehouse);
  ASSERT_EQ(Save(head, Rows({line}), stock_), "");
  const std::string stored_line = Value("select ID from wxmx where DJID='" + Id(head.GetID()) + "'", "ID");
  Exec("delete from wxmx where ID='" + source + "'");
  head.Set("BZ", "再存");
  line.SetID(LeadingInteger(stored_line));
  EXPECT_EQ(Save(head, Rows({line}), stock_), "") << "nothing taken over moves";
  line.Set("TYSL", "3");
  EXPECT_EQ(Save(head, Rows({line}), stock_), SourceLineGoneText(LeadingInteger(source)));
  EXPECT_DOUBLE_EQ(Number("select TYSL from wxmx where ID='" + stored_line + "'", "TYSL"), 4);
}

TEST_F(DocumentSave, AKindlessDocumentKeepsItsStoredLines) {
  const long long warehouse = MakeWarehouse("kindless");
  const long long part = MakePart("kindless");
  Row head = Head("2", warehouse);
  ASSERT_EQ(Save(head, Rows({Line(warehouse, part, 2)}), stock_), "");
  const std::string ids = LineIds(head.GetID());
  head.Set("KID", "0");
  head.Set("BZ", "kindless");
  Row technician;
  technician.Set("YGID", "1");
  const RowSet none;
  ShownDocument shown = ShownOf(head.GetID());
  shown.staff_rows = &none;
  ASSERT_EQ(service_->SaveDocument(head, Rows({Line(warehouse, part, 9)}), stock_, Rows({technician}),
                                   RowSet(), "", {}, shown),
            "");
  EXPECT_EQ(LineIds(head.GetID()), ids);
  EXPECT_EQ(Count("wxyg where DJID='" + Id(head.GetID()) + "'"), 1);
  EXPECT_EQ(service_->GetHeadById(Id(head.GetID())).Get("BZ"), "kindless");
  EXPECT_DOUBLE_EQ(Stock(warehouse, part), 2);
}

// Desk A picks a part into a goods document's line, or a technician into a stored order; desk B deletes
// that record before A saves (no stored use yet, so B's delete guard lets it go). A's save is refused
// naming the record, and nothing of it is stored: no document, no line without its part, no stock
// moved, no technician line. With the record still there the same save goes through.
TEST_F(DocumentSave, ARecordPickedIntoTheDocumentAndDeletedAtAnotherDeskRefusesTheSaveNamingIt) {
  const long long warehouse = MakeWarehouse("picked");
  const long long kept = MakePart("picked-kept");
  SetStock(warehouse, kept, 10);
  for (const bool deleted : {true, false}) {
    SCOPED_TRACE(deleted ? "deleted meanwhile" : "still there");
    const long long part = MakePart("picked-part");
    SetStock(warehouse, part, 10);
    Row line = Line(warehouse, part, -2);
    line.Set("MC", "选中的配件");
    Row head = Head("2", warehouse);
    const int heads = Count("wxsj");
    if (deleted) Exec("delete from pjsj where ID='" + Id(part) + "'");
    const std::string error = Save(head, Rows({Line(warehouse, kept, -1), line}), stock_);
    EXPECT_EQ(error, deleted ? "此单据所选的配件【选中的配件】已被删除，不能保存！" : "");
    EXPECT_EQ(Count("wxsj"), heads + (deleted ? 0 : 1));
    EXPECT_EQ(Count("wxmx where PJID='" + Id(part) + "'"), deleted ? 0 : 1);
    EXPECT_DOUBLE_EQ(Stock(warehouse, kept), deleted ? 10 : 9);
  }

  for (const bool deleted : {true, false}) {
    SCOPED_TRACE(deleted ? "technician deleted meanwhile" : "technician still there");
    Row head = Head("1", warehouse);
    ASSERT_EQ(Save(head, RowSet(), stock_), "");
    const Row loaded = head;
    const RowSet none;
    const long long technician_id =
        Exec("insert into ygsj (BH,MC,XS,MM) values ('PK','选中的师傅','假','1')");
    Row technician;
    technician.Set("YGID", Id(technician_id));
    technician.Set("MC", "选中的师傅");
    if (deleted) Exec("delete from ygsj where ID='" + Id(technician_id) + "'");
    head.Set("BZ", "派给师傅");
    ShownDocument shown{.head = &loaded, .staff_rows = &none, .stored_head = &loaded};
    EXPECT_EQ(service_->SaveDocument(head, RowSet(), stock_, Rows({technician}), RowSet(), "", {}, shown),
              deleted ? "此单据所选的员工【选中的师傅】已被删除，不能保存！" : "");
    EXPECT_EQ(Count("wxyg where DJID='" + Id(loaded.GetID()) + "'"), deleted ? 0 : 1);
    EXPECT_EQ(Value("select BZ from wxsj where ID='" + Id(loaded.GetID()) + "'", "BZ"),
              deleted ? "" : "派给师傅");
  }
}

}  // namespace
}  // namespace vz
