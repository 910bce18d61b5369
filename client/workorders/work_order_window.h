// The work-order editor "维修安装工单": one repair or installation order with its head, service
// feedback and finance panels, its technicians, parts, services, other fees and appliance parameters,
// and the totals of its money grids. One editor exists at a time; its state is WorkOrderGlobals().
#pragma once

#include <QPointer>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "client/documents/document_type_options.h"
#include "client/workorders/work_order_controller.h"
#include "client/workorders/work_order_lines.h"
#include "client/workorders/work_order_saving.h"
#include "client/shell/save_doubt_overlay.h"
#include "platform/ui/window.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QTabWidget;

namespace vz {

class DocumentService;
class FieldPanel;
class KeySteps;

namespace ui {
class BalloonTip;
class Button;
class Canvas;
class Grid;
class ListView;
class Timer;
}  // namespace ui

class WorkOrderWindow : public ui::Window, public SettledSaveWindow {
  Q_OBJECT

 public:
  WorkOrderWindow();
  ~WorkOrderWindow() override;
  // The save whose reply the link lost settled after the operator stopped waiting: the stored order is
  // shown, as after a save whose reply came.
  bool TakeSettledSave(const std::string& reply) override;
  std::string ShownDocumentNumber() const override;
  std::string DocumentTable() const override { return "wxsj"; }
  std::string ShownDocumentId() const override {
    return head_row_.GetID() > 0 ? std::to_string(head_row_.GetID()) : std::string();
  }
  std::function<void(const std::string& id)> StoredSaveFollowUp() const override;

  // Fills the window with the order of WorkOrderGlobals().id, or a new order.
  void LoadWorkOrder();
  void RecalculateWorkOrderTotals();
  // Copies the customer (mode 0) or customer and appliance (mode 1) fields of another order. As the
  // operator's own fill (`as_typed`) it leaves the fields that typing cannot change as they are.
  void CopyOrderFieldsToHead(std::string_view order_id, int mode, bool as_typed = false);
  // Fills a caller's customer into the head fields typing could change.
  void FillHeadFromCustomer(std::string_view customer_id);
  void FillParameterGridFromCategory(std::string_view category_id);
  void FillBrandAndCategoryFromModel(std::string_view model_id);

  void OnFeedbackTabChanged();
  void OnHeadFieldClick();
  void OnHeadFieldPicked();
  void OnFinanceFieldClick();
  void OnFeedbackFieldClick();
  // A pick in the feedback panel: a date from the calendar moves the status as a typed one does.
  void OnFeedbackFieldPicked();
  void OnCheckFeeModeClicked();
  void OnFinanceEditKey(int key_code);
  void OnTimer();

  const Row& HeadRow() const { return head_row_; }
  FieldPanel& HeadPanel() { return *head_panel_; }
  FieldPanel& FootPanel() { return *foot_panel_; }
  FieldPanel& FinancePanel() { return *finance_panel_; }
  // The condition a CLJG/WXCS/GZYY lookup of the feedback panel gets from the head's brand and category.
  std::string FeedbackLookupConditionNow() const;

  // Part, service and fee lines, technicians and their commissions.
  void OnAddPartLine();
  void OnRemovePartLine();
  void OnPartCellEdited();
  // The parts picker for the current line (its list first searched for `search`, "" the whole list).
  void OnPartGridDoubleClick(const std::string& search = {});
  void OnPartGridRightClick();
  void OnLendDocumentMenu();
  void OnReturnDocumentMenu();
  void OnMissingPartRequestMenu();
  void OnImportLentParts();
  void OnChooseWarehouse();
  void OnWarehouseListOpening();
  void OnAddServiceLine();
  void OnRemoveServiceLine();
  void OnServiceCellEdited();
  void OnServiceGridDoubleClick();
  void OnAddFeeLine();
  void OnRemoveFeeLine();
  void OnFeeCellEdited();
  void OnFeeGridDoubleClick();
  void OnTechnicianEditStart();
  void OnTechnicianEditEnd();
  void OnTechnicianKey(int key_code);
  void OnTechnicianGridDoubleClick();
  void OnStaffSearchKey(int key_code);
  // A key in the staff chooser's search box or (`in_list`) its list: Down from the search box into the
  // list (Up from its first entry back), Enter or Space on an entry adds him as a click does and takes
  // the keys to his line, Tab and Escape leave the chooser on past the technicians, Shift+Tab back into
  // them. Whether it took the key.
  bool OnStaffChooserKey(const QKeyEvent& key, bool in_list);
  // A click on the list beside the technicians, at the entry's position: in the staff chooser it adds
  // him to the technicians.
  void OnStaffListClick(int position);
  void RefreshTechnicianCommissions();
  // The parts grid's rows of loaded lines that add nothing as they stand (uncharged_line_keys_).
  std::set<int> UnchargedPartRows() const;
  // The commission of one technician by his formula, which holds the substituted expression afterwards.
  std::string EvaluateTechnicianFormula(std::string& formula, std::string_view staff_id);
  // Leaves the defaults of a linked stock document of the kind and opens it (the linked one when it
  // exists, else a new one); the selected staff warehouse goes along only for the lend document.
  void OpenLinkedStockDocument(std::string_view kind_id, bool with_warehouse);
  void ConnectLinesHandlers();

