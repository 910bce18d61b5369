// "库存流水帐": the movements of one part over a date range, opened modally by the stock lists after
// "条件选择" (the part, the warehouse and the warehouse kind in window parameters; closing empties the
// part and the warehouse). A row opens its source document; the page can be exported and printed.
#pragma once

#include "client/stock/stock_ledger_controller.h"
#include "platform/ui/window.h"

class QLabel;

namespace vz {

namespace ui {
class Button;
class Grid;
class HypertextBox;
}  // namespace ui

class StockLedgerWindow : public ui::Window {
  Q_OBJECT

 public:
  StockLedgerWindow();

  void LoadPage(int page);
  // "查看" or a double-click: the cursor row's source document.
  void OpenSourceDocument();
  void OnGridHeaderClick(int row, int column);

 protected:
  void OnResize() override;
  void OnDestroy() override;

 private:
  void SetUpLedgerGrid();

  StockLedgerController controller_;
  ui::Grid* grid_;
  ui::Button* view_;
  ui::Button* export_;
  ui::Button* print_;
  QLabel* description_;
  ui::HypertextBox* footer_;
};

// Opens the ledger modally on the inputs its window parameters hold, with the range of "条件选择".
void ShowStockLedger(QWidget* owner = nullptr);

}  // namespace vz
