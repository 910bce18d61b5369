#include "client/workorders/batch_operations_controller.h"

#include "client/data/data_service.h"
#include "client/documents/customer_fields.h"
#include "client/documents/listed_rows.h"
#include "client/documents/save_batch.h"
#include "client/documents/unaudit_delete.h"
#include "client/shell/date_texts.h"
#include "client/shell/desk_session.h"
#include "client/shell/operation_log.h"
#include "common/text.h"

namespace vz {
namespace {

std::string Like(std::string_view column, std::string_view typed) {
  return std::string(column) + " like '%" + EscapeSqlLike(typed) + "%'";
}

// An order ID from the grid, spliced as the number it is.
std::string IdText(std::string_view id) {
  return std::to_string(LeadingInteger(id));
}

}  // namespace

std::string BatchOrderCondition(const BatchOrderFilter& filter) {
  std::string condition = Like("DQPP", filter.brand) + " and " + Like("WXYXM", filter.technician) + " and " +
                          Like("BX", filter.warranty) + " and " + Like("DQLB", filter.category) + " and " +
                          Like("XXLY", filter.source) + " and " + Like("DJLX", filter.document_type) +
                          " and " + Like("FWLX", filter.service_type) + " and KID = '1'";
  if (filter.status_item == 0) return condition + " and HHZT = '待修'";
  if (filter.status_item == 1) return condition + " and HHZT = '在修'";
  return condition + " and (HHZT = '待修' or HHZT = '在修')";
}

std::string DispatchRowDate(std::string_view typed_date) {
  const std::string typed = Trim(typed_date);
  const std::string day = typed.substr(0, typed.find(' '));
  // The typed day at the time of day of one reading of the clock the company stamps with.
  const DateTime now = GetSessionDateTime();
  if (const std::optional<DateTime> date = ParseDateTime(day))
    return FormatDateText(DateTime{date->year, date->month, date->day, now.hour, now.minute, 0}, 3);
  return FormatDateText(now, 3);
}

std::string DispatchTechniciansCondition(bool own_store_only, std::string_view store_id) {
  std::string condition = "XS <>'真' and QXZID ='真'";
  if (const long long store = LeadingInteger(store_id); own_store_only && store > 0)
    condition += StoreOrSharedCondition("MDID", store);
  return condition;
}

std::vector<std::string> DispatchStatements(const std::vector<std::string>& order_ids,
                                            const DispatchTechnician& technician, std::string_view typed_date,
                                            std::string_view row_date) {
  const std::string staff_id = EscapeSqlText(technician.id);
  std::vector<std::string> statements;
  for (const std::string& order : order_ids) {
    const std::string id = IdText(order);
    statements.push_back("DELETE  FROM wxyg where DJID='" + id + "'");
    // WXYXM and WXYID hold blank-separated lists of technicians; this is a list of one.
    statements.push_back("update wxsj set HHZT='在修',PGRQ='" + EscapeSqlText(typed_date) + "',WXYXM='" +
                         EscapeSqlText(technician.name) + " ',WXYID='" + staff_id + " ' where ID ='" + id +
                         "'");
    statements.push_back("insert into wxyg (YGID,DJID,WXYTC,WXYQTTC,RQ) values ('" + staff_id + "','" + id +
                         "','','','" + EscapeSqlText(row_date) + "');");
  }
  return statements;
}

Pager BatchOperationsController::Search(const BatchOrderFilter& filter, int page_size) {
  page_.SetPageSize(page_size);
  page_.SetSql("select * from wxsj where " + BatchOrderCondition(filter) + " order by ID");
  return LoadPage(0);
}

Pager BatchOperationsController::LoadPage(int page) {
  page_.SetPage(page);
  Pager found = data_.QueryPage(page_);
  const RowSet rows = found.GetRows();
  std::vector<long long> orders;
  for (int i = 1; i <= rows.GetCount(); ++i) {
    const Row row = rows.GetItem(i);
    listed_[LeadingInteger(row.Get("ID"))] = row;
    orders.push_back(LeadingInteger(row.Get("ID")));
  }
  ReadTechnicians(orders);
  return found;
}

void BatchOperationsController::ReadTechnicians(const std::vector<long long>& orders) {
  if (orders.empty()) return;
  std::string ids;
  for (long long order : orders) ids += (ids.empty() ? "'" : ",'") + std::to_string(order) + "'";
  const RowSet found =
      data_.SelectRows("select ID,DJID,YGID,WXYTC,WXYQTTC from wxyg where DJID in (" + ids + ")");
  // Without an answer the orders keep no technicians read with the list (a dispatch reads them then).
  if (!data_.GetLastError().empty()) {
    for (long long order : orders) listed_technicians_.erase(order);
    return;
  }
  for (long long order : orders) listed_technicians_[order] = RowSet();
  for (int i = 1; i <= found.GetCount(); ++i) {
    const Row row = found.GetItem(i);
    listed_technicians_[LeadingInteger(row.Get("DJID"))].Append(row);
  }
}

bool BatchOperationsController::DispatchDateIsFixed() {
  std::string condition = "BH = '" + std::string(kFixedDateSetting) + "'";
  return data_.LookupValue("sysinfo", "SZ", condition) == "真";
}

DispatchOutcome BatchOperationsController::Dispatch(const std::vector<std::string>& order_ids,
                                                    const DispatchTechnician& technician,
                                                    std::string_view typed_date) {
  const std::string row_date = DispatchRowDate(typed_date);
  std::vector<ListedRow> rows;
  for (const std::string& order : order_ids) {
    const long long id = LeadingInteger(order);
    const auto found = listed_.find(id);
    // An order this list never read is held as it reads now.
    const Row listed = found == listed_.end()
                           ? data_.SelectRow("select * from wxsj where ID = '" + std::to_string(id) + "'")
                           : found->second;
    ListedRow row;
    row.name = Trim(listed.Get("BH")).empty() ? std::to_string(id) : listed.Get("BH");
    row.table = "wxsj";
    row.id = id;
    if (listed.GetID() > 0) {
      row.shown = {{"HHZT", listed.Get("HHZT")}, {"WGRQ", listed.Get("WGRQ")},
                   {"SHYG", listed.Get("SHYG")}, {"WXYID", listed.Get("WXYID")},
                   {"PGRQ", listed.Get("PGRQ")}, {"WXYXM", listed.Get("WXYXM")}};
    }
    // The technician rows it replaces, as the list read them (an order the list never read, or whose
    // rows it could not read, as they read now): another desk's technician or commission change since
    // leaves the order out.
    const std::string order_id = std::to_string(id);
    RowSet technicians;
    if (const auto listed_rows = listed_technicians_.find(id); listed_rows != listed_technicians_.end()) {
      technicians = listed_rows->second;
    } else {
      technicians =
          data_.SelectRows("select ID,YGID,WXYTC,WXYQTTC from wxyg where DJID = '" + order_id + "'");
      if (std::string error = data_.GetLastError(); !error.empty()) return DispatchOutcome{.error = error};
    }
    row.statements = HoldRowsAsRead("wxyg", technicians, {"YGID", "WXYTC", "WXYQTTC"},
                                    "DJID = '" + order_id + "'", ListedRowMessage(row.name));
    // The technician the orders go to: one another desk deleted meanwhile would be named by none.
    const long long staff = LeadingInteger(technician.id);
    if (staff > 0)
      row.statements.push_back(
          ExistenceHoldStatement("ygsj", staff, ReferenceGoneText("员工", technician.name, staff)));
    for (std::string& statement : DispatchStatements({order}, technician, typed_date, row_date))
      row.statements.push_back(std::move(statement));
    rows.push_back(std::move(row));
  }
  DispatchOutcome outcome;
  QueryRunner runner(Session().data_client());
  const ListedOutcome sent = SendListedTogether(runner, rows);
  outcome.error = sent.error;
  if (!outcome.error.empty()) return outcome;
  outcome.dispatched = static_cast<int>(sent.done.size());
  // The list shows these orders as this dispatch left them, so a second dispatch of them holds that.
  std::vector<long long> done;
  for (std::size_t index : sent.done) {
    Row& listed = listed_[LeadingInteger(order_ids[index])];
    listed.Set("HHZT", "在修");
    listed.Set("WXYID", technician.id + " ");
    listed.Set("PGRQ", std::string(typed_date));
    listed.Set("WXYXM", technician.name + " ");
    done.push_back(LeadingInteger(order_ids[index]));
  }
  // The technician rows this dispatch wrote (their IDs are the server's).
  ReadTechnicians(done);
  outcome.left_out = LeftOutText(kDispatchLeftOutText, rows, sent.left_out);
  return outcome;
}

DeleteOutcome BatchOperationsController::DeleteOrder(std::string_view order_id, std::string& message) {
  message.clear();
  const std::string id = IdText(order_id);
  // Part lines of its own (DJID) or issued to it (GDID): either keeps the order, or its lines would
  // be left behind with the stock they moved.
  std::string with_parts = "GDID='" + id + "' or DJID='" + id + "'";
  if (LeadingNumber(data_.LookupValue("wxmx", "ID", with_parts)) != 0) return DeleteOutcome::kSkipped;
  std::string open_order = "ID='" + id + "' and SHYG = '' and KID = '1'";
  if (LeadingNumber(data_.LookupValue("wxsj", "ID", open_order)) <= kNumberTolerance) {
    return DeleteOutcome::kSkipped;
  }
  std::string by_id = "ID='" + id + "'";
  const std::string number = data_.LookupValue("wxsj", "BH", by_id);
  // The checks above are read before the batch; the batch holds them, so an order that got part lines
  // or an audit from another desk since is left out.
  ListedRow row;
  row.name = Trim(number).empty() ? id : number;
  row.table = "wxsj";
  row.id = LeadingInteger(id);
  row.shown = {{"SHYG", ""}, {"KID", "1"}};
  row.refusals = {"select 1 from wxmx where GDID='" + id + "' or DJID='" + id + "'"};
  row.statements = DocumentDependentStatements(id);
  for (const char* start :
       {"delete from wxsj where ID ='", "delete from wxyg where DJID ='", "delete from wxfwxm where DJID ='"})
    row.statements.push_back(start + id + "'");
  QueryRunner runner(Session().data_client());
  const ListedOutcome sent = SendListedEach(runner, {row});
  if (!sent.left_out.empty()) {
    message = row.name;
    return DeleteOutcome::kLeftOut;
  }
  message = sent.error;
  if (!message.empty()) return DeleteOutcome::kFailed;
  // The deletion stands whether or not its log row could be written.
  (void)WriteOperationLog("批量删除单据：单号{" + number + "}", id);
  return DeleteOutcome::kDeleted;
}

}  // namespace vz
