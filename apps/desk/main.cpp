// vidazuro-desk: the operators' client. Its program folder is $VIDAZURO_HOME or the executable's
// folder; sys_gsgl.ini there names the host.
#include "apps/desk/desk_windows.h"
#include "client/shell/desk_start.h"

int main(int argc, char** argv) {
  vz::RegisterDeskWindows();
  return vz::RunDesk(argc, argv);
}
