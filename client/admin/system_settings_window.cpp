/*
 * Shows the company settings, the switches and this workstation's settings on nine pages and hands
 * them to the controller for saving. The constructor builds the pages in code; OnCreate then fills
 * them from the session, from sys.ini and through the two page objects for statuses and document
 * kinds. Settings are reloaded before the controls are filled, so what the user sees is what a
 * save compares with. OnSave checks the typed numbers and folders first, writes the workstation
 * keys, moves the control values into the session's settings and sends these, the pages'
 * statements and the switch rows to the controller. A refused save leaves the window open.
 */
#include "client/admin/system_settings_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>

#include <filesystem>
#include <span>

#include "client/admin/reminder_settings_window.h"
#include "client/data/system_settings.h"
#include "client/documents/record_helpers.h"
#include "client/documents/table_gateway.h"
#include "client/shell/busy_indicator.h"
#include "client/shell/desk_session.h"
#include "client/shell/grid_utilities.h"
#include "client/shell/message_window.h"
#include "client/shell/module_registry.h"
#include "client/shell/permission.h"
#include "common/text.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/grid.h"
#include "platform/ui/qt_strings.h"

namespace vz {
namespace {

// These values are used as tab indexes, so their order has to match the order in which the
// constructor adds the pages. A page inserted in one place alone would make SelectPage open the
// wrong one; the window parameter "3", for example, means kOtherPage.
enum Page {
  kCompanyPage,
  kBasicPage,
  kOrderPage,
  kOtherPage,
  kCallPage,
  kStatusPage,
  kTermsPage,
  kKindPage,
  kSwitchPage
};

// The entry value travels as item data, from which a save reads it. Items are added in the order
// of the choices, so an index from FindComboItemByValue fits the box directly.
void FillChoices(QComboBox& box, std::span<const ValueChoice> choices) {
  for (const ValueChoice& choice : choices) box.addItem(Q(choice.text), choice.value);
}

}  // namespace

SystemSettingsWindow::SystemSettingsWindow(DeskSession& session)
    : session_(session), controller_(session), pages_controller_(session.data_service(), GetTableGateway()) {
  setWindowTitle(QStringLiteral("系统设置"));
  resize(790, 470);
  auto* frame = Add<QFrame>(QStringLiteral("外形框1"), QRect(4, 4, 782, 420));
  frame->setFrameShape(QFrame::StyledPanel);
  page_list_ = Add<QListWidget>(QStringLiteral("卷帘式菜单左"), QRect(6, 6, 130, 416));
  pages_ = Add<QTabWidget>(QStringLiteral("高级选择夹1"), QRect(140, 6, 644, 416));
  // The tab bar is hidden because the list on the left selects the page; the tab texts still serve
  // as the captions of that list.
  pages_->tabBar()->hide();
  connect(page_list_, &QListWidget::currentRowChanged, this, [this](int row) {
    // The current row is -1 while the list is empty, as when OnCreate clears it, and then the page
    // stays as it is.
    if (row >= 0) pages_->setCurrentIndex(row);
  });
  // The calls from here to BuildSwitchPage add one tab each and so fix the page indexes. The two
  // page objects get their tabs from AddPage within the same sequence.
  BuildCompanyPage();
  BuildBasicPage();
  BuildOrderPage();
  BuildOtherPage();
  BuildCallPage();
  status_page_ = std::make_unique<StatusPage>(*this, AddPage(QStringLiteral("工单状态")), pages_controller_);
  // The follower runs when a status is renamed, not at the save, and hands the controller's error
  // text back to the status page. A rename stored this way is therefore not undone by closing the
  // window with 取消.
  status_page_->SetRenameFollower([this](const std::string& old_name, const std::string& new_name) {
    return controller_.FollowStatusRename(old_name, new_name);
  });
  BuildTermsPage();
  kind_page_ =
      std::make_unique<DocumentKindPage>(*this, AddPage(QStringLiteral("单据设置")), pages_controller_);
  BuildSwitchPage();

  auto* save = Add<QPushButton>(QStringLiteral("按钮确定"), QRect(600, 432, 84, 30));
  save->setText(QStringLiteral("确定"));
  auto* cancel = Add<QPushButton>(QStringLiteral("按钮取消"), QRect(696, 432, 84, 30));
  cancel->setText(QStringLiteral("取消"));
  connect(save, &QPushButton::clicked, this, &SystemSettingsWindow::OnSave);
  connect(cancel, &QPushButton::clicked, this, &SystemSettingsWindow::Close);
}

// The tab index is the number of pages added before. The page is created without a parent; addTab
// gives it one, and with that an owner.
QWidget* SystemSettingsWindow::AddPage(const QString& caption) {
  auto* page = new QWidget;
  pages_->addTab(page, caption);
  return page;
}

void SystemSettingsWindow::BuildCompanyPage() {
  QWidget* page = AddPage(QStringLiteral("单位信息"));
  // The table holds the address of each member pointer, so the loop can create the box and store
  // it in its member at once. A further box needs a member and a line here, besides its lines in
  // ShowSettings and StoreSettings.
  const struct {
    const char* name;
    const char* caption;
    QLineEdit** box;
  } boxes[] = {{"单位名称编辑框", "单位名称：", &company_name_},
               {"地址编辑框", "单位地址：", &address_},
               {"负责人编辑框", "负 责 人：", &manager_},
               {"单位性质编辑框", "单位性质：", &company_kind_},
               {"电话编辑框", "联系电话：", &phone_},
               {"传真编辑框", "传真号码：", &fax_}};
  int top = 20;
  for (const auto& entry : boxes) {
    Add<QLabel>(QStringLiteral("标签_") + QString::fromUtf8(entry.name), QRect(20, top, 80, 24), page)
        ->setText(QString::fromUtf8(entry.caption));
    *entry.box = Add<QLineEdit>(QString::fromUtf8(entry.name), QRect(104, top, 420, 24), page);
    // The rows start at 20 and lie 36 apart, so six of them leave top at 236 and the note below is
    // placed at 244.
    top += 36;
  }
  Add<QLabel>(QStringLiteral("标签注"), QRect(104, top + 8, 420, 24), page)
      ->setText(QStringLiteral("注：请填写完整，打印时用到。"));
}

void SystemSettingsWindow::BuildBasicPage() {
  // Shown as the company's habit of old; nothing reads these choices, so they are neither loaded nor stored.
  QWidget* page = AddPage(QStringLiteral("基本设置"));
  auto* costing = Add<QGroupBox>(QStringLiteral("分组框成本"), QRect(16, 12, 600, 110), page);
  costing->setTitle(QStringLiteral("毛利表（成本）核算方法"));
  Add<QCheckBox>(QStringLiteral("选择框独立核算"), QRect(16, 24, 300, 22), costing)
      ->setText(QStringLiteral("每个仓库独立核算成本"));
  // The buttons share the group box as parent, which makes Qt treat them as one exclusive group.
  // They stand at 16, 186 and 356.
  const char* methods[] = {"后进先出法", "先进先出法", "移动加权平均法"};
  int left = 16;
  for (const char* method : methods) {
    Add<QRadioButton>(QStringLiteral("单选框_") + QString::fromUtf8(method), QRect(left, 60, 150, 22),
                      costing)
        ->setText(QString::fromUtf8(method));
    left += 170;
  }
  auto* changes = Add<QGroupBox>(QStringLiteral("分组框单据删改"), QRect(16, 134, 600, 110), page);
  changes->setTitle(QStringLiteral("单据删改（重要设置，请慎重！）"));
  Add<QCheckBox>(QStringLiteral("单据可以修改选择框"), QRect(16, 24, 300, 22), changes)
      ->setText(QStringLiteral("单据可以修改"));
  Add<QRadioButton>(QStringLiteral("单据宽管单选框"), QRect(16, 60, 150, 22), changes)
      ->setText(QStringLiteral("宽管"));
  Add<QRadioButton>(QStringLiteral("单据严管单选框"), QRect(186, 60, 150, 22), changes)
      ->setText(QStringLiteral("严管"));
}

void SystemSettingsWindow::BuildOrderPage() {
  QWidget* page = AddPage(QStringLiteral("安装维修"));
  Add<QLabel>(QStringLiteral("标签重单判断"), QRect(20, 20, 40, 24), page)->setText(QStringLiteral("当："));
  duplicate_rule_ = Add<QComboBox>(QStringLiteral("组合框重单判断"), QRect(60, 20, 220, 24), page);
  // The position of an entry is the value stored for the rule, 0 or 1. Reordering the entries
  // would change the meaning of settings already stored; the same holds for the three actions
  // below.
  duplicate_rule_->addItems({QStringLiteral("厂派编号，机号1"), QStringLiteral("机号1，信息来源，单据类型")});
  Add<QLabel>(QStringLiteral("标签重单判断2"), QRect(290, 20, 150, 24), page)
      ->setText(QStringLiteral("判定为重复单据。"));
  Add<QLabel>(QStringLiteral("标签重单处理"), QRect(20, 56, 100, 24), page)
      ->setText(QStringLiteral("出现重单后："));
  duplicate_action_ = Add<QComboBox>(QStringLiteral("组合框重单处理"), QRect(120, 56, 200, 24), page);
  duplicate_action_->addItems(
      {QStringLiteral("不处理"), QStringLiteral("提示但可以保存"), QStringLiteral("提示并且不可以保存")});
  // This box and 工单移动按表 further down stand among company settings but go to this workstation's
  // sys.ini, so they apply to this machine alone.
  order_window_mode_ = Add<QCheckBox>(QStringLiteral("工单窗口_选择框2"), QRect(20, 92, 300, 22), page);
  order_window_mode_->setText(QStringLiteral("维修工单窗口弹出方式"));
  customer_no_popup_ = Add<QCheckBox>(QStringLiteral("选择框录客户姓名不弹"), QRect(20, 122, 300, 22), page);
  customer_no_popup_->setText(QStringLiteral("录客户姓名时不弹出下拉列表"));
  Add<QLabel>(QStringLiteral("标签工单状态"), QRect(20, 156, 200, 24), page)
      ->setText(QStringLiteral("厂家结算时工单状态的转换："));
  // Left empty here: the status page is handed this box when it loads, and the stored status is
  // selected after that.
  settlement_state_ = Add<QComboBox>(QStringLiteral("工单状态组合框"), QRect(220, 156, 160, 24), page);
  Add<QLabel>(QStringLiteral("标签机号天数"), QRect(20, 192, 110, 24), page)
      ->setText(QStringLiteral("机号查询天数："));
  serial_days_ = Add<QLineEdit>(QStringLiteral("机号天数编辑框"), QRect(130, 192, 100, 24), page);
  Add<QLabel>(QStringLiteral("标签回访时限"), QRect(20, 228, 110, 24), page)
      ->setText(QStringLiteral("回访超期时限："));
  follow_up_limit_ = Add<QLineEdit>(QStringLiteral("回访时限编辑框"), QRect(130, 228, 100, 24), page);
  move_by_table_ = Add<QCheckBox>(QStringLiteral("选择框1"), QRect(20, 264, 300, 22), page);
  move_by_table_->setText(QStringLiteral("工单移动按表"));
}

void SystemSettingsWindow::BuildOtherPage() {
  QWidget* page = AddPage(QStringLiteral("其它设置"));
  auto* reminders = Add<QPushButton>(QStringLiteral("按钮提醒设置"), QRect(500, 14, 110, 28), page);
  reminders->setText(QStringLiteral("提醒设置"));
  connect(reminders, &QPushButton::clicked, this, &SystemSettingsWindow::OpenReminderSettings);
  Add<QLabel>(QStringLiteral("标签日志清理"), QRect(20, 16, 70, 24), page)
      ->setText(QStringLiteral("日志保留"));
  log_keep_ = Add<QComboBox>(QStringLiteral("组合框日志清理"), QRect(90, 16, 120, 24), page);
  FillChoices(*log_keep_, kLogKeepChoices);
  auto* wage = Add<QGroupBox>(QStringLiteral("分组框工资日期"), QRect(20, 48, 590, 52), page);
  wage->setTitle(QStringLiteral("工资核算参照日期"));
  // The first three buttons follow the order of kWageDateCodes, and loading and storing pair them
  // by index. The last one stands for a date without a code and has to stay last.
  const char* dates[][2] = {{"接件日期单选框1", "接件日期"},
                            {"发件单选框4", "发件日期"},
                            {"审核单选框", "审核日期"},
                            {"完工单选框2", "完工日期"}};
  int left = 12;
  for (const auto& date : dates) {
    auto* radio = Add<QRadioButton>(QString::fromUtf8(date[0]), QRect(left, 22, 120, 22), wage);
    radio->setText(QString::fromUtf8(date[1]));
    wage_date_.push_back(radio);
    left += 140;
  }
  login_list_off_ = Add<QCheckBox>(QStringLiteral("选择框_员工登录"), QRect(20, 110, 280, 22), page);
  login_list_off_->setText(QStringLiteral("员工登录关闭下拉(直接输入工号)"));
  // Kept in sys.ini like the idle minutes below, not in the company settings.
  check_database_ = Add<QCheckBox>(QStringLiteral("检查数据库_选择框1"), QRect(320, 110, 280, 22), page);
  check_database_->setText(QStringLiteral("启动时是否检测数据库"));
  Add<QLabel>(QStringLiteral("标签锁定时间"), QRect(20, 142, 110, 24), page)
      ->setText(QStringLiteral("鼠标键盘无动作"));
  idle_minutes_ = Add<QLineEdit>(QStringLiteral("编辑框锁定时间"), QRect(130, 142, 60, 24), page);
  Add<QLabel>(QStringLiteral("标签锁定时间2"), QRect(196, 142, 60, 24), page)
      ->setText(QStringLiteral("分钟"));
  attendance_locked_ = Add<QCheckBox>(QStringLiteral("考勤_选择框"), QRect(320, 142, 280, 22), page);
  attendance_locked_->setText(QStringLiteral("考勤员工不可选择"));
  Add<QLabel>(QStringLiteral("标签工资结算日"), QRect(20, 176, 80, 24), page)
      ->setText(QStringLiteral("工资结算日"));
  wage_day_ = Add<QComboBox>(QStringLiteral("工资结算日_组合框"), QRect(100, 176, 70, 24), page);
  // The blank first entry lets the user take a chosen day back, which then means the whole month.
  // It also makes an entry's index equal to its day number.
  wage_day_->addItem(QString());
  for (int day = 1; day <= 27; ++day) wage_day_->addItem(QString::number(day));
  Add<QLabel>(QStringLiteral("标签工资结算日注"), QRect(180, 176, 260, 24), page)
      ->setText(QStringLiteral("如果未选择，就表示从1日到月底。"));
  Add<QLabel>(QStringLiteral("标签每页显示数"), QRect(20, 210, 80, 24), page)->setText(Q(kPageSizeCaption));
  page_size_ = Add<QLineEdit>(QStringLiteral("页显编辑框"), QRect(100, 210, 70, 24), page);
  // Lets eventFilter see the box lose focus, so a page size out of range is reported on leaving
  // the field and not just at the save.
  page_size_->installEventFilter(this);
  Add<QLabel>(QStringLiteral("标签字号"), QRect(320, 210, 70, 24), page)->setText(QStringLiteral("表格字号"));
  font_size_ = Add<QComboBox>(QStringLiteral("字号组合框"), QRect(390, 210, 70, 24), page);
  // Editable so that a stored size outside 10 to 16 can be shown and another one typed.
  font_size_->setEditable(true);
  for (int size = 10; size <= 16; ++size) font_size_->addItem(QString::number(size));
  Add<QLabel>(QStringLiteral("标签备份"), QRect(20, 246, 300, 24), page)
      ->setText(QStringLiteral("退出备份 的文件存放到以下目录："));
  backup_folder_ = Add<QLineEdit>(QStringLiteral("编辑框备份"), QRect(20, 274, 470, 24), page);
  auto* browse = Add<QPushButton>(QStringLiteral("按钮更改目录"), QRect(500, 272, 90, 28), page);
  browse->setText(QStringLiteral("更改目录"));
  connect(browse, &QPushButton::clicked, this, &SystemSettingsWindow::BrowseBackupFolder);
}

void SystemSettingsWindow::BuildCallPage() {
  QWidget* page = AddPage(QStringLiteral("来电短信"));
  caller_id_box_ = Add<QCheckBox>(QStringLiteral("起用来电盒选择框"), QRect(20, 20, 200, 22), page);
  caller_id_box_->setText(QStringLiteral("起用来电显示盒"));
  // The clicked signal comes from the user and not from setChecked, so filling the box in OnCreate
  // does not reach this handler and OnCreate sets the dependent controls itself.
  connect(caller_id_box_, &QCheckBox::clicked, this, &SystemSettingsWindow::OnCallerIdBoxClicked);
  Add<QLabel>(QStringLiteral("标签线路数"), QRect(40, 54, 70, 24), page)->setText(QStringLiteral("线路数："));
  line_count_ = Add<QComboBox>(QStringLiteral("组合框2"), QRect(110, 54, 100, 24), page);
  FillChoices(*line_count_, kLineCountChoices);
  Add<QLabel>(QStringLiteral("标签设备类型"), QRect(230, 54, 80, 24), page)
      ->setText(QStringLiteral("设备类型："));
  device_type_ = Add<QComboBox>(QStringLiteral("组合框1"), QRect(310, 54, 120, 24), page);
  FillChoices(*device_type_, kDeviceChoices);
  recording_ = Add<QCheckBox>(QStringLiteral("选择框启用录音"), QRect(40, 90, 250, 22), page);
  recording_->setText(QStringLiteral("摘机自动启动录音功能："));
  Add<QLabel>(QStringLiteral("标签录音路径"), QRect(40, 124, 140, 24), page)
      ->setText(QStringLiteral("录音文件存放位置："));
  recording_folder_ = Add<QLineEdit>(QStringLiteral("编辑框录音路径"), QRect(180, 124, 320, 24), page);
  browse_recording_ = Add<QPushButton>(QStringLiteral("按钮浏览1"), QRect(510, 122, 80, 28), page);
  browse_recording_->setText(QStringLiteral("浏览"));
  connect(browse_recording_, &QPushButton::clicked, this, &SystemSettingsWindow::BrowseRecordingFolder);
  small_call_window_ = Add<QCheckBox>(QStringLiteral("选择框小窗口"), QRect(40, 160, 250, 22), page);
  small_call_window_->setText(QStringLiteral("来电弹出小窗口"));
  sms_device_ = Add<QCheckBox>(QStringLiteral("选择框启动短信设备"), QRect(20, 210, 250, 22), page);
  sms_device_->setText(QStringLiteral("起用短信设备"));
}

void SystemSettingsWindow::BuildTermsPage() {
  QWidget* page = AddPage(QStringLiteral("服务条款"));
  service_terms_ = Add<QPlainTextEdit>(QStringLiteral("服务条款编辑框"), QRect(4, 4, 630, 380), page);
}

void SystemSettingsWindow::BuildSwitchPage() {
  QWidget* page = AddPage(QStringLiteral("详细设置"));
  // Filled by ShowSwitches; OnSave reads the switches back out of this grid, which makes it the
  // place where the ticks live while the window is open.
  switch_grid_ = Add<ui::Grid>(QStringLiteral("详细表格"), QRect(4, 4, 630, 350), page);
  Add<QLabel>(QStringLiteral("标签详细注"), QRect(4, 360, 630, 24), page)
      ->setText(QStringLiteral("此处更改会影响操作， 请谨慎设置。"));
}

void SystemSettingsWindow::OnCreate() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  page_list_->clear();
  // The captions come from the tabs, so the list and the pages have the same count and order.
  for (int i = 0; i < pages_->count(); ++i) page_list_->addItem(pages_->tabText(i));
  // Comes after the list is filled, since a row can be made current only once it exists. Text
  // without a page number falls back to the first page in SelectPage.
  SelectPage(static_cast<int>(LeadingInteger(WindowParam(kSystemSettingsPageParam))));
  // Has to run before ShowSettings: it reloads the session's settings, which ShowSettings then
  // puts into the controls. The other way round the controls would hold the older values, and a
  // save would take them for changes made here.
  ShowSwitches();
  ShowSettings();
  // Taken from the running session, which WriteWorkstation keeps in step with the key.
  idle_minutes_->setText(QString::number(session_.main_values.idle_lock_minutes));
  const WorkstationSettings station = controller_.ReadWorkstation();
  caller_id_box_->setChecked(station.caller_id_box);
  // A value that fits no choice, -1 from the search, shows the first entry. A stored line count of
  // "-1" thus appears as 1线, and a save then writes "1".
  device_type_->setCurrentIndex(std::max(0, FindComboItemByValue(kDeviceChoices, station.device_type)));
  line_count_->setCurrentIndex(std::max(0, FindComboItemByValue(kLineCountChoices, station.line_count)));
  recording_->setChecked(station.recording);
  recording_folder_->setText(Q(station.recording_folder));
  small_call_window_->setChecked(station.small_call_window);
  sms_device_->setChecked(station.sms_device);
  check_database_->setChecked(station.check_database);
  order_window_mode_->setChecked(station.order_window_mode);
  // Without the caller ID box its line, device and recording controls have no use;
  // OnCallerIdBoxClicked enables them again once the user ticks it.
  if (!station.caller_id_box) {
    for (QWidget* control :
         std::initializer_list<QWidget*>{line_count_, device_type_, recording_, recording_folder_})
      control->setEnabled(false);
  }
  kind_page_->Load();
  status_page_->Load(*settlement_state_);
  // Selected after the status page has loaded, as the text is looked up among the entries present
  // now. A stored name that matches no entry selects nothing.
  settlement_state_->setCurrentIndex(
      settlement_state_->findText(Q(session_.settings().GetSettlementOrderState())));
  QApplication::restoreOverrideCursor();
}

