// "回访要点" (module 5152): the tree of follow-up questions, groups and answer points with their reward
// or penalty amounts, and "回访要点编辑", the editor of one node.
#pragma once

#include <string>

#include "common/row.h"
#include "platform/ui/window.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QComboBox;

namespace vz {

namespace ui {
class ToolBar;
}
class QuestionTreeView;

class FollowUpQuestionsWindow : public ui::Window {
  Q_OBJECT

 public:
  // Toolbar positions.
  enum Button { kAdd = 1, kEdit = 2, kDelete = 3, kAddGroup = 5, kExport = 6, kSettings = 8 };

  FollowUpQuestionsWindow();

  void OnToolbar(int position);
  // Reopens the selected node's group so that an edit inside it shows.
  void RefreshAfterEdit();

 protected:
  void OnCreate() override;
  void OnResize() override;

 private:
  void OpenEditor(long long node_id, long long group_id, bool group);
  void DeleteSelected();

  ui::ToolBar* toolbar_;
  QCheckBox* show_all_;
  QuestionTreeView* tree_;
};

class FollowUpQuestionEditWindow : public ui::Window {
  Q_OBJECT

 public:
  // node_id 0: a new node in the group; group: a group rather than an answer point.
  FollowUpQuestionEditWindow(long long node_id, long long group_id, bool group);

  void Save();

 protected:
  void OnCreate() override;

 private:
  long long node_id_;
  long long group_id_;
  bool group_;
  Row node_;

  QComboBox* path_;
  QLineEdit* code_;
  QLineEdit* name_;
  QLabel* amount_label_;
  QLineEdit* amount_;
  QLabel* remark_label_;
  QLineEdit* remark_;
  QCheckBox* out_of_use_;
};

}  // namespace vz
