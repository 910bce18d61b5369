#include "client/admin/system_rebuild_controller.h"

#include <algorithm>

#include "client/data/data_service.h"
#include "client/documents/save_batch.h"
#include "client/shell/operation_log.h"
#include "common/sql_value_builder.h"

namespace vz {

namespace {

constexpr std::string_view kUnlockTables = "UNLOCK TABLES";

constexpr SystemRebuildOption kOptions[] = {
    {"客户资料选择框", "客户资料", true},   {"员工资料选择框", "员工资料", true},
    {"配件资料选择框", "配件资料", true},   {"库存选择框", "删除库存明细", false},
    {"考勤信息选择框", "考勤信息", true},   {"电器分类选择框", "电器分类", true},
    {"枚举选择框", "数据字典", true},       {"选择框8", "库房信息", true},
    {"选择框14", "电器项目库", true},       {"门店选择框", "门店信息", true},
    {"消息选择框", "消息信息", true},       {"操作记录选择框", "操作记录", true},
    {"单据选择框", "删除单据", false},      {"维修资料选择框", "维修资料", true},
};

// The default rows, as assignment texts of their tables.
constexpr std::string_view kAdministratorRow =
    "BH='000',MC='系统管理员',LB='',ZW='',DH='',SJ='',DZ='',EMAIL='',XL='',BZ='',JBGZ='',DZRQ='',"
    "CSRQ='',BMid='',BMMC='',CZY='真',YWY='假',XS='假',TCID='',MDID='',MM='946',XT='1'";
constexpr std::string_view kMainWarehouseRow = "BH='00001',MC='总仓库',SX1='0',SX2='0',SXYGID='',XS=''";
constexpr std::string_view kHeadStoreRow = "BH='00001',MC='总店'";

// The tables of 删除单据, emptied in this order (a work order's shipment goes with its order).
constexpr std::string_view kDocumentTables[] = {"ygpjkc", "ts",     "wxsj",      "wxmx",     "khlx", "gzmx",
                                                "pjkc",   "sfkmx",  "kctz",      "kctzmx",   "djfygl", "jggl",
                                                "wxyg",   "wxfwxm", "cg_djfygl", "cg_sfkmx", "ldrz", "czjl",
                                                "wxhy"};

// The reset of every partner's balance: it comes only with the documents emptied.
constexpr std::string_view kPartnerBalancesReset =
    "update khsj set YE='0' where ID <>'-1' and (YE <> 0 or YE is null)";

// The options by their place in kOptions.
constexpr std::size_t kPartnersOption = 0;
constexpr std::size_t kDocumentsOption = 12;

// The tables whose rows name a partner: documents, their postings and their money lines.
constexpr std::string_view kPartnerNamingTables[] = {"wxsj", "djfygl", "sfkmx"};

// Emptying the partners while documents still name one would leave documents, postings and balances
// that belong to no one: without 删除单据 the batch ends here when a document names a partner.
std::string PartnersInUseCheck() {
  std::string select = "select 1 from khsj where ";
  for (std::string_view table : kPartnerNamingTables) {
    if (table != kPartnerNamingTables[0]) select += " or ";
    select += "exists (select 1 from " + std::string(table) + " where " + std::string(table) + ".DWID = khsj.ID)";
  }
  return RefusalStatement(select + " limit 1", true, kSystemRebuildPartnersInUseText);
}

// The table a statement of the plan writes: "insert into t ...", "update t ...", "delete from t ...".
std::string TableOf(std::string_view statement) {
  for (std::string_view start :
       {std::string_view("insert into "), std::string_view("update "), std::string_view("delete from ")}) {
    if (!statement.starts_with(start)) continue;
    const std::string_view rest = statement.substr(start.size());
    return std::string(rest.substr(0, rest.find_first_of(" ;")));
  }
  return {};
}

// A batch that resets the balances first locks every table it writes, and unlocks them at its end: a
// save in flight finishes before the lock is granted, and its documents and balance go together; one that
// comes later waits for the end and builds on the zero balances.
void LockAround(std::vector<std::string>& statements) {
  const bool resets = std::find(statements.begin(), statements.end(), kPartnerBalancesReset) != statements.end();
  if (!resets) return;
  std::vector<std::string> tables;
  for (const std::string& statement : statements) {
    const std::string table = TableOf(statement);
    if (!table.empty() && std::find(tables.begin(), tables.end(), table) == tables.end())
      tables.push_back(table);
  }
  std::string lock = "LOCK TABLES ";
  for (const std::string& table : tables) lock += (lock.size() > 12 ? ", " : "") + table + " WRITE";
  statements.insert(statements.begin(), lock);
  statements.push_back(std::string(kUnlockTables));
}

std::string Insert(std::string_view table, std::string_view assignments) {
  return "insert into " + std::string(table) + " " + SqlValueBuilder().BuildInsertFromAssignments(assignments) +
         ";";
}

// A table the option empties, told apart from its statements by this mark until the plan is made.
constexpr std::string_view kEmptyMark = "empty:";

std::string Truncate(std::string_view table) {
  return std::string(kEmptyMark) + std::string(table);
}

std::string ResetNumbers(std::string_view where) {
  return "update klb set NO='0' where " + std::string(where);
}

// The statements of option `index` (of kOptions), in order.
std::vector<std::string> OptionStatements(std::size_t index) {
  switch (index) {
    case 0:
      return {Truncate("khsj"), Truncate("khlbsj"), ResetNumbers("KMC ='khsj'")};
    case 1:
      return {Truncate("ygsj"), Insert("ygsj", kAdministratorRow), Truncate("tcgs")};
    case 2:
      return {Truncate("pjsj"), Truncate("pjlbsj"), Truncate("qc"), ResetNumbers("KMC ='pjsj'")};
    case 3:
      return {Truncate("pjkc"), Truncate("wxmx")};
    case 4:
      return {Truncate("kqdk"), Truncate("kqsz")};
    case 5:
      return {Truncate("dqxh"), Truncate("dqpp"), Truncate("dqlb")};
    case 6:
      return {Truncate("jcxx")};
    case 7:
      return {Truncate("kfsj"), Insert("kfsj", kMainWarehouseRow)};
    case 8:
      return {Truncate("wxxm")};
    case 9:
      return {Truncate("mdxx"), Insert("mdxx", kHeadStoreRow)};
    case 10:
      return {Truncate("xx")};
    case 11:
      return {Truncate("czjl")};
    case 12: {
      // The documents are emptied in the batch that sets the balances to 0, under its table locks, not
      // by the host beforehand: a receipt stored between the two would keep its document and posting
      // while its balance went to 0. Every row of the table goes; their ID counters go on from where
      // they were (only the host's login may truncate, and not inside this batch's locks).
      std::vector<std::string> statements;
      for (std::string_view table : kDocumentTables)
        statements.push_back("delete from " + std::string(table) + " where 1=1");
      statements.push_back(ResetNumbers("XT ='1'"));
      // Every balance that is not 0 already. The plan locks its tables before the documents are
      // emptied (LockAround), so whatever a desk stored before goes with its documents.
      statements.push_back(std::string(kPartnerBalancesReset));
      statements.push_back("update kjkm set YE='0' where ID <>'-1' and (YE <> 0 or YE is null)");
      return statements;
    }
    default:
      // 维修资料 is offered and ticked with the others but empties nothing: the repair knowledge is
      // the company's own reference material, not business data.
      return {};
  }
}

}  // namespace

std::span<const SystemRebuildOption> SystemRebuildOptions() {
  return kOptions;
}

SystemRebuildPlan PlanSystemRebuild(const std::vector<bool>& ticked) {
  SystemRebuildPlan plan;
  const auto is_ticked = [&ticked](std::size_t option) { return option < ticked.size() && ticked[option]; };
  if (is_ticked(kPartnersOption) && !is_ticked(kDocumentsOption)) plan.check = PartnersInUseCheck();
  for (std::size_t i = 0; i < std::size(kOptions) && i < ticked.size(); ++i) {
    if (!ticked[i]) continue;
    for (std::string& statement : OptionStatements(i)) {
      if (statement.starts_with(kEmptyMark)) {
        plan.emptied.push_back(statement.substr(kEmptyMark.size()));
      } else {
        plan.statements.push_back(std::move(statement));
      }
    }
    plan.log_text += "<" + std::string(kOptions[i].caption) + ">";
  }
  LockAround(plan.statements);
  return plan;
}

SystemRebuildController::Outcome SystemRebuildController::Run(const std::vector<bool>& ticked,
                                                               const std::function<void()>& after_option) {
  SystemRebuildPlan plan = PlanSystemRebuild(ticked);
  for (std::size_t i = 0; i < ticked.size() && i < std::size(kOptions); ++i) {
    if (ticked[i] && after_option) after_option();
  }
  Outcome outcome;
  if (!plan.check.empty()) {
    (void)data_.ExecuteBatch({plan.check});
    outcome.batch_error = data_.GetLastError();
  }
  if (outcome.batch_error.empty() && !plan.emptied.empty()) outcome.batch_error = data_.EmptyTables(plan.emptied);
  if (outcome.batch_error.empty() && !plan.statements.empty()) {
    // Refused, the batch stored nothing and the host let its tables go: nothing is left to undo.
    (void)data_.ExecuteBatch(plan.statements);
    outcome.batch_error = data_.GetLastError();
  }
  if (!outcome.batch_error.empty()) plan.log_text += "error:" + outcome.batch_error;
  if (!WriteOperationLog(std::string(kSystemRebuildLogPrefix) + plan.log_text).empty()) return outcome;
  if (after_option) after_option();
  outcome.succeeded = outcome.batch_error.empty();
  return outcome;
}

}  // namespace vz
