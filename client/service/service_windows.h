// The service follow-through windows of the desk, registered in the module table.
#pragma once

namespace vz {

// The follow-up questions (5152), the follow-up list (2131), and the menu-only windows "信息回访",
// "超期信息", "工单详情", "地址", "客户名称冲突", "维修资料管理" and
// the work-order picker "维修安装工单选择".
void RegisterServiceWindows();

}  // namespace vz
