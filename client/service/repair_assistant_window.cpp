/*
 * Shows repair articles in three groups and lets the operator browse, add, edit and delete them
 * together with their attachments. Choosing a group lists its articles, and choosing an article
 * fills the controls and records both the stored row and the control values as the baseline for a
 * later save. The mode decides what can be edited: ApplyEditMode carries it to the controls, so it
 * has to run after each change of mode and after pin rows are rebuilt. Saving compares the
 * controls with the baseline and returns to browsing on success, while a refused edit reloads the
 * article and puts back the edits that still apply.
 */
#include "client/service/repair_assistant_window.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolBar>
#include <QToolBox>
#include <QTreeWidget>

#include <algorithm>

#include "client/data/data_service.h"
#include "client/documents/document_service.h"
#include "client/service/repair_assistant_controller.h"
#include "client/service/repair_rich_text.h"
#include "client/shell/data_service_widgets.h"
#include "client/shell/desk_session.h"
#include "client/shell/message_window.h"
#include "client/shell/permission.h"
#include "client/shell/picture_dialog_controller.h"
#include "common/base64.h"
#include "common/ini_file.h"
#include "common/text.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/image_list.h"
#include "platform/ui/qt_strings.h"

namespace vz {

namespace {

const QColor kRepairBrowseColor(255, 255, 210);
const QColor kRepairEditColor(255, 255, 255);
constexpr std::string_view kRepairIniSection = "维修资料";
constexpr std::string_view kRepairSplitterKey = "分隔条1";
constexpr int kRepairDefaultSplitter = 300;

// QPalette::Base is the role that text boxes paint their background with, so the other colours of
// the widget stay as they are.
void SetBackground(QWidget* widget, const QColor& color) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Base, color);
  widget->setPalette(palette);
}

// The remark's document from the rich text the RTF reader made of it.
void ShowRichText(QTextEdit& editor, const RepairRichText& text) {
  editor.clear();
  QTextCursor cursor(editor.document());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const RepairRichParagraph& paragraph = text[i];
    QTextBlockFormat block;
    block.setAlignment(paragraph.alignment == 2   ? Qt::AlignHCenter
                       : paragraph.alignment == 3 ? Qt::AlignRight
                                                  : Qt::AlignLeft);
    // A cleared document still has one empty block. The first paragraph takes that block over,
    // since inserting another would leave a blank line on top.
    if (i == 0) {
      cursor.setBlockFormat(block);
    } else {
      cursor.insertBlock(block);
    }
    for (const RepairRichRun& run : paragraph.runs) {
      QTextCharFormat format;
      if (!run.font.empty()) format.setFontFamilies({Q(run.font)});
      // Sizes are stored in half points: 21 gives 10.5 pt. Zero means the run names no size, and
      // the editor's own applies.
      if (run.half_points > 0) format.setFontPointSize(run.half_points / 2.0);
      format.setFontWeight(run.style & kRepairRichBold ? QFont::Bold : QFont::Normal);
      format.setFontItalic(run.style & kRepairRichItalic);
      format.setFontUnderline(run.style & kRepairRichUnderline);
      if (run.has_color) format.setForeground(QColor(QRgb(run.color)));
      QString piece = Q(run.text);
      // A line break inside a run must stay within its paragraph, whereas insertText would open a
      // new block at "\n". RichTextOf turns the separator back.
      piece.replace(QLatin1Char('\n'), QChar(QChar::LineSeparator));
      cursor.insertText(piece, format);
    }
  }
}

// The rich text of the remark's document, as the RTF writer stores it.
RepairRichText RichTextOf(const QTextEdit& editor) {
  RepairRichText text;
  for (QTextBlock block = editor.document()->begin(); block.isValid(); block = block.next()) {
    RepairRichParagraph paragraph;
    const Qt::Alignment alignment = block.blockFormat().alignment();
    // The numbers are those ShowRichText reads: 2 centred, 3 right, and 1 for everything else.
    paragraph.alignment = alignment & Qt::AlignHCenter ? 2 : alignment & Qt::AlignRight ? 3 : 1;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (!fragment.isValid()) continue;
      const QTextCharFormat format = fragment.charFormat();
      RepairRichRun run;
      QString piece = fragment.text();
      piece.replace(QChar(QChar::LineSeparator), QLatin1Char('\n'));
      run.text = S(piece);
      // Font and size are stored only where the text sets them itself, so text in the default font
      // does not get the editor's present font written into it.
      if (format.hasProperty(QTextFormat::FontFamilies)) {
        const QStringList families = format.fontFamilies().toStringList();
        if (!families.isEmpty()) run.font = S(families.front());
      }
      if (format.hasProperty(QTextFormat::FontPointSize))
        run.half_points = int(format.fontPointSize() * 2 + 0.5);
      if (format.fontWeight() >= QFont::Bold) run.style |= kRepairRichBold;
      if (format.fontItalic()) run.style |= kRepairRichItalic;
      if (format.fontUnderline()) run.style |= kRepairRichUnderline;
      // Text without a brush has the default colour and is stored without one. For a set colour
      // the mask drops the alpha byte: 0xFFFF0000 is kept as 0xFF0000.
      if (format.foreground().style() != Qt::NoBrush) {
        run.has_color = true;
        run.color = format.foreground().color().rgb() & 0xFFFFFFu;
      }
      paragraph.runs.push_back(std::move(run));
    }
    text.push_back(std::move(paragraph));
  }
  return text;
}

// I1 tells how BZ is stored: 1 is RTF, 2 is RTF in Base64, and anything else is plain text. When
// the RTF cannot be read, the stored text itself, decoded in the case of 2, is shown as plain
// text.
void ShowRemark(QTextEdit& editor, const Row& article) {
  const int format = int(LeadingInteger(article.Get("I1")));
  const std::string stored = format == 2 ? DecodeBase64(article.Get("BZ")) : article.Get("BZ");
  RepairRichText text;
  if ((format == 1 || format == 2) && ReadRepairRtf(stored, text)) {
    ShowRichText(editor, text);
  } else {
    editor.setPlainText(Q(stored));
  }
}

}  // namespace

