#include "client/service/wechat_intake_window.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "client/data/data_service.h"
#include "client/data/push_notice.h"
#include "client/documents/document_service.h"
#include "client/service/wechat_intake_controller.h"
#include "client/service/work_order_import.h"
#include "client/shell/desk_session.h"
#include "client/shell/document_router.h"
#include "client/shell/module_registry.h"
#include "client/shell/permission.h"
#include "client/shell/service_order_params.h"
#include "common/json_object.h"
#include "common/stored_value_refusal.h"
#include "common/text.h"
#include "platform/ui/column_captions.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/qt_strings.h"

namespace vz {

WeChatIntakeWindow::WeChatIntakeWindow() {
  setWindowTitle(QStringLiteral("微信接单"));
  resize(420, 330);
  int top = 14;
  for (const WeChatLabel& label : kWeChatLabels) {
    labels_.push_back(Add<QLabel>(QString::fromUtf8(label.name), QRect(24, top, 380, 22)));
    labels_.back()->setText(QString::fromUtf8(label.prefix));
    top += 28;
  }
  // 修改接单 and 下一条: a report the database cannot hold as it came is mended in the work-order editor
  // or set aside, so that neither it nor the reports behind it are lost.
  const char* buttons[][2] = {{"超级按钮1", "保存"},   {"超级按钮修改", "修改接单"}, {"超级按钮下一条", "下一条"},
                              {"超级按钮3", "删除"},   {"超级按钮2", "取消"}};
  QPushButton* made[5];
  for (int i = 0; i < 5; ++i) {
    made[i] = Add<QPushButton>(QString::fromUtf8(buttons[i][0]), QRect(14 + i * 80, top + 10, 74, 30));
    made[i]->setText(QString::fromUtf8(buttons[i][1]));
  }
  connect(made[0], &QPushButton::clicked, this, &WeChatIntakeWindow::OnSaveClicked);
  connect(made[1], &QPushButton::clicked, this, &WeChatIntakeWindow::OnMendClicked);
  connect(made[2], &QPushButton::clicked, this, &WeChatIntakeWindow::OnNextClicked);
  connect(made[3], &QPushButton::clicked, this, &WeChatIntakeWindow::OnDeleteClicked);
  connect(made[4], &QPushButton::clicked, this, [this] { Close(); });
  // The host names a value it would not store by its column: the window names the report's field.
  ui::SetColumnCaptions(this, this, "report", [](std::string_view table, std::string_view column) {
    if (table != "wxsj") return QString();
    return Q(ReportMemberCaption(QString::fromUtf8(column.data(), qsizetype(column.size())).toUpper().toStdString()));
  });
}

void WeChatIntakeWindow::OnCreate() {
  // The tab or link named a report; the window shows the newest whatever it is.
  SetWindowParam(kWeChatOrderParam, "");
  ShowNewestReport();
}

void WeChatIntakeWindow::CloseSoon() {
  QTimer::singleShot(0, this, [this] { Close(); });
}

void WeChatIntakeWindow::ShowReport(const std::string& id, const std::string& nr) {
  report_id_ = id;
  report_text_ = ReportText(nr);
  JsonObject report;
  if (!report.Parse(report_text_)) report.Init();
  for (int i = 0; i < labels_.size(); ++i) labels_[i]->setText(Q(LabelText(report, kWeChatLabels[i])));
}

void WeChatIntakeWindow::ShowNewestReport() {
  DataService& data = Session().data_service();
  const Row newest = data.SelectRow(kNewestReportQuery);
  if (const std::string error = data.GetLastError(); !error.empty()) {
    ui::MessageBox(Q(error));
    CloseSoon();
    return;
  }
  if (newest.GetID() < 1) {
    ui::MessageBox(Q(kNoWeChatReportText));
    CloseSoon();
    return;
  }
  ShowReport(std::to_string(newest.GetID()), newest.Get("NR"));
}

bool WeChatIntakeWindow::ReadShownReportAgain() {
  DataService& data = Session().data_service();
  // Another desk may have imported or deleted the report since it was shown.
  const std::string query = ReportQuery(report_id_);
  const Row current = query.empty() ? Row() : data.SelectRow(query);
  if (const std::string error = data.GetLastError(); !error.empty()) {
    ui::MessageBox(Q(error), 0, QString(), this);
    return false;
  }
  if (current.GetID() < 1) {
    ui::MessageBox(Q(kNoWeChatReportText), 0, QString(), this);
    const Row newest = data.SelectRow(kNewestReportQuery);
    if (newest.GetID() < 1) {
      CloseSoon();
    } else {
      ShowReport(std::to_string(newest.GetID()), newest.Get("NR"));
    }
    return false;
  }
  ShowReport(report_id_, current.Get("NR"));
  return true;
}

void WeChatIntakeWindow::OnSaveClicked() {
  DeskSession& session = Session();
  DataService& data = session.data_service();
  if (!ReadShownReportAgain()) return;
  if (const std::string error = ImportWeChatReport(report_text_, report_id_); !error.empty()) {
    // A value the database cannot hold (an emoji, a text longer than its column): the operator mends
    // the report in the editor instead of deleting the customer's report.
    if (ParseStoredValueRefusal(error)) {
      // The message box names the field by the caption this window offers for its column.
      const QString question = Q(error) + QStringLiteral("\n\n") + Q(kMendInEditorQuestion);
      if (ui::MessageBox(question, ui::kButtonsYesNo, QString(), this) == ui::kAnswerYes) TakeIntoEditor();
    } else {
      ui::MessageBox(Q(error), 0, QString(), this);
    }
    return;
  }
  const Row next = data.SelectRow(kNewestReportQuery);
  if (next.GetID() < 1) {
    PushNoticeTargets& tabs = session.push_handler().targets();
    tabs.SetTabPicture(kWeChatOrdersTab, kNormalTabPicture);
    tabs.SetTabNumber(kWeChatOrdersTab, 0);
    data.CallService("tuisong", NoReportLeftPushFields());
    Close();
    return;
  }
  report_id_ = std::to_string(next.GetID());
  if (ui::MessageBox(Q(kContinueIntakeQuestion), ui::kButtonsYesNo) == ui::kAnswerYes) {
    ShowNewestReport();
  } else {
    Close();
  }
}

void WeChatIntakeWindow::OnMendClicked() {
  if (ReadShownReportAgain()) TakeIntoEditor();
}

void WeChatIntakeWindow::TakeIntoEditor() {
  std::string fields;
  if (const std::string error = ReportOrderFields(report_text_, fields); !error.empty()) {
    ui::MessageBox(Q(error), 0, QString(), this);
    return;
  }
  // The editor takes the report when it is made; an editor that does not open leaves nothing behind.
  SetWindowParam(kWorkOrderReportParam, report_id_);
  SetWindowParam(kWorkOrderReportFieldsParam, fields);
  OpenDocumentByKind("1", "", 0);
  SetWindowParam(kWorkOrderReportParam, "");
  SetWindowParam(kWorkOrderReportFieldsParam, "");
  CloseSoon();
}

void WeChatIntakeWindow::OnNextClicked() {
  DataService& data = Session().data_service();
  const Row next = data.SelectRow(OlderReportQuery(report_id_));
  if (const std::string error = data.GetLastError(); !error.empty()) {
    ui::MessageBox(Q(error), 0, QString(), this);
    return;
  }
  if (next.GetID() < 1) {
    ui::MessageBox(Q(kNoWeChatReportText), 0, QString(), this);
    CloseSoon();
    return;
  }
  if (std::to_string(next.GetID()) == report_id_) ui::MessageBox(Q(kNoOtherReportText), 0, QString(), this);
  ShowReport(std::to_string(next.GetID()), next.Get("NR"));
}

void WeChatIntakeWindow::OnDeleteClicked() {
  // A report is an order not made yet: it is given up with the right that makes orders from it.
  if (!MayDo(Action::kNewWorkOrder)) return;
  if (ui::MessageBox(Q(kDeleteReportQuestion), ui::kButtonsYesNo) != ui::kAnswerYes) return;
  DocumentService documents(Session().data_client());
  documents.DeleteRemindersWhere("ID ='" + std::to_string(LeadingInteger(report_id_)) + "'");
  if (const std::string error = Session().data_service().GetLastError(); !error.empty()) {
    ui::MessageBox(Q(error));
    return;
  }
  Close();
}

}  // namespace vz
