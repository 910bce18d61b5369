// The goods and stock windows of the desk, registered in the module table.
#pragma once

namespace vz {

// The goods document window for the module code "-120" and for the documents the router opens; the
// goods and parts list (5171) with its part editor; the warehouses (5141).
void RegisterStockWindows();

}  // namespace vz
