/*
 * Turns a stored WeChat report into the fields of a new work order and builds the queries and
 * texts around it. A report's text gets its braces from ReportText, is filtered member by member
 * in ReportOrderFields, and then goes to the import together with the statements that take the
 * report row. Errors travel as returned text, where an empty string means success.
 */
#include "client/service/wechat_intake_controller.h"

#include <algorithm>
#include <utility>

#include "client/data/data_service.h"
#include "client/documents/save_batch.h"
#include "client/service/work_order_import.h"
#include "client/shell/desk_session.h"
#include "common/json_object.h"
#include "common/text.h"

namespace vz {

namespace {

// Allowed in addition to the members of kWeChatLabels. A member added here needs a caption below
// too, or ReportMemberCaption returns an empty text for it.
constexpr std::string_view kFurtherReportMembers[] = {"BXGZ", "YYRQ", "BH",   "RQ",
                                                      "HHZT", "FJRQ", "MDID", "YGID"};
// The captions of the members no label shows.
constexpr std::pair<std::string_view, std::string_view> kFurtherMemberCaptions[] = {
    {"BXGZ", "报修故障"}, {"YYRQ", "预约时间"}, {"BH", "单号"},   {"RQ", "接机日期"},
    {"HHZT", "工单状态"}, {"FJRQ", "发件时间"}, {"MDID", "门店"}, {"YGID", "业务员"}};

// Whether the member names a stored row of the table by its ID; "" or the failed look-up's error.
std::string NamesStoredRow(DataService& data, std::string_view table, std::string_view value, bool& found) {
  const std::string id = Trim(value);
  found = false;
  // Only a positive number written plainly goes on, so the select below is built from digits
  // alone. "8801x" or "08" differs from its number written back and counts as not found, without
  // an error.
  if (LeadingInteger(id) <= 0 || std::to_string(LeadingInteger(id)) != id) return {};
  const Row row = data.SelectRow("select ID from " + std::string(table) + " where ID='" + id + "'");
  found = row.GetID() == LeadingInteger(id);
  return data.GetLastError();
}

}  // namespace

bool IsReportMember(std::string_view name) {
  for (const WeChatLabel& label : kWeChatLabels)
    if (name == label.member) return true;
  return std::ranges::find(kFurtherReportMembers, name) != std::end(kFurtherReportMembers);
}

std::string OlderReportQuery(std::string_view report_id) {
  const long long id = LeadingInteger(Trim(report_id));
  // The comparison is 1 for older reports and 0 for the rest, so older ones sort first, the
  // highest ID leading. With reports 3, 7 and 9, showing 7 gives 3, and showing 3 gives 9. A lone
  // report gives itself.
  return "select * from tctx where KID ='微信报单' order by ID <'" + std::to_string(id) +
         "' desc, ID desc limit 0,1";
}

std::string ReportMemberCaption(std::string_view member) {
  for (const WeChatLabel& label : kWeChatLabels) {
    if (member != label.member) continue;
    std::string caption = Trim(label.prefix);
    // The colon is a full-width character of several bytes, so its whole length is cut. "    电话："
    // becomes "电话".
    if (caption.ends_with("：")) caption.resize(caption.size() - std::string_view("：").size());
    return caption;
  }
  for (const auto& [name, caption] : kFurtherMemberCaptions)
    if (member == name) return std::string(caption);
  return {};
}

std::string ReportText(std::string_view nr) {
  return "{" + std::string(nr) + "}";
}

std::string LabelText(const JsonObject& report, const WeChatLabel& label) {
  return std::string(label.prefix) + (report.HasMember(label.member) ? report.GetValue(label.member) : "");
}

std::string ReportOrderFields(std::string_view report_text, std::string& fields) {
  JsonObject report;
  if (!report.Parse(report_text) || report.GetValueType() != kJsonTypeObject)
    return std::string(kImportUnreadableText);
  DataService& data = Session().data_service();
  JsonObject kept;
  kept.Init();
  for (const std::string& name : report.GetMemberNames()) {
    if (!IsReportMember(name)) continue;
    const std::string value = report.GetValue(name);
    if (name == "MDID" || name == "YGID") {
      bool found = false;
      // A failed look-up ends the whole import, whereas a missing row only drops the member.
      if (std::string error = NamesStoredRow(data, name == "MDID" ? "mdxx" : "ygsj", value, found);
          !error.empty())
        return error;
      if (!found) continue;
    }
    kept.SetText(name, value);
  }
  fields = kept.ToJson();
  return {};
}

std::string ImportWeChatReport(std::string_view report_text, std::string_view report_id) {
  std::string fields;
  if (std::string error = ReportOrderFields(report_text, fields); !error.empty()) return error;
  // The report goes with the order's save (TakeReportStatements), not by the import's message ID.
  return ImportWorkOrderFromMessage(fields, "", TakeReportStatements(report_id));
}

std::string NoReportLeftPushFields() {
  JsonObject notice;
  notice.Init();
  notice.SetText("KID", "微信报单");
  notice.SetText("NR", "noweixin");
  return "type=pc&content=" + notice.ToJson();
}

}  // namespace vz
