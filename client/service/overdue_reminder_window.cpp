/*
 * Shows the reminder categories as a menu and the rows of the clicked one as a paged list.
 * OnCreate fills categories_ and the menu in the same order, so a menu row is also an index into
 * categories_. A click stores that index in current_, sets the columns, puts the category's select
 * into page_ and asks ShowPage for the rows. The footer's page links call ShowPage again with the
 * same select. Each list item carries the ID that EditSelected later opens, so ShowPage and
 * EditSelected must agree on what the value means for each kind.
 */
#include "client/service/overdue_reminder_window.h"

#include <QCheckBox>
#include <QListWidget>
#include <QMenu>

#include "client/documents/layout_text.h"
#include "client/shell/date_texts.h"
#include "client/shell/desk_session.h"
#include "client/shell/document_router.h"
#include "client/shell/module_registry.h"
#include "client/shell/paged_list.h"
#include "client/shell/paging_footer.h"
#include "client/shell/permission.h"
#include "common/ini_file.h"
#include "common/json_object.h"
#include "common/text.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/qt_strings.h"
#include "platform/ui/tree_view.h"

namespace vz {

namespace {

constexpr int kMenuWidth = 170;
constexpr int kFooterHeight = 24;

IniFile SysIni() {
  return IniFile(Session().sys_ini_path().string());
}

long long OperatorId() {
  return LeadingInteger(Session().staff_id);
}

}  // namespace

OverdueReminderWindow::OverdueReminderWindow() {
  setWindowTitle(QStringLiteral("超期提醒"));
  resize(1000, 560);
  menu_ = Add<QListWidget>(QStringLiteral("卷帘式菜单1"), QRect(8, 8, kMenuWidth, 300));
  list_ = Add<ui::ListView>(QStringLiteral("超级列表框1"));
  footer_ = Add<ui::HypertextBox>(QStringLiteral("简单超文本框1"));
  pop_up_ = Add<QCheckBox>(QStringLiteral("选择框1"));
  pop_up_->setText(QStringLiteral("打开系统时自动弹出本窗口"));
  open_order_ = [](const std::string& id) { OpenDocumentByKind("1", id, 0); };

  // itemClicked comes from the mouse only, not from setCurrentRow. The setCurrentRow calls in
  // OnCreate and OnCategoryClicked therefore do not list a category or loop back here.
  connect(menu_, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* item) { OnCategoryClicked(menu_->row(item)); });
  ConnectPageLinks(*footer_, this, [this](int page) { ShowPage(page); });
  list_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(list_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    // popup returns at once, so the menu lives on the heap and deletes itself when it closes. The
    // requested point is in the viewport's coordinates, hence the mapping through viewport().
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(QStringLiteral("修改"), this, &OverdueReminderWindow::EditSelected);
    menu->addAction(QStringLiteral("导出"));
    menu->popup(list_->viewport()->mapToGlobal(at));
  });
  connect(list_, &ui::TreeView::ItemDoubleClicked, this, &OverdueReminderWindow::EditSelected);
}

void OverdueReminderWindow::OnCreate() {
  ReminderCategories loaded =
      LoadReminderCategories(OperatorId(), Session().settings().GetFollowUpDeadline(), GetSessionDateTime());
  categories_ = std::move(loaded.items);
  for (const ReminderCategory& category : categories_) menu_->addItem(Q(category.text));
  // Items that did load are already in the menu; a failed count only adds its error in the footer.
  if (!loaded.error.empty()) ShowFailure(std::string(kCountFailedText), loaded.error);
  const IniFile ini = SysIni();
  const int stored = int(LeadingInteger(ini.Read("超期信息", "导航选中项", "2")));
  // The number of statuses can change between runs, so a stored position past the end is ignored.
  // This only highlights the row: current_ stays -1 and the list stays empty until a click.
  if (stored >= 0 && stored < menu_->count()) menu_->setCurrentRow(stored);
  pop_up_->setChecked(ini.Read("其它设置", "超期弹出", "假") == "真");
  // Room for each item plus 2 pixels and 6 for the frame: five items with a 20 pixel hint give 5 *
  // 22 + 6 = 116.
  menu_->setFixedHeight(std::max(1, menu_->count()) * (menu_->sizeHintForRow(0) + 2) + 6);
}

// The footer reads markup, so the text is escaped; a "<" in a database error would otherwise be
// taken as a tag.
void OverdueReminderWindow::ShowFailure(const std::string& prefix, const std::string& error) {
  footer_->SetHypertext(Q(prefix + error).toHtmlEscaped());
}

void OverdueReminderWindow::SetColumns(const QStringList& titles, const QVector<int>& widths) {
  list_->ClearItems();
  list_->clear();
  list_->SetColumns(titles, widths);
}

// Takes the order columns from the member "H" of the "wxsj" layout. column_keys_ keeps the field
// names in the order of the titles, and ShowPage fills the cells by it. If the layout does not
// parse, both are empty and the rows have no text, but they still carry their IDs.
void OverdueReminderWindow::BuildOrderColumns() {
  JsonObject layout;
  column_keys_.clear();
  QStringList titles;
  QVector<int> widths;
  if (ParseLayoutText(Session().layouts().GetLayoutText("wxsj"), layout)) {
    for (const std::string& name : layout.GetMemberNames("H")) {
      column_keys_.push_back(name);
      titles << Q(layout.GetValue(LayoutPath({"H", name, "c"})));
      widths << int(LeadingInteger(layout.GetValue(LayoutPath({"H", name, "w"}))));
    }
  }
  SetColumns(titles, widths);
}

