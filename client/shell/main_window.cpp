/*
 * Builds the borderless main window, routes its menus and tabs to modules and windows, and ends it
 * in an orderly way. The constructor makes widgets, menus and connections; OnCreate then loads the
 * session's values, fills the toolbar, starts the clock and registers for pushes, and OnDestroy
 * takes the registrations back. OnResize places the parts by hand, and the toolbar calls it too
 * after a rebuild. Closing goes through OnCanClose and the exit window, while LogOut and
 * ExitSystem ask a question of their own and EndWork asks nothing.
 */
#include "client/shell/main_window.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QFrame>
#include <QIcon>
#include <QLinearGradient>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QWindow>

#include "client/shell/busy_indicator.h"
#include "client/shell/date_texts.h"
#include "client/shell/desk_session.h"
#include "client/shell/main_toolbar.h"
#include "client/shell/exit_window.h"
#include "client/shell/lock_window.h"
#include "client/shell/main_window_slot.h"
#include "client/shell/message_window.h"
#include "client/shell/notice_window.h"
#include "client/shell/permission.h"
#include "client/shell/startup_window.h"
#include "client/shell/tab_bar.h"
#include "platform/ui/after_handler.h"
#include "platform/ui/bars.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/input_idle.h"

namespace vz {

namespace {

const QColor kBarColor(45, 83, 130);
constexpr int kTopBarHeight = 32;
constexpr int kTabStripHeight = 28;
constexpr int kStatusHeight = 24;
// A borderless window has no system frame, so a margin of this many pixels serves as the handle
// for resizing.
constexpr int kEdge = 5;
// Tab 11 "来电" of the navigation strip: the caller-ID box's state.
constexpr int kCallerIdTab = 11;
// The module of the incoming-call window "来电显示".
constexpr std::string_view kIncomingCallModule = "tel";

// The top navigation bar: the product name, an unused tab, the nine menus, the caller-ID menu, the
// new-build notice and the two order tabs.
constexpr const char* kTopTabs[] = {"Vidazuro",   "",       " 系统管理 ", " 维修安装 ", " 备件业务 ",
                                    " 财务管理 ", " 员工 ", " 统计查询 ", " 基础数据 ", " 辅助功能 ",
                                    " 帮助 ",     "来电",   "短信",       "接单提醒",   "微信接单"};
// Runs parallel to kTopTabs: entry i is the menu that drops from tab i, and "" means that the tab
// has none. The text must equal a menu title in kMenuItems exactly, trailing blanks included as in
// "&H 帮助   ", because the click handler uses the menu it finds without testing for null.
constexpr const char* kTabMenus[] = {"",
                                     "",
                                     "&F 系统管理 ",
                                     "&I 维修安装",
                                     "&C 备件业务",
                                     "&B 财务管理",
                                     "&S 员工",
                                     "&T 统计查询",
                                     "&D 基础数据",
                                     "&T 辅助功能",
                                     "&H 帮助   ",
                                     "来电",
                                     "",
                                     "",
                                     ""};

// What a menu item does when chosen. kModule goes by the item's code but kWindow by its caption,
// so changing the caption of a kWindow item also changes which window is asked for. kNothing
// serves as a plain text line or a placeholder.
enum class Act { kModule, kWindow, kBackup, kLogOut, kExit, kNothing };

struct MenuItem {
  const char* menu;
  const char* submenu;  // "" for an item of the menu itself
  const char* caption;
  Act act;
  const char* code;  // the module code of kModule
  bool hidden;
};

// The main menus in order; hidden items are never shown (their windows stay reachable by code).
constexpr MenuItem kMenuItems[] = {
    {"&F 系统管理 ", "", "修改密码", Act::kWindow, "", false},
    {"&F 系统管理 ", "", "系统设置", Act::kModule, "1121", false},
    {"&F 系统管理 ", "", "数据导入(EXCEL)", Act::kModule, "1141", false},
    {"&F 系统管理 ", "", "系统数据备份", Act::kBackup, "1101", false},
    {"&F 系统管理 ", "", "系统数据恢复", Act::kWindow, "", false},
    {"&F 系统管理 ", "系统", "系统重建", Act::kModule, "1131", false},
    {"&F 系统管理 ", "系统", "系统升级", Act::kWindow, "", false},
    {"&F 系统管理 ", "", "日志查询清理", Act::kModule, "1171", false},
    {"&F 系统管理 ", "", "注销/登录", Act::kLogOut, "", true},
    {"&F 系统管理 ", "", "退出系统", Act::kExit, "", false},
    {"&I 维修安装", "", "维修录单", Act::kModule, "913101", false},
    {"&I 维修安装", "", "维修检测", Act::kModule, "2111", false},
    {"&I 维修安装", "", "安装录单", Act::kModule, "913110", false},
    {"&I 维修安装", "", "安装管理", Act::kModule, "2112", false},
    {"&I 维修安装", "", "销售需安装", Act::kModule, "2182", false},
    {"&I 维修安装", "", "厂家结算", Act::kModule, "913801", true},
    {"&I 维修安装", "", "客户回访", Act::kModule, "2131", false},
    {"&I 维修安装", "", "客户投诉", Act::kModule, "2141", false},
    {"&I 维修安装", "", "多次维修", Act::kModule, "2151", true},
    {"&I 维修安装", "", "返修投诉处理", Act::kModule, "2181", false},
    {"&C 备件业务", "", "申请入库单", Act::kModule, "9131401", false},
    {"&C 备件业务", "", "新件返回", Act::kNothing, "", true},
    {"&C 备件业务", "", "旧件还厂单", Act::kModule, "9132701", false},
    {"&C 备件业务", "", "员工借出单", Act::kModule, "9131501", false},
    {"&C 备件业务", "", "员工还件单", Act::kModule, "9131601", false},
    {"&C 备件业务", "", "完工材料备件确认", Act::kNothing, "", true},
    {"&C 备件业务", "", "进货单", Act::kModule, "913201", false},
    {"&C 备件业务", "", "进货退货单", Act::kModule, "9133301", false},
    {"&C 备件业务", "", "销售单", Act::kModule, "913301", false},
    {"&C 备件业务", "", "销售退货单", Act::kModule, "9133401", false},
    {"&C 备件业务", "", "缺件申请单", Act::kModule, "-120", false},
    {"&C 备件业务", "", "缺件管理", Act::kModule, "-110", false},
    {"&C 备件业务", "", "货运信息管理", Act::kModule, "4232", false},
    {"&C 备件业务", "", "其它单据", Act::kNothing, "", true},
    {"&C 备件业务", "", "配件状态管理", Act::kWindow, "", true},
    {"&B 财务管理", "", "应付款单", Act::kModule, "913501", false},
    {"&B 财务管理", "", "应收款单", Act::kModule, "913401", false},
    {"&B 财务管理", "", "应收应付管理", Act::kModule, "4131", false},
    {"&B 财务管理", "", "日常收入单", Act::kModule, "913701", false},
    {"&B 财务管理", "", "日常支出单", Act::kModule, "9132101", false},
    {"&B 财务管理", "", "日常费用管理", Act::kModule, "4161", false},
    {"&S 员工", "", "员工打卡", Act::kModule, "3101", false},
    {"&S 员工", "", "员工考勤表", Act::kModule, "3111", false},
    {"&S 员工", "", "工作量考评", Act::kNothing, "", true},
    {"&S 员工", "", "满意率考评", Act::kNothing, "", true},
    {"&S 员工", "", "投拆与多次维修考评", Act::kNothing, "", true},
    {"&S 员工", "", "员工工资结算", Act::kModule, "4101", false},
    {"&S 员工", "", "员工工资统计", Act::kModule, "4151", false},
    {"&S 员工", "", "员工奖惩管理", Act::kModule, "4102", false},
    {"&S 员工", "", "提成方案设置", Act::kModule, "1151", false},
    {"&T 统计查询", "", "单据查询", Act::kModule, "8991", false},
    {"&T 统计查询", "", "帐面库存", Act::kModule, "3141", false},
    {"&T 统计查询", "", "员工库存", Act::kModule, "4231", false},
    {"&T 统计查询", "", "货品往来汇总表", Act::kModule, "4111", false},
    {"&T 统计查询", "", "货品往来明细表", Act::kModule, "4112", false},
    {"&T 统计查询", "维修统计分析", "分类统计分析", Act::kModule, "4113", false},
    {"&T 统计查询", "维修统计分析", "维修工单统计", Act::kModule, "4114", false},
    {"&T 统计查询", "维修统计分析", "工单状态统计", Act::kModule, "4115", false},
    {"&T 统计查询", "维修统计分析", "维修员业务统计", Act::kModule, "4116", false},
    {"&T 统计查询", "维修统计分析", "维修服务项目统计", Act::kModule, "4126", false},
    {"&T 统计查询", "维修统计分析", "维修材料与备件汇总", Act::kWindow, "", false},
    {"&T 统计查询", "维修统计分析", "回访满意度统计", Act::kModule, "4127", false},
    {"&T 统计查询", "维修统计分析", "维修收款对帐表", Act::kModule, "4128", false},
    {"&T 统计查询", "维修统计分析", "信息员考核", Act::kModule, "4129", false},
    {"&T 统计查询", "维修统计分析", "维修员考核", Act::kModule, "4130", false},
    {"&T 统计查询", "维修统计分析", "维修员提成输入", Act::kWindow, "", true},
    {"&T 统计查询", "进货单统计", "进货汇总表", Act::kModule, "4117", false},
    {"&T 统计查询", "进货单统计", "进货明细表", Act::kModule, "4118", false},
    {"&T 统计查询", "销售单统计", "销售汇总表", Act::kModule, "4119", false},
    {"&T 统计查询", "销售单统计", "销售明细表", Act::kModule, "4120", false},
    {"&T 统计查询", "旧件统计", "旧件汇总表", Act::kModule, "4122", false},
    {"&T 统计查询", "旧件统计", "旧件明细表", Act::kModule, "4123", false},
    {"&T 统计查询", "财务统计", "收付帐统计报表", Act::kModule, "4124", false},
    {"&T 统计查询", "财务统计", "收付帐明细报表", Act::kModule, "4125", false},
    {"&T 统计查询", "财务统计", "经营情况报表", Act::kModule, "4121", false},
    {"&T 统计查询", "往来查询", "单位往来对帐", Act::kModule, "-100", false},
    {"&T 统计查询", "", "盘  点", Act::kModule, "4181", false},
    {"&D 基础数据", "", "品牌", Act::kModule, "5222", false},
    {"&D 基础数据", "", "类别", Act::kModule, "5131", false},
    {"&D 基础数据", "", "型号", Act::kModule, "5161", false},
    {"&D 基础数据", "", "操作员权限", Act::kModule, "5111", false},
    {"&D 基础数据", "", "厂商信息", Act::kModule, "5182", false},
    {"&D 基础数据", "", "单位信息", Act::kModule, "5181", false},
    {"&D 基础数据", "", "员工信息", Act::kModule, "5101", false},
    {"&D 基础数据", "", "货品物料", Act::kModule, "5171", false},
    {"&D 基础数据", "", "仓库信息", Act::kModule, "5141", false},
    {"&D 基础数据", "", "会计科目", Act::kModule, "5211", true},
    {"&D 基础数据", "", "银行帐户", Act::kModule, "5191", false},
    {"&D 基础数据", "", "安装维修项目", Act::kModule, "5151", false},
    {"&D 基础数据", "", "服务项目", Act::kModule, "5153", false},
    {"&D 基础数据", "", "回访要点信息", Act::kModule, "5152", false},
    {"&D 基础数据", "", "收支类别设置", Act::kModule, "5221", false},
    {"&D 基础数据", "", "门店信息", Act::kModule, "5201", false},
    {"&D 基础数据", "", "数据字典", Act::kModule, "5121", false},
    {"&D 基础数据", "", "超期信息", Act::kWindow, "", false},
    {"&D 基础数据", "", "期初设置", Act::kModule, "5224", false},
    {"&T 辅助功能", "", "来电显示", Act::kModule, "tel", false},
    {"&T 辅助功能", "", "来电管理", Act::kModule, "telsearch", false},
    {"&T 辅助功能", "", "短信收发", Act::kModule, "7002", false},
    {"&T 辅助功能", "", "短信管理", Act::kModule, "smssearch", false},
    {"&T 辅助功能", "", "消息管理", Act::kWindow, "", false},
    {"&T 辅助功能", "", "维修资料管理", Act::kWindow, "", false},
    {"&H 帮助   ", "", "联机帮助", Act::kModule, "help", false},
    {"&H 帮助   ", "", "访问网站", Act::kModule, "website", false},
    {"&H 帮助   ", "", "关于本系统...", Act::kModule, "about", false},
    {"来电", "", "未启用来电显示", Act::kNothing, "", false},
    {"短信", "", "未启用短信", Act::kNothing, "", false},
};

// A dot of the given colour with a white ring: the order tabs' pictures and the link state.
QIcon Dot(const QColor& fill, bool ring) {
  // The circle runs from 1.5 to 12.5, which leaves room for its outline inside the 14 pixels.
  QPixmap picture(14, 14);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(ring ? QPen(QColor(Qt::white), 1.5) : QPen(fill.darker(130), 1));
  painter.setBrush(fill);
  painter.drawEllipse(QRectF(1.5, 1.5, 11, 11));
  // Painting has to end before the pixmap is handed on as an icon.
  painter.end();
  return QIcon(picture);
}

QString CaptionButtonStyle() {
  return QStringLiteral(
             "QPushButton{color:white;background:%1;border:none;font-size:15px;}"
             "QPushButton:hover{background:%2;}")
      .arg(kBarColor.name(), kBarColor.lighter(130).name());
}

}  // namespace

// Only makes and connects things; values from the session are filled in by OnCreate. The order
// matters in places: the toolbar comes after the link and the balloon it adopts, and the window
// registers itself at the very end.
MainWindow::MainWindow(DeskSession& session)
    : session_(session),
      controller_(session),
      watch_(session, *this, &ui::MillisecondsSinceInput),
      doubt_overlay_(session.data_client()) {
  setWindowTitle(QString::fromUtf8(kMainWindowCaption));
  SetBorderless(true);
  // Without tracking, move events arrive only while a mouse button is held, and the resize cursors
  // would not appear on hovering.
  setMouseTracking(true);
  resize(1100, 720);
  top_bar_ = Add<QTabBar>(QStringLiteral("高级选择夹导航上"));
  top_bar_->setDrawBase(false);
  top_bar_->setExpanding(false);
  top_bar_->setStyleSheet(
      QStringLiteral("QTabBar{background:%1;}"
                     "QTabBar::tab{color:white;background:%1;padding:6px 10px;border:none;}"
                     "QTabBar::tab:hover{background:%2;}"
                     "QTabBar::tab:first{font-weight:bold;font-size:15px;}")
          .arg(kBarColor.name(), kBarColor.lighter(130).name()));
  for (const char* caption : kTopTabs) top_bar_->addTab(QString::fromUtf8(caption));
  // Tab 1 is hidden rather than left out, because the handlers address the tabs behind it by fixed
  // numbers such as 11 to 14.
  top_bar_->setTabVisible(1, false);
  tab_strip_ = Add<ui::Canvas>(QStringLiteral("画板选项卡"));
  content_ = Add<QWidget>(QStringLiteral("高级选择夹导航"));
  background_ = Add<ui::PictureBox>(QStringLiteral("图片框1"), QRect(), content_);
  background_->SetStretch(true);
  minimise_button_ = Add<QPushButton>(QStringLiteral("超级按钮最小化"));
  maximise_button_ = Add<QPushButton>(QStringLiteral("超级按钮最大化"));
  close_button_ = Add<QPushButton>(QStringLiteral("超级按钮关闭"));
  minimise_button_->setText(QStringLiteral("—"));
  maximise_button_->setText(QStringLiteral("□"));
  maximise_button_->setToolTip(QStringLiteral("最大化"));
  close_button_->setText(QStringLiteral("×"));
  for (QPushButton* button : {minimise_button_, maximise_button_, close_button_}) {
    button->setStyleSheet(CaptionButtonStyle());
    button->setFocusPolicy(Qt::NoFocus);
  }
  status_ = Add<ui::StatusBar>(QStringLiteral("状态条1"));
  // The banner with the product name stands in status panel 2, which is made as wide as the banner so
  // that it covers neither the operator nor the link state.
  banner_ = Add<QFrame>(QStringLiteral("公告外形框"));
  banner_->setFrameShape(QFrame::StyledPanel);
  banner_button_ = Add<QPushButton>(QStringLiteral("超级按钮消息"), QRect(), banner_);
  banner_button_->setText(QString::fromUtf8(kMainWindowCaption));
  banner_button_->setFlat(true);
  banner_button_->setFocusPolicy(Qt::NoFocus);
  connect(banner_button_, &QPushButton::clicked, this, &MainWindow::OnBannerClicked);
  const int banner_width = banner_button_->fontMetrics().horizontalAdvance(banner_button_->text()) + 24;
  // The panels by index: 0 the time, 1 the operator, 2 the banner, 3 the link state and 4 the
  // server. OnResize adds the widths of panels 0 and 1 to find the banner's place.
  status_->SetPanels({130, 260, banner_width, -1, 240});
  progress_ = Add<QProgressBar>(QStringLiteral("进度条1"));
  progress_->hide();
  clock_ = Add<ui::Timer>(QStringLiteral("消息提示时钟"));
  caller_id_clock_ = Add<ui::Timer>(QStringLiteral("时钟短信来电"));
  web_link_ = Add<ui::HyperlinkBox>(QStringLiteral("超级链接框1"));
  web_link_->hide();
  balloon_ = Add<ui::BalloonTip>(QStringLiteral("气球提示框1"));
  // MainToolbar looks for "超级链接框1" and "气球提示框1" by name, so both must exist by now; otherwise it
  // would add its own. From here on web_link_ and balloon_ are shared with the toolbar.
  toolbar_ = new MainToolbar(*this, [this] { OnResize(); });
  BuildMenus();

  // The bar is also the handle by which the window is dragged.
  ui::OnEvent(top_bar_, QEvent::MouseButtonPress, [this](QEvent* event) {
    // tabAt gives -1 beside the tabs and 0 on the product name, so both of these drag the window
    // while the real tabs keep their clicks. The window handle is null until the native window
    // exists, and a maximised window stays where it is.
    auto* press = static_cast<QMouseEvent*>(event);
    if (press->button() == Qt::LeftButton && !maximised_ && windowHandle() &&
        top_bar_->tabAt(press->position().toPoint()) <= 0)
      windowHandle()->startSystemMove();
    return false;
  });
  connect(top_bar_, &QTabBar::tabBarClicked, this, &MainWindow::OnTopBarTabClicked);
  connect(clock_, &ui::Timer::Tick, this, &MainWindow::OnStatusClock);
  connect(caller_id_clock_, &ui::Timer::Tick, this, [] {
    // The caller-ID routines are optional callbacks, so this one, like the others in this file, is
    // tested before the call.
    if (CallerIdRoutines().poll) CallerIdRoutines().poll();
  });
  connect(minimise_button_, &QPushButton::clicked, this, &QWidget::showMinimized);
  connect(maximise_button_, &QPushButton::clicked, this, &MainWindow::ToggleMaximised);
  connect(close_button_, &QPushButton::clicked, this, [this] { Close(); });
  connect(tab_strip_, &ui::Canvas::MouseMoved, this,
          [](const QPoint& p) { GetTabBar().HitTest(p.x(), p.y()); });
  connect(tab_strip_, &ui::Canvas::MousePressed, this, [](const QPoint& p, Qt::MouseButton button) {
    if (button == Qt::LeftButton) GetTabBar().Click(p.x(), p.y());
  });
  connect(tab_strip_, &ui::Canvas::MouseLeft, this, [] { GetTabBar().Leave(); });
  // Registered last, since from here on other code can reach this window and needs its widgets and
  // menus in place.
  SetCurrentMainWindow(this);
  SetModuleHost(this);
}

// Clears the host only while it is still this window, so one registered later by another window
// survives. OnDestroy does the same; this covers a window deleted without it.
MainWindow::~MainWindow() {
  if (CurrentModuleHost() == this) SetModuleHost(nullptr);
}

// Creates a menu when its title first appears in the table and a submenu when its name first
// appears under that title, so a submenu stands where its first item does. Later items with the
// same texts join the existing one, even when other items lie between them.
void MainWindow::BuildMenus() {
  std::map<QString, QMenu*> submenus;
  for (const MenuItem& item : kMenuItems) {
    const QString title = QString::fromUtf8(item.menu);
    // A reference into the map: assigning the new QMenu below also stores it under its title. The
    // submenu pointer works the same way.
    QMenu*& menu = menus_[title];
    if (!menu) {
      menu = new QMenu(title, this);
      menu->setObjectName(title);
    }
    QMenu* target = menu;
    if (*item.submenu) {
      // The key joins title and submenu name, so equal submenu names under two menus would stay
      // apart.
      QMenu*& sub = submenus[title + QLatin1Char('/') + QString::fromUtf8(item.submenu)];
      if (!sub) sub = menu->addMenu(QString::fromUtf8(item.submenu));
      target = sub;
    }
    QAction* action = target->addAction(QString::fromUtf8(item.caption));
    // Hidden items are still created, so code that walks a menu's actions meets them too and has
    // to ask for visibility.
    action->setVisible(!item.hidden);
    const std::string code = item.code;
    const std::string caption = item.caption;
    const Act act = item.act;
    // Code and caption are captured as copies, as the handler runs long after the loop has ended.
    connect(action, &QAction::triggered, this, [this, act, code, caption] {
      switch (act) {
        case Act::kModule:
          OpenModule(code);
          break;
        case Act::kWindow:
          OpenMenuWindow(caption);
          break;
        case Act::kBackup:
          // The backup command checks its right itself and says nothing when it is missing.
          if (CheckPermission(code)) OpenEntry(*FindModule(code));
          break;
        case Act::kLogOut:
          LogOut();
          break;
        case Act::kExit:
          ExitSystem();
          break;
        case Act::kNothing:
          break;
      }
    });
  }
}

// Gives null for a title that is not in kMenuItems. Callers in this file use the result at once,
// so the titles they pass must match that table exactly.
QMenu* MainWindow::Menu(const QString& title) const {
  const auto found = menus_.find(title);
  return found == menus_.end() ? nullptr : found->second;
}

// Runs the start-up steps in an order that matters: the session's values are loaded before the
// steps that read them, and the toolbar is built before the window is enlarged.
void MainWindow::OnCreate() {
  GetTabBar().Attach(tab_strip_, content_);
  // Kept in the session, from where CheckRemoteConfiguration takes the published configuration
  // text further down.
  session_.main_values = controller_.LoadValues();
  const MainWindowValues& values = session_.main_values;
  // A picture "bjtp.jpg" in the program folder replaces the built-in background. If the file is
  // missing or cannot be loaded, the gradient is painted instead.
  const QString picture = QString::fromStdString((session_.program_folder() / "bjtp.jpg").string());
  if (!QFile::exists(picture) || !background_->LoadFile(picture)) {
    // The built-in background: a quiet gradient with the product name.
    QImage built_in(1000, 701, QImage::Format_RGB32);
    QPainter painter(&built_in);
    QLinearGradient gradient(0, 0, 0, 701);
    gradient.setColorAt(0, QColor(236, 241, 247));
    gradient.setColorAt(1, QColor(206, 218, 232));
    painter.fillRect(built_in.rect(), gradient);
    painter.setPen(QColor(160, 175, 195));
    QFont font = painter.font();
    font.setPointSize(48);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(built_in.rect(), Qt::AlignCenter, QStringLiteral("Vidazuro"));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The picture box takes its picture as file bytes, so the painted image is encoded as PNG in
    // memory first.
    built_in.save(&buffer, "PNG");
    background_->SetPictureBytes(bytes);
  }
  if (!values.local_ip_address.empty()) {
    // Backup and restore are offered only on the server machine. BackupOffered reads the
    // visibility set here, so this also decides whether the exit window offers a backup. Without a
    // known local address both items stay visible, as built.
    const bool on_server = controller_.OnServerMachine(values.local_ip_address);
    for (QAction* action : Menu(QStringLiteral("&F 系统管理 "))->actions())
      if (action->text() == QStringLiteral("系统数据备份") ||
          action->text() == QStringLiteral("系统数据恢复"))
        action->setVisible(on_server);
  }
  controller_.CreateWorkingFolders();
  top_bar_->setTabVisible(13, controller_.ShowsOrderTab());
  top_bar_->setTabVisible(14, controller_.ShowsWechatTab());
  // Build ends by calling OnResize through the callback given in the constructor, so the whole
  // window is laid out here for the first time with its buttons.
  toolbar_->Build();
  SetTabPicture(kStoreDispatchTab, kNormalTabPicture);
  SetTabPicture(kWeChatOrdersTab, kNormalTabPicture);
  SetTabNumber(kWeChatOrdersTab, 0);
  session_.SetPushTargets(this);
  ui::WatchInput();
  status_->SetPanelText(1, QString::fromStdString(controller_.OperatorText()));
  CheckRemoteConfiguration();
  status_->SetPanelText(4, QString::fromStdString(controller_.ServerText()));
  // Called once directly, so that the time stands in the status bar before the first tick.
  OnStatusClock();
  clock_->SetPeriod(100);
  // Called from the normal state, this fills the screen and keeps the geometry so far for the way
  // back.
  ToggleMaximised();
  if (CallerIdRoutines().start) CallerIdRoutines().start(*this);
  // Parked below the screen until notices arrive; it ends with this window.
  (new NoticeWindow(session_.notice_texts()))->Show(this);
  // Hidden until the first incoming call: the push handler hands calls only to an existing window.
  if (const ModuleEntry* calls = FindModule(kIncomingCallModule))
    incoming_calls_ = LoadOwnedEntryHidden(*calls);
}

// Tab 12 starts out as "短信" and serves here as the notice of a newer build. It is hidden first and
// comes back, with a new caption, only if the configuration text announces one; a click on it then
// opens "系统升级".
void MainWindow::CheckRemoteConfiguration() {
  top_bar_->setTabVisible(12, false);
  if (NewerBuildPublished(session_.main_values.remote_config_text)) {
    top_bar_->setTabText(12, QStringLiteral("系统有新版本"));
    top_bar_->setTabVisible(12, true);
  }
}

void MainWindow::OnStatusClock() {
  // While the busy indicator is up a tick does nothing: the time stands still and the watch is not
  // advanced.
  if (BusyIndicatorWindow()) return;
  status_->SetPanelText(0, QString::fromStdString(FormatDateText(GetCurrentDateTime(), 2)));
  watch_.Tick();
}

// Tabs 12 to 14 open their window directly; the others drop the menu named at the same index of
// kTabMenus. A click beside the tabs gives -1 and does nothing, and so do tabs 0 and 1, whose menu
// text is empty.
void MainWindow::OnTopBarTabClicked(int index) {
  unsetCursor();
  if (index == 12) {
    OpenMenuWindow("系统升级");
  } else if (index == 13) {
    OpenMenuWindow("接单窗口");
  } else if (index == 14) {
    // Hands over the number that SetTabNumber stored in the tab. It must be set before the window
    // opens, because that window takes no argument.
    SetWindowParam("g_wechatOrderParam", top_bar_->tabData(14).toString().toStdString());
    OpenMenuWindow("微信接单");
  } else if (index >= 0 && index < int(std::size(kTabMenus)) && *kTabMenus[index]) {
    const QRect tab = top_bar_->tabRect(index);
    // popup returns at once, unlike exec, so this handler does not wait for the choice; the
    // action's own connection from BuildMenus carries it out.
    Menu(QString::fromUtf8(kTabMenus[index]))->popup(top_bar_->mapToGlobal(tab.bottomLeft()));
  }
}

// Maximising is done by hand with the screen's available area, which leaves out the task bar. The
// member maximised_, not Qt's window state, records the result, and dragging and resizing depend
// on it.
void MainWindow::ToggleMaximised() {
  if (!maximised_) {
    // Must be taken before the geometry changes, or there would be nothing to go back to.
    restore_rect_ = geometry();
    if (QScreen* screen = this->screen()) setGeometry(screen->availableGeometry());
    maximise_button_->setText(QStringLiteral("❐"));
    maximise_button_->setToolTip(QStringLiteral("返回"));
  } else {
    setGeometry(restore_rect_);
    maximise_button_->setText(QStringLiteral("□"));
    maximise_button_->setToolTip(QStringLiteral("最大化"));
  }
  maximised_ = !maximised_;
}

// The empty first argument means that AgreedToLeave asks only when saves are in doubt; in the
// normal case the exit window is the first thing to appear. False keeps the window open.
bool MainWindow::OnCanClose() {
  // The exit window asks the rest.
  if (!AgreedToLeave(QString(), QStringLiteral("退出系统"), QStringLiteral("下次启动登录后"))) return false;
  // The exit window gets this by reference and writes the choice into it while ShowModal waits, so
  // it is filled in when the next line reads it.
  ExitOutcome outcome;
  (new ExitWindow(session_, outcome, BackupOffered()))->ShowModal(this);
  return ApplyExitChoice(outcome.choice, outcome.backup_folder);
}

// True lets the window close. Staying gives false, leaving without a backup gives true, and with a
// backup the result of the backup decides: if it fails the window stays open and the operator can
// try again or leave without one.
bool MainWindow::ApplyExitChoice(ExitChoice choice, const std::string& backup_folder) {
  if (choice == ExitChoice::kStay) return false;
  if (choice != ExitChoice::kBackUpAndLeave) return true;
  // The indicator also makes Busy answer true and halts the status clock for as long as the backup
  // runs.
  ShowBusyIndicator();
  const bool backed_up = RunExitBackup(backup_folder);
  HideBusyIndicator();
  return backed_up;
}

// The visibility of the menu item, set in OnCreate, stands for the right to back up on this
// machine, so there is no second test that could disagree with the menu.
bool MainWindow::BackupOffered() const {
  for (QAction* action : Menu(QStringLiteral("&F 系统管理 "))->actions())
    if (action->text() == QStringLiteral("系统数据备份")) return action->isVisible();
  // An item captioned "远程系统数据备份" backs up remotely: no exit backup here.
  return false;
}

// Ignores tab numbers outside the bar. The number is remembered for TabPicture along with the
// icon, and any picture other than the marked and the normal one removes the icon.
void MainWindow::SetTabPicture(int tab, int picture) {
  if (tab < 0 || tab >= top_bar_->count()) return;
  // Made on the first call rather than as globals, because pixmaps can only be created once the
  // application object exists.
  static const QIcon marked = Dot(QColor(230, 40, 40), true);
  static const QIcon plain = Dot(QColor(160, 180, 205), false);
  tab_pictures_[tab] = picture;
  top_bar_->setTabIcon(tab, picture == kMarkedTabPicture   ? marked
                            : picture == kNormalTabPicture ? plain
                                                           : QIcon());
}

// 0 also stands for a tab that never got a picture.
int MainWindow::TabPicture(int tab) const {
  const auto found = tab_pictures_.find(tab);
  return found == tab_pictures_.end() ? 0 : found->second;
}

// Without the routine the window counts as closed.
bool MainWindow::IncomingCallWindowOpen() const {
  return CallerIdRoutines().incoming_window_open && CallerIdRoutines().incoming_window_open();
}

void MainWindow::SetPendingCaller(const std::string& number) {
  if (CallerIdRoutines().set_pending_caller) CallerIdRoutines().set_pending_caller(number);
}

void MainWindow::ShowCallerIdTab(bool visible) {
  top_bar_->setTabVisible(kCallerIdTab, visible);
}

// Shows the state of the caller-ID box in three places: tool tip, tab icon and the first entry of
// the "来电" menu. A positive code gives the green dot, but the menu speaks of monitoring only if
// the text also contains "初始化成功". Otherwise the entry repeats the text as it came, in place of the
// initial "未启用来电显示".
void MainWindow::ShowCallerIdStatus(int code, const std::string& text) {
  static const QIcon good = Dot(QColor(40, 170, 70), false);
  static const QIcon failed = Dot(QColor(220, 40, 40), false);
  const QString shown = QString::fromStdString(text);
  top_bar_->setTabToolTip(kCallerIdTab, shown);
  top_bar_->setTabIcon(kCallerIdTab, code > 0 ? good : failed);
  const bool ready = code > 0 && shown.contains(QStringLiteral("初始化成功"));
  const QList<QAction*> items = Menu(QStringLiteral("来电"))->actions();
  if (!items.isEmpty()) items.front()->setText(ready ? QStringLiteral("来电盒 监测中...") : shown);
}

void MainWindow::SetCallerIdTimerPeriod(int milliseconds) {
  caller_id_clock_->SetPeriod(milliseconds);
}

// The number is kept as the tab's data and not displayed; for tab 14 the click handler passes it
// on to the order window.
void MainWindow::SetTabNumber(int tab, int number) {
  if (tab >= 0 && tab < top_bar_->count()) top_bar_->setTabData(tab, number);
}

bool MainWindow::Busy() const {
  // A lock window opened while a request waits could never be unlocked: input is held back until the
  // reply, and the reply waits for the lock window.
  return BusyIndicatorWindow() != nullptr || session_.data_client().WaitingForReply();
}

void MainWindow::ShowLinkPicture(bool link_up) {
  link_up_ = link_up;
  static const QIcon up = Dot(QColor(40, 170, 70), false);
  static const QIcon down = Dot(QColor(220, 40, 40), false);
  status_->SetPanelPicture(3, (link_up ? up : down).pixmap(14, 14));
}

void MainWindow::ShowLinkText(const std::string& text) {
  status_->SetPanelText(3, QString::fromStdString(text));
}

void MainWindow::ShowLinkNotice(const std::string& text) {
  // Beside the banner's place at the left, just above the status bar.
  balloon_->ShowAt(mapToGlobal(QPoint(40, status_->y() - 30)), QString::fromStdString(text));
}

// The pointer is not cleared when the lock is over, so a finished window has to be ruled out as
// well.
bool MainWindow::LockWindowOpen() const {
  return lock_window_ && !lock_window_->IsFinished();
}

// Blocks until the lock window closes and answers whether it was unlocked. The window writes into
// the local variable by reference, which works because ShowModal returns only afterwards.
bool MainWindow::Lock() {
  bool unlocked = false;
  auto* lock = new LockWindow(session_, unlocked);
  // Set before ShowModal, so that LockWindowOpen already answers true while the lock is showing.
  lock_window_ = lock;
  lock->ShowModal(this);
  return unlocked;
}

void MainWindow::EndWork() {
  // Without the exit window: its "取消" would hand the desk back without the password.
  Destroy();
}

void MainWindow::ShowMessage(const std::string& text) {
  ShowMessageBox(QString::fromStdString(text));
}

namespace {

// The question before the desk ends while a save of this run is in doubt with its request held: after
// that, the host can only be asked what became of it.
QString LeavingWithSavesInDoubt(const QString& leaving, const QString& when_shown) {
  // The text of leaving appears twice, once before "后" and once before "吗", so it must read well
  // in both places: "注销" gives "注销后" and "确定要注销吗？".
  return QStringLiteral("有单据在连接中断时的保存结果尚未确认（连接恢复后本应自动确认）。") + leaving +
         QStringLiteral("后，保存结果将在") + when_shown + QStringLiteral("显示。确定要") + leaving +
         QStringLiteral("吗？");
}

}  // namespace

// Asks at most one question. If saves are waiting to be sent, the warning about them takes the
// place of the plain question, so the operator is not asked twice. If none are waiting and the
// plain question is empty, the answer is yes without a box.
bool MainWindow::AgreedToLeave(const QString& plain_question, const QString& leaving,
                               const QString& when_shown) {
  const QString question = session_.data_client().HoldsSavesToSend()
                               ? LeavingWithSavesInDoubt(leaving, when_shown)
                               : plain_question;
  if (question.isEmpty()) return true;
  return ShowMessageBox(question, ui::kButtonsYesNo | ui::kIconQuestion) == ui::kAnswerYes;
}

// Ends this window but not the program: the same session goes on into a new start-up window, where
// the next user logs in.
void MainWindow::LogOut() {
  if (!AgreedToLeave(QStringLiteral("您确定要注销当前用户吗？"), QStringLiteral("注销"),
                     QStringLiteral("同一用户下次登录后")))
    return;
  Destroy();
  // The start-up window connects and loads: it opens once the menu's click has been handled, never
  // while this window's own handler still runs.
  ui::AfterHandler(nullptr, [&session = session_] { (new StartupWindow(session))->Show(); });
}

// Its own question takes the place of the exit window, so this way out offers no backup.
void MainWindow::ExitSystem() {
  if (!AgreedToLeave(QStringLiteral("您确定要退出系统吗？"), QStringLiteral("退出系统"),
                     QStringLiteral("下次启动登录后")))
    return;
  Destroy();
}

// Brings the module's existing tab to the front. False means that there is none to show: the code
// was never opened, its window is deleted or finished, or the tab bar gives index 0 for it.
// Outdated entries may stay in the map, because they are recognised here.
bool MainWindow::ActivateModuleTab(std::string_view code) {
  const auto found = tab_windows_.find(code);
  if (found == tab_windows_.end() || !found->second || found->second->IsFinished()) return false;
  const int index = GetTabBar().IndexOf(found->second);
  if (index == 0) return false;
  GetTabBar().SetActiveTab(index);
  return true;
}

// Replaces an outdated entry for the same code. The QPointer turns null when the window is
// deleted, so the map never holds a dangling pointer.
void MainWindow::OpenModuleTab(std::string_view code, ui::Window* window) {
  tab_windows_.insert_or_assign(std::string(code), QPointer<ui::Window>(window));
  GetTabBar().OpenWindow(window);
}

void MainWindow::FollowWebSite() {
  // Off until the settings name the maker's site.
  const std::string site = controller_.WebSite();
  if (site.empty()) return;
  web_link_->SetAddress(QString::fromStdString(site));
  ui::OpenExternal(web_link_->Address());
}

// The button's tag carries a message ID. An empty or non-numeric tag converts to 0 and nothing
// opens, while " 42 " opens message 42, with the blanks removed from the parameter.
void MainWindow::OnBannerClicked() {
  const QString tag = ui::Tag(banner_button_);
  if (!(tag.trimmed().toDouble() > 1e-7)) return;
  SetWindowParam("g_messageIdParam", tag.trimmed().toStdString());
  OpenMenuWindow("消息编辑");
}

// Places the parts from top to bottom, each starting where the one above ends. In a window of 1100
// by 720 with one row of 30-pixel toolbar buttons, the toolbar takes 32 to 77 and the tab strip 77
// to 105. The content gets 720 - 77 - 28 - 24 = 591 pixels and ends at 696, where the status bar
// begins.
void MainWindow::OnResize() {
  const int w = width();
  const int h = height();
  const int button = kTopBarHeight;
  close_button_->setGeometry(w - button, 0, button, kTopBarHeight);
  maximise_button_->setGeometry(w - 2 * button, 0, button, kTopBarHeight);
  minimise_button_->setGeometry(w - 3 * button, 0, button, kTopBarHeight);
  top_bar_->setGeometry(0, 0, w - 3 * button, kTopBarHeight);
  // The toolbar's height depends on how many rows its buttons need at this width, so the parts
  // below it can only be placed after this call.
  const int top = toolbar_->Layout(kTopBarHeight, w);
  tab_strip_->setGeometry(0, top, w, kTabStripHeight);
  content_->setGeometry(0, top + kTabStripHeight, w, h - top - kTabStripHeight - kStatusHeight);
  background_->setGeometry(content_->rect());
  background_->lower();
  status_->setGeometry(0, h - kStatusHeight, w, kStatusHeight);
  const int status_top = h - kStatusHeight;
  // Laid over panel 2 of the status bar: it starts after panels 0 and 1, at 130 + 260 = 390, and
  // is one pixel smaller at the top and bottom.
  banner_->setGeometry(status_->PanelWidth(0) + status_->PanelWidth(1), status_top + 1, status_->PanelWidth(2),
                       kStatusHeight - 2);
  banner_button_->setGeometry(banner_->rect());
  progress_->setGeometry(2, status_top + 2, status_->PanelWidth(0), kStatusHeight - 4);
  // Shares the place of panel 0 with the time, so it must lie on top to be seen when it is shown.
  progress_->raise();
  // The tab bar is attached only in OnCreate; before that there is nothing to paint on.
  if (GetTabBar().IsAttached()) GetTabBar().Paint();
}

// Cleans the operation log first, while the connection is still in use, and then takes back what
// the constructor and OnCreate registered, so that nothing calls into a window that has ended.
void MainWindow::OnDestroy() {
  // The host's clock dates the clean-up, the workstation's when the host gives none.
  if (session_.server_connected()) {
    std::string not_saved;
    controller_.CleanUpOperationLog(GetCurrentDateTime(&session_.data_service()), &not_saved);
    if (!not_saved.empty()) ShowMessageBox(QString::fromStdString(not_saved));
  }
  HideBusyIndicator();
  balloon_->Hide();
  // This window was loaded hidden and may never have been shown, so no operator would close it; it
  // has to be ended here.
  if (incoming_calls_ && !incoming_calls_->IsFinished()) incoming_calls_->Destroy();
  // The clock's tick calls the poll routine, so the clock is set to 0 before the routines are
  // released.
  caller_id_clock_->SetPeriod(0);
  if (CallerIdRoutines().release) CallerIdRoutines().release();
  session_.SetPushTargets(nullptr);
  // The comparisons keep a host or main window that has meanwhile been registered by another
  // window.
  if (CurrentModuleHost() == this) SetModuleHost(nullptr);
  if (CurrentMainWindow() == this) SetCurrentMainWindow(nullptr);
}

// Gives two flags in a corner, one along a side and none inside or when maximised. In a window
// 1100 wide, x from 0 to 4 counts as the left edge and x from 1096 as the right.
Qt::Edges MainWindow::EdgesAt(const QPoint& point) const {
  Qt::Edges edges;
  if (maximised_) return edges;
  if (point.x() < kEdge) edges |= Qt::LeftEdge;
  if (point.x() > width() - kEdge) edges |= Qt::RightEdge;
  if (point.y() < kEdge) edges |= Qt::TopEdge;
  if (point.y() > height() - kEdge) edges |= Qt::BottomEdge;
  return edges;
}

// The corners are tested first, because a corner also satisfies the tests for a single side and
// would get the wrong cursor. The last branch restores the normal cursor once the pointer leaves
// the margin.
void MainWindow::mouseMoveEvent(QMouseEvent* event) {
  const Qt::Edges edges = EdgesAt(event->position().toPoint());
  if ((edges & Qt::LeftEdge && edges & Qt::TopEdge) || (edges & Qt::RightEdge && edges & Qt::BottomEdge))
    setCursor(Qt::SizeFDiagCursor);
  else if ((edges & Qt::RightEdge && edges & Qt::TopEdge) || (edges & Qt::LeftEdge && edges & Qt::BottomEdge))
    setCursor(Qt::SizeBDiagCursor);
  else if (edges & (Qt::LeftEdge | Qt::RightEdge))
    setCursor(Qt::SizeHorCursor);
  else if (edges & (Qt::TopEdge | Qt::BottomEdge))
    setCursor(Qt::SizeVerCursor);
  else
    unsetCursor();
}

// Leaves the resizing or moving to the window system, which follows the mouse from here on, so no
// release handler is needed. A press on the margin resizes by the edges found; one further inside
// moves the window.
void MainWindow::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || maximised_ || !windowHandle()) return;
  const Qt::Edges edges = EdgesAt(event->position().toPoint());
  if (edges)
    windowHandle()->startSystemResize(edges);
  else
    windowHandle()->startSystemMove();
}

}  // namespace vz
