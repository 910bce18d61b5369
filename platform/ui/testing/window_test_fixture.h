// The fixture of window tests (header only; test programs link GoogleTest): the offscreen application,
// and scripted dialogs whose unanswered boxes and unused answers fail the running test.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>

#include "platform/ui/testing/ui_testing.h"

namespace vz::ui {

class WindowTest : public ::testing::Test {
 protected:
  WindowTest()
      : application_(EnsureApplication()),
        dialogs([](const QString& message) { ADD_FAILURE() << message.toStdString(); }) {}

  ~WindowTest() override {
    // Windows closed by the test are deleted before the next test starts.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  QApplication& application_;
  ScriptedDialogs dialogs;
};

}  // namespace vz::ui
