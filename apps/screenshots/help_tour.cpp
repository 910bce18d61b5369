// The help viewer with a small help file (its tree and a page shown), the help converter with its
// two files chosen, and the upgrade window on its password panel and with a newer build announced.
#include <sqlite3.h>
#include <zip.h>

#include <QLineEdit>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "apps/screenshots/tour.h"
#include "client/admin/help_converter_window.h"
#include "client/admin/help_viewer_window.h"
#include "client/admin/upgrade_window.h"
#include "client/shell/desk_session.h"
#include "common/ini_file.h"
#include "platform/ui/testing/ui_testing.h"
#include "platform/ui/tree_view.h"

namespace vz {

namespace {

namespace fs = std::filesystem;

// Packs one page as a zip archive holding article.htm and returns the archive's bytes. It goes
// through a file in the given folder, which must exist; if the archive cannot be opened the result
// is empty.
std::string PageArchive(const fs::path& folder, const std::string& html) {
  const fs::path file = folder / "page.zip";
  int error = 0;
  // The same page.zip serves each page in turn. Truncating drops the previous page, whose
  // article.htm would otherwise still be there and make the add fail.
  zip_t* zip = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (zip == nullptr) return {};
  // The final 0 leaves the buffer with the caller. libzip does not copy it and reads it only in
  // zip_close, so html has to live until then.
  zip_file_add(zip, "article.htm", zip_source_buffer(zip, html.data(), html.size(), 0), ZIP_FL_ENC_UTF_8);
  zip_close(zip);
  // Read back only after zip_close, which is the call that writes the file.
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Builds the folder the help windows expect: the SQLite help file under help, and a sys.ini beside
// that directory with the help date. If the database cannot be opened it returns without writing
// sys.ini.
void WriteSampleHelp(const fs::path& folder) {
  fs::create_directories(folder / "help");
  const fs::path file = folder / "help" / std::string(kHelpFileName);
  sqlite3* db = nullptr;
  if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) return;
  sqlite3_exec(db,
               "create table nodes (id integer primary key, nodeid integer, parentid integer, type text, pos integer, "
               "title text, text text, article blob)",
               nullptr, nullptr, nullptr);
  // The tree is given by id and parent, with 0 for the top level: pages 2 and 3 hang under 1,
  // pages 5 and 6 under 4. Rows of type "0" are headings without a body, rows of type "1" are
  // pages.
  const struct {
    int id, parent;
    const char* type;
    const char* title;
    const char* body;
  } rows[] = {
      {1, 0, "0", "入门", ""},
      {2, 1, "1", "登录与切换操作员", "<h2>登录</h2><p>在登录窗口选择操作员，输入密码后按“登录”。</p>"},
      {3, 1, "1", "修改密码", "<h2>修改密码</h2><p>在“系统”菜单中选择“修改密码”。</p>"},
      {4, 0, "0", "维修单", ""},
      {5, 4, "1", "新建维修单",
       "<h2>新建维修单</h2><p>接机时在“维修单”中按“新增”，填写客户、电话、机器品牌和故障描述，"
       "然后按“保存”。</p><p>保存后可以打印接机单交给客户。</p>"},
      {6, 4, "1", "派工与完工", "<h2>派工与完工</h2><p>选择维修单后按“派工”。</p>"},
      {7, 0, "0", "常见问题", ""},
  };
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "insert into nodes (nodeid, parentid, type, pos, title, text, article) values (?,?,?,?,?,?,?)",
                     -1, &insert, nullptr);
  for (const auto& row : rows) {
    // A heading gets an empty article instead of an archive of an empty page.
    const std::string article =
        *row.body ? PageArchive(folder, std::string("<html><body>") + row.body + "</body></html>") : std::string();
    // A statement that has been stepped must be reset before it accepts new values; on the first
    // round this does nothing. All seven values are bound again each time, so nothing carries over
    // from the row before.
    sqlite3_reset(insert);
    sqlite3_bind_int(insert, 1, row.id);
    sqlite3_bind_int(insert, 2, row.parent);
    sqlite3_bind_text(insert, 3, row.type, -1, SQLITE_STATIC);
    // The id doubles as the position, which keeps the entries in the order of the table above.
    sqlite3_bind_int(insert, 4, row.id);
    sqlite3_bind_text(insert, 5, row.title, -1, SQLITE_STATIC);
    sqlite3_bind_text(insert, 6, row.body, -1, SQLITE_STATIC);
    // SQLite has to take its own copy, because article is gone at the end of the round while the
    // statement still holds the binding. The texts above live in literals and can be bound as
    // static.
    sqlite3_bind_blob(insert, 7, article.data(), int(article.size()), SQLITE_TRANSIENT);
    sqlite3_step(insert);
  }
  // Finalized before closing, as sqlite3_close refuses a connection that still has statements.
  sqlite3_finalize(insert);
  sqlite3_close(db);
  (void)IniFile((folder / "sys.ini").string()).Write("help", "date", HelpDateText(LocalNow()));
}

}  // namespace

