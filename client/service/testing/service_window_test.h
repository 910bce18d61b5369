// The fixture the service window tests share (tests only): the built host on a fresh company database
// for the suite, the administrator logged in, the service windows registered, and the windows a test
// opened closed at its end.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "client/data/push_notice.h"
#include "client/service/service_windows.h"
#include "client/shell/desk_session.h"
#include "client/shell/module_registry.h"
#include "client/shell/testing/desk_window_test.h"
#include "platform/ui/tree_view.h"

namespace vz::testing_support {

// The main window's navigation tabs as the service windows change them: every picture and number set.
class TabRecorder : public PushNoticeTargets {
 public:
  void SetTabPicture(int tab, int picture) override { pictures.emplace_back(tab, picture); }
  void SetTabNumber(int tab, int number) override { numbers.emplace_back(tab, number); }
  std::vector<std::pair<int, int>> pictures;
  std::vector<std::pair<int, int>> numbers;
};

// Another desk logged in to the same company as the administrator: its link, and its push handler
// marking a tab recorder as the desk's main window would be marked. `sys_ini` is its sys.ini.
struct SecondDesk {
  SecondDesk(const std::filesystem::path& connection_ini, std::uint16_t port, const std::string& database,
             const std::string& sys_ini)
      : link(connection_ini, port),
        service(link),
        handler([] { return std::string(); }, sys_ini, texts, tabs) {
    logged_in = link.Connect("") && service.LogIn("", "000", "946", database).GetID() != 0;
    handler.Install(link);
  }
  ~SecondDesk() { link.Disconnect(); }

  DataClient link;
  DataService service;
  NoticeTexts texts;
  TabRecorder tabs;
  PushNoticeHandler handler;
  bool logged_in = false;
};

class ServiceWindowTest : public DeskWindowTest {
 protected:
  void SetUp() override {
    if (!SetUpAsAdministrator(true)) return;
    RegisterServiceWindows();
  }

  // A window of the type, created (its opening done) and shown.
  template <typename W>
  W* Open() {
    return ShowKept(new W());
  }

  // One value of the first row of a select, straight from the database.
  std::string Value(const std::string& sql) {
    MysqlConnection db;
    if (!host_->Connect(db)) return "no connection";
    const auto found = db.Query(sql);
    if (!found) return "failed: " + db.error();
    return found->Get(0, "v").value_or("NULL");
  }

  // Statements straight into the database; each that fails is reported.
  void Sql(const std::vector<std::string>& statements) { SeedCompanyDatabase(statements); }

  // The texts of a tree's items, top to bottom.
  static std::vector<std::string> Items(const ui::TreeView& tree) {
    std::vector<std::string> texts;
    for (int i = 0; i < tree.ItemCount(); ++i) texts.push_back(tree.Text(i).toStdString());
    return texts;
  }
};

}  // namespace vz::testing_support
