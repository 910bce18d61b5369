/*
 * Builds the follow-up search form, fills it from the session, the database and the system ini
 * file, and lists the matching orders page by page. The constructor creates the widgets and
 * connects them; OnCreate then loads choices and remembered settings and runs the first search.
 * Search copies the form into a FollowUpSearch and stores the resulting SQL in page_, which
 * LoadPage reuses for each page. Changes to the date field, the start date and the result boxes
 * are written to the ini file at once.
 */
#include "client/service/follow_up_list_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "client/service/follow_up_list_query.h"
#include "client/service/follow_up_visit_controller.h"
#include "client/shell/data_service_widgets.h"
#include "client/shell/date_texts.h"
#include "client/shell/desk_session.h"
#include "client/shell/grid_utilities.h"
#include "client/shell/module_registry.h"
#include "client/shell/paged_list.h"
#include "client/shell/permission.h"
#include "common/ini_file.h"
#include "common/text.h"
#include "platform/ui/bars.h"
#include "platform/ui/controls.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/qt_strings.h"

namespace vz {

namespace {

constexpr int kToolbarHeight = 32;
constexpr int kSearchHeight = 132;
constexpr int kFooterHeight = 24;
// Last of the 16 grid columns, given width 0 in OnCreate. It carries the order's ID, which
// OpenVisit reads back, so it has to stay in step with the cell list in LoadPage.
constexpr int kIdColumn = 15;
// The event names in these links arrive unchanged in OnDateFieldChosen, so they must be the column
// names it knows.
constexpr std::string_view kDateFieldMenu =
    "日期选择：<br><br><hr color=red><br><a event=WGRQ>→  完工日期</a><br><br><a event=FJRQ>→  "
    "发件日期</a><br><br>";

IniFile SysIni() {
  return IniFile(Session().sys_ini_path().string());
}

// The query appends " 23:59" to the end day, so this text must hold the date alone.
std::string DayOf(const ui::DateBox& box) {
  return S(box.date().toString(QStringLiteral("yyyy-MM-dd")));
}

}  // namespace

FollowUpListWindow::FollowUpListWindow() {
  setWindowTitle(QStringLiteral("回访管理"));
  resize(1000, 600);
  toolbar_ = Add<ui::ToolBar>(QStringLiteral("工具条1"), QRect(0, 0, 1000, kToolbarHeight));
  // Separators take up positions too: separator 0, visit 1, separator 2, export 3, print 4. Those
  // are the values in the Button enum, so adding or moving an item here means changing the enum as
  // well.
  toolbar_->AddSeparator();
  toolbar_->AddButton(QStringLiteral(" 回访 "));
  toolbar_->AddSeparator();
  toolbar_->AddButton(QStringLiteral("导出"), -1, QStringLiteral("导出数据"));
  toolbar_->AddButton(QStringLiteral("打印"));

  search_area_ = Add<QFrame>(QStringLiteral("外形框2"), QRect(0, kToolbarHeight, 1000, kSearchHeight));
  search_area_->setFrameShape(QFrame::StyledPanel);
  auto label = [this](const char* name, const char* text, int left, int top) {
    auto* shown = Add<QLabel>(QString::fromUtf8(name), QRect(left, top, 60, 24), search_area_);
    shown->setText(QString::fromUtf8(text));
    return shown;
  };
  auto edit = [this](const char* name, int left, int top) {
    return Add<QLineEdit>(QString::fromUtf8(name), QRect(left, top, 120, 24), search_area_);
  };
  // Editable by default, so a user can type part of a brand or name that is not in the list;
  // Search reads the current text, not the index.
  auto combo = [this](const char* name, int left, int top) {
    auto* box = Add<QComboBox>(QString::fromUtf8(name), QRect(left, top, 120, 24), search_area_);
    box->setEditable(true);
    return box;
  };
  store_label_ = label("标签11", "门店", 8, 8);
  store_ = combo("门店组合框", 64, 8);
  store_->setEditable(false);
  label("标签1", "客户名称", 196, 8);
  customer_ = edit("客户名称编辑框", 252, 8);
  label("标签2", "电话", 384, 8);
  phone_ = edit("电话编辑框", 440, 8);
  label("标签3", "手机", 572, 8);
  mobile_ = edit("手机编辑框", 628, 8);
  label("标签4", "品牌", 8, 38);
  brand_ = combo("品牌编辑框", 64, 38);
  label("标签5", "型号", 196, 38);
  model_ = edit("型号编辑框", 252, 38);
  label("标签6", "维修单号", 384, 38);
  number_ = edit("维修单号编辑框", 440, 38);
  label("标签7", "维修员", 572, 38);
  technician_ = combo("维修员组合框", 628, 38);
  label("标签8", "保修", 8, 68);
  warranty_ = combo("保修组合框", 64, 68);
  for (const char* item : {"保内", "过保", "待查", "合约"}) warranty_->addItem(QString::fromUtf8(item));
  // Qt selects the first item added to an empty combo box. Clearing the selection also empties the
  // edit text, so the first search is not limited to 保内.
  warranty_->setCurrentIndex(-1);
  label("标签9", "机号", 196, 68);
  machine_ = edit("机号编辑框", 252, 68);
  label("标签10", "类别", 384, 68);
  category_ = combo("类别组合框", 440, 68);
  custom_ = combo("自定义组合框", 572, 68);
  custom_->setGeometry(572, 68, 86, 24);
  custom_->setEditable(false);
  label("标签12", "内容", 662, 68)->setGeometry(662, 68, 30, 24);
  custom_value_ = edit("联系人编辑框", 694, 68);
  custom_value_->setGeometry(694, 68, 120, 24);
  // Box i shows kVisitStatusBoxes[i], and that caption is also its ini key and the value compared
  // with HFJG. Changing a caption therefore changes what is remembered and what is searched for.
  // The last box spans 344 to 424, just short of the date switch at 440.
  for (int i = 0; i < 5; ++i) {
    statuses_[i] =
        Add<QCheckBox>(QStringLiteral("选择框%1").arg(i), QRect(8 + 84 * i, 100, 80, 24), search_area_);
    statuses_[i]->setText(Q(kVisitStatusBoxes[i]));
  }
  date_switch_ = Add<QCheckBox>(QStringLiteral("选择框5"), QRect(440, 100, 80, 24), search_area_);
  date_field_button_ =
      Add<QPushButton>(QStringLiteral("选择日期超级按钮"), QRect(520, 100, 20, 24), search_area_);
  date_field_button_->setText(QStringLiteral("▼"));
  start_ = Add<ui::DateBox>(QStringLiteral("日期框1"), QRect(544, 100, 110, 24), search_area_);
  end_ = Add<ui::DateBox>(QStringLiteral("日期框2"), QRect(660, 100, 110, 24), search_area_);
  auto* search = Add<QPushButton>(QStringLiteral("超级按钮_搜索_回访"), QRect(840, 96, 80, 30), search_area_);
  search->setText(QStringLiteral("搜索"));
  balloon_ = Add<ui::BalloonTip>(QStringLiteral("气球提示框1"));

  grid_ = Add<ui::Grid>(QStringLiteral("高级表格1"));
  footer_ = Add<ui::HypertextBox>(QStringLiteral("简单超文本框1"));

  connect(toolbar_, &ui::ToolBar::ButtonClicked, this, &FollowUpListWindow::OnToolbar);
  connect(search, &QPushButton::clicked, this, &FollowUpListWindow::Search);
  connect(grid_, &ui::Grid::CellDoubleClicked, this, [this] { OnToolbar(kVisit); });
  ConnectPageLinks(*footer_, this, [this](int page) { LoadPage(page); });
  connect(date_switch_, &QCheckBox::toggled, this, &FollowUpListWindow::OnDateSwitch);
  connect(date_field_button_, &QPushButton::clicked, this, [this] {
    // The balloon is placed in screen coordinates, at the button's lower right corner.
    const QPoint corner =
        date_field_button_->mapToGlobal(QPoint(date_field_button_->width(), date_field_button_->height()));
    balloon_->ShowAt(corner, Q(kDateFieldMenu));
  });
  connect(balloon_, &ui::BalloonTip::LinkClicked, this, [this](const QString& field) {
    balloon_->Hide();
    OnDateFieldChosen(S(field));
  });
  // These handlers are live before OnCreate restores the boxes, which is why the restoring code
  // has to block signals.
  for (QCheckBox* box : statuses_) {
    connect(box, &QCheckBox::toggled, this,
            [box](bool on) { (void)SysIni().Write("回访状态", S(box->text()), on ? "真" : "假"); });
  }
}

void FollowUpListWindow::OnCreate() {
  // Order numbers, dates with their time and phones show whole.
  SetUpGrid(*grid_, 22, 1, {150, 100, 70, 70, 140, 70, 120, 110, 110, 130, 140, 80, 80, 60, 80, 0},
            {QStringLiteral("维修编号"), QStringLiteral("客户名称"), QStringLiteral("回访结果"),
             QStringLiteral("回访形式"), QStringLiteral("接机日期"), QStringLiteral("维护措施"),
             QStringLiteral("用户地址"), QStringLiteral("电话"), QStringLiteral("移动电话"),
             QStringLiteral("牌名型号"), QStringLiteral("完工日期"), QStringLiteral("服务人员"),
             QStringLiteral("回访人员"), QStringLiteral("收用户费"), QStringLiteral("厂派编号"), QString()});
  const IniFile ini = SysIni();
  // Read once here, so a changed sort setting takes effect the next time the window is opened.
  newest_first_ = ini.Read("排序", "回访") == "真";
  const DateTime now = GetSessionDateTime();
  const QDate today(now.year, now.month, now.day);
  end_->setDate(today);
  // The ini file holds a number of days, not a date, so the range moves along with today. With the
  // default of 10, opening on 2026-01-31 starts the range at 2026-01-21.
  start_->setDate(today.addDays(-LeadingInteger(ini.Read("日期", "回访日期", "10"))));
  // Connected only now, so that setting the remembered range does not write it back.
  connect(start_, &ui::DateBox::dateChanged, this, [this] {
    (void)SysIni().Write("日期", "回访日期", std::to_string(start_->date().daysTo(end_->date())));
  });

  DataService& data = Session().data_service();
  std::string condition;
  FillComboFromTable(data, "mdxx", *store_, "MC", condition, LeadingInteger(Session().store_id));
  // Taken before the all-stores entry goes in at the top; -1 means no store was selected.
  const int operator_store = store_->currentIndex();
  // Inserting at 0 moves each store down one, so a store at index 2 is selected again at 3. The
  // entry's data, -1, equals kNoStore, so Search must recognise it by its index: passing the data
  // on would list nothing.
  store_->insertItem(0, Q(kAllStoresText), QVariant::fromValue<qlonglong>(-1));
  store_->setCurrentIndex(operator_store < 0 ? -1 : operator_store + 1);
  // Hiding the combo box is only the visible half of the restriction. Search checks the right
  // again and then takes the store from the session, ignoring this box.
  const bool all_stores = CheckPermission(kAllStoresRight);
  store_->setVisible(all_stores);
  store_label_->setVisible(all_stores);

  // The toggled signal has not fired yet, so the date boxes are brought into line with the clear
  // switch by hand.
  OnDateSwitch();
  OnDateFieldChosen(ini.Read("查询日期", "回访查询日期", "WGRQ"));

  condition = "MC like '%%' ORDER BY SH DESC ";
  FillComboFromTable(data, "dqpp", *brand_, "MC", condition, -1);
  condition = "QXZID ='真' and XS <>'真'";
  FillComboFromTable(data, "ygsj", *technician_, "MC", condition, -1);
  condition.clear();
  FillComboFromTable(data, "dqlb", *category_, "MC", condition, -1);
  condition = "LPZXS='*' and KID='1'";
  // Search treats the item data of this box as the ID of the zdylm row, not as the column name.
  FillComboFromTable(data, "zdylm", *custom_, "SZMC", condition);
  // Left blank so that the first search is not narrowed by an entry the user did not pick.
  for (QComboBox* box : {brand_, technician_, category_}) box->setCurrentIndex(-1);

  for (QCheckBox* box : statuses_) {
    // Without the blocker, setChecked would emit toggled and write the value just read back to the
    // ini file.
    const QSignalBlocker quiet(box);
    box->setChecked(ini.Read("回访状态", S(box->text())) == "真");
  }
  // Runs last because it reads the widgets, date field and sort order prepared above.
  Search();
}

void FollowUpListWindow::OnDateSwitch() {
  start_->setEnabled(date_switch_->isChecked());
  end_->setEnabled(date_switch_->isChecked());
}

// Serves both a click in the balloon and the value remembered at opening. The name is written
// first and then read back, and what is read decides: FJRQ in any letter case selects that column,
// anything else WGRQ. The switch's caption and tag follow date_field_, which the next Search uses;
// the list itself is not reloaded here.
void FollowUpListWindow::OnDateFieldChosen(const std::string& field) {
  const IniFile ini = SysIni();
  (void)ini.Write("查询日期", "回访查询日期", field);
  const bool sent = Q(ini.Read("查询日期", "回访查询日期")).toUpper() == QStringLiteral("FJRQ");
  date_field_ = sent ? "FJRQ" : "WGRQ";
  date_switch_->setText(sent ? QStringLiteral("发件日期") : QStringLiteral("完工日期"));
  ui::SetTag(date_switch_, Q(date_field_));
}

void FollowUpListWindow::Search() {
  FollowUpSearch search;
  search.customer = S(customer_->text());
  search.phone = S(phone_->text());
  search.mobile = S(mobile_->text());
  search.brand = S(brand_->currentText());
  search.model = S(model_->text());
  search.number = S(number_->text());
  search.technician = S(technician_->currentText());
  search.warranty = S(warranty_->currentText());
  search.machine = S(machine_->text());
  search.category = S(category_->currentText());
  // The combo box shows a display name, so the real column name is looked up by row ID. If the
  // lookup gives an empty name, the query leaves this filter out.
  if (custom_->currentIndex() >= 0 && custom_->currentData().toLongLong() > 0) {
    std::string condition = "ID ='" + std::to_string(custom_->currentData().toLongLong()) + "'";
    search.custom_column = Session().data_service().LookupValue("zdylm", "LM", condition);
    search.custom_value = S(custom_value_->text());
  }
  search.date_range_on = date_switch_->isChecked();
  search.date_field = date_field_;
  search.start = DayOf(*start_);
  search.end = DayOf(*end_);
  // Without the right to see every store the search keeps to the operator's own, if he has one.
  if (!CheckPermission(kAllStoresRight))
    search.store_id = LeadingInteger(Session().store_id) > 0 ? LeadingInteger(Session().store_id) : kNoStore;
  else if (store_->currentIndex() > 0)
    search.store_id = store_->currentData().toLongLong();
  // Store choice so far: with the right, index 0 or no selection leaves store_id at 0, meaning all
  // stores; a higher index passes that store's ID.
  search.newest_first = newest_first_;
  for (QCheckBox* box : statuses_)
    if (box->isChecked()) search.statuses.push_back(S(box->text()));
  page_.SetPageSize(Session().main_values.list_page_size);
  // page_ keeps this SQL, so the footer links page through the last search even if the form has
  // been edited since. A new search starts again at page 0.
  page_.SetSql(FollowUpListQuery(search));
  LoadPage(0);
}

void FollowUpListWindow::LoadPage(int page) {
  ShowPagedRecords(
      {this, grid_, footer_},
      [this, page](std::string& error) {
        page_.SetPage(page);
        const Pager pager = Session().data_service().QueryPage(page_);
        // Read directly after QueryPage so that the message belongs to this query.
        error = Session().data_client().GetLastError();
        return pager;
      },
      [this](int i, const Row& order) {
        // The order here must match the column titles and widths in OnCreate, with ID at
        // kIdColumn. The tenth cell joins brand, category and model without a separator.
        const std::string cells[] = {
            order.Get("BH"),
            order.Get("KHXM"),
            VisitResultText(order.Get("HFJG")),
            order.Get("HFXS"),
            order.Get("RQ"),
            order.Get("WXCS"),
            order.Get("LXDZ"),
            order.Get("GDDH"),
            order.Get("YDDH"),
            order.Get("DQPP") + order.Get("DQLB") + order.Get("DQXH"),
            order.Get("WGRQ"),
            order.Get("WXYXM"),
            order.Get("HFRY"),
            order.Get("HJJE"),
            order.Get("CPBH"),
            order.Get("ID"),
        };
        for (int c = 0; c <= kIdColumn; ++c) grid_->SetText(i, c, Q(cells[c]));
      },
      {.read_only = true, .footer_on_failure = FooterOnFailure::kAfterMessage});
}

void FollowUpListWindow::OnToolbar(int position) {
  switch (position) {
    case kVisit:
      OpenVisit();
      break;
    case kExport:
      // The right is checked at the click, as the button is shown to every operator; printing does
      // the same.
      if (MayDo(Action::kExportWorkOrders)) (void)ExportGridToExcel(*grid_, this, nullptr);
      break;
    case kPrint:
      if (MayDo(Action::kPrintWorkOrder)) (void)grid_->PrintPreview(this);
      break;
    default:
      break;
  }
}

void FollowUpListWindow::OpenVisit() {
  const int row = grid_->CurrentRow();
  // Row 0 is the header, so orders occupy rows 1 to RowCount() - 1. With no order selected nothing
  // opens.
  if (row < 1 || row >= grid_->RowCount()) return;
  const std::string id = S(grid_->Text(row, kIdColumn));
  if (const ModuleEntry* entry = FindModule(kFollowUpItem, true)) {
    // The parameter is set before the window opens, so the order's ID is already there when the
    // visit starts.
    SetWindowParam(kFollowUpOrderParam, id);
    OpenEntry(*entry);
  }
}

void FollowUpListWindow::OnResize() {
  toolbar_->setGeometry(0, 0, width(), kToolbarHeight);
  search_area_->setGeometry(0, kToolbarHeight, width(), kSearchHeight);
  const int top = kToolbarHeight + kSearchHeight;
  // At a height of 600 the grid starts at 164 and gets 600 - 164 - 24 = 412 pixels. The minimum of
  // 40 keeps the height from going negative in a very low window.
  grid_->setGeometry(0, top, width(), std::max(40, height() - top - kFooterHeight));
  // QRect::bottom() is the last row inside the rectangle, so the footer starts one pixel below it:
  // 575 + 1 = 576 at a height of 600.
  footer_->setGeometry(0, grid_->geometry().bottom() + 1, width(), kFooterHeight);
}

}  // namespace vz
