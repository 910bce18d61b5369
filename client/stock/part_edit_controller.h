// The part editor's work without widgets: the record it opens (a stored part, or a new one with the
// next code and the kind of the part edited before), the categories a part starts ticked under, the
// texts its fields show, and the save with its checks in order (a repeated manufacturer's number when
// the company asks for that check, a name, a code no other part has, out-of-use ones included).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/row.h"

namespace vz {

class DataService;
class TableGateway;

inline constexpr std::string_view kPartEditCaption = "配件信息编辑";
inline constexpr std::string_view kPartNameRequiredText = "姓名必须输入!";
inline constexpr std::string_view kPartCodeTakenText = "编号不能重复，请修改！";
inline constexpr std::string_view kRepeatedInfoText = "] 发现有重复信息，请检查后修改！";
// The company setting that turns the manufacturer's number check on.
inline constexpr std::string_view kCheckMakerNumberSetting = "9997_70";
// Picture kind of a part's pictures.
inline constexpr int kPartPictureKind = 3;

// The record being edited; it outlives the editor, so that a new part takes over the kind of the
// part shown before.
Row& PartEditRecord();

// One field of the editor's panel: its key, caption and the value saved for it (the hidden value of
// the kind, brand and category fields, the text of every other field).
struct PartFieldValue {
  std::string key;
  std::string caption;
  std::string value;
};

// What the operator set besides the fields.
struct PartEditInput {
  std::vector<PartFieldValue> fields;
  std::vector<long long> ticked_in_tree_order;  // the ticked category items' values
  bool out_of_use = false;
  std::string remark;
};

// The categories a part starts ticked under: its own LBBM, else the new part's category when that is
// a category, else the root.
std::string InitialCategoryCodes(const Row& part, long long new_part_category);

class PartEditController {
 public:
  PartEditController(DataService& data, TableGateway& gateway);

  // Makes PartEditRecord() the part of the ID (a number above 0), or else a new part with the next
  // "PJ" code and the kind of the record before; a new part's ID text becomes empty.
  void OpenRecord(std::string& part_id);
  // The text a field shows for its stored value: the kind's name, the brand's or appliance category's
  // name for an ID other than 0 (nothing for an ID below 0), any other value as it stands.
  std::string ShownText(std::string_view key, std::string_view value);
  // Writes the input into PartEditRecord() and saves it: "" on success, else the text to show. A stored
  // part is written as what differs from the part as it was opened, then re-read: PartEditRecord()
  // shows what is stored, other desks' changes included.
  std::string Save(std::string_view part_id, const PartEditInput& input);

 private:
  std::string CheckMakerNumber(std::string_view part_id, const PartFieldValue& field);

  DataService& data_;
  TableGateway& gateway_;
  Row shown_;  // the part as stored when it was opened
};

}  // namespace vz