// Only builds and connects the controls; OnCreate loads data into them. The order matters where
// one control is the parent of another or is used by a later call, such as the remark bar, which
// BuildRemarkToolbar fills.
RepairAssistantWindow::RepairAssistantWindow() {
  setWindowTitle(QStringLiteral("维修资料－－浏览"));
  resize(1000, 660);
  splitter_ = Add<QSplitter>(QStringLiteral("分隔条1"));
  auto* left = new QWidget;
  auto* right = new QWidget;
  splitter_->addWidget(left);
  splitter_->addWidget(right);
  splitter_->setChildrenCollapsible(false);

  search_ = Add<QLineEdit>(QStringLiteral("编辑框搜索"), QRect(), left);
  groups_ = Add<QToolBox>(QStringLiteral("卷帘式菜单1"), QRect(), left);
  for (const char* group : {"维修经验", "集成电路", "搜集管理"}) groups_->addItem(new QWidget, Q(group));
  // One tree serves all three pages. It starts on the first, and OnGroupChanged moves it to
  // whichever page is opened.
  articles_ = Add<QTreeWidget>(QStringLiteral("超级列表框资料"), QRect(), groups_->widget(0));
  articles_->setColumnCount(2);
  articles_->setHeaderLabels({QStringLiteral("资料名称"), QStringLiteral("适用机型")});
  articles_->setRootIsDecorated(false);
  articles_->setContextMenuPolicy(Qt::CustomContextMenu);

  article_bar_ = Add<QToolBar>(QStringLiteral("工具条资料"), QRect(), right);
  // An empty place is a separator but still takes a number, so the positions here are the ones
  // OnArticleToolbar and ApplyEditMode use: 1 add, 2 edit, 3 delete, 5 save, 6 cancel.
  const char* const article_captions[] = {nullptr, "新增", "修改", "删除", nullptr, "保存", "取消"};
  for (int i = 0; i < 7; ++i) {
    if (!article_captions[i]) {
      article_actions_[i] = article_bar_->addSeparator();
      continue;
    }
    article_actions_[i] =
        article_bar_->addAction(Q(article_captions[i]), this, [this, i] { OnArticleToolbar(i); });
  }
  auto label = [this, right](const char* name, const char* text) {
    auto* l = Add<QLabel>(Q(name), QRect(), right);
    l->setText(Q(text));
    return l;
  };
  label("标签名称", "资料名称");
  name_ = Add<QLineEdit>(QStringLiteral("编辑框名称"), QRect(), right);
  LimitToColumn(*name_, "wxzl", "MC", QStringLiteral("资料名称"));
  label("标签机型", "适用机型");
  models_ = Add<QLineEdit>(QStringLiteral("编辑框机型"), QRect(), right);
  model_picker_ = Add<QComboBox>(QStringLiteral("组合框1"), QRect(), right);
  label("标签位置", "文件位置");
  file_ = Add<QLineEdit>(QStringLiteral("编辑框位置"), QRect(), right);
  choose_file_ = Add<QPushButton>(QStringLiteral("按钮1"), QRect(), right);
  choose_file_->setText(QStringLiteral("选择"));
  remark_label_ = label("标签13", "备注说明");
  pin_switch_ = Add<QCheckBox>(QStringLiteral("选择框1"), QRect(), right);
  pin_switch_->setText(QStringLiteral("引脚输入"));
  remark_bar_ = Add<QToolBar>(QStringLiteral("工具条1"), QRect(), right);
  remark_ = Add<QTextEdit>(QStringLiteral("编辑框备注"), QRect(), right);
  remark_->setContextMenuPolicy(Qt::CustomContextMenu);
  pins_ = Add<ui::Grid>(QStringLiteral("高级表格1"), QRect(), right);
  pins_->setContextMenuPolicy(Qt::CustomContextMenu);
  pin_count_ = Add<QLineEdit>(QStringLiteral("脚数编辑框"), QRect(), right);
  pin_count_->setReadOnly(true);
  pin_count_->setAlignment(Qt::AlignRight);
  attachments_ = Add<ui::HypertextBox>(QStringLiteral("简单超文本框1"), QRect(), right);
  ui::ImageList icons;
  // This is the first icon in the list, the one the attachment markup refers to as image index 0.
  icons.Add(style()->standardIcon(QStyle::SP_FileIcon).pixmap(24, 24));
  attachments_->SetImageList(icons);
  upload_ = Add<QPushButton>(QStringLiteral("超级按钮1"), QRect(), right);
  upload_->setText(QStringLiteral("上传附件"));
  BuildRemarkToolbar();

  list_menu_ = Add<QMenu>(QStringLiteral("主右键"));
  list_menu_->addAction(QStringLiteral("运行文件"), this, &RepairAssistantWindow::RunArticleFile);
  pin_menu_ = Add<QMenu>(QStringLiteral("引脚右键"));
  pin_menu_->addAction(QStringLiteral("插入行"), this, &RepairAssistantWindow::InsertPinRows);
  remark_menu_ = Add<QMenu>(QStringLiteral("编辑框右键"));
  remark_menu_->addAction(QStringLiteral("复制"), remark_, &QTextEdit::copy);

  connect(groups_, &QToolBox::currentChanged, this, &RepairAssistantWindow::OnGroupChanged);
  connect(search_, &QLineEdit::returnPressed, this, &RepairAssistantWindow::ListArticles);
  // textEdited comes from typing and not from setText, so writing the placeholder in OnCreate
  // leaves the flag alone.
  connect(search_, &QLineEdit::textEdited, this, [this] { search_placeholder_ = false; });
  ui::OnEvent(search_, QEvent::FocusIn, [this](QEvent*) {
    if (search_placeholder_) {
      search_placeholder_ = false;
      search_->clear();
    }
    return false;
  });
  // ListArticles blocks this signal while it fills the tree and then calls ShowArticle itself.
  connect(articles_, &QTreeWidget::currentItemChanged, this, [this] { ShowArticle(); });
  connect(articles_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    // The menu can only run the article's file, so it needs a chosen article with a file, and it
    // stays away while the path is being edited.
    if (CurrentArticleId() > 0 && !Trim(S(file_->text())).empty() && mode_ == RepairAssistantMode::kBrowse)
      list_menu_->popup(articles_->viewport()->mapToGlobal(at));
  });
  connect(model_picker_, &QComboBox::activated, this, &RepairAssistantWindow::OnModelChosen);
  connect(choose_file_, &QPushButton::clicked, this, [this] {
    if (file_->isReadOnly()) return;
    if (const std::optional<QString> path =
            ui::OpenFileDialog(QStringLiteral("打开"), QStringLiteral("所有文件(*.*)|*.*"), QString(), this))
      file_->setText(*path);
  });
  // clicked is raised by the operator and not by setChecked, so the view follows the operator's
  // choice alone.
  connect(pin_switch_, &QCheckBox::clicked, this, &RepairAssistantWindow::UpdatePinView);
  connect(pins_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    if (mode_ != RepairAssistantMode::kBrowse) pin_menu_->popup(pins_->mapToGlobal(at));
  });
  connect(pins_, &ui::Grid::KeyPressed, this, [this](int key) {
    if (mode_ == RepairAssistantMode::kBrowse) return;
    // Return in the last row adds the next one, so a pin table can be typed in without the menu.
    // On a grid with just the title row, that row is the last.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && pins_->CurrentRow() == pins_->RowCount() - 1)
      AppendPinRow();
  });
  connect(remark_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { remark_menu_->popup(remark_->viewport()->mapToGlobal(at)); });
  connect(remark_, &QTextEdit::cursorPositionChanged, this, &RepairAssistantWindow::ShowRemarkState);
  connect(attachments_, &ui::HypertextBox::LinkClicked, this, &RepairAssistantWindow::OnAttachmentLink);
  connect(upload_, &QPushButton::clicked, this, &RepairAssistantWindow::OnUploadAttachment);
  connect(splitter_, &QSplitter::splitterMoved, this, [this](int position, int) {
    // The position is a habit: an unwritable sys.ini costs only the habit.
    static_cast<void>(IniFile(Session().sys_ini_path().string())
                          .Write(kRepairIniSection, kRepairSplitterKey, std::to_string(position)));
    // The controls in both panes have fixed positions, so they must be laid out again for the new
    // pane widths.
    OnResize();
  });
}

