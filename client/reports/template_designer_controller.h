// The print template designer without its window: the template open on its sheet with the designer's
// state (template and kind, detail row, modified flag), the edits of the sheet, the row types and the
// placed fields, the page panel and the page setup text it builds, the paper list with the program's
// own custom papers, and the save, rename and delete of templates. Each operation answers the
// operator's message, or "" when there is none.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/reports/print_sheet.h"
#include "client/reports/print_template_store.h"
#include "client/reports/template_field_catalogue.h"

namespace vz {

class DataService;
class LayoutTexts;
class TableGateway;

inline constexpr std::string_view kDesignerCaption = "打印模板设置";
inline constexpr std::string_view kDesignerNoKindText = "未能获取正确的打印单据ID ，加载失败";
inline constexpr std::string_view kDesignerModifiedText = "内容被修改，是否保存？";
inline constexpr std::string_view kDesignerNothingOpenText =
    "对不起,当前没有打开任何模板,不能进行保存,请打开后再执行";
inline constexpr std::string_view kDesignerNoIdText = "对不起,没有获取到有效的ID！";
inline constexpr std::string_view kDesignerWrongActionTitle = "错误操作";
inline constexpr std::string_view kDesignerOverwriteTitle = "友情提醒";
inline constexpr std::string_view kDesignerDeleteText =
    "此操作将删除一条记录，确认吗？\r\n\r\n删除后不能恢复！";
inline constexpr std::string_view kDesignerBuiltInText = "系统设定，不能删除！";
inline constexpr std::string_view kDesignerDeleteFileText = "是否删除相关文件报表！";
inline constexpr std::string_view kDesignerFileNotDeletedText = "文件删除失败！";
inline constexpr std::string_view kDesignerDetailFieldText = "此行已有明细字段，不能设置为自由行";
inline constexpr std::string_view kDesignerHeadFieldText = "此行已有表头字段，不能设置为表体行";
inline constexpr std::string_view kDesignerNotDetailFieldText =
    "此行是【表体行】，是否确定要选择不是表体行字段？\r\n\r\n说明：\r\n   "
    "如果要正确设置此字段，请在[行类型]中选择自由行。";
inline constexpr std::string_view kDesignerFreeRowText =
    "此行是【自由行】不能选择此项目！\r\n\r\n说明：\r\n   如果要正确设置此字段，请在[行类型]中选择表体行。";
inline constexpr std::string_view kDesignerCustomPaperExistsText =
    "自定义的纸张名称已存在，是否复盖原来的纸张信息？";
inline constexpr std::string_view kDesignerCustomPaperItem = "自定义纸张";

// The paper list's standard names, numbered from 1 ("A3" 1, "A4" 2, ... "对开纸" 16).
const std::vector<std::string>& DesignerStandardPapers();

// The field lists of the designer, as its tab control orders them.
enum class DesignerFieldTab { kHead = 0, kLines = 1, kSystem = 2 };

// The page panel as the operator filled it (texts as typed).
struct DesignerPagePanel {
  int paper = 0;  // the chosen item's value
  std::string paper_name;
  std::string width;  // centimetres
  std::string height;
  int orientation = -1;  // 0 portrait, 1 landscape, -1 neither
  std::string margin_top;
  std::string margin_left;
  std::string margin_bottom;
  std::string margin_right;
};

// "{paper:'..',papername:'..',width:'..',height:'..'[,orientation:'0|1'],marginTop:'..mm',...};"; a margin
// that reads as a number below 0 is written "0".
std::string BuildDesignerPageSetupText(const DesignerPagePanel& panel);
// The panel a stored page setup text gives.
DesignerPagePanel DesignerPanelFromText(std::string_view page_setup);

struct DesignerPaperItem {
  std::string name;
  int value = 0;
  bool operator==(const DesignerPaperItem&) const = default;
};
// A paper of the program's own list; sizes in centimetres as typed.
struct DesignerCustomPaper {
  std::string name;
  std::string width;
  std::string height;
};
// The empty item (0), the printer's papers (a standard name by its number, any other 999 + its place in
// the printer's list), the program's own papers after them, then "自定义纸张" (-1).
std::vector<DesignerPaperItem> DesignerPaperList(const std::vector<std::string>& printer_papers,
                                                 const std::vector<DesignerCustomPaper>& custom);

// The program's own papers in sys.ini: read, and add or replace one (false when it cannot be stored or
// its sizes are no centimetres above 0).
std::vector<DesignerCustomPaper> ReadDesignerCustomPapers(const std::filesystem::path& sys_ini);
[[nodiscard]] bool StoreDesignerCustomPaper(const std::filesystem::path& sys_ini,
                                            const DesignerCustomPaper& paper);
std::string DesignerCustomPaperFailedText(std::string_view name);

// The font size list (sheet sizes) and the position a size selects (the first for one not listed).
const std::vector<int>& DesignerFontSizes();
int FindFontSizeItem(int font_size);

// A refusal from the sheet edits: its text and title.
struct DesignerRefusal {
  std::string text;
  std::string title;
  explicit operator bool() const { return !text.empty(); }
};

// What a row type choice did: a refusal carries its message and the cell that caused it.
struct DesignerRowTypeResult {
  std::string message;
  int column = 0;
};

class TemplateDesignerController {
 public:
  TemplateDesignerController(DataService& data, TableGateway& gateway, const LayoutTexts& layouts,
                             std::filesystem::path program_folder);

