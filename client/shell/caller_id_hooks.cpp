/*
 * Keeps one process-wide set of caller-ID routines, replaced whole at registration; unset routines
 * stay null.
 */
#include "client/shell/caller_id_hooks.h"

namespace vz {

namespace {

CallerIdHooks& Hooks() {
  static CallerIdHooks hooks;
  return hooks;
}

}  // namespace

void RegisterCallerIdHooks(const CallerIdHooks& hooks) {
  Hooks() = hooks;
}

const CallerIdHooks& CallerIdRoutines() {
  return Hooks();
}

}  // namespace vz
