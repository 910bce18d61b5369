/*
 * Keeps track of which import field feeds which spreadsheet column. A field set is filled from a
 * built-in layout into a JSON object, where a field's mark `w` says whether it is taken, while
 * each pairing row holds the number and caption of the field it took. Pairing and unpairing change
 * the row and the mark together, and the bulk operations go through them. The field set must be
 * prepared before rows are paired, since rows refer to fields by position.
 */
#include "client/admin/import_pairing.h"

#include "client/documents/layout_defaults.h"

namespace vz {

namespace {

std::string FieldPath(const std::string& name, std::string_view member) {
  return "H." + name + "." + std::string(member);
}

}  // namespace

// The list is built on the first call and lives until the program ends, so pointers from
// FindImportKind stay valid. BH is withheld from each kind because the import run adds that column
// itself; paired as well, it would stand twice in the insert.
const std::vector<ImportKind>& ImportKinds() {
  static const std::vector<ImportKind> kinds = {
      {"维修工单",
       "导入维修服务工单",
       "wxsj",
       {"BH", "YGID", "QJRQ", "SYPJ", "CLF", "QTF", "HJFXX", "JDRQ", "JDYID", "PDRQ", "PDBMID", "TPSL",
        "FDXCS", "DYCS", "YHJE", "FPKFID"}},
      {"货品物料", "导入货品、配件、等基础数据", "pjsj", {"BH", "PPID", "LBID", "PJFL"}},
      {"维修项目", "导入故障说明、维修措施等", "wxxm", {"BH"}},
      {"往来单位", "导入客户，供货商，厂家、商家等", "khsj", {"BH", "DJLX"}},
      {"服务项目", "导入服务项目", "fwxm", {"BH"}},
      {"型号", "导入型号", "dqxh", {"BH"}},
  };
  return kinds;
}

const ImportKind* FindImportKind(std::string_view table) {
  for (const ImportKind& kind : ImportKinds()) {
    if (kind.table == table) return &kind;
  }
  return nullptr;
}

void ImportFieldSet::Prepare(std::string_view table) {
  names_.clear();
  json_.Init();
  const ImportKind* kind = FindImportKind(table);
  if (!kind) return;
  JsonObject scratch;
  // The work-order set is the whole search layout; the others are one section of the column sets,
  // which TableColumnSetLayout already hands out as the member H.
  (void)scratch.Parse(table == "wxsj" ? WorkOrderColumnsDefault() : TableColumnSetLayout(table));
  // Exclusion comes before the names are read, because a field's number is its position in names_:
  // with BH out of wxxm, MC is 1 and BZ is 2.
  for (std::string_view name : kind->not_pairable) scratch.SetJson("H." + std::string(name), "");
  (void)json_.Parse(scratch.ToJson());
  if (json_.GetValueType("H") != kJsonTypeObject) return;
  names_ = json_.GetMemberNames("H");
}

std::string ImportFieldSet::Caption(int number) const {
  return IsNumber(number) ? json_.GetValue(FieldPath(Name(number), "c")) : std::string();
}

int ImportFieldSet::ValueType(int number) const {
  return IsNumber(number) ? static_cast<int>(json_.GetNumber(FieldPath(Name(number), "t"))) : 0;
}

bool ImportFieldSet::IsFree(int number) const {
  // The sign alone decides: -1 is taken, while 80, or the layout's own value before any pairing,
  // is free.
  return IsNumber(number) && json_.GetNumber(FieldPath(Name(number), "w")) >= 0;
}

void ImportFieldSet::SetMark(int number, int mark) {
  if (IsNumber(number)) json_.SetNumber(FieldPath(Name(number), "w"), mark);
}

std::vector<int> ImportFieldSet::FreeFields() const {
  std::vector<int> free;
  for (int number = 1; number <= Count(); ++number) {
    if (IsFree(number)) free.push_back(number);
  }
  return free;
}

int ImportFieldSet::FindByCaption(std::string_view caption) const {
  for (int number = 1; number <= Count(); ++number) {
    if (Caption(number) == caption) return number;
  }
  return 0;
}

void ImportPairing::SetColumns(const std::vector<std::string>& titles) {
  rows_.clear();
  for (const std::string& title : titles) rows_.push_back(PairingRow{title, "", false, 0});
  for (int number = 1; number <= fields_.Count(); ++number) {
    // The old rows were dropped without Unpair, so the marks they set are released here; free
    // fields keep the value they have.
    if (!fields_.IsFree(number)) fields_.SetMark(number, kFieldFreed);
  }
}

bool ImportPairing::Unpair(int row) {
  if (row < 0 || row >= static_cast<int>(rows_.size())) return false;
  PairingRow& pairing = rows_[row];
  if (!fields_.IsNumber(pairing.number)) return false;
  // The mark is released first, while the row still knows its field; the -1 set below makes a
  // second call return false.
  fields_.SetMark(pairing.number, kFieldFreed);
  pairing.caption.clear();
  pairing.ticked = false;
  pairing.number = -1;
  return true;
}

// Checks neither whether the row already holds a field nor whether the field is free, so callers
// unpair the row and pick a free field first.
bool ImportPairing::Pair(int row, int number) {
  if (row < 0 || row >= static_cast<int>(rows_.size()) || !fields_.IsNumber(number)) return false;
  PairingRow& pairing = rows_[row];
  pairing.caption = fields_.Caption(number);
  pairing.number = number;
  pairing.ticked = true;
  fields_.SetMark(number, kFieldTaken);
  return true;
}

void ImportPairing::PairSameNames() {
  std::vector<int> candidates = fields_.FreeFields();
  for (int row = 0; row < static_cast<int>(rows_.size()); ++row) {
    if (rows_[row].number > 0) (void)Unpair(row);
    for (auto it = candidates.begin(); it != candidates.end(); ++it) {
      if (fields_.Caption(*it) != rows_[row].title) continue;
      (void)Pair(row, *it);
      // Erasing leaves the field to the first row with that title; the iterator is invalid
      // afterwards, so the loop has to end here.
      candidates.erase(it);
      break;
    }
  }
}

bool ImportPairing::HasPairing() const {
  for (const PairingRow& row : rows_) {
    if (!row.caption.empty()) return true;
  }
  return false;
}

std::string ImportPairing::TemplateText() const {
  std::string text;
  for (const PairingRow& row : rows_) {
    if (row.ticked && !row.title.empty() && !row.caption.empty())
      text += "</>" + row.title + "->" + row.caption;
  }
  return text;
}

void ImportPairing::UnpairAll() {
  for (int row = 0; row < static_cast<int>(rows_.size()); ++row) {
    if (rows_[row].ticked || !rows_[row].caption.empty()) (void)Unpair(row);
  }
}

void ImportPairing::ApplyTemplate(std::string_view text) {
  UnpairAll();
  std::size_t start = 0;
  // A start of size + 1 ends the loop. "</>说明->备注" gives an empty piece before the separator,
  // skipped for having no arrow, then "说明->备注" from position 3.
  while (start <= text.size()) {
    std::size_t next = text.find("</>", start);
    const std::string_view piece =
        text.substr(start, next == std::string_view::npos ? text.npos : next - start);
    start = next == std::string_view::npos ? text.size() + 1 : next + 3;
    const std::size_t arrow = piece.find("->");
    if (arrow == std::string_view::npos) continue;
    const std::string_view title = piece.substr(0, arrow);
    const std::string_view caption = piece.substr(arrow + 2);
    for (int row = 0; row < static_cast<int>(rows_.size()); ++row) {
      if (rows_[row].title != title) continue;
      // A field already given to an earlier piece stays with it: one field never feeds two columns.
      if (const int number = fields_.FindByCaption(caption); fields_.IsFree(number)) (void)Pair(row, number);
      // Only the first row with the title is tried, even when the field is unknown or taken.
      break;
    }
  }
}

}  // namespace vz
