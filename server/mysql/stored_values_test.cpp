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
      {"/*!999999 select 1 */ update wxsj set BZ='x' where ID=1", {"wxsj"}},
      {"/*!100000 update wxmx set BZ='x' where ID=1 */", {"wxmx"}},
      // The verb alone in a versioned comment: the table follows its closing "*/".
      {"/*!50000 UPDATE*/ kfsj SET MC='x' WHERE ID=1", {"kfsj"}},
      {"/*!UPDATE*/ kfsj SET MC='x' WHERE ID=1", {"kfsj"}},
      {"/*M!100000 UPDATE */ kfsj SET MC='x' WHERE ID=1", {"kfsj"}},
      {"/*!50000 INSERT*/ INTO kfsj (MC) values ('x')", {"kfsj"}},
      {"/*!50000 INSERT INTO*/ kfsj (MC) values ('x')", {"kfsj"}},
      // A skipped versioned comment holds one nested comment, whose "*/" does not end it.
      {"/*!99999 SELECT /* */ SELECT */ UPDATE kfsj SET MC='x' WHERE ID=1", {"kfsj"}},
      // "--" before any control character starts a comment up to the line's end.
      {"SET STATEMENT max_statement_time=10 --\x01 '\nFOR UPDATE kfsj SET MC='x' WHERE ID=1", {"kfsj"}},
      {"SET STATEMENT max_statement_time=10 --\x7f '\nFOR UPDATE kfsj SET MC='x' WHERE ID=1", {"kfsj"}},
      // A versioned comment inside one that runs runs too.
      {"/*!50000 /*!50000 UPDATE kfsj SET MC='x' WHERE ID=1 */", {"kfsj"}},
      {"with x as (select 1) update kfsj set MC='x' where ID=1", {"kfsj"}},
      {"WITH RECURSIVE x (a, b) AS (select 1, (2)), y AS (select 3) UPDATE kfsj SET MC='x'", {"kfsj"}},
  };
  for (const Case& c : cases) EXPECT_EQ(StatementTables(c.statement), c.tables) << c.statement;
  EXPECT_FALSE(
      StoresValues("BEGIN NOT ATOMIC IF 1 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'x'; END IF; END"));
}

// A comment before a statement hides nothing from the look at its values, and the text MariaDB runs
// inside a versioned comment is read as the statement.
TEST(StoredValuesTest, AStatementStoresValuesWhateverComesBeforeIt) {
  struct Case {
    std::string statement;
    bool stores;
  } const cases[] = {
      {"  Update wxsj set BZ='' where ID=1", true},
      {"/* note */ update wxsj set BZ='' where ID=1", true},
      {"-- note\n# more\ninsert into wxsj set BZ=''", true},
      {"/*!100000 update wxsj set BZ='' */", true},
      {"/*M!100000 replace into kfsj values (1) */", true},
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
      {"/*!999999 select 1 */ update wxsj set BZ=''", true},  // an older server skips the comment
      {"update (wxsj) set BZ='' where ID=1", true},
      {"set @a = 1", false},
      {"begin", false},
      {"LOCK TABLES wxsj WRITE", false},
      {"show warnings", false},
      {"(select 1)", false},
      {"/*!99999 SELECT /* */ SELECT */ UPDATE kfsj SET MC='x' WHERE ID=1", true},
      {"select 1 --\x01\nunion select 2", false},
      {"with x as (select 1) select * from x", false},
      {"with x as (select 1) update kfsj set MC='x'", true},
      {"with x as (select 1", true},  // not read: looked at
  };
  for (const Case& c : cases) EXPECT_EQ(StoresValues(c.statement), c.stores) << c.statement;
  EXPECT_EQ(StatementTables("/* x */ update `wxsj` set BZ='' where ID=1"), std::vector<std::string>{"wxsj"});
}

