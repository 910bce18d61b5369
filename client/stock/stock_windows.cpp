#include "client/stock/stock_windows.h"

#include "client/shell/module_registry.h"
#include "client/stock/goods_document_window.h"

namespace vz {

namespace {

ui::Window* MakeGoodsDocumentWindow(const ModuleEntry&) {
  return new GoodsDocumentWindow();
}

}  // namespace

void RegisterStockWindows() {
  RegisterModuleFactory("-120", &MakeGoodsDocumentWindow);
  // The document router opens every goods kind through the menu-only entry "单据".
  RegisterModuleFactory("单据", &MakeGoodsDocumentWindow, true);
}

}  // namespace vz
