/*
 * Turns a print template and a saved document into a paper-sized grid and shows it in the print
 * preview. Control runs from PrintCurrentDocument, which picks the template, through
 * PrintWithTemplate, which renders the sheet and raises the print count, to PreviewPrintSheet.
 * There MakePrintGrid lays out the sheet and then stretches rows whose text wraps. Sheets count
 * from 1 in tenths of a millimetre and grids from 0 in pixels, so both are converted on the way.
 * The chosen template is written to sys.ini after the preview returns.
 */
#include "client/reports/document_printing.h"

#include <QFontMetrics>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include "client/documents/document_service.h"
#include "client/reports/print_fields.h"
#include "client/reports/print_sheet.h"
#include "client/reports/print_template.h"
#include "client/shell/busy_indicator.h"
#include "client/shell/date_texts.h"
#include "client/shell/desk_session.h"
#include "client/shell/message_window.h"
#include "common/ini_file.h"
#include "common/text.h"
#include "platform/ui/color.h"
#include "platform/ui/grid.h"
#include "platform/ui/qt_strings.h"

namespace vz {

namespace {

// Negative numbers become 0, so the callers can treat 0 as "no record" and test with <= 0.
long long IdOf(std::string_view text) {
  return std::max(0LL, LeadingInteger(text));
}

// Sheet lengths are tenths of a millimetre; the grid draws in pixels of 96 to the inch.
int GridPixels(int tenths) {
  // 254 tenths are one inch and give 96 pixels; an A4 width of 2100 gives 793.7, rounded to 794.
  // Negative lengths become 0.
  return std::max(0, int(std::lround(tenths / 254.0 * 96)));
}

QPageSize PaperSize(const SheetPrintSettings& settings) {
  const int paper = settings.paper;
  // A custom paper needs both sizes above 0. With one missing, -1 or a number above 999 falls
  // through the switch to A4.
  if ((paper == -1 || paper > 999) && settings.custom_width > 0 && settings.custom_height > 0)
    return QPageSize(QSizeF(settings.custom_width / 10.0, settings.custom_height / 10.0),
                     QPageSize::Millimeter);
  // These are the sheet settings' own paper numbers, not the values of Qt's enum, so they have to
  // be mapped one by one.
  switch (paper) {
    case 1:
      return QPageSize(QPageSize::A3);
    case 3:
      return QPageSize(QPageSize::A5);
    case 4:
      return QPageSize(QPageSize::B4);
    case 5:
      return QPageSize(QPageSize::JisB5);
    case 6:
      return QPageSize(QSizeF(390, 543), QPageSize::Millimeter, Q(StandardPaperName(6)));
    case 7:
      return QPageSize(QPageSize::Prc16K);
    case 8:
      return QPageSize(QPageSize::Prc32K);
    case 9:
      return QPageSize(QPageSize::Letter);
    case 10:
      return QPageSize(QPageSize::Legal);
    case 11:
      return QPageSize(QPageSize::Executive);
    case 12:
      return QPageSize(QPageSize::Statement);
    case 13:
      return QPageSize(QPageSize::Tabloid);
    case 14:
      return QPageSize(QPageSize::Note);
    case 15:
      return QPageSize(QPageSize::Ledger);
    case 16:
      return QPageSize(QPageSize::Folio);
    default:
      return QPageSize(QPageSize::A4);  // 2, and papers of no standard name
  }
}

// The sheet's alignment is horizontal; vertically the text is centred in each case. A value other
// than centre or right is set to the left.
Qt::Alignment AlignmentOf(SheetAlignment alignment) {
  switch (alignment) {
    case SheetAlignment::kCentre:
      return Qt::AlignHCenter | Qt::AlignVCenter;
    case SheetAlignment::kRight:
      return Qt::AlignRight | Qt::AlignVCenter;
    default:
      return Qt::AlignLeft | Qt::AlignVCenter;
  }
}

// Sheet edges and grid borders are separate sets of bits, so each bit is translated by name and
// not copied as a number.
int GridBorders(int edges) {
  return (edges & kEdgeLeft ? ui::kBorderLeft : 0) | (edges & kEdgeTop ? ui::kBorderTop : 0) |
         (edges & kEdgeRight ? ui::kBorderRight : 0) | (edges & kEdgeBottom ? ui::kBorderBottom : 0);
}

}  // namespace

void ShowSheetOnGrid(const PrintSheet& sheet, ui::Grid& target, double zoom) {
  ui::Grid* grid = &target;
  grid->SetTitleRows(0);
  grid->SetPrintGridLines(false);
  grid->SetColumnCount(sheet.Columns());
  grid->SetRowCount(sheet.Rows());
  for (int row = 0; row < sheet.Rows(); ++row) {
    for (int column = 0; column < sheet.Columns(); ++column) {
      // A grid that showed another sheet may still hold its merges. They are split before the
      // cells are filled, because an old area would overlap the new layout. An area of 1 x 1 means
      // the cell is not merged.
      if (grid->MergedArea(row, column) != QRect(column, row, 1, 1)) grid->Split(row, column);
    }
  }
  // The zoom is applied to the sheet length and the result cut to whole tenths before it is turned
  // into pixels.
  for (int column = 1; column <= sheet.Columns(); ++column)
    grid->SetColumnWidth(column - 1, GridPixels(int(sheet.ColumnWidth(column) * zoom)));
  for (int row = 1; row <= sheet.Rows(); ++row)
    grid->SetRowHeight(row - 1, GridPixels(int(sheet.RowHeight(row) * zoom)));
  for (int row = 1; row <= sheet.Rows(); ++row) {
    for (int column = 1; column <= sheet.Columns(); ++column) {
      // A covered cell lies inside a merged area whose content belongs to its first cell. It is
      // blanked and skipped, so the Merge below runs once per area.
      if (sheet.IsCovered(row, column)) {
        grid->SetCell(row - 1, column - 1, ui::GridCell());  // a grid shown again keeps no old text
        continue;
      }
      const SheetCell& source = sheet.Cell(row, column);
      const SheetArea area = sheet.AreaOf(row, column);
      ui::GridCell cell;
      cell.text = Q(source.text);
      cell.type = source.picture ? ui::CellType::Picture : ui::CellType::Text;
      cell.picture = QByteArray(source.picture_bytes.data(), qsizetype(source.picture_bytes.size()));
      cell.alignment = AlignmentOf(source.alignment);
      cell.text_color = ui::ColorFromNumber(quint32(source.text_colour));
      // Without a background colour the cell keeps the default of a new GridCell.
      if (source.background_colour) cell.back_color = ui::ColorFromNumber(quint32(*source.background_colour));
      cell.font_flags = source.font_attributes;
      // 21 half points give 11 points and 20 give 10 at zoom 1. The lower bound of 1 keeps a
      // strongly reduced sheet from asking for a font of size 0.
      cell.font_size = std::max(1, int((source.font_size + 1) / 2 * zoom));  // half points
      // The edges are taken from the whole area, so a merged cell gets the lines of its outer rim
      // and not just those of its first cell.
      cell.borders = GridBorders(sheet.AreaEdges(area));
      cell.read_only = true;
      grid->SetCell(row - 1, column - 1, cell);
      if (area.bottom > area.top || area.right > area.left)
        grid->Merge(ui::CellRange(area.top - 1, area.left - 1, area.bottom - 1, area.right - 1));
    }
  }
  const SheetPrintSettings& settings = sheet.settings();
  // The settings hold margins in tenths of a millimetre, the page layout takes millimetres: 200
  // becomes 20.
  const QMarginsF margins(settings.margin_left / 10.0, settings.margin_top / 10.0,
                          settings.margin_right / 10.0, settings.margin_bottom / 10.0);
  grid->SetPageLayout(QPageLayout(PrintPaperSize(settings),
                                  settings.orientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait,
                                  margins, QPageLayout::Millimeter));
}

// Gives callers outside this unit the same paper choice that ShowSheetOnGrid prints with.
QPageSize PrintPaperSize(const SheetPrintSettings& settings) {
  return PaperSize(settings);
}

namespace {

// The space the grid leaves between a cell's text and its left and right edges.
constexpr int kCellTextPadding = 3;

// A row is made as tall as the text of its cells needs once the values are in: a value longer than its
// cell (a brand in two scripts) wraps onto further lines, which the row's designed height would cut off.
// Merged areas over several rows keep their heights.
void FitRowsToTheirText(ui::Grid& grid) {
  for (int row = 0; row < grid.RowCount(); ++row) {
    // Starting from the present height means a row can grow but not shrink below its design.
    int needed = grid.RowHeight(row);
    for (int column = 0; column < grid.ColumnCount(); ++column) {
      const QRect area = grid.MergedArea(row, column);
      // A merged area is measured once, at its first cell. One that spans several rows is left
      // out, since its text need not fit into a single row.
      if (area.top() != row || area.left() != column || area.height() > 1) continue;
      const ui::GridCell cell = grid.Cell(row, column);
      if (cell.type == ui::CellType::Picture || cell.text.isEmpty()) continue;
      int width = 0;
      // The text can use the width of all the columns its area covers.
      for (int c = area.left(); c <= area.right(); ++c) width += grid.ColumnWidth(c);
      // As the grid draws on paper: the point size in pixels of 96 to the inch.
      QFont font = grid.font();
      if (cell.font_size > 0) font.setPointSize(cell.font_size);
      font.setBold((cell.font_flags & ui::kFontBold) != 0);
      font.setItalic((cell.font_flags & ui::kFontItalic) != 0);
      // The height must be measured at the size used for drawing: 9 points are 12 pixels at 96 to
      // the inch. A font already set in pixels reports a point size of -1 and is left as it is.
      if (font.pointSizeF() > 0) font.setPixelSize(qRound(font.pointSizeF() * 96 / 72));
      // The rectangle fixes the width for wrapping, at least 1 pixel; its height of 0 does not
      // limit the result, because boundingRect returns the space the wrapped text needs.
      const QRect text =
          QFontMetrics(font).boundingRect(QRect(0, 0, std::max(1, width - 2 * kCellTextPadding), 0),
                                          int(cell.alignment) | Qt::TextWordWrap, cell.text);
      needed = std::max(needed, text.height() + 2);
    }
    if (needed > grid.RowHeight(row)) grid.SetRowHeight(row, needed);
  }
}

}  // namespace

// No title rows and no lines but the sheet's own borders.
std::unique_ptr<ui::Grid> MakePrintGrid(const PrintSheet& sheet) {
  auto grid = std::make_unique<ui::Grid>();
  // The sheet goes on first, because the fitting below reads the column widths, merges, fonts and
  // texts that this call sets.
  ShowSheetOnGrid(sheet, *grid);
  FitRowsToTheirText(*grid);
  return grid;
}

std::string TodayText() {
  // The session's date is asked for when no last date is known.
  DateTime now = LastDateTime();
  if (now.IsEmpty()) now = GetSessionDateTime();
  return std::to_string(now.year) + "-" + std::to_string(now.month) + "-" + std::to_string(now.day);
}

std::vector<std::string> PrintListItems(const RowSet& templates, std::string_view remembered_id,
                                        bool print_save) {
  std::vector<std::string> items;
  const double remembered = LeadingNumber(remembered_id);
  for (int i = 1; i <= templates.GetCount(); ++i) {
    const Row print_template = templates.GetItem(i);
    // IDs are compared as numbers within a tolerance, so a remembered "9.0" still marks template
    // 9.
    const bool chosen = std::fabs(LeadingNumber(print_template.Get("ID")) - remembered) <= kNumberTolerance;
    // An item is the caption followed by its link code in single quotes; for a template the code
    // is its ID.
    items.push_back(std::string(chosen ? "√" : "") + "   " + print_template.Get("MC") + "'" +
                    print_template.Get("ID") + "'");
  }
  items.push_back(" 样式设计 '样式设计'");
  items.push_back(std::string(print_save ? "√" : "") + "   打印时保存'打印时保存'");
  return items;
}

PrintChoice ChoosePrintTemplate(std::string_view template_id, std::string_view document_id,
                                const RowSet& templates, std::string_view remembered_id) {
  PrintChoice choice;
  // The document is checked before the templates, so an unsaved document of a kind without
  // templates gets the message about saving.
  if (IdOf(document_id) <= 0) {
    choice.message = kPrintNeedsSaveText;
    return choice;
  }
  const auto find = [&](std::string_view id) -> std::optional<Row> {
    // An empty or zero ID finds nothing, even if a row's own ID should read as 0.
    if (IdOf(id) <= 0) return std::nullopt;
    for (int i = 1; i <= templates.GetCount(); ++i) {
      if (IdOf(templates.GetItem(i).Get("ID")) == IdOf(id)) return templates.GetItem(i);
    }
    return std::nullopt;
  };
  // An ID that is no longer in the list counts as not given and passes the choice on: with
  // templates 4 and 9, asking for 77 with nothing remembered gives 4.
  std::optional<Row> found = find(template_id);
  if (!found) found = find(remembered_id);
  if (!found && templates.GetCount() > 0) found = templates.GetItem(1);
  if (!found) {
    choice.message = kNoPrintTemplateText;
    return choice;
  }
  choice.print_template = *found;
  return choice;
}

void PrintCurrentDocument(std::string_view template_id, std::string_view remember_key,
                          std::string_view document_id, const RowSet& templates, QWidget* owner) {
  const IniFile ini(Session().sys_ini_path().string());
  const PrintChoice choice =
      ChoosePrintTemplate(template_id, document_id, templates, ini.Read(kPrintChoiceSection, remember_key));
  if (!choice.message.empty()) {
    ShowMessageBox(Q(choice.message));
    return;
  }
  // The ID is rewritten as a plain integer, so sys.ini and the renderer get the same form whatever
  // the row held.
  const std::string id = std::to_string(IdOf(choice.print_template.Get("ID")));
  // Leaving here on a failure keeps the remembered template as it was, so one that cannot be
  // rendered does not become the habit.
  if (!PrintWithTemplate(id, document_id, owner)) return;
  // The choice is a habit: a sys.ini that cannot be written costs only the habit.
  static_cast<void>(ini.Write(kPrintChoiceSection, remember_key, id));
}

bool PrintWithTemplate(std::string_view template_id, std::string_view document_id, QWidget* owner) {
  DeskSession& session = Session();
  PrintSheet sheet;
  PrintFields fields(session.data_service(), session.settings());
  // The indicator covers the rendering alone and is hidden before a message box or the preview can
  // open.
  ShowBusyIndicator(owner);
  const std::string message = fields.Render(sheet, template_id, document_id, TodayText());
  HideBusyIndicator();
  if (!message.empty()) {
    ShowMessageBox(Q(message));
    return false;
  }
  DocumentService documents(session.data_client());
  // The print count is raised on the stored head, which must still be there: a document deleted
  // meanwhile counts no print and says so.
  SaveBatch counted;
  // The database adds the 1 itself, so two stations printing the same order at once do not
  // overwrite each other's count with a number read earlier.
  counted.AddRelativeUpdate("wxsj", IdOf(document_id), "DYCS= DYCS+1", kRecordGoneText);
  if (!counted.empty()) {
    // A count that cannot be stored is reported but does not stop the print: the sheet is already
    // filled and the preview opens all the same.
    if (const std::string error = documents.SendBatch(counted).error; !error.empty()) ShowMessageBox(Q(error));
  }
  (void)PreviewPrintSheet(sheet, owner);
  // The preview's own answer is dropped. Closing it without printing also returns true, and the
  // caller then remembers the template.
  return true;
}

bool PreviewPrintSheet(const PrintSheet& sheet, QWidget* owner) {
  // The grid is owned here and has to live until PrintPreview returns, since the preview draws
  // from it.
  const std::unique_ptr<ui::Grid> grid = MakePrintGrid(sheet);
  return grid->PrintPreview(owner);
}

}  // namespace vz
