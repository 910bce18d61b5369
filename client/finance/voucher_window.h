// The base of the money voucher windows (income and expense, transfer, receipt and payment): the
// controls they share (number, date, staff, settlement mode, money account, total and settled amount,
// remark, print templates, the lines grid, the audit stamp and the cover shown while a save runs), the
// two toolbars with their drop-down menus, stepping to the previous and next voucher of the kind, the
// un-audit, printing and the template designer, the save habit in sys.ini, and the question before
// leaving a changed voucher. A window of a voucher kind adds its own head controls and its rules.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "client/documents/document_type_options.h"
#include "client/finance/voucher_controller.h"
#include "client/shell/save_doubt_overlay.h"
#include "common/row.h"
#include "platform/ui/window.h"

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;

namespace vz {

class DocumentService;

namespace ui {
class BalloonTip;
class DateBox;
class Grid;
class ToolBar;
}  // namespace ui

// What tells one voucher window from another.
struct VoucherWindowShape {
  const char* caption;         // the window's caption before a kind is shown
  const char* nav_toolbar;     // new (button 1), previous (3), next (4), close (24)
  const char* action_toolbar;  // the drop-downs 打印 (0), 保存 (2), 审核 (3)
  std::string_view id_param;
  std::string_view kind_param;
  std::string_view habit_key;  // in sys.ini [保存新增]
  // The grid's columns: No, code, name, amount, remark and the hidden account ID.
  std::vector<int> widths;
  std::vector<const char*> titles;
  // What stepping past either end says.
  std::string_view first_text = kVoucherFirstText;
  std::string_view last_text = kVoucherLastText;
};

class VoucherWindow : public ui::Window, public SettledSaveWindow {
  Q_OBJECT

 public:
  ~VoucherWindow() override;
  // The save whose reply the link lost settled after the operator stopped waiting: the stored voucher is
  // shown, as after a save whose reply came.
  bool TakeSettledSave(const std::string& reply) override;
  std::string ShownDocumentNumber() const override;
  std::string DocumentTable() const override { return "wxsj"; }
  std::string ShownDocumentId() const override { return voucher_id_; }

  // Toolbar buttons 3 and 4: the voucher before or after the one shown, after the change guard agrees.
  void Navigate(bool next);
  // Menu 取消审核: an audited voucher back to a draft, with the right 899104.
  void Unaudit();
  // Menu 打印预览 and the 打印 button: the voucher through the chosen template.
  void PrintPreview();
  // Menu 样式设计: the designer on the chosen template.
  void DesignTemplate();
  // Menu 习惯:保存后新建.
  void OnSaveHabitToggled();
  // Before stepping away or closing: a changed voucher asks whether to save; false keeps it.
  bool ConfirmLeave();

  const std::string& VoucherId() const { return voucher_id_; }
  const Row& HeadRow() const { return head_row_; }
  const std::string& AuditState() const { return audit_state_; }
  bool Audited() const { return audit_state_ == kVoucherAuditedState; }
  bool Changed() const { return changed_; }
  const DocumentTypeOptions& Options() const { return options_; }

 protected:
  explicit VoucherWindow(VoucherWindowShape shape);

  // Reads the kind, its lists and the voucher of VoucherId() (a new one when it is empty) and shows it.
  virtual void Open() = 0;
  // Shows head_row_ and its lines.
  virtual void LoadVoucher() = 0;
  // A final or a draft save; true on success.
  virtual bool Save(bool draft) = 0;
  // Whether leaving asks about changes (a transfer closes without asking).
  virtual bool GuardsChanges() const { return true; }
  // Whether a voucher begun with "new" refuses printing until it is saved.
  virtual bool PrintNeedsSavedVoucher() const { return false; }
  // The 保存 (2) and 审核 (3) buttons of the action toolbar.
  virtual void OnActionButton(int button) = 0;
  // Starts a new voucher when the operator may add one of the kind (every door: 新建, its menu,
  // save-and-new, the save habit); refused, the rights message and the voucher shown stays.
  void NewVoucher();
  bool MayStartNew() const;
  // Empties the window for a new voucher.
  virtual void ClearForNewVoucher() = 0;
  // After an un-audit: the voucher shown again.
  virtual void AfterUnaudit();
  // The stamp and the locks of the head controls and the lines for audit_state_, leaving what is typed.
  virtual void ShowAuditLocks() = 0;

  void OnCreate() override;
  bool OnCanClose() override;
  void OnResize() override;

