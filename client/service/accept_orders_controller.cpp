#include "client/service/accept_orders_controller.h"

#include "common/text.h"

namespace vz {

namespace {

std::string WaitingCondition(long long store_id) {
  return " where PDBMID='" + std::to_string(store_id) + "' and JDYID=''";
}

}  // namespace

long long OperatorStore(std::string_view store_id) {
  const long long id = LeadingInteger(Trim(store_id));
  return id > 0 ? id : 0;
}

std::string AcceptListQuery(long long store_id) {
  if (store_id <= 0) return {};
  return "select * from wxsj" + WaitingCondition(store_id) + " limit " + std::to_string(kAcceptListLimit);
}

std::string RemainingOrderQuery(long long store_id) {
  if (store_id <= 0) return {};
  return "select ID from wxsj" + WaitingCondition(store_id) + " limit 1";
}

std::vector<std::string> AcceptStatements(const std::vector<long long>& order_ids, long long store_id,
                                          std::string_view staff_id, std::string_view now) {
  std::vector<std::string> statements;
  const std::string staff = std::to_string(LeadingInteger(Trim(staff_id)));
  for (long long id : order_ids) {
    const std::string order = std::to_string(id);
    statements.push_back("update wxsj set MDID='" + std::to_string(store_id) + "',JDYID='" + staff +
                         "',JDRQ='" + EscapeSqlText(now) + "' where ID='" + order + "'");
    statements.push_back("delete from tctx where DJID ='" + order + "' AND KID ='派单'");
  }
  return statements;
}

}  // namespace vz
