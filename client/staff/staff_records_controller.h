// The staff records' work without widgets: the list's select (number and name searched literally,
// those who left or the others, one store), a staff row's grid cells with store and scheme names, the
// delete's checks, the record the editor opens (a stored one, or a new one with the next "YG" number,
// the salesman and technician flags and empty dates), the save with its checks in order (a stored
// record's update writes only what the editor sets, never the password) and, for a new record, the kind
// counter and a technician's own warehouse, and the administrator's password change.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/data/page_state.h"
#include "client/shell/staff_edit_params.h"
#include "client/shell/store_choice.h"
#include "common/pager.h"
#include "common/row.h"

namespace vz {

class DataService;
class DocumentService;
class TableGateway;

inline constexpr std::string_view kStaffListCaption = "员工信息";
inline constexpr std::string_view kStaffEditCaption = "员工编辑";
inline constexpr std::string_view kStaffLayoutKey = "ygsj";
inline constexpr std::string_view kStaffNameRequiredText = "您还没有输入名称，此项是必填项！";
inline constexpr std::string_view kStaffNumberTakenText = "编号重复了，请修改！";
inline constexpr std::string_view kSystemStaffText = "系统保留人员,不能删除";
inline constexpr std::string_view kPickStaffFirstText = "请先选择需修改员工！";
inline constexpr std::string_view kNewStaffPassword = "946";

struct StaffRecordSearch {
  std::string number;
  std::string name;
  bool left = false;                // "显示离职人员": only those who left, else only the others
  std::optional<long long> store;   // the store's ID; nothing for every store
};
std::string StaffSearchSql(const StaffRecordSearch& search);

// The store a list filters by: with the all-stores right the chosen item's data (index above 0),
// without it always the operator's own store.
std::optional<long long> StaffListStore(bool all_stores_right, int combo_index, long long combo_data,
                                        std::string_view operator_store);

// One grid row of a staff record: column 0 empty, then each descriptor's key (LM) with the store's and
// the commission scheme's name in place of their IDs; the last descriptor is the hidden ID.
std::vector<std::string> StaffListCells(const Row& staff, const RowSet& columns, const RowSet& stores,
                                        const RowSet& schemes);

// The record being edited.
Row& StaffEditRecord();

// What the operator set in the editor besides the panel.
struct StaffEditInput {
  std::vector<std::pair<std::string, std::string>> fields;  // key, value (the ID for TCID and MDID)
  std::string remark;
  bool operator_flag = false;
  bool salesman = false;
  bool technician = false;
  bool left = false;
};

// A save's answer: error non-empty, nothing saved; notice non-empty, the record is saved but what
// goes with a new record (counter, warehouse) failed and is told.
struct StaffSaveResult {
  std::string error;
  std::string notice;
};

class StaffRecordsController {
 public:
  StaffRecordsController(DataService& data, TableGateway& gateway, DocumentService& documents);

  Pager List(std::string_view sql, int page_size);
  Pager LoadPage(int page);
  // The store and scheme name tables, read once by the first call.
  void LoadNames();
  const RowSet& stores() const { return stores_; }
  const RowSet& schemes() const { return schemes_; }

  // After the in-use check: "" when deleted, else the refusal or the error text.
  std::string Delete(long long id);

  // Makes StaffEditRecord() the record of the ID (a number above 0), or else a new record; a new
  // record's ID text becomes empty.
  void OpenRecord(std::string& edit_id);
  // The text a field shows: the scheme's or store's name for TCID and MDID, "" for a date field
  // holding no date, any other value as it stands.
  std::string ShownText(std::string_view key, std::string_view value, bool date_field);
  StaffSaveResult Save(std::string_view edit_id, const StaffEditInput& input);
  // The administrator's password change of a saved record: `changed` once the record holds the typed
  // password, `error` when the write failed; another operator, an unsaved record or blanks only change
  // nothing. `operator_code`: the logged-in operator's staff code, with which a change of his own record
  // logs in from then on.
  struct PasswordChange {
    std::string error;
    bool changed = false;
  };
  PasswordChange ChangePassword(std::string_view operator_id, std::string_view operator_code,
                                std::string_view edit_id, std::string_view typed);

 private:
  DataService& data_;
  TableGateway& gateway_;
  DocumentService& documents_;
  PageState page_;
  RowSet stores_;
  RowSet schemes_;
  bool names_loaded_ = false;
};

}  // namespace vz
