// The work of the layout editor without its controls: which stored layout row it edits (the first row
// of the key, the row of an ID, or a new one), the entries it offers (every entry of section H with a
// width of 0 or more, captions of a reference layout beside them), and the layout text it stores from
// the edited entries, as an update of that row or a new row.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/json_object.h"
#include "common/row.h"

namespace vz {

class DataService;
class LayoutTexts;
class TableGateway;

inline constexpr std::string_view kLayoutKeyParam = "g_layoutEditorKey";
inline constexpr std::string_view kLayoutModeParam = "g_layoutEditorMode";
inline constexpr std::string_view kLayoutNameParam = "g_layoutEditorName";

inline constexpr std::string_view kLayoutKeyMissingText = "模板标志为空，数据获取失败！";
inline constexpr std::string_view kNoColumnsChosenText = "您没有选择需要显示的列。";
inline constexpr std::string_view kTemplateNameMissingText = "您没有输入名称！";
inline constexpr std::string_view kShownMark = "√";
// A stored layout another desk deleted, or saved in a form this one cannot merge with, since the editor
// loaded it.
inline constexpr std::string_view kLayoutGoneText = "此布局已被他人删除，不能保存！";
inline constexpr std::string_view kLayoutMovedText = "此布局已被他人更改，不能保存！";
// The key whose new rows are named work-order column templates.
inline constexpr std::string_view kTemplateKey = "rp_templet_setting";

// One grid row of the editor.
struct LayoutEditorRow {
  int number = 0;  // the entry's place among all entries of H, from 1
  std::string reference_caption;
  std::string caption;
  bool shown = false;
  std::string width;
  std::string key;
};

class LayoutEditorController {
 public:
  LayoutEditorController(DataService& data, TableGateway& gateway, LayoutTexts& layouts);

  // Loads the layout of the key in the mode ("basis", "lpzadd", a row ID or anything else). False,
  // with nothing loaded, for an empty key or "ok".
  bool Load(std::string_view key, std::string_view mode);
  const std::vector<LayoutEditorRow>& rows() const { return rows_; }
  const std::string& key() const { return key_; }
  // The stored row being edited; ID 0 when the layout will be stored as a new row.
  const Row& loaded_row() const { return loaded_; }
  // The edited layout as it was loaded, serialised.
  std::string EditedText() const { return edited_.ToJson(); }

  // The text to store for the rows in grid order, named `name`; "" when there is one, else the message.
  std::string BuildText(const std::vector<LayoutEditorRow>& rows, std::string_view name,
                        std::string& text) const;
  // True when storing needs a template name first: a new row of the template key.
  bool NeedsTemplateName() const;
  // Stores the text (an update of the loaded row's SZ, else a new row named `name`); "" on success with
  // saved_id the row's ID, else the error text. A stored row another desk saved since the editor loaded
  // it keeps that desk's entries: only the entries this window changed go in, each refused (naming it)
  // when the other desk changed it too; the row is held as read in the save's batch.
  std::string Save(const std::string& text, std::string_view name, std::string& saved_id);
  // Empties the loaded row's SZ, so that the next opening starts from the default; "" when done or when
  // no row is stored. A row another desk saved or deleted since the editor loaded it is left, refused.
  std::string Clear();

 private:
  DataService& data_;
  TableGateway& gateway_;
  LayoutTexts& layouts_;
  std::string key_;
  Row loaded_;
  JsonObject edited_;
  std::vector<LayoutEditorRow> rows_;
};

}  // namespace vz
