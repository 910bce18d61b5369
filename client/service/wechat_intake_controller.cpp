#include "client/service/wechat_intake_controller.h"

#include "common/json_object.h"
#include "common/text.h"

namespace vz {

std::string ReportQuery(std::string_view report_id) {
  const long long id = LeadingInteger(Trim(report_id));
  if (id <= 0) return {};
  return "select * from tctx where KID ='微信报单' and ID ='" + std::to_string(id) + "'";
}

std::string ReportText(std::string_view nr) {
  return "{" + std::string(nr) + "}";
}

std::string LabelText(const JsonObject& report, const WeChatLabel& label) {
  return std::string(label.prefix) + (report.HasMember(label.member) ? report.GetValue(label.member) : "");
}

std::string NoReportLeftPushFields() {
  JsonObject notice;
  notice.Init();
  notice.SetText("KID", "微信报单");
  notice.SetText("NR", "noweixin");
  return "type=pc&content=" + notice.ToJson();
}

}  // namespace vz