// The two arrays go by the same position, which is also the number OnRemarkToolbar receives. A
// null tip marks a separator, while an empty one still makes a button.
void RepairAssistantWindow::BuildRemarkToolbar() {
  const char* const tips[] = {"撤消",  "",         nullptr,    "剪切",     "复制",     "粘贴",
                              nullptr, "段落居左", "段落居中", "段落居右", nullptr,    "加粗",
                              "倾斜",  "下划线",   "字号",     nullptr,    "文本颜色", "背影颜色"};
  const char* const faces[] = {"↶",   "↺",     nullptr, "✂", "⎘", "📋", nullptr, "≡左", "≡中",
                               "≡右", nullptr, "B",     "I", "U", "A", nullptr, "A色", "底色"};
  for (int i = 0; i < 18; ++i) {
    if (!tips[i]) {
      remark_actions_[i] = remark_bar_->addSeparator();
      continue;
    }
    QAction* action = remark_bar_->addAction(Q(faces[i]), this, [this, i] { OnRemarkToolbar(i); });
    action->setToolTip(Q(tips[i]));
    // These buttons show a state: alignment at 7 to 9, and bold, italic and underline at 11 to 13.
    // ShowRemarkState sets them from the text at the cursor.
    if (i == 7 || i == 8 || i == 9 || i == 11 || i == 12 || i == 13) action->setCheckable(true);
    remark_actions_[i] = action;
  }
  // Hidden stand-ins of the colour pickers: the colour dialog does their work.
  Add<QPushButton>(QStringLiteral("颜色选择器_文本色"), QRect(), this)->hide();
  Add<QPushButton>(QStringLiteral("颜色选择器_背景色"), QRect(), this)->hide();
}

// Fills the controls the constructor made and lists the first group. The grid's title row, the
// placeholder flag and the splitter must be ready before that listing, which reads or lays out all
// of them.
void RepairAssistantWindow::OnCreate() {
  std::string no_condition;
  FillComboFromTable(Session().data_service(), "dqxh", *model_picker_, "MC", no_condition);
  model_picker_->setCurrentIndex(-1);
  pins_->SetColumnCount(4);
  // Row 0 holds the titles, so pins start at row 1 and an empty table has a row count of 1.
  pins_->SetRowCount(1);
  pins_->SetTitleRows(1);
  int column = 0;
  for (const char* title : {"引脚", "功能", "电压(V)", "备注"}) pins_->SetText(0, column++, Q(title));
  column = 0;
  for (const int width : {50, 200, 80, 180}) pins_->SetColumnWidth(column++, width);
  search_->setText(Q(kRepairSearchPlaceholder));
  // The flag tells the hint from a typed search; without it the first listing would look for
  // articles containing the hint's words.
  search_placeholder_ = true;

  int position = int(LeadingInteger(
      IniFile(Session().sys_ini_path().string())
          .Read(kRepairIniSection, kRepairSplitterKey, std::to_string(kRepairDefaultSplitter))));
  // A position saved in a wider window may not fit here: 1200 in a window 1000 wide falls back to
  // 300, as does zero or an unreadable number.
  if (position >= width() || position <= 0) position = kRepairDefaultSplitter;
  splitter_->setSizes({position, std::max(1, width() - position)});
  groups_->setCurrentIndex(0);
  // The first page is already current, so setCurrentIndex raises no signal and the handler has to
  // be called directly.
  OnGroupChanged(0);
}

void RepairAssistantWindow::OnDestroy() {
  mode_ = RepairAssistantMode::kBrowse;
}

