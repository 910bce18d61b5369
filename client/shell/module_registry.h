// The desk's module registry: one table from module code to the window it opens, with the window's
// caption, the way it opens (a tab of the main window, modal, or owned by the main window) and the
// window parameters its opener sets first. Every window opens through OpenEntry, which asks the entry's
// rights first (EntryRights), whichever door opens it; OpenModule adds the module strip's own message.
// Menu items that open a window without a module code have entries of their own in the same table.
// A window that is not built yet opens as a placeholder titled with its caption; building it means
// replacing the factory of its entry.
#pragma once

#include <QString>

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/ui/window.h"

namespace vz {

using ModuleCode = std::string;

enum class OpenWay {
  kTab,    // embedded as a tab of the main window; opened again, its tab is activated
  kModal,  // returns once the window has closed
  kOwned,  // not modal, above the main window; opened again, the open one is raised
};

struct ModuleEntry;
// Makes the entry's window; a command's entry runs the command and answers nullptr.
using ModuleFactory = ui::Window* (*)(const ModuleEntry& entry);

struct ModuleEntry {
  std::string_view code;     // the module code, or for a menu-only window its menu item
  std::string_view caption;  // the window's caption
  OpenWay way;
  // Window parameters set just before the window is made (name, value).
  std::vector<std::pair<std::string_view, std::string_view>> params{};
  // The window's tag (its mode word), when it takes one.
  std::string_view tag{};
  // Opened by its caption (menu items, document editors) without OpenModule; OpenEntry asks its rights.
  bool menu_only = false;
  ModuleFactory make = nullptr;  // nullptr: the titled placeholder
};

// Every module window and menu window of the desk.
std::span<const ModuleEntry> ModuleTable();
// The entry of a module code (or of a menu-only item when menu_only), or nullptr.
const ModuleEntry* FindModule(std::string_view code, bool menu_only = false);

// Where module windows go: the main window holds the tabs and owns the other windows.
class ModuleHost {
 public:
  virtual ~ModuleHost() = default;
  // Activates the tab that shows the module; false when no tab does.
  virtual bool ActivateModuleTab(std::string_view code) = 0;
  virtual void OpenModuleTab(std::string_view code, ui::Window* window) = 0;
  virtual QWidget* ModuleOwner() = 0;
  // The module code "website": the maker's web site in the system's browser.
  virtual void FollowWebSite() {}
};
// The main window registers itself while it exists; without one, windows open on their own.
void SetModuleHost(ModuleHost* host);
ModuleHost* CurrentModuleHost();

// The process-wide window parameters ("g_complaintKindParam"): the opener sets them just before the
// window is made, and the window reads them when it is created.
std::string WindowParam(std::string_view name);
void SetWindowParam(std::string_view name, std::string_view value);

// What the document codes ("913" + kind ID + action) hand to the document router: the kind ID (empty
// when the kind has no row), a document ID (empty: a new document) and the installation flag. Unset,
// OpenDocumentByKind takes them; tests of the dispatcher set their own.
using DocumentOpener =
    std::function<void(const std::string& kind_id, const std::string& document_id, int install)>;
void SetDocumentOpener(DocumentOpener opener);

inline constexpr std::string_view kModuleRefusedText = "您无权操作此模块，请联系您的系统管理员赋于权限！";

// Opens the module window of the code after the operator's rights check; false (after the message
// "您无权操作此模块，请联系您的系统管理员赋于权限！") when the right is missing. Words and the negative codes
// need no right, but a code that opens a new document ("-120") takes the right to add one of its kind
// ("您无权操作此模块！"); a code the table does not know opens nothing. A modal window has closed on return.
bool OpenModule(std::string_view code);
// "短信收发": the SMS window of module code 7002.
bool OpenSmsWindow();
// Opens a menu-only window ("配件状态管理", "维修助手"...) of the table through OpenEntry; false when there
// is none or the operator may not open it.
bool OpenMenuWindow(std::string_view item);

// The business areas built on the shell give their entries' windows here, once at start (the desk
// program through RegisterDeskWindows, an area's tests through the area's own Register function): the
// table stays the one list of modules, and an area replaces only its own entries' factories. A
// registered factory takes the place of the entry's own; registering again replaces it.
void RegisterModuleFactory(std::string_view code, ModuleFactory make, bool menu_only = false);
// The factory OpenEntry uses for the entry: the registered one, else the entry's own (nullptr: the
// placeholder).
ModuleFactory FactoryOf(const ModuleEntry& entry);

// The rights opening the entry's window takes, as the window parameters stand (the entry's own first):
// a module window its code; a menu-only window the right of the action it serves; a document editor
// the right of the kind it is opened on. Empty for the windows open to every operator and for a stored
// SMS opened for reading.
std::vector<std::string> EntryRights(const ModuleEntry& entry);

// The one router every door opens a window through (menus, the module strip, drill-downs, notice
// links, side buttons): it asks the entry's rights first, and a refusal shows "您无权操作此模块！" and
// makes nothing. Answers the window made, or the one activated again; nullptr when refused, for a
// command, or when a modal window has already closed.
ui::Window* OpenEntry(const ModuleEntry& entry);

// Creates the window of an owned entry without showing it (its created event runs), owned by the
// module owner, so that opening the entry later shows this one window. Nothing when no area gave the
// entry a window, its window exists already or the operator may not open it (without a word: no one
// asked); answers the window made.
ui::Window* LoadOwnedEntryHidden(const ModuleEntry& entry);

// The window that stands for a module not built yet: its caption and a line that says so.
class ModulePlaceholderWindow : public ui::Window {
  Q_OBJECT

 public:
  explicit ModulePlaceholderWindow(const QString& caption);

 protected:
  void OnResize() override;
};

}  // namespace vz
