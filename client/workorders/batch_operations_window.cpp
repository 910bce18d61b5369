/*
 * Lays out the filters, grid and dispatch strip and turns clicks and keys into calls on the
 * controller, which reads and saves the orders. The constructor builds and connects the widgets;
 * OnCreate then fills the combos, and the first search comes after that because it reads their
 * texts. Search and LoadPage both hand their page to ShowPage, which rebuilds the grid with the
 * order ID in a hidden last column. Dispatch, deletion and printing read the ticks and those IDs
 * back from the grid, so they work on the page shown.
 */
#include "client/workorders/batch_operations_window.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include "client/data/data_service.h"
#include "client/documents/table_gateway.h"
#include "client/reports/document_printing.h"
#include "client/shell/busy_indicator.h"
#include "client/shell/data_service_widgets.h"
#include "client/shell/date_texts.h"
#include "client/shell/desk_session.h"
#include "client/shell/grid_utilities.h"
#include "client/shell/lookup_combos.h"
#include "client/shell/module_registry.h"
#include "client/shell/paged_list.h"
#include "client/shell/paging_footer.h"
#include "client/shell/permission.h"
#include "client/workorders/batch_print_controller.h"
#include "common/ini_file.h"
#include "common/text.h"
#include "platform/ui/bars.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/qt_strings.h"

