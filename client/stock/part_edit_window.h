// PartEditWindow "配件信息编辑": one goods or part record: its fields in a panel laid out from the
// parts' column layout, a remark, the out-of-use flag, the categories it is filed under (ticked in a
// tree) and its pictures. Opened modally by the goods list and by the picker's "新增"; it reads the
// window parameters g_partEditIdParam (the part's ID, empty for a new part) and g_newPartCategory.
#pragma once

#include <memory>
#include <string>

#include "client/stock/part_edit_controller.h"
#include "platform/ui/window.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QTabWidget;

namespace vz {

class FieldPanel;

namespace ui {
class Canvas;
class TreeView;
}  // namespace ui

class PartEditWindow : public ui::Window {
  Q_OBJECT

 public:
  PartEditWindow();
  ~PartEditWindow() override;

  // "保存": closes after a successful save. "保存新增": stays open for the next new part.
  void OnSave();
  void OnSaveAndNew();
  // The picture list: a click on "新增" uploads a chosen file, a double-click shows a picture.
  void OnPictureClicked(int row);
  void OnPictureDoubleClicked(int row);
  void FillPictures();

  FieldPanel& panel() const { return *panel_; }
  ui::TreeView& tree() const { return *tree_; }

 protected:
  void OnCreate() override;
  bool OnCanClose() override;
  void OnResize() override;

 private:
  // Fills the window for the part of the ID parameter; builds panel and tree first unless it is "-1".
  void Open();
  void BuildPanelAndTree();
  void ShowRecord();
  std::string SavePartRecord();
  void SetButtonsDisabled(bool disabled);
  void OpenPartFieldLookup();
  void LayOutBasicPage();

  PartEditController controller_;
  std::unique_ptr<FieldPanel> panel_;
  std::string part_id_;

  QSplitter* splitter_;
  QTabWidget* left_tabs_;
  QLabel* tree_label_;
  ui::TreeView* tree_;
  QTabWidget* right_tabs_;
  ui::Canvas* canvas_;
  QLineEdit* edit_box_;
  QLabel* remark_label_;
  QPlainTextEdit* remark_;
  QListWidget* pictures_;
  QCheckBox* out_of_use_;
  QPushButton* save_new_;
  QPushButton* save_;
  QPushButton* cancel_;
};

}  // namespace vz