// Pages count from 0 and stored groups from 1: the second page gives 2, the group with pin tables.
int RepairAssistantWindow::Group() const {
  return groups_->currentIndex() + 1;
}

// 0 stands for no selection; callers treat it as no article. While a new article is being added,
// this still gives the one selected before.
long long RepairAssistantWindow::CurrentArticleId() const {
  const QTreeWidgetItem* item = articles_->currentItem();
  return item ? item->data(0, Qt::UserRole).toLongLong() : 0;
}

void RepairAssistantWindow::OnGroupChanged(int group_index) {
  // setParent hides a widget in any case, so the tree is shown again once it sits in the new page
  // and is filled.
  articles_->hide();
  if (QWidget* page = groups_->widget(group_index)) {
    articles_->setParent(page);
    articles_->setGeometry(page->rect());
  }
  mode_ = RepairAssistantMode::kBrowse;
  ListArticles();
  articles_->show();
  UpdatePinView();
}

// Leaves the first article selected, not the one selected before. When nothing is found, the
// closing ShowArticle empties the fields.
void RepairAssistantWindow::ListArticles() {
  const std::string search = search_placeholder_ ? std::string() : S(search_->text());
  // Clearing the tree and selecting an item would each raise currentItemChanged and load an
  // article. With the signal blocked, the single ShowArticle at the end does it once.
  const QSignalBlocker quiet(articles_);
  articles_->clear();
  const RowSet rows = ListRepairArticles(search, Group());
  for (int i = 1; i <= rows.GetCount(); ++i) {
    const Row row = rows.GetItem(i);
    auto* item = new QTreeWidgetItem(articles_, {Q(row.Get("MC")), Q(row.Get("XH"))});
    item->setData(0, Qt::UserRole, QVariant::fromValue<qlonglong>(row.GetID()));
  }
  if (articles_->topLevelItemCount() > 0) articles_->setCurrentItem(articles_->topLevelItem(0));
  ShowArticle();
}

// Everything is emptied first, so an article that cannot be read leaves blank fields instead of
// those of the article before. It also serves as the way back from an edit, because the controls
// are filled from the stored row again.
void RepairAssistantWindow::ShowArticle() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  name_->clear();
  models_->clear();
  file_->clear();
  remark_->clear();
  pins_->SetRowCount(1);
  pin_count_->clear();
  shown_ = Row();
  const long long id = CurrentArticleId();
  if (id > 0) {
    const Row article = GetRepairArticle(id);
    if (article.GetID() >= 1) {
      shown_ = article;
      name_->setText(Q(article.Get("MC")));
      models_->setText(Q(article.Get("XH")));
      file_->setText(Q(article.Get("FJ")));
      ShowRemark(*remark_, article);
      if (Group() == kRepairPinGroup) ShowPinTable(article.Get("YJ"));
    }
  }
  // The baseline is taken from the controls, not from the row. Writing the remark back as RTF can
  // give a different text than the stored one, and against the row an untouched remark would count
  // as changed.
  shown_input_ = InputAsShown();
  ShowAttachments();
  // This comes after the pin rows are filled, because read-only state and colour are set on the
  // rows that exist at that moment.
  ApplyEditMode();
  QApplication::restoreOverrideCursor();
}

// The count shown is that of the pins read. New rows get no colour or lock here, so the caller
// must run ApplyEditMode afterwards.
void RepairAssistantWindow::ShowPinTable(const std::string& pins) {
  pins_->SetRowCount(1);
  const std::vector<RepairPin> read = ReadPinTableText(pins);
  pin_count_->setText(QString::number(read.size()));
  for (const RepairPin& pin : read) {
    const int row = pins_->RowCount();
    pins_->InsertRow(row);
    pins_->SetText(row, 0, Q(pin.number));
    pins_->SetText(row, 1, Q(pin.function));
    pins_->SetText(row, 2, Q(pin.voltage));
    pins_->SetText(row, 3, Q(pin.remark));
  }
}

void RepairAssistantWindow::AppendPinRow() {
  const int row = pins_->RowCount();
  pins_->InsertRow(row);
  // The row index is the pin number because the titles take row 0: a table with 8 pins has 9 rows,
  // and the new one gets number 9. Saving also uses the row index, not the text in this column.
  pins_->SetText(row, 0, QString::number(row));
  // In these rectangles x is the column and y the row. A new row is opened for editing here
  // because ApplyEditMode ran before it existed.
  pins_->SetReadOnly(QRect(0, row, 4, 1), false);
  pins_->SetBackColor(QRect(1, row, 3, 1), kRepairEditColor);
  UpdatePinCount();
}

void RepairAssistantWindow::UpdatePinCount() {
  pin_count_->setText(QString::number(pins_->RowCount() - 1));
}

void RepairAssistantWindow::InsertPinRows() {
  if (mode_ == RepairAssistantMode::kBrowse) return;
  const std::optional<QString> answer =
      ui::InputBox(QStringLiteral("请输入需插入行数量"), QStringLiteral("插入行"), QString(), this);
  if (!answer) return;
  bool number = false;
  const int count = answer->trimmed().toInt(&number);
  // Empty input, letters and numbers too large for int all end here without a message. Zero or a
  // negative count passes but adds no row, as the loop does not run.
  if (!number) return;
  for (int i = 0; i < count; ++i) AppendPinRow();
  UpdatePinCount();
}