  // Saving, auditing and the rights lock.
  // Moves HHZT to the status ztk assigns to a newly entered date (SHRQ only answers it); the status
  // found, or "".
  std::string ApplyStatusForDate(std::string_view key, std::string_view text);
  void OnHeadEditDoubleClick();
  // The save itself: "" saved, "取消" cancelled at a question, else the message to show. The window
  // stays on the order, so the audit and printing go on with it; a caller that loads an order into the
  // window right after (`reloaded`) takes what the next save holds from that load, so the save does
  // not read it back first.
  std::string SaveOrder(bool reloaded = false);
  // The refusal of a typed amount, line cell or send date that cannot be read, "" when all can.
  std::string RefusedTypedValue() const;
  // The save button: the save with its message or balloon, then the habit's close, new order or
  // reload. Whether the order was saved.
  bool SaveWorkOrder();
  void OnSaveAndNew();
  void OnSaveCopyAndNew();
  void OnCloseAfterSaveHabit();
  void OnNewAfterSaveHabit();
  // Every difference between the window and the order as loaded or last saved.
  std::string BuildChangeLog() const;
  // The head panel's part of it.
  std::string HeadPanelChangeLog() const;
  bool OnCanClose() override;
  // Whether anything the save stores differs from the order as loaded or last saved: the head panel,
  // the columns of ControlColumns, the technicians and the part and service lines, each read by the
  // save's own rule.
  bool HoldsUnsavedEdits() const;
  // "" audited, "取消" when the save before it was cancelled, else the message to show.
  std::string AuditOrder();
  void OnAuditSelected();
  void OnCancelAuditSelected();
  // Unlocks what a former order locked, then locks by the operator's rights and the order's state.
  void ApplyRightsAndLock();
  // What the last load locked (the toolbar's buttons follow it).
  const LockPlan& CurrentLock() const { return lock_; }

  // Toolbar, navigation, printing, field input helpers, side tabs and pictures.
  void OnToolbarClicked(const std::string& key);
  void ShowNeighbourOrder(int direction);
  void OnBalloonLinkClicked(const std::string& link);
  // The key handlers answer whether the key reaches the edit box.
  bool OnHeadEditKey(const QKeyEvent& key);
  bool OnFeedbackEditKey(const QKeyEvent& key);
  bool OnSendDateKey(const QKeyEvent& key);
  void OnFeedbackEditDoubleClick();
  void OnSendDateDoubleClick();
  void OnSendDateLostFocus();
  void OnHeaderColumnsMenu();
  void OnSizeChanged();
  void SearchOrderHistory(int index, const std::string& key, const std::string& typed);
  void OnSideTabChanged();
  void OnPictureClick(int row);
  void OnPictureDoubleClick(int row);
  void FillPictureList();
  // Prints with the template (empty: the remembered or first one), saving first when the print-save
  // option asks for it.
  void PrintOrder(const std::string& template_id);
  // The print list's items as they would show now.
  std::vector<std::string> PrintListItemsNow() const;
  void OnResize() override;

 protected:
  void OnCreate() override;
  void OnDestroy() override;

 private:
  void BuildControls();
  void BuildGrids();
  // Enter, Tab and Shift+Tab step through the head, the technicians, and the feedback tabs page by page
  // with their panels and lines grids.
  void WireKeySteps();
  void SetUpPanels();
  void ServeOpenRequest();
  // A new order opened on a WeChat report (kWorkOrderReportParam): its members fill the head, and the
  // report goes with the order's first save.
  void FillFromReport();
  void ShowPhoneLengthTip();
  // After a customer was picked into DWID: its phones, contact, address and type.
  void FillContactsOfPickedCustomer();
  void ClearGrids();
  void ShowHead(const Row& head);
  void ShowStoredLines(const StoredWorkOrder& order);
  // Ends a failed creation: the message, the busy indicator away, the window gone.
  void Abandon(std::string_view message);

