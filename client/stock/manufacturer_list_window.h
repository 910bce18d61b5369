// ManufacturerListWindow "厂家商家" (module 5182): the partners flagged as manufacturers, found by a
// keyword page by page, with the partner list's new, edit, delete, export and print.
#pragma once

#include <memory>
#include <string>

#include "client/stock/partner_list_grid.h"
#include "platform/ui/window.h"

class QCheckBox;
class QFrame;
class QLineEdit;
class QPushButton;

namespace vz {

namespace ui {
class Grid;
class HypertextBox;
class ToolBar;
}  // namespace ui

class ManufacturerListWindow : public ui::Window {
  Q_OBJECT

 public:
  ManufacturerListWindow();
  ~ManufacturerListWindow() override;

  // The open manufacturer list, nullptr when none is open.
  static ManufacturerListWindow* Instance();

  void Search();
  void LoadPage(int page);
  // Toolbar items: 1 new, 2 edit, 3 delete, 5 export, 6 print.
  void HandleToolbar(int item);
  void UpdateRowAfterSave(const std::string& partner_id, const Row& record);

  ui::Grid& Grid() const { return *grid_; }

 protected:
  void OnCreate() override;
  void OnResize() override;

 private:
  ui::ToolBar* toolbar_;
  QFrame* search_frame_;
  QLineEdit* search_box_;
  QCheckBox* include_out_of_use_;
  QPushButton* search_button_;
  ui::Grid* grid_;
  ui::HypertextBox* footer_;
  std::unique_ptr<PartnerListGrid> list_;
};

}  // namespace vz