// Works in a temporary folder named after the process, and clears it first in case an earlier
// process with the same number left one behind.
void RunHelpTour(const QString& dir) {
  const fs::path folder = fs::temp_directory_path() / ("vz_help_tour_" + std::to_string(::getpid()));
  fs::remove_all(folder);
  WriteSampleHelp(folder);
  auto* viewer = new HelpViewerWindow(folder, {}, std::string(kHelpFileName), {}, true);
  viewer->Show();
  Settle(200);
  auto* tree = viewer->Find<ui::TreeView>(QStringLiteral("树型框1"));
  // The whole tree is opened first; a second pass then finds the page by its title.
  for (int i = 0; i < tree->ItemCount(); ++i) tree->SetExpanded(i, true);
  for (int i = 0; i < tree->ItemCount(); ++i)
    if (tree->Text(i) == QStringLiteral("新建维修单")) tree->SetCurrent(i);
  Settle(100);
  Shoot(*viewer, dir, QStringLiteral("help-viewer.png"));
  viewer->Destroy();

  // Only the two path boxes are filled and no button is pressed, so no conversion starts.
  auto* converter = new HelpConverterWindow(folder);
  converter->Show();
  (void)ui::Type(converter, QStringLiteral("编辑框1"), QStringLiteral("/home/help/voreva.xbook"));
  (void)ui::Type(converter, QStringLiteral("编辑框2"),
                 QString::fromStdString((folder / "help" / std::string(kHelpFileName)).string()));
  Settle();
  Shoot(*converter, dir, QStringLiteral("help-converter.png"));
  converter->Destroy();
  Settle();
  // Removed only after both windows are destroyed and the pending events have run, since both were
  // given this folder.
  fs::remove_all(folder);

  // The upgrade: the tour's own launcher and service, so that nothing is fetched or started.
  DeskSession& session = Session();
  // The session is shared with the tours that follow, so its configuration text is kept here and
  // put back at the end.
  const std::string remote_config = session.main_values.remote_config_text;
  session.main_values.remote_config_text =
      R"({"zido_ve_dovaz":{"Build":"20.0506","ver":"2.31","Explain":"1. 维修单打印可选模板\n2. 短信中心显示余额"}})";
  auto* upgrade = new UpgradeWindow(
      session, [](const fs::path&) { return 0; }, [](std::string_view) { return std::string(); });
  upgrade->Show();
  (void)ui::Type(upgrade, QStringLiteral("编辑框口令"), QStringLiteral("946"));
  Settle();
  // Taken before the confirm click, which moves the window on from the password panel to the
  // version shown in the next picture.
  Shoot(*upgrade, dir, QStringLiteral("upgrade-password.png"));
  (void)ui::Click(upgrade, QStringLiteral("按钮3密码确认"));
  Settle();
  Shoot(*upgrade, dir, QStringLiteral("upgrade-version.png"));
  upgrade->Destroy();
  session.main_values.remote_config_text = remote_config;
  Settle();
}

}  // namespace vz
