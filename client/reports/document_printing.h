// Printing a saved document through a print template of its kind: the template is filled with the
// document's values on a sheet of its own and shown in the print preview, from which the operator
// prints; each preview counts one print of the document (DYCS). The document windows call
// PrintCurrentDocument (their print command and print list) or PrintWithTemplate (a template chosen
// in their own list); PreviewPrintSheet shows a sheet the caller filled itself.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/row.h"

class QPageSize;
class QWidget;

namespace vz {

namespace ui {
class Grid;
}
class PrintSheet;
struct SheetPrintSettings;

inline constexpr std::string_view kPrintNeedsSaveText = "打印前请先保存数据！";
inline constexpr std::string_view kNoPrintTemplateText = "此类单据您还没有设置打印单！";
// sys.ini: the template last printed per remember key.
inline constexpr std::string_view kPrintChoiceSection = "打印选中项";
// The print template designer's entry and the template it opens on.
inline constexpr std::string_view kPrintTemplateDesignerEntry = "打印模板设置";
inline constexpr std::string_view kPrintTemplateIdParam = "g_printTemplateIdParam";
// The document kind whose templates the designer opens when no template is given.
inline constexpr std::string_view kPrintTemplateKindParam = "g_printTemplateKindParam";

// The date a print shows for "%系统时间%": year-month-day without leading zeros.
std::string TodayText();

// The print list's link items, in order: one per template ("√" before the remembered one), the design
// link and the print-save switch ("√" while it is on).
std::vector<std::string> PrintListItems(const RowSet& templates, std::string_view remembered_id,
                                        bool print_save);

// The template a print uses: the asked one, else the remembered one, each only when the list holds
// it, else the first of the list. A refusal carries its message and no template.
struct PrintChoice {
  std::string message;
  Row print_template;
};
PrintChoice ChoosePrintTemplate(std::string_view template_id, std::string_view document_id,
                                const RowSet& templates, std::string_view remembered_id);

// Refuses an unsaved document or a kind without templates (message box); otherwise previews the
// chosen template and, once the preview has opened, remembers it in sys.ini under the key.
void PrintCurrentDocument(std::string_view template_id, std::string_view remember_key,
                          std::string_view document_id, const RowSet& templates, QWidget* owner = nullptr);

// The document through the template, in the print preview; true when the preview opened. A failure
// shows its message and counts nothing.
bool PrintWithTemplate(std::string_view template_id, std::string_view document_id, QWidget* owner = nullptr);

// The sheet on a toolkit grid as it prints (sizes scaled by the zoom): shape, merges, cells, borders and
// the page layout; its cells read-only.
void ShowSheetOnGrid(const PrintSheet& sheet, ui::Grid& grid, double zoom = 1.0);
// The paper a sheet prints on: a standard paper by its number, a custom paper by its size, else A4.
QPageSize PrintPaperSize(const SheetPrintSettings& settings);

// The grid a filled sheet prints from: as ShowSheetOnGrid shows it, each row as tall as the text its
// cells wrap onto.
std::unique_ptr<ui::Grid> MakePrintGrid(const PrintSheet& sheet);

// The print preview of a filled sheet, with its paper, orientation and margins; true when printed.
bool PreviewPrintSheet(const PrintSheet& sheet, QWidget* owner = nullptr);

}  // namespace vz