// The one place where the mode reaches the controls. The tree, groups and search are locked while
// editing, so the selected article cannot change under an unsaved edit.
void RepairAssistantWindow::ApplyEditMode() {
  const bool browse = mode_ == RepairAssistantMode::kBrowse;
  articles_->setEnabled(browse);
  groups_->setEnabled(browse);
  search_->setEnabled(browse);
  choose_file_->setEnabled(!browse);
  model_picker_->setEnabled(!browse);
  remark_bar_->setEnabled(!browse);
  article_actions_[5]->setEnabled(!browse);
  article_actions_[6]->setEnabled(!browse);
  // Adding, editing and deleting each need their own right as well as browse mode;
  // OnArticleToolbar relies on this enabled state.
  article_actions_[1]->setEnabled(browse && CheckPermission("610301"));
  article_actions_[2]->setEnabled(browse && CheckPermission("610302"));
  article_actions_[3]->setEnabled(browse && CheckPermission("610303"));
  setWindowTitle(browse ? QStringLiteral("维修资料－－浏览") : QStringLiteral("维修资料－－编辑"));
  for (QLineEdit* box : {name_, file_, models_}) {
    box->setReadOnly(browse);
    SetBackground(box, browse ? kRepairBrowseColor : kRepairEditColor);
  }
  // Keystrokes reach the remark only while its background is white.
  remark_->setReadOnly(browse);
  SetBackground(remark_, browse ? kRepairBrowseColor : kRepairEditColor);
  pins_->SetReadOnly(pins_->All(), browse);
  // An empty table has no area to colour. The rectangle starts at column 1, so the pin number
  // column keeps its colour.
  if (pins_->RowCount() > 1)
    pins_->SetBackColor(QRect(1, 1, 3, pins_->RowCount() - 1),
                        browse ? kRepairBrowseColor : kRepairEditColor);
}

void RepairAssistantWindow::OnArticleToolbar(int position) {
  switch (position) {
    case 1:
      if (!article_actions_[1]->isEnabled()) return;
      // Only the controls are emptied. The selection in the tree stays, so cancelling brings the
      // article back, and the old baseline does no harm because an insert does not compare with
      // it.
      name_->clear();
      file_->clear();
      remark_->clear();
      models_->clear();
      pins_->SetRowCount(1);
      pin_count_->clear();
      attachments_text_.clear();
      attachments_->SetHypertext(QString());
      mode_ = RepairAssistantMode::kAdd;
      ApplyEditMode();
      return;
    case 2:
      if (!article_actions_[2]->isEnabled() || CurrentArticleId() <= 0) return;
      mode_ = RepairAssistantMode::kEdit;
      ApplyEditMode();
      return;
    case 3: {
      if (!article_actions_[3]->isEnabled() || CurrentArticleId() <= 0) return;
      if (!MayDo(Action::kDeleteRepairArticle)) return;
      if (ShowMessageBox(Q(kRepairDeleteQuestionText), 4 + 32) != 5) return;
      const std::string error = DeleteRepairArticle(CurrentArticleId());
      if (!error.empty()) ShowMessageBox(Q(error));
      // The list is read again even after an error: the article may be gone although one of its
      // attachments could not be deleted, or another desk may have deleted it first.
      ListArticles();
      return;
    }
    case 5:
      if (mode_ != RepairAssistantMode::kBrowse) SaveArticle();
      return;
    case 6:
      // The mode has to change before ShowArticle, which passes it on to the controls and the
      // attachment list.
      mode_ = RepairAssistantMode::kBrowse;
      ShowArticle();
      return;
    default:
      return;
  }
}

// Used both for the baseline and for the present input, so the two are made in the same way and a
// difference between them means a change by the operator.
RepairArticleInput RepairAssistantWindow::InputAsShown() const {
  RepairArticleInput input;
  input.name = S(name_->text());
  input.models = S(models_->text());
  input.file = S(file_->text());
  input.remark_rtf = WriteRepairRtf(RichTextOf(*remark_));
  input.group = Group();
  std::vector<RepairPinRow> rows;
  for (int row = 1; row < pins_->RowCount(); ++row)
    rows.push_back({row, S(pins_->Text(row, 1)), S(pins_->Text(row, 2)), S(pins_->Text(row, 3))});
  std::string refusal;
  // A refusal gives an empty pin text, which alone would look like an emptied table, so the marked
  // text below replaces it.
  input.pins = WritePinTableText(rows, refusal);
  if (!refusal.empty()) input.pins = "\n" + refusal;  // no stored pin text reads like this
  return input;
}

// Checks the right and the pin texts before anything is sent. Id 0 asks for an insert, and after
// it `id` holds the number the new list entry needs.
void RepairAssistantWindow::SaveArticle() {
  const bool adding = mode_ == RepairAssistantMode::kAdd;
  if (!MayDo(adding ? Action::kAddRepairArticle : Action::kEditRepairArticle)) return;
  std::vector<RepairPinRow> rows;
  for (int row = 1; row < pins_->RowCount(); ++row)
    rows.push_back({row, S(pins_->Text(row, 1)), S(pins_->Text(row, 2)), S(pins_->Text(row, 3))});
  std::string refusal;
  const std::string pins = WritePinTableText(rows, refusal);
  // A refused or failed save keeps the window in its edit mode with the operator's input.
  if (!refusal.empty()) {
    ShowMessageBox(Q(refusal));
    return;
  }
  RepairArticleInput input = InputAsShown();
  input.pins = pins;
  long long id = adding ? 0 : CurrentArticleId();
  if (const std::string error = SaveRepairArticle(input, id, {shown_, shown_input_}); !error.empty()) {
    ShowMessageBox(Q(error));
    // For an edit, another desk may have changed or deleted the article, so the stored state is
    // read again. A failed add has no stored row to compare with.
    if (!adding) ShowStoredKeepingEdits();
    return;
  }
  if (adding) {
    // Selecting the new item would otherwise run ShowArticle while the mode is still adding. The
    // call below does it after the mode is back to browsing.
    const QSignalBlocker quiet(articles_);
    auto* item = new QTreeWidgetItem(articles_, {Q(input.name), Q(input.models)});
    item->setData(0, Qt::UserRole, QVariant::fromValue<qlonglong>(id));
    articles_->setCurrentItem(item);
  }
  // ShowArticle reads the saved row back, which also makes it the new baseline.
  mode_ = RepairAssistantMode::kBrowse;
  ShowArticle();
}