  std::unique_ptr<DocumentService> documents_;
  std::unique_ptr<WorkOrderController> controller_;
  std::unique_ptr<FieldPanel> head_panel_;
  std::unique_ptr<FieldPanel> foot_panel_;
  std::unique_ptr<FieldPanel> finance_panel_;
  KeySteps* key_steps_ = nullptr;  // lives with the window
  Row kind_row_;
  Row head_row_;         // g_workOrderRow: the head shown, or a new order's defaults
  RowSet stored_lines_;  // g_workOrderStoredLines: the part lines as loaded
  // The row keys (line IDs) of the loaded lines that add nothing to the totals as they stand: requests
  // still waiting for their part (their row shows the quantity waited for) and lines whose new part was
  // given back.
  std::set<std::string> uncharged_line_keys_;
  RowSet part_grid_rows_;
  RowSet print_templates_;
  int typed_panel_ = 0;    // the panel typed into last: 1 head, 2 service feedback, 3 finance
  std::string typed_key_;  // the field typed into last, which the keys may have left before the timer

  ui::Canvas* head_canvas_;
  QLineEdit* head_edit_;
  ui::Canvas* save_canvas_;
  ui::Button* save_button_;
  ui::Canvas* copy_canvas_;
  ui::Canvas* nav_canvas_;
  QTabWidget* side_tabs_;
  QFrame* staff_frame_;
  QLineEdit* staff_search_;
  ui::ListView* staff_list_;
  QTabWidget* staff_tabs_;
  ui::Grid* staff_grid_;
  QTabWidget* feedback_tabs_;
  ui::Canvas* foot_canvas_;
  QLineEdit* foot_edit_;
  QPlainTextEdit* remark_;
  QCheckBox* auto_commission_;
  QLabel* confirm_date_label_;
  ui::Grid* service_grid_;
  QLineEdit* service_total_;
  ui::Grid* part_grid_;
  QComboBox* warehouse_combo_;
  QComboBox* old_parts_combo_;
  QLineEdit* part_total_;
  ui::Grid* fee_grid_;
  QLineEdit* fee_total_;
  ui::Grid* param_grid_;
  QLabel* dispatch_label_;
  QLabel* receive_label_;
  QLabel* app_confirm_label_;
  QLabel* location_label_;
  QLineEdit* send_date_;
  QComboBox* warranty_combo_;
  QComboBox* delivery_combo_;
  QLineEdit* delivery_note_;
  ui::Canvas* finance_canvas_;
  QLineEdit* finance_edit_;
  QListWidget* picture_list_;
  QCheckBox* check_fee_mode_;
  ui::Timer* timer_;
  ui::BalloonTip* balloon_;
  QMenu* cancel_audit_menu_;
  QAction* cancel_audit_;

  // Part, service and fee lines, technicians and their commissions.
  // Inserts parts (IDs "|"-separated) into the parts grid at its current row; shows the duplicates.
  void AddPartLines(const std::string& ids);
  // The staff IDs in the technicians grid's last column, rows 1 to the last.
  std::vector<std::string> TechnicianIds() const;
  // Removes the current technician after the question; true when removed.
  bool AskToRemoveTechnician();
  void OpenStaffChooser();
  bool IsStaffChooserOpen() const;
  // The side tab serving as staff chooser goes back to the repair history, empty: the chooser listed
  // the staff of the order it was opened for.
  void CloseStaffChooser();
  std::unique_ptr<WorkOrderLinesController> lines_;