void SystemSettingsWindow::OnDestroy() {
  // Puts the parameter back, so a page asked for by another window counts for one opening and the
  // next one starts at the first page.
  SetWindowParam(kSystemSettingsPageParam, "0");
}

void SystemSettingsWindow::SelectPage(int page) {
  // A number outside the pages, as from an odd window parameter, opens the first page.
  if (page < 0 || page >= pages_->count()) page = 0;
  page_list_->setCurrentRow(page);
  // Set directly as well, because the list sends no signal when the row is already the current
  // one.
  pages_->setCurrentIndex(page);
}

void SystemSettingsWindow::ShowSwitches() {
  // Three columns: caption, tick and the switch code. The code column has width 0, so the user
  // does not see it, but OnSave needs it to tell which switch a row stands for.
  SetUpGrid(*switch_grid_, 22, 1, {380, 80, 0},
            {QStringLiteral("名称"), QStringLiteral("设置内容"), QString()}, {1, 3, 1});
  controller_.ReloadSettings();
  const std::vector<SwitchLine> lines = LoadSwitchLines(session_.settings());
  // One row more than there are switches, because row 0 holds the titles; the switches start at
  // row 1.
  switch_grid_->SetRowCount(1 + int(lines.size()));
  int row = 0;
  for (const SwitchLine& line : lines) {
    ++row;
    switch_grid_->SetText(row, 0, Q(line.caption));
    switch_grid_->SetChecked(row, 1, line.on);
    switch_grid_->SetText(row, 2, Q(line.code));
  }
  // The captions cannot be edited. They come from the layout, and OnSave passes them on as the
  // names used in refusals and in newly inserted rows.
  switch_grid_->SetReadOnly(ui::CellRange(0, 0, switch_grid_->RowCount() - 1, 0), true);
}