  PrintSheet& sheet() { return sheet_; }
  const PrintSheet& sheet() const { return sheet_; }
  const OpenTemplate& open() const { return open_; }
  const TemplateCatalogue& catalogue() const { return catalogue_; }
  const std::string& template_id() const { return template_id_; }
  const std::string& kind_id() const { return kind_id_; }
  int detail_row() const { return open_.detail_row; }
  bool modified() const { return open_.modified; }
  void SetModified() { open_.modified = true; }
  DesignerPagePanel& panel() { return panel_; }

  // Opening: the template (its kind from its row), else the kind's first. `message` is "" or the
  // message to show; false when the designer must close (no usable kind).
  bool Initialise(std::string_view template_id, std::string_view kind_id, std::string& message);
  // The kind's templates as (name, ID), for the template list.
  std::vector<std::pair<std::string, std::string>> KindTemplates();
  // No template open (the open one was deleted): nothing to save.
  void CloseTemplate();
  // Where a save writes the open template's copy.
  std::string ReportFilePath() const { return ReportFile(open_.file_name).string(); }
  // Loads a template onto the sheet and the panel; "" or the error.
  std::string OpenTemplateById(std::string_view id);
  // The catalogue of the kind; "" or "无此类单据".
  std::string FillFieldLists();

  // Save: the refusals before the question (text and title), the overwrite question, and the save.
  DesignerRefusal CheckSave() const;
  std::string OverwriteQuestion() const;
  TemplateSaveResult Save();

  // Rename: the template's new name and file (pinyin initials + ".frf"), the old file moved along.
  std::string Rename(std::string_view id, std::string_view old_name, std::string_view new_name);
  // Delete: "" with the stored file name in `file_name` when deleted; a built-in refuses.
  std::string Delete(std::string_view id, std::string& file_name);
  // Deletes the RePort copy of a file name; "" or "文件删除失败！".
  std::string DeleteFile(std::string_view file_name);

  // Sheet edits on a selection (rows and columns from 1).
  void Merge(const SheetArea& selection);
  void Split(int row, int column);
  // from_menu: the menu's messages ("最少保留一行" titled "出错"), else the toolbar's.
  DesignerRefusal DeleteRows(const SheetArea& selection, bool from_menu);
  DesignerRefusal DeleteColumns(const SheetArea& selection, bool from_menu);
  void InsertRows(int after_row, int count);
  void InsertColumns(int after_column, int count);
  // Edges as the toolbar gives them: 63 every line of the selection, otherwise kEdge... bits of its outline.
  void AddLines(const SheetArea& selection, int edges);
  void RemoveAllLines(const SheetArea& selection);
  void SetFontAttributes(const SheetArea& selection, int attributes);
  void SetFontSize(const SheetArea& selection, int size);
  void SetAlignment(const SheetArea& selection, SheetAlignment alignment);
  void SetTextColour(const SheetArea& selection, int colour);
  void SetBackgroundColour(const SheetArea& selection, int colour);
  // A value of 0 or less changes nothing; false then.
  bool SetRowHeights(const SheetArea& selection, int height);
  bool SetColumnWidths(const SheetArea& selection, int width);
  void InsertPicture(const SheetArea& selection, int row, int column, std::string bytes);
  // The Delete key: texts cleared; a picture at the cursor turns the selection back to text cells.
  void ClearSelection(const SheetArea& selection, int row, int column);
  void SetCellText(int row, int column, std::string_view text);

  // Row types: the choice refused when the row holds a field of the other kind.
  DesignerRowTypeResult ChooseRowType(int row, bool detail);
  // A field into the cursor cell: the question to ask first (asked: Yes goes on), a refusal, or "".
  std::string FieldQuestion(int row, DesignerFieldTab tab) const;
  std::string FieldRefusal(int row, DesignerFieldTab tab) const;
  void PlaceField(int row, int column, const TemplateCatalogueField& field);

  // The panel's text, and the sheet set to it (what the preview shows).
  std::string PageSetupText() const { return BuildDesignerPageSetupText(panel_); }
  void ApplyPanelToSheet();
  // Print settings chosen in the print dialog into the panel.
  void TakePrintSettings(const SheetPrintSettings& settings);

 private:
  std::filesystem::path ReportFile(std::string_view file_name) const { return store_.CopyPath(file_name); }
  bool RowHoldsField(int row, const std::vector<TemplateCatalogueField>& fields, int& column) const;

  DataService& data_;
  TableGateway& gateway_;
  const LayoutTexts& layouts_;
  std::filesystem::path program_folder_;
  PrintTemplateStore store_;
  PrintSheet sheet_;
  OpenTemplate open_;
  TemplateCatalogue catalogue_;
  DesignerPagePanel panel_;
  std::string template_id_;
  std::string kind_id_;
};

}  // namespace vz
