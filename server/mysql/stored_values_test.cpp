#include "server/mysql/stored_values.h"

#include "common/stored_value_refusal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vz {
namespace {

TEST(StoredValuesTest, TheTablesAStatementWritesAreReadFromIt) {
  struct Case {
    std::string statement;
    std::vector<std::string> tables;
  } const cases[] = {
      {"insert into wxsj set BZ='x'", {"wxsj"}},
      {"INSERT IGNORE INTO `db`.`wxmx` (BH) values ('a')", {"wxmx"}},
      {"replace into kfsj values (1)", {"kfsj"}},
      {"update wxsj set BZ='x' where ID='1'", {"wxsj"}},
      {"update low_priority wxsj a, wxmx b set b.BZ='set' where a.ID=b.DJID", {"wxsj", "wxmx"}},
      {"update wxsj join wxmx on wxmx.DJID = wxsj.ID set wxmx.JE='1' where wxsj.ID='2'", {"wxsj", "wxmx"}},
      {"select * from wxsj", {}},
      {"SET STATEMENT max_statement_time=10 FOR update wxsj set BZ='x' where ID=1", {"wxsj"}},
      {"update (wxsj) set BZ='x' where ID=1", {"wxsj"}},
      // "--" before any control character starts a comment up to the line's end.
      {"SET STATEMENT max_statement_time=10 --\x01 '\nFOR UPDATE kfsj SET MC='x' WHERE ID=1", {"kfsj"}},
      {"SET STATEMENT max_statement_time=10 --\x7f '\nFOR UPDATE kfsj SET MC='x' WHERE ID=1", {"kfsj"}},
      {"with x as (select 1) update kfsj set MC='x' where ID=1", {"kfsj"}},
      {"WITH RECURSIVE x (a, b) AS (select 1, (2)), y AS (select 3) UPDATE kfsj SET MC='x'", {"kfsj"}},
  };
  for (const Case& c : cases) EXPECT_EQ(StatementTables(c.statement), c.tables) << c.statement;
  EXPECT_FALSE(
      StoresValues("BEGIN NOT ATOMIC IF 1 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'x'; END IF; END"));
}

// A comment before a statement hides nothing from the look at its values.
TEST(StoredValuesTest, AStatementStoresValuesWhateverComesBeforeIt) {
  struct Case {
    std::string statement;
    bool stores;
  } const cases[] = {
      {"  Update wxsj set BZ='' where ID=1", true},
      {"/* note */ update wxsj set BZ='' where ID=1", true},
      {"-- note\n# more\ninsert into wxsj set BZ=''", true},
      {"execute saved", true},
      {"CALL something()", true},
      {"load data infile 'x' into table wxsj", true},
      {"select 'insert'", false},
      {"/* update */ select 1", false},
      {"--1 update", true},  // no comment: "- -1 update" is no known read
      {"-- update\nselect 1", false},
      {"delete from wxsj where ID=1", false},
      // A statement not known to store nothing is looked at.
      {"SET STATEMENT max_statement_time=10 FOR UPDATE wxsj SET BZ='' where ID=1", true},
      {"set statement a=1, b=(2) for insert into wxsj set BZ=''", true},
      {"SET STATEMENT max_statement_time=10 FOR select 1", false},
      {"create table copy select BZ from wxsj", true},
      {"alter table wxsj modify BZ varchar(2)", true},
      {"update (wxsj) set BZ='' where ID=1", true},
      {"set @a = 1", false},
      {"begin", false},
      {"LOCK TABLES wxsj WRITE", false},
      {"show warnings", false},
      {"(select 1)", false},
      {"select 1 --\x01\nunion select 2", false},
      {"with x as (select 1) select * from x", false},
      {"with x as (select 1) update kfsj set MC='x'", true},
      {"with x as (select 1", true},  // not read: looked at
  };
  for (const Case& c : cases) EXPECT_EQ(StoresValues(c.statement), c.stores) << c.statement;
  EXPECT_EQ(StatementTables("/* x */ update `wxsj` set BZ='' where ID=1"), std::vector<std::string>{"wxsj"});
}

TEST(StoredValuesTest, OnlyAValueNotStoredAsSentIsRefused) {
  // The types of the columns of the statements below.
  const ColumnTypeOf types = [](std::string_view table, std::string_view column) -> std::string {
    const std::string name = std::string(table) + "." + std::string(column);
    if (name == "wxmx.BH") return "varchar(100)";
    if (name == "wxmx.JE") return "double";
    if (name == "wxmx.RQ") return "date";
    if (name == "wxsj.D1") return "datetime";
    if (name == "wxsj.SM") return "text";
    if (name == "wxsj.RQ") return "datetime";
    if (name == "djfygl.RQ") return "varchar(25)";
    if (name == "xt.BZ") return "blob";
    if (name == "xt.BM") return "varbinary(20)";
    return "";
  };
  const std::string two_rq =
      "UPDATE wxsj a, djfygl b SET b.RQ='abcdefghijklmnopqrstuvwxyz0123' WHERE a.ID=b.ID";
  const std::string update = "update wxsj a, wxmx b set b.BH='x', b.JE='' where a.ID=b.DJID";
  struct Case {
    std::string statement, level;
    unsigned code;
    std::string message, refusal;
  } const cases[] = {
      {update, "Warning", 1265, "Data truncated for column 'BH' at row 1",
       "【wxmx.BH】最多 100 个字符，不能保存！"},
      {update, "Warning", 1406, "Data too long for column 'BH' at row 2",
       "【wxmx.BH】最多 100 个字符，不能保存！"},
      {update, "Warning", 1265, "Data truncated for column 'JE' at row 1", "【wxmx.JE】不是数字，不能保存！"},
      {update, "Warning", 1264, "Out of range value for column 'JE' at row 1",
       "【wxmx.JE】超出了能保存的范围，不能保存！"},
      // A warning goes to the column the statement writes, read through its alias.
      {two_rq, "Warning", 1265, "Data truncated for column 'RQ' at row 1",
       "【djfygl.RQ】最多 25 个字符，不能保存！"},
      {"update wxsj as a join djfygl on djfygl.ID=a.ID set a.RQ='x' where a.ID=1", "Warning", 1265,
       "Data truncated for column 'RQ' at row 1", "【wxsj.RQ】不是日期，不能保存！"},
      // Unqualified, on the one listed table that has it; on both, it cannot be placed.
      {"update wxmx, xt set BH='x', BZ='y' where 1", "Warning", 1265,
       "Data truncated for column 'BZ' at row 1", "【xt.BZ】数据库没有照原样保存这个值，不能保存！"},
      {"update wxsj, djfygl set RQ='' where 1", "Warning", 1265, "Data truncated for column 'RQ' at row 1",
       "【wxsj.RQ】读不出这个值是否照原样保存，不能保存！"},
      // A text that is no date is refused; '' stays the zero date, in any row of an insert.
      {"update wxsj set D1='2026-02-30' where ID=1", "Warning", 1265,
       "Data truncated for column 'D1' at row 1", "【wxsj.D1】不是日期，不能保存！"},
      {"update wxsj set D1='' where ID=1", "Warning", 1265, "Data truncated for column 'D1' at row 3", ""},
      {"update wxsj set D1=concat('') where ID=1", "Warning", 1265, "Data truncated for column 'D1' at row 1",
       "【wxsj.D1】不是日期，不能保存！"},
      {"insert into wxsj (SM, D1) values ('a', ''), ('b', '2026-02-30')", "Warning", 1265,
       "Data truncated for column 'D1' at row 1", ""},
      {"insert into wxsj (SM, D1) values ('a', ''), ('b', '2026-02-30')", "Warning", 1265,
       "Data truncated for column 'D1' at row 2", "【wxsj.D1】第 2 行，不是日期，不能保存！"},
      {"insert into wxsj set SM='a', D1=''", "Warning", 1265, "Data truncated for column 'D1' at row 1", ""},
      {"insert into wxsj values (1, '')", "Warning", 1265, "Data truncated for column 'D1' at row 1",
       "【wxsj.D1】不是日期，不能保存！"},
      {update, "Warning", 1366, "Incorrect datetime value: '2026-02-30' for column `c`.`wxmx`.`RQ` at row 1",
       "【wxmx.RQ】不是日期，不能保存！"},
      // Columns of kinds the net does not know: any change is refused.
      {"update xt set BZ=repeat('a', 70000) where ID=1", "Warning", 1265,
       "Data truncated for column 'BZ' at row 1", "【xt.BZ】数据库没有照原样保存这个值，不能保存！"},
      {"insert into xt (BM) values ('x')", "Warning", 1406, "Data too long for column 'BM' at row 1",
       "【xt.BM】数据库没有照原样保存这个值，不能保存！"},
      {update, "Warning", 1265, "Data truncated for column 'a'b' at row 1",
       "【wxsj.a】读不出这个值是否照原样保存，不能保存！"},
      {update, "Warning", 1406, "Data too long for column ''' at row 1",
       "数据库改动了一个值，读不出是哪一列，不能保存！"},
      // A column the statement does not write (a trigger's, or one the reader missed).
      {update, "Warning", 1265, "Data truncated for column 'D1' at row 1",
       "【wxsj.D1】读不出这个值是否照原样保存，不能保存！"},
      {update, "Note", 1265, "Data truncated for column 'RQ' at row 1", ""},
      {update, "Warning", 1366, "Incorrect double value: '' for column `c`.`wxmx`.`JE` at row 1", ""},
      {update, "Warning", 1366, "Incorrect double value: '  ' for column `c`.`wxmx`.`JE` at row 1", ""},
      {update, "Warning", 1366,
       "Incorrect double value: 'a' for column ' for column `c`.`wxmx`.`JE` at row 1",
       "【wxmx.JE】不是数字，不能保存！"},
      {update, "Warning", 1366,
       "Incorrect string value: '\\xF0\\x9F\\x98\\x80' for column `c`.`wxsj`.`SM` at row 1",
       "【wxsj.SM】有数据库不能保存的字符（如表情符号），不能保存！"},
      {update, "Warning", 1292, "Truncated incorrect DOUBLE value: 'x'", ""},
      // A value changed in a column the statement was not read to write: what was cut cannot be told.
      {update, "Warning", 1265, "Data truncated for column 'MC' at row 1",
       "【wxsj.MC】读不出这个值是否照原样保存，不能保存！"},
      {"UPDATE * SET MC='x'", "Warning", 1265, "Data truncated for column 'MC' at row 1",
       "数据库改动了列 MC 的值，读不出这条语句写的是哪张表，不能保存！"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StoredValueRefusalOf(c.statement, {{c.level, c.code, c.message}}, types), c.refusal)
        << c.message;
  }
}

// A client's writing session has NO_ZERO_IN_DATE: MariaDB stores a date with a zero month or day as the
// zero date with a 1265 on its column, whatever made it, and a function or cast handed one (or any text
// that is no date) gives NULL with a 1411 or 1292 that names no column. The warnings are what MariaDB
// 10.11 gives for each statement.
TEST(StoredValuesTest, ADateWithAZeroMonthOrDayIsRefusedFromWhatMariaDbReports) {
  const ColumnTypeOf types = [](std::string_view table, std::string_view column) -> std::string {
    const std::string name = std::string(table) + "." + std::string(column);
    if (name == "wxmx.RQ") return "date";
    if (name == "wxmx.DJID") return "varchar(20)";
    if (name == "wxsj.D1") return "datetime";
    if (name == "wxsj.SM" || name == "wxsj.KHXM") return "text";
    return "";
  };
  const std::string d1 = "【wxsj.D1】不是日期，不能保存！";
  const std::string rq = "【wxmx.RQ】不是日期，不能保存！";
  const std::string unplaced = "语句中的一个值不是日期，读不出是哪一列，不能保存！";
  const StatementWarning truncated_d1{"Warning", 1265, "Data truncated for column 'D1' at row 1"};
  const StatementWarning truncated_rq{"Warning", 1265, "Data truncated for column 'RQ' at row 1"};
  const StatementWarning str_to_date{"Warning", 1411,
                                     "Incorrect datetime value: '2026-00-10' for function str_to_date"};
  const StatementWarning cast{"Warning", 1292, "Incorrect datetime value: '2026-12-00'"};
  struct Case {
    std::string statement;
    StatementWarning warning;
    std::string refusal;
  } const cases[] = {
      // Made by a number, concat, a hex literal or insert ... select: the zero date, warned on its column.
      {"update wxsj set D1=20260010 where ID=1", truncated_d1, d1},
      {"update wxsj set D1=concat('2026-00', '-10') where ID=1", truncated_d1, d1},
      {"update wxsj set D1=X'323032362D30302D3130' where ID=1", truncated_d1, d1},
      {"insert into wxmx (DJID, RQ) select KHXM, SM from wxsj where ID=1", truncated_rq, rq},
      {"insert into wxmx select * from wxmx where ID=1", truncated_rq, rq},
      {"update wxsj set D1='' where ID=1", truncated_d1, ""},
      // Made by a function or a cast: NULL, warned without a column.
      {"insert into wxmx (DJID, RQ) values ('a', str_to_date('2026-00-10', '%Y-%m-%d'))", str_to_date, rq},
      {"update wxsj set SM='x', D1=date('2026-12-00') where ID=1", cast, d1},
      {"update wxsj a, wxmx b set a.D1=now(), b.RQ=str_to_date('2026-00-10', '%Y-%m-%d')", str_to_date,
       unplaced},
      {"update wxsj set SM=str_to_date('2026-00-10', '%Y-%m-%d') where ID=1", str_to_date, unplaced},
      {"insert into wxmx select 1, str_to_date('2026-00-10', '%Y-%m-%d')", str_to_date, unplaced},
      // Nothing stored from it, a blank text, a comparison's or a column read's warning, another kind.
      {"select str_to_date('2026-00-10', '%Y-%m-%d')", str_to_date, ""},
      {"delete from wxsj where D1 = str_to_date('2026-00-10', '%Y-%m-%d')", str_to_date, ""},
      {"update wxsj set SM='x' where D1 = str_to_date(SM, '%Y')",
       {"Warning", 1411, "Incorrect datetime value: '' for function str_to_date"},
       ""},
      {"update wxsj set SM='x' where D1 = date('2026-00-10')",
       {"Warning", 1292, "Truncated incorrect datetime value: '2026-00-10'"},
       ""},
      {"update wxsj set SM='x' where date(KHXM) = '2026-01-02'",
       {"Warning", 1292, "Incorrect datetime value: 'x' for column `db`.`wxsj`.`KHXM` at row 2"},
       ""},
      {"update wxsj set SM='x' where ID = '1x'",
       {"Warning", 1292, "Truncated incorrect DOUBLE value: '1x'"},
       ""},
      {"update wxsj set SM=inet6_aton('x') where ID=1",
       {"Warning", 1411, "Incorrect string value: 'x' for function inet6_aton"},
       ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(StoredValueRefusalOf(c.statement, {c.warning}, types), c.refusal) << c.statement;
  // Without a warning nothing is read from the text.
  EXPECT_EQ(StoredValueRefusalOf("update wxsj set D1='2026-00-10' where ID=1", {}, types), "");
}

// Only a statement that inserts several rows names the refused row: there it is the row the operator
// sent (a sheet's line, a wage line); in a one-row insert or an update the count means nothing to him.
TEST(StoredValuesTest, ARefusalNamesTheRowOfAStatementInsertingSeveralRows) {
  const ColumnTypeOf types = [](std::string_view, std::string_view column) -> std::string {
    return column == "YDDH" ? "varchar(25)" : column == "JE" ? "double" : "";
  };
  const std::string many = "insert into wxsj (YDDH,JE) values ('a','1'),(X'e4b8ad','(2'), ('c', '3')";
  const std::string many_on_duplicate =
      "insert into wxsj (YDDH) values ('a'),('b') on duplicate key update YDDH=values(YDDH)";
  struct Case {
    std::string statement;
    unsigned code;
    std::string message, refusal;
  } const cases[] = {
      {many, 1406, "Data too long for column 'YDDH' at row 3",
       "【wxsj.YDDH】第 3 行，最多 25 个字符，不能保存！"},
      {many_on_duplicate, 1406, "Data too long for column 'YDDH' at row 1",
       "【wxsj.YDDH】第 1 行，最多 25 个字符，不能保存！"},
      {many, 1366, "Incorrect string value: '\\xF0\\x9F\\x98\\x80' for column `c`.`wxsj`.`YDDH` at row 2",
       "【wxsj.YDDH】第 2 行，有数据库不能保存的字符（如表情符号），不能保存！"},
      {many, 1265, "Data truncated for column 'JE' at row 12", "【wxsj.JE】第 12 行，不是数字，不能保存！"},
      {"insert into wxsj (YDDH) values ('a')", 1406, "Data too long for column 'YDDH' at row 1",
       "【wxsj.YDDH】最多 25 个字符，不能保存！"},
      {"update wxsj set YDDH='x' where ID>3", 1406, "Data too long for column 'YDDH' at row 2",
       "【wxsj.YDDH】最多 25 个字符，不能保存！"},
      {"insert into wxsj (YDDH) select BH from wxmx", 1406, "Data too long for column 'YDDH' at row 4",
       "【wxsj.YDDH】最多 25 个字符，不能保存！"},
  };
  for (const Case& c : cases) {
    const std::string refusal = StoredValueRefusalOf(c.statement, {{"Warning", c.code, c.message}}, types);
    EXPECT_EQ(refusal, c.refusal) << c.statement << " / " << c.message;
  }
  // The desk reads the row back; a document's line number is added only to a refusal naming none.
  const std::optional<StoredValueRefusal> read =
      ParseStoredValueRefusal("【wxsj.YDDH】第 3 行，最多 25 个字符，不能保存！");
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->row, 3);
  EXPECT_EQ(read->reason, "最多 25 个字符，不能保存！");
  EXPECT_EQ(WithRefusedRow("【wxsj.YDDH】第 3 行，最多 25 个字符，不能保存！", 7),
            "【wxsj.YDDH】第 3 行，最多 25 个字符，不能保存！");
  EXPECT_EQ(WithRefusedRow("【gzmx.BZ】最多 250 个字符，不能保存！", 7),
            "【gzmx.BZ】第 7 行，最多 250 个字符，不能保存！");
  EXPECT_EQ(WithRefusedRow("第 1行 库存数量不足！", 7), "第 1行 库存数量不足！");
}

}  // namespace
}  // namespace vz
