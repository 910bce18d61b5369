// List commands against the host: rows another desk changed after they were listed are left out and
// named, the rest are acted on; a failure that is no row's check stops the command.
#include "client/documents/listed_rows.h"

#include <gtest/gtest.h>

#include "client/data/query_runner.h"
#include "client/documents/testing/document_service_fixture.h"

namespace vz {
namespace {

class ListedRows : public testing_support::DocumentServiceFixture {
 protected:
  // A head listed with its remark, and the row that updates its remark to `done`.
  static ListedRow Listed(const std::string& number, std::string_view done) {
    const long long id = Exec("insert into wxsj (BH,KID,NO,BZ) values ('" + number + "','','0','listed')");
    ListedRow row;
    row.name = number;
    row.table = "wxsj";
    row.id = id;
    row.shown = {{"BZ", "listed"}};
    row.statements = {"update wxsj set BZ='" + std::string(done) + "' where ID='" + std::to_string(id) + "'"};
    return row;
  }
  static std::string Remark(const ListedRow& row) {
    return Value("select BZ from wxsj where ID='" + std::to_string(row.id) + "'", "BZ");
  }
};

TEST_F(ListedRows, TogetherActsOnTheRowsStillAsListedAndNamesTheOthers) {
  std::vector<ListedRow> rows = {Listed("LR-1", "done"), Listed("LR-2", "done"), Listed("LR-3", "done"),
                                 Listed("LR-4", "done")};
  // Another desk changes LR-2, deletes LR-4 and gives LR-3 a line the command may not find.
  Exec("update wxsj set BZ='theirs' where ID='" + std::to_string(rows[1].id) + "'");
  Exec("delete from wxsj where ID='" + std::to_string(rows[3].id) + "'");
  rows[2].refusals = {"select 1 from wxmx where DJID='" + std::to_string(rows[2].id) + "'"};
  Exec("insert into wxmx (DJID,BH) values ('" + std::to_string(rows[2].id) + "','LR')");
  QueryRunner runner(*client_);
  const ListedOutcome outcome = SendListedTogether(runner, rows);
  EXPECT_EQ(outcome.error, "");
  EXPECT_EQ(outcome.done, std::vector<std::size_t>{0});
  EXPECT_EQ(LeftOutText("left out: ", rows, outcome.left_out), "left out: LR-2，LR-3，LR-4");
  EXPECT_EQ(Remark(rows[0]), "done");
  EXPECT_EQ(Remark(rows[1]), "theirs");
  EXPECT_EQ(Remark(rows[2]), "listed");
  EXPECT_EQ(LeftOutText("left out: ", rows, {}), "");
}

TEST_F(ListedRows, EachStopsAtAFailureThatIsNoRowsCheck) {
  std::vector<ListedRow> rows = {Listed("LE-1", "done"), Listed("LE-2", "done"), Listed("LE-3", "done"),
                                 Listed("LE-4", "done")};
  Exec("update wxsj set BZ='theirs' where ID='" + std::to_string(rows[1].id) + "'");
  rows[2].statements.push_back("insert into no_such_table (A) values ('1')");
  QueryRunner runner(*client_);
  const ListedOutcome outcome = SendListedEach(runner, rows);
  EXPECT_NE(outcome.error.find("no_such_table"), std::string::npos) << outcome.error;
  EXPECT_EQ(outcome.done, std::vector<std::size_t>{0});
  EXPECT_EQ(outcome.left_out, std::vector<std::size_t>{1});
  EXPECT_EQ(Remark(rows[2]), "listed") << "its batch failed whole";
  EXPECT_EQ(Remark(rows[3]), "listed") << "the command stopped there";
}

}  // namespace
}  // namespace vz
