#include "common/reversal_refusal.h"

#include "common/part_line_rule.h"
#include "common/text.h"

namespace vz {
namespace {

// An id or kind of the head as the number it begins with: nothing else of a stored text reaches a
// statement.
std::string NumberText(const std::string& text) {
  return std::to_string(LeadingInteger(Trim(text)));
}

}  // namespace

std::optional<std::string> ReversalRefusal(const Row& head, ReversalAsked asked, const FirstRowReader& read) {
  const bool deleting = asked == ReversalAsked::kDelete;
  // What left with a shipment comes back only through a document that receives it: a delete would count
  // the shipped pieces back into stock.
  if (deleting) {
    const std::optional<Row> freight =
        read("select FJPH," + FreightFactSql("wxsj", "HFJG") + " as " + std::string(kFreightStateAlias) +
             " from wxsj where ID ='" + NumberText(head.Get("ID")) + "' limit 1");
    if (!freight) return std::nullopt;
    if (OrderShipped(*freight)) return ShippedOrderDeleteText(freight->Get("FJPH"));
  }
  if (const std::string settlement = Trim(head.Get("JSBH")); !settlement.empty()) {
    const std::optional<Row> settling =
        read("select ID,BH from wxsj where ID ='" + NumberText(settlement) + "' limit 1");
    if (!settling) return std::nullopt;
    if (deleting)
      return "此单是由厂家结算单审核，不能直接删除此单，需先删除厂家结算单(" + settling->Get("BH") + ")！";
    return "此单是由厂家结算单审核，不能直接反审核此单，需反审核厂家结算单(" + settling->Get("BH") + ")！";
  }
  // A money line of another kind that settles this document: its own kind's lines are the document's.
  const std::optional<Row> later =
      read("SELECT sfkmx.ID,wxsj.BH FROM wxsj JOIN sfkmx ON wxsj.id=sfkmx.djid where sfkmx.SFKDID ='" +
           NumberText(head.Get("ID")) + "' and sfkmx.KID <>'" + NumberText(head.Get("KID")) + "' limit 0,1");
  if (!later) return std::nullopt;
  if (later->GetID() > 0) return "此记录已被【" + later->Get("BH") + "】跟进结算操作，不能删除或反审核！";
  if (head.Get("SH") != "3" || LeadingInteger(head.Get("JSID")) <= 0) return std::string();
  const std::optional<Row> wage =
      read("select JSLX,YF from gzmx where DJID ='" + NumberText(head.Get("JSID")) + "' limit 1");
  if (!wage) return std::nullopt;
  if (wage->Get("JSLX") != "SHRQ") return std::string();
  const std::string refusal =
      "此单员工工资已结算过，需要先删除 单号【" + wage->Get("YF") + "】的工资单才能取消审核！";
  // A delete un-audits first; it says so.
  return deleting ? "反审核失败！\r\n\r\n   " + refusal : refusal;
}

}  // namespace vz
