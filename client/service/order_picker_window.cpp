/*
 * Lets the operator search work orders, page through them and hand the chosen IDs back to the
 * opener. Search turns the panel's fields into SQL and stores it in page_; ShowPage fetches one
 * page of it into the grid, and the footer's links call ShowPage again; Pick writes the answer
 * into the result parameter and closes. The opener's condition, partner and window tag have to be
 * set before OnCreate, and the tag decides through several_ whether rows can be ticked. The two
 * parameters are cleared in OnDestroy, while the result stays for the opener to read.
 */
#include "client/service/order_picker_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "client/data/data_service.h"
#include "client/service/order_picker_controller.h"
#include "client/shell/busy_indicator.h"
#include "client/shell/data_service_widgets.h"
#include "client/shell/date_texts.h"
#include "client/shell/desk_session.h"
#include "client/shell/grid_utilities.h"
#include "client/shell/lookup_combos.h"
#include "client/shell/module_registry.h"
#include "client/shell/order_picker_params.h"
#include "client/shell/paged_list.h"
#include "client/shell/paging_footer.h"
#include "client/shell/picker_controller.h"
#include "client/shell/picker_window.h"
#include "common/ini_file.h"
#include "common/text.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/qt_strings.h"

namespace vz {

namespace {

constexpr int kRowHeight = 22;
constexpr int kButtonRowHeight = 34;
constexpr int kPanelHeight = 100;
constexpr int kFooterHeight = 24;
// Equals the number of entries in kColumns: column 0 is the tick column, so grid column c shows
// kColumns[c - 1], and the ID in entry 12 lands in column 13. Adding a column means changing both.
constexpr int kIdColumn = 13;
// The listed columns after the tick column and their fields; 服务人员 stays empty, the hidden last
// column holds the order's ID. Order numbers, phones and dates with their time show whole.
constexpr const char* kColumns[][3] = {{"维修单号", "BH", "150"},
                                       {"厂编号", "CPBH", "100"},
                                       {"客户名称", "KHXM", "120"},
                                       {"状态", "HHZT", "100"},
                                       {"单据类型", "DJLX", "80"},
                                       {"故障现象", "GZYY", "120"},
                                       {"用户地址", "LXDZ", "120"},
                                       {"电话", "GDDH", "110"},
                                       {"品牌", "DQPP", "80"},
                                       {"型号", "DQXH", "80"},
                                       {"完工日期", "WGRQ", "140"},
                                       {"服务人员", "", "80"},
                                       {"", "ID", "0"}};
// The event names arrive in OnBalloonLink as the link text and are written to sys.ini as they are,
// so they have to be values OrderPickerDateField understands.
constexpr std::string_view kDateFieldMenu =
    "日期选择：<br><br><hr color=red><br><a event=WGRQ>→  完工日期</a><br><br><a event=FJRQ>→  "
    "发件日期</a><br><br>";
// The event has to stay equal to kOrderPickerClearLink, or the click would be stored as a date
// field.
constexpr std::string_view kClearMenu = "<image index=0><a event=清除条件> 清除条件</a>";

IniFile SysIni() {
  return IniFile(Session().sys_ini_path().string());
}

// The direction of the next title sort, for the whole run.
bool next_sort_ascending = true;

// Year first with leading zeros, the form OrderPickerQuery expects for its date bounds.
std::string DayOf(const ui::DateBox& box) {
  return S(box.date().toString(QStringLiteral("yyyy-MM-dd")));
}

// The text of the selected list item, "" when none is selected.
std::string SelectedText(const QComboBox& combo) {
  return combo.currentIndex() < 0 ? std::string() : S(combo.itemText(combo.currentIndex()));
}

}  // namespace

// Creates and connects everything, but reads no data; lists, dates and the tick mode come in
// OnCreate. Places inside the search panel are relative to panel_, so OnResize only has to move
// the panel.
OrderPickerWindow::OrderPickerWindow() {
  setWindowTitle(QStringLiteral("维修安装工单选择"));
  resize(1000, 600);
  pick_ = Add<QPushButton>(QStringLiteral("按钮_选择"), QRect(6, 4, 80, kButtonRowHeight - 8));
  pick_->setText(QStringLiteral("选择"));
  remove_ = Add<QPushButton>(QStringLiteral("按钮_移除"), QRect(92, 4, 80, kButtonRowHeight - 8));
  remove_->setText(QStringLiteral("移除"));

  panel_ = Add<QFrame>(QStringLiteral("外形框2"), QRect(0, kButtonRowHeight + 2, 1000, kPanelHeight));
  panel_->setFrameShape(QFrame::StyledPanel);
  panel_->setContextMenuPolicy(Qt::CustomContextMenu);
  auto label = [this](const char* name, const char* text, int left, int top) {
    auto* shown = Add<QLabel>(QString::fromUtf8(name), QRect(left, top, 56, 24), panel_);
    shown->setText(QString::fromUtf8(text));
    return shown;
  };
  auto edit = [this](const char* name, int left, int top) {
    return Add<QLineEdit>(QString::fromUtf8(name), QRect(left, top, 120, 24), panel_);
  };
  // Editable, so the operator can also type a text that the list does not hold.
  auto combo = [this](const char* name, int left, int top) {
    auto* box = Add<QComboBox>(QString::fromUtf8(name), QRect(left, top, 120, 24), panel_);
    box->setEditable(true);
    return box;
  };
  label("标签1", "客户名称", 8, 6);
  customer_ = edit("客户名称编辑框", 64, 6);
  label("标签2", "品牌", 192, 6);
  brand_ = combo("组合框_品牌", 248, 6);
  label("标签4", "类别", 376, 6);
  category_ = combo("组合框_类别", 432, 6);
  label("标签5", "型号", 560, 6);
  model_ = edit("型号编辑框", 616, 6);
  label("标签6", "维修单号", 744, 6);
  number_ = edit("维修单号编辑框", 800, 6);
  label("标签7", "厂编", 8, 36);
  factory_number_ = edit("厂派编号编辑框", 64, 36);
  label("标签8", "维修人员", 192, 36);
  technician_ = combo("维修员组合框", 248, 36);
  label("标签9", "保修", 376, 36);
  warranty_ = combo("保修组合框", 432, 36);
  for (const char* item : {"保内", "过保", "待查", "合约"}) warranty_->addItem(QString::fromUtf8(item));
  // The warranty starts at 保内 and OnCreate does not reset it, so the first search is limited to it
  // unless the operator changes it.
  warranty_->setCurrentIndex(0);
  label("标签10", "单据类型", 560, 36);
  order_type_ = combo("单据类型组合框", 616, 36);
  label("标签11", "工单状态", 744, 36);
  status_ = combo("工单状态组合框", 800, 36);
  label("标签12", "购买商店", 8, 66);
  store_ = combo("购买商店组合框", 64, 66);
  label("标签13", "结算单位", 192, 66);
  // Not editable, unlike the other boxes: the search needs the partner's ID, which is held in the
  // data of the selected item.
  partner_ = Add<QComboBox>(QStringLiteral("往来单位组合框"), QRect(248, 66, 120, 24), panel_);
  auto* choose_partner = Add<QPushButton>(QStringLiteral("按钮_选择客户"), QRect(372, 66, 70, 24), panel_);
  choose_partner->setText(QStringLiteral("选择客户"));
  date_label_ = label("标签3", "完工日期", 452, 66);
  date_button_ = Add<QPushButton>(QStringLiteral("选择日期超级按钮"), QRect(508, 66, 20, 24), panel_);
  date_button_->setText(QStringLiteral("▼"));
  start_ = Add<ui::DateBox>(QStringLiteral("日期框1"), QRect(532, 66, 110, 24), panel_);
  end_ = Add<ui::DateBox>(QStringLiteral("日期框2"), QRect(648, 66, 110, 24), panel_);
  auto* search = Add<QPushButton>(QStringLiteral("按钮_搜索"), QRect(800, 64, 80, 28), panel_);
  search->setText(QStringLiteral("搜索"));

  grid_ = Add<ui::Grid>(QStringLiteral("高级表格1"));
  // A child of the grid, lying over the title cell of the tick column.
  all_ = Add<QCheckBox>(QStringLiteral("选择框_全选"), QRect(3, 3, 46, 18), grid_);
  all_->setText(QStringLiteral("全选"));
  footer_ = Add<ui::HypertextBox>(QStringLiteral("简单超文本框1"));
  balloon_ = Add<ui::BalloonTip>(QStringLiteral("气球提示框1"));

  connect(pick_, &QPushButton::clicked, this, &OrderPickerWindow::Pick);
  connect(remove_, &QPushButton::clicked, this, &OrderPickerWindow::RemoveRow);
  connect(search, &QPushButton::clicked, this, &OrderPickerWindow::Search);
  connect(choose_partner, &QPushButton::clicked, this, &OrderPickerWindow::ChoosePartner);
  connect(all_, &QCheckBox::clicked, this, &OrderPickerWindow::ToggleAll);
  connect(grid_, &ui::Grid::CellDoubleClicked, this, [this](int row, int column) {
    // With ticking on, a double click in column 0 does not pick, so quick clicks on a tick cell do
    // not close the window.
    if (row >= 1 && !(several_ && column == 0)) Pick();
  });
  connect(grid_, &ui::Grid::CellClicked, this, [this](int row, int column) {
    if (row == 0 && column > 0) SortByColumn(column);
  });
  ConnectPageLinks(*footer_, this, [this](int page) { ShowPage(page); });
  connect(date_button_, &QPushButton::clicked, this, [this] {
    balloon_->ShowAt(date_button_->mapToGlobal(QPoint(date_button_->width(), date_button_->height() + 30)),
                     Q(kDateFieldMenu));
  });
  connect(panel_, &QWidget::customContextMenuRequested, this,
          [this] { balloon_->ShowAtCursor(Q(kClearMenu)); });
  // Both balloon menus share this one handler; the link text tells them apart.
  connect(balloon_, &ui::BalloonTip::LinkClicked, this, [this](const QString& link) {
    balloon_->Hide();
    OnBalloonLink(S(link));
  });
}

OrderPickerWindow::~OrderPickerWindow() = default;

void OrderPickerWindow::OnCreate() {
  // Cleared first, so that closing the window without a choice leaves "" and not the answer of an
  // earlier opening.
  SetWindowParam(kOrderPickerResultParam, "");
  const DateTime now = GetSessionDateTime();
  end_->setDate(QDate(now.year, now.month, now.day));
  // The search starts with the last 30 days up to the session's date: an end of 31 March gives a
  // start of 1 March.
  start_->setDate(end_->date().addDays(-30));
  // The stored choice goes through the same path as a menu click, which sets the label and also
  // writes the default into sys.ini when the key was absent.
  OnBalloonLink(SysIni().Read(kOrderPickerDateSection, kOrderPickerDateKey, kOrderPickerDefaultChoice));

  // Both lists begin with the tick column, so that entry c belongs to grid column c.
  std::vector<int> widths = {50};
  QStringList titles = {QString()};
  for (const auto& column : kColumns) {
    widths.push_back(std::atoi(column[2]));
    titles << QString::fromUtf8(column[0]);
  }
  SetUpGrid(*grid_, kRowHeight, 1, widths, titles);

  DataService& data = Session().data_service();
  std::string condition = "LBBM='2045'";
  FillComboFromTable(data, "jcxx", *store_, "MC", condition, -1);
  condition = "LBBM='2020'";
  FillComboFromTable(data, "jcxx", *order_type_, "MC", condition, -1);
  condition = "MC<>''";
  FillComboFromTable(data, "ztk", *status_, "MC", condition, -1);
  condition = "XT <>'真' and YWY ='真'";
  FillComboFromTable(data, "ygsj", *technician_, "MC", condition, -1);
  // The condition text also carries the ordering, so the brands are listed by SH, highest first.
  condition = "MC like '%%' ORDER BY SH DESC ";
  FillComboFromTable(data, "dqpp", *brand_, "MC", condition, -1);
  condition.clear();
  FillComboFromTable(data, "dqlb", *category_, "MC", condition, -1);
  // Done after the filling, so that none of these lists narrows the first search by a preselected
  // item.
  for (QComboBox* box : {store_, order_type_, status_, technician_, brand_, category_})
    box->setCurrentIndex(-1);

  const std::string partner = WindowParam(kOrderPickerPartnerParam);
  if (LeadingInteger(partner) > 0) SelectComboItemById(data, "khsj", *partner_, partner);

  // Read once at opening. Without the settlement tag there are no tick cells, and Pick answers
  // with the cursor row alone.
  several_ = ui::Tag(this) == Q(kOrderPickerSettlementTag);
  if (several_) grid_->SetColumnType(0, ui::CellType::Check);
  all_->setVisible(several_);
}

// The opener's condition and partner apply to one opening only; left in place, they would narrow
// the next one too.
void OrderPickerWindow::OnDestroy() {
  SetWindowParam(kOrderPickerConditionParam, "");
  SetWindowParam(kOrderPickerPartnerParam, "");
}

// Called for a menu link and, at opening, with the stored date choice. The clear link empties the
// text fields and lists but leaves the partner and both dates as they are.
void OrderPickerWindow::OnBalloonLink(const std::string& link) {
  if (link == kOrderPickerClearLink) {
    for (QLineEdit* edit : {customer_, model_, number_, factory_number_}) edit->clear();
    for (QComboBox* box : {brand_, category_, store_, order_type_, warranty_, technician_, status_}) {
      box->setCurrentIndex(-1);
      // Text and index are both reset, because Search reads brand and category by selected item
      // and the other boxes by their text.
      box->setEditText(QString());
    }
    return;
  }
  const IniFile ini = SysIni();
  (void)ini.Write(kOrderPickerDateSection, kOrderPickerDateKey, link);
  // The label comes from the value read back and not from the link, so it follows what sys.ini
  // holds, which Search reads too.
  date_label_->setText(Q(OrderPickerDateLabel(ini.Read(kOrderPickerDateSection, kOrderPickerDateKey))));
}

void OrderPickerWindow::Search() {
  OrderPickerSearch search;
  search.customer = S(customer_->text());
  // Brand and category count only when a list item is selected; the boxes below are read by the
  // text they show.
  search.brand = SelectedText(*brand_);
  search.category = SelectedText(*category_);
  search.model = S(model_->text());
  search.number = S(number_->text());
  search.factory_number = S(factory_number_->text());
  search.technician = S(technician_->currentText());
  search.warranty = S(warranty_->currentText());
  search.order_type = S(order_type_->currentText());
  search.status = S(status_->currentText());
  search.store = S(store_->currentText());
  // Without a selected partner the ID stays 0, and the query leaves the partner condition out.
  if (partner_->currentIndex() >= 0) search.partner_id = partner_->currentData().toLongLong();
  search.stored_date_field = SysIni().Read(kOrderPickerDateSection, kOrderPickerDateKey, "RQ");
  search.start = DayOf(*start_);
  search.end = DayOf(*end_);
  search.opener_condition = WindowParam(kOrderPickerConditionParam);
  page_.SetPageSize(Session().main_values.list_page_size);
  // The SQL is kept in page_, so the page links go on with this search even if the fields are
  // changed afterwards.
  page_.SetSql(OrderPickerQuery(search));
  ShowPage(0);
}

void OrderPickerWindow::ShowPage(int page) {
  ShowBusyIndicator(this);
  // The old rows go before the query runs, so a failed one leaves just the title row.
  grid_->SetRowCount(1);
  page_.SetPage(page);
  const Pager pager = Session().data_service().QueryPage(page_);
  if (const std::string error = Session().data_client().GetLastError(); !error.empty()) {
    // The indicator is hidden before the message opens; this early return needs its own call, as
    // it skips the one at the end.
    HideBusyIndicator();
    ui::MessageBox(Q(error));
    footer_->SetHypertext(Q(BuildPagerHtml(pager)));
    TrackListFooter(*grid_, *footer_);
    return;
  }
  const RowSet rows = pager.GetRows();
  grid_->SetRowCount(1 + rows.GetCount());
  for (int i = 1; i <= rows.GetCount(); ++i) {
    const Row order = rows.GetItem(i);
    grid_->SetRowHeight(i, kRowHeight);
    for (int column = 1; column <= kIdColumn; ++column) {
      // 服务人员 has no field name, so its cells are left unwritten.
      const std::string_view field = kColumns[column - 1][1];
      if (!field.empty()) grid_->SetText(i, column, Q(order.Get(std::string(field))));
    }
    // Rows are rebuilt for each page, so single ticks do not survive a page change; new rows
    // follow the 全选 box. An answer therefore covers the shown page only.
    if (several_) grid_->SetChecked(i, 0, all_->isChecked());
  }
  // Covers columns 1 to 13 and leaves out column 0, where the ticks are set.
  grid_->SetReadOnly(QRect(1, 0, kIdColumn, grid_->RowCount()), true);
  footer_->SetHypertext(Q(BuildPagerHtml(pager)));
  TrackListFooter(*grid_, *footer_);
  HideBusyIndicator();
}

void OrderPickerWindow::Pick() {
  std::vector<OrderPickerRow> rows;
  // Starts below the title row, so grid row r becomes entry r - 1, the offset OrderPickerAnswer
  // counts with. Ticked rows 12 and 15 are answered as "12#15".
  for (int row = 1; row < grid_->RowCount(); ++row)
    rows.push_back({several_ && grid_->IsChecked(row, 0), S(grid_->Text(row, kIdColumn))});
  const std::string picked = OrderPickerAnswer(rows, grid_->CurrentRow());
  // With nothing to answer the window stays open.
  if (picked.empty()) return;
  SetWindowParam(kOrderPickerResultParam, picked);
  Close();
}

void OrderPickerWindow::RemoveRow() {
  const int row = grid_->CurrentRow();
  // Takes the row out of the list only: the order itself is untouched and returns with the next
  // query. The title row cannot be removed.
  if (row >= 1 && row < grid_->RowCount()) grid_->RemoveRow(row);
}

void OrderPickerWindow::SortByColumn(int column) {
  // Up to two rows means the title and at most one order, so there is nothing to sort.
  if (column <= 0 || grid_->RowCount() <= 2) return;
  const ui::CellType type = grid_->ColumnType(column);
  const int kind = type == ui::CellType::Number ? 2 : 1;
  SortGridRows(*grid_, column, kind, 0, next_sort_ascending ? 1 : 0, 1, -1, 1, -1);
  // One flag serves all columns, so the direction alternates from click to click even when another
  // column is clicked.
  next_sort_ascending = !next_sort_ascending;
  grid_->setFocus();
}

void OrderPickerWindow::ToggleAll() {
  for (int row = 1; row < grid_->RowCount(); ++row) grid_->SetChecked(row, 0, all_->isChecked());
  // The caption names what the next click does: 全否 while all are ticked, 全选 otherwise.
  all_->setText(all_->isChecked() ? QStringLiteral("全否") : QStringLiteral("全选"));
}

void OrderPickerWindow::ChoosePartner() {
  // The shared picker values are reset first, so nothing from an earlier use of the picker carries
  // over.
  Picker() = PickerValues();
  Picker().mode_tag = "khsj";
  const std::string chosen = OpenPicker(this);
  // Without a positive ID in the answer, the partner selected before stays.
  if (LeadingInteger(chosen) > 0) SelectComboItemById(Session().data_service(), "khsj", *partner_, chosen);
}

void OrderPickerWindow::OnResize() {
  panel_->setGeometry(0, kButtonRowHeight + 2, width(), kPanelHeight);
  // bottom() is the last pixel inside the panel, hence the + 1; the - 3 lets the grid overlap the
  // panel's lower edge. The panel runs from 36 to 135, so the grid starts at 133.
  const int top = panel_->geometry().bottom() + 1 - 3;
  grid_->setGeometry(0, top, width(),
                     std::max(60, height() - kButtonRowHeight - kPanelHeight - kFooterHeight));
  all_->move(3, 3);
  // Placed from the grid's real bottom, so it follows the grid even when the minimum height of 60
  // applies. At a window height of 600 the grid is 442 high and the footer starts at 575.
  footer_->setGeometry(0, grid_->geometry().bottom() + 1, width(), kFooterHeight);
}

}  // namespace vz