  // The kind row and its options; false (the window closing after its message) when either is missing.
  bool OpenKind();
  // Before any save: the kind's edit right, and its audit right for a save that audits (posts); a
  // refusal shows its message and the save does not start.
  bool MaySave(bool audits) const;
  // Staff, money account, settlement mode and print template lists.
  void FillCommonLists();
  // The head the window shows next: the stored voucher of VoucherId(), or `fresh` for a new one.
  void TakeHead(const Row& fresh);
  // Shows the common head fields of head_row_ and empties the grid to its title row.
  void ShowCommonHead();
  // Shows the lines (code, name, amount, remark, account ID from kjkmbh, kjkmmc, JE, BZ, kjkmid).
  void ShowLines(const RowSet& lines);
  // The stamp, the enabled head controls and the grid's locks of the audit state.
  void ApplyAuditState(const std::vector<QWidget*>& head_controls);
  // Appends an empty line row (columns 0 to 2 read-only).
  void AppendEmptyRow();
  // The lines as the grid shows them, rows 1 to the last.
  std::vector<VoucherLine> ReadLines() const;
  // The account of a picked ID into a row: code, name, ID, the cursor on its amount and an empty row
  // at the end. False when the account is not there.
  bool PutAccountOnRow(int row, std::string_view account_id);
  // Delete empties a line's cells; any key on the last row appends one (`grow_when_audited`: also on an
  // audited voucher).
  void OnGridKey(int key, bool grow_when_audited);
  // The cover while a save runs.
  void ShowSaving(bool shown);
  // A refused save: the balloon at its control, its message, or the number box's focus.
  void ShowRefusal(const VoucherRefusal& refusal, QWidget* partner);
  // After a successful save: the window takes the saved voucher's ID and shows it as stored (number,
  // state, stamp), so a further save updates that voucher and a step moves from it.
  void ShowSavedVoucher();
  // After a refused save of a stored voucher: when another desk audited or took back the voucher since
  // the window showed it, the window takes the stored audit state (what is typed stays, locked as the
  // state locks it) and the answer is the message that says so; otherwise `refusal` as it stands.
  std::string TakeStoredAuditState(const std::string& refusal);
  // Shows a refusal of the save; one because another desk changed a field or the lines this save held
  // comes with the offer to load the voucher as stored (what was typed stays otherwise).
  void TellRefusal(const std::string& message);
  // The remark-only save of an audited voucher, holding the state shown; "" or the message shown.
  std::string SaveAuditedRemark();
  // The habit after a toolbar save: a new voucher or closing.
  void AfterToolbarSave();
  // The Delete key released in the combo clears its choice.
  void ClearOnDeleteKey(QComboBox* combo);
  void MarkChanged();
  void ClearChanged() { changed_ = false; }
  std::string ChosenId(const QComboBox& combo) const;
  // "客户选择超级按钮": a partner from the picker into the combo; false when none was picked.
  bool PickPartnerInto(QComboBox& partner);
  // The head fields shown, with the partner of the combo.
  void ReadHeadInput(VoucherHeadInput& input, const QComboBox& partner) const;
  std::string TodayAndTime() const;
  std::string NavigationCondition() const { return navigation_condition_; }
  void SetNewMark(bool on) { new_mark_ = on; }

  VoucherWindowShape shape_;
  std::unique_ptr<DocumentService> documents_;
  std::string voucher_id_;
  std::string kind_id_;
  Row kind_row_;
  DocumentTypeOptions options_;
  Row head_row_;
  // The head and the rows a save replaces as loaded or last saved: what a save of the stored voucher
  // writes against and holds.
  Row shown_head_;
  std::map<std::string, RowSet> shown_rows_;
  std::string audit_state_;
  std::string navigation_condition_;
  bool changed_ = false;
  bool new_mark_ = false;
  bool loading_ = false;  // programmatic changes while showing a voucher do not count as edits

  ui::ToolBar* nav_toolbar_;
  ui::ToolBar* action_toolbar_;
  QFrame* head_frame_;
  QFrame* footer_;
  QLineEdit* number_;
  ui::DateBox* date_;
  QComboBox* staff_;
  QComboBox* settlement_;
  QComboBox* account_;
  QLineEdit* total_;
  QComboBox* settled_;
  QLineEdit* remark_;
  QComboBox* print_templates_;
  QLabel* stamp_;
  QLabel* cover_;
  ui::Grid* grid_;
  ui::BalloonTip* balloon_;
  QMenu* print_menu_;
  QMenu* document_menu_;
  QMenu* new_menu_;
  QMenu* save_menu_;
  QMenu* audit_menu_;
  QAction* habit_;

 private:
  void BuildControls();
  void AttachDropDown(ui::ToolBar& toolbar, int button, QMenu* menu);
  virtual VoucherController& Controller() = 0;
};

}  // namespace vz
