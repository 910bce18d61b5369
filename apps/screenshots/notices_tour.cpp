// The notice window with three notices slid in (an incoming call with its links, a failed SMS and a
// reminder), the operation log with a page of rows and its purge panel, and the password window.
#include <QCoreApplication>
#include <QDate>

#include "apps/screenshots/tour.h"
#include "client/admin/operation_log_window.h"
#include "client/admin/password_window.h"
#include "client/data/push_notice.h"
#include "client/shell/desk_session.h"
#include "client/shell/main_window_slot.h"
#include "client/shell/notice_window.h"
#include "client/shell/operation_log.h"
#include "platform/ui/bars.h"
#include "platform/ui/controls.h"
#include "platform/ui/grid.h"
#include "platform/ui/testing/ui_testing.h"

namespace vz {

namespace {

void TourNoticeWindow(DeskSession& session, const QString& dir) {
  // The main window's own notice window when it runs, so that no second one takes the notices.
  ui::Window* main = CurrentMainWindow();
  NoticeWindow* window = main ? main->findChild<NoticeWindow*>() : nullptr;
  const bool own = window == nullptr;
  if (own) {
    window = new NoticeWindow(session.notice_texts());
    window->Show();
  }
  NoticeTexts& texts = session.notice_texts();
  texts.AddPending(
      "<id=901>【提醒】2026-12-13</id>  \r\n<a event=联系卡查看:3>回访张女士：空调移机后制冷效果   </a>...");
  texts.AddPending("<id=902>【短信发送失败】</id>\r\n号码:13800000000\r\n内容:您的洗衣机已修好，请来取件。");
  texts.AddPending(
      "<id=903>【有新来电】</id>\r\n线路1,号码:13912345678   <a event=工单录入:13912345678>工单录入</a>   "
      "<a event=投诉登记:13912345678>投诉登记</a>");
  for (int tick = 0; tick < 400 && window->y() != window->RestTop(); ++tick)
    (void)ui::FireTimer(window, QStringLiteral("时钟弹出"));
  Shoot(*window, dir, QStringLiteral("notice-window.png"));
  if (own) {
    window->Destroy();
  } else {
    window->Dismiss();
  }
}

void TourOperationLog(DeskSession& session, const QString& dir) {
  const char* actions[][2] = {
      {"数据备份：/srv/vidazuro/backup/wx_20261213.zip", ""},
      {"删除单据：单号{WX20261212005}", "15"},
      {"修改：{WX20261213002}状态：已派工→已完工；维修员：李师傅；收费金额：120.00→180.00；"
       "备注：客户要求更换压缩机启动电容，已更换并试机正常，另加收上门费",
       "22"},
      {"删除【来电日志数据】电话号码为：{075586001234}", ""},
  };
  for (const auto& action : actions) (void)WriteOperationLog(action[0], action[1]);
  auto* window = new OperationLogWindow(session);
  window->Show();
  window->resize(1040, 560);
  window->Find<ui::ToolBar>(QStringLiteral("工具条_日志"))->Press(0);
  // The row with the long change description is current: it grows to show the whole text.
  auto* grid = window->Find<ui::Grid>(QStringLiteral("高级表格1"));
  grid->setFocus();
  grid->SetCurrentCell(3, 3);
  Shoot(*window, dir, QStringLiteral("operation-log.png"));
  if (ui::Click(window, QStringLiteral("超级按钮1")))
    Shoot(*window, dir, QStringLiteral("operation-log-purge.png"));
  window->Destroy();
}

void TourPasswordWindow(DeskSession& session, const QString& dir) {
  auto* window = new PasswordWindow(session);
  window->Show();
  (void)ui::Type(window, QStringLiteral("旧密码编辑框"), QStringLiteral("946"));
  Shoot(*window, dir, QStringLiteral("password-change.png"));
  window->Destroy();
}

}  // namespace

void RunNoticesTour(const QString& dir) {
  DeskSession& session = Session();
  TourNoticeWindow(session, dir);
  TourOperationLog(session, dir);
  TourPasswordWindow(session, dir);
}

}  // namespace vz
