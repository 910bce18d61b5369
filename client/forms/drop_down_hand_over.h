// What a field panel hands the drop-down calendar and list window, and the seam through which panels
// open, close and ask after that window. The window installs its hooks when it exists in the program;
// until then nothing drops down and panels go on without it. One drop-down at a time in the client.
#pragma once

#include <QPointer>

#include <functional>
#include <string>
#include <vector>

#include "client/forms/field_panel.h"

class QLineEdit;

namespace vz {

struct DropDownHandOver {
  std::vector<FieldOption> options;  // a copy of the active field's options
  std::string input_type;            // "6" and "7" drop down a calendar, others the option list
  QPointer<QLineEdit> target_edit;   // the panel's edit box: the pick goes into its text and tag
  std::function<void()> callback;    // run after a pick; empty when none
};

// The process-wide hand-over values, written by FieldPanel::ShowOptionPopup just before it opens the
// drop-down; opening it for another panel replaces them.
DropDownHandOver& PopupHandOver();

struct DropDownPopupHooks {
  std::function<void()> open;   // opens the window from PopupHandOver(), not modal
  std::function<void()> close;  // destroys the window when it exists
  std::function<bool()> is_open;
};

// Installs the drop-down window's hooks (empty hooks remove them).
void SetDropDownPopupHooks(DropDownPopupHooks hooks);
void OpenDropDownPopup();
void CloseDropDownPopup();
bool IsDropDownPopupOpen();

}  // namespace vz
