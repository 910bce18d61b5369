// SystemSettings: the company settings the desk loads after login (the named settings of sysinfo row 1
// and the on/off switch rows "9997_..."), read through typed getters. SettingsLoader reads the record
// from the database and turns it back into the settings text that the settings windows store.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace vz {

class DataService;

// The company phone that the default settings text gives; print routines treat it as no phone given.
inline constexpr std::string_view kDefaultCompanyPhone = "021-00000000";

class SystemSettings {
 public:
  // Every setting, named settings in the order of the stored text, then the switch rows.
  enum class Id : int {
    kCompanyName,
    kAddress,
    kPhone,
    kManager,
    kFax,
    kCompanyKind,
    kSerialSearchDays,
    kFollowUpDeadline,
    kLoginListOff,
    kCustomerNameNoPopup,
    kServiceTerms,
    kWageReferenceDate,
    kFontSize,
    kBackupFolder,
    kPageSize,
    kSettlementOrderState,
    kAttendanceStaffLocked,
    kWageSettlementDay,
    kSmsCompanyId,
    kCloudAccount,
    kCloudPassword,
    kCloudSignature,
    kLogCleanupTime,
    kDuplicateOrderRule,
    kDuplicateOrderAction,
    kLinkItemsToBrand,
    kLinkItemsToCategory,
    kAppGoodsEnabled,
    kReceiverFixed,
    kOrderDateLocked,
    kFuzzyHistorySearch,
    kShipDateNeededForAudit,
    kShowTechnicianLoad,
    kShowChargeInFeedback,
    kBorrowStaffFixed,
    kSingleInstance,
    kUseServerTime,
    kAppointmentPopup,
    kRemindersOff,
    kWarnIncompleteCustomer,
    kCheckPartCodeUnique,
    kCount
  };
  static constexpr std::size_t kSettingCount = static_cast<std::size_t>(Id::kCount);
  // The named settings (members of the stored text) come first.
  static constexpr std::size_t kNamedCount = static_cast<std::size_t>(Id::kLinkItemsToBrand);
  enum class Kind { kText, kFlag, kNumber };
  // The setting's member name or switch code, and its kind.
  static std::string_view NameOf(Id id);
  static Kind KindOf(Id id);