// What no client may send is refused in every form MariaDB runs it in; what the desk sends is not.
TEST(StoredValuesTest, StatementsTheNetCannotReadAreRefusedFromClientsInEveryForm) {
  struct Case {
    std::string statement;
    std::string names;  // what the refusal names; "" where none is given
  } const cases[] = {
      {"CALL clear_warnings()", "CALL"},
      {"/*!50000 CALL*/ clear_warnings()", "CALL"},
      {"SET STATEMENT max_statement_time=1 FOR CALL p()", "CALL"},
      {"PREPARE s FROM 'update kfsj set MC=1'", "PREPARE"},
      {"execute s", "EXECUTE"},
      {"EXECUTE IMMEDIATE 'update kfsj set MC=1'", "EXECUTE"},
      {"DEALLOCATE PREPARE s", "DEALLOCATE PREPARE"},
      {"drop prepare s", "DEALLOCATE PREPARE"},
      {"create procedure p() begin end", "CREATE PROCEDURE"},
      {"CREATE OR REPLACE DEFINER=`root`@`%` FUNCTION f() RETURNS INT RETURN 1", "CREATE FUNCTION"},
      {"create aggregate function f(x int) returns int begin return 1; end", "CREATE FUNCTION"},
      {"create trigger t before insert on kfsj for each row set new.MC='x'", "CREATE TRIGGER"},
      {"CREATE DEFINER = CURRENT_USER EVENT e ON SCHEDULE EVERY 1 DAY DO delete from kfsj", "CREATE EVENT"},
      {"ALTER EVENT e DISABLE", "ALTER EVENT"},
      {"alter procedure p comment 'x'", "ALTER PROCEDURE"},
      {"DROP FUNCTION IF EXISTS f", "DROP FUNCTION"},
      {"drop trigger t", "DROP TRIGGER"},
      {"/*!50003 CREATE*/ /*!50003 TRIGGER t before insert on kfsj for each row set new.MC='x' */",
       "CREATE TRIGGER"},
      {"XA START 'x'", "XA"},
      {"xa commit 'x' one phase", "XA"},
      {"BEGIN NOT ATOMIC XA START 'x'; END", "XA"},
      {"BEGIN NOT ATOMIC DEALLOCATE PREPARE s; END", "DEALLOCATE PREPARE"},
      {"SET SESSION sql_mode='NO_BACKSLASH_ESCAPES'", "sql_mode"},
      {"set sql_mode = 'ANSI_QUOTES'", "sql_mode"},
      {"SET @@sql_mode := ''", "sql_mode"},
      {"SET @@session.sql_mode=''", "session.sql_mode"},
      {"SET @@SESSION . SQL_MODE=''", "session.sql_mode"},
      {"set @@`session`.`sql_mode`=''", "session.sql_mode"},
      {"SET GLOBAL sql_mode=''", "sql_mode"},
      {"SET @a = 1, max_error_count = 10", "max_error_count"},
      {"SET NAMES gbk", "names"},
      {"set character set big5", "character"},
      {"SET CHARSET sjis", "charset"},
      {"SET character_set_client = gbk", "character_set_client"},
      {"SET collation_connection = gbk_bin", "collation_connection"},
      {"SET lc_messages = 'zh_CN'", "lc_messages"},
      {"SET STATEMENT sql_mode='NO_BACKSLASH_ESCAPES' FOR update kfsj set MC='x' where ID=1", "sql_mode"},
      {"BEGIN NOT ATOMIC SET sql_mode='NO_BACKSLASH_ESCAPES'; SELECT 1; END", "sql_mode"},
      {"/*!40101 SET NAMES gbk */", "names"},
      {"/*!999999 SET NAMES gbk */", "names"},  // read as run too
      // Files of the host's machine, other sessions, accounts and the tables' structure.
      {"LOAD DATA LOCAL INFILE '/etc/passwd' INTO TABLE t", "LOAD DATA"},
      {"load data infile 'x' replace into table kfsj", "LOAD DATA"},
      {"LOAD XML LOCAL INFILE 'a.xml' INTO TABLE t", "LOAD XML"},
      {"SET STATEMENT max_statement_time=10 FOR LOAD DATA LOCAL INFILE 'f' INTO TABLE t", "LOAD DATA"},
      {"/*!50000 LOAD DATA LOCAL INFILE 'f' INTO TABLE t */", "LOAD DATA"},
      {"/*!99999 LOAD DATA LOCAL INFILE 'f' INTO TABLE t */", "LOAD DATA"},  // read as skipped too
      {"BEGIN NOT ATOMIC LOAD DATA LOCAL INFILE 'f' INTO TABLE t; END", "LOAD DATA"},
      {"KILL 12", "KILL"},
      {"kill query 12", "KILL"},
      {"BEGIN NOT ATOMIC KILL CONNECTION 12; END", "KILL"},
      {"SET PASSWORD = PASSWORD('x')", "SET PASSWORD"},
      {"set password for 'vz_wx'@'localhost' = 'x'", "SET PASSWORD"},
      {"SET @a = 1, PASSWORD = PASSWORD('x')", "SET PASSWORD"},
      {"SET STATEMENT max_statement_time=10 FOR SET PASSWORD = PASSWORD('x')", "SET PASSWORD"},
      {"BEGIN NOT ATOMIC SET PASSWORD = PASSWORD('x'); END", "SET PASSWORD"},
      {"/*!50000 SET PASSWORD = PASSWORD('x') */", "SET PASSWORD"},
      {"SET ROLE admin", "SET ROLE"},
      {"SET DEFAULT ROLE admin FOR 'vz_wx'@'localhost'", "SET DEFAULT ROLE"},
      {"ALTER USER 'vz_wx'@'localhost' IDENTIFIED BY 'x'", "ALTER USER"},
      {"alter user current_user() identified by 'x'", "ALTER USER"},
      {"CREATE USER peer IDENTIFIED BY 'x'", "CREATE USER"},
      {"drop user if exists peer", "DROP USER"},
      {"RENAME USER a TO b", "RENAME USER"},
      {"CREATE ROLE r", "CREATE ROLE"},
      {"GRANT SELECT ON wx.* TO peer", "GRANT"},
      {"revoke all privileges, grant option from peer", "REVOKE"},
      {"BEGIN NOT ATOMIC GRANT SELECT ON wx.* TO peer; END", "GRANT"},
      {"create table t (c set('a','b') character set gbk, MC varchar(5)) default character set = gbk",
       "CREATE TABLE"},
      {"create table `procedure` (c int)", "CREATE TABLE"},
      {"CREATE OR REPLACE TEMPORARY TABLE t (c int) ENGINE=MyISAM", "CREATE TABLE"},
      {"drop table if exists t", "DROP TABLE"},
      {"alter table kfsj add column XA int", "ALTER TABLE"},
      {"ALTER ONLINE IGNORE TABLE kfsj ENGINE=MyISAM", "ALTER TABLE"},
      {"/*!50000 ALTER TABLE kfsj ENGINE=MyISAM */", "ALTER TABLE"},
      {"SET STATEMENT max_statement_time=10 FOR ALTER TABLE kfsj ENGINE=MyISAM", "ALTER TABLE"},
      {"BEGIN NOT ATOMIC ALTER TABLE kfsj ENGINE=MyISAM; END", "ALTER TABLE"},
      {"RENAME TABLE kfsj TO old_kfsj", "RENAME TABLE"},
      {"create unique index i on kfsj (MC)", "CREATE INDEX"},
      {"DROP INDEX i ON kfsj", "DROP INDEX"},
      {"CREATE DATABASE peer", "CREATE DATABASE"},
      {"drop schema peer", "DROP SCHEMA"},
      {"CREATE DEFINER=CURRENT_USER() SQL SECURITY DEFINER VIEW v AS SELECT 1", "CREATE VIEW"},
      {"create sequence s", "CREATE SEQUENCE"},
      {"CREATE SERVER s FOREIGN DATA WRAPPER mysql OPTIONS (HOST 'h')", "CREATE"},
      {"/*!50000 SET /*!50000 sql_mode='NO_BACKSLASH_ESCAPES' */ */", "sql_mode"},
      {"SET /*!99999 x /* */ y */ sql_mode=''", "sql_mode"},
      {"set --\x02\nsql_mode=''", "sql_mode"},
      {"set autocommit=0", "autocommit"},
      {"SET @@session.tx_read_only = 0", "session.tx_read_only"},
      {"SET transaction_read_only = OFF", "transaction_read_only"},
      {"SET STATEMENT tx_read_only=0 FOR update kfsj set MC='x' where ID=1", "tx_read_only"},
      {"SET session_track_system_variables = ''", "session_track_system_variables"},
      {"SET SESSION TRANSACTION READ WRITE", "transaction read write"},
      {"set transaction isolation level read committed, read write", "transaction read write"},
      {"START TRANSACTION READ WRITE", "transaction read write"},
      {"start transaction with consistent snapshot, read write", "transaction read write"},
      // What the desk and the host's peers send.
      {"select * from kfsj where MC = 'call'", ""},
      {"update kfsj set MC='execute', BZ='set names' where ID=1", ""},
      {"SET @a = @@sql_mode", ""},
      {"set @sql_mode = 1", ""},
      {"SET timestamp = unix_timestamp('2026-01-02 03:04:05')", ""},
      // A name or value left open at the end of the text is read to its end.
      {"SET STATEMENT `x", ""},
      {"set @a = 'x\\", ""},
      {"start transaction read only", ""},
      {"SET TRANSACTION ISOLATION LEVEL READ COMMITTED", ""},
      {"update kfsj set MC='read write' where ID=1", ""},
      {"select convert(MC using gbk), cast(MC as char character set gbk) from kfsj", ""},
      {"BEGIN NOT ATOMIC IF (select count(*) from wxsj where ID = '1' for update) = 0 THEN SIGNAL SQLSTATE "
       "'45000' SET MESSAGE_TEXT = 'gone'; END IF; END",
       ""},
      {"start transaction", ""},
      {"LOCK TABLES kfsj WRITE", ""},
      {"TRUNCATE TABLE kfsj", ""},
      {"update wxsj set MC='load data', BZ='kill' where ID=1", ""},
      {"SET @password = 1", ""},
      {"select password, `role` from t", ""},
  };
  for (const Case& c : cases) {
    const std::string refusal = ClientStatementRefusal(c.statement);
    if (c.names.empty()) {
      EXPECT_EQ(refusal, "") << c.statement;
    } else {
      EXPECT_NE(refusal.find(" " + c.names + " "), std::string::npos) << c.statement << ": " << refusal;
    }
  }
}

