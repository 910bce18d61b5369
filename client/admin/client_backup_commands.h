// The desk's backup and restore commands of the main window: "系统数据备份" (module 1101), the exit
// backup of "备份后退出", and "系统数据恢复" (menu item and module 1111). Each runs with the main
// window's progress bar and the busy indicator; a successful restore ends the program.
#pragma once

#include <string>
#include <string_view>

namespace vz {

class DeskSession;
namespace ui {
class Window;
}
struct ModuleEntry;

inline constexpr std::string_view kClientRestoreCode = "946";
inline constexpr std::string_view kClientRestoreTitle = "恢复数据";
inline constexpr std::string_view kClientRestorePrompt = "请输入恢复密码：";
inline constexpr std::string_view kClientRestoreWrongCodeText = "恢复不成功，密码错误！";
inline constexpr std::string_view kClientRestoreWrongCodeTitle = "恢复失败";
inline constexpr std::string_view kClientRestoreNoTempText = "[temp] 文件夹丢失!";

// The operator chooses an archive and the backup is written there (right 1101, asked silently).
void RunBackupDialog(DeskSession& session);
// The dated archive into the exit backup folder; true when it was written.
bool RunClientExitBackup(const std::string& folder);
// After the restore code, the operator chooses an archive and the database is restored from it
// (right 1111, asked silently); on success the main window closes without a question and the
// program ends.
void RunRestoreDialog(DeskSession& session);

// The module table's entries of the commands: each runs its command and opens no window.
ui::Window* RunBackupModule(const ModuleEntry& entry);
ui::Window* RunRestoreModule(const ModuleEntry& entry);

}  // namespace vz
