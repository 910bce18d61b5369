// The paste mappings and the order import of the whole-row copy window "整条复制": which work-order
// field each piece of a row copied elsewhere goes to and which character separates the pieces, stored
// by name for the whole company, and the work order made from a pasted row.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/row.h"

namespace vz {

class TableGateway;

inline constexpr std::string_view kNewMappingItemText = " 添加新记录";
inline constexpr std::string_view kNoFieldChosenText = "没选择字段";
inline constexpr std::string_view kFieldTakenText = "您选择的字段已存在表格中，请重新选择！";
inline constexpr std::string_view kMappingSavedText = "保存成功";
// A mapping saved that the window never read (deleted before it could be).
inline constexpr std::string_view kMappingGoneText = "此粘贴来源已被他人删除，不能保存！";
// The separators by name: a tab, a carriage return with its line feed, a lone carriage return.
inline constexpr std::string_view kSeparatorNames[] = {"制表符", "换行符", "回车符"};

struct MappingField {
  std::string key;      // the wxsj column
  std::string caption;  // what the grid shows
};

struct PasteMapping {
  std::string separator;             // one of kSeparatorNames, or whatever was stored
  std::vector<MappingField> fields;  // in the order of the pieces
};

// The stored text of a mapping; nothing when it does not parse.
std::optional<PasteMapping> ParsePasteMapping(std::string_view text);
std::string BuildPasteMappingText(std::string_view separator, const std::vector<MappingField>& fields);
// The pieces of a pasted row; nothing for a separator name that is none of the three.
std::optional<std::vector<std::string>> SplitPastedRow(std::string_view text, std::string_view separator);
// The head fields of the work-order form layout that a mapping may take, in the layout's order; the
// customer field is offered under its caption and taken as the customer's name KHXM.
std::vector<MappingField> OfferedMappingFields(std::string_view work_order_layout);
// The JSON object of the pasted pieces by field key, as the order import takes it.
std::string BuildPastedOrderText(const std::vector<std::pair<std::string, std::string>>& pieces);

class RowCopyController {
 public:
  explicit RowCopyController(TableGateway& gateway) : gateway_(gateway) {}

  // The stored mappings (ID, MC); the error is the server's, "" when read.
  RowSet ListMappings(std::string& error);
  // The SZ of a mapping.
  std::string FindMapping(long long id, std::string& error);
  // Stores a new mapping under the name: its ID, or 0 with the error (a blank name stores nothing and
  // answers 0 without an error).
  long long InsertMapping(std::string_view name, std::string_view text, std::string& error);
  // Writes a mapping this controller found (FindMapping) over it as found: "" when stored, else the
  // error or the refusal naming the mapping when another desk changed or deleted it meanwhile.
  std::string UpdateMapping(long long id, std::string_view text);

 private:
  TableGateway& gateway_;
  std::map<long long, Row> shown_;  // each mapping's row as found or last stored
};

}  // namespace vz
