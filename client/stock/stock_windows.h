// The goods and stock windows of the desk, registered in the module table.
#pragma once

namespace vz {

// The goods document window for the module code "-120" and for the documents the router opens; the
// book stock (3141), the staff stock (4231), the opening balances (5224), the partner list (5181), the
// manufacturer list (5182) and the partner editor "单位信息编辑"; the goods and parts list (5171) with
// its part editor; the warehouses (5141); the catalogs: appliance brands, categories and models (5222,
// 5131, 5161), service items (5153), installation and repair items (5151), stores (5201) and the data
// dictionary (5121).
void RegisterStockWindows();

}  // namespace vz
