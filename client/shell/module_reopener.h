// An owned module window opened again while it exists (shown or hidden): the area that owns it may
// register a routine that brings it up to date and shows it, instead of OpenEntry only raising it.
#pragma once

#include <string_view>

namespace vz {

namespace ui {
class Window;
}  // namespace ui

using ModuleReopener = void (*)(ui::Window* open);
void RegisterModuleReopener(std::string_view code, ModuleReopener reopen);

}  // namespace vz