void OverdueReminderWindow::OnCategoryClicked(int position) {
  if (position < 0 || position >= int(categories_.size())) return;
  current_ = position;
  menu_->setCurrentRow(position);
  const ReminderCategory& category = categories_[std::size_t(position)];
  switch (category.kind) {
    case ReminderKind::kStockAlarm:
      // The titles stand in the order in which ShowPage builds its texts: seven texts here, three
      // for messages. The last column, without title and with width 0, gets none.
      SetColumns({QStringLiteral("配件编号"), QStringLiteral("配件名称"), QStringLiteral("型号"),
                  QStringLiteral("单位"), QStringLiteral("库存"), QStringLiteral("高报警"),
                  QStringLiteral("低报警"), QString()},
                 {80, 150, 100, 70, 80, 90, 80, 0});
      break;
    case ReminderKind::kMessages:
      SetColumns({QStringLiteral("编号"), QStringLiteral("标题"), QStringLiteral("发布人"), QString()},
                 {100, 300, 130, 0});
      break;
    // Status, follow-up and appointment items all list work orders and share the layout's columns.
    default:
      BuildOrderColumns();
      break;
  }
  page_.SetPageSize(Session().main_values.list_page_size);
  // The limit and the time are fixed into the select at the click, so paging stays on one
  // statement; another click takes the time anew.
  page_.SetSql(ReminderListQuery(category, OperatorId(), Session().settings().GetFollowUpDeadline(),
                                 GetSessionDateTime()));
  ShowPage(0);
  (void)SysIni().Write("超期信息", "导航选中项", std::to_string(position));
}

void OverdueReminderWindow::ShowPage(int page) {
  if (current_ < 0) return;
  const ReminderKind kind = categories_[std::size_t(current_)].kind;
  list_->ClearItems();
  page_.SetPage(page);
  DataService& data = Session().data_service();
  const Pager pager = data.QueryPage(page_);
  // The rows are already cleared, so a failed query leaves an empty list, with the error in place
  // of the page links.
  if (const std::string error = Session().data_client().GetLastError(); !error.empty()) {
    ShowFailure(std::string(kListFailedText), error);
    return;
  }
  const RowSet rows = pager.GetRows();
  for (int i = 1; i <= rows.GetCount(); ++i) {
    const Row row = rows.GetItem(i);
    std::vector<std::string> texts;
    QVariant value = QVariant::fromValue<qlonglong>(row.GetID());
    if (kind == ReminderKind::kStockAlarm) {
      // A stock row is identified by its part's ID, not by the row's own.
      value = QVariant::fromValue<qlonglong>(LeadingInteger(row.Get("PJID")));
      texts = {row.Get("BH"),
               row.Get("MC"),
               row.Get("XH"),
               row.Get("JLDW"),
               FormatNumber(FiniteLeadingNumber(row.Get("xs"))),
               row.Get("ZDKC"),
               row.Get("ZXKC")};
    } else if (kind == ReminderKind::kMessages) {
      // Going through LeadingInteger leaves only a number in the condition, whatever text YGID
      // holds. The first column is the position on the page and starts at 1 again on each page;
      // the message's ID is in the item's value.
      std::string condition = "ID ='" + std::to_string(LeadingInteger(row.Get("YGID"))) + "'";
      texts = {std::to_string(i), row.Get("MC"), data.LookupValue("ygsj", "MC", condition)};
    } else {
      for (const std::string& key : column_keys_) texts.push_back(row.Get(key));
    }
    const int item = list_->AddItem(Q(texts.empty() ? std::string() : texts[0]), 0, -1, value);
    for (std::size_t c = 1; c < texts.size(); ++c) list_->SetText(item, Q(texts[c]), int(c));
  }
  footer_->SetHypertext(Q(BuildPagerHtml(pager)));
}

// Stock alarms have nothing to open, and a message without a selection is passed over silently;
// only the order lists report a missing selection.
void OverdueReminderWindow::EditSelected() {
  if (current_ < 0) return;
  const ReminderKind kind = categories_[std::size_t(current_)].kind;
  const int selected = list_->Current();
  if (kind == ReminderKind::kStockAlarm) return;
  if (kind == ReminderKind::kMessages) {
    if (selected < 0) return;
    if (const ModuleEntry* entry = FindModule(kMessageEditItem, true)) {
      // Set before OpenEntry, so that the ID is in place when the module starts.
      SetWindowParam(kMessageIdParam, std::to_string(list_->Value(selected).toLongLong()));
      OpenEntry(*entry);
    }
    return;
  }
  if (selected < 0) {
    ui::MessageBox(Q(kOperationFailedText));
    return;
  }
  if (!CheckPermission(kOpenOrderRight, true)) return;
  // Disabled while the opener runs, so that a further double click cannot open the order a second
  // time.
  list_->setEnabled(false);
  open_order_(std::to_string(list_->Value(selected).toLongLong()));
  list_->setEnabled(true);
}

void OverdueReminderWindow::OnResize() {
  const int list_left = 8 + kMenuWidth + 6;
  const int list_width = std::max(100, width() - kMenuWidth - 18 - 8);
  // In a client area of 1000 by 560 the list starts at x 184, 804 wide and 524 high. The footer
  // then starts at y 529 and is 574 wide, ending at 758, left of the check box at 785.
  list_->setGeometry(list_left, 4, list_width, std::max(60, height() - kFooterHeight - 8 - 4));
  const int footer_top = list_->geometry().bottom() + 2;
  footer_->setGeometry(list_left, footer_top, std::max(60, list_width - 200 - 30), kFooterHeight);
  pop_up_->setGeometry(width() - 15 - 200, footer_top + 4, 200, 20);
}

}  // namespace vz
