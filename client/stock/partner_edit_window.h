// PartnerEditWindow "单位信息编辑": one business partner's fields in a field panel built from the
// layout khsj, its memo, flags and, on the left, the partner categories with tick boxes. Opened
// modally by the lists, the value picker and the editors that save a customer; the opener sets the
// window parameters of client/shell/partner_edit_params.h and reads the saved flag and record back.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "client/forms/field_panel.h"
#include "client/stock/partner_edit_controller.h"
#include "platform/ui/window.h"

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollBar;
class QTabWidget;

namespace vz {

namespace ui {
class Canvas;
class TreeView;
}  // namespace ui

class PartnerEditWindow : public ui::Window {
  Q_OBJECT

 public:
  PartnerEditWindow();
  ~PartnerEditWindow() override;

  // Sets the window up for the partner (at opening and after 保存新增).
  void Initialise();
  // "" when saved, else the text to show.
  std::string Save();
  void SetButtonsDisabled(bool disabled);
  void OpenLookup();
  // The buttons 保存, 保存新增 and 取消.
  void OnSave();
  void OnSaveAndNew();
  void OnCancel();

  FieldPanel& Panel() { return panel_; }
  ui::TreeView& Tree() const { return *tree_; }
  const Row& Record() const { return record_; }

 protected:
  void OnCreate() override;
  void OnDestroy() override;
  void OnResize() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Saves with the buttons off; false after showing why it could not.
  bool SaveShowingRefusal();
  void PlacePanelCanvas();

  std::unique_ptr<PartnerEditController> controller_;
  std::string partner_id_;
  bool manufacturer_mode_ = false;
  long long default_category_ = -1;
  bool panel_ready_ = false;
  Row record_;

  QTabWidget* category_tab_;
  QLabel* category_label_;
  ui::TreeView* tree_;
  QFrame* splitter_;
  QTabWidget* general_tab_;
  QFrame* panel_frame_;
  ui::Canvas* canvas_;
  QLineEdit* edit_box_;
  QScrollBar* scroll_bar_;
  QPlainTextEdit* memo_;
  QCheckBox* flag_box_;
  QCheckBox* logistics_box_;
  QCheckBox* out_of_use_box_;
  QPushButton* save_and_new_;
  QPushButton* save_;
  QPushButton* cancel_;
  FieldPanel panel_;
};

}  // namespace vz
