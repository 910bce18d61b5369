/*
 * Shows help pages beside a topic tree or a list of search hits, and downloads the help file when
 * it is missing or the user asks for it. The first show queues OnFirstActivate, which starts a
 * download or goes straight to OpenDatabase; the controls stay disabled until a database has been
 * opened. The downloader's notices are queued back to the window as OnDownloadEvent, and the end
 * of a download opens the database again, whether or not the file was replaced. Meanwhile
 * `downloading_` keeps the window open and a second download from starting. Selecting a tree item
 * unpacks its archive into "help/article" and loads the page from there.
 */
#include "client/admin/help_viewer_window.h"

#include <QApplication>
#include <QFile>
#include <QFrame>
#include <QLineEdit>
#include <QStyle>
#include <QTimer>
#include <QUrl>

#include <system_error>

#include "client/admin/help_converter_window.h"
#include "client/shell/desk_session.h"
#include "client/shell/message_window.h"
#include "common/ini_file.h"
#include "platform/ui/controls.h"
#include "platform/ui/qt_strings.h"
#include "platform/ui/tree_view.h"

namespace vz {

namespace {

namespace fs = std::filesystem;

// These are positions in the image list, so they must match the order in which the constructor
// adds the two icons.
constexpr int kFolderImage = 0;
constexpr int kPageImage = 1;

}  // namespace

HelpPageView::HelpPageView(QWidget* parent) : QTextBrowser(parent) {
  // With both off, a click on a link neither opens a browser nor changes the page; pages change
  // through ShowTopic.
  setOpenExternalLinks(false);
  setOpenLinks(false);
}

// QTextBrowser asks here for the page itself as well as for its pictures and style sheets, so one
// check covers them all. An empty result means the item is not loaded, and with no page folder set
// nothing is.
QVariant HelpPageView::loadResource(int type, const QUrl& name) {
  if (folder_.empty() || !name.isLocalFile()) return {};
  std::error_code error;
  const fs::path folder = fs::weakly_canonical(folder_, error);
  const fs::path file = fs::weakly_canonical(fs::path(name.toLocalFile().toStdString()), error);
  if (error) return {};
  // Compares the paths part by part, not as text: "help/article2/a.png" differs from
  // "help/article" at its second part, although the strings begin alike. The file lies in the
  // folder when all of the folder's parts were matched. Both paths were resolved before, so ".."
  // and links are already followed.
  const auto [end, ignored] = std::mismatch(folder.begin(), folder.end(), file.begin(), file.end());
  if (end != folder.end()) return {};
  return QTextBrowser::loadResource(type, name);
}

HelpViewerWindow::HelpViewerWindow(fs::path program_folder, std::string site, std::string help_file,
                                   std::string topic, bool with_converter)
    : program_folder_(std::move(program_folder)),
      site_(std::move(site)),
      help_file_(std::move(help_file)),
      topic_(std::move(topic)),
      with_converter_(with_converter) {
  setObjectName(QStringLiteral("G"));
  setWindowTitle(QStringLiteral("帮助"));
  resize(900, 600);
  search_box_ = Add<QLineEdit>(QStringLiteral("编辑框1"), QRect(6, 10, 420, 26));
  // The tag keeps the placeholder so that the box's text can be compared with it. Equal means
  // nothing was typed: Search then shows the whole tree, and the focus handlers below clear or
  // restore the text.
  ui::SetTag(search_box_, Q(kHelpSearchPlaceholder));
  search_box_->setText(Q(kHelpSearchPlaceholder));
  search_button_ = Add<ui::Button>(QStringLiteral("超级按钮1"), QRect(432, 10, 70, 26));
  search_button_->setText(QStringLiteral("搜 索"));
  help_tab_ = Add<ui::Button>(QStringLiteral("超级按钮2"), QRect(520, 10, 70, 26));
  help_tab_->setText(QStringLiteral("帮助"));
  faq_tab_ = Add<ui::Button>(QStringLiteral("超级按钮3"), QRect(594, 10, 80, 26));
  faq_tab_->setText(QStringLiteral("常见问题"));
  marker_ = Add<QFrame>(QStringLiteral("外形框1"), QRect(520, 36, 70, 2));
  marker_->setFrameShape(QFrame::HLine);
  notice_ = Add<ui::Button>(QStringLiteral("超级按钮5"), QRect(680, 10, 150, 26));
  notice_->setText(QStringLiteral("提示"));
  notice_->hide();
  converter_ = Add<ui::Button>(QStringLiteral("超级按钮4"), QRect(836, 10, 40, 26));
  converter_->setText(QStringLiteral(">>"));
  tree_ = Add<ui::TreeView>(QStringLiteral("树型框1"), QRect(6, 46, 250, 538));
  ui::ImageList images;
  images.Add(style()->standardIcon(QStyle::SP_DirIcon).pixmap(16, 16));
  images.Add(style()->standardIcon(QStyle::SP_FileIcon).pixmap(16, 16));
  tree_->SetImageList(images);
  page_ = Add<HelpPageView>(QStringLiteral("超文本浏览框1"), QRect(262, 46, 620, 538));
  // Has to be the folder into which ShowTopic unpacks, or loadResource would refuse the pages.
  page_->SetPageFolder(program_folder_ / "help" / "article");
  timer_ = Add<ui::Timer>(QStringLiteral("时钟1"));

  connect(search_button_, &QPushButton::clicked, this, &HelpViewerWindow::Search);
  connect(help_tab_, &QPushButton::clicked, this, &HelpViewerWindow::OnHelpTab);
  connect(faq_tab_, &QPushButton::clicked, this, &HelpViewerWindow::OnFaqTab);
  connect(notice_, &QPushButton::clicked, this, &HelpViewerWindow::OnNoticeClicked);
  connect(converter_, &QPushButton::clicked, this, &HelpViewerWindow::OnConverterClicked);
  connect(tree_, &ui::TreeView::CurrentChanged, this, &HelpViewerWindow::ShowTopic);
  connect(timer_, &ui::Timer::Tick, this, &HelpViewerWindow::OnProgressTimer);
  ui::OnEvent(search_box_, QEvent::FocusIn, [this](QEvent*) {
    if (search_box_->text() == ui::Tag(search_box_)) search_box_->clear();
    return false;
  });
  ui::OnEvent(search_box_, QEvent::FocusOut, [this](QEvent*) {
    if (search_box_->text().isEmpty()) search_box_->setText(ui::Tag(search_box_));
    return false;
  });
}

fs::path HelpViewerWindow::HelpFile() const { return program_folder_ / "help" / help_file_; }

void HelpViewerWindow::OnCreate() {
  converter_->setVisible(with_converter_);
  std::error_code error;
  // With an error code, exists() gives false on failure too, so a path that cannot be examined
  // counts as missing and leads to a download.
  missing_file_ = !fs::exists(HelpFile(), error);
}

// A window gets this event each time it is shown again; `activated_` lets the start run once. The
// zero timer puts it off until the event loop runs, so a message box does not come up inside the
// show event.
void HelpViewerWindow::showEvent(QShowEvent* event) {
  ui::Window::showEvent(event);
  if (activated_) return;
  activated_ = true;
  QTimer::singleShot(0, this, &HelpViewerWindow::OnFirstActivate);
}

// Runs at the first show and again on a click on the notice. `missing_file_` acts as the request
// to download: OnCreate sets it when there is no file, OnNoticeClicked to force a new copy.
void HelpViewerWindow::OnFirstActivate() {
  for (QWidget* control : {static_cast<QWidget*>(search_box_), static_cast<QWidget*>(search_button_),
                           static_cast<QWidget*>(tree_), static_cast<QWidget*>(page_)})
    control->setEnabled(false);
  if (missing_file_) {
    notice_->show();
    // Must come before StartDownload, which builds the progress text from this tag.
    ui::SetTag(notice_, Q(kHelpDownloadStartText));
    missing_file_ = false;
    // The database is opened once the download has ended.
    if (StartDownload()) return;
  } else if (HelpDownloadDue(IniFile((program_folder_ / kSysIniName).string()).Read("help", "date"), LocalNow())) {
    notice_->show();
    notice_->setText(Q(kHelpDownloadOfferText));
  }
  missing_file_ = false;
  // Also reached when a download could not be started, so an existing help file is opened again
  // after a failed click on the notice.
  OpenDatabase();
}

void HelpViewerWindow::OpenDatabase() {
  if (!database_.Open(HelpFile())) {
    ShowMessageBox(Q(kHelpDatabaseFailedText));
    return;
  }
  for (QWidget* control : {static_cast<QWidget*>(search_box_), static_cast<QWidget*>(search_button_),
                           static_cast<QWidget*>(tree_), static_cast<QWidget*>(page_)})
    control->setEnabled(true);
  // Done at each opening, so a topic given to the viewer is searched again after a download and
  // replaces words typed since.
  if (!topic_.empty()) search_box_->setText(QString::fromStdString(topic_));
  Search();
}

void HelpViewerWindow::OnNoticeClicked() {
  // A running download already reopens the database when it ends.
  if (downloading_) return;
  missing_file_ = true;
  OnFirstActivate();
}

// Returns false when no download is under way as a result, with `downloading_` cleared again on
// the error paths; the caller then opens the database itself. After true, OnDownloadEvent does
// that.
bool HelpViewerWindow::StartDownload() {
  if (notice_->text().contains(QLatin1Char('%'))) return false;
  downloading_ = true;
  std::error_code error;
  const fs::path temp = program_folder_ / "temp";
  // create_directories returns false for a folder that already exists, so that case is tested
  // first.
  if (!fs::is_directory(temp, error) && !fs::create_directories(temp, error)) {
    ShowMessageBox(QStringLiteral("temp 目录创建失败！"));
    downloading_ = false;
    return false;
  }
  const fs::path work_file = temp / HelpWorkFileName(help_file_);
  // The rest of an earlier download must not be taken for the new file. remove() returns false
  // when there is nothing to delete, hence the test for existence.
  if (fs::exists(work_file, error) && !fs::remove(work_file, error)) {
    ShowMessageBox(QStringLiteral("删除原文件失败！"));
    downloading_ = false;
    return false;
  }
  // Until kSizeKnown arrives, 0 makes the timer show "0%" and a completed download count as empty.
  total_size_ = 0;
  DownloadTask task;
  task.url = HelpDownloadUrl(site_, help_file_);
  task.target = work_file;
  // The queued call runs OnDownloadEvent from the window's event loop, whichever thread reports.
  // Queued calls keep their order, so a size reported before completion is also handled before it.
  task.notify = [this](DownloadNotice notice, std::int64_t value) {
    QMetaObject::invokeMethod(this, [this, notice, value] { OnDownloadEvent(notice, value); }, Qt::QueuedConnection);
  };
  // Without the maker's site there is nothing to fetch: the download fails as one that found no server.
  if (task.url.empty() || !downloader_.Start(std::move(task))) {
    notice_->setText(Q(kHelpDownloadFailedText));
    downloading_ = false;
    return false;
  }
  // Notices are queued and cannot have been handled yet, so this "0%" does not overwrite a later
  // text.
  notice_->setText(ui::Tag(notice_) + QStringLiteral("0%"));
  timer_->SetPeriod(100);
  return true;
}

// kSizeKnown returns at once. The other notices end the download and leave the switch by break, on
// errors as well, so that EndDownload runs and the window becomes usable again.
void HelpViewerWindow::OnDownloadEvent(DownloadNotice notice, std::int64_t value) {
  switch (notice) {
    case DownloadNotice::kSizeKnown:
      total_size_ = value;
      return;
    case DownloadNotice::kCompleted: {
      timer_->SetPeriod(0);
      if (total_size_ == 0) {
        notice_->setText(Q(kHelpDownloadEmptyText));
        break;
      }
      notice_->setText(QStringLiteral("下载完成,正在复制文件"));
      // The file must not be open in SQLite while it is overwritten. EndDownload opens it again,
      // with the new content or the old.
      database_.Close();
      std::error_code error;
      const fs::path help = program_folder_ / "help";
      if (!fs::is_directory(help, error) && !fs::create_directories(help, error)) {
        ShowMessageBox(QStringLiteral("help 目录创建失败！"));
        break;
      }
      const fs::path work_file = program_folder_ / "temp" / HelpWorkFileName(help_file_);
      // Only a file that opens as a help database replaces the one in use.
      if (!IsHelpDatabase(work_file) || !fs::copy_file(work_file, HelpFile(), fs::copy_options::overwrite_existing, error)) {
        notice_->setText(Q(kHelpDownloadFailedText));
        break;
      }
      // Written after the copy has succeeded, so a rejected file leaves the download due. If the
      // date cannot be saved, the new help file is kept all the same.
      if (!IniFile((program_folder_ / kSysIniName).string()).Write("help", "date", HelpDateText(LocalNow())))
        ShowMessageBox(Q(kSettingsNotSavedText) + QString::fromStdString((program_folder_ / kSysIniName).string()));
      notice_->setText(Q(kHelpDownloadDoneText));
      notice_->setEnabled(false);
      break;
    }
    case DownloadNotice::kStopped:
      timer_->SetPeriod(0);
      break;
    case DownloadNotice::kFailed:
      timer_->SetPeriod(0);
      notice_->setText(Q(kHelpDownloadFailedText));
      break;
  }
  EndDownload();
}

// The flag makes a second closing notice harmless: the database is opened once per download.
void HelpViewerWindow::EndDownload() {
  if (!downloading_) return;
  downloading_ = false;
  OpenDatabase();
}

void HelpViewerWindow::OnProgressTimer() {
  if (total_size_ <= 0) {
    notice_->setText(ui::Tag(notice_) + QStringLiteral("0%"));
    return;
  }
  // Multiplying first keeps the integer division from losing the fraction: 300 of 1200 bytes give
  // 30000 / 1200 = 25, while 300 / 1200 would be 0. The test above rules out a division by zero.
  const std::int64_t percent = downloader_.BytesReceived() * 100 / total_size_;
  notice_->setText(ui::Tag(notice_) + QString::number(percent) + QStringLiteral("%"));
}

bool HelpViewerWindow::OnCanClose() { return !downloading_; }

void HelpViewerWindow::Search() {
  tree_->ClearItems();
  if (search_box_->text() == ui::Tag(search_box_)) {
    LoadTree();
    return;
  }
  // Hits are a flat list at level 0, all with the page icon because Search returns pages alone.
  // The row's id is stored as the item's value, from which ShowTopic finds the archive.
  for (const HelpTopic& topic : database_.Search(search_box_->text().toStdString()))
    tree_->AddItem(QString::fromStdString(topic.title), 0, kPageImage, QVariant::fromValue(topic.node_id));
}

void HelpViewerWindow::LoadTree() {
  tree_->ClearItems();
  for (const HelpTopic& topic : database_.Tree())
    tree_->AddItem(QString::fromStdString(topic.title), topic.level, topic.is_page ? kPageImage : kFolderImage,
                   QVariant::fromValue(topic.node_id));
  // Tree() lists a folder before its children, so position 0 is the first top-level item; an empty
  // database has none to expand.
  if (tree_->ItemCount() > 0) tree_->SetExpanded(0, true);
}

void HelpViewerWindow::ShowTopic(int position) {
  if (position < 0) return;
  const std::optional<std::string> article = database_.Article(tree_->Value(position).toLongLong());
  if (!article) return;
  const fs::path help = program_folder_ / "help";
  // A page that cannot be unpacked leaves the page shown before.
  if (!UnpackHelpPage(*article, help)) return;
  // Every page is unpacked to the same address, and setSource does not load an address that is
  // already current. reload() therefore brings in the new content, and the history is dropped
  // because its entries would all lead to this one file.
  page_->clearHistory();
  page_->setSource(QUrl::fromLocalFile(QString::fromStdString((help / "article" / "article.htm").string())));
  page_->reload();
}

void HelpViewerWindow::MoveMarkerUnder(QWidget* tab) {
  marker_->setGeometry(tab->x(), tab->y() + tab->height(), tab->width(), 2);
}

void HelpViewerWindow::OnHelpTab() {
  MoveMarkerUnder(help_tab_);
  // Loads the tree whatever the search box holds, which brings it back after a search without
  // clearing the words.
  LoadTree();
}

void HelpViewerWindow::OnFaqTab() { MoveMarkerUnder(faq_tab_); }

void HelpViewerWindow::OnConverterClicked() { (new HelpConverterWindow(program_folder_))->ShowModal(this); }

// With the search box at 10 and 26 high, `top` is 46. A window of 900 by 600 gives a tree height
// of 600 - 16 - 46 = 538 and a page from 262, 900 - 250 - 18 = 632 wide, leaving 6 at the right.
// The lower bound of 0 keeps sizes from going negative in a small window.
void HelpViewerWindow::OnResize() {
  const int top = search_box_->y() + search_box_->height() + 10;
  const int tree_height = std::max(0, height() - 16 - top);
  tree_->setGeometry(6, top, tree_->width(), tree_height);
  page_->setGeometry(tree_->x() + tree_->width() + 6, top, std::max(0, width() - tree_->width() - 18), tree_height);
}

// Creates the viewer without showing it. The site comes from the connection settings; if it is
// empty, the viewer still opens an existing help file, but a download fails at once.
HelpViewerWindow* MakeHelpViewer(std::string_view help_file, std::string_view topic, bool with_converter) {
  DeskSession& session = Session();
  const std::string site = IniFile(session.connection_ini_path().string()).Read("update", "host");
  return new HelpViewerWindow(session.program_folder(), site, std::string(help_file), std::string(topic),
                              with_converter);
}

// The converter button is offered when there is no owner, that is, when the viewer is not opened
// from another window.
void OpenHelpViewer(QWidget* owner, std::string_view help_file, std::string_view topic) {
  MakeHelpViewer(help_file, topic, owner == nullptr)->Show(owner);
}

ui::Window* MakeHelpViewerWindow(const ModuleEntry&) { return MakeHelpViewer(kHelpFileName, "", false); }

}  // namespace vz
