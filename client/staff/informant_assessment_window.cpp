/*
 * Supplies the informant-specific parts of an assessment window whose common behaviour lies in
 * AssessmentWindow. The constructor hands the base its captions, threshold kind and process-wide
 * page state. A link picked in the date balloon sets the date field, which BuildStatement passes
 * on with the two limits when the statement is built. Cells and SetUpColumns shape the result for
 * the grid, and registration ties the window to its module code.
 */
#include "client/staff/informant_assessment_window.h"

#include <QLabel>

#include "client/shell/date_texts.h"
#include "client/shell/grid_utilities.h"
#include "client/shell/module_registry.h"
#include "platform/ui/controls.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/qt_strings.h"

namespace vz {

namespace {

// The event names must match those SetDateField accepts; a link with another name would change
// nothing.
constexpr std::string_view kDateChooserText =
    "日期选择：<br><br><hr color=red><br><a event=PGRQ>→  派工日期</a><br><br><a event=WXYGH>→  APP确认日期</a><br><br>";

// Process-wide: the last statistics and the title sort stay between openings.
PageState& InformantPages() {
  static PageState pages;
  return pages;
}

int& InformantSortDirection() {
  // A local static is created on the first call and outlives the window, so the reference handed
  // to the base stays valid.
  static int direction = 0;
  return direction;
}

ui::Window* MakeInformantAssessment(const ModuleEntry&) {
  return new InformantAssessmentWindow();
}

}  // namespace

InformantAssessmentWindow::InformantAssessmentWindow()
    : AssessmentWindow({.title = QStringLiteral("信息员考核"),
                        .statistics_button = QStringLiteral("超级按钮统计_信息员考核"),
                        .export_button = QStringLiteral("超级按钮导出_信息员考核"),
                        .print_button = QStringLiteral("超级按钮打印_信息员考核"),
                        .first_edit = QStringLiteral("编辑框1"),
                        .second_edit = QStringLiteral("编辑框2"),
                        .first_label = QStringLiteral("超时时间(分钟)"),
                        .second_label = QStringLiteral("超期时间(小时)"),
                        .date_caption = QStringLiteral("维修确认日期"),
                        .strip_height = 64,
                        .pair = ThresholdPair::kInformant},
                       InformantPages(), InformantSortDirection()) {
  // The button and balloon are inherited, so they can be connected here once the base constructor
  // has run.
  connect(date_button_, &QPushButton::clicked, this, [this] { OnDateChooserClicked(); });
  connect(balloon_, &ui::BalloonTip::LinkClicked, this, [this](const QString& link) {
    balloon_->Hide();
    SetDateField(link);
  });
}

void InformantAssessmentWindow::OnDateChooserClicked() {
  // The point is the button's lower left corner in screen coordinates, so the balloon opens
  // beneath it.
  balloon_->ShowAt(date_button_->mapToGlobal(QPoint(0, date_button_->height())), Q(kDateChooserText));
}

void InformantAssessmentWindow::SetDateField(const QString& link) {
  const std::string field = link.toUpper().toStdString();
  // An unknown name leaves both field and label as they were, so the two cannot disagree and the
  // statement gets one of two known names.
  if (field != "PGRQ" && field != "WXYGH") return;
  date_field_ = field;
  date_label_->setText(Q(GetDateFieldCaption(field)));
}

// The first limit is in minutes and the second in hours; both have the same type, so the compiler
// would not notice a swap.
std::string InformantAssessmentWindow::BuildStatement(long long first_limit, long long second_limit) {
  InformantAssessmentFilter filter;
  filter.scope = Scope();
  filter.date_field = date_field_;
  filter.overtime_minutes = first_limit;
  filter.overdue_hours = second_limit;
  return InformantAssessmentSql(filter);
}

std::vector<std::string> InformantAssessmentWindow::Cells(const Row& row) const {
  return InformantAssessmentCells(row);
}

void InformantAssessmentWindow::SetUpColumns(const std::string& first_limit, const std::string& second_limit) {
  // Widths and captions pair up by position, seven of each. The ID column has width 0 and stays
  // out of sight. A first limit of 30 gives the caption 超时率(30).
  SetUpGrid(*grid_, 22, 1, {50, 120, 300, 100, 100, 100, 0},
            {QString(), QStringLiteral("信息员姓名"), QStringLiteral("积分"), QStringLiteral("有效工单"),
             Q("超时率(" + first_limit + ")"), Q("超期率(" + second_limit + ")"), QStringLiteral("ID")});
}

void RegisterInformantAssessmentWindow() {
  RegisterModuleFactory(kInformantAssessmentCode, &MakeInformantAssessment);
}

}  // namespace vz