  void SetCompanyName(std::string_view v) { SetText(Id::kCompanyName, v); }
  std::string GetCompanyName() const { return Text(Id::kCompanyName); }
  void SetPhone(std::string_view v) { SetText(Id::kPhone, v); }
  std::string GetPhone() const { return Text(Id::kPhone); }
  void SetAddress(std::string_view v) { SetText(Id::kAddress, v); }
  std::string GetAddress() const { return Text(Id::kAddress); }
  void SetManager(std::string_view v) { SetText(Id::kManager, v); }
  std::string GetManager() const { return Text(Id::kManager); }
  void SetFax(std::string_view v) { SetText(Id::kFax, v); }
  std::string GetFax() const { return Text(Id::kFax); }
  void SetCompanyKind(std::string_view v) { SetText(Id::kCompanyKind, v); }
  std::string GetCompanyKind() const { return Text(Id::kCompanyKind); }
  void SetSerialSearchDays(std::string_view v) { SetText(Id::kSerialSearchDays, v); }
  std::string GetSerialSearchDays() const { return Text(Id::kSerialSearchDays); }
  void SetFollowUpDeadline(std::string_view v) { SetText(Id::kFollowUpDeadline, v); }
  std::string GetFollowUpDeadline() const { return Text(Id::kFollowUpDeadline); }
  void SetLoginListOff(bool v) { SetFlag(Id::kLoginListOff, v); }
  bool GetLoginListOff() const { return Flag(Id::kLoginListOff); }
  void SetCustomerNameNoPopup(bool v) { SetFlag(Id::kCustomerNameNoPopup, v); }
  bool GetCustomerNameNoPopup() const { return Flag(Id::kCustomerNameNoPopup); }
  void SetServiceTerms(std::string_view v) { SetText(Id::kServiceTerms, v); }
  std::string GetServiceTerms() const { return Text(Id::kServiceTerms); }
  void SetWageReferenceDate(std::string_view v) { SetText(Id::kWageReferenceDate, v); }
  std::string GetWageReferenceDate() const { return Text(Id::kWageReferenceDate); }
  void SetFontSize(std::string_view v) { SetText(Id::kFontSize, v); }
  std::string GetFontSize() const { return Text(Id::kFontSize); }
  void SetBackupFolder(std::string_view v) { SetText(Id::kBackupFolder, v); }
  std::string GetBackupFolder() const { return Text(Id::kBackupFolder); }
  void SetSettlementOrderState(std::string_view v) { SetText(Id::kSettlementOrderState, v); }
  std::string GetSettlementOrderState() const { return Text(Id::kSettlementOrderState); }
  void SetPageSize(std::string_view v) { SetText(Id::kPageSize, v); }
  // The list windows show 45 rows per page, whatever is stored.
  std::string GetPageSize() const { return "45"; }
  void SetAttendanceStaffLocked(bool v) { SetFlag(Id::kAttendanceStaffLocked, v); }
  bool GetAttendanceStaffLocked() const { return Flag(Id::kAttendanceStaffLocked); }
  void SetWageSettlementDay(std::string_view v) { SetText(Id::kWageSettlementDay, v); }
  std::string GetWageSettlementDay() const { return Text(Id::kWageSettlementDay); }
  void SetSmsCompanyId(std::string_view v) { SetText(Id::kSmsCompanyId, v); }
  std::string GetSmsCompanyId() const { return Text(Id::kSmsCompanyId); }
  void SetCloudAccount(std::string_view v) { SetText(Id::kCloudAccount, v); }
  std::string GetCloudAccount() const { return Text(Id::kCloudAccount); }
  void SetCloudPassword(std::string_view v) { SetText(Id::kCloudPassword, v); }
  std::string GetCloudPassword() const { return Text(Id::kCloudPassword); }
  void SetCloudSignature(std::string_view v) { SetText(Id::kCloudSignature, v); }
  std::string GetCloudSignature() const { return Text(Id::kCloudSignature); }
  void SetLogCleanupTime(std::string_view v) { SetText(Id::kLogCleanupTime, v); }
  // Months of operation log kept; an empty or zero value becomes "6" (stored as well).
  std::string GetLogCleanupTime();

