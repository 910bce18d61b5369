// The help viewer "G": the help's topics in a tree, the chosen page beside it, a search box above; a
// newer help database is downloaded from the maker's site when the file is missing or the last
// download is more than 30 days old. The pages are shown by a browser that runs nothing and loads
// only the unpacked page's own files.
#pragma once

#include <QTextBrowser>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "client/admin/help_database.h"
#include "platform/system/file_downloader.h"
#include "platform/ui/window.h"

class QFrame;
class QLineEdit;

namespace vz {

struct ModuleEntry;

namespace ui {
class Button;
class Timer;
class TreeView;
}  // namespace ui

inline constexpr std::string_view kHelpSearchPlaceholder = "请输入你的问题   双击模块可打开子项目。";
inline constexpr std::string_view kHelpDownloadStartText = "开始下载最新帮助系统: ";
inline constexpr std::string_view kHelpDownloadOfferText = "您超过30天没有下载帮助系统了,点击可下载";
inline constexpr std::string_view kHelpDatabaseFailedText = "数据库连接失败";
inline constexpr std::string_view kHelpDownloadFailedText = "下载失败！";
inline constexpr std::string_view kHelpDownloadDoneText = "下载已完成";
inline constexpr std::string_view kHelpDownloadEmptyText = "无文件";

// A page view that shows local files of one folder only: anything else (remote addresses, other
// folders) is not loaded.
class HelpPageView : public QTextBrowser {
  Q_OBJECT

 public:
  explicit HelpPageView(QWidget* parent = nullptr);
  void SetPageFolder(const std::filesystem::path& folder) { folder_ = folder; }

  // Loads local files inside the page folder only; nothing for any other address.
  QVariant loadResource(int type, const QUrl& name) override;

 private:
  std::filesystem::path folder_;
};

class HelpViewerWindow : public ui::Window {
  Q_OBJECT

 public:
  // `site`: the maker's web site (sys_gsgl.ini [update] host), "" when none is set. `with_converter`:
  // the button ">>" to the converter (only when no owner window exists).
  HelpViewerWindow(std::filesystem::path program_folder, std::string site, std::string help_file,
                   std::string topic, bool with_converter);

  void Search();
  void LoadTree();
  void ShowTopic(int position);
  void OnHelpTab();
  void OnFaqTab();
  void OnNoticeClicked();
  void OnConverterClicked();
  void OnProgressTimer();
  void OnFirstActivate();

  bool Downloading() const { return downloading_; }
  std::int64_t TotalSize() const { return total_size_; }

 protected:
  void OnCreate() override;
  bool OnCanClose() override;
  void OnResize() override;
  void showEvent(QShowEvent* event) override;

 private:
  // Starts the download; false when none was started (then the window goes on as after a download).
  bool StartDownload();
  void OnDownloadEvent(DownloadNotice notice, std::int64_t value);
  void EndDownload();
  void OpenDatabase();
  void MoveMarkerUnder(QWidget* tab);
  std::filesystem::path HelpFile() const;

  std::filesystem::path program_folder_;
  std::string site_;
  std::string help_file_;
  std::string topic_;
  bool with_converter_;
  bool activated_ = false;
  bool missing_file_ = false;
  bool downloading_ = false;
  std::int64_t total_size_ = 0;
  HelpDatabase database_;

  QLineEdit* search_box_;
  ui::Button* search_button_;
  ui::Button* help_tab_;
  ui::Button* faq_tab_;
  QFrame* marker_;
  ui::TreeView* tree_;
  HelpPageView* page_;
  ui::Button* notice_;
  ui::Button* converter_;
  ui::Timer* timer_;
  FileDownloader downloader_;  // last: its worker ends before the controls go
};

// Opens the help viewer, not modal, owned by the owner window; without an owner it also offers the
// converter.
void OpenHelpViewer(QWidget* owner, std::string_view help_file, std::string_view topic);
// The module "help": the viewer of "voreva.hdb" for the main window, which owns it.
ui::Window* MakeHelpViewerWindow(const ModuleEntry& entry);

}  // namespace vz
