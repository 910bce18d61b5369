// The window "厂家结算": one manufacturer settlement, the work orders the company settles with a
// manufacturer (their inspection, other, material and service fees). Saving ties the listed orders to
// the settlement; auditing posts the money and marks the settlement and its orders audited; un-auditing
// takes that back. The document router opens it modally with the kind and the settlement (empty for a
// new one) in g_settlementKindParam and g_settlementIdParam; orders come from the work-order picker.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "client/documents/document_type_options.h"
#include "client/finance/manufacturer_settlement_controller.h"
#include "client/shell/toolbars.h"
#include "common/row.h"
#include "platform/ui/window.h"

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace vz {

class DocumentService;

namespace ui {
class BalloonTip;
class Button;
class Canvas;
class DateBox;
class Grid;
}  // namespace ui

class ManufacturerSettlementWindow : public ui::Window {
  Q_OBJECT

 public:
  ManufacturerSettlementWindow();
  ~ManufacturerSettlementWindow() override;

  // Shows the settlement of SettlementId(), or a new one.
  void LoadSettlement();
  // The orders of the condition inserted into the grid from the row on.
  void LoadOrders(const std::string& condition, int row);
  // A double-click on the grid: orders from the picker.
  void AddOrders(int row, int column);
  void RecomputeAmount();
  // A click on one of the settings menu's fee items.
  void ToggleFeeOption(QAction* item);
  // The fee options as stored: their ticks and the columns of the fees that count.
  void ShowFeeTicks();
  // "" on success, "取消" when declined or a field was pointed out, else the text to show.
  std::string Save();
  void Audit();
  void Unaudit();
  // "客户选择超级按钮": a manufacturer from the picker.
  void PickManufacturer();
  // A click on a button of the strip, by its command.
  void OnToolbarCommand(const QString& command);

  const std::string& SettlementId() const { return settlement_id_; }
  const Row& HeadRow() const { return head_row_; }
  bool Audited() const;

 protected:
  void OnCreate() override;
  void OnResize() override;

 private:
  void BuildControls();
  void BuildMenus();
  void Abandon(std::string_view message);
  void FillLists();
  void ShowHead();
  // What the window shows now becomes what a save holds as shown.
  void TakeShown();
  void ApplyAuditState();
  // After a refused save or audit: when another desk audited or took back the settlement since the
  // window showed it, the window takes the stored audit state (what is listed stays, locked as the state
  // locks it) and the answer is the message that says so; otherwise `refusal` as it stands.
  std::string TakeStoredAuditState(const std::string& refusal);
  // After a save refused for fees another desk changed: the listed orders show their stored fees, and
  // the amount follows.
  void ShowStoredFees();
  std::vector<SettlementRow> ReadRows() const;
  void WriteRow(int row, const SettlementRow& cells);
  SettlementFeeTicks Ticks() const;
  SettlementInput ReadInput() const;
  std::string ChosenId(const QComboBox& combo) const;
  void Navigate(bool next);
  void Print();
  void SaveFromToolbar();
  void SaveThenNew();
  void OnSaveHabit(QAction* chosen);
  void OnSettledChoice(int index);
  void ShowRowMenu();
  void InsertRow();
  void DeleteRow();
  void SortByColumn(int column);
  void ShowBalloon(QWidget* anchor, std::string_view text);

  std::unique_ptr<DocumentService> documents_;
  ManufacturerSettlementController controller_;
  std::string settlement_id_;
  std::string kind_id_;
  Row kind_row_;
  DocumentTypeOptions options_;
  Row head_row_;
  // The head and the orders it holds as loaded or last saved: what a save of the stored settlement
  // writes against and holds.
  Row shown_head_;
  std::vector<std::string> shown_orders_;
  // Each order as the grid listed it, picked or loaded: what a save holds of it.
  ShownOrderClaims shown_claims_;
  std::string audit_state_;
  std::string navigation_condition_;
  bool sort_ascending_ = true;
  ButtonStrip toolbar_;

  ui::Canvas* nav_canvas_;
  ui::Button* nav_template_;
  QFrame* head_frame_;
  QLineEdit* number_;
  ui::DateBox* date_;
  QComboBox* partner_;
  QPushButton* pick_partner_;
  QComboBox* staff_;
  QComboBox* settlement_mode_;
  QComboBox* order_state_;
  QLabel* stamp_;
  ui::Grid* grid_;
  QFrame* footer_;
  QComboBox* account_;
  QLineEdit* total_;
  QComboBox* settled_;
  QLineEdit* discount_;
  QLineEdit* count_;
  QLineEdit* remark_;
  QCheckBox* post_box_;
  ui::BalloonTip* balloon_;
  QMenu* row_menu_;
  QAction* insert_row_;
  QAction* delete_row_;
  QAction* habit_new_;
  QAction* habit_close_;
  std::vector<QAction*> fee_items_;  // in the order of kSettlementFees
};

}  // namespace vz
