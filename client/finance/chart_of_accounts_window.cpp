/*
 * Shows the accounts of one class as a tree that is filled on demand. A tab change runs LoadClass,
 * which puts the class's accounts at level 0, and an item that becomes current gets its
 * descendants from LoadDescendants. Adding and editing both go through OpenEditor, which rebuilds
 * the tree after a save and looks up the account again by its ID, because positions do not survive
 * the rebuild.
 */
#include "client/finance/chart_of_accounts_window.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabBar>

#include <algorithm>

#include "client/documents/table_gateway.h"
#include "client/finance/account_edit_window.h"
#include "platform/ui/qt_strings.h"
#include "platform/ui/tree_view.h"

namespace vz {

namespace {

constexpr int kTreeWidth = 400;
constexpr int kButtonsLeft = kTreeWidth + 20;

}  // namespace

ChartOfAccountsWindow::ChartOfAccountsWindow() : controller_(GetTableGateway()) {
  setWindowTitle(QStringLiteral("会计科目"));
  resize(kButtonsLeft + 140, 460);
  tabs_ = Add<QTabBar>(QStringLiteral("高级选择夹2"), QRect(10, 10, kTreeWidth, 26));
  for (std::string_view name : kAccountClassNames) tabs_->addTab(Q(name));
  tree_ = Add<ui::TreeView>(QStringLiteral("树型框1"), QRect(10, 36, kTreeWidth, 380));
  only_disabled_ = Add<QCheckBox>(QStringLiteral("选择框1"), QRect(10, 424, 120, 24));
  only_disabled_->setText(QStringLiteral("显示停用"));
  const struct {
    const char* name;
    const char* caption;
  } buttons[] = {{"同级按钮1", "新增同级科目"}, {"下级按钮2", "新增下级科目"}, {"修改按钮3", "修改科目"},
                 {"删除按钮4", "删除科目"},     {"打印按钮5", "打印"},         {"明细按钮6", "明细"}};
  int top = 40;
  for (const auto& entry : buttons) {
    auto* button = Add<QPushButton>(QString::fromUtf8(entry.name), QRect(kButtonsLeft, top, 130, 30));
    button->setText(QString::fromUtf8(entry.caption));
    // As a string_view the name is compared by its characters; comparing the char pointers would
    // compare addresses.
    const std::string_view name = entry.name;
    if (name == "下级按钮2") {
      connect(button, &QPushButton::clicked, this, &ChartOfAccountsWindow::AddSubAccount);
    } else if (name == "修改按钮3") {
      connect(button, &QPushButton::clicked, this, &ChartOfAccountsWindow::EditAccount);
    } else {
      button->setEnabled(false);  // these carry no command
    }
    top += 40;
  }
  // Six buttons spaced 40 apart from 40 leave top at 280, so the balance row starts at 284.
  Add<QLabel>(QStringLiteral("标签_余额"), QRect(kButtonsLeft, top + 4, 44, 24))
      ->setText(QStringLiteral("余额："));
  Add<QLineEdit>(QStringLiteral("编辑框1"), QRect(kButtonsLeft + 44, top + 4, 86, 24))->setReadOnly(true);
  // Connected only after the tabs and the tree exist: adding the first tab already emits
  // currentChanged, which would otherwise run LoadClass during construction.
  connect(tabs_, &QTabBar::currentChanged, this, [this](int) { LoadClass(); });
  connect(tree_, &ui::TreeView::CurrentChanged, this, &ChartOfAccountsWindow::LoadDescendants);
}

void ChartOfAccountsWindow::OnCreate() {
  LoadClass();
}

void ChartOfAccountsWindow::OnResize() {
  // At height 460 the tree is 380 high. Its bottom() is then 415, as QRect counts the last pixel
  // row inside, and the check box goes to 423.
  tree_->setGeometry(10, 36, kTreeWidth, std::max(100, height() - 80));
  only_disabled_->move(10, tree_->geometry().bottom() + 8);
}

void ChartOfAccountsWindow::LoadClass() {
  // The tree's signals stay blocked until the function returns, so clearing and refilling it does
  // not start LoadDescendants on a half-built tree. That is why the first item's descendants are
  // loaded by a direct call at the end.
  const QSignalBlocker quiet(tree_);
  tree_->ClearItems();
  // Lets pending events run, so the emptied tree can be repainted before the query.
  QCoreApplication::processEvents();
  for (const AccountItem& item : controller_.ListClass(tabs_->currentIndex(), only_disabled_->isChecked()))
    tree_->AddItem(Q(item.name), 0, -1, item.id);
  if (tree_->ItemCount() == 0) return;
  tree_->SetCurrent(0);
  LoadDescendants(0);
}

void ChartOfAccountsWindow::LoadDescendants(int position) {
  // Children already present mean the branch was loaded before; loading it again would insert them
  // twice.
  if (position < 0 || tree_->HasChildren(position)) return;
  const int level = tree_->Level(position);
  // Inserting at successive positions right behind the parent keeps the query's order. All
  // descendants land one level below it, however long their codes are.
  int at = position + 1;
  for (const AccountItem& item : controller_.ListDescendants(tree_->Value(position).toLongLong()))
    tree_->InsertItem(at++, Q(item.name), level + 1, -1, item.id);
}

void ChartOfAccountsWindow::AddSubAccount() {
  const int current = tree_->Current();
  const long long id = current >= 0 ? tree_->Value(current).toLongLong() : 0;
  // The empty account ID and the negated parent set this apart from an edit: under account 8411 it
  // passes "", -8411 and 8411, where EditAccount passes "8411", 8411 and 8411. With no current
  // item the ID is 0 and the editor still opens.
  OpenEditor("", -id, id);
}

void ChartOfAccountsWindow::EditAccount() {
  const int current = tree_->Current();
  if (current < 0) return;
  const long long id = tree_->Value(current).toLongLong();
  OpenEditor(std::to_string(id), id, id);
}

void ChartOfAccountsWindow::OpenEditor(const std::string& account_id, long long parent_indicator,
                                       long long reselect_id) {
  // Without a save the tree keeps its items and its current position.
  if (!OpenAccountEditor(account_id, parent_indicator)) return;
  LoadClass();
  for (int position = 0; position < tree_->ItemCount(); ++position) {
    // LoadClass has already put the first item's descendants below it, so deeper levels are
    // skipped. If no item at level 0 has the ID, the first item stays current.
    if (tree_->Level(position) != 0 || tree_->Value(position).toLongLong() != reselect_id) continue;
    // LoadClass's signal block has ended by now, so becoming current can load the branch before it
    // is expanded.
    tree_->SetCurrent(position);
    tree_->SetExpanded(position, true);
    break;
  }
}

}  // namespace vz
