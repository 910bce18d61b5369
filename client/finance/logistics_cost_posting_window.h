// The window "财务结算": books what the company owes a logistics company for carrying the goods of
// one document. The freight list opens it modally with the document's ID in g_logisticsOrderId; the
// operator picks the logistics partner, types the fee and confirms.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "client/finance/logistics_cost_posting_controller.h"
// kLogisticsOrderIdParam, named by the freight list that opens this window.
#include "client/stock/freight_controller.h"
#include "platform/ui/window.h"

class QComboBox;

namespace vz {

namespace ui {
class Grid;
class ToolBar;
}  // namespace ui

class LogisticsCostPostingWindow : public ui::Window {
  Q_OBJECT

 public:
  LogisticsCostPostingWindow();
  ~LogisticsCostPostingWindow() override;

  // "客户选择超级按钮": the logistics partner from the picker.
  void PickPartner();
  // "确定": posts the fee and closes; a refusal keeps the window open.
  void Save();

 protected:
  void OnCreate() override;

 private:
  void ShowPartner(const std::string& partner_id);

  std::unique_ptr<DocumentService> documents_;
  LogisticsCostPostingController controller_;
  LogisticsDocument document_;
  std::string partner_id_;
  QComboBox* partner_;
  ui::ToolBar* toolbar_;
  ui::Grid* grid_;
};

}  // namespace vz
