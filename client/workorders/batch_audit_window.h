// The batch audit window "批量审核": completed work orders without an auditor, ticked and audited at
// once with their settlement partner and account, all of them or none.
#pragma once

#include <memory>

#include "client/workorders/batch_audit_controller.h"
#include "platform/ui/window.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vz {

class DeskSession;

namespace ui {
class BalloonTip;
class Grid;
class HypertextBox;
}  // namespace ui

class BatchAuditWindow : public ui::Window {
  Q_OBJECT

 public:
  // Audits for the session's operator.
  explicit BatchAuditWindow(DeskSession& session);
  ~BatchAuditWindow() override;

  void Search();
  void LoadPage(int page);
  void ShowSearchTip();
  void OpenOrderDetail();
  void Approve();

 protected:
  void OnCreate() override;
  void OnResize() override;

 private:
  void FillChoices();

  DeskSession& session_;
  std::unique_ptr<DocumentService> documents_;
  BatchAuditController controller_;

  QLineEdit* keyword_;
  QLabel* keyword_label_;
  QPushButton* search_button_;
  ui::Grid* grid_;
  ui::HypertextBox* footer_;
  QLabel* manufacturer_label_;
  QComboBox* manufacturer_;
  QLabel* account_label_;
  QComboBox* account_;
  QCheckBox* replace_all_;
  QPushButton* approve_button_;
  ui::BalloonTip* tip_;
};

}  // namespace vz
