// The statements the desk composes, one of each builder, read by the host's statement reader against the
// list of the verb that carries them: every one is taken as it is, so no desk's read or save is refused
// by the lists. (What the desk sends through the real host is also read so by every window test.)
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/admin/backup_table_file.h"
#include "client/admin/system_rebuild_controller.h"
#include "client/documents/posting_rows.h"
#include "client/documents/save_batch.h"
#include "common/row.h"
#include "common/sql_value_builder.h"
#include "server/mysql/client_statements.h"

namespace vz {
namespace {

struct Built {
  std::string builder;
  std::string statement;
  ClientVerbKind verb;
};

std::vector<Built> DeskStatements() {
  constexpr ClientVerbKind kReads = ClientVerbKind::kReads;
  constexpr ClientVerbKind kWrites = ClientVerbKind::kWrites;
  constexpr ClientVerbKind kSaveBatch = ClientVerbKind::kSaveBatch;
  std::vector<Built> built;
  // The holds every save of a stored record sends first in its batch.
  HeldRow head{"wxsj", 5, {{"SH", "0"}, {"BZ", "it's ; -- /*!50000 x */"}}, "已被他人修改"};
  built.push_back({"HoldStatement", HoldStatement(head), kWrites});
  built.push_back({"HoldStatement of existence", HoldStatement(HeldRow{"khsj", 3, {}, ""}), kWrites});
  HeldChildRows lines{"wxmx", "DJID", 5, {HeldRow{"wxmx", 7, {{"JE", "1.5"}}, ""}}, "明细已被他人修改"};
  built.push_back({"ChildRowsHoldStatement", ChildRowsHoldStatement(lines), kWrites});
  built.push_back({"RefusalStatement", RefusalStatement("select 1 from khsj where ID='1' limit 1", true, "在用"),
                   kWrites});
  built.push_back({"ExistenceHoldStatement", ExistenceHoldStatement("khsj", 3, "往来单位已被删除"), kWrites});
  built.push_back({"StoredTextHold", StoredTextHold("xt", 1, "SZ", std::string(64, 'a')), kWrites});
  std::vector<std::string> relative;
  AppendRelativeUpdate(relative, "khsj", 3, "YE=YE+45", "往来单位已被删除");
  for (const std::string& statement : relative) built.push_back({"AppendRelativeUpdate", statement, kWrites});
  RowSet read;
  Row line;
  line.Set("ID", "7");
  line.Set("JE", "2");
  read.Append(line);
  for (const std::string& statement : HoldRowsAsRead("djfygl", read, {"JE"}, "DJID = '5'", "过帐已变"))
    built.push_back({"HoldRowsAsRead", statement, kWrites});
  // Inserts and updates of the value builder, as the rebuild and the gateway make them.
  built.push_back({"SqlValueBuilder insert",
                   "insert into kfsj " + SqlValueBuilder().BuildInsertFromAssignments("BH='00001',MC='总仓库'"),
                   kWrites});
  // The rebuild's batch of every option.
  std::vector<bool> every(SystemRebuildOptions().size(), true);
  const SystemRebuildPlan plan = PlanSystemRebuild(every);
  for (const std::string& statement : plan.statements) built.push_back({"PlanSystemRebuild", statement, kSaveBatch});
  std::vector<bool> partners(SystemRebuildOptions().size(), false);
  partners[0] = true;
  built.push_back({"PlanSystemRebuild check", PlanSystemRebuild(partners).check, kWrites});
  // The restore's inserts of a table file, and its reads of the tables and their columns.
  const std::vector<BackupLine> lines_read = ReadBackupTableFile("1\t\xce\xac\xd0\xde\t\\N\n2\tit's\t3\n");
  for (const std::string& statement : BuildBackupInserts("kfsj", {"ID", "MC", "SX1"}, lines_read, 1 << 20))
    built.push_back({"BuildBackupInserts", statement, kWrites});
  built.push_back({"the restore's tables", "SHOW TABLES", kReads});
  built.push_back({"the restore's columns", "SHOW COLUMNS FROM `kfsj`", kReads});
  built.push_back({"the backup's export", "SELECT * FROM `kfsj`", kReads});
  // A document's partner lines and the postings it owns.
  built.push_back({"PartnerLinesQuery", PartnerLinesQuery("5", true), kReads});
  built.push_back({"OwnPostingsCondition", "select * from djfygl where " + OwnPostingsCondition(), kReads});
  return built;
}

TEST(DeskStatementsTest, EveryStatementTheDeskComposesIsOnItsVerbsList) {
  const std::vector<Built> built = DeskStatements();
  ASSERT_GT(built.size(), 20u);
  for (const Built& b : built) {
    ASSERT_FALSE(b.statement.empty()) << b.builder;
    EXPECT_EQ(ClientStatementRefusal(b.statement, b.verb), "") << b.builder << ": " << b.statement;
  }
}

}  // namespace
}  // namespace vz
