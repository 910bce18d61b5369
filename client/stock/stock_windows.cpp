#include "client/stock/stock_windows.h"

#include "client/shell/module_registry.h"
#include "client/stock/freight_list_window.h"
#include "client/stock/goods_document_window.h"
#include "client/stock/opening_balance_window.h"
#include "client/stock/stock_list_window.h"
#include "client/stock/stock_take_window.h"
#include "client/stock/manufacturer_list_window.h"
#include "client/stock/partner_edit_window.h"
#include "client/stock/partner_list_window.h"

namespace vz {

namespace {

ui::Window* MakeGoodsDocumentWindow(const ModuleEntry&) {
  return new GoodsDocumentWindow();
}

ui::Window* MakeBookStockWindow(const ModuleEntry&) {
  return new BookStockWindow();
}

ui::Window* MakeStaffStockWindow(const ModuleEntry&) {
  return new StaffStockWindow();
}

ui::Window* MakeOpeningBalanceWindow(const ModuleEntry&) {
  return new OpeningBalanceWindow();
}

ui::Window* MakePartnerListWindow(const ModuleEntry&) {
  return new PartnerListWindow();
}

ui::Window* MakeManufacturerListWindow(const ModuleEntry&) {
  return new ManufacturerListWindow();
}

ui::Window* MakePartnerEditWindow(const ModuleEntry&) {
  return new PartnerEditWindow();
}

ui::Window* MakeFreightListWindow(const ModuleEntry&) {
  return new FreightListWindow();
}

ui::Window* MakeStockTakeWindow(const ModuleEntry&) {
  return new StockTakeWindow();
}

}  // namespace

void RegisterStockWindows() {
  RegisterModuleFactory("-120", &MakeGoodsDocumentWindow);
  // The document router opens every goods kind through the menu-only entry "单据".
  RegisterModuleFactory("单据", &MakeGoodsDocumentWindow, true);
  RegisterModuleFactory("3141", &MakeBookStockWindow);
  RegisterModuleFactory("4231", &MakeStaffStockWindow);
  RegisterModuleFactory("5224", &MakeOpeningBalanceWindow);
  RegisterModuleFactory("5181", &MakePartnerListWindow);
  RegisterModuleFactory("5182", &MakeManufacturerListWindow);
  RegisterModuleFactory("单位信息编辑", &MakePartnerEditWindow, true);
  RegisterModuleFactory("4181", &MakeStockTakeWindow);
  RegisterModuleFactory("4232", &MakeFreightListWindow);
}

}  // namespace vz