namespace vz {
namespace {

constexpr int kRowHeight = 22;
constexpr int kSearchHeight = 72;
constexpr int kOperationHeight = 84;
// Index of "ID" in kFields and the last grid column. ShowPage fills columns 1 to 11 by it and the
// ticked orders are read back through it, so a field added to kFields has to move it too.
constexpr int kIdColumn = 11;
// The grid's fields by column; column 0 is the tick box.
constexpr const char* kFields[] = {"",     "BH",   "CPBH", "KHXM", "GDDH", "LXDZ",
                                   "DQPP", "DQXH", "BXGZ", "RQ",   "BZ",   "ID"};

// The order of the next caption sort; it alternates for the whole run of the program.
int g_batch_sort_order = 0;

}  // namespace

BatchOperationsWindow::BatchOperationsWindow(DataService& data) : data_(data), controller_(data) {
  setWindowTitle(QStringLiteral("批量操作"));
  resize(1260, 640);
  BuildSearchFrame();
  grid_ = Add<ui::Grid>(QStringLiteral("高级表格_上"));
  grid_->setContextMenuPolicy(Qt::CustomContextMenu);
  BuildOperationFrame();

  operation_menu_ = new QMenu(this);
  operation_menu_->setObjectName(QStringLiteral("操作"));
  delete_action_ = operation_menu_->addAction(QStringLiteral("删除"));
  print_menu_ = new QMenu(this);
  print_menu_->setObjectName(QStringLiteral("打印"));
  connect(print_menu_->addAction(QStringLiteral("打印预览")), &QAction::triggered, this,
          &BatchOperationsWindow::PrintPreview);
  connect(print_menu_->addAction(QStringLiteral("样式设计")), &QAction::triggered, this,
          &BatchOperationsWindow::DesignTemplate);
  // Positions follow the order of the AddButton calls in BuildOperationFrame: 0 is "打印", 1 the
  // arrow that opens the print menu.
  connect(print_strip_, &ui::ToolBar::ButtonClicked, this, [this](int position) {
    if (position == 0) PrintPreview();
    if (position == 1) ShowPrintMenu();
  });
  // Qt emits activated for a choice made by the user, not for an index set in code, so filling the
  // combo in OnCreate does not write the remembered template.
  connect(print_templates_, qOverload<int>(&QComboBox::activated), this,
          &BatchOperationsWindow::RememberTemplate);

  connect(search_button_, &QPushButton::clicked, this, &BatchOperationsWindow::Search);
  connect(status_, &QComboBox::activated, this, [this](int) { OnStatusChosen(); });
  connect(dispatch_button_, &QPushButton::clicked, this, &BatchOperationsWindow::Dispatch);
  connect(delete_action_, &QAction::triggered, this, &BatchOperationsWindow::DeleteOrders);
  connect(grid_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { operation_menu_->popup(grid_->mapToGlobal(at)); });
  connect(grid_, &ui::Grid::CellClicked, this, [this](int row, int column) {
    if (row == 0 && column > 0) SortByColumn(column);
  });
  connect(footer_, &ui::HypertextBox::LinkClicked, this, [this](const QString& command) {
    if (const std::optional<int> page = PageOfLinkCommand(S(command))) LoadPage(*page);
  });
  ui::OnEvent(dispatch_date_, QEvent::KeyPress,
              [this](QEvent* event) { return !OnDispatchDateKey(*static_cast<QKeyEvent*>(event)); });
  ui::OnEvent(dispatch_date_, QEvent::MouseButtonDblClick, [this](QEvent*) {
    SetDispatchDateNow();
    return true;
  });
}

void BatchOperationsWindow::BuildSearchFrame() {
  search_frame_ = Add<QFrame>(QStringLiteral("外形框_搜索区"));
  search_frame_->setFrameShape(QFrame::StyledPanel);
  int slot = 0;
  // Places the combos four to a row in the order of the calls: slot 5 lands at x = 8 + 1 * 236 =
  // 244, y = 8 + 1 * 32 = 40. Inserting a call shifts the combos after it.
  const auto add_combo = [&](const char* name, const char* label) {
    const int x = 8 + (slot % 4) * 236;
    const int y = 8 + (slot / 4) * 32;
    ++slot;
    Add<QLabel>(Q(std::string("标签_") + name), QRect(x, y, 64, 24), search_frame_)->setText(Q(label));
    auto* combo = Add<QComboBox>(Q(name), QRect(x + 66, y, 160, 24), search_frame_);
    combo->setEditable(true);
    return combo;
  };
  status_ = add_combo("工单状态组合框", "工单状态");
  status_->setEditable(false);
  // The order is fixed by BatchOrderFilter::status_item, which takes this combo's index: 0
  // waiting, 1 under repair, and 2 falls under "anything else", which matches both.
  status_->addItems({QStringLiteral("待修"), QStringLiteral("在修"), QStringLiteral("待修或在修")});
  brand_ = add_combo("品牌编辑框", "品    牌");
  technician_filter_ = add_combo("维修员组合框", "维修人员");
  warranty_ = add_combo("组合框_保修", "保修");
  // The first item added to an empty combo becomes current, and OnCreate does not reset this one,
  // so the window opens on orders under warranty ("保内").
  warranty_->addItems(
      {QStringLiteral("保内"), QStringLiteral("过保"), QStringLiteral("待查"), QStringLiteral("合约")});
  category_ = add_combo("组合框_类别", "类别");
  source_ = add_combo("组合框_信息来源", "信息来源");
  document_type_ = add_combo("组合框_单据类型", "单据类型");
  service_type_ = add_combo("组合框_服务类型", "服务类型");
  search_button_ =
      Add<QPushButton>(QStringLiteral("超级按钮_批量搜索"), QRect(952, 38, 90, 26), search_frame_);
  search_button_->setText(QStringLiteral("搜索"));
}

void BatchOperationsWindow::BuildOperationFrame() {
  operation_frame_ = Add<QFrame>(QStringLiteral("外形框_操作区"));
  side_frame_ = Add<QFrame>(QStringLiteral("外形框3"), QRect(), operation_frame_);
  side_frame_->setFrameShape(QFrame::StyledPanel);
  rule_label_ = Add<QLabel>(QStringLiteral("标签_派工说明"), QRect(8, 8, 190, 24), side_frame_);
  rule_label_->setText(Q(kDispatchOnlyWaitingText));
  Add<QLabel>(QStringLiteral("标签_维修技师"), QRect(206, 8, 60, 24), side_frame_)
      ->setText(QStringLiteral("维修技师"));
  technician_ = Add<QComboBox>(QStringLiteral("组合框_维修员"), QRect(268, 8, 130, 24), side_frame_);
  Add<QLabel>(QStringLiteral("标签_派工日期"), QRect(410, 8, 60, 24), side_frame_)
      ->setText(QStringLiteral("派工日期"));
  dispatch_date_ = Add<QLineEdit>(QStringLiteral("派工时间编辑框"), QRect(472, 8, 140, 24), side_frame_);
  dispatch_button_ = Add<QPushButton>(QStringLiteral("按钮_派工"), QRect(624, 7, 80, 26), side_frame_);
  dispatch_button_->setText(QStringLiteral("派工"));
  footer_ = Add<ui::HypertextBox>(QStringLiteral("简单超文本框1"), QRect(), side_frame_);
  footer_->setFrameShape(QFrame::NoFrame);
  footer_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  print_templates_ = Add<QComboBox>(QStringLiteral("打印组合框"), QRect(), operation_frame_);
  print_strip_ = Add<ui::ToolBar>(QStringLiteral("工具条打印"), QRect(), operation_frame_);
  print_strip_->setToolButtonStyle(Qt::ToolButtonTextOnly);
  print_strip_->AddButton(QStringLiteral("打印"), -1, QStringLiteral("打印选中的工单"));
  // The strip's drop-down arrow.
  print_strip_->AddButton(QStringLiteral("▼"), -1, QStringLiteral("打印"));
}

// The combos have to be filled and reset before the search at the end, which takes its filter from
// their current texts: a leftover first item would narrow the list unasked.
void BatchOperationsWindow::OnCreate() {
  // Widths and captions run parallel to kFields, twelve of each. Width 0 hides the ID column,
  // whose text stays readable for the actions on ticked rows.
  SetUpGrid(*grid_, kRowHeight, 1, {20, 140, 80, 160, 100, 160, 65, 80, 170, 125, 150, 0},
            {QString(), QStringLiteral("工单编号"), QStringLiteral("厂派编号"), QStringLiteral("客户名称"),
             QStringLiteral("电话"), QStringLiteral("地址"), QStringLiteral("品牌"), QStringLiteral("机型"),
             QStringLiteral("报修描述"), QStringLiteral("接机日期"), QStringLiteral("备注"), QString()});
  status_->setCurrentIndex(0);

  // Index -1 clears the editable box, so that filter matches everything. With keep_only the
  // selection stays as FillComboFromTable made it.
  const auto fill = [this](QComboBox& combo, std::string_view table, std::string condition, bool keep_only) {
    FillComboFromTable(data_, table, combo, "MC", condition);
    if (!keep_only) combo.setCurrentIndex(-1);
  };
  fill(*brand_, "dqpp", "MC like '%%' ORDER BY SH DESC ", false);
  fill(*technician_filter_, "ygsj", "QXZID ='真' and XS <>'真'", false);
  fill(*category_, "dqlb", "", false);
  // A company with one technician has him chosen already.
  fill(*technician_, "ygsj", DispatchTechniciansCondition(!CheckPermission("5225"), Session().store_id),
       true);
  grid_->SetColumnType(0, ui::CellType::Check);

  source_->clear();
  document_type_->clear();
  service_type_->clear();
  // One read of the dictionary serves three combos: LBBM 2015 goes to the source, 2020 to the
  // document type, 3045 to the service type, and entries of other groups are skipped. GetItem
  // counts from 1.
  const RowSet entries = GetTableGateway().ListDictionaryEntries("");
  for (int i = 1; i <= entries.GetCount(); ++i) {
    const Row entry = entries.GetItem(i);
    const std::string group = entry.Get("LBBM");
    QComboBox* target = group == "2015"   ? source_
                        : group == "2020" ? document_type_
                        : group == "3045" ? service_type_
                                          : nullptr;
    if (target) target->addItem(Q(entry.Get("MC")));
  }
  for (QComboBox* combo : {source_, document_type_, service_type_}) combo->setCurrentIndex(-1);

  delete_action_->setEnabled(CheckPermission(kDeleteOrdersRight));
  const long long remembered =
      LeadingInteger(IniFile(Session().sys_ini_path().string()).Read(kBatchPrintSection, kBatchPrintKey));
  std::string print_kinds = "KID = '1'";
  FillComboFromTable(data_, "dylb", *print_templates_, "MC", print_kinds, remembered);
  SetDispatchDateNow();
  Search();
  // The status index set in code above emitted no activated signal, so the dispatch controls are
  // brought in line with the status here.
  OnStatusChosen();
}

void BatchOperationsWindow::OnResize() {
  const int w = width();
  const int h = height();
  search_frame_->setGeometry(1, 1, w - 2, kSearchHeight);
  operation_frame_->setGeometry(1, h - kOperationHeight - 1, w - 2, kOperationHeight);
  grid_->setGeometry(1, kSearchHeight + 3, w - 2, h - kSearchHeight - kOperationHeight - 6);
  const int strip_width = 90;
  // Worked from the right edge: at a frame width of 1258 the strip starts at 1158 and the template
  // combo at 1158 - 10 - 160 = 988, while side_frame_ is 1258 - 90 - 20 - 170 = 978 wide and so
  // stops ten pixels short of the combo. The combo reads the strip's x, so the strip is placed
  // first.
  print_strip_->setGeometry(operation_frame_->width() - 10 - strip_width, 8, strip_width, 28);
  print_templates_->setGeometry(print_strip_->x() - 10 - 160, 10, 160, 24);
  side_frame_->setGeometry(0, 0, search_frame_->width() - strip_width - 20 - 170, kOperationHeight);
  footer_->setGeometry(8, 40, side_frame_->width() - 16, 36);
}

// Compares the whole text, so the combined item "待修或在修" switches dispatch off just as "在修" does:
// its list also holds orders already under repair.
void BatchOperationsWindow::OnStatusChosen() {
  const bool waiting = status_->currentText() == QStringLiteral("待修");
  technician_->setEnabled(waiting);
  dispatch_date_->setEnabled(waiting);
  dispatch_button_->setEnabled(waiting);
  Search();
}

// Reads the filter afresh from the widgets and shows the first page. LoadPage passes a page number
// alone, so texts edited since the last search take effect with the next search, not on paging.
void BatchOperationsWindow::Search() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  BatchOrderFilter filter;
  filter.status_item = status_->currentIndex();
  filter.brand = S(brand_->currentText());
  filter.technician = S(technician_filter_->currentText());
  filter.warranty = S(warranty_->currentText());
  filter.category = S(category_->currentText());
  filter.source = S(source_->currentText());
  filter.document_type = S(document_type_->currentText());
  filter.service_type = S(service_type_->currentText());
  grid_->SetRowCount(1);
  ShowBusyIndicator(this);
  ShowPage(controller_.Search(filter, Session().main_values.list_page_size));
  HideBusyIndicator();
  QApplication::restoreOverrideCursor();
}

