// The queries and saves of the batch operations window "批量操作": the list of work orders waiting for
// or under repair with its filters, the dispatch of ticked orders to one technician in one batch, and
// the deletion of ticked orders that have no part lines and are not audited.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "client/data/page_state.h"
#include "common/pager.h"
#include "common/row.h"

namespace vz {

class DataService;

inline constexpr std::string_view kDispatchOnlyWaitingText = "工单状态为[待修]才能派工。";
inline constexpr std::string_view kChooseTechnicianText = "请选择维修员工！";
inline constexpr std::string_view kDispatchQuestionText = "被选择项目进行派工操作，是否继续？";
inline constexpr std::string_view kChooseOrdersText = "请选择工单信息！";
inline constexpr std::string_view kDeleteOrdersQuestionText =
    "是否确认删除数据？\r\n\r\n有配件信息或已审核单据将不能删除！";
inline constexpr std::string_view kDeleteOrdersRight = "913103";
// Lead the numbers of the ticked orders another desk changed after the list was read.
inline constexpr std::string_view kDispatchLeftOutText = "以下单据已被他人更改（派工、完工或审核），未派工：";
inline constexpr std::string_view kBatchDeleteLeftOutText =
    "以下单据已被他人更改（已有配件信息或已审核），未删除：";
// The company setting that keeps dates typed into order forms from being changed by hand.
inline constexpr std::string_view kFixedDateSetting = "9997_05";

// The seven filter texts as the combos show them (empty matches everything) and the chosen status item:
// 0 "待修", 1 "在修", anything else both.
struct BatchOrderFilter {
  int status_item = 0;
  std::string brand, technician, warranty, category, source, document_type, service_type;
};

// The list's condition, every typed text matched literally.
std::string BatchOrderCondition(const BatchOrderFilter& filter);

// The technicians the dispatch list offers: those not hidden who repair, only the store's own (and those
// of no store) when the operator may not see every store's staff, as the order editor's list.
std::string DispatchTechniciansCondition(bool own_store_only, std::string_view store_id);

struct DispatchTechnician {
  std::string id;    // ygsj ID
  std::string name;  // ygsj MC
};

// The dispatch statements of the orders, in order: their technician rows replaced by one row of the
// technician dated `row_date`, their state "在修" and their dispatch date as typed.
std::vector<std::string> DispatchStatements(const std::vector<std::string>& order_ids,
                                            const DispatchTechnician& technician, std::string_view typed_date,
                                            std::string_view row_date);

// The date of a typed dispatch date ("2024-05-01 08:00" gives "2024-05-01") with the workstation's clock
// time: the technician row's RQ.
std::string DispatchRowDate(std::string_view typed_date);

enum class DeleteOutcome {
  kDeleted,
  kSkipped,  // it has part lines, is audited or is no work order
  kLeftOut,  // it got part lines or an audit from another desk while its delete was on the way
  kFailed,   // the server refused; the message says why
};

// What a dispatch did: `error` the server's error (nothing dispatched); else how many orders were
// dispatched and the message naming the orders left out ("" when none was).
struct DispatchOutcome {
  std::string error;
  int dispatched = 0;
  std::string left_out;
};

class BatchOperationsController {
 public:
  explicit BatchOperationsController(DataService& data) : data_(data) {}

  // The first page of the filtered list; its error is the data service's last error.
  Pager Search(const BatchOrderFilter& filter, int page_size);
  Pager LoadPage(int page);
  // True when the setting 9997_05 is "真": the dispatch date then takes no typed keys.
  bool DispatchDateIsFixed();
  // Sends the dispatch of the orders as one batch. Each listed order is dispatched only while its state,
  // finish date, auditor and technicians are still the ones listed: another desk's dispatch, completion or
  // audit stays, and that order is left out.
  DispatchOutcome Dispatch(const std::vector<std::string>& order_ids, const DispatchTechnician& technician,
                           std::string_view typed_date);
  // Deletes one order with its technician and service-item rows in one batch and logs it; the message
  // is the server's error of a failed deletion, or the order's number when it was left out.
  DeleteOutcome DeleteOrder(std::string_view order_id, std::string& message);

 private:
  // Reads the technician rows (ID, YGID, WXYTC, WXYQTTC) of the orders into listed_technicians_.
  void ReadTechnicians(const std::vector<long long>& orders);

  DataService& data_;
  PageState page_;
  std::map<long long, Row> listed_;  // the rows of the pages shown, by ID
  // The technician rows of each listed order as the list read them: what a dispatch replaces.
  std::map<long long, RowSet> listed_technicians_;
};

}  // namespace vz