void RepairAssistantWindow::ShowStoredKeepingEdits() {
  // What the operator changed, and what the article held when the window read it.
  const Row before = shown_;
  // These copies must be taken before ShowArticle, which overwrites the controls and both parts of
  // the baseline.
  const RepairArticleInput as_read = shown_input_;
  const RepairArticleInput typed = InputAsShown();
  // The remark is also kept as rich text, so that it can be put back without reading its RTF
  // again.
  const RepairRichText typed_remark = RichTextOf(*remark_);
  const Row stored = GetRepairArticle(CurrentArticleId());
  // Unread (no link): the window stays as the operator left it.
  if (stored.GetID() < 1 && !Session().data_client().GetLastError().empty()) return;
  if (stored.GetID() < 1) {
    // Deleted meanwhile: nothing of it can be saved any more; the group is listed as it is now.
    mode_ = RepairAssistantMode::kBrowse;
    ListArticles();
    return;
  }
  if (QTreeWidgetItem* item = articles_->currentItem()) {
    // The list shows name and models too, and another desk may have changed them.
    item->setText(0, Q(stored.Get("MC")));
    item->setText(1, Q(stored.Get("XH")));
  }
  // This renews the baseline, so the next save is held against what is stored now. The mode is
  // untouched, so the window stays editable.
  ShowArticle();
  // An edit stays where nobody else changed that column; the others show what is stored.
  const auto kept = [&](const std::string& typed_value, const std::string& read_value,
                        std::initializer_list<const char*> columns) {
    // Read as A, typed as B: if A is still stored, B is put back; if another desk stored C, C
    // stays on show. A field the operator left alone always shows the stored value.
    if (typed_value == read_value) return false;
    for (const char* column : columns)
      if (stored.Get(column) != before.Get(column)) return false;
    return true;
  };
  if (kept(typed.name, as_read.name, {"MC"})) name_->setText(Q(typed.name));
  if (kept(typed.models, as_read.models, {"XH"})) models_->setText(Q(typed.models));
  if (kept(typed.file, as_read.file, {"FJ"})) file_->setText(Q(typed.file));
  // A remark depends on its text and its format mark, so a change to either column by another desk
  // drops the edit.
  if (kept(typed.remark_rtf, as_read.remark_rtf, {"BZ", "I1"})) ShowRichText(*remark_, typed_remark);
  if (Group() == kRepairPinGroup && kept(typed.pins, as_read.pins, {"YJ"})) {
    // SaveArticle has already refused texts with separators, so the typed pins can be read as a
    // pin text here. The rows are rebuilt, hence the second ApplyEditMode to unlock and colour
    // them.
    ShowPinTable(typed.pins);
    ApplyEditMode();
  }
}

// Looks up the model's brand and category by their ids and puts the names before the model's own.
// The result is added to the field instead of replacing it, so several models can be collected.
void RepairAssistantWindow::OnModelChosen(int index) {
  if (models_->isReadOnly() || index < 0) return;
  DataService& service = Session().data_service();
  const long long model_id = model_picker_->itemData(index).toLongLong();
  const Row model = service.SelectRow("select * from dqxh where ID= '" + std::to_string(model_id) + "'");
  if (model.GetID() < 1) {
    ShowMessageBox(Q(service.GetLastError()));
    return;
  }
  std::string brand_condition = "ID= '" + std::to_string(LeadingInteger(model.Get("PPID"))) + "'";
  std::string category_condition = "ID= '" + std::to_string(LeadingInteger(model.Get("LBID"))) + "'";
  const std::string description = service.LookupValue("dqpp", "MC", brand_condition) +
                                  service.LookupValue("dqlb", "MC", category_condition) +
                                  S(model_picker_->itemText(index));
  // The first choice fills an empty field as it is; each later one follows after a comma.
  models_->setText(models_->text().isEmpty() ? Q(description)
                                             : models_->text() + QStringLiteral(",") + Q(description));
}

// The pin table and the remark share one area, and exactly one of them is visible. The label names
// the view on show, while the switch names the one it leads to.
void RepairAssistantWindow::UpdatePinView() {
  const bool pin_group = Group() == kRepairPinGroup;
  pin_switch_->setVisible(pin_group);
  // The switch keeps its tick when the group changes, so the group is tested as well; otherwise a
  // hidden tick would hide the remark in the other groups.
  const bool pins = pin_group && pin_switch_->isChecked();
  pins_->setVisible(pins);
  pin_count_->setVisible(pins);
  remark_->setVisible(!pins);
  remark_bar_->setVisible(!pins);
  pin_switch_->setText(pins ? QStringLiteral("备注说明") : QStringLiteral("引脚输入"));
  remark_label_->setText(pins ? QStringLiteral("引脚输入") : QStringLiteral("备注说明"));
}

void RepairAssistantWindow::OnRemarkToolbar(int position) {
  // This is a copy of the editor's cursor. Formatting through it changes the document, and the
  // selection it carries decides which text is affected.
  QTextCursor cursor = remark_->textCursor();
  switch (position) {
    case 0:
    case 1:
      remark_->undo();
      break;
    case 3:
      remark_->cut();
      break;
    case 4:
      remark_->copy();
      break;
    case 5:
      remark_->paste();
      break;
    case 7:
    case 8:
    case 9: {
      QTextBlockFormat block;
      // Only the alignment is set, and merging leaves the other paragraph properties alone. The
      // paragraphs touched by the selection all change.
      block.setAlignment(position == 7 ? Qt::AlignLeft : position == 8 ? Qt::AlignHCenter : Qt::AlignRight);
      cursor.mergeBlockFormat(block);
      remark_->setTextCursor(cursor);
      break;
    }
    case 11:
    case 12:
    case 13: {
      QTextCharFormat format;
      // A checkable button has flipped before its handler runs, so the three states already
      // include the click. They are applied together, so a selection with mixed styles becomes
      // uniform in all three.
      format.setFontWeight(remark_actions_[11]->isChecked() ? QFont::Bold : QFont::Normal);
      format.setFontItalic(remark_actions_[12]->isChecked());
      format.setFontUnderline(remark_actions_[13]->isChecked());
      cursor.mergeCharFormat(format);
      // The cursor formats the selected text, and this call carries the format over to what is
      // typed next.
      remark_->mergeCurrentCharFormat(format);
      break;
    }
    case 14:
      // Closing the dialog without a choice gives no font and leaves the text as it is.
      if (const std::optional<QFont> font = ui::FontDialog(remark_->currentFont(), this)) {
        QTextCharFormat format;
        format.setFontFamilies({font->family()});
        format.setFontPointSize(font->pointSizeF());
        format.setFontWeight(font->bold() ? QFont::Bold : QFont::Normal);
        format.setFontItalic(font->italic());
        format.setFontUnderline(font->underline());
        cursor.mergeCharFormat(format);
        remark_->mergeCurrentCharFormat(format);
      }
      break;
    case 16:
      if (const std::optional<QColor> colour = ui::ColorDialog(remark_->textColor(), this)) {
        QTextCharFormat format;
        format.setForeground(*colour);
        cursor.mergeCharFormat(format);
        remark_->mergeCurrentCharFormat(format);
      }
      break;
    case 17:
      // This colours the editor, not the text: RichTextOf does not read it, so it is not saved,
      // and the next ApplyEditMode paints over it.
      if (const std::optional<QColor> colour =
              ui::ColorDialog(remark_->palette().color(QPalette::Base), this))
        SetBackground(remark_, *colour);
      break;
    default:
      break;
  }
  ShowRemarkState();
}

