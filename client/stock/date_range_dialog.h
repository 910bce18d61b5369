// "条件选择": the small modal dialog that asks for a period before a query over it. It empties the
// range when it opens and sets it on 确定 (start YYYY-MM-DD, end YYYY-MM-DD 23:59), so an empty start
// afterwards means the operator cancelled; "保存条件" remembers the range in sys.ini [日期].
#pragma once

#include <string_view>

#include "platform/ui/window.h"

class QCheckBox;
class QPushButton;

namespace vz {

namespace ui {
class DateBox;
}

inline constexpr std::string_view kDateRangeStartParam = "g_dateRangeStart";
inline constexpr std::string_view kDateRangeEndParam = "g_dateRangeEnd";
inline constexpr std::string_view kDateRangeCaption = "条件选择";

class DateRangeDialog : public ui::Window {
  Q_OBJECT

 public:
  DateRangeDialog();

  void OnConfirm();

 private:
  ui::DateBox* start_;
  ui::DateBox* end_;
  QCheckBox* remember_;
  QPushButton* ok_;
  QPushButton* cancel_;
};

// Opens the dialog modally; true when the operator gave a range (then in the two window parameters).
bool AskDateRange(QWidget* owner = nullptr);

}  // namespace vz
