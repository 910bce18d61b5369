// The fixture the messaging window tests share (tests only): the built host on a fresh company database
// for the suite, its cloud SMS services (both) standing in on loopback, the administrator logged in, the
// messaging windows registered, and the windows a test opened closed at its end.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "client/data/system_settings.h"
#include "client/messaging/messaging_windows.h"
#include "client/messaging/sms_send_controller.h"
#include "client/shell/module_registry.h"
#include "client/shell/testing/desk_window_test.h"
#include "common/testing/sms_service_stand_in.h"

namespace vz::testing_support {

class MessagingWindowTest : public DeskWindowTest {
 protected:
  static void SetUpTestSuite() {
    std::string what = ::testing::UnitTest::GetInstance()->current_test_suite()->name();
    std::transform(what.begin(), what.end(), what.begin(), [](unsigned char c) { return std::tolower(c); });
    cloud_ = new SmsServiceStandIn();
    host_ = new DeskHost(what, "[odbc]\nname=root\n[sms]\nservice_a_host=" + cloud_->BaseUrl() +
                                   "\nservice_b_host=" + cloud_->BaseUrl() + "\n");
  }
  static void TearDownTestSuite() {
    DeskHostTest::TearDownTestSuite();
    delete cloud_;
    cloud_ = nullptr;
  }

  void SetUp() override {
    if (!SetUpAsAdministrator()) return;
    RegisterMessagingWindows();
    // Service B (no signature ID) takes every SMS and has a balance of 120 unless a test says else.
    cloud_->Answer("/msg/send", {"20240506,0"});
    cloud_->Answer("/msg/balance", {"20240506,0\n120"});
  }

  // The company's cloud account in this session's settings.
  void SetCloudAccount(const std::string& account, const std::string& password) {
    session_->settings().SetCloudAccount(account);
    session_->settings().SetCloudPassword(password);
  }

  // A window of the type, its tag and parameters set as its opener sets them, created and shown.
  template <typename W>
  W* Open(const QString& tag = {}, const std::string& order_id = {}, const std::string& record_id = {}) {
    SetWindowParam(kSmsOrderParam, order_id);
    SetWindowParam(kSmsRecordParam, record_id);
    auto* window = new W();
    if (!tag.isEmpty()) ui::SetTag(window, tag);
    return ShowKept(window);
  }

  static inline SmsServiceStandIn* cloud_ = nullptr;
};

}  // namespace vz::testing_support