// Runs on each cursor move and after each toolbar action. setChecked does not trigger an action,
// so updating the buttons cannot format the text again.
void RepairAssistantWindow::ShowRemarkState() {
  const QTextCharFormat format = remark_->currentCharFormat();
  remark_actions_[11]->setChecked(format.fontWeight() >= QFont::Bold);
  remark_actions_[12]->setChecked(format.fontItalic());
  remark_actions_[13]->setChecked(format.fontUnderline());
  const Qt::Alignment alignment = remark_->alignment();
  const int pressed = alignment & Qt::AlignHCenter ? 8 : alignment & Qt::AlignRight ? 9 : 7;
  // The three alignment buttons are set together so that exactly one is pressed, also after a
  // click on the one already pressed.
  for (int i = 7; i <= 9; ++i) remark_actions_[i]->setChecked(i == pressed);
}

// Builds one small table per attachment, with an icon, a delete link and a link to open it. Its
// height sets the size of the strip at the bottom of the pane.
void RepairAssistantWindow::ShowAttachments() {
  const long long id = CurrentArticleId();
  // Attachments are stored under an article's id, so without a saved article there is nothing to
  // list or upload to.
  if (id < 1 || mode_ == RepairAssistantMode::kAdd) {
    upload_->setEnabled(false);
    attachments_text_.clear();
    attachments_->SetHypertext(QString());
    return;
  }
  const RowSet rows = ListRepairAttachments(id);
  const QFontMetrics metrics(font());
  const int h = metrics.height();
  int height = 2 * h + 20;
  int running = 0;
  const QString delete_text = QStringLiteral("删除");
  QString text = QStringLiteral("<table border=0 width=140><tr>");
  for (int i = 1; i <= rows.GetCount(); ++i) {
    const Row row = rows.GetItem(i);
    const QString name = Q(row.Get("MC"));
    // An estimate of the entry's width from its two texts plus a fixed margin. With names of 80,
    // 24 for the delete text and a box 400 wide, entries add 159 each, so the third reaches 477
    // and starts a new line.
    running += int(metrics.horizontalAdvance(name) + metrics.horizontalAdvance(delete_text) + 55);
    if (running > attachments_->width()) {
      text += QStringLiteral("</tr></table><hr><table border=0 width=140><tr>");
      height += 2 * h + 30;
      running = 0;
    }
    // The file name is shown as text: a name cannot add links of its own.
    const QString picture = QString::number(row.GetID());
    text += QStringLiteral("<td></td><td bgcolor = #33CC00>") +
            QStringLiteral(
                "<table border=0 bgcolor = #33CC00 width=140><tr><td rowspan=2><image index=0></td><td ></td>"
                "<td ><a event=del_%1>删除</a></td></tr><tr><td ><a event=show_%1>%2</a></td><td>  </td>"
                "</tr></table>")
                .arg(picture, name.toHtmlEscaped()) +
            QStringLiteral("</td>");
  }
  text += QStringLiteral("</tr></table>");
  attachments_text_ = text;
  attachments_->SetHypertext(text);
  // OnResize takes the height of the strip from this minimum, so the layout must run again
  // afterwards.
  attachments_->setMinimumHeight(height);
  upload_->setEnabled(true);
  OnResize();
}

void RepairAssistantWindow::OnAttachmentLink(const QString& link) {
  const int separator = link.indexOf(QLatin1Char('_'));
  if (separator < 0) return;
  // The underscore stays with the action: "show_12" gives "show_" and 12. A link without an
  // underscore or without a positive number does nothing.
  const QString action = link.left(separator + 1);
  const long long picture_id = LeadingInteger(S(link.mid(separator + 1)));
  if (picture_id <= 0) return;
  if (action == QStringLiteral("show_")) {
    OpenAttachment(picture_id);
  } else if (action == QStringLiteral("del_")) {
    // An attachment is a stored picture: deleting it takes the right the picture window asks for.
    if (!CheckPermission(kPictureDeleteRight, true)) return;
    if (ShowMessageBox(Q(kRepairDeleteAttachmentQuestionText), 4 + 32) != 5) return;
    if (const std::string error = DeleteRepairAttachment(picture_id); !error.empty())
      ShowMessageBox(Q(error));
    // The list is read again after a failure too, since another desk may have removed the
    // attachment.
    ShowAttachments();
  }
}

