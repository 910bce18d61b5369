#include "server/provisioning/company_indexes.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <utility>

#include "common/company_schema.h"
#include "common/document_dependents.h"
#include "common/kind_cost_rule.h"
#include "server/provisioning/database_schema.h"

namespace vz {
namespace {

// Where the part lines' moved stock is filled before the column takes its name.
constexpr std::string_view kMovedStockFillColumn = "KCSL_fill";

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// "table.index" (lower case) of every index of the current database, and its tables.
bool ReadSchema(MysqlConnection& connection, std::set<std::string>& indexes, std::set<std::string>& tables,
                std::string& error) {
  const auto found = connection.Query(
      "select lower(TABLE_NAME), lower(INDEX_NAME) from information_schema.STATISTICS where TABLE_SCHEMA = "
      "database()");
  const auto listed =
      found ? connection.Query(
                  "select lower(TABLE_NAME) from information_schema.TABLES where TABLE_SCHEMA = "
                  "database()")
            : std::nullopt;
  if (!found || !listed) {
    error = connection.error();
    return false;
  }
  for (const auto& row : found->rows) indexes.insert(row[0].value_or("") + "." + row[1].value_or(""));
  for (const auto& row : listed->rows) tables.insert(row[0].value_or(""));
  return true;
}

}  // namespace

std::vector<std::string> ConvertTablesToInnodb(MysqlConnection& connection, const IndexLog& log,
                                               std::string& error) {
  std::vector<std::string> converted;
  const auto found = connection.Query(
      "select TABLE_NAME, ifnull(ENGINE, '') from information_schema.TABLES where TABLE_SCHEMA = database() "
      "and TABLE_TYPE = 'BASE TABLE' and ifnull(ENGINE, '') <> 'InnoDB' order by TABLE_NAME");
  if (!found) {
    error = connection.error();
    return converted;
  }
  if (found->rows.empty()) return converted;
  for (const auto& row : found->rows) {
    const std::string table = row[0].value_or("");
    const std::string engine = row[1].value_or("");
    if (log)
      log("表 " + table + " 的存储引擎是 " + (engine.empty() ? "未知" : engine) + "，不能回滚，改为 InnoDB");
    std::string quoted;
    for (char c : table) quoted += c == '`' ? std::string("``") : std::string(1, c);
    // The widest tables are made with the strict row size check off (WideTableStatement); so are they here.
    if (!connection.Execute(WideTableStatement("alter table `" + quoted + "` engine=InnoDB"))) {
      error = table + ": " + connection.error();
      break;
    }
    converted.push_back(table);
  }
  return converted;
}

std::vector<std::string> AddMissingCompanyIndexes(MysqlConnection& connection, const IndexLog& log,
                                                  std::string& error) {
  std::vector<std::string> added;
  std::set<std::string> indexes, tables;
  if (!ReadSchema(connection, indexes, tables, error)) return added;
  for (const SecondaryIndex& index : CompanySecondaryIndexes()) {
    const std::string table = Lower(std::string(index.table));
    if (!tables.contains(table) || indexes.contains(table + "." + Lower(std::string(index.index.name))))
      continue;
    if (!connection.Execute(AddSecondaryIndexStatement(index))) {
      error = std::string(index.index.name) + ": " + connection.error();
      return added;
    }
    added.emplace_back(index.index.name);
    indexes.insert(table + "." + Lower(std::string(index.index.name)));
    if (log)
      log("添加索引 " + std::string(index.table) + "." + std::string(index.index.name) + " (" +
          std::string(index.index.columns) + ")");
  }
  // An index that a newer one stands for only costs the saves time; it goes once the newer one is there.
  for (const RetiredSecondaryIndex& retired : RetiredSecondaryIndexes()) {
    const std::string table = Lower(std::string(retired.table));
    if (!indexes.contains(table + "." + Lower(std::string(retired.name))) ||
        !indexes.contains(table + "." + Lower(std::string(retired.replaced_by))))
      continue;
    if (!connection.Execute(DropRetiredIndexStatement(retired))) {
      error = std::string(retired.name) + ": " + connection.error();
      return added;
    }
    if (log) log("删除索引 " + std::string(retired.table) + "." + std::string(retired.name));
  }
  return added;
}

std::vector<std::string> AddMissingCompanyColumns(MysqlConnection& connection, const IndexLog& log,
                                                  std::string& error) {
  std::vector<std::string> added;
  const auto found = connection.Query(
      "select lower(TABLE_NAME), lower(COLUMN_NAME) from information_schema.COLUMNS where TABLE_SCHEMA = "
      "database()");
  if (!found) {
    error = connection.error();
    return added;
  }
  std::set<std::string> tables, columns;
  for (const auto& row : found->rows) {
    tables.insert(row[0].value_or(""));
    columns.insert(row[0].value_or("") + "." + row[1].value_or(""));
  }
  for (const TableDefinition& table : CompanySchema()) {
    const std::string name = Lower(std::string(table.name));
    if (!tables.contains(name)) continue;
    for (const ColumnDefinition& column : table.columns) {
      const std::string key = name + "." + Lower(std::string(column.name));
      if (columns.contains(key)) continue;
      const bool moved_stock = key == "wxmx.kcsl";
      // The lines' moved stock is filled under a name of its own and takes its name only once every
      // older line holds its figure: a host stopped halfway leaves no KCSL that reads as "nothing moved",
      // and the next start goes on with the fill.
      const std::string definition = moved_stock
                                         ? std::string(kMovedStockFillColumn) + " " + std::string(column.type)
                                         : ColumnDefinitionText(column);
      // Another host adding the same column meanwhile leaves it there: a duplicate is no failure.
      // A column added to the widest table (wxsj) passes only with the strict row size check off.
      if (!connection.Execute(WideTableStatement("alter table " + std::string(table.name) +
                                                 " add column if not exists " + definition))) {
        error = std::string(table.name) + "." + std::string(column.name) + ": " + connection.error();
        return added;
      }
      if (moved_stock) {
        const std::uint64_t filled = FillMovedStock(connection, error);
        if (!error.empty()) return added;
        if (!connection.Execute("alter table wxmx change column " + std::string(kMovedStockFillColumn) + " " +
                                ColumnDefinitionText(column))) {
          error = "wxmx.KCSL: " + connection.error();
          return added;
        }
        added.push_back(std::string(table.name) + "." + std::string(column.name));
        columns.insert(key);
        if (log) log("添加字段 " + added.back() + " (" + std::string(column.type) + ")");
        if (log) log("配件明细补记出入库数量：" + std::to_string(filled) + " 行");
        continue;
      }
      added.push_back(std::string(table.name) + "." + std::string(column.name));
      columns.insert(key);
      if (log) log("添加字段 " + added.back() + " (" + std::string(column.type) + ")");
    }
  }
  return added;
}

std::uint64_t FillMovedStock(MysqlConnection& connection, std::string& error) {
  const auto kinds = connection.Query(
      "select k.ID, k.KMC, k.SHWL, k.XT, (select s.SZ from sysinfo s where s.BH = k.KMC order by s.ID limit 1) "
      "from klb k");
  if (!kinds) {
    error = "klb: " + connection.error();
    return 0;
  }
  std::string counting;
  for (const auto& row : kinds->rows) {
    const std::string id = row[0].value_or("");
    if (id.empty() || !KindCountsStock({.stored_layout = row[4].value_or(""),
                                        .kind_layout = row[2].value_or(""),
                                        .kind_code = row[1].value_or(""),
                                        .document_kind = row[3].value_or("") == "1"}))
      continue;
    counting += (counting.empty() ? "'" : ",'") + connection.Escape(id) + "'";
  }
  // A line moved its SL where its document's kind counts stock, and so did an order's old-part intake
  // line, which the order's save moved whatever the intake kind says; one statement, so a stop halfway
  // leaves no line half read.
  const std::string counts = "(" + (counting.empty() ? std::string("false") : "ifnull(h.KID, l.KID) in (" + counting + ")") +
                             " or (h.KID = '" + std::string(kOldPartIntakeKind) + "' and ifnull(h.ZDYGID, '') <> ''))";
  const std::string fill = std::string(kMovedStockFillColumn);
  if (!connection.Execute("update wxmx l left join wxsj h on h.ID = l.DJID set l." + fill + " = if(" + counts +
                          ", ifnull(l.SL, 0), 0) where l." + fill + " is null")) {
    error = "wxmx.KCSL: " + connection.error();
    return 0;
  }
  return connection.affected_rows();
}

std::uint64_t FillVoucherLineStores(MysqlConnection& connection, std::string& error) {
  std::uint64_t changed = 0;
  for (const char* table : {"djfygl", "cg_djfygl", "sfkmx"}) {
    const std::string sql = std::string("update ") + table +
                            " l join wxsj h on h.ID = l.DJID set l.MDID = h.MDID " +
                            "where (l.MDID is null or l.MDID = '') and h.KID in ('7','21') and h.MDID <> ''";
    if (!connection.Execute(sql)) {
      error = std::string(table) + ": " + connection.error();
      return changed;
    }
    changed += connection.affected_rows();
  }
  return changed;
}

}  // namespace vz