void SystemSettingsWindow::ShowSettings() {
  SystemSettings& settings = session_.settings();
  company_name_->setText(Q(settings.GetCompanyName()));
  address_->setText(Q(settings.GetAddress()));
  manager_->setText(Q(settings.GetManager()));
  company_kind_->setText(Q(settings.GetCompanyKind()));
  phone_->setText(Q(settings.GetPhone()));
  fax_->setText(Q(settings.GetFax()));
  // The stored number is the entry's index. With two entries, 0 and 1 select one, and a 2 selects
  // nothing instead of a wrong entry; the action below is treated alike with its three.
  duplicate_rule_->setCurrentIndex(
      settings.GetDuplicateOrderRule() < duplicate_rule_->count() ? settings.GetDuplicateOrderRule() : -1);
  duplicate_action_->setCurrentIndex(settings.GetDuplicateOrderAction() < duplicate_action_->count()
                                         ? settings.GetDuplicateOrderAction()
                                         : -1);
  customer_no_popup_->setChecked(settings.GetCustomerNameNoPopup());
  serial_days_->setText(Q(settings.GetSerialSearchDays()));
  follow_up_limit_->setText(Q(settings.GetFollowUpDeadline()));
  log_keep_->setCurrentIndex(FindComboItemByValue(kLogKeepChoices, settings.GetLogCleanupTime()));
  const std::string wage_date = settings.GetWageReferenceDate();
  // The stored code "2" selects index 1, 发件日期. An empty or unknown code leaves the last button
  // chosen, so one of the four is checked in every case.
  std::size_t chosen = wage_date_.size() - 1;  // 完工日期 for any other code
  for (std::size_t i = 0; i < std::size(kWageDateCodes); ++i) {
    if (wage_date == kWageDateCodes[i]) chosen = i;
  }
  wage_date_[chosen]->setChecked(true);
  login_list_off_->setChecked(settings.GetLoginListOff());
  wage_day_->setCurrentIndex(wage_day_->findText(Q(settings.GetWageSettlementDay())));
  attendance_locked_->setChecked(settings.GetAttendanceStaffLocked());
  page_size_->setText(Q(settings.GetPageSize()));
  backup_folder_->setText(Q(settings.GetBackupFolder()));
  // Sets the text and not an index, so a size missing from the list still appears. StoreSettings
  // reads the current text for the same reason.
  font_size_->setEditText(Q(settings.GetFontSize()));
  service_terms_->setPlainText(Q(settings.GetServiceTerms()));
}

