// The start of vidazuro-desk: a display check, the application, the one session on the program
// folder, the desk's own message box, and the start-up window; returns the program's exit code.
#pragma once

class QObject;

namespace vz {

// Qt's own texts (calendar month and day names, the file, print and colour dialogs, the standard
// buttons, the edit menus) in Chinese: the Chinese locale and Qt's translations for it, from the folder
// Qt was installed with. The translations live as children of owner. False when they were not found.
bool LoadQtChinese(QObject* owner);

// True when windows can be shown: a display is named, or a Qt platform that needs none is chosen.
bool DeskHasDisplay();
int RunDesk(int argc, char** argv);

}  // namespace vz
