// The work of the operators and rights window without its controls: the operators it lists, the rights
// catalogue as tick items (the fixed items and one group of action items per document kind), the ticks
// a staff member's rights text gives, the rights text the ticks make, and the saves: rights, and the
// login right withdrawn or granted. The built-in administrator (staff ID 1) is never changed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "client/data/data_service_controls.h"
#include "client/shell/permission.h"
#include "common/row.h"

namespace vz {

class DataService;
class TableGateway;

inline constexpr std::string_view kAdministratorRightsFixedText = "系统设定，权限不能更改！";
inline constexpr std::string_view kAdministratorLoginFixedText = "系统设定，不能设置权限！";
inline constexpr std::string_view kRightsSavedText = "数据保存成功，需要重新登录才有效！";
inline constexpr std::string_view kWithdrawLoginQuestion = "确定取消此员工的登录权限吗？";
// A rights save or a login change refused because another desk changed them meanwhile.
inline constexpr std::string_view kRightsMovedText =
    "此员工的权限已被其他操作员更改，请重新选择此员工后再保存！";
inline constexpr std::string_view kLoginMovedText = "此员工的登录权限已被其他操作员更改！";
// The view scope group: its three items exclude each other.
inline constexpr std::string_view kViewScopeCode = "900";

// One tick item of the rights tree, in catalogue order.
struct RightsItem {
  std::string code;
  std::string caption;
  int level = 0;  // 0 for a group, 1 under it, 2 under that
};

// The fixed items of the catalogue (without the document kinds), in catalogue order.
std::vector<RightsItem> FixedRightsItems();
// The items of a document kind (913 + its ID) and its seven actions (01..07), for a klb row.
std::vector<RightsItem> DocumentKindItems(const Row& kind);

// The tick of every item under the rights (a code granted as a whole item).
std::vector<bool> TicksOf(const std::vector<RightsItem>& items, std::string_view rights);
// "#0000=" + the default digit, "#code=digit" per item in order, then "#".
RightsText ComposeRightsText(bool default_granted, const std::vector<RightsItem>& items,
                             const std::vector<bool>& ticks);
// The positions an item's tick changes, with the state they get, when the operator sets it: a view
// scope item ticked clears its two siblings; any other item but the view scope group carries its
// state to the items below it; the view scope group changes nothing else.
std::vector<std::pair<int, bool>> TickChanges(const std::vector<RightsItem>& items, int position,
                                              bool ticked);

class RightsController {
 public:
  RightsController(DataService& data, TableGateway& gateway);

  // The staff row of the ID (whatever it is) when one is given, else every operator in use that is
  // not a system row.
  RowSet ListOperators(std::string_view only_staff_id);
  // Staff with rights or system rows, for the copy list.
  ComboFill CopySources();
  // Staff in use who may not log in yet (not system rows), to be granted the login.
  ComboFill LoginCandidates();
  // The fixed items and the items of every document kind in use; error holds the kind query's error
  // (the kinds are then left out).
  std::vector<RightsItem> Catalogue(std::string& error);
  // The rights text that counts for the staff member: the all-rights marker for ID 1, else QX.
  RightsText RightsOf(std::string_view staff_id);

  // "" when saved; the refusal for the administrator, or the error text. `shown` is the staff member's
  // rights as the window read them: another desk's change since refuses with kRightsMovedText.
  std::string SaveRights(std::string_view staff_id, const RightsText& rights, const RightsText& shown);
  // The login right taken away (the rights text stays); "" when done. Each change of the login right
  // is refused (kLoginMovedText) when another desk made it meanwhile, and by kRecordDeletedText when
  // the staff member was deleted.
  std::string WithdrawLogin(std::string_view staff_id);
  std::string GrantLogin(std::string_view staff_id);

  static bool IsAdministrator(std::string_view staff_id);

 private:
  std::string SetOperatorFlag(std::string_view staff_id, std::string_view flag);

  DataService& data_;
  TableGateway& gateway_;
};

}  // namespace vz
