// "销售需安装管理" (module 2182): sold lines that need installing and have no work order yet; a double
// click moves a line down as one order row per unit, the lower rows may be completed by hand, and
// 生成安装单 creates all of them as numbered work orders in one batch.
#pragma once

#include <map>
#include <string>

#include "platform/ui/window.h"

class QLineEdit;
class QPushButton;

namespace vz {

namespace ui {
class BalloonTip;
class Grid;
class ToolBar;
}  // namespace ui

class SalesInstallWindow : public ui::Window {
  Q_OBJECT

 public:
  enum Button { kGenerate = 0, kCancel = 2 };

  SalesInstallWindow();

  void LoadPendingLines();
  void OnRefreshClicked();
  void SplitLine();
  void RemovePreparedRow();
  void GenerateOrders();

 protected:
  void OnCreate() override;
  void OnResize() override;

 private:
  void ShowHint(bool shown);

  ui::ToolBar* toolbar_;
  QLineEdit* keyword_;
  QPushButton* refresh_;
  ui::Grid* pending_;
  ui::Grid* prepared_;
  ui::BalloonTip* balloon_;
  // The customer's name each pending sold line (by its ID) was listed with: its partner stands for the
  // 客户名称 shown only while the cell still reads so.
  std::map<std::string, std::string> listed_names_;
};

}  // namespace vz
