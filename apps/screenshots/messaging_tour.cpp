// The messaging windows: the SMS window for a work order with its recipients and the cloud account's
// balance, its template page, the SMS centre with sent and received records, and the cloud SMS account.
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>

#include "apps/screenshots/tour.h"
#include "client/data/system_settings.h"
#include "client/messaging/cloud_sms_settings_window.h"
#include "client/messaging/sms_centre_window.h"
#include "client/messaging/sms_send_window.h"
#include "client/shell/desk_session.h"
#include "client/shell/module_registry.h"
#include "platform/ui/grid.h"
#include "platform/ui/testing/ui_testing.h"
#include "platform/ui/tree_view.h"

namespace vz {

namespace {

// The rows depend on each other's keys: the wxyg row ties order 8711 to staff row 8701, so
// changing either ID here means changing it there too. The template name 上门提醒 is picked by that
// exact text in RunMessagingTour. All five statements go to RunTourSql as one list, and its answer
// is the result.
bool StoreTourMessages() {
  return RunTourSql({
      "insert into ygsj (ID, BH, MC, DH, SJ) values (8701, 'SMS01', '陈师傅', '', '13957101234')",
      "insert into wxsj (ID, KID, BH, KHXM, GDDH, YDDH, RQ) values (8711, '1', 'WX241214008', '周丽华', "
      "'0571-86012345', '13867105566', '2024-12-14 09:10')",
      "insert into wxyg (DJID, YGID) values (8711, '8701')",
      "insert into jcxx (MC, BZ, LBBM) values ('上门提醒', "
      "'尊敬的%客户姓名_wxsj.KHXM%，您好！维修师傅%员工姓名_ygsj.MC%将于今天上门，请保持电话畅通。', "
      "'3060'), "
      "('完工通知', '尊敬的%客户姓名_wxsj.KHXM%，您的电器已修好，请凭单号%单号_wxsj.BH%取机。', '3060'), "
      "('节日问候', '新春快乐！感谢您一直以来对本店的支持。', '3060')",
      "insert into dxsj (HM, MC, NR, ZT, SF, ZDRQ, RQ) values "
      "('13867105566', '周丽华(客户)', '尊敬的周丽华，您好！维修师傅陈师傅将于今天上门，请保持电话畅通。', "
      "'3', '2', "
      "'2024-12-14 09:12', '2024-12-14 09:12'), "
      "('13957101234', '陈师傅(维修员)', '新工单WX241214008：周丽华，文三路88号，洗衣机不脱水。', '3', '2', "
      "'2024-12-14 09:13', '2024-12-14 09:13'), "
      "('13600571234', '', '师傅明天上午能来吗？', '5', '1', '2024-12-14 10:02', '2024-12-14 10:02'), "
      "('13588889999', '李先生', '您的电器已修好，请凭单号取机。', '4', '2', '2024-12-14 11:30', '2024-12-14 "
      "11:30'), "
      "('13700001111', '', '发票已开好，请查收。', '1', '2', '2024-12-14 11:41', '2024-12-14 11:41')",
  });
}

}  // namespace

// Leaves before any setting is touched when the rows can't be stored, so there is nothing to clear
// on that path.
void RunMessagingTour(const QString& dir) {
  if (!StoreTourMessages()) return;
  // The session's settings are asked for each time: the cloud SMS window replaces them with the stored
  // ones when it opens.
  Session().settings().SetCloudAccount("vz-repair");
  Session().settings().SetCloudPassword("tour-password");

  // The parameters are set before the window is constructed, so they are in place for its
  // constructor and for Show. 8711 is the order stored above.
  SetWindowParam(kSmsOrderParam, "8711");
  SetWindowParam(kSmsRecordParam, "");
  auto* sms = new SmsSendWindow();
  ui::SetTag(sms, QStringLiteral("新增"));
  sms->Show();
  ui::ListView& recipients = *sms->Find<ui::ListView>(QStringLiteral("超级列表框1"));
  // Ticks only the rows whose first column begins with 1: 13867105566 would be ticked,
  // 0571-86012345 would not. This list is walked from row 0, unlike the grids in the other tours,
  // whose loops start at 1.
  for (int row = 0; row < recipients.ItemCount(); ++row)
    if (recipients.Text(row, 0).startsWith(QLatin1Char('1'))) recipients.SetChecked(row, true);
  (void)ui::Choose(sms, QStringLiteral("组合框1"), QStringLiteral("上门提醒"));
  Shoot(*sms, dir, QStringLiteral("sms-send.png"));
  // Page indexes count from 0, so 1 is the second page. The first page has to be shot before this
  // switch, because both pictures come from the same window.
  sms->Find<QTabWidget>(QStringLiteral("高级选择夹1"))->setCurrentIndex(1);
  Shoot(*sms, dir, QStringLiteral("sms-templates.png"));
  sms->Destroy();

  auto* centre = new SmsCentreWindow();
  centre->Show();
  centre->Find<ui::Grid>(QStringLiteral("高级表格1"))->SetCurrentCell(1, 2);
  Shoot(*centre, dir, QStringLiteral("sms-centre.png"));
  centre->Destroy();

  auto* account = new CloudSmsSettingsWindow();
  account->Show();
  // Typed in after Show, because opening the window loads the stored settings. The tour presses no
  // save button, so these two texts serve the picture only.
  account->Find<QLineEdit>(QStringLiteral("编辑框ID"))->setText(QStringLiteral("SIGN1024"));
  account->Find<QLineEdit>(QStringLiteral("编辑框签名"))->setText(QStringLiteral("【维修之家】"));
  Shoot(*account, dir, QStringLiteral("cloud-sms-settings.png"));
  account->Destroy();

  // Both values are emptied rather than put back to what they were, so the session does not keep
  // the tour's account after this point.
  Session().settings().SetCloudAccount("");
  Session().settings().SetCloudPassword("");
}

}  // namespace vz
