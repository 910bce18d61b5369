// Pairing templates of the import wizard: rows of sysinfo whose BH is "template_" + the kind's table
// key, MC the operator's name for the template (names may repeat) and SZ the pairs text
// ("</>" + column title + "->" + field caption, once per paired column).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vz {

class DataService;
class TableGateway;

inline constexpr std::string_view kTemplateNotSetText = "请先设置好模板！";
inline constexpr std::string_view kTemplateNamePrompt = "输入模板名称";
inline constexpr std::string_view kTemplateNameTitle = "新增";
inline constexpr std::string_view kTemplateDeleteQuestion = "确实要删除选择的模板吗？";
inline constexpr std::string_view kTemplateErrorPrefix = "错误：";

struct ImportTemplateEntry {
  long long id = 0;
  std::string name;
};

// Stores a template; "" when stored, else "错误：" + the server's answer.
std::string SaveImportTemplate(TableGateway& gateway, std::string_view table, std::string_view name,
                               std::string_view pairs);
// The templates of one kind, in the order the server gives them.
std::vector<ImportTemplateEntry> ListImportTemplates(DataService& data, std::string_view table);
// The pairs text of a template; "" when there is no such template.
std::string ReadImportTemplate(DataService& data, long long id);
// Deletes a template; "" when deleted, else "错误：" + the server's answer.
std::string DeleteImportTemplate(DataService& data, TableGateway& gateway, long long id);

}  // namespace vz
