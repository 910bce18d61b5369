/*
 * Shows a hierarchy of follow-up questions in a flat list, where a row's level alone makes the
 * tree: a group's descendants are the rows after it with a higher level. ShowRoot puts in the
 * first row, expanding a group reads its children from the table and inserts them below, and
 * collapsing deletes those rows, so opening the group again reads them afresh.
 */
#include "client/shell/question_tree_view.h"

#include <QApplication>
#include <QCursor>

#include "client/data/data_service.h"
#include "client/documents/table_gateway.h"
#include "client/shell/desk_session.h"
#include "common/text.h"
#include "platform/ui/dialogs.h"

namespace vz {

namespace {

QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

// The wait cursor while a group's children are read; it goes on every way out.
class WaitCursor {
 public:
  WaitCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

// True means no error was left by the read before it, so callers ask right after each read.
bool ReportFailure() {
  const std::string error = Session().data_client().GetLastError();
  if (error.empty()) return true;
  ui::MessageBox(Q(error));
  return false;
}

}  // namespace

QuestionTreeView::QuestionTreeView(QWidget* parent) : ui::ListView(parent) {
  Configure({});
}

void QuestionTreeView::Configure(const Settings& settings) {
  settings_ = settings;
  SetCheckBoxes(settings.tick_answers);
  if (settings.amount_column)
    SetColumns({QStringLiteral("名称"), QStringLiteral("金额")}, {260, 80});
  else
    SetColumns({QStringLiteral("名称")}, {300});
}

bool QuestionTreeView::ShowRoot() {
  ClearItems();
  const Row root = GetTableGateway().FindFollowUpQuestion(" where IsGroup = '1' order by ID limit 0,1");
  const bool read = ReportFailure();
  const bool found = read && root.GetID() > 0;
  // With root_always the row is inserted even when no question was found, yet the result stays
  // false.
  if (!found && !settings_.root_always) return false;
  InsertItem(0, QString(), 0, kGroupImage, QVariant::fromValue<qlonglong>(root.GetID()));
  SetCurrent(0);
  return found;
}

bool QuestionTreeView::IsOpen(int position) const {
  return position + 1 < ItemCount() && Level(position + 1) > Level(position);
}

// A top-level row is its own parent, and -1 marks a position outside the list. With levels 0, 1,
// 2, 1 the row at 3 finds row 0, the nearest above with a lower level.
int QuestionTreeView::ParentOf(int position) const {
  if (position < 0 || position >= ItemCount()) return -1;
  if (Level(position) == 0) return position;
  for (int above = position - 1; above >= 0; --above)
    if (Level(above) < Level(position)) return above;
  return -1;
}

// False means a failed read only; points and groups already open count as done.
bool QuestionTreeView::ExpandGroup(int position) {
  if (position < 0 || position >= ItemCount() || !IsGroup(position) || IsOpen(position)) return true;
  WaitCursor wait;
  std::string condition = "ID ='" + std::to_string(NodeId(position)) + "'";
  const std::string path = Session().data_service().LookupValue("hfxx", "nodeid", condition);
  if (!ReportFailure()) return false;
  if (path.empty()) return true;
  const std::string pattern = EscapeSqlLike(path);
  std::string where = " where nodeid like '" + pattern + ".%' and nodeid not like '" + pattern + ".%.%'";
  if (!settings_.show_out_of_use) where += " and XS <>'真'";
  if (settings_.groups_only) where += " and isgroup = '1'";
  const RowSet children = GetTableGateway().ListFollowUpQuestions(where + " order by ID");
  if (!ReportFailure()) return false;
  const int level = Level(position) + 1;
  int at = position + 1;
  for (int i = 1; i <= children.GetCount(); ++i) {
    const Row child = children.GetItem(i);
    const std::string node = child.Get("nodeid");
    // Only direct children: nothing after the group's path and "." but the child's own id.
    if (node.size() <= path.size() + 1 || node.find('.', path.size() + 1) != std::string::npos) continue;
    const bool group = FiniteLeadingNumber(child.Get("isgroup")) == 1;
    InsertItem(at, Q(child.Get("MC")), level, group ? kGroupImage : kPointImage,
               QVariant::fromValue<qlonglong>(child.GetID()));
    if (settings_.amount_column) SetText(at, Q(child.Get("JE")), 1);
    if (settings_.tick_answers) SetChecked(at, answers_.contains(child.GetID()));
    ++at;
  }
  return true;
}

void QuestionTreeView::CollapseGroup(int position) {
  if (position < 0 || position >= ItemCount() || !IsGroup(position)) return;
  // Rows close up after each removal, so the next descendant is again at position + 1; the first
  // row at the group's level or above ends it.
  const int level = Level(position);
  while (position + 1 < ItemCount() && Level(position + 1) > level) RemoveItem(position + 1);
}

}  // namespace vz