// Writes into the session's own settings while the controller's shown copy stays as loaded; the
// difference between the two is what Save treats as changed here. It therefore has to run before
// Save and must not touch a setting that has no control on these pages.
void SystemSettingsWindow::StoreSettings() {
  SystemSettings& settings = session_.settings();
  settings.SetCompanyName(S(company_name_->text()));
  settings.SetAddress(S(address_->text()));
  settings.SetManager(S(manager_->text()));
  settings.SetPhone(S(phone_->text()));
  settings.SetFax(S(fax_->text()));
  settings.SetCompanyKind(S(company_kind_->text()));
  settings.SetBackupFolder(S(backup_folder_->text()));
  settings.SetServiceTerms(S(service_terms_->toPlainText()));
  settings.SetSerialSearchDays(S(serial_days_->text()));
  settings.SetFollowUpDeadline(S(follow_up_limit_->text()));
  settings.SetLoginListOff(login_list_off_->isChecked());
  settings.SetCustomerNameNoPopup(customer_no_popup_->isChecked());
  settings.SetPageSize("45");
  settings.SetFontSize(S(font_size_->currentText()));
  // With no entry selected the setting becomes empty.
  settings.SetSettlementOrderState(
      settlement_state_->currentIndex() < 0 ? "" : S(settlement_state_->currentText()));
  // Stays empty when 完工日期 is checked, since the loop covers just the three buttons that have a
  // code.
  std::string wage_date;
  for (std::size_t i = 0; i < std::size(kWageDateCodes); ++i) {
    if (wage_date_[i]->isChecked()) wage_date = kWageDateCodes[i];
  }
  settings.SetWageReferenceDate(wage_date);
  settings.SetAttendanceStaffLocked(attendance_locked_->isChecked());
  settings.SetWageSettlementDay(wage_day_->currentIndex() < 0 ? "" : S(wage_day_->currentText()));
  // "-1" stands for no selection. As it equals no choice value, the next opening shows the box
  // unselected again.
  settings.SetLogCleanupTime(
      log_keep_->currentIndex() < 0 ? "-1" : std::to_string(log_keep_->currentData().toInt()));
  // The index itself is stored, -1 when nothing is selected.
  settings.SetDuplicateOrderRule(duplicate_rule_->currentIndex());
  settings.SetDuplicateOrderAction(duplicate_action_->currentIndex());
}

