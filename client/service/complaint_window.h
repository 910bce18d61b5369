// "返修投诉": one complaint (module 2141) or rework record (module 2151) about a source order: the order
// with its technicians and the earlier records of its lineage, the category, cause, content and
// handling, and a penalty for each technician. Saving a new rework first starts the rework order in the
// work-order editor, whose ID the record keeps.
#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "client/service/complaint_controller.h"
#include "common/row.h"
#include "platform/ui/window.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;

namespace vz {

namespace ui {
class Grid;
}

class ComplaintWindow : public ui::Window {
  Q_OBJECT

 public:
  ComplaintWindow();

  // Shows the source order, its technicians with their penalties, and the lineage's history.
  void LoadOrder();
  // "选择工单": another source order from the work-order picker.
  void ChooseOrder();
  void Save();
  // "--增加--" in the category list asks for a new category; "--------" clears the choice.
  void OnCategoryChosen();

  const Row& record() const { return record_; }

 protected:
  void OnCreate() override;
  void OnDestroy() override;

 private:
  // The rework order for a new rework, from the editor: false when the save stops (an open editor kept
  // its order, or the operator declined to go on without one).
  bool StartReworkOrder(const std::string& remark);
  void FillRecord(const PenaltyTexts& penalties, const std::string& remark);
  void HookDateBox(QLineEdit* box);
  // One row of the technicians grid: code, name, commissions, penalty, staff ID.
  void AddTechnician(const std::array<std::string, 6>& cells);
  // The stored penalties matched to no technician of the order, each on a row of its own.
  void ShowFormerTechnicians(const std::vector<StoredPenalty>& unmatched);

  const ComplaintKind* kind_ = nullptr;
  Row record_;
  // A stored record as the window read it: a save writes only what differs from it.
  Row shown_;
  std::string order_id_;
  std::string lineage_;
  // The rework order the editor saved for this record, kept across refused saves.
  std::string rework_order_;
  // The record's penalties as stored, matched to the technicians by staff ID.
  std::vector<StoredPenalty> stored_penalties_;
  // Why the record could not be read at opening: a save then refuses rather than add a second record.
  std::string read_error_;

  QLineEdit* number_;
  QLineEdit* accepted_at_;
  QComboBox* acceptor_;
  QLabel* category_label_;
  QComboBox* category_;
  QCheckBox* new_order_;
  QLineEdit* cause_;
  QPlainTextEdit* content_;
  QLineEdit* handling_;
  QLineEdit* handled_at_;
  QComboBox* handler_;
  QLabel* remark_;
  std::vector<std::pair<const char*, QLineEdit*>> order_fields_;
  ui::Grid* technicians_;
  QTabWidget* pages_;
  ui::Grid* history_;
};

}  // namespace vz
