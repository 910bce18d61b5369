// The follow-up question tree (table hfxx) as an indented list: the root group, then each group's
// children read when the group is opened. The question maintenance window and the follow-up visit
// window show it with different settings; the view holds no business rules beyond reading the tree.
#pragma once

#include <set>
#include <string>

#include "platform/ui/tree_view.h"

namespace vz {

class QuestionTreeView : public ui::ListView {
  Q_OBJECT

 public:
  // The item images: a group, an answer point.
  static constexpr int kGroupImage = 0;
  static constexpr int kPointImage = 1;

  struct Settings {
    bool amount_column = false;  // a second column "金额" with JE
    bool tick_answers = false;   // tick boxes; points among the answers come ticked
    bool show_out_of_use = false;
    bool root_always = false;  // the root item even when the table has no root row
    bool groups_only = false;  // a group's answer points stay out of the list
  };

  explicit QuestionTreeView(QWidget* parent = nullptr);

  void Configure(const Settings& settings);
  void SetShowOutOfUse(bool show) { settings_.show_out_of_use = show; }
  void SetAnswers(std::set<long long> answers) { answers_ = std::move(answers); }

  // Empties the list and inserts the root item, selected; false when no root row was found (with
  // root_always the item is there all the same). A failed read says so in a message box.
  bool ShowRoot();
  // Lists the group's direct children (in ID order) right below it; nothing for an answer point or a
  // group already open. False when the read failed (its error shown).
  bool ExpandGroup(int position);
  // Removes the items below the group that are deeper than it.
  void CollapseGroup(int position);

  bool IsGroup(int position) const { return Image(position) == kGroupImage; }
  bool IsOpen(int position) const;
  long long NodeId(int position) const { return Value(position).toLongLong(); }
  // The nearest item above with a smaller indent (the position itself for the root, -1 when none).
  int ParentOf(int position) const;
  // The group a new node goes into: the group itself, or an answer point's parent.
  int GroupFor(int position) const { return IsGroup(position) ? position : ParentOf(position); }

 private:
  Settings settings_;
  std::set<long long> answers_;
};

}  // namespace vz
