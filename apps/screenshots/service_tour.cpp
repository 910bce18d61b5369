// The service follow-through windows: the follow-up question tree with a group open, a visit with its
// answers ticked, the follow-up list, and the overdue reminders with a status's orders listed.
#include <QComboBox>
#include <QDateTime>
#include <QLineEdit>

#include "apps/screenshots/tour.h"
#include "client/service/follow_up_list_window.h"
#include "client/service/follow_up_questions_window.h"
#include "client/service/follow_up_visit_controller.h"
#include "client/service/follow_up_visit_window.h"
#include "client/service/overdue_reminder_window.h"
#include "client/shell/module_registry.h"
#include "client/shell/question_tree_view.h"

namespace vz {

namespace {

// Fills the follow-up tables once and then drives four windows over the same rows, one after
// another, each destroyed before the next is built. DaysAgo supplies minute-precise local times,
// so the orders keep their age relative to the run and the overdue window has rows of a known age.
// StoreTourVisits has to succeed first, since the visit window is pointed at one of its orders by
// ID. The windows are steered through their own controls and handlers, not through mouse events.
std::string DaysAgo(int days) {
  return QDateTime::currentDateTime()
      .addDays(-days)
      .toString(QStringLiteral("yyyy-MM-dd HH:mm"))
      .toStdString();
}

// The nodeid path carries the nesting: '7.8701.8702' puts answer 8702 under group 8701, so a new
// row needs its parent's full path as prefix. Orders 8751 and 8752 are finished and carry a WGRQ,
// while 8753 and 8754 are still in repair and leave it empty. Only 8752 has follow-up results, and
// its hfmx row ties it to answer 8702.
bool StoreTourVisits() {
  return RunTourSql({
      "insert into hfxx (ID, isgroup, nodeid, BH, MC, JE, XS) values "
      "(8701, 1, '7.8701', 'V-0101', '服务态度', 0, '假'), (8702, 0, '7.8701.8702', 'V-0102', '热情周到', 5, "
      "'假'), "
      "(8703, 0, '7.8701.8703', 'V-0103', '一般', 0, '假'), (8704, 0, '7.8701.8704', 'V-0104', '态度差', "
      "-20, '假'), "
      "(8705, 1, '7.8705', 'V-0105', '上门准时', 0, '假'), (8706, 0, '7.8705.8706', 'V-0106', '准时到达', 2, "
      "'假'), "
      "(8707, 0, '7.8705.8707', 'V-0107', '迟到', -10, '假'), (8708, 1, '7.8708', 'V-0108', '收费情况', 0, "
      "'假'), "
      "(8709, 0, '7.8708.8709', 'V-0109', '按标准收费', 0, '假'), (8710, 0, '7.8708.8710', 'V-0110', "
      "'乱收费', -50, '假')",
      "insert into wxsj (ID, KID, BH, KHXM, GDDH, YDDH, LXDZ, DQPP, DQLB, DQXH, WXYXM, HHZT, RQ, WGRQ, HJJE, "
      "HFJG, "
      "HFXS, HFRY, CPBH) values "
      "(8751, '1', 'WX20240801001', '陈女士', '0571-88810001', '13900001111', '文三路 88 号', '海尔', "
      "'洗衣机', "
      "'XQG70', '王师傅', '已完工', '" +
          DaysAgo(12) + "', '" + DaysAgo(10) +
          "', 120, '', '', '', 'CP0801'), "
          "(8752, '1', 'WX20240802002', '周先生', '0571-88810002', '13900002222', '古墩路 16 号', '美的', "
          "'空调', "
          "'KFR-35', '刘师傅', '已完工', '" +
          DaysAgo(9) + "', '" + DaysAgo(8) +
          "', 260, '满意', '电话回访', '系统管理员', ''), "
          "(8753, '1', 'WX20240803003', '吴女士', '0571-88810003', '13900003333', '学院路 5 号', '格力', "
          "'空调', "
          "'KFR-26', '王师傅', '在修', '" +
          DaysAgo(8) +
          "', '', 0, '', '', '', ''), "
          "(8754, '1', 'WX20240804004', '郑先生', '0571-88810004', '13900004444', '教工路 21 号', '西门子', "
          "'冰箱', "
          "'KK28', '赵师傅', '在修', '" +
          DaysAgo(7) + "', '', 0, '', '', '', '')",
      "insert into wxyg (DJID, YGID) values ('8751', '1')",
      "insert into hfmx (DJID, HFID, RQ) values ('8752', '8702', '2024-08-03')",
  });
}

}  // namespace

void RunServiceTour(const QString& dir) {
  if (!StoreTourVisits()) return;

  auto* questions = new FollowUpQuestionsWindow();
  questions->Show();
  QuestionTreeView& tree = *questions->Find<QuestionTreeView>(QStringLiteral("超级列表框1"));
  // Walks from the last row up to row 1, leaving out row 0 and ending with row 1 current. The
  // count is read once; going upwards keeps the remaining indices valid even if selecting a row
  // adds others beneath it.
  for (int i = tree.ItemCount() - 1; i > 0; --i) tree.SetCurrent(i);
  Shoot(*questions, dir, QStringLiteral("follow-up-questions.png"));
  questions->Destroy();

  // The order ID travels through a window parameter, so it is set before the window is
  // constructed. 8752 is the order that already has a stored answer to show.
  SetWindowParam(kFollowUpOrderParam, "8752");
  auto* visit = new FollowUpWindow();
  visit->Show();
  QuestionTreeView& answers = *visit->Find<QuestionTreeView>(QStringLiteral("超级列表框员工"));
  for (int i = answers.ItemCount() - 1; i > 0; --i) answers.SetCurrent(i);
  Shoot(*visit, dir, QStringLiteral("follow-up-visit.png"));
  visit->Destroy();

  auto* list = new FollowUpListWindow();
  list->Show();
  list->resize(1100, 560);
  Shoot(*list, dir, QStringLiteral("follow-up-list.png"));
  list->Destroy();

  auto* reminders = new OverdueReminderWindow();
  reminders->Show();
  // Calls the click handler directly for category 0, so that its orders are listed before the
  // picture is taken.
  reminders->OnCategoryClicked(0);
  Shoot(*reminders, dir, QStringLiteral("overdue-reminders.png"));
  reminders->Destroy();
}

}  // namespace vz
