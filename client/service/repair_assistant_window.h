// "维修助手": the repair knowledge base in one window. Three groups of articles (维修经验, 集成电路,
// 搜集管理) found by name or model; an article's name, models, file location, formatted remark or pin
// table, and its attachments kept on the host. Browsing is open to every operator; adding, editing and
// deleting articles take the rights 610301, 610302 and 610303.
#pragma once

#include <string>

#include "client/service/repair_assistant_controller.h"
#include "common/row.h"
#include "platform/ui/window.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSplitter;
class QTextEdit;
class QToolBar;
class QToolBox;
class QTreeWidget;

namespace vz {

namespace ui {
class Grid;
class HypertextBox;
}  // namespace ui

enum class RepairAssistantMode { kBrowse, kAdd, kEdit };

class RepairAssistantWindow : public ui::Window {
  Q_OBJECT

 public:
  RepairAssistantWindow();

  // The article toolbar by button position: 1 新增, 2 修改, 3 删除, 5 保存, 6 取消.
  void OnArticleToolbar(int position);
  // The remark toolbar by button position (0 undo ... 17 background colour).
  void OnRemarkToolbar(int position);
  void OnGroupChanged(int group_index);
  void ListArticles();
  void ShowArticle();
  void ShowAttachments();
  void OnAttachmentLink(const QString& link);
  void OnUploadAttachment();
  void OnModelChosen(int index);
  void UpdatePinView();
  // 插入行 of the pin grid's menu: asks how many rows to append.
  void InsertPinRows();
  // 运行文件 of the article list's menu: opens the file location.
  void RunArticleFile();

  RepairAssistantMode Mode() const { return mode_; }
  // The attachment panel's last hypertext.
  const QString& AttachmentsHypertext() const { return attachments_text_; }

 protected:
  void OnCreate() override;
  void OnResize() override;
  void OnDestroy() override;

 private:
  void BuildRemarkToolbar();
  void ApplyEditMode();
  void SaveArticle();
  // What the controls would store, as the save composes it (a pin text the format cannot carry reads
  // as no stored text could).
  RepairArticleInput InputAsShown() const;
  // After a refused save: the article as stored now, each edit kept where nobody else changed its
  // column meanwhile, the window still editing; a deleted article leaves the list.
  void ShowStoredKeepingEdits();
  void ShowPinTable(const std::string& pins);
  void AppendPinRow();
  void UpdatePinCount();
  void ShowRemarkState();
  void OpenAttachment(long long picture_id);
  void OpenLocalFile(const QString& path);
  long long CurrentArticleId() const;
  int Group() const;

  RepairAssistantMode mode_ = RepairAssistantMode::kBrowse;
  QSplitter* splitter_;
  QLineEdit* search_;
  QToolBox* groups_;
  QTreeWidget* articles_;
  QToolBar* article_bar_;
  QAction* article_actions_[7] = {};
  QLineEdit* name_;
  QLineEdit* models_;
  QComboBox* model_picker_;
  QLineEdit* file_;
  QPushButton* choose_file_;
  QLabel* remark_label_;
  QTextEdit* remark_;
  QToolBar* remark_bar_;
  QAction* remark_actions_[18] = {};
  QCheckBox* pin_switch_;
  ui::Grid* pins_;
  QLineEdit* pin_count_;
  ui::HypertextBox* attachments_;
  QPushButton* upload_;
  QMenu* list_menu_;
  QMenu* pin_menu_;
  QMenu* remark_menu_;
  QString attachments_text_;
  Row shown_;                       // the article as read, held by its save
  RepairArticleInput shown_input_;  // the controls as they showed it
  bool search_placeholder_ = true;
};

}  // namespace vz
