// The work of the document types window without its controls: one document kind's numbering (klb) and
// its form layout (the kind's layout row in sysinfo) shown as a flat tree of items, expanded and
// collapsed, edited value by value, reordered within its section, restored to the built-in default
// and saved with the checks on name, code and numbering pattern.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/json_object.h"
#include "common/row.h"

namespace vz {

class DataService;
class LayoutTexts;
class TableGateway;

// The field a width that is no whole number is refused by.
inline constexpr std::string_view kLayoutWidthField = "宽度";
inline constexpr std::string_view kDocumentTypeRootCaption = "单据设置";
inline constexpr std::string_view kKindNameOrCodeEmptyText = "标志或名称不能为空，保存失败！";
inline constexpr std::string_view kKindNameOrCodeTakenText = "标志或名称不能重复！";
inline constexpr std::string_view kYearPatternText = "编号 按年 编码方式必须含 YYYY 。";
inline constexpr std::string_view kMonthPatternText = "编号 按月 编码方式必须含 MM 。";
inline constexpr std::string_view kDayPatternText = "编号 按日 编码方式必须含 DD 。";
inline constexpr std::string_view kMemberTextFailedText = "获取JSON项目失败";
inline constexpr std::string_view kMovedTextUnreadableText = "移动后解析文本失败";
inline constexpr std::string_view kFirstMemberText = "该结点是第一个，不能继续向上移动！";
// The kind's stored layout another desk saved or stored since the window read it, which a restore
// would throw away.
inline constexpr std::string_view kKindLayoutRestoreMovedText = "此单据类型的设置已被他人更改，不能恢复！";
inline constexpr std::string_view kLastMemberText = "该结点是最后一个，不能继续向下移动！";
inline constexpr std::string_view kCollapseFirstText = "必须收起子项目才能移动！";
inline constexpr std::string_view kRestoreQuestion = "您确定要恢复初始数据吗？";
inline constexpr std::string_view kRestoredText = "初始完成！";
inline constexpr std::string_view kKindSavedText = "保存成功";

// The numbering of a kind: reset period and the pattern's three parts.
enum class NumberingPeriod { kUnified, kYear, kMonth, kDay };
struct KindNumbering {
  NumberingPeriod period = NumberingPeriod::kUnified;
  std::string date_part = "YYYY-MM-DD";
  std::string separator = "-";
  std::string counter = "[00]";
};

// One row of the layout tree: the root "单据设置", a branch (an object member) or a value item.
struct LayoutItem {
  std::string caption;
  std::string value_text;
  std::vector<std::string> names;  // member names from the root
  int indent = 0;
  bool branch = false;
  // The names joined with "." ("" for the root).
  std::string Path() const;
};

// How the value editor serves an item: a drop-down list of names or a text box, and whether the
// value may be changed here at all.
struct ValueEditor {
  bool list = false;
  std::vector<std::string> names;
  std::string text;
  bool read_only = false;
};

class DocumentTypeController {
 public:
  DocumentTypeController(DataService& data, TableGateway& gateway, const LayoutTexts& layouts)
      : data_(data), gateway_(gateway), layouts_(layouts) {}

  // Reads the kind and its layout; false (nothing read) when the ID is not above 0. The tree then
  // holds the root and its first level.
  bool Open(std::string_view kind_id);
  const Row& kind() const { return kind_; }
  KindNumbering Numbering() const;
  // The frame of the numbering is shown for numbered kinds only; the details not for the four money kinds.
  bool ShowsNumbering() const { return kind_.Get("XT") == "1"; }
  bool ShowsDetails() const;

  // The prefix and the pattern filled for the date with the running number 1.
  static std::string Example(const KindNumbering& numbering, std::string_view prefix,
                             std::chrono::year_month_day date);

  const std::vector<LayoutItem>& items() const { return items_; }
  const JsonObject& layout() const { return layout_; }
  // The tree again: the root and its first level.
  void ResetTree();
  // A double click on an item's name: collapses its shown children, else expands a branch.
  void ToggleItem(int index);
  // The editor for an item's value (read-only under the posting steps and every ZT key).
  ValueEditor EditorFor(int index) const;
  // Stores what the editor holds into the layout and the item: a list by its chosen name, a text box
  // as a whole number for a width ("w") and as the text otherwise. A width typed that is no whole
  // number changes nothing: the answer is the refusal to show ("" when stored).
  std::string Commit(int index, const ValueEditor& editor, std::string_view text, int list_index);

  // The caption of a member below a parent path ("" the root).
  std::string NodeCaption(std::string_view name, std::string_view parent_path) const;
  // The text shown for a value, and through `editor` how it is edited.
  std::string ValueText(std::string_view path, std::string_view value, ValueEditor* editor = nullptr) const;

  // "" when the item may move; the refusal otherwise.
  std::string_view MoveUpRefusal(int index) const;
  std::string_view MoveDownRefusal(int index) const;
  // Swaps the item's member with its neighbour (step -1 or 1) inside their own section; "" when done
  // (`index` then names the moved item's new place), else the message.
  std::string MoveEntry(int& index, int step);

  // Deletes the kind's stored layout row as the window read it. nullopt when the kind has no key; ""
  // when deleted (the tree is rebuilt from the layout as edited), else the error or the refusal when
  // another desk saved the layout meanwhile (nothing deleted).
  std::optional<std::string> RestoreDefaults();

  // Checks and stores name, code and numbering in klb and the layout in the kind's sysinfo row. ""
  // when stored, else the message. Of the layout only the entries this window changed (and the order of
  // a section it reordered) go into the layout as stored when the save runs: one that another desk
  // changed too refuses the save naming it, and nothing is stored. The tree then shows what was stored.
  std::string Save(const KindNumbering& numbering);

 private:
  std::string CatalogueText(std::string_view dotted_path) const;
  std::string ReferenceText(std::string_view dotted_path) const;
  void Expand(int index);

  DataService& data_;
  TableGateway& gateway_;
  const LayoutTexts& layouts_;
  // The kind's stored layout row (ID, SZ, SZSHA256) as now; ID 0 when there is none.
  Row StoredLayoutRow();
  // An entry named by the captions from the root down: "单据头/单号/宽度".
  std::string EntryCaption(const std::vector<std::string>& names) const;

  std::string kind_id_;
  Row kind_;
  JsonObject layout_;
  JsonObject loaded_;  // the layout as the window read it or last stored it
  Row stored_layout_;  // the stored layout row as the window read it or last saved it
  JsonObject reference_;
  JsonObject catalogue_;
  std::vector<LayoutItem> items_;
};

}  // namespace vz
