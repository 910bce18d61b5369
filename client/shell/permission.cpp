/*
 * Decides whether an operator may do something by turning the action into permission codes and
 * testing them against a rights text. ActionRights names the codes, MayDo requires every one of
 * them through CheckPermission, and MayDoOnKinds and MayDoOnRecordKinds repeat this for the
 * document kinds involved. An action without codes is refused, while a list without usable kinds
 * or records is granted, as nothing in it needs a right. The rights are those of the session's
 * current staff row unless CheckPermission is handed a text.
 */
#include "client/shell/permission.h"

#include <algorithm>
#include <array>

#include "client/data/data_client.h"
#include "client/data/data_service.h"
#include "client/shell/desk_session.h"
#include "client/shell/message_window.h"
#include "common/text.h"

namespace vz {

RightsText RightsOf(const Row& staff) {
  return RightsOfStaff(staff.GetID(), staff.Get("QX"));
}

bool CheckPermission(std::string_view code, bool show_message, std::optional<std::string_view> rights) {
  // A handed text replaces the operator's rights even when it is empty. Without one and without a
  // session, an empty text is tested. `own` has to outlive the view taken of it below.
  const RightsText own =
      rights ? RightsText() : (HasSession() ? RightsOf(Session().current_staff) : RightsText());
  const std::string_view text = rights ? *rights : std::string_view(own);
  const bool granted = RightsGrant(code, text);
  // The administrator's few refusals are scopes, not forbidden modules: they are never announced.
  if (!granted && show_message && text != kAllRightsMarker)
    ShowMessageBox(QString::fromUtf8(kNoPermissionText.data(), qsizetype(kNoPermissionText.size())));
  return granted;
}

// The code is "913", the kind's number and, for anything but opening, "0" and the action's number:
// kind "36" gives "91336" for opening. An ID that is empty or not above zero counts as kind 0.
PermissionCode KindRight(std::string_view kind_id, KindAction action) {
  const long long kind = LeadingInteger(kind_id);
  PermissionCode code = "913" + std::to_string(kind > 0 ? kind : 0);
  if (action != KindAction::kOpen) code += "0" + std::to_string(static_cast<int>(action));
  return code;
}

std::vector<PermissionCode> ActionRights(Action action, std::string_view kind_id) {
  // A document action needs two codes, the right to open the kind and the right for the action
  // itself, so losing the first also blocks the second.
  const auto kind = [kind_id](KindAction kind_action) {
    return std::vector<PermissionCode>{KindRight(kind_id), KindRight(kind_id, kind_action)};
  };
  // The work-order actions use kind 1 whatever kind_id says, and ask for the action's code without
  // the opening one.
  constexpr std::string_view kWorkOrders = "1";
  switch (action) {
    case Action::kNewDocument:
    case Action::kReverseDocument:
      return kind(KindAction::kNew);
    case Action::kSaveDocument:
      return kind(KindAction::kEdit);
    case Action::kExportDocument:
      return kind(KindAction::kExport);
    case Action::kPrintDocument:
      return kind(KindAction::kPrint);
    case Action::kDesignPrint:
      return kind(KindAction::kDesign);
    case Action::kNewWorkOrder:
    case Action::kWriteOffPartLine:
      return {KindRight(kWorkOrders, KindAction::kNew)};
    case Action::kEditWorkOrder:
      return {KindRight(kWorkOrders, KindAction::kEdit)};
    case Action::kPrintWorkOrder:
      return {KindRight(kWorkOrders, KindAction::kPrint)};
    case Action::kExportWorkOrders:
      return {KindRight(kWorkOrders, KindAction::kExport)};
    case Action::kDesignWorkOrderPrint:
      return {KindRight(kWorkOrders, KindAction::kDesign)};
    case Action::kChangeOrderParts:
      // Changing parts takes the work-order edit right and a code of its own; either one missing
      // refuses it.
      return {KindRight(kWorkOrders, KindAction::kEdit), "21012"};
    case Action::kEditParts:
      return {"5171"};
    case Action::kEditPartners:
      return {"5181"};
    case Action::kEditManufacturers:
      return {"5182"};
    case Action::kEditServiceItems:
      return {"5153"};
    case Action::kEditAccounts:
      return {"5211"};
    case Action::kEditStaff:
      return {"5101"};
    case Action::kAddContactCard:
      return {"2202"};
    case Action::kEditContactCard:
      return {"2203"};
    case Action::kDeleteContactCard:
      return {"2204"};
    case Action::kRecordFollowUpVisit:
      return {"2131"};
    case Action::kRecordComplaint:
      // Only kind 36 has its own code here; any other kind_id, an empty one included, falls to
      // "2141".
      return {LeadingInteger(kind_id) == 36 ? "2151" : "2141"};
    case Action::kRecordSalesInstall:
      return {"2182"};
    case Action::kEditFollowUpQuestions:
      return {"5152"};
    case Action::kManageStaffMessages:
      return {"6102"};
    case Action::kAddRepairArticle:
      return {"610301"};
    case Action::kEditRepairArticle:
      return {"610302"};
    case Action::kDeleteRepairArticle:
      return {"610303"};
    case Action::kAcceptOrders:
      return {"2109"};
    case Action::kDispatchOrders:
      return {"21016"};
    case Action::kSendSms:
      return {"7002"};
    case Action::kEditCloudSmsAccount:
      // The same code as kEditSettings, so granting either action grants both. kSetAttendanceRules
      // and kImportData share "1141" in the same way.
      return {"1121"};
    case Action::kAuditWorkOrders:
      return {KindRight(kWorkOrders, KindAction::kAudit)};
    case Action::kDeleteWorkOrders:
      return {KindRight(kWorkOrders, KindAction::kDelete)};
    case Action::kAssignTechnicians:
      return {"21010"};
    case Action::kNewStaff:
      // The staff changes from here to kPrintStaff ask for "5101", the code of kEditStaff,
      // together with their own.
      return {"5101", "5102"};
    case Action::kChangeStaff:
      return {"5101", "5104"};
    case Action::kDeleteStaff:
      return {"5101", "5105"};
    case Action::kExportStaff:
      return {"5101", "5106"};
    case Action::kPrintStaff:
      return {"5101", "5107"};
    case Action::kDeleteDocument:
      return kind(KindAction::kDelete);
    case Action::kEditStores:
      return {"5201"};
    case Action::kEditWarehouses:
      return {"5141"};
    case Action::kEditBrands:
      return {"5222"};
    case Action::kEditApplianceKinds:
      return {"5131"};
    case Action::kEditApplianceModels:
      return {"5161"};
    case Action::kEditDictionary:
      return {"5121"};
    case Action::kEditBankAccounts:
      return {"5191"};
    case Action::kEditIncomeCategories:
      return {"5221"};
    case Action::kEditOpeningBalances:
      return {"5224"};
    case Action::kEditRepairItems:
      return {"5151"};
    case Action::kEditRights:
      return {"5111"};
    case Action::kEditSettings:
      return {"1121"};
    case Action::kEditCommissionSchemes:
      return {"1151"};
    case Action::kEditRewardsPenalties:
      return {"4102"};
    case Action::kSettleWages:
      return {"4101"};
    case Action::kTakeStock:
      return {"4181"};
    case Action::kClockIn:
      return {"3101"};
    case Action::kKeepAttendance:
      return {"3111"};
    case Action::kSetAttendanceRules:
      return {"1141"};
    case Action::kSetInformantLimits:
      return {"4129"};
    case Action::kSetTechnicianLimits:
      return {"4130"};
    case Action::kAdjustColumns:
      return {"5223"};
    case Action::kImportData:
      return {"1141"};
    case Action::kPurgeOperationLog:
      return {"1171"};
    case Action::kRebuildSystem:
      return {"1131"};
    case Action::kManageFreight:
      return {"4232"};
  }
  // Reached only by a value without a case above; the empty list makes MayDo refuse it.
  return {};
}

bool MayDo(Action action, std::string_view kind_id, bool show_message) {
  const std::vector<PermissionCode> rights = ActionRights(action, kind_id);
  // Without this check the loop below would run over nothing and grant the action.
  if (rights.empty()) return false;
  // Stops at the first missing right, so the operator sees at most one message.
  for (const PermissionCode& right : rights)
    if (!CheckPermission(right, show_message)) return false;
  return true;
}

bool MayDoOnKinds(Action action, const std::vector<std::string>& kind_ids, bool show_message) {
  std::vector<long long> asked;
  for (const std::string& id : kind_ids) {
    const long long kind = LeadingInteger(id);
    // Kinds are compared as numbers and asked once each, so {"3", "3", "0"} asks for kind 3 alone.
    // IDs not above zero are skipped, not refused.
    if (kind <= 0 || std::find(asked.begin(), asked.end(), kind) != asked.end()) continue;
    asked.push_back(kind);
    if (!MayDo(action, std::to_string(kind), show_message)) return false;
  }
  return true;
}

bool MayDoOnRecordKinds(Action action, std::string_view table, const std::vector<long long>& ids,
                        bool show_message) {
  std::string listed;
  // IDs not above zero are left out: {5, 0, 7} gives "5,7".
  for (const long long id : ids)
    if (id > 0) listed += (listed.empty() ? "" : ",") + std::to_string(id);
  // With no ID left the statement would end in "in ()", which is not valid SQL, so the answer is
  // given before the query.
  if (listed.empty()) return true;
  const RowSet rows = Session().data_service().SelectRows("select distinct KID from " + std::string(table) +
                                                          " where ID in (" + listed + ")");
  // Checked before the rows are used: a failed query that brought no rows would look like a list
  // without kinds, which MayDoOnKinds grants.
  if (const std::string error = Session().data_client().GetLastError(); !error.empty()) {
    if (show_message) ShowMessageBox(QString::fromStdString(error));
    return false;
  }
  std::vector<std::string> kinds;
  // Rows are numbered from 1, so the last index is the count itself.
  for (int i = 1; i <= rows.GetCount(); ++i) kinds.push_back(rows.GetItem(i).Get("KID"));
  return MayDoOnKinds(action, kinds, show_message);
}

// Tries the right to the whole chart first, then the narrower right for the account's branch, each
// without a message, so an operator holding only the narrower one is not told of a lack that
// doesn't matter.
bool MayEditAccount(std::string_view account_code, bool show_message) {
  if (MayDo(Action::kEditAccounts, {}, false)) return true;
  const auto under = [account_code](std::string_view branch) { return account_code.starts_with(branch); };
  // Branches go by the leading digits: "100201" is under "1002" and can be edited with the bank
  // account right. A code under none of the four branches, or an empty one, depends on the chart's
  // right alone.
  if ((under("1001") || under("1002")) && MayDo(Action::kEditBankAccounts, {}, false)) return true;
  if ((under("6051") || under("6402")) && MayDo(Action::kEditIncomeCategories, {}, false)) return true;
  // Asked again with the message: the chart's right is the one an operator is told he lacks.
  return show_message ? MayDo(Action::kEditAccounts, {}, true) : false;
}

}  // namespace vz
