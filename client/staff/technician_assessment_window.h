// 维修员考核 (module 4130): per technician of the orders dispatched and completed in a period, the valid
// orders, how many took longer than each of the company's two hour limits, and optionally the orders of
// a chosen intake state and the valid orders of chosen brands. The technician box narrows the rows to
// the technicians whose names hold its text; its list drops down with the matching technicians.
#pragma once

#include <string>
#include <vector>

#include <QComboBox>

#include "client/staff/assessment_window.h"

class QListWidget;

namespace vz {

inline constexpr std::string_view kTechnicianAssessmentCode = "4130";

// A combo box that says when its list is about to show and when it has closed.
class PickerCombo : public QComboBox {
  Q_OBJECT

 public:
  using QComboBox::QComboBox;
  void showPopup() override;
  void hidePopup() override;

 signals:
  void AboutToShowList();
  void ListClosed();
};

class TechnicianAssessmentWindow : public AssessmentWindow {
  Q_OBJECT

 public:
  TechnicianAssessmentWindow();

  void OnBrandButtonClicked();
  // The technicians whose names hold the edit box's text, for the list about to drop down.
  void RefillTechnicians();
  // The list's selected technician goes into the edit box, with his staff ID as its tag.
  void TakeTechnician();
  // A key in the technician edit box; true when it was handled here.
  bool OnTechnicianKey(int key);
  bool IsPickerOpen() const { return picker_open_; }
  // The ticked brands, in list order.
  std::vector<std::string> TickedBrands() const;

 protected:
  void OnCreate() override;
  std::string BuildStatement(long long first_limit, long long second_limit) override;
  std::vector<std::string> Cells(const Row& row) const override;
  void SetUpColumns(const std::string& first_limit, const std::string& second_limit) override;

 private:
  void BuildPickerAndFilters();

  QComboBox* states_;
  ui::Button* brand_button_;
  QFrame* brand_frame_;
  QListWidget* brands_;
  QLineEdit* technician_edit_;
  PickerCombo* technicians_;
  bool picker_open_ = false;
};

void RegisterTechnicianAssessmentWindow();

}  // namespace vz