  void SetLinkItemsToBrand(std::string_view v) { SetText(Id::kLinkItemsToBrand, v); }
  std::string GetLinkItemsToBrand() const { return Text(Id::kLinkItemsToBrand); }
  void SetLinkItemsToCategory(std::string_view v) { SetText(Id::kLinkItemsToCategory, v); }
  std::string GetLinkItemsToCategory() const { return Text(Id::kLinkItemsToCategory); }
  void SetAppGoodsEnabled(std::string_view v) { SetText(Id::kAppGoodsEnabled, v); }
  std::string GetAppGoodsEnabled() const { return Text(Id::kAppGoodsEnabled); }
  void SetReceiverFixed(std::string_view v) { SetText(Id::kReceiverFixed, v); }
  std::string GetReceiverFixed() const { return Text(Id::kReceiverFixed); }
  void SetOrderDateLocked(std::string_view v) { SetText(Id::kOrderDateLocked, v); }
  std::string GetOrderDateLocked() const { return Text(Id::kOrderDateLocked); }
  void SetFuzzyHistorySearch(std::string_view v) { SetText(Id::kFuzzyHistorySearch, v); }
  std::string GetFuzzyHistorySearch() const { return Text(Id::kFuzzyHistorySearch); }
  void SetShipDateNeededForAudit(std::string_view v) { SetText(Id::kShipDateNeededForAudit, v); }
  std::string GetShipDateNeededForAudit() const { return Text(Id::kShipDateNeededForAudit); }
  void SetShowTechnicianLoad(std::string_view v) { SetText(Id::kShowTechnicianLoad, v); }
  std::string GetShowTechnicianLoad() const { return Text(Id::kShowTechnicianLoad); }
  void SetShowChargeInFeedback(std::string_view v) { SetText(Id::kShowChargeInFeedback, v); }
  std::string GetShowChargeInFeedback() const { return Text(Id::kShowChargeInFeedback); }
  void SetBorrowStaffFixed(std::string_view v) { SetText(Id::kBorrowStaffFixed, v); }
  std::string GetBorrowStaffFixed() const { return Text(Id::kBorrowStaffFixed); }
  void SetSingleInstance(std::string_view v) { SetText(Id::kSingleInstance, v); }
  std::string GetSingleInstance() const { return Text(Id::kSingleInstance); }
  void SetUseServerTime(std::string_view v) { SetText(Id::kUseServerTime, v); }
  std::string GetUseServerTime() const { return Text(Id::kUseServerTime); }
  void SetAppointmentPopup(std::string_view v) { SetText(Id::kAppointmentPopup, v); }
  std::string GetAppointmentPopup() const { return Text(Id::kAppointmentPopup); }
  void SetRemindersOff(std::string_view v) { SetText(Id::kRemindersOff, v); }
  std::string GetRemindersOff() const { return Text(Id::kRemindersOff); }
  void SetWarnIncompleteCustomer(std::string_view v) { SetText(Id::kWarnIncompleteCustomer, v); }
  std::string GetWarnIncompleteCustomer() const { return Text(Id::kWarnIncompleteCustomer); }
  void SetCheckPartCodeUnique(std::string_view v) { SetText(Id::kCheckPartCodeUnique, v); }
  std::string GetCheckPartCodeUnique() const { return Text(Id::kCheckPartCodeUnique); }

  void SetDuplicateOrderRule(int v) { numbers_[Index(Id::kDuplicateOrderRule)] = v; }
  int GetDuplicateOrderRule() const { return numbers_[Index(Id::kDuplicateOrderRule)]; }
  void SetDuplicateOrderAction(int v) { numbers_[Index(Id::kDuplicateOrderAction)] = v; }
  int GetDuplicateOrderAction() const { return numbers_[Index(Id::kDuplicateOrderAction)]; }

  // The stored value as text (flags "真"/"假", numbers in decimal); "" for an unknown name and for
  // the four cloud SMS settings.
  std::string GetByName(std::string_view name) const;
  // False when the name is none of the settings. Flags: "真" is true; numbers: the text's number,
  // truncated toward zero.
  bool SetByName(std::string_view name, std::string_view value);

 private:
  static std::size_t Index(Id id) { return static_cast<std::size_t>(id); }
  std::string Text(Id id) const { return texts_[Index(id)]; }
  void SetText(Id id, std::string_view v) { texts_[Index(id)] = v; }
  bool Flag(Id id) const { return flags_[Index(id)]; }
  void SetFlag(Id id, bool v) { flags_[Index(id)] = v; }

  std::array<std::string, kSettingCount> texts_{};
  std::array<bool, kSettingCount> flags_{};
  std::array<int, kSettingCount> numbers_{};
};

class SettingsLoader {
 public:
  // Reads sysinfo row 1 and the switch rows through the service; a failed query leaves every setting
  // at its initial value.
  static std::unique_ptr<SystemSettings> LoadSettings(DataService& service);
  // The same, with the SHA-256 of the stored settings text read in the same query (lower-case hex, the
  // database's sha2 of SZ; that of the empty text when there is no row 1), which a save holds.
  static std::unique_ptr<SystemSettings> LoadSettings(DataService& service, std::string& text_sha256);
  // The settings text of the named settings, every value a JSON string.
  static std::string SettingsToJson(SystemSettings& settings);
  // The statement that stores a settings text in row 1, in a form LoadSettings reads back unchanged.
  static std::string BuildStoreStatement(std::string_view settings_json);
};

}  // namespace vz