TEST(StoredValuesTest, TransactionControlIsToldInEveryForm) {
  struct Case {
    std::string statement;
    std::string kind;
  } const cases[] = {
      {"COMMIT", "COMMIT"},
      {"commit work", "COMMIT"},
      {"begin", "BEGIN"},
      {"BEGIN WORK", "BEGIN"},
      {"start transaction read write", "START TRANSACTION"},
      {"ROLLBACK", "ROLLBACK"},
      {"rollback to savepoint a", "ROLLBACK"},
      {"SAVEPOINT a", "SAVEPOINT"},
      {"release savepoint a", "RELEASE SAVEPOINT"},
      {"SET autocommit=1", "SET autocommit"},
      {"set @@session.autocommit = 0", "SET autocommit"},
      {"SET @a = 1, AUTOCOMMIT = 1", "SET autocommit"},
      {"/*!50000 COMMIT */", "COMMIT"},
      {"/*!99999 COMMIT */ select 1", "COMMIT"},
      {"/* made by hand */ COMMIT", "COMMIT"},
      {"SET STATEMENT max_statement_time=10 FOR COMMIT", "COMMIT"},
      {"BEGIN NOT ATOMIC UPDATE kfsj SET MC='x' WHERE ID=1; COMMIT; END", "COMMIT"},
      {"BEGIN NOT ATOMIC IF 1 THEN ROLLBACK; END IF; END", "ROLLBACK"},
      {"BEGIN NOT ATOMIC SET AutoCommit = 1; END", "SET autocommit"},
      {"begin not atomic Start Transaction; end", "START TRANSACTION"},
      // What a save's batch holds.
      {"update kfsj set MC='commit', BZ='begin' where ID=1", ""},
      {"insert into wxsj set BZ='rollback'", ""},
      {"BEGIN NOT ATOMIC IF (select count(*) from wxsj where ID = '1' for update) = 0 THEN SIGNAL SQLSTATE "
       "'45000' SET MESSAGE_TEXT = 'gone'; END IF; END",
       ""},
      {"BEGIN NOT ATOMIC BEGIN SELECT 1; END; END", ""},
      {"LOCK TABLES kfsj WRITE", ""},
      {"UNLOCK TABLES", ""},
      {"TRUNCATE TABLE kfsj", ""},
      {"SET @autocommit = 0", ""},
      {"select * from wxsj for update", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(TransactionControlKind(c.statement), c.kind) << c.statement;
}

// The statements a keyed `upd` runs under its key: row writes in any form, nothing that ends or
// starts a transaction by itself.
TEST(StoredValuesTest, ARowWriteIsToldWhateverComesBeforeIt) {
  struct Case {
    std::string statement;
    bool writes;
  } const cases[] = {
      {"insert into kfsj set MC=''", true},
      {"/* peer */ insert into kfsj set MC=''", true},
      {"-- note\nREPLACE into kfsj values (1)", true},
      {"SET STATEMENT max_statement_time=100 FOR insert into kfsj set MC=''", true},
      {"/*!100000 update kfsj set MC='' where ID=1 */", true},
      {"/* x */ delete from kfsj where ID=1", true},
      {"select 'insert'", false},
      {"create table t (ID int)", false},
      {"alter table kfsj add X int", false},
      {"truncate kfsj", false},
      {"start transaction", false},
      {"lock tables kfsj write", false},
      {"BEGIN NOT ATOMIC insert into kfsj set MC=''; END", false},
  };
  for (const Case& c : cases) EXPECT_EQ(WritesRows(c.statement), c.writes) << c.statement;
}

TEST(StoredValuesTest, OnlyACompoundStatementThatWritesIsTold) {
  struct Case {
    std::string statement;
    bool writes;
  } const cases[] = {
      // The holds the desk sends: they read, lock what they read, and end the batch with a message.
      {"BEGIN NOT ATOMIC IF (select count(*) from wxsj where ID = '1' for update) = 0 THEN SIGNAL SQLSTATE "
       "'45000' SET MESSAGE_TEXT = 'insert update delete'; END IF; END",
       false},
      {"BEGIN NOT ATOMIC IF (select 1 from wxsj where ID = '1' and replace(replace(ifnull(BZ,''),'\\r',''),"
       "'\\n','') = 'a' and insert (BZ, 1, 0, '') = 'a' for update) IS NULL THEN SIGNAL SQLSTATE '45000' SET "
       "MESSAGE_TEXT = 'x'; END IF; END",
       false},
      {"BEGIN NOT ATOMIC update wxsj set BZ='x' where ID=1; END", true},
      {"begin not atomic declare n int; select 1 into n; insert into wxsj set BZ='x'; end", true},
      {"IF 1 THEN delete from wxsj where ID=1; END IF", true},
      {"outer: BEGIN NOT ATOMIC REPLACE into kfsj values (1); END", true},
      {"/* x */ BEGIN NOT ATOMIC execute saved; END", true},
      {"WHILE 0 DO call something(); END WHILE", true},
      {"BEGIN NOT ATOMIC UPDATE (wxsj) SET BZ='x' WHERE ID=1; END", true},
      {"BEGIN NOT ATOMIC SET STATEMENT max_statement_time=1 FOR UPDATE wxsj SET BZ='x'; END", true},
      {"/*!999999 select 1 */ IF 1 THEN update wxsj set BZ='x' where ID=1; END IF", true},
      {"BEGIN NOT ATOMIC select BZ from wxsj where ID=1 for update; END", false},
      // Not compounds: checked (or not) as the statements they are.
      {"begin", false},
      {"begin work", false},
      {"update wxsj set BZ='x' where ID=1", false},
      {"select 'begin not atomic insert'", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsCompoundThatWrites(c.statement), c.writes) << c.statement;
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
      {"/*!50000 UPDATE*/ * SET MC='x'", "Warning", 1265, "Data truncated for column 'MC' at row 1",
       "数据库改动了列 MC 的值，读不出这条语句写的是哪张表，不能保存！"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StoredValueRefusalOf(c.statement, {{c.level, c.code, c.message}}, types), c.refusal)
        << c.message;
  }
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