bool SystemSettingsWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == page_size_ && event->type() == QEvent::FocusOut) CheckPageSize();
  // The event is passed on in either case, so the box still does its own work on losing focus.
  return ui::Window::eventFilter(watched, event);
}

void SystemSettingsWindow::CheckPageSize() {
  // Showing the message and giving the focus back can make the box lose focus again while this
  // call is still running. Without the flag the same message could be raised a second time from
  // inside the first.
  if (checking_page_size_) return;
  const std::string message = PageSizeMessage(S(page_size_->text()));
  if (message.empty()) return;
  checking_page_size_ = true;
  ShowMessageBox(Q(message));
  page_size_->setFocus();
  checking_page_size_ = false;
}

void SystemSettingsWindow::BrowseBackupFolder() {
  // A dialog left without a choice returns nothing, and the typed path stays.
  if (const auto folder = ui::FolderDialog(QStringLiteral("选择备份路径"), backup_folder_->text(), this))
    backup_folder_->setText(*folder);
}

void SystemSettingsWindow::BrowseRecordingFolder() {
  if (const auto folder =
          ui::FolderDialog(QStringLiteral("选择录音文件存放路径"), recording_folder_->text(), this))
    recording_folder_->setText(*folder);
}

void SystemSettingsWindow::OnCallerIdBoxClicked() {
  const bool on = caller_id_box_->isChecked();
  // The values stay in the disabled controls. OnSave reads them regardless, so turning the caller
  // ID box off does not erase the line count or the recording folder.
  for (QWidget* control : std::initializer_list<QWidget*>{line_count_, device_type_, recording_,
                                                          recording_folder_, browse_recording_})
    control->setEnabled(on);
}

