#include "client/stock/stock_windows.h"

#include "client/shell/module_registry.h"
#include "client/stock/appliance_catalog_window.h"
#include "client/stock/data_dictionary_window.h"
#include "client/stock/document_query_window.h"
#include "client/stock/freight_list_window.h"
#include "client/stock/goods_document_window.h"
#include "client/stock/goods_list_window.h"
#include "client/stock/manufacturer_list_window.h"
#include "client/stock/opening_balance_window.h"
#include "client/stock/part_edit_window.h"
#include "client/stock/partner_edit_window.h"
#include "client/stock/partner_list_window.h"
#include "client/stock/repair_item_windows.h"
#include "client/stock/service_item_windows.h"
#include "client/stock/stock_list_window.h"
#include "client/stock/stock_take_window.h"
#include "client/stock/store_windows.h"
#include "client/stock/warehouse_windows.h"

namespace vz {

namespace {

// One factory per window class, whatever module code opens it.
template <class W>
ui::Window* Make(const ModuleEntry&) {
  return new W();
}

}  // namespace

void RegisterStockWindows() {
  RegisterModuleFactory("-120", &Make<GoodsDocumentWindow>);
  // The document router opens every goods kind through the menu-only entry "单据".
  RegisterModuleFactory("单据", &Make<GoodsDocumentWindow>, true);
  RegisterModuleFactory("3141", &Make<BookStockWindow>);
  RegisterModuleFactory("4231", &Make<StaffStockWindow>);
  RegisterModuleFactory("5224", &Make<OpeningBalanceWindow>);
  RegisterModuleFactory("5181", &Make<PartnerListWindow>);
  RegisterModuleFactory("5182", &Make<ManufacturerListWindow>);
  RegisterModuleFactory("单位信息编辑", &Make<PartnerEditWindow>, true);
  RegisterModuleFactory("5171", &Make<GoodsListWindow>);
  // The goods list and the picker's "新增" open the part editor.
  RegisterModuleFactory("配件信息编辑", &Make<PartEditWindow>, true);
  RegisterModuleFactory("5141", &Make<WarehouseListWindow>);
  // The appliance catalog on its brands, categories or models, as the module table's mode says.
  RegisterModuleFactory("5222", &Make<ApplianceCatalogWindow>);
  RegisterModuleFactory("5131", &Make<ApplianceCatalogWindow>);
  RegisterModuleFactory("5161", &Make<ApplianceCatalogWindow>);
  RegisterModuleFactory("5153", &Make<ServiceItemListWindow>);
  RegisterModuleFactory("服务项目编辑", &Make<ServiceItemEditWindow>, true);
  RegisterModuleFactory("5151", &Make<RepairItemListWindow>);
  RegisterModuleFactory("5201", &Make<StoreListWindow>);
  RegisterModuleFactory("5121", &Make<DataDictionaryWindow>);
  RegisterModuleFactory("4181", &Make<StockTakeWindow>);
  RegisterModuleFactory("4232", &Make<FreightListWindow>);
  RegisterModuleFactory("8991", &Make<DocumentQueryWindow>);
}

}  // namespace vz
