// What the dispatch window "派单" does without its controls: the select of the orders awaiting repair
// (not yet dispatched, already dispatched, or any that match a keyword), and the batch that dispatches
// ticked orders to a store with an hourly "派单" reminder each until the store accepts them.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "client/documents/listed_rows.h"
#include "common/row.h"

namespace vz {

class PageState;

inline constexpr std::string_view kNoStoreChosenText = "您还没有选择门店信息！";
inline constexpr std::string_view kNoOrderTickedText = "您还没有选择需要派的工单！";
inline constexpr std::string_view kDispatchSearchHint = "搜索项：姓名，电话1，电话2，地址，品牌";
inline constexpr std::string_view kDispatchStoresCondition = " where XS <> '真'";
inline constexpr std::string_view kDispatchNoticePrefix = "【派单到】";
// Leads the numbers of the ticked orders another desk changed after the list was read.
inline constexpr std::string_view kDispatchLeftOutPrefix =
    "以下单据已被他人更改（接单、审核或不再待修），未派单：";

// The list's paging, kept between page requests and openings of the window for the whole run.
PageState& DispatchListPage();

// The orders awaiting repair: with a keyword that is not blank those whose name, telephones, address or
// brand hold it literally (dispatched or not), else the undispatched ones, or with `redispatch` the
// dispatched ones; in ID order, so that pages neither repeat nor skip an order.
std::string DispatchListQuery(std::string_view keyword, bool redispatch);
std::string DispatchQuestion(std::string_view store_name);

// A grid row's tick and the text of its ID cell.
using TickedRow = std::pair<bool, std::string>;
// The order IDs of the ticked rows whose ID cell reads a number above 0, in grid order.
std::vector<long long> TickedOrderIds(const std::vector<TickedRow>& rows);

// Per order, the update that dispatches it (the acceptor and acceptance date cleared) and the insert of
// its "派单" reminder, due at once and every hour after; the store's name is escaped.
std::vector<std::string> DispatchStatements(const std::vector<long long>& order_ids, long long store_id,
                                            std::string_view store_name, std::string_view now);

// Per listed order (as the list read it), the dispatch that goes only while the order is still in the
// state listed: waiting, not audited, dispatched to the store and accepted by the acceptor the list
// showed. An order another desk accepted, audited or moved on meanwhile keeps that and is left out.
std::vector<ListedRow> DispatchRows(const std::vector<Row>& listed, long long store_id,
                                    std::string_view store_name, std::string_view now);

}  // namespace vz
