// What runs just before any modal box, dialog or modal window of the program shows: the one place every
// box goes through (a program hides its busy overlay there, so that no box waits under it).
#pragma once

#include <functional>

namespace vz::ui {

struct DialogAnswer;
struct DialogRequest;

// Installs the routine run before each box (an empty one removes it).
void SetBoxOpeningHook(std::function<void()> hook);
// Runs the hook, then asks the dialog host in use.
DialogAnswer AskBox(const DialogRequest& request);

}  // namespace vz::ui
