#include "client/stock/stock_windows.h"

#include "client/shell/module_registry.h"
#include "client/stock/appliance_catalog_window.h"
#include "client/stock/data_dictionary_window.h"
#include "client/stock/goods_document_window.h"
#include "client/stock/repair_item_windows.h"
#include "client/stock/service_item_windows.h"
#include "client/stock/store_windows.h"

namespace vz {

namespace {

ui::Window* MakeGoodsDocumentWindow(const ModuleEntry&) {
  return new GoodsDocumentWindow();
}

// The catalog windows: one factory per window, whatever module code opens it.
template <class W>
ui::Window* MakeCatalogWindow(const ModuleEntry&) {
  return new W();
}

}  // namespace

void RegisterStockWindows() {
  RegisterModuleFactory("-120", &MakeGoodsDocumentWindow);
  // The document router opens every goods kind through the menu-only entry "单据".
  RegisterModuleFactory("单据", &MakeGoodsDocumentWindow, true);
  // The appliance catalog on its brands, categories or models, as the module table's mode says.
  RegisterModuleFactory("5222", &MakeCatalogWindow<ApplianceCatalogWindow>);
  RegisterModuleFactory("5131", &MakeCatalogWindow<ApplianceCatalogWindow>);
  RegisterModuleFactory("5161", &MakeCatalogWindow<ApplianceCatalogWindow>);
  RegisterModuleFactory("5153", &MakeCatalogWindow<ServiceItemListWindow>);
  RegisterModuleFactory("服务项目编辑", &MakeCatalogWindow<ServiceItemEditWindow>, true);
  RegisterModuleFactory("5151", &MakeCatalogWindow<RepairItemListWindow>);
  RegisterModuleFactory("5201", &MakeCatalogWindow<StoreListWindow>);
  RegisterModuleFactory("5121", &MakeCatalogWindow<DataDictionaryWindow>);
}

}  // namespace vz
