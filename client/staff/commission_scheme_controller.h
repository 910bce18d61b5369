// The commission schemes (tcgs rows with BH "commission_formula") behind the window "提成方案":
// loading, saving under the current or a new name, deleting while no staff record names the scheme,
// the token tree's groups and the help balloon's examples.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/row.h"

namespace vz {

class DocumentService;
class TableGateway;

inline constexpr std::string_view kSchemeKind = "commission_formula";
inline constexpr std::string_view kNoFormulaText = "还没有设置公式信息！";
inline constexpr std::string_view kNoStaffClassQuestion = "还没有设置人员类别，是否继续？";
inline constexpr std::string_view kFormulaOkText = "您的公式检测正常：";
inline constexpr std::string_view kEmptySchemeNameText = "公式名称不能空！";
inline constexpr std::string_view kSchemeNameTakenText = " 公式名称已存在！";
inline constexpr std::string_view kSchemeSavedText = " 保存成功！ ";
inline constexpr std::string_view kChooseSchemeText = "请先选择提成公式名称！";
inline constexpr std::string_view kSchemeInUseText = "此提成公式还有员工在使用，不能删除！";
inline constexpr std::string_view kSchemeDeletedText = "删除成功！";
inline constexpr std::string_view kQuotaPrompt = "请输入维修定额标准额";
inline constexpr std::string_view kQuotaField = "维修定额";

// A token tree group: its caption and its leaves (text, record ID).
struct TokenGroup {
  std::string caption;
  std::vector<std::pair<std::string, std::string>> leaves;
};

// 保修, 类别 (appliance categories), 品牌 (brands), then 单据类型, 信息来源, 自定义1, 自定义2 from the
// data dictionary, in that order.
std::vector<TokenGroup> LoadTokenGroups(TableGateway& gateway);

// The stored scheme (its formula in GSMX; an empty Row when there is none); nothing after a failed
// read, whose error text is then in `error`.
std::optional<Row> LoadScheme(TableGateway& gateway, long long scheme_id, std::string& error);

// Writes the scheme Row (ID, MC, BH, GSMX): when its ID is above 0, only the columns that differ from
// `shown` (the scheme as the window read it), after which it holds the stored scheme; else an insert
// under the name `ask_name` gives (nothing: cancelled). "" on success, "取消", a refusal or the error
// text.
std::string SaveCommissionScheme(DocumentService& documents, Row& scheme, const Row& shown,
                                 const std::function<std::optional<std::string>()>& ask_name);

// kSchemeInUseText while a staff record names the scheme, else "".
std::string SchemeDeleteRefusal(TableGateway& gateway, long long scheme_id);
// "" after deleting the scheme, else the error text.
std::string DeleteCommissionScheme(DocumentService& documents, long long scheme_id);

// The help balloon's hypertext: three examples, each with a link "引用" whose command is the formula
// with its angle brackets escaped, and the closing line.
std::string CommissionHelpText();
// A link command of the help text back as its formula.
std::string FormulaOfHelpLink(std::string_view command);

}  // namespace vz
