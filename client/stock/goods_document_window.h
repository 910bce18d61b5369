// The goods document window "单据": one document of any goods kind (purchase, sale, transfer, stock
// adjustment, staff loan and return, old-part kinds, missing-part request...) with its head fields,
// its lines grid and its footer, shaped by the kind's layout. It loads, takes lines typed or picked,
// totals them, saves (the host numbers the document and moves stock in the same batch), audits and
// takes an audit back.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "client/documents/document_type_options.h"
#include "client/documents/part_lines.h"
#include "client/shell/save_doubt_overlay.h"
#include "client/shell/toolbars.h"
#include "common/row.h"
#include "platform/ui/window.h"

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QTabWidget;

namespace vz {

class DocumentService;
class FieldPanel;
class GoodsDocumentController;

namespace ui {
class BalloonTip;
class Button;
class Canvas;
class DateBox;
class Grid;
}  // namespace ui

class GoodsDocumentWindow : public ui::Window, public SettledSaveWindow {
  Q_OBJECT

 public:
  GoodsDocumentWindow();
  ~GoodsDocumentWindow() override;
  // The save whose reply the link lost settled after the operator stopped waiting: the stored document
  // is shown, as after a save whose reply came.
  bool TakeSettledSave(const std::string& reply) override;
  std::string ShownDocumentNumber() const override;
  std::string DocumentTable() const override { return "wxsj"; }
  std::string ShownDocumentId() const override { return document_id_; }
  // Closed while a save to be audited after it was in doubt: the audit is not made, and the notice says so.
  std::string StoredSaveLeftUndone() const override;

  // Shows the document of DocumentId(), or a new one of the kind.
  void LoadDocument();
  void RecomputeTotals();
  // After a cell changed: a typed part code fills its row, a negative quantity or price is refused.
  void OnCellEdited(int row, int column);
  void OnGridDoubleClick(int row, int column);
  void AddLine();
  void DeleteLine();
  void OnSettlementChoice(int index);
  void OnBalloonChoice(const QString& command);
  void OpenFieldLookup();
  void FillContactFields();
  void OnEditKey(int key_code);
  // "表头显示方式": the head's columns per row, asked and remembered for the kind.
  void OnHeaderArrangement();
  // "" on success, "取消" when the operator declined, else the message.
  std::string SaveDocument();
  std::string SaveAndAudit();
  // Audits the stored document as shown (after its save); the refusal, or "".
  std::string AuditStored();
  void SaveAndNew();
  // "save" (with the kind's auto-audit and the save habits) or "sh".
  void SaveOrAudit(bool audit);
  // "引用单据": still-open lines of earlier documents copied in, each remembering its source line.
  void OpenReference();
  void UnauditDocument();
  // A click on a toolbar button, by its command.
  void OnToolbarCommand(const QString& command);
  // The previous (-1) or next (1) document of the kind; unsaved edits are dropped.
  void StepDocument(int direction);
  // Saves first when the kind prints on save, then previews the template (empty: the remembered or
  // the first one).
  void PrintDocument(const std::string& template_id);
  // The print menu's items: the kind's templates ("√" on the remembered one), the designer and the
  // print-save switch ("√" while it is on).
  std::vector<std::string> PrintMenuItems() const;
  // "列配置": the kind's column layout in the layout editor.
  void OnColumnSetup();
  // A click on one of the two habit items: ticks it (unticking the other) or unticks it.
  void OnSaveHabit(QAction* chosen);

  const std::string& DocumentId() const { return document_id_; }
  const Row& HeadRow() const { return head_row_; }
  const RowSet& StoredLines() const { return stored_lines_; }
  FieldPanel& HeadPanel() { return *head_panel_; }
  const DocumentTypeOptions& Options() const { return options_; }

 protected:
  void OnCreate() override;
  void OnDestroy() override;
  void OnResize() override;

