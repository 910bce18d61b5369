/*
 * Turns the dispatch window's inputs into SQL text: a paged select over wxsj and, per order, the
 * statements that assign it to a store. Ticked grid rows become IDs, and DispatchRows then calls
 * DispatchStatements for one order at a time, adding the column values the list showed and a hold
 * on the store. Nothing here runs a statement; the callers do that. The page state is the one
 * thing kept between calls.
 */
#include "client/service/dispatch_controller.h"

#include "client/data/page_state.h"
#include "common/text.h"

namespace vz {

PageState& DispatchListPage() {
  // Built on the first call and shared by later callers, so a page request finds the select an
  // earlier search stored.
  static PageState page;
  return page;
}

std::string DispatchListQuery(std::string_view keyword, bool redispatch) {
  std::string condition = redispatch ? " and PDBMID > '0'" : " and PDBMID <= 0";
  if (!Trim(keyword).empty()) {
    const std::string k = EscapeSqlLike(keyword);
    // The parentheses matter: "and" binds tighter than "or", so without them a match on telephone,
    // address or brand would bypass the HHZT, KID and SH conditions.
    condition = " and (KHXM like '%" + k + "%' or GDDH like '%" + k + "%' or YDDH like '%" + k +
                "%' or LXDZ like '%" + k + "%' or DQPP like '%" + k + "%')";
  }
  return "select * from wxsj where HHZT ='待修' and KID ='1' and SH <>'3'" + condition + " order by ID";
}

std::string DispatchQuestion(std::string_view store_name) {
  return "确定要派单到门店：" + std::string(store_name) + " 吗？";
}

std::vector<long long> TickedOrderIds(const std::vector<TickedRow>& rows) {
  std::vector<long long> ids;
  for (const auto& [ticked, id_text] : rows) {
    const long long id = LeadingInteger(Trim(id_text));
    if (ticked && id > 0) ids.push_back(id);
  }
  return ids;
}

std::vector<std::string> DispatchStatements(const std::vector<long long>& order_ids, long long store_id,
                                            std::string_view store_name, std::string_view now) {
  std::vector<std::string> statements;
  const std::string store = std::to_string(store_id);
  const std::string at = EscapeSqlText(now);
  // Prefix and name are joined before escaping, so a quote in the name cannot end the literal:
  // 王's店 is stored through 王\'s店.
  const std::string notice = EscapeSqlText(std::string(kDispatchNoticePrefix) + std::string(store_name));
  for (long long id : order_ids) {
    const std::string order = std::to_string(id);
    statements.push_back("update wxsj set PDBMID ='" + store + "',PDRQ ='" + at +
                         "',JDYID ='',JDRQ ='0000-00-00' where ID = '" + order + "'");
    statements.push_back("insert into tctx (DJID,RQ,TXSZ,NR,TXRQ,KID,S1) values ('" + order + "','" + at +
                         "','按小时{1}','" + notice + "','" + at + "','派单','')");
  }
  return statements;
}

std::vector<ListedRow> DispatchRows(const std::vector<Row>& listed, long long store_id,
                                    std::string_view store_name, std::string_view now) {
  std::vector<ListedRow> rows;
  for (const Row& order : listed) {
    const long long id = order.GetID();
    ListedRow row;
    // An order with a blank BH is named by its ID.
    row.name = Trim(order.Get("BH")).empty() ? std::to_string(id) : order.Get("BH");
    row.table = "wxsj";
    row.id = id;
    for (const char* column : {"HHZT", "KID", "SH", "PDBMID", "JDYID", "PDRQ", "JDRQ"})
      row.shown.push_back({column, order.Get(column)});
    // The store the orders go to: one another desk deleted meanwhile would leave them waiting at none.
    if (store_id > 0)
      row.statements.push_back(
          ExistenceHoldStatement("mdxx", store_id, ReferenceGoneText("门店", store_name, store_id)));
    // A list of one ID keeps the order's update and reminder in its own row, so leaving the order
    // out drops both.
    for (std::string& statement : DispatchStatements({id}, store_id, store_name, now))
      row.statements.push_back(std::move(statement));
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace vz
