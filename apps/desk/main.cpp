// vidazuro-desk: the operators' client. Its program folder is $VIDAZURO_HOME or the executable's
// folder; sys_gsgl.ini there names the host.
#include "client/shell/desk_start.h"

int main(int argc, char** argv) {
  return vz::RunDesk(argc, argv);
}