 private:
  void BuildControls();
  void PlaceToolbar();
  void Abandon(std::string_view message);
  void ShowHead(const Row& head);
  void ShowLines();
  void SetAuditedState(bool audited);
  // The grid as plain data, and back.
  LinesGrid ReadGrid() const;
  // The grid's part lines as text (cells, ticks and sources), to tell whether the operator changed them.
  std::string LinesText() const;
  void WriteGrid(const LinesGrid& lines);
  int ColumnOfKey(std::string_view key) const;
  std::string FieldData(std::string_view key) const;
  std::string FieldValue(std::string_view key) const;
  bool CanAudit();
  void AfterSave(const std::string& result, bool audited);
  // After a refused save of the stored document: the message when another desk audited it (or took
  // an audit back) meanwhile, the window then taking the stored audit state; "" otherwise.
  std::string AuditStateMovedOn();
  // After a save refused because another desk changed what it held: the message with the offer to load
  // the document as stored; kCancelledText when it was such a refusal (told here), else "".
  std::string OfferStoredDocument(const std::string& refused);
  // The head's captions by column, for a refusal naming the field.
  std::map<std::string, std::string> HeadCaptions() const;
  // The parts picker for a line, its list first searched for `search` when given.
  void PickParts(int row, std::string_view search = {});
  void ShowPriceMenu();
  std::string PrintKey() const;
  // The print-menu values: "打印时保存", "样式设计" and a template's ID; false for any other value.
  bool OnPrintChoice(const QString& value);
  std::string KindId() const;
  std::string AccountId() const;

  std::unique_ptr<DocumentService> documents_;
  std::unique_ptr<GoodsDocumentController> controller_;
  std::unique_ptr<FieldPanel> head_panel_;
  std::string kind_id_;
  std::string document_id_;
  std::string prefill_;
  // The hand-over of the new document in view (a stock-take's counted lines it adjusts), until it is saved.
  std::string handed_;
  Row kind_row_;
  std::string layout_;
  DocumentTypeOptions options_;
  std::string navigation_condition_;
  RowSet print_templates_;
  RowSet grid_columns_;
  std::vector<std::string> source_lines_;
  std::vector<std::pair<int, int>> marked_not_numbers_;  // grid cells RecomputeTotals marked as no number
  RowSet stored_lines_;
  Row head_row_;
  // The head as loaded or last saved: what a save of the stored document leaves as stored when the
  // operator did not change it, and the audit state it holds.
  Row shown_row_;
  // LinesText() as loaded or last saved.
  std::string shown_lines_;
  // Each stored line's grid row as loaded or last saved, by line ID (the row's key).
  std::map<long long, std::string> shown_line_rows_;
  // The document's stored wxmx rows as loaded or last saved: what a save of the lines holds.
  RowSet held_lines_;
  std::string audit_state_;
  // The save left in doubt was to be audited after it (an audit, or a kind audited on saving).
  bool audit_when_settled_ = false;
  ButtonStrip toolbar_;

  ui::Canvas* nav_canvas_;
  ui::Button* nav_template_;
  ui::Canvas* number_canvas_;
  ui::DateBox* date_box_;
  QLineEdit* number_box_;
  QLabel* linked_order_;
  ui::Canvas* head_canvas_;
  QLineEdit* head_edit_;
  QTabWidget* tabs_;
  ui::Grid* grid_;
  QFrame* footer_;
  ui::Button* add_line_;
  ui::Button* delete_line_;
  QLineEdit* remark_;
  QComboBox* account_;
  QLineEdit* payable_;
  QComboBox* paid_;
  QLineEdit* discount_;
  ui::Button* discount_button_;
  QLabel* audit_stamp_;
  ui::BalloonTip* balloon_;
  QAction* reference_item_;
  QAction* audit_item_;
  QAction* unaudit_item_;
  QAction* habit_new_;
  QAction* habit_close_;
};

}  // namespace vz