  // Saving, auditing and the rights lock.
  void ConnectSavingHandlers();
  // Called at the end of every load.
  void AfterWorkOrderLoaded();
  DocumentTypeOptions KindOptions();
  bool HabitTicked(std::string_view caption);
  void ToggleHabit(std::string_view chosen_caption, std::string_view other_caption);
  Row saved_row_;  // the head as loaded or last saved: what the change log compares with
  // The technician and service rows of the grids as loaded or last saved, without the save's stamps.
  RowSet TechnicianLines() const;
  RowSet ServiceLines() const;
  RowSet loaded_technicians_;
  RowSet loaded_services_;
  // The part grid's lines (every cell and tick) as loaded or last saved.
  std::string PartGridText() const;
  std::string loaded_parts_;
  // One row of the part grid as PartGridText reads it; each stored line's row as loaded or last saved,
  // by the line's ID (the row's key), so that a save writes again only the lines the operator changed.
  std::string PartRowText(int row) const;
  std::map<long long, std::string> loaded_part_rows_;
  void TakeLoadedParts();
  // The order's child rows as loaded or last saved: what a save holds (another desk's change to one
  // of them refuses the save, and the editor offers to load the stored order).
  OrderChildRows held_rows_;
  // After a refused save: when another desk audited (or audited and took back) the order meanwhile,
  // the window takes the stored audit and the refusal to show; "" when the audit state is as shown.
  std::string AuditStateMovedOn();
  Row loaded_head_;  // the stored head as read by the last load
  // When the tab comes to the front: an order whose stored head changed elsewhere meanwhile (batch
  // dispatch in another tab, another desk) is loaded again, so no save writes the stale head back;
  // unless the window holds edits not saved yet, which are never loaded over (the next save holds what
  // the window showed and writes only what was changed here).
  void ReloadIfChangedElsewhere();
  // Whether the record may be left (新建, 上一张/下一张, close, another order opened into the tab): it
  // holds no unsaved edits, or the operator answers the question to leave them.
  bool MayLeaveRecord();
  // One column the save takes from a control beside the head panel (the feedback and finance panels,
  // the combos, boxes and edits of the feedback tabs, the other fees and the parameters), with the
  // operator's name for it. The save writes the head from this list, and unsaved edits are read by it.
  struct ControlColumn {
    std::string column;
    std::string caption;
    std::string value;
  };
  std::vector<ControlColumn> ControlColumns() const;
  std::vector<std::string> loaded_controls_;  // their values as loaded or last saved
  // The technicians' notice of a save left in doubt, sent once the save is known to be stored.
  struct NoticeInDoubt {
    std::string notify_list, customer, address;
  };
  NoticeInDoubt notice_in_doubt_;
  std::string report_id_;      // the WeChat report the new order is made of, until it is saved
  std::string report_fields_;  // its members for the head (a JSON object)
  void TakeLoadedControls();
  // The operator's name of a head column, for the refusal of a column another desk changed meanwhile.
  std::string ColumnCaption(const std::string& column) const;
  // After a write of the window's own (a save, the customer edit, a picture): what the write stored
  // becomes what the window holds as loaded, so it is not taken for a change made elsewhere; a column
  // another desk changed since the window read it is still held as the window shows it. `stored`: the
  // head as read after the write, when the caller has just read it; else it is read here.
  void TakeOwnWrite(const Row* stored = nullptr);
  // After a save of the window's own: the child rows it holds become the stored rows it wrote or left
  // as shown; one another desk changed, added or deleted since the window read it is still held as the
  // window shows it, so the next save over it is refused instead of made.
  struct OwnChildWrite {
    const RowSet* staff = nullptr;     // the technicians written, or none when left as loaded
    const RowSet* services = nullptr;  // the service items written, or none when left as loaded
    const RowSet* lines = nullptr;     // what was written of each shown line, in grid order
    std::vector<long long> line_ids;   // each shown line's stored ID, in grid order
  };
  void TakeOwnChildRows(const OwnChildWrite& write);
  LockPlan lock_;

  // Toolbar, navigation, printing, field input helpers, side tabs and pictures.
  void ConnectToolsHandlers();
  // After every load: the toolbar buttons follow the rights lock, the pictures the order.
  void AfterLoadTools();
  void PlaceCheckFeeModeBox(FieldPanel& panel);
  std::string PrintKeyNow() const;
  void ShowBalloonAtMouse(std::string_view text);
  void RepriceRow(int row, const std::string& price_kind);
  std::vector<QPointer<ui::Button>> toolbar_buttons_;  // g_workOrderToolbarButtons
  std::vector<QPointer<ui::Button>> nav_buttons_;      // g_workOrderNavButtons
  bool laid_out_ = false;                              // the window lays itself out once it is built
};

// Registers the work-order windows' factories in the module table.
void RegisterWorkOrderWindows();

// Every cell's text of a grid, title row included, for the editor's plain save and line rules.
GridTexts ReadGridTexts(const ui::Grid& grid);

}  // namespace vz
