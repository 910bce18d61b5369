// The start of vidazuro-desk: a display check, the application, the one session on the program
// folder, the desk's own message box, and the start-up window; returns the program's exit code.
#pragma once

namespace vz {

// True when windows can be shown: a display is named, or a Qt platform that needs none is chosen.
bool DeskHasDisplay();
int RunDesk(int argc, char** argv);

}  // namespace vz
