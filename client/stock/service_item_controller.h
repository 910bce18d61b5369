// The service items (fwxm) behind "服务项目" and its editor "服务项目编辑": the list's search by code and
// name with out-of-use items hidden unless asked, the soft delete that marks an item out of use, and
// loading and saving one item with the editor's own checks (a name, a code no other item has).
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "client/stock/catalog_pattern.h"
#include "common/pager.h"
#include "common/row.h"

namespace vz {

class DataService;
class TableGateway;

// The item the editor opens ("" for a new one); the picker's "新增" sets it too.
inline constexpr std::string_view kServiceItemEditIdParam = "g_serviceItemEditIdParam";
inline constexpr std::string_view kServiceItemEditWindow = "服务项目编辑";
inline constexpr std::string_view kServiceItemNameRequiredText = "名称信息不能空！";
inline constexpr std::string_view kServiceItemCodeTakenText = "编号不能重复，请修改！";
// The editor's amounts, each with the caption its refusal names.
inline constexpr std::pair<std::string_view, std::string_view> kServiceItemAmounts[] = {{"JE", "服务费用"},
                                                                                        {"FWTC", "员工提成"}};

CatalogColumnSet ServiceItemColumns();

class ServiceItemController {
 public:
  ServiceItemController(DataService& service, TableGateway& gateway, int page_size);

  // The list's statement for the typed code and name (both matched literally).
  void Search(std::string_view code, std::string_view name, bool with_out_of_use);
  Pager LoadPage(int page);
  const PageState& page_state() const { return pages_.state(); }
  // Marks the item out of use; the error text, "" when done.
  std::string SoftDelete(std::string_view id);

 private:
  DataService& service_;
  TableGateway& gateway_;
  CatalogPages pages_;
};

// The stored item for an ID above 0, else a new Row with its proposed code.
Row StartServiceItem(TableGateway& gateway, std::string_view id);
// The checks, then the insert (ID not above 0), or the write of what differs from `shown` with the stored
// item re-read into both; "" on success, else the message to show.
std::string SaveServiceItem(TableGateway& gateway, Row& record, Row& shown);
// The item as the list shows it, with its brand and category names; ID 0 when not found.
Row ReadServiceItemForList(DataService& service, long long id);

}  // namespace vz
