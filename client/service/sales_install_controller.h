// Installation orders from sales without widgets: the pending sold lines that need installing (a
// typed keyword escaped and matched against the customer's name, telephones, brand or address), the
// cells a pending line shows, and the work order made of one prepared row.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/row.h"

namespace vz {

class DocumentService;
struct OperatorInfo;

inline constexpr std::string_view kSalesInstallCaption = "销售需安装管理";
inline constexpr std::string_view kKeywordHint = "请输入:客户姓名，电话，地址，品牌";
inline constexpr std::string_view kRefreshQuestion = "刷新数据会清除表中数据，确定要进行吗？";
inline constexpr std::string_view kOrderCountPrompt = "请输入需要创建工单数量";
inline constexpr std::string_view kOrderCountTitle = "请输入...";
// The field a count that is no whole number is refused by.
inline constexpr std::string_view kOrderCountField = "工单数量";
inline constexpr std::string_view kTooManyOrdersText = "输入数量不能大于原数量";
inline constexpr std::string_view kRemoveRowQuestion = "确定要删除当前信息条吗？";
inline constexpr std::string_view kNothingPreparedText = "请双击这里条目,使生成需安装信息！";
inline constexpr std::string_view kGenerateQuestion = "确定要生成安装单据吗？";
inline constexpr std::string_view kLineTakenText = "所选销售条目已由其他操作生成安装单，请刷新后重新生成！";
inline constexpr int kInstallColumns = 13;
inline constexpr int kInstallQuantityColumn = 4;
inline constexpr int kInstallCustomerColumn = 5;

// The pending lines, narrowed by the keyword unless it is empty or the hint.
std::string PendingInstallQuery(std::string_view keyword);
// The 13 cells of a pending line of that query.
std::vector<std::string> PendingInstallCells(const Row& line);
// "需安装 " + count + " 条信息已生成成功！"
std::string InstallOrdersMadeText(int count);

// The work order of one prepared row (its 13 cells): `now` its date, `session_now` its entry date.
Row MakeInstallOrder(const std::vector<std::string>& cells, const OperatorInfo& who, std::string_view now,
                     std::string_view session_now);

// The customer a prepared row (its 13 cells, shown at grid row `row`) names, checked as a document's
// customer field is: the sold line's partner (KHID) while 客户名称 reads as it was listed
// (`listed_name`), else the one partner of exactly the typed name, or the name as typed with no partner
// when none has it. "" with the KHID cell settled, or the refusal naming the row (several partners of
// that name).
[[nodiscard]] std::string SettleInstallCustomer(DocumentService& documents, std::vector<std::string>& cells,
                                                const std::string& listed_name, int row);

// The check that goes first in the batch of the orders: it refuses with kLineTakenText when an order
// already carries one of their lines (another desk generated it since the list was read). "" when no
// order names a line.
std::string LinesStillPendingCheck(const RowSet& orders);

}  // namespace vz
