// The secondary indexes a company database keeps beside its tables, the register table, and the
// statements the creator builds from the company tables (common/company_schema.cpp).
#include "server/provisioning/database_schema.h"

#include <cctype>
#include <set>

namespace vz {
namespace {

// Which work each index serves (bench/README.md, "The repair desk at 100,000 orders").
constexpr SecondaryIndex kSecondaryIndexes[] = {
    {"wxsj", {"wxsj_dwid", "DWID"}},       // a customer's history, the partner statement and document query
    {"wxsj", {"wxsj_gddh", "GDDH"}},       // a caller's orders by phone
    // A caller's orders by mobile phone (its first column); with the fixed-line number beside it, the
    // editor's history by either phone reads this one index once instead of both phone indexes.
    {"wxsj", {"wxsj_phones", "YDDH,GDDH"}},
    {"wxsj", {"wxsj_rq", "RQ"}},           // date ranges: the goods document query, the statements
    {"wxsj", {"wxsj_bh", "BH"}},           // the save's check that a number is not taken
    {"wxsj", {"wxsj_numbering", "KID,NO"}},  // a new document's number: the largest of its kind
    // The repair list's conditions (kind, dates, states, technician, store, settlement unit, phones) and
    // the sums of its totals line: its counts and totals read this index alone, and a phone or
    // technician search finds its few orders here before reading any of them.
    {"wxsj", {"wxsj_list", "KID,RQ,ZH,HHZT,YGID,MDID,JSDWID,GDDH,YDDH,JCF,CLF,QTF,HJJE"}},
    {"khsj", {"khsj_gddh", "GDDH"}},       // the caller's customer, the call log's names
    {"khsj", {"khsj_yddh", "YDDH"}},       // the same by mobile phone
    {"sfkmx", {"sfkmx_djid", "DJID"}},     // a document's money lines: statements, summaries, saves
    {"sfkmx", {"sfkmx_rq", "RQ"}},         // money lines by date
    {"djfygl", {"djfygl_djid", "DJID"}},   // a document's postings
    {"djfygl", {"djfygl_rq", "RQ"}},       // postings by date: the receivables statement
    {"wxmx", {"wxmx_djid", "DJID"}},       // a document's part lines: the editor, the parts panel, saves
    {"wxyg", {"wxyg_djid", "DJID"}},       // an order's technicians: the editor
    {"wxyg", {"wxyg_sums", "DJID,WXYTC,WXYQTTC"}},  // the technicians' sums per order of the totals line
    {"wxfwxm", {"wxfwxm_djid", "DJID"}},   // an order's service lines
    {"ldrz", {"ldrz_rq", "RQ"}},           // the call log's days
    // A part's stock in a warehouse: every save that moves stock reads, locks and changes its row here.
    // Without it each of those statements reads the whole table, and the save's locking read holds every
    // stock row to its end, so that no other desk's save of any part moves stock meanwhile.
    {"pjkc", {"pjkc_part", "PJID,KFID"}},
    // The rows a save replaces or locks by the record they belong to. Without an index each of these
    // statements reads its whole table inside the save's transaction and locks every row it reads to the
    // end of it, so that other desks' saves of other records wait for this one.
    {"tctx", {"tctx_djid", "DJID,KID"}},        // a document's appointment or dispatch reminder, every save
    {"cg_djfygl", {"cg_djfygl_djid", "DJID"}},  // a money document's draft postings
    {"cg_sfkmx", {"cg_sfkmx_djid", "DJID"}},    // and its draft money lines
    {"wxsj", {"wxsj_intake", "ZDYGID,KID"}},    // a work order's old-parts intake
    {"wxsj", {"wxsj_jsid", "JSID"}},            // the documents a settlement or wage sheet marked, freed
    {"wxsj", {"wxsj_jsbh", "JSBH"}},            // when it is deleted or taken back
    {"klb", {"klb_kmc", "KMC"}},                // a record kind's counter, stepped by a new customer's save
    {"hfmx", {"hfmx_djid", "DJID,HFID"}},       // a follow-up visit's answers
    {"ygjlcf", {"ygjlcf_djid", "DJID,TYPE"}},   // the rewards and penalties a visit or complaint gave
    {"khlx", {"khlx_djid", "DJID"}},            // an order's contact cards, deleted with it
    {"gzmx", {"gzmx_djid", "DJID"}},            // a wage sheet's lines
    {"khsj", {"khsj_bh", "BH"}},                // a new partner's code, checked inside the save that makes it
};

constexpr RetiredSecondaryIndex kRetiredIndexes[] = {
    {"wxsj", "wxsj_yddh", "wxsj_phones"},  // YDDH alone
};

// The system reads the two columns as texts; they are wide enough for an account code and a phone
// number.
constexpr ColumnDefinition kUsercompany[] = {
    {"companyid", "varchar(50)", "''"},
    {"mobile", "varchar(25)", "''"},
};

constexpr TableDefinition kRegisterTables[] = {{"usercompany", kUsercompany}};

}  // namespace

std::span<const SecondaryIndex> CompanySecondaryIndexes() {
  return kSecondaryIndexes;
}

std::span<const RetiredSecondaryIndex> RetiredSecondaryIndexes() {
  return kRetiredIndexes;
}

std::span<const TableDefinition> RegisterSchema() {
  return kRegisterTables;
}

std::string ColumnDefinitionText(const ColumnDefinition& column) {
  std::string text = std::string(column.name) + " " + std::string(column.type);
  if (!column.default_value.empty()) text += " default " + std::string(column.default_value);
  return text;
}

std::string CreateTableStatement(const TableDefinition& table) {
  std::string statement = "create table " + std::string(table.name) + "(" + std::string(kIdColumnDefinition);
  for (const ColumnDefinition& column : table.columns) statement += "," + ColumnDefinitionText(column);
  return statement + ")engine=innodb;";
}

std::string CreateIndexStatement(const TableDefinition& table) {
  if (table.index.name.empty()) return {};
  return " ALTER TABLE " + std::string(table.name) + (table.index.unique ? " ADD UNIQUE INDEX " : " ADD INDEX ") +
         std::string(table.index.name) + " (" +
         std::string(table.index.columns) + ")";
}

std::string AddSecondaryIndexStatement(const SecondaryIndex& index) {
  return "ALTER TABLE " + std::string(index.table) + " ADD INDEX IF NOT EXISTS " +
         std::string(index.index.name) + " (" + std::string(index.index.columns) + ")";
}

std::string DropRetiredIndexStatement(const RetiredSecondaryIndex& index) {
  return "ALTER TABLE " + std::string(index.table) + " DROP INDEX IF EXISTS " + std::string(index.name);
}

std::string WideTableStatement(std::string_view ddl) {
  return "SET STATEMENT innodb_strict_mode=OFF FOR " + std::string(ddl);
}

std::vector<std::string> MissingSchemaParts(MysqlConnection& connection, std::string_view database,
                                            std::span<const TableDefinition> tables) {
  const auto found = connection.Query(
      "select lower(TABLE_NAME), lower(COLUMN_NAME) from information_schema.COLUMNS where TABLE_SCHEMA = '" +
      connection.Escape(database) + "'");
  if (!found) return {"（未能读取表结构：" + connection.error() + "）"};
  std::set<std::string> present;
  for (const auto& row : found->rows) {
    present.insert(row[0].value_or(""));
    present.insert(row[0].value_or("") + "." + row[1].value_or(""));
  }
  const auto lower = [](std::string_view text) {
    std::string lowered(text);
    for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lowered;
  };
  std::vector<std::string> missing;
  for (const TableDefinition& table : tables) {
    if (!present.contains(lower(table.name))) {
      missing.emplace_back(table.name);
      continue;
    }
    for (const ColumnDefinition& column : table.columns)
      if (!present.contains(lower(table.name) + "." + lower(column.name)))
        missing.push_back(std::string(table.name) + "." + std::string(column.name));
  }
  return missing;
}

std::string MissingSchemaText(std::string_view database, const std::vector<std::string>& missing) {
  std::string names;
  for (const std::string& part : missing) names += (names.empty() ? "" : "、") + part;
  return "数据库 " + std::string(database) + " 建成后缺少表或字段：" + names + "；这个数据库不能使用";
}

}  // namespace vz
