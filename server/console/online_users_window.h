// "显示在线信息": every entry of the connection table, the logged-in clients and the picture relay
// peers, with the milliseconds since each logged in.
#pragma once

#include "platform/ui/window.h"

namespace vz {

struct RequestContext;

class OnlineUsersWindow : public ui::Window {
  Q_OBJECT

 public:
  explicit OnlineUsersWindow(RequestContext& context);
  // Rebuilds the grid from a copy of the table taken under the connection lock.
  void Refresh();

 protected:
  void OnCreate() override;
  void OnResize() override;

 private:
  RequestContext& context_;
};

}  // namespace vz
