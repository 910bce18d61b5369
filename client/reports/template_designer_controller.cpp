/*
 * Keeps one open print template and carries out a designer's operations on it, apart from any
 * window. A template is opened through the store, which fills the sheet and a record of the
 * template; the page panel is then read from that record's page setup text, and a save sends
 * sheet, record and freshly built panel text back to the store. Initialise settles the template
 * and the kind first, because the field lists, the template list and the row type checks all
 * depend on them. The detail row is a row number inside the open template's record, so edits that
 * move rows have to move it as well. Row type choices, placed fields and print settings set the
 * modified flag themselves, while the plain sheet edits leave that to the caller through
 * SetModified.
 */
#include "client/reports/template_designer_controller.h"

#include <algorithm>
#include <cmath>
#include <system_error>

#include "client/data/data_service.h"
#include "client/documents/table_gateway.h"
#include "client/reports/print_template.h"
#include "common/ini_file.h"
#include "common/pinyin_initials.h"
#include "common/text.h"
#include "common/typed_number.h"

namespace vz {

namespace {

constexpr std::string_view kCustomPaperSection = "自定义纸张";
constexpr std::string_view kCustomPaperListKey = "列表";
constexpr char kCustomPaperSeparator = '\t';
constexpr int kAllLines = 63;

// Turns an ID into the text that the queries and gateway calls use: the leading integer alone,
// with a negative one raised to 0. Anything after the number never reaches the SQL text.
std::string IdText(std::string_view id) {
  return std::to_string(std::max(0LL, LeadingInteger(id)));
}

// A whole text that is a number: the margins and the custom sizes.
std::optional<double> WholeNumber(std::string_view text) {
  return WholeTypedNumber(text);
}

// A typed size as the page setup and the custom papers store it: the value its check read, in ASCII
// ("１０" is "10"), which every later reading of the stored text reads back; any other text as typed.
std::string SizeText(std::string_view typed) {
  return TypedNumberText(typed).value_or(std::string(typed));
}

// A negative number becomes "0"; text that is no number at all passes through SizeText as typed,
// so "-3" gives "0" and "abc" stays "abc".
std::string MarginText(const std::string& typed) {
  const std::optional<double> value = WholeNumber(typed);
  return value && *value < 0 ? "0" : SizeText(typed);
}

// Empty pieces are kept, so n separators give n + 1 pieces: "21," gives "21" and "", while "21"
// gives one piece. Only an entirely empty text gives none, which lets callers loop over a missing
// list without a special case.
std::vector<std::string> SplitAt(std::string_view text, char separator) {
  std::vector<std::string> pieces;
  if (text.empty()) return pieces;
  std::size_t start = 0;
  for (std::size_t at = text.find(separator); at != std::string_view::npos;
       at = text.find(separator, start)) {
    pieces.emplace_back(text.substr(start, at - start));
    start = at + 1;
  }
  pieces.emplace_back(text.substr(start));
  return pieces;
}

// Visits the part of the area that lies on the sheet. Rows and columns count from 1, and an area
// reaching past an edge is clipped, so the callback never gets a cell outside the sheet. An area
// whose bottom is above its top, or right before its left, visits nothing.
template <class F>
void ForEachCell(PrintSheet& sheet, const SheetArea& area, F change) {
  for (int row = std::max(area.top, 1); row <= std::min(area.bottom, sheet.Rows()); ++row) {
    for (int column = std::max(area.left, 1); column <= std::min(area.right, sheet.Columns()); ++column)
      change(sheet.Cell(row, column));
  }
}

}  // namespace

const std::vector<std::string>& DesignerStandardPapers() {
  static const std::vector<std::string> papers = [] {
    std::vector<std::string> names;
    // The numbering has no stored length: names are asked for from 1 until the first empty one.
    // The numbers must therefore run without a gap, and the name at index i belongs to paper i +
    // 1.
    for (int paper = 1; !StandardPaperName(paper).empty(); ++paper)
      names.emplace_back(StandardPaperName(paper));
    return names;
  }();
  return papers;
}

// Widths and heights are written without a unit, margins with "mm". The orientation key is left
// out altogether when the panel holds neither 0 nor 1, so "not chosen" stays distinct from
// portrait.
std::string BuildDesignerPageSetupText(const DesignerPagePanel& panel) {
  std::string text = "{paper:'" + std::to_string(panel.paper) + "',papername:'" + panel.paper_name +
                     "',width:'" + SizeText(panel.width) + "',height:'" + SizeText(panel.height) + "'";
  if (panel.orientation == 0) text += ",orientation:'0'";
  if (panel.orientation == 1) text += ",orientation:'1'";
  text += ",marginTop:'" + MarginText(panel.margin_top) + "mm'";
  text += ",marginLeft:'" + MarginText(panel.margin_left) + "mm'";
  text += ",marginBottom:'" + MarginText(panel.margin_bottom) + "mm'";
  text += ",marginRight:'" + MarginText(panel.margin_right) + "mm'";
  return text + "};";
}

// The way back from the stored text to the panel, used each time a template is opened. Apart from
// the paper number, the fields are taken over as texts.
DesignerPagePanel DesignerPanelFromText(std::string_view page_setup) {
  const PageSetupFields fields = ReadPageSetupFields(page_setup);
  DesignerPagePanel panel;
  panel.paper = int(LeadingInteger(fields.paper));
  panel.paper_name = fields.paper_name;
  panel.width = fields.width;
  panel.height = fields.height;
  panel.orientation = fields.orientation;
  panel.margin_top = fields.margin_top;
  panel.margin_left = fields.margin_left;
  panel.margin_bottom = fields.margin_bottom;
  panel.margin_right = fields.margin_right;
  return panel;
}

std::vector<DesignerPaperItem> DesignerPaperList(const std::vector<std::string>& printer_papers,
                                                 const std::vector<DesignerCustomPaper>& custom) {
  std::vector<DesignerPaperItem> items{{"", 0}};
  const std::vector<std::string>& standard = DesignerStandardPapers();
  // Counts every printer paper, including those that get a standard number, so a value depends on
  // the position in the printer's list. With printer papers "A3" and "X" and one custom paper "Y",
  // "A3" gets 1, "X" gets 999 + 2 = 1001 and "Y" gets 999 + 3 = 1002.
  int place = 0;
  for (const std::string& name : printer_papers) {
    ++place;
    const auto found = std::find(standard.begin(), standard.end(), name);
    items.push_back({name, found != standard.end() ? int(found - standard.begin()) + 1 : 999 + place});
  }
  // The program's own papers follow the printer's, numbered on from them.
  for (const DesignerCustomPaper& paper : custom) items.push_back({paper.name, 999 + ++place});
  items.push_back({std::string(kDesignerCustomPaperItem), -1});
  return items;
}

// One section holds two sorts of keys: the list key with the names separated by tabs, and one key
// per name with "width,height". The list gives the order and decides which papers exist; a size
// key that is not listed is not returned.
std::vector<DesignerCustomPaper> ReadDesignerCustomPapers(const std::filesystem::path& sys_ini) {
  const IniFile ini(sys_ini.string());
  std::vector<DesignerCustomPaper> papers;
  for (const std::string& name :
       SplitAt(ini.Read(kCustomPaperSection, kCustomPaperListKey), kCustomPaperSeparator)) {
    // Exactly two pieces are required, so a listed name whose size entry is missing or has an
    // extra comma is skipped instead of appearing with a wrong size.
    const std::vector<std::string> size = SplitAt(ini.Read(kCustomPaperSection, name), ',');
    if (name.empty() || size.size() != 2) continue;
    papers.push_back({name, size[0], size[1]});
  }
  return papers;
}

// Adds the paper, or replaces the sizes of one with the same trimmed name. Asking whether to
// replace is left to the caller, since an existing name is simply overwritten here.
bool StoreDesignerCustomPaper(const std::filesystem::path& sys_ini, const DesignerCustomPaper& paper) {
  const std::optional<double> width = WholeNumber(paper.width);
  const std::optional<double> height = WholeNumber(paper.height);
  const std::string name = Trim(paper.name);
  // A name doubles as a key in the section and as an entry in the tab-separated list. A tab inside
  // it would split it into two entries, and a name equal to the list key would overwrite the list
  // itself.
  if (name.empty() || name.find(kCustomPaperSeparator) != std::string::npos || name == kCustomPaperListKey ||
      !width || !height || *width <= 0 || *height <= 0)
    return false;
  const IniFile ini(sys_ini.string());
  std::string list;
  bool listed = false;
  // The list is rebuilt from the papers that can be read, so an entry with an unusable size drops
  // out at the next store. A name already present keeps its place.
  for (const DesignerCustomPaper& stored : ReadDesignerCustomPapers(sys_ini)) {
    listed = listed || stored.name == name;
    list += (list.empty() ? "" : std::string(1, kCustomPaperSeparator)) + stored.name;
  }
  if (!listed) list += (list.empty() ? "" : std::string(1, kCustomPaperSeparator)) + name;
  // The size goes first, and a failure there stops before the list is written. The list thus never
  // gains a name whose size could not be stored.
  return ini.Write(kCustomPaperSection, name, SizeText(paper.width) + "," + SizeText(paper.height)) &&
         ini.Write(kCustomPaperSection, kCustomPaperListKey, list);
}

std::string DesignerCustomPaperFailedText(std::string_view name) {
  return "自定义纸张 【" + std::string(name) +
         "】失败！ 可以进入控制面板-打印机和传真    在空白处点右键，选择　服务器属性来自定义纸张。";
}

// Two ranges in one ascending list: 16 to 50 in steps of 2 fill positions 0 to 17, and the larger
// sizes follow from 60 at position 18.
const std::vector<int>& DesignerFontSizes() {
  static const std::vector<int> sizes = [] {
    std::vector<int> list;
    for (int size = 16; size <= 50; size += 2) list.push_back(size);
    for (int size : {60, 72, 80, 90, 100, 110, 120, 130, 140, 150, 160, 180, 200, 300, 400, 500, 700})
      list.push_back(size);
    return list;
  }();
  return sizes;
}

// A listed size gives its index, so 20 gives 2. An unlisted one such as 17 gives 0, the same
// answer as for 16; the result alone does not show whether the size was found.
int FindFontSizeItem(int font_size) {
  const std::vector<int>& sizes = DesignerFontSizes();
  const auto found = std::find(sizes.begin(), sizes.end(), font_size);
  return found == sizes.end() ? 0 : int(found - sizes.begin());
}

// The folder is copied into program_folder_ before the parameter is moved into the store. This
// relies on program_folder_ being declared ahead of store_ in the class, since members are
// initialised in declaration order. The data service, gateway and layouts are held by reference
// and must outlive the controller.
TemplateDesignerController::TemplateDesignerController(DataService& data, TableGateway& gateway,
                                                       const LayoutTexts& layouts,
                                                       std::filesystem::path program_folder)
    : data_(data),
      gateway_(gateway),
      layouts_(layouts),
      program_folder_(program_folder),
      store_(data, std::move(program_folder)) {}

// Only a missing kind returns false. A database or opening error also fills the message but
// returns true, so the caller has to look at both the result and the message.
bool TemplateDesignerController::Initialise(std::string_view template_id, std::string_view kind_id,
                                            std::string& message) {
  message.clear();
  open_ = OpenTemplate();
  sheet_.Reset();
  // An ID that is not above 0 becomes an empty text, which the steps below read as "not given".
  template_id_ = LeadingInteger(template_id) > 0 ? IdText(template_id) : std::string();
  kind_id_ = LeadingInteger(kind_id) > 0 ? IdText(kind_id) : std::string();
  if (!template_id_.empty()) {
    // Opening may replace kind_id_ with the kind from the template's own record, so the kind is
    // tested only afterwards: a template ID alone can be enough.
    message = OpenTemplateById(template_id_);
    if (!message.empty()) return true;
  }
  if (kind_id_.empty()) {
    message = kDesignerNoKindText;
    return false;
  }
  if (template_id_.empty()) {
    const Row first = data_.SelectRow("select ID from dylb where KID='" + kind_id_ + "' order by ID limit 1");
    if (std::string error = data_.GetLastError(); !error.empty()) {
      message = std::move(error);
      return true;
    }
    // A kind without templates is no error: nothing is opened, the message stays empty and the
    // field lists are still filled.
    if (first.GetID() > 0) message = OpenTemplateById(std::to_string(first.GetID()));
  }
  if (message.empty()) message = FillFieldLists();
  return true;
}

// Uses the current kind_id_, so the kind must be settled first. The row set counts from 1, and the
// order by ID makes the first entry the template that Initialise opens when it is given only a
// kind.
std::vector<std::pair<std::string, std::string>> TemplateDesignerController::KindTemplates() {
  std::vector<std::pair<std::string, std::string>> templates;
  const RowSet rows = data_.SelectRows("select ID,MC from dylb where KID='" + kind_id_ + "' order by ID");
  for (int i = 1; i <= rows.GetCount(); ++i)
    templates.emplace_back(rows.GetItem(i).Get("MC"), std::to_string(rows.GetItem(i).GetID()));
  return templates;
}

// The store works on the live sheet but fills a local record. If it reports an error, the open
// record, both IDs and the panel keep their earlier values. The catalogue is not refilled here,
// although the kind may change; Initialise calls FillFieldLists after this.
std::string TemplateDesignerController::OpenTemplateById(std::string_view id) {
  OpenTemplate opened;
  std::string error = store_.Open(id, sheet_, opened);
  if (!error.empty()) return error;
  open_ = std::move(opened);
  template_id_ = open_.id.empty() ? IdText(id) : open_.id;
  // A record without a usable kind leaves the kind that was set before.
  if (LeadingInteger(open_.kind_id) > 0) kind_id_ = IdText(open_.kind_id);
  panel_ = DesignerPanelFromText(open_.page_setup);
  return {};
}

// The kind, the field lists and the panel stay as they are, so another template of the same kind
// can be opened afterwards.
void TemplateDesignerController::CloseTemplate() {
  open_ = OpenTemplate();
  sheet_.Reset();
  template_id_.clear();
}

std::string TemplateDesignerController::FillFieldLists() {
  return FillTemplateFieldLists(kind_id_, gateway_, layouts_, catalogue_);
}

// The file name is tested first, so with nothing open the operator reads that message and not the
// one about the ID. An empty refusal converts to false and means the save may go on.
DesignerRefusal TemplateDesignerController::CheckSave() const {
  if (open_.file_name.empty())
    return {std::string(kDesignerNothingOpenText), std::string(kDesignerWrongActionTitle)};
  if (LeadingInteger(open_.id) <= 0)
    return {std::string(kDesignerNoIdText), std::string(kDesignerWrongActionTitle)};
  return {};
}

std::string TemplateDesignerController::OverwriteQuestion() const {
  // Joining an empty last part gives the folder text its trailing separator, so the file name can
  // be appended directly.
  return "你要复盖" + (program_folder_ / "RePort" / "").string() +
         ReportFile(open_.file_name).filename().string() + ",如果复盖了是不可恢复的。";
}

// The page setup comes from the panel as it is now, not from the text loaded with the template, so
// panel changes are saved even if they were never applied to the sheet. CheckSave is not repeated
// here.
TemplateSaveResult TemplateDesignerController::Save() {
  return store_.Save(sheet_, open_, PageSetupText());
}

// Updates the name and file name in the table first and moves the file only once that has
// succeeded, so a refused update leaves the file where it was.
std::string TemplateDesignerController::Rename(std::string_view id, std::string_view old_name,
                                               std::string_view new_name) {
  const std::string file_name = GetPinyinInitials(new_name) + ".frf";
  // The name as shown and the file name as read: another desk's rename meanwhile refuses this one.
  const Row stored = data_.SelectRow("select ID, MC, WJM from dylb where ID='" + IdText(id) + "'");
  if (std::string error = data_.GetLastError(); !error.empty()) return error;
  // Builds the "before" row from two sources: the name the operator saw, and the file name just
  // read. The "after" row is a copy with the two new values, so MC and WJM are the only columns in
  // which the two differ.
  Row shown = stored;
  shown.Set("ID", IdText(id));
  shown.Set("MC", old_name);
  Row renamed = shown;
  renamed.Set("MC", new_name);
  renamed.Set("WJM", file_name);
  if (std::string error = gateway_.UpdateHeldColumns(GatewayTable::kDylb, renamed, shown, {"MC", "WJM"});
      !error.empty())
    return error;
  // The copy follows its template when it carries the old name's initials; a name that is no file
  // name (a separator, "..") moves nothing.
  const std::filesystem::path from = ReportFile(GetPinyinInitials(old_name) + ".frf");
  const std::filesystem::path to = ReportFile(file_name);
  // The table already holds the new name at this point, so a move that fails, for instance because
  // no copy exists yet, does not turn the rename into an error.
  std::error_code ignored;
  // Names with the same initials give the same path, and then there is nothing to move.
  if (!from.empty() && !to.empty() && from != to) std::filesystem::rename(from, to, ignored);
  return {};
}

// Removes the table row only. The file name is handed out on success alone, so the caller can ask
// about the file and then pass the name to DeleteFile.
std::string TemplateDesignerController::Delete(std::string_view id, std::string& file_name) {
  const Row row = data_.SelectRow("select * from dylb where ID='" + IdText(id) + "'");
  if (std::string error = data_.GetLastError(); !error.empty()) return error;
  // The row is read before deleting for two reasons: this mark refuses the delete, and the file
  // name could no longer be read afterwards.
  if (row.Get("XT") == "1") return std::string(kDesignerBuiltInText);
  if (std::string error = gateway_.DeleteById(GatewayTable::kDylb, IdText(id)); !error.empty()) return error;
  file_name = row.Get("WJM");
  return {};
}

std::string TemplateDesignerController::DeleteFile(std::string_view file_name) {
  const std::filesystem::path file = ReportFile(file_name);
  std::error_code error;
  // remove also returns false when the file does not exist, so a copy that was already gone gives
  // the same message as one that could not be deleted.
  if (file.empty() || !std::filesystem::remove(file, error)) return std::string(kDesignerFileNotDeletedText);
  return {};
}

void TemplateDesignerController::Merge(const SheetArea& selection) {
  sheet_.Merge(selection);
}

void TemplateDesignerController::Split(int row, int column) {
  sheet_.Split(row, column);
}

DesignerRefusal TemplateDesignerController::DeleteRows(const SheetArea& selection, bool from_menu) {
  if (sheet_.Rows() <= 1)
    return from_menu ? DesignerRefusal{"最少保留一行", "出错"}
                     : DesignerRefusal{"只有一行了，不能再删除行了", "操作失败"};
  // Goes from the bottom up, because deleting a row shifts those below it; the rows still to be
  // deleted keep their numbers.
  for (int row = selection.bottom; row >= selection.top; --row) {
    // Deleting the detail row itself leaves none (0). A detail row further down moves up once per
    // deleted row: with rows 2 to 3 deleted, detail row 5 becomes 4 and then 3.
    if (row == open_.detail_row) open_.detail_row = 0;
    if (open_.detail_row > row) --open_.detail_row;
    sheet_.DeleteRow(row);
  }
  return {};
}

DesignerRefusal TemplateDesignerController::DeleteColumns(const SheetArea& selection, bool from_menu) {
  if (sheet_.Columns() <= 1)
    return from_menu ? DesignerRefusal{"最少保留一列", "出错了"}
                     : DesignerRefusal{"只有一列了，不能再删除列了", "操作失败"};
  // From right to left for the same reason as with rows. No column number is kept in the open
  // template's state here, so nothing needs adjusting.
  for (int column = selection.right; column >= selection.left; --column) sheet_.DeleteColumn(column);
  return {};
}

// Each new row goes directly below after_row, and a detail row below that point moves down each
// time: after row 2 with a count of 2, detail row 3 becomes 5. A count of 0 or less does nothing.
void TemplateDesignerController::InsertRows(int after_row, int count) {
  for (int i = 0; i < count; ++i) {
    sheet_.InsertRow(after_row + 1);
    if (open_.detail_row > after_row) ++open_.detail_row;
  }
}

void TemplateDesignerController::InsertColumns(int after_column, int count) {
  for (int i = 0; i < count; ++i) sheet_.InsertColumn(after_column + 1);
}

void TemplateDesignerController::AddLines(const SheetArea& selection, int edges) {
  // The full value is matched exactly and handled cell by cell, each cell getting its four edges,
  // which also draws the lines between cells. Any other value goes to the sheet once for the whole
  // area.
  if (edges == kAllLines) {
    for (int row = selection.top; row <= selection.bottom; ++row) {
      for (int column = selection.left; column <= selection.right; ++column)
        sheet_.AddBorders({row, column, row, column}, kEdgeLeft | kEdgeTop | kEdgeRight | kEdgeBottom);
    }
  } else {
    sheet_.AddBorders(selection, edges);
  }
  // Beyond the first column a left line is the right line of the cells before it: that is what the
  // template keeps.
  if ((edges & kEdgeLeft) && selection.left > 1)
    sheet_.AddBorders({selection.top, selection.left - 1, selection.bottom, selection.left - 1}, kEdgeRight);
}

// Clears the cells' own borders and then, as the counterpart of AddLines, the line kept on the
// neighbouring column. For a selection starting at column 3, column 2 loses its right line;
// without that, the selection's left line would remain visible.
void TemplateDesignerController::RemoveAllLines(const SheetArea& selection) {
  ForEachCell(sheet_, selection, [](SheetCell& cell) { cell.borders = 0; });
  if (selection.left > 1) {
    ForEachCell(sheet_, {selection.top, selection.left - 1, selection.bottom, selection.left - 1},
                [](SheetCell& cell) { cell.borders &= ~kEdgeRight; });
  }
}

// Replaces the whole attribute value of each cell, so the caller passes the complete combination
// and not just the one being switched.
void TemplateDesignerController::SetFontAttributes(const SheetArea& selection, int attributes) {
  ForEachCell(sheet_, selection, [attributes](SheetCell& cell) { cell.font_attributes = attributes; });
}

void TemplateDesignerController::SetFontSize(const SheetArea& selection, int size) {
  ForEachCell(sheet_, selection, [size](SheetCell& cell) { cell.font_size = size; });
}

void TemplateDesignerController::SetAlignment(const SheetArea& selection, SheetAlignment alignment) {
  ForEachCell(sheet_, selection, [alignment](SheetCell& cell) { cell.alignment = alignment; });
}

void TemplateDesignerController::SetTextColour(const SheetArea& selection, int colour) {
  ForEachCell(sheet_, selection, [colour](SheetCell& cell) { cell.text_colour = colour; });
}

void TemplateDesignerController::SetBackgroundColour(const SheetArea& selection, int colour) {
  ForEachCell(sheet_, selection, [colour](SheetCell& cell) { cell.background_colour = colour; });
}

// The value is checked before the first row is touched, so a refusal changes nothing. Unlike the
// cell edits, the row numbers go to the sheet without clipping.
bool TemplateDesignerController::SetRowHeights(const SheetArea& selection, int height) {
  if (height <= 0) return false;
  for (int row = selection.top; row <= selection.bottom; ++row) sheet_.SetRowHeight(row, height);
  return true;
}

bool TemplateDesignerController::SetColumnWidths(const SheetArea& selection, int width) {
  if (width <= 0) return false;
  for (int column = selection.left; column <= selection.right; ++column) sheet_.SetColumnWidth(column, width);
  return true;
}

// Marks each selected cell as a picture cell but stores the bytes in the given cell alone. That
// cell should lie within the selection, or it would hold bytes without being marked.
void TemplateDesignerController::InsertPicture(const SheetArea& selection, int row, int column,
                                               std::string bytes) {
  ForEachCell(sheet_, selection, [](SheetCell& cell) {
    cell.picture = true;
    cell.alignment = SheetAlignment::kGeneral;  // the picture's own placement
  });
  sheet_.Cell(row, column).picture_bytes = std::move(bytes);
}

void TemplateDesignerController::ClearSelection(const SheetArea& selection, int row, int column) {
  // Read before the loop, which may reset this very flag. The cell at the cursor decides for the
  // whole selection: if it is a text cell, picture cells elsewhere in the selection lose their
  // text but stay pictures.
  const bool picture = sheet_.Cell(row, column).picture;
  ForEachCell(sheet_, selection, [picture](SheetCell& cell) {
    cell.text.clear();
    if (!picture) return;
    cell.picture = false;
    cell.picture_bytes.clear();
  });
}

void TemplateDesignerController::SetCellText(int row, int column, std::string_view text) {
  sheet_.Cell(row, column).text = std::string(text);
}

// Searches from the left and reports the first matching column; without a match, column is left
// untouched.
bool TemplateDesignerController::RowHoldsField(int row, const std::vector<TemplateCatalogueField>& fields,
                                               int& column) const {
  for (int at = 1; at <= sheet_.Columns(); ++at) {
    const std::string& text = sheet_.Cell(row, at).text;
    for (const TemplateCatalogueField& field : fields) {
      // Looks for the end of the form PlaceField writes, "%caption_reference%". The closing "%"
      // keeps a reference from matching a longer one that merely begins with it. An empty
      // reference is skipped, as it would match any "%".
      if (!field.reference.empty() && text.find(field.reference + "%") != std::string::npos) {
        column = at;
        return true;
      }
    }
  }
  return false;
}

// There is one detail row at most, so choosing another row as detail silently frees the earlier
// one. Both checks read the catalogue, which must have been filled for the current kind. A row
// below 1 is ignored without a message.
DesignerRowTypeResult TemplateDesignerController::ChooseRowType(int row, bool detail) {
  DesignerRowTypeResult result;
  if (row < 1) return result;
  if (!detail && row == open_.detail_row) {
    if (RowHoldsField(row, catalogue_.lines, result.column)) {
      result.message = kDesignerDetailFieldText;
      return result;
    }
    open_.detail_row = 0;
  } else if (detail) {
    if (RowHoldsField(row, catalogue_.head, result.column)) {
      result.message = kDesignerHeadFieldText;
      return result;
    }
    open_.detail_row = row;
  }
  open_.modified = true;
  return result;
}

// This and FieldRefusal cover opposite cases: a field from another tab on the detail row is a
// question, a line field on any other row is a refusal. PlaceField checks neither, so both belong
// before it.
std::string TemplateDesignerController::FieldQuestion(int row, DesignerFieldTab tab) const {
  return row == open_.detail_row && tab != DesignerFieldTab::kLines ? std::string(kDesignerNotDetailFieldText)
                                                                    : std::string();
}

std::string TemplateDesignerController::FieldRefusal(int row, DesignerFieldTab tab) const {
  return row != open_.detail_row && tab == DesignerFieldTab::kLines ? std::string(kDesignerFreeRowText)
                                                                    : std::string();
}

void TemplateDesignerController::PlaceField(int row, int column, const TemplateCatalogueField& field) {
  // This one reference is swapped for another before it is written; others go in unchanged. A
  // field "X" with reference "a.b" becomes "%X_a.b%", and one without a reference becomes "%X%".
  // The cell's previous text is replaced.
  std::string reference = field.reference == "wxsj.YGID" ? "ygsj.MC" : field.reference;
  if (!reference.empty()) reference = "_" + reference;
  sheet_.Cell(row, column).text = "%" + field.caption + reference + "%";
  open_.modified = true;
}

void TemplateDesignerController::ApplyPanelToSheet() {
  ApplyPrintPageSetup(PageSetupText(), sheet_);
}

void TemplateDesignerController::TakePrintSettings(const SheetPrintSettings& settings) {
  panel_.paper = settings.paper;
  // Anything other than 1 counts as portrait, so after the print dialog the panel always has an
  // orientation and the page setup text always states it.
  panel_.orientation = settings.orientation == 1 ? 1 : 0;
  // Tenths of a millimetre become the text the panel holds, with a decimal only when needed: 254
  // gives "25.4" and 200 gives "20". The unit is added later, when the page setup text is built.
  const auto millimetres = [](int tenths) {
    std::string text = std::to_string(tenths / 10);
    if (tenths % 10 != 0) text += "." + std::to_string(std::abs(tenths % 10));
    return text;
  };
  panel_.margin_top = millimetres(settings.margin_top);
  panel_.margin_left = millimetres(settings.margin_left);
  panel_.margin_bottom = millimetres(settings.margin_bottom);
  panel_.margin_right = millimetres(settings.margin_right);
  open_.modified = true;
}

}  // namespace vz
