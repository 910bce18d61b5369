// The print template designer "打印模板设置": the templates of one document kind, one at a time on the
// grid 表格1, with the formatting and table toolbars, the field chooser, the page panel with custom
// papers, the preview, and save, rename and delete. Opened with kPrintTemplateIdParam or, without a
// template, kPrintTemplateKindParam set; both are emptied when it closes.
#pragma once

#include <QPageSize>
#include <QPoint>

#include <memory>
#include <string>
#include <vector>

#include "client/reports/template_designer_controller.h"
#include "platform/ui/window.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTreeWidget;

namespace vz {

namespace ui {
class Grid;
class StatusBar;
class ToolBar;
}  // namespace ui

class PrintTemplateDesignerWindow : public ui::Window {
  Q_OBJECT

 public:
  PrintTemplateDesignerWindow();
  ~PrintTemplateDesignerWindow() override;

  TemplateDesignerController& controller() { return *controller_; }

  void Initialise();
  void OnTemplateChosen(int index);
  void OnSave();
  void RenameTemplate();
  void DeleteTemplate();
  void OnFormatToolbar(int position);
  void OnTableToolbar(int position);
  void OnCellChanged();
  void OnRowTypeChosen(int index);
  void ToggleFieldChooser();
  void InsertField(DesignerFieldTab tab, int item);
  void InsertPicture();
  void FillPaperList();
  void OnPaperChosen(int index);
  void AddCustomPaper();
  void BuildPageSetupText();
  void OnPrintSetup();
  void PreviewTemplate();

 protected:
  // The papers of the default printer, in its order; none without a printer. A test puts a stand-in
  // printer's papers here.
  virtual std::vector<QPageSize> PrinterPapers() const;
  void OnCreate() override;
  bool OnCanClose() override;
  void OnDestroy() override;
  void OnResize() override;

 private:
  void BuildMenus();
  void BuildToolbars();
  void BuildFieldChooser();
  void BuildPagePanel();
  // The kind's right to design its print: asked by every save, rename and delete of its templates.
  bool MayDesign() const;
  bool SavePrintTemplate();
  bool AskSaveChanges();
  void ShowSheet();
  void Edited();
  void ShowPagePanel();
  void ReadPagePanel();
  void FillTemplateList();
  void SelectTemplateItem(const std::string& id);
  void AddRows(bool menu_rows);
  void DeleteRowsOrColumns(bool rows, bool from_menu);
  void AskSize(bool rows);
  void PickColour(bool background);
  void OnGridKeyReleased(int key);
  SheetArea Selection() const;
  int CursorRow() const;
  int CursorColumn() const;

  std::unique_ptr<TemplateDesignerController> controller_;
  double zoom_ = 1.0;
  bool closing_for_error_ = false;
  std::vector<DesignerCustomPaper> custom_papers_;
  std::vector<QPageSize> printer_papers_;
  QPoint drag_from_;

  QComboBox* templates_ = nullptr;
  QPushButton* menu_button_ = nullptr;
  QMenu* edit_menu_ = nullptr;
  QMenu* cell_menu_ = nullptr;
  QMenu* file_menu_ = nullptr;
  QMenu* table_menu_ = nullptr;
  ui::Grid* grid_ = nullptr;
  ui::ToolBar* format_bar_ = nullptr;
  ui::ToolBar* table_bar_ = nullptr;
  ui::ToolBar* third_bar_ = nullptr;
  ui::StatusBar* status_ = nullptr;
  QComboBox* print_rows_ = nullptr;
  QComboBox* fonts_ = nullptr;
  QComboBox* zoom_box_ = nullptr;
  QComboBox* font_sizes_ = nullptr;
  QComboBox* row_type_ = nullptr;
  QPushButton* chooser_button_ = nullptr;
  QPushButton* page_button_ = nullptr;
  QFrame* chooser_ = nullptr;
  QTabWidget* field_tabs_ = nullptr;
  QTreeWidget* head_list_ = nullptr;
  QTreeWidget* line_list_ = nullptr;
  QTreeWidget* system_list_ = nullptr;
  QCheckBox* keep_open_ = nullptr;
  QFrame* page_panel_ = nullptr;
  QComboBox* papers_ = nullptr;
  QGroupBox* custom_box_ = nullptr;
  QLineEdit* custom_name_ = nullptr;
  QLineEdit* custom_width_ = nullptr;
  QLineEdit* custom_height_ = nullptr;
  QRadioButton* landscape_ = nullptr;
  QRadioButton* portrait_ = nullptr;
  QLineEdit* margin_top_ = nullptr;
  QLineEdit* margin_bottom_ = nullptr;
  QLineEdit* margin_left_ = nullptr;
  QLineEdit* margin_right_ = nullptr;
};

}  // namespace vz
