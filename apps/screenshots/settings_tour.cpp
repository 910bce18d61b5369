// The settings windows: the system settings on its company, status, document-kind and switch pages,
// the reminder switches, and the document types window on the repair order's head fields.
#include <QLineEdit>

#include "apps/screenshots/tour.h"
#include "client/admin/document_type_window.h"
#include "client/admin/system_settings_window.h"
#include "client/shell/module_registry.h"
#include "platform/ui/testing/ui_testing.h"

namespace vz {

namespace {

// Drives three settings windows, two of them modal and one plain. For a modal window the script is
// registered with TourDialogs under the window's title first, and only then is the window opened;
// the script fills it, takes the pictures and closes it. The document type window is created and
// destroyed here directly. The three parts share no state except the output folder.
void TourSystemSettings(const QString& dir) {
  TourDialogs().ModalWindow(QStringLiteral("系统设置"), [dir](ui::Window& window) {
    // The cast is unchecked and relies on the title 系统设置 belonging to a SystemSettingsWindow.
    auto& settings = static_cast<SystemSettingsWindow&>(window);
    (void)ui::Type(&window, QStringLiteral("单位名称编辑框"), QStringLiteral("蓝海家电维修服务部"));
    (void)ui::Type(&window, QStringLiteral("地址编辑框"), QStringLiteral("上海市闵行区虹梅路 188 号"));
    (void)ui::Type(&window, QStringLiteral("负责人编辑框"), QStringLiteral("王建国"));
    Settle();
    Shoot(window, dir, QStringLiteral("settings-company.png"));
    const struct {
      int page;
      const char* file;
    } pages[] = {{5, "settings-statuses.png"}, {7, "settings-kinds.png"}, {8, "settings-switches.png"}};
    // Each entry pairs a page index with its file, so index 5 ends up in settings-statuses.png;
    // reordering the window's pages means changing these numbers.
    for (const auto& page : pages) {
      settings.SelectPage(page.page);
      Settle();
      Shoot(window, dir, QString::fromUtf8(page.file));
    }
    // Closing ends the modal window, which lets the opening call below return.
    window.Close();
  });
  OpenModule("1121");
}

void TourReminderSettings(const QString& dir) {
  TourDialogs().ModalWindow(QStringLiteral("设置"), [dir](ui::Window& window) {
    (void)ui::Click(&window, QStringLiteral("选择框短信关闭1"));
    Settle();
    Shoot(window, dir, QStringLiteral("reminder-settings.png"));
    window.Close();
  });
  OpenMenuWindow("设置");
}

void TourDocumentType(const QString& dir) {
  auto* window = new DocumentTypeWindow("1");
  window->Show();
  const auto& items = window->controller().items();
  // Looks for the first item whose path is exactly "H" and passes its index on as the tree row.
  // Without such an item the window is photographed as it opened.
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i].Path() == "H") {
      window->OnTreeDoubleClick(int(i), 0);
      break;
    }
  }
  Settle();
  Shoot(*window, dir, QStringLiteral("document-type.png"));
  window->Destroy();
}

}  // namespace

void RunSettingsTour(const QString& dir) {
  TourSystemSettings(dir);
  TourReminderSettings(dir);
  TourDocumentType(dir);
}

}  // namespace vz