void SystemSettingsWindow::OpenReminderSettings() {
  // Through the router, on the notices' page, as the notice window's own settings button opens it.
  SetWindowParam(kReminderSettingsPageParam, "1");
  (void)OpenMenuWindow("设置");
}

// Returns whether the save may go on. "No" goes on without creating the folder, and the typed path
// is kept; "Yes" goes on only if the folder could be created. Cancelling stops the save, and so
// does a failed creation, which also opens the page with the path so that the user can correct it.
bool SystemSettingsWindow::EnsureFolder(const QString& folder, std::string_view question,
                                        std::string_view failure, int page) {
  const int answer = ShowMessageBox(Q(question), ui::kButtonsYesNoCancel | ui::kIconQuestion);
  if (answer == ui::kAnswerNo) return true;
  if (answer != ui::kAnswerYes) return false;
  if (CreateDirectoryPath(S(folder))) return true;
  ShowMessageBox(Q(failure));
  SelectPage(page);
  return false;
}

void SystemSettingsWindow::OnSave() {
  // Checked before anything is read or written; without the right the window stays open and
  // unchanged.
  if (!MayDo(Action::kEditSettings)) return;
  // The typed numbers first: a refused one leaves everything as stored, this workstation's keys too.
  for (const std::string& refusal :
       {PageSizeMessage(S(page_size_->text())), IdleMinutesMessage(S(idle_minutes_->text()))}) {
    if (refusal.empty()) continue;
    // One message at a time: the page size is reported before the idle minutes, and the second
    // shows up at the next attempt.
    ShowMessageBox(Q(refusal));
    return;
  }
  // A path that cannot be examined counts as no folder and leads to the question, instead of
  // throwing out of the handler.
  std::error_code ignored;
  const QString backup = backup_folder_->text().trimmed();
  // The conditions run from left to right: the question comes last and is asked just for a named
  // folder that is missing, on the database server's machine. On another workstation the backup
  // path may well not exist and is stored without asking.
  if (!backup.isEmpty() && !std::filesystem::is_directory(S(backup), ignored) &&
      controller_.OnServerMachine() &&
      !EnsureFolder(backup, kCreateBackupFolderQuestion, kBackupFolderFailedText, kOtherPage))
    return;
  // Asked on whichever workstation this is, as recordings are kept on the machine that takes the
  // calls.
  const QString recordings = recording_folder_->text().trimmed();
  if (!recordings.isEmpty() && !std::filesystem::is_directory(S(recordings), ignored) &&
      !EnsureFolder(recordings, kCreateRecordingFolderQuestion, kRecordingFolderFailedText, kCallPage))
    return;
  // Shown after the questions, so that it does not run while the user is still deciding.
  ShowBusyIndicator();
  WorkstationSettings station;
  station.caller_id_box = caller_id_box_->isChecked();
  // The value behind the entry and not its index: 4线 is index 2 and is written as "4".
  station.line_count =
      line_count_->currentIndex() < 0 ? "-1" : std::to_string(line_count_->currentData().toInt());
  station.recording = recording_->isChecked();
  station.recording_folder = S(recording_folder_->text());
  station.small_call_window = small_call_window_->isChecked();
  station.sms_device = sms_device_->isChecked();
  station.move_by_table = move_by_table_->isChecked();
  station.check_database = check_database_->isChecked();
  station.idle_minutes = S(idle_minutes_->text());
  station.order_window_mode = order_window_mode_->isChecked();
  // sys.ini is not part of the database batch, so these keys stand whatever Save returns.
  controller_.WriteWorkstation(station);
  StoreSettings();
  std::vector<std::string> statements;
  // Both pages append to the same list, the statuses first; Save puts the whole list behind the
  // statement that stores the settings text.
  status_page_->BuildStatements(statements);
  kind_page_->BuildStatements(statements);
  std::vector<SwitchLine> switches;
  // Starts at 1 to pass over the title row. The braces fill SwitchLine in its member order:
  // caption, code, on.
  for (int row = 1; row < switch_grid_->RowCount(); ++row)
    switches.push_back(
        {S(switch_grid_->Text(row, 0)), S(switch_grid_->Text(row, 2)), switch_grid_->IsChecked(row, 1)});
  const std::string error = controller_.Save(statements, switches);
  if (error.empty()) {
    // The grids show what is stored, another desk's rows included, and a further save compares with that.
    kind_page_->Load();
    status_page_->Load(*settlement_state_);
  }
  // Taken down before either message box opens, so the user does not face a busy sign while an
  // answer is awaited.
  HideBusyIndicator();
  if (!error.empty()) {
    ShowMessageBox(Q(error));
    // The window stays open with the entries as typed, so the user can read the refusal and try
    // again or cancel.
    return;
  }
  ShowMessageBox(Q(kSettingsSavedText));
  Close();
}

}  // namespace vz