// Finds the attachment's row, turns its stored path into a local one and downloads the file only
// if it is not there yet. Each failing step tells its own message and opens nothing.
void RepairAssistantWindow::OpenAttachment(long long picture_id) {
  const Row row = GetRepairAttachment(picture_id);
  if (row.GetID() <= 0) {
    ShowMessageBox(Q(kRepairNoDataText));
    return;
  }
  const std::string stored = row.Get("LJ");
  const std::optional<std::filesystem::path> local =
      RepairAttachmentLocalPath(Session().program_folder(), stored);
  if (!local) {
    ShowMessageBox(Q(std::string(kRepairBadPathText) + stored));
    return;
  }
  std::error_code error;
  // A file already on disk is opened without asking the server. If the check itself fails, the
  // result is false and the file is downloaded.
  if (!std::filesystem::is_regular_file(*local, error)) {
    const std::string bytes = Session().data_client().DownloadFile(stored);
    // An empty download counts as failed, so no empty file is left behind to be taken for the
    // local copy next time.
    if (bytes.empty()) {
      ShowMessageBox(Q(std::string(kRepairDownloadFailedText) + Session().data_client().GetLastError()));
      return;
    }
    if (!WriteRepairAttachment(*local, bytes)) {
      ShowMessageBox(Q(kRepairSaveLocalFailedText));
      return;
    }
  }
  OpenLocalFile(QString::fromStdString(local->string()));
}

// Both the attachments and the article's own file are opened through here, so the refusal of
// programs and scripts applies to either.
void RepairAssistantWindow::OpenLocalFile(const QString& path) {
  if (IsRepairExecutableName(S(path))) {
    ShowMessageBox(Q(kRepairExecutableText) + path);
    return;
  }
  ui::OpenExternal(path);
}

void RepairAssistantWindow::RunArticleFile() {
  const QString path = file_->text().trimmed();
  if (!path.isEmpty()) OpenLocalFile(path);
}

void RepairAssistantWindow::OnUploadAttachment() {
  if (!Session().server_connected()) {
    ShowMessageBox(Q(kRepairNotConnectedText));
    return;
  }
  // A new article has no id yet, and the tree still has the earlier article selected; without this
  // check the file would be attached to that one.
  if (mode_ == RepairAssistantMode::kAdd) {
    ShowMessageBox(Q(kRepairSaveFirstText));
    return;
  }
  const long long id = CurrentArticleId();
  if (id <= 0 || !MayDo(Action::kEditRepairArticle)) return;
  const std::optional<QString> path =
      ui::OpenFileDialog(QStringLiteral("打开"), QStringLiteral("所有文件(*.*)|*.*"),
                         QString::fromStdString(Session().program_folder().string()), this);
  if (!path) return;
  DocumentService documents(Session().data_client());
  // 4 is the type ListRepairAttachments filters by; with another value the upload would not appear
  // in this window.
  std::string answer = documents.UploadPicture(S(*path), 4, std::to_string(id));
  if (answer.empty()) answer = Session().data_client().GetLastError();
  if (!answer.empty()) ShowMessageBox(Q(answer));
  ShowAttachments();
}

// Places every control by hand: the left pane from its width, the right pane from the top down to
// the editor and from the bottom up for the attachments. It also runs after the splitter moves and
// after the attachment list changes height.
void RepairAssistantWindow::OnResize() {
  splitter_->setGeometry(0, 0, width(), height());
  QWidget* left = splitter_->widget(0);
  QWidget* right = splitter_->widget(1);
  const int lw = left->width();
  search_->setGeometry(4, 4, lw - 8, 26);
  groups_->setGeometry(0, 34, lw, left->height() - 34);
  if (QWidget* page = groups_->currentWidget()) {
    articles_->setGeometry(page->rect());
    // The name column takes what the models column leaves, less 20, but at least 60: a tree 300
    // wide with 100 for models gives 180.
    articles_->setColumnWidth(0, std::max(60, articles_->width() - articles_->columnWidth(1) - 20));
  }
  const int rw = right->width();
  const int rh = right->height();
  article_bar_->setGeometry(0, 0, rw, 30);
  const int attachments_h = std::max(attachments_->minimumHeight(), 60);
  // The strip at the bottom holds the attachments and 40 more for the upload button below them.
  const int bottom_h = attachments_h + 30 + 10;
  const int frame_top = 34;
  // With a pane 660 high and attachments at their least height of 60, the strip takes 100, the
  // frame 526 and the editor area 440.
  const int frame_h = rh - frame_top - bottom_h;
  Find<QLabel>(QStringLiteral("标签名称"))->setGeometry(8, frame_top, 70, 24);
  name_->setGeometry(80, frame_top, rw - 90, 24);
  Find<QLabel>(QStringLiteral("标签机型"))->setGeometry(8, frame_top + 28, 70, 24);
  models_->setGeometry(80, frame_top + 28, rw - 270, 24);
  model_picker_->setGeometry(rw - 185, frame_top + 28, 175, 24);
  Find<QLabel>(QStringLiteral("标签位置"))->setGeometry(8, frame_top + 56, 70, 24);
  file_->setGeometry(80, frame_top + 56, rw - 160, 24);
  choose_file_->setGeometry(rw - 75, frame_top + 56, 65, 24);
  const int editor_top = frame_top + 86;
  remark_label_->setGeometry(8, editor_top, 70, 24);
  pin_switch_->setGeometry(80, editor_top, 100, 24);
  const int editor_h = std::max(60, frame_h - 86);
  remark_bar_->setGeometry(80, editor_top + 26, std::max(100, rw - 90), 28);
  // The lower limits keep sizes positive in a small window or with a tall attachment list; the
  // editor may then overlap the strip below.
  remark_->setGeometry(80, editor_top + 56, std::max(100, rw - 90), std::max(40, editor_h - 60));
  pin_count_->setGeometry(rw - 90, editor_top, 80, 24);
  // The grid covers the toolbar's place as well as the remark's, since UpdatePinView hides both
  // while the pins are shown.
  pins_->setGeometry(80, editor_top + 28, std::max(100, rw - 90), std::max(40, editor_h - 32));
  attachments_->setGeometry(4, rh - bottom_h, rw - 8, attachments_h);
  upload_->setGeometry(rw - 110, rh - 36, 100, 30);
}

}  // namespace vz
