// "客户名称冲突": asked while a document is saved, when partners already carry the customer name typed
// in its head: the operator picks the partner meant (确定), or orders a new one (新建). The candidates
// and the answer travel through NameConflictGlobals(); closing without a choice answers 0, which
// cancels the caller's save.
#pragma once

#include <string_view>

#include "platform/ui/window.h"

class QPushButton;

namespace vz {

namespace ui {
class BalloonTip;
class Grid;
class HypertextBox;
}  // namespace ui

inline constexpr std::string_view kNameConflictPickRowText = "请选择一条信息！";

class NameConflictWindow : public ui::Window {
  Q_OBJECT

 public:
  NameConflictWindow();

  // 确定 and a double-click in the grid: the current row's partner; without one, the balloon.
  void Confirm();
  // 新建, the button or the link: a new customer.
  void CreateNew();

 protected:
  void OnCreate() override;
  void OnResize() override;

 private:
  ui::Grid* grid_;
  ui::HypertextBox* notice_;
  QPushButton* confirm_;
  QPushButton* create_;
  ui::BalloonTip* balloon_;
};

}  // namespace vz