void BatchOperationsWindow::LoadPage(int page) {
  ShowBusyIndicator(this);
  ShowPage(controller_.LoadPage(page));
  HideBusyIndicator();
}

// Rows and grid both count data from 1, with grid row 0 as the caption, so item i fills row i. The
// grid is cut back to the caption first and each new row is unticked: ticks do not carry over to
// another page or search.
void BatchOperationsWindow::ShowPage(const Pager& page) {
  const RowSet rows = page.GetRows();
  grid_->SetRowCount(1);
  grid_->SetRowCount(1 + rows.GetCount());
  for (int i = 1; i <= rows.GetCount(); ++i) {
    const Row row = rows.GetItem(i);
    for (int column = 1; column <= kIdColumn; ++column)
      grid_->SetText(i, column, Q(row.Get(kFields[column])));
    grid_->SetChecked(i, 0, false);
    grid_->SetRowHeight(i, kRowHeight);
  }
  // The tick column stays outside the read-only range. With no rows the range would end at row 0,
  // before its start, hence the test.
  if (rows.GetCount() > 0) grid_->SetReadOnly(ui::CellRange(1, 1, rows.GetCount(), kIdColumn), true);
  footer_->SetHypertext(Q(BuildPagerHtml(page)));
  // Deleted orders leave the rows and the count.
  TrackListFooter(*grid_, *footer_);
}

