// "库存盘点" (module 4181): one warehouse counted on one date. The operator starts or resumes the
// warehouse's stock-take in the options panel, types counted quantities on the not-counted tab, moves
// the ticked lines to the counted tab and from there hands the differences of the lines no adjustment
// took yet to a new stock adjustment document in the goods document editor; only saving that document
// moves stock, and its first save records it on the lines it adjusts.
#pragma once

#include <QPointer>

#include <memory>
#include <string>
#include <vector>

#include "client/data/page_state.h"
#include "client/stock/stock_take_controller.h"
#include "platform/ui/window.h"

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace vz {

class DocumentService;

namespace ui {
class BalloonTip;
class DateBox;
class Grid;
class HypertextBox;
}  // namespace ui

class StockTakeWindow : public ui::Window {
  Q_OBJECT

 public:
  StockTakeWindow();
  ~StockTakeWindow() override;

  void ShowOptions();
  void OnWarehouseChosen();
  // 确定: starts a new stock-take or resumes the open one.
  void Start();
  // 重新盘点; false when the operator declined or the batch failed.
  bool Restart();
  // Reads the counted lines of the open head (open_head_) of the chosen warehouse.
  void ReadOpenLines();
  // The tab in view, from page 1.
  void Reload();
  void LoadPage(int page);
  void OnCellEdited(int row, int column);
  // 未盘转已盘 or 已盘删除, by the tab in view.
  void OnLineCommand();
  // 生成盘点调整单.
  void GenerateAdjustment();

  bool OnCountedTab() const;
  // The adjustment document opened last, while it is open.
  ui::Window* AdjustmentEditor() const { return editor_; }

 protected:
  void OnCreate() override;
  void OnResize() override;
  bool OnCanClose() override { return !generating_; }

 private:
  void MoveTicked();
  void DeleteCounted();
  void EnableCounting(bool enabled);
  std::string ChosenWarehouse() const;
  std::string DateText() const;
  StockTakeOperator Operator() const;

  std::unique_ptr<DocumentService> documents_;
  std::unique_ptr<StockTakeController> controller_;
  PageState page_;
  long long open_head_ = 0;  // the warehouse's open head as last read: what a restart holds
  // Its counted lines read with it (or the read's error): what a restart drops and holds.
  RowSet open_lines_;
  std::string open_lines_error_;
  std::string number_;     // the current stock-take number, set by 确定
  std::string warehouse_;  // the warehouse the last 确定 started
  bool generating_ = false;
  QPointer<ui::Window> editor_;

  QFrame* top_;
  QPushButton* options_button_;
  QLabel* heading_;
  QPushButton* help_;
  QFrame* options_;
  QComboBox* warehouse_box_;
  ui::DateBox* date_box_;
  QPushButton* start_;
  QPushButton* restart_;
  QPushButton* hide_options_;
  QTabWidget* tabs_;
  QLineEdit* search_;
  ui::Grid* grid_;
  ui::HypertextBox* footer_;
  QFrame* bottom_;
  QPushButton* line_command_;
  QComboBox* kind_box_;
  QPushButton* generate_;
  ui::BalloonTip* balloon_;
};

}  // namespace vz
