// The import wizard's pairing, without widgets: the six import kinds, the pairable fields of a kind
// (taken from the built-in layouts only, never from a company's stored ones) and the pairing rows, one
// per spreadsheet column, each paired with at most one field and no field with two rows. The window
// shows the rows; the import run and the pairing templates read and change them here.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/json_object.h"

namespace vz {

inline constexpr std::string_view kImportSameNameQuestion = "当前操作会清除已设置配对信息，是否继续此操作？";
// The text of a pairing row's second column.
inline constexpr std::string_view kPairingArrow = " -> ";
// A field's mark: taken by a row, and free again after unpairing.
inline constexpr int kFieldTaken = -1;
inline constexpr int kFieldFreed = 80;

struct ImportKind {
  std::string_view caption;      // 需导入类别
  std::string_view description;  // 说明
  std::string_view table;
  std::vector<std::string_view> not_pairable;
};

// The six kinds in the order of the wizard's list.
const std::vector<ImportKind>& ImportKinds();
// The kind of a table key; nullptr for none.
const ImportKind* FindImportKind(std::string_view table);

// The pairable fields of one kind: a JSON object whose member H holds one member per field (caption
// `c`, mark `w`), and the field names in order. A field's number is its position from 1.
class ImportFieldSet {
 public:
  // Prepares the fields of the kind afresh, every field free; an unknown kind leaves none.
  void Prepare(std::string_view table);
  int Count() const { return static_cast<int>(names_.size()); }
  bool IsNumber(int number) const { return number >= 1 && number <= Count(); }
  const std::vector<std::string>& names() const { return names_; }
  const std::string& Name(int number) const { return names_[number - 1]; }
  std::string Caption(int number) const;
  // The field's kind of value as its layout gives it (`t`): 6 a date, 7 a date and time; 0 when none.
  int ValueType(int number) const;
  bool IsFree(int number) const;
  void SetMark(int number, int mark);
  // Every free field's number, in field order.
  std::vector<int> FreeFields() const;
  // The first field (free or not) whose caption is the text; 0 for none.
  int FindByCaption(std::string_view caption) const;

 private:
  JsonObject json_;
  std::vector<std::string> names_;
};

// One spreadsheet column as a row of the pairing list.
struct PairingRow {
  std::string title;    // 原条目名称Excel
  std::string caption;  // 新条目名称: the paired field's caption, "" when unpaired
  bool ticked = false;
  int number = 0;  // the paired field's number; 0 or -1 when unpaired
};

class ImportPairing {
 public:
  ImportFieldSet& fields() { return fields_; }
  const ImportFieldSet& fields() const { return fields_; }
  const std::vector<PairingRow>& rows() const { return rows_; }

  // New rows for the column titles, none paired, and every field free again.
  void SetColumns(const std::vector<std::string>& titles);
  // Unpairs the row and frees its field; false, changing nothing, when the row holds no field number.
  bool Unpair(int row);
  // Pairs the row with the field (a field number) and takes the field; false for no field number.
  bool Pair(int row, int number);
  // Pairs each row whose title equals the caption of a field free at the start; every row is unpaired
  // first, but a field paired before the call is not offered again in the same call.
  void PairSameNames();
  // True when some row shows a field caption.
  bool HasPairing() const;
  // "</>" + title + "->" + caption for each ticked row with a title and a caption, in row order.
  std::string TemplateText() const;
  // Unpairs every row, then pairs by the template's pieces: the first row with the piece's title
  // and the first field with its caption.
  void ApplyTemplate(std::string_view text);
  // Unpairs every row.
  void UnpairAll();

 private:
  ImportFieldSet fields_;
  std::vector<PairingRow> rows_;
};

}  // namespace vz
