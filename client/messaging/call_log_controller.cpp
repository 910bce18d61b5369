#include "client/messaging/call_log_controller.h"

#include <algorithm>

#include "client/data/data_service.h"
#include "client/documents/table_gateway.h"
#include "client/shell/desk_session.h"
#include "common/text.h"

namespace vz {

std::string CallDirectionText(std::string_view direction) {
  if (direction == "呼入" || direction == "拨出") return std::string(direction);
  const std::string trimmed = Trim(direction);
  if (trimmed.empty()) return {};
  const double number = LeadingNumber(trimmed);
  if (NumbersEqual(number, 1)) return "呼入";
  if (NumbersEqual(number, 2)) return "拨出";
  return {};
}

std::string CallLogSql(const DateTime& from, const DateTime& to, std::string_view number_part) {
  const std::string condition = "RQ>='" + FormatDateText(from, 0) + "' and RQ<='" + FormatDateText(to, 1) +
                                "' and LDHM like '%" + EscapeSqlLike(number_part) + "%'";
  // One row per customer whose fixed or mobile number the call's number is, and one without a customer
  // where none is. Joined on "GDDH or YDDH" in one go, the server re-plans the customer lookup for every
  // call and reads the whole customer table each time; as three selects each number is looked up by key.
  // A customer whose two numbers are the same is matched by the first select only. The calls without a
  // customer are found through joins too: as "not exists" the server reads both number indexes whole.
  // A call of a number that two customers share shows twice: their IDs order the two rows.
  const std::string columns =
      " select ldrz.*,khsj.MC,khsj.LXDZ,khsj.JDRQ,ldrz.ID as ldid,khsj.ID as khid from ldrz ";
  return columns + "join khsj on ldrz.LDHM = khsj.GDDH where " + condition + " union all" + columns +
         "join khsj on ldrz.LDHM = khsj.YDDH and not (ldrz.LDHM <=> khsj.GDDH) where " + condition +
         " union all select ldrz.*,null,null,null,ldrz.ID,null from ldrz "
         "left join khsj as g on ldrz.LDHM = g.GDDH "
         "left join khsj as y on ldrz.LDHM = y.YDDH where " +
         condition + " and g.ID is null and y.ID is null order by ldid desc,khid";
}

void CallLogController::Search(const DateTime& from, const DateTime& to, std::string_view number_part) {
  page_.SetPageSize(Session().main_values.list_page_size > 0 ? Session().main_values.list_page_size
                                                             : kDefaultPageSize);
  page_.SetSql(CallLogSql(from, to, number_part));
  page_.SetPage(0);
}

Pager CallLogController::Page(int page) {
  page_.SetPage(page);
  return Session().data_service().QueryPage(page_);
}

TickedDeletion CallLogController::Delete(const std::vector<TickedListRow>& ticked) {
  return DeleteTickedListRows(
      ticked, [](const std::string& condition) { return GetTableGateway().DeleteCallLogEntriesWhere(condition); },
      "删除【来电日志数据】电话号码为：", "0");
}

std::string CallLogController::RecordingFile(std::string_view call_id) {
  const long long id = LeadingInteger(call_id);
  if (id <= 0) return {};
  std::string condition = "ID= '" + std::to_string(id) + "'";
  std::string file = Session().data_service().LookupValue("ldrz", "LYWJ", condition);
  std::replace(file.begin(), file.end(), '\\', '/');
  return file;
}

}  // namespace vz
