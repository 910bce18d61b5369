/*
 * Keeps two process-wide objects, the hand-over values and the window's hooks. A hook runs only
 * when it is installed; without one, opening and closing do nothing and the drop-down counts as
 * closed.
 */
#include "client/forms/drop_down_hand_over.h"

#include <utility>

namespace vz {

namespace {

DropDownPopupHooks& Hooks() {
  static DropDownPopupHooks hooks;
  return hooks;
}

}  // namespace

DropDownHandOver& PopupHandOver() {
  static DropDownHandOver hand_over;
  return hand_over;
}

void SetDropDownPopupHooks(DropDownPopupHooks hooks) {
  Hooks() = std::move(hooks);
}

void OpenDropDownPopup() {
  if (Hooks().open) Hooks().open();
}

void CloseDropDownPopup() {
  if (Hooks().close) Hooks().close();
}

bool IsDropDownPopupOpen() {
  return Hooks().is_open && Hooks().is_open();
}

}  // namespace vz
