// The editor's money totals and the delayed reaction to typing into its panels.
#include <algorithm>

#include <QCheckBox>
#include <QLineEdit>

#include "client/forms/field_panel.h"
#include "client/shell/balloon_tips.h"
#include "client/shell/not_a_number_mark.h"
#include "client/workorders/work_order_window.h"
#include "platform/ui/controls.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"

namespace vz {

namespace {

// Row and column indexes match the grid's own, title row 0 included, so positions found in the
// copy can be used on the grid directly.
GridTexts ReadGrid(const ui::Grid& grid) {
  GridTexts rows(grid.RowCount());
  for (int row = 0; row < grid.RowCount(); ++row) {
    for (int column = 0; column < grid.ColumnCount(); ++column) {
      rows[row].push_back(grid.Text(row, column).toStdString());
    }
  }
  return rows;
}

std::string FieldValue(const FieldPanel& panel, std::string_view key) {
  return panel.GetFieldValue(panel.FindField(key));
}

// A nullopt value means "leave the field as it is", and a key missing from the panel is skipped,
// so callers can pass results without testing either.
void SetFieldValue(FieldPanel& panel, std::string_view key, const std::optional<std::string>& value) {
  if (value && panel.FindField(key) > 0) panel.SetFieldValue(panel.FindField(key), *value);
}

}  // namespace

// The lines are remembered by row key and turned into row numbers at each call, since inserting or
// deleting a line shifts the numbers. Row 0 is the title row.
std::set<int> WorkOrderWindow::UnchargedPartRows() const {
  std::set<int> rows;
  for (int row = 1; row < part_grid_->RowCount(); ++row) {
    if (uncharged_line_keys_.contains(part_grid_->RowKey(row).toStdString())) rows.insert(row);
  }
  return rows;
}

// Copies the grids and fee fields into a TotalsInput, lets ComputeWorkOrderTotals do the
// arithmetic, then writes amounts, marks, totals and shares back to the window. It reads the
// displayed texts, so a typed value must already be in its field or cell when this is called.
void WorkOrderWindow::RecalculateWorkOrderTotals() {
  const WorkOrderState& state = WorkOrderGlobals();
  TotalsInput input;
  input.audit_state = state.audit_state;
  input.services = ReadGrid(*service_grid_);
  input.parts = ReadGrid(*part_grid_);
  for (int j = 1; j <= part_grid_rows_.GetCount(); ++j)
    input.part_keys.push_back(part_grid_rows_.GetItem(j).Get("LM"));
  input.uncharged_part_rows = UnchargedPartRows();
  input.fees = ReadGrid(*fee_grid_);
  input.charge_in_feedback = state.charge_in_feedback == 1;
  // The check fee and the charged amount are read from whichever panel shows them in the current
  // mode.
  const FieldPanel& mode_panel = input.charge_in_feedback ? *foot_panel_ : *finance_panel_;
  input.has_check_fee = mode_panel.FindField("JCF") > 0;
  input.check_fee = FieldValue(mode_panel, "JCF");
  input.charged = FieldValue(mode_panel, "HJJE");
  input.manufacturer_pays_check_fee = check_fee_mode_->isChecked();

  const std::optional<TotalsResult> totals = ComputeWorkOrderTotals(input);
  // Without a result nothing is written: the old totals and marks stay and the commissions are not
  // refreshed.
  if (!totals) return;
  const auto part_column = [&](std::string_view key) {
    // part_keys starts at grid column 1, so a key at index 2 means column 3; 0 means the layout
    // has no such column.
    for (std::size_t j = 0; j < input.part_keys.size(); ++j) {
      if (input.part_keys[j] == key) return int(j) + 1;
    }
    return 0;
  };
  for (const auto& [row, amount] : totals->part_amounts) {
    if (const int column = part_column("JE"); column > 0)
      part_grid_->SetText(row, column, QString::fromStdString(amount));
  }
  // The typed cells the totals read: the ones that are no number are marked, the others not.
  const struct {
    UnreadCell::Grid kind;
    ui::Grid* grid;
    std::vector<int> columns;
  } typed_cells[] = {
      {UnreadCell::kServices, service_grid_, {4}},
      {UnreadCell::kParts, part_grid_, {part_column("SL"), part_column("DJ"), part_column("JE")}},
      {UnreadCell::kFees, fee_grid_, {2}}};
  for (const auto& typed : typed_cells) {
    for (int row = 1; row < typed.grid->RowCount(); ++row) {
      for (const int column : typed.columns) {
        // Drops the 0 that part_column gives for a column absent from the layout.
        if (column <= 0 || column >= typed.grid->ColumnCount()) continue;
        // Called for good cells as well, so a corrected cell loses its earlier mark.
        MarkNotANumber(*typed.grid, row, column,
                       std::ranges::find(totals->not_numbers, UnreadCell{typed.kind, row, column}) !=
                           totals->not_numbers.end());
      }
    }
  }
  service_total_->setText(QString::fromStdString(totals->services_total));
  part_total_->setText(QString::fromStdString(totals->parts_total));
  fee_total_->setText(QString::fromStdString(totals->fees_total));
  // The derived field differs by mode: with charging in feedback the check fee is written back,
  // otherwise the charged amount is.
  if (input.charge_in_feedback) {
    SetFieldValue(*foot_panel_, "JCF", totals->check_fee);
  } else {
    SetFieldValue(*finance_panel_, "HJJE", totals->charged);
  }
  SetFieldValue(*finance_panel_, "YHHJ", totals->customer_share);
  SetFieldValue(*finance_panel_, "CJHJ", totals->manufacturer_share);
  RefreshTechnicianCommissions();
}

void WorkOrderWindow::OnCheckFeeModeClicked() {
  check_fee_mode_->setText(check_fee_mode_->isChecked() ? QStringLiteral("厂家结算")
                                                        : QStringLiteral("用户结算"));
  RecalculateWorkOrderTotals();
}

void WorkOrderWindow::OnFinanceEditKey(int key_code) {
  if (key_code == Qt::Key_Return || key_code == Qt::Key_Enter) {
    OnFinanceFieldClick();
    return;
  }
  // Panel 3 is finance, as OnTimer reads it. The key press arrives before the box has taken the
  // character, so the text is read at the tick, not here.
  typed_panel_ = 3;
  typed_key_ = finance_panel_->GetActiveFieldKey();
  // Stopping and restarting makes the second count from the last key: presses at 0 and 600 ms give
  // one recalculation at about 1600 ms.
  timer_->SetPeriod(0);
  timer_->SetPeriod(1000);
}

// The reaction runs once per pause in typing, hence the stop first. typed_panel_ and typed_key_
// say where the typing happened, which may no longer be the active field.
void WorkOrderWindow::OnTimer() {
  timer_->SetPeriod(0);
  // Enter or Tab may have left the typed field before the timer ran: the field holds what was typed then.
  if (typed_panel_ == 3) {
    const int active = finance_panel_->GetActiveFieldIndex();
    if (typed_key_ == "JCF") {
      // Once the operator has moved on, the shared edit box holds another field's text, so it is
      // copied only while JCF is still active.
      if (finance_panel_->GetFieldKey(active) == "JCF")
        finance_panel_->SetFieldValue(active, finance_edit_->text().toStdString());
      RecalculateWorkOrderTotals();
    }
  } else if (typed_panel_ == 2) {
    const int active = foot_panel_->GetActiveFieldIndex();
    const bool still_in_field = foot_panel_->GetFieldKey(active) == typed_key_;
    if (typed_key_ == "HJJE") {
      if (still_in_field) foot_panel_->SetFieldValue(active, foot_edit_->text().toStdString());
      RecalculateWorkOrderTotals();
    } else if (typed_key_ == "WGRQ") {
      // The date comes from the edit box while the operator is still in the field, and from the
      // panel's stored value after he has left it.
      ApplyStatusForDate("WGRQ", still_in_field ? foot_edit_->text().toStdString()
                                                : foot_panel_->GetFieldValue(foot_panel_->FindField("WGRQ")));
    }
  } else if (typed_panel_ == 1) {
    const int active = head_panel_->GetActiveFieldIndex();
    if (IsDateInputType(head_panel_->GetFieldInputType(active))) {
      ApplyStatusForDate(head_panel_->GetFieldKey(active), head_edit_->text().toStdString());
    } else {
      ShowPhoneLengthTip();
    }
  }
}

void WorkOrderWindow::ShowPhoneLengthTip() {
  const std::string key = head_panel_->GetActiveFieldKey();
  if (key != "GDDH" && key != "YDDH" && key != "JH1") return;
  // The tip shows the number of characters typed so far, so a box holding 11 digits shows 11.
  ShowBalloonTipAt(head_edit_, *balloon_, QString::number(head_edit_->text().size()));
}

}  // namespace vz
