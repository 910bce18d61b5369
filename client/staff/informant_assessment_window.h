// 信息员考核 (module 4129): per informant (the staff member who took the orders in) over a period, the
// points, the valid orders and how many of them were completed past the overtime minutes and the
// overdue hours of the company's limits, measured from the app confirmation or the dispatch.
#pragma once

#include <string>

#include "client/staff/assessment_window.h"

namespace vz {

inline constexpr std::string_view kInformantAssessmentCode = "4129";

class InformantAssessmentWindow : public AssessmentWindow {
  Q_OBJECT

 public:
  InformantAssessmentWindow();

  void OnDateChooserClicked();
  // A link of the date chooser: "PGRQ" or "WXYGH" (any case) becomes the date field of the statistics.
  void SetDateField(const QString& link);
  const std::string& DateField() const { return date_field_; }

 protected:
  std::string BuildStatement(long long first_limit, long long second_limit) override;
  std::vector<std::string> Cells(const Row& row) const override;
  void SetUpColumns(const std::string& first_limit, const std::string& second_limit) override;

 private:
  std::string date_field_ = "WXYGH";
};

void RegisterInformantAssessmentWindow();

}  // namespace vz
