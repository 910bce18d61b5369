// The calls and staff messages: the caller-ID box's status on the main window (the simulated box), the
// incoming-call window on a known customer's call, the call log of the last days, and the staff
// message manager with one message open in its dialog.
#include <QMenu>
#include <QTabBar>

#include "apps/screenshots/tour.h"
#include "client/messaging/call_log_window.h"
#include "client/messaging/caller_id_box.h"
#include "client/messaging/incoming_call_window.h"
#include "client/messaging/staff_message_edit_window.h"
#include "client/messaging/staff_message_window.h"
#include "client/shell/caller_id_hooks.h"
#include "client/shell/desk_session.h"
#include "client/shell/main_window.h"
#include "client/shell/main_window_slot.h"
#include "client/shell/module_registry.h"
#include "common/ini_file.h"
#include "platform/ui/grid.h"

namespace vz {

namespace {

// Seeds customers, orders, call log rows, staff and messages in one batch, then opens four windows
// plus the main window's status menu and saves a picture of each. The seeding has to succeed
// first, since the incoming call, the log and the message windows are shown against these rows.
// The simulated box rings before the incoming-call window is opened, with the number stored for
// the first customer. Windows created here are closed with Destroy before the next one opens,
// while the main window is borrowed and stays open.
bool StoreTourCalls() {
  // Customers go in before the orders because both order inserts take DWID from the khsj row whose
  // GDDH is 86012345, an ID not known in advance. With no such row they would insert nothing and
  // still succeed. The log dates move with the clock: run on 10 June, the first call is dated 7
  // June 10:12.
  return RunTourSql({
      "insert into khsj (MC, GDDH, YDDH, LXDZ, CZ, JDRQ) values "
      "('周丽华', '86012345', '13867105566', '上海市徐汇区漕溪路88号', '021-86012346', '2023-03-18'), "
      "('钱塘电器商行', '87654321', '', '上海市延安西路12号', '', '2022-11-02')",
      "insert into wxsj (BH, DWID, WGRQ, DQPP, DQXH, JH1, WXCS, WXYXM) "
      "select 'WX241101003', ID, '2024-11-03', '海尔', 'XQG100', 'H2C8841', '更换排水泵', '陈师傅' from khsj "
      "where GDDH = '86012345'",
      "insert into wxsj (BH, DWID, WGRQ, DQPP, DQXH, JH1, WXCS, WXYXM) "
      "select 'WX240520011', ID, '2024-05-21', '美的', 'KFR-35GW', 'M35-7712', '清洗加氟', '王师傅' from khsj "
      "where GDDH = '86012345'",
      "insert into ldrz (LDHM, XL, FX, RQ, SJ, LY, LYWJ) values "
      "('02186012345', '1', '1', date_format(now() - interval 3 day, '%Y-%m-%d 10:12'), '10:12', "
      "'洗衣机不排水，约明天上午', ''), "
      "('13588889999', '2', '2', date_format(now() - interval 2 day, '%Y-%m-%d 14:40'), '14:40', '', "
      "'/srv/desk/record/20241212_1_ly.wav'), "
      "('02187654321', '1', '1', date_format(now() - interval 1 day, '%Y-%m-%d 09:05'), '09:05', '询问发票', "
      "'/srv/desk/record/20241213_1_ly.wav')",
      "insert into ygsj (ID, BH, MC, CZY) values (8801, 'KF01', '刘客服', '真'), (8802, 'WX02', '陈师傅', '真'), "
      "(8803, 'WX03', '王师傅', '真')",
      "insert into xx (MC, RQ, YGID, SYGID, SYGMC, YDBZ, BZ, XS) values "
      "('本周六全员培训', '2024-12-12 09:00', '1', '|8801|8802|8803|', '培训安排.docx', '|8801-@', "
      "'本周六上午9点在二楼会议室进行新机型维修培训，请准时参加。', '假'), "
      "('冬季上门注意事项', '2024-12-13 16:30', '1', '|8802|8803|', '', '', "
      "'上门前请电话确认，注意防滑，带好鞋套。', '真'), "
      "('配件到货通知', '2024-12-14 08:15', '8801', '|1|', '', '', '海尔排水泵已到货10个。', '假')",
  });
}

// The simulated box, switched on for this workstation, with a call on line 1.
void TourCallerIdStatus(const QString& dir) {
  // The cast gives null when there is no main window of this type; this picture is then skipped
  // and the rest of the tour goes on.
  auto* main = dynamic_cast<MainWindow*>(CurrentMainWindow());
  if (!main) return;
  const IniFile ini(Session().sys_ini_path().string());
  (void)ini.Write(kCallerIdSection, kCallerIdSwitchKey, "真");
  (void)ini.Write(kCallerIdSection, kCallerIdDeviceKey, kSimulatedCallerIdDeviceWord);
  (void)ini.Write(kCallerIdSection, kCallerIdLinesKey, "2");
  (void)ini.Write(kCallerIdSection, kCallerIdRecordingKey, "假");
  // Stays null unless Init calls the opener. It is a borrowed pointer: the box object belongs to
  // the unique_ptr that the opener hands over.
  SimulatedCallerIdDevice* device = nullptr;
  SetCallerIdDeviceOpener([&device](const std::string&) -> std::unique_ptr<CallerIdDevice> {
    auto opened = std::make_unique<SimulatedCallerIdDevice>();
    device = opened.get();
    return opened;
  });
  TheCallerIdBox().Init(*main);
  // The installed lambda holds a reference to the local device variable, so it must be replaced
  // before this function returns.
  SetCallerIdDeviceOpener(nullptr);
  if (device) {
    // 02186012345 is 021 followed by the first customer's stored 86012345. Poll is called straight
    // after the ring instead of waiting for a later poll.
    device->Ring(1, "02186012345");
    TheCallerIdBox().Poll();
  }
  main->ShowCallerIdStatus(1, "设备初始化成功！ 共 2 线");
  QTabBar* bar = main->Find<QTabBar>(QStringLiteral("高级选择夹导航上"));
  QMenu* menu = main->Menu(QStringLiteral("来电"));
  // popup returns at once, where exec would block until the menu closed, so the picture can be
  // taken with the menu open. It wants screen coordinates, hence mapToGlobal on the lower left
  // corner of tab index 11.
  menu->popup(bar->mapToGlobal(bar->tabRect(11).bottomLeft()));
  Settle(100);
  ShootStack(*main, {menu}, dir, QStringLiteral("caller-id-status.png"));
  menu->hide();
}

}  // namespace

void RunCallsTour(const QString& dir) {
  if (!StoreTourCalls()) return;
  TourCallerIdStatus(dir);

  // FindModule's result is dereferenced unchecked, so this code must be registered. A null or
  // different window from OpenEntry just skips the picture.
  if (auto* calls = dynamic_cast<IncomingCallWindow*>(OpenEntry(*FindModule(kIncomingCallCode)))) {
    calls->resize(880, 620);
    Settle(100);
    Shoot(*calls, dir, QStringLiteral("incoming-call.png"));
    calls->Destroy();
  }

  auto* log = new CallLogWindow();
  log->resize(1180, 480);
  log->Show();
  Settle(100);
  Shoot(*log, dir, QStringLiteral("call-log.png"));
  log->Destroy();

  auto* messages = new StaffMessageWindow();
  messages->Show();
  messages->Find<ui::Grid>(QStringLiteral("高级表格1"))->SetCurrentCell(1, 1);
  Shoot(*messages, dir, QStringLiteral("staff-messages.png"));
  messages->Destroy();

  // The messages were inserted without IDs, so the lowest ID present is looked up rather than
  // written as a constant.
  const std::string first = Session().data_service().SelectRow("select min(ID) as v from xx").Get("v");
  SetWindowParam(kStaffMessageIdParam, first);
  auto* message = new StaffMessageEditWindow();
  ui::SetTag(message, QStringLiteral("修改"));
  message->Show();
  Shoot(*message, dir, QStringLiteral("staff-message-edit.png"));
  message->Destroy();
}

}  // namespace vz