// The direction belongs to neither column nor window: one click sorts with 0 and the next with 1,
// even on another column. It also flips when the list is empty and nothing was sorted.
void BatchOperationsWindow::SortByColumn(int column) {
  if (grid_->RowCount() > 1) SortGridRows(*grid_, column, 1, 0, g_batch_sort_order, 1);
  g_batch_sort_order = g_batch_sort_order == 0 ? 1 : 0;
  grid_->setFocus();
}

bool BatchOperationsWindow::OnDispatchDateKey(const QKeyEvent& key) {
  // While the setting fixes the date every key is refused but those that move on.
  if (IsMoveOnKey(key)) return true;
  // The setting is asked at the key press, so a change of it applies to a window already open.
  // Move-on keys were let through before this, or the keyboard could not leave the box.
  if (controller_.DispatchDateIsFixed()) return false;
  return !RefuseDateBoxKey(*dispatch_date_, key);
}

// Sets the text directly, past the key check, so a double click still fills the date when the
// setting refuses typing.
void BatchOperationsWindow::SetDispatchDateNow() {
  dispatch_date_->setText(Q(SessionStampText()));
}

std::vector<std::string> BatchOperationsWindow::TickedOrderIds() const {
  std::vector<std::string> ids;
  for (int row = 1; row < grid_->RowCount(); ++row) {
    const std::string id = S(grid_->Text(row, kIdColumn));
    if (grid_->IsChecked(row, 0) && LeadingNumber(id) > kNumberTolerance) ids.push_back(id);
  }
  return ids;
}

