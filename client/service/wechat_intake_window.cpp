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
#include "client/shell/module_registry.h"
#include "client/shell/service_order_params.h"
#include "common/json_object.h"
#include "common/text.h"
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
  const char* buttons[][2] = {{"超级按钮1", "保存"}, {"超级按钮3", "删除"}, {"超级按钮2", "取消"}};
  QPushButton* made[3];
  for (int i = 0; i < 3; ++i) {
    made[i] = Add<QPushButton>(QString::fromUtf8(buttons[i][0]), QRect(60 + i * 110, top + 10, 90, 30));
    made[i]->setText(QString::fromUtf8(buttons[i][1]));
  }
  connect(made[0], &QPushButton::clicked, this, &WeChatIntakeWindow::OnSaveClicked);
  connect(made[1], &QPushButton::clicked, this, &WeChatIntakeWindow::OnDeleteClicked);
  connect(made[2], &QPushButton::clicked, this, [this] { Close(); });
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

void WeChatIntakeWindow::OnSaveClicked() {
  DeskSession& session = Session();
  DataService& data = session.data_service();
  // Another desk may have imported or deleted the report since it was shown.
  const std::string query = ReportQuery(report_id_);
  const Row current = query.empty() ? Row() : data.SelectRow(query);
  if (const std::string error = data.GetLastError(); !error.empty()) {
    ui::MessageBox(Q(error));
    return;
  }
  if (current.GetID() < 1) {
    ui::MessageBox(Q(kNoWeChatReportText));
    const Row newest = data.SelectRow(kNewestReportQuery);
    if (newest.GetID() < 1) {
      CloseSoon();
    } else {
      ShowReport(std::to_string(newest.GetID()), newest.Get("NR"));
    }
    return;
  }
  ShowReport(report_id_, current.Get("NR"));
  if (const std::string error = ImportWeChatReport(report_text_, report_id_); !error.empty()) {
    ui::MessageBox(Q(error));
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

void WeChatIntakeWindow::OnDeleteClicked() {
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
