// What the WeChat intake window "微信接单" does without its controls: the report rows an outside service
// writes into tctx (KID "微信报单", NR the members of one JSON object without its braces), the labels
// that show a report, and the notice that tells every desk no report is left.
#pragma once

#include <string>
#include <string_view>

#include "client/shell/service_order_params.h"  // ReportQuery, kReportTakenText

namespace vz {

class JsonObject;

inline constexpr std::string_view kNoWeChatReportText = "没有查找到数据，可能此单已接收或删除。";
inline constexpr std::string_view kContinueIntakeQuestion = "还有未接的微信报单信息，是否继续接单？";
inline constexpr std::string_view kDeleteReportQuestion = "您确定要删除此微信报单吗？";
inline constexpr std::string_view kNewestReportQuery =
    "select * from tctx where KID ='微信报单' order by ID desc limit 0,1";

struct WeChatLabel {
  const char* name;    // the label control
  const char* prefix;  // shown before the member's value
  const char* member;  // a work-order head field
};
inline constexpr WeChatLabel kWeChatLabels[] = {
    {"标签1", "客户名称：", "KHXM"}, {"标签2", "    电话：", "GDDH"}, {"标签3", "   电话2：", "YDDH"},
    {"标签4", "联系地址：", "LXDZ"}, {"标签5", "    保修：", "BX"},   {"标签6", "单据类型：", "DJLX"},
    {"标签7", "电器类别：", "DQLB"}, {"标签8", "电器品牌：", "DQPP"}, {"标签9", "电器型号：", "DQXH"},
};

// A report the database could not hold as it came: the operator may mend it in the work-order editor.
inline constexpr std::string_view kMendInEditorQuestion = "是否转到维修安装工单中修改后再接单？";
// 下一条 with no other report than the one shown.
inline constexpr std::string_view kNoOtherReportText = "没有其它未接的微信报单。";

// The members of a report that may go into its order: those the labels show, the fault (BXGZ), the
// appointment (YYRQ) and the fixed fields an outside service may preset (BH, RQ, HHZT, FJRQ, MDID, YGID).
bool IsReportMember(std::string_view name);

// The report shown after the one of that ID when the operator sets it aside: the next older one, after
// the oldest the newest again.
std::string OlderReportQuery(std::string_view report_id);
// A report's NR as the JSON object the import takes.
std::string ReportText(std::string_view nr);
// The label's prefix and the member's value; a member the report lacks shows nothing after the prefix.
std::string LabelText(const JsonObject& report, const WeChatLabel& label);
// The members of the report its order takes, as a JSON object: only its allowed members, an MDID or
// YGID naming no stored store or staff left out (the order keeps the operator's). "" or the text to show.
std::string ReportOrderFields(std::string_view report_text, std::string& fields);
// Imports the report as a new order for the session's operator with ReportOrderFields; the save refuses
// with kReportTakenText when the report row is gone by then (imported or deleted at another desk). ""
// once saved, else the text to show (a value the database cannot hold names its field).
std::string ImportWeChatReport(std::string_view report_text, std::string_view report_id);
// The caption of a report member as the intake window and the work-order head name it; "" for none.
std::string ReportMemberCaption(std::string_view member);
// The tuisong fields that tell every logged-in PC desk of the company that no report is left.
std::string NoReportLeftPushFields();

}  // namespace vz
