/*
 * Shows the partner list in a grid and carries out its toolbar commands. BuildColumns must run
 * before a page is shown, because rows are filled from the column descriptors it stores. Row 0 is
 * the header, which lets 0 mean "no row" throughout; column 0 holds the sub-card mark and the last
 * column the partner's ID, from which the commands learn which partner a row shows. Queries and
 * deletion go through the controller, while this class asks the operator and updates the rows.
 */
#include "client/stock/partner_list_grid.h"

#include <QWidget>

#include "client/documents/layout_text.h"
#include "client/documents/record_guard.h"
#include "client/documents/table_gateway.h"
#include "client/shell/desk_session.h"
#include "client/shell/grid_utilities.h"
#include "client/shell/list_toolbar.h"
#include "client/shell/module_registry.h"
#include "client/shell/paged_list.h"
#include "client/shell/partner_edit_params.h"
#include "client/shell/permission.h"
#include "common/text.h"
#include "platform/ui/bars.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/qt_strings.h"

namespace vz {

namespace {

constexpr int kRowHeight = 22;
constexpr char kSubCardsMark[] = "+";

}  // namespace

PartnerListGrid::PartnerListGrid(QWidget* owner, ui::Grid* grid, ui::HypertextBox* footer)
    : owner_(owner), grid_(grid), footer_(footer), controller_(Session().data_service(), GetTableGateway()) {}

void PartnerListGrid::BuildColumns() {
  LayoutTexts& layouts = Session().layouts();
  // Drops the data rows and leaves the header alone.
  grid_->SetRowCount(1);
  columns_ = SetUpGridFromLayout(layouts.GetLayoutText(kPartnerLayoutKey), *grid_, 1, kPartnerLayoutKey, 0,
                                 "H", &layouts);
  grid_->SetColumnWidth(0, 24);
  grid_->SetDefaultRowHeight(kRowHeight);
}

void PartnerListGrid::ShowFirstPage(std::string sql) {
  controller_.SetQuery(std::move(sql), Session().main_values.list_page_size);
  ShowPage(0);
}

void PartnerListGrid::ShowPage(int page) {
  // Shared by both callbacks: the loader fills it for the whole page, and the row callback then
  // only looks up each partner without a query of its own.
  std::set<long long> parents;
  ShowPagedRecords(
      {owner_, grid_, footer_},
      [&](std::string&) {
        const Pager pager = controller_.LoadPage(page);
        parents = controller_.PartnersWithSubCards(pager.GetRows());
        return pager;
      },
      [&](int i, const Row& partner) {
        FillRow(i, partner);
        grid_->SetText(i, 0, parents.count(partner.GetID()) ? Q(kSubCardsMark) : QString());
      },
      {.read_only = true});
}

// Cell i goes to column i + 1, so three descriptors fill columns 1 to 3 and the ID goes to column
// 4. The loop stops at the shorter of cells and columns, and column 0 is left as it was.
void PartnerListGrid::FillRow(int row, const Row& partner) {
  const std::vector<std::string> cells = PartnerRowCells(columns_, partner);
  for (std::size_t i = 0; i < cells.size() && int(i) + 1 < grid_->ColumnCount(); ++i)
    grid_->SetText(row, int(i) + 1, Q(cells[i]));
}

// Gives 0 for the header, a row outside the grid or a last column without a number, so callers
// need only test for a positive ID.
long long PartnerListGrid::PartnerAt(int row) const {
  if (row < 1 || row >= grid_->RowCount() || grid_->ColumnCount() < 1) return 0;
  return LeadingInteger(grid_->Text(row, grid_->ColumnCount() - 1).toStdString());
}

// Searches only the rows now in the grid; a partner on another page gives 0.
int PartnerListGrid::RowOfPartner(long long partner_id) const {
  if (partner_id <= 0) return 0;
  for (int row = 1; row < grid_->RowCount(); ++row)
    if (PartnerAt(row) == partner_id) return row;
  return 0;
}

int PartnerListGrid::CursorRow() const {
  const int row = grid_->CurrentRow();
  return row >= 1 && row < grid_->RowCount() ? row : 0;
}

void PartnerListGrid::AddToolbarItems(ui::ToolBar& toolbar) {
  toolbar.setToolButtonStyle(Qt::ToolButtonTextOnly);
  AddListEditButtons(toolbar);
}

void PartnerListGrid::HandleToolbar(int item, bool manufacturer_mode, long long new_partner_category) {
  switch (item) {
    case 1:
      OpenEditor(0, manufacturer_mode, new_partner_category);
      break;
    case 2:
      // Does nothing when the cursor is on no partner. The -1 takes the place of the default
      // category, which only a new partner gets from the caller.
      if (const long long id = PartnerAt(CursorRow()); id > 0) OpenEditor(id, manufacturer_mode, -1);
      break;
    case 3:
      DeleteCursorPartner(manufacturer_mode);
      break;
    case 5:
      ExportGridToExcel(*grid_, owner_, nullptr);
      break;
    case 6:
      grid_->PrintPreview(owner_);
      break;
    default:
      break;
  }
}

// The editor receives its input through window parameters, so they are set before it opens. An ID
// of 0 is passed as empty text. The saved parameter is cleared before and after, so that no value
// from one editing session is left for the next.
void PartnerListGrid::OpenEditor(long long partner_id, bool manufacturer_mode, long long default_category) {
  SetWindowParam(kPartnerEditIdParam, partner_id > 0 ? std::to_string(partner_id) : std::string());
  SetWindowParam(kPartnerEditManufacturerParam, manufacturer_mode ? "1" : "0");
  SetWindowParam(kPartnerEditCategoryParam, std::to_string(default_category));
  SetWindowParam(kPartnerEditSavedParam, "");
  (void)OpenMenuWindow(kPartnerEditorItem);
  SetWindowParam(kPartnerEditSavedParam, "");
}

void PartnerListGrid::DeleteCursorPartner(bool manufacturer_mode) {
  const int row = CursorRow();
  const long long id = PartnerAt(row);
  if (id <= 0) return;
  if (!MayDo(manufacturer_mode ? Action::kEditManufacturers : Action::kEditPartners)) return;
  // Checked before the question, so the operator is not asked to confirm a deletion that is
  // already refused.
  const std::string refusal = controller_.DeleteRefusal(id);
  // The in-use guard has told the operator itself.
  if (refusal == kRecordInUseText) return;
  if (!refusal.empty()) {
    ui::MessageBox(Q(refusal), ui::kButtonsOk, {}, owner_);
    return;
  }
  if (ui::MessageBox(Q(kDeletePartnerQuestionText), ui::kButtonsYesNo | ui::kIconQuestion, {}, owner_) !=
      ui::kAnswerYes)
    return;
  // Uses the clearance given above. The row leaves the grid only after the deletion succeeded, so
  // on an error the list still shows the partner.
  if (const std::string error = controller_.Delete(id); !error.empty()) {
    ui::MessageBox(Q(error), ui::kButtonsOk, {}, owner_);
    return;
  }
  grid_->RemoveRow(row);
}

// A positive partner_id means an edited partner, whose row is found by the record's own ID; if it
// is not on the page shown, nothing changes. Otherwise the record is new and gets a row directly
// below the header.
void PartnerListGrid::WriteBack(const std::string& partner_id, const Row& record) {
  int row = 0;
  if (LeadingInteger(partner_id) > 0) {
    row = RowOfPartner(record.GetID());
    if (row == 0) return;
  } else {
    InsertGridRowAt(*grid_, 1);
    row = 1;
  }
  FillRow(row, record);
  // The rectangle counts columns across and rows down: from column 0, the full width, one row
  // high. This keeps the written row read-only like those loaded by ShowPage.
  grid_->SetReadOnly(QRect(0, row, grid_->ColumnCount(), 1), true);
}

}  // namespace vz