// The checks run from right to technician to question to ticks, so the question appears even when
// nothing is ticked. After a dispatch the grid is not read again: the orders stay listed with
// their ticks.
void BatchOperationsWindow::Dispatch() {
  if (!MayDo(Action::kAssignTechnicians)) return;
  if (technician_->currentIndex() < 0) {
    ui::MessageBox(Q(kChooseTechnicianText));
    technician_->setFocus();
    return;
  }
  if (ui::MessageBox(Q(kDispatchQuestionText), ui::kButtonsYesNo | ui::kIconQuestion) != ui::kAnswerYes)
    return;
  const std::vector<std::string> ids = TickedOrderIds();
  if (ids.empty()) {
    ui::MessageBox(Q(kChooseOrdersText));
    return;
  }
  const DispatchTechnician chosen{std::to_string(technician_->currentData().toLongLong()),
                                  S(technician_->currentText())};
  const DispatchOutcome outcome = controller_.Dispatch(ids, chosen, S(dispatch_date_->text()));
  if (!outcome.error.empty()) {
    ui::MessageBox(Q(outcome.error));
    return;
  }
  technician_->setCurrentIndex(-1);
  if (!outcome.left_out.empty()) ui::MessageBox(Q(outcome.left_out));
  ui::MessageBox(QStringLiteral("总计派工：%1 条").arg(outcome.dispatched));
}

// Deletes order by order, each in its own call, so a refusal or failure of one leaves the other
// deletions standing and the loop goes on.
void BatchOperationsWindow::DeleteOrders() {
  if (!MayDo(Action::kDeleteWorkOrders)) return;
  if (ui::MessageBox(Q(kDeleteOrdersQuestionText), ui::kButtonsYesNo | ui::kIconQuestion) != ui::kAnswerYes)
    return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // Every ticked row is examined, also after rows before it have left the grid.
  std::string left_out;
  // The row number advances only past rows that stay. With rows 1 and 2 ticked, removing row 1
  // moves the second order up to row 1, where the next turn finds it.
  for (int row = 1; row < grid_->RowCount();) {
    if (!grid_->IsChecked(row, 0)) {
      ++row;
      continue;
    }
    std::string message;
    const DeleteOutcome outcome = controller_.DeleteOrder(S(grid_->Text(row, kIdColumn)), message);
    if (outcome == DeleteOutcome::kDeleted) {
      grid_->RemoveRow(row);
      continue;
    }
    if (outcome == DeleteOutcome::kFailed) ui::MessageBox(Q(message));
    // For an order left out the message is its number; the numbers are joined into one list, as in
    // "WX1001，WX1002". Skipped orders get no message, as the question announced them.
    if (outcome == DeleteOutcome::kLeftOut) left_out += (left_out.empty() ? "" : "，") + message;
    ++row;
  }
  QApplication::restoreOverrideCursor();
  if (!left_out.empty()) ui::MessageBox(Q(std::string(kBatchDeleteLeftOutText) + left_out));
}

void BatchOperationsWindow::PrintPreview() {
  // The orders' print right, as the editor asks it for one order.
  if (!MayDo(Action::kPrintWorkOrder)) return;
  if (print_templates_->currentIndex() < 0) {
    ui::MessageBox(Q(kChooseReportText));
    return;
  }
  const long long template_id = print_templates_->currentData().toLongLong();
  if (template_id <= 0) return;
  std::vector<std::string> orders;
  for (int row = 1; row < grid_->RowCount(); ++row) {
    if (grid_->IsChecked(row, 0)) orders.push_back(S(grid_->Text(row, kIdColumn)));
  }
  QApplication::setOverrideCursor(Qt::WaitCursor);
  PrintSheet output;
  BatchPrintController printing(data_, Session().settings());
  const std::string message = printing.Build(template_id, orders, TodayText(), output);
  // Restored ahead of both ways out, so neither the message nor the preview opens under the wait
  // cursor.
  QApplication::restoreOverrideCursor();
  if (!message.empty()) {
    ui::MessageBox(Q(message));
    return;
  }
  (void)PreviewPrintSheet(output, this);
}

void BatchOperationsWindow::ShowPrintMenu() {
  print_menu_->popup(QCursor::pos());
}

void BatchOperationsWindow::DesignTemplate() {
  if (!MayDo(Action::kDesignWorkOrderPrint)) return;
  const long long template_id =
      print_templates_->currentIndex() < 0 ? 0 : print_templates_->currentData().toLongLong();
  if (template_id <= 0) return;
  // Set before the designer opens, as the template ID travels by this parameter and not with the
  // call.
  SetWindowParam(kPrintTemplateIdParam, std::to_string(template_id));
  (void)OpenMenuWindow(kPrintTemplateDesignerEntry);
}

// Stores the template's ID, not its name or position, since OnCreate reads the value back as a
// number.
void BatchOperationsWindow::RememberTemplate() {
  if (print_templates_->currentIndex() < 0) return;
  // A habit: a sys.ini that cannot be written costs only the choice for next time.
  (void)IniFile(Session().sys_ini_path().string())
      .Write(kBatchPrintSection, kBatchPrintKey,
             std::to_string(print_templates_->currentData().toLongLong()));
}

}  // namespace vz
