// Starting vidazuro-host with the desktop session: an XDG autostart entry `repairFw.desktop` in the
// user's autostart folder ($XDG_CONFIG_HOME/autostart, else ~/.config/autostart). Its presence is the
// autostart setting; it starts the program with its program folder and "-autorun".
#pragma once

#include <filesystem>
#include <string>

namespace vz {

std::filesystem::path AutostartEntryPath();
bool AutostartEntryExists();
// The entry's text: Exec runs the program with "--home", the program folder and "-autorun", each
// argument quoted as the desktop entry format wants.
std::string AutostartEntryText(const std::filesystem::path& program,
                               const std::filesystem::path& program_folder);
[[nodiscard]] bool WriteAutostartEntry(const std::filesystem::path& program,
                                       const std::filesystem::path& program_folder);
[[nodiscard]] bool RemoveAutostartEntry();

}  // namespace vz
