// The picker's tour: the picker "请选择" in the parts mode with a page of parts (picker-parts.png), and
// the drop-down calendar of a date field under its field panel (calendar-popup.png).
#include <QLineEdit>
#include <QString>

#include <string>
#include <vector>

#include "apps/screenshots/tour.h"
#include "client/forms/drop_down_hand_over.h"
#include "client/forms/field_layout.h"
#include "client/forms/field_panel.h"
#include "client/shell/desk_session.h"
#include "client/shell/drop_down_popup_window.h"
#include "client/shell/picker_window.h"
#include "platform/ui/canvas.h"
#include "platform/ui/testing/ui_testing.h"
#include "platform/ui/window.h"

namespace vz {

namespace {

// Parts a repair company keeps, as the operator would have entered them.
void AddTourParts() {
  // The five texts of a row go by position into BH, PJCB, MC, XH and XSJ, so their order must
  // match the column list in the insert below.
  const char* parts[][5] = {
      {"PJ0001", "GL-YSJ-01", "压缩机", "QXA-B141zF030", "860"},
      {"PJ0002", "GL-DR-35", "启动电容", "CBB65 35μF", "28"},
      {"PJ0003", "MD-NTC-10", "温度传感器", "NTC 10K", "15"},
      {"PJ0004", "HE-DJ-220", "风扇电机", "YDK-35-6", "145"},
      {"PJ0005", "GL-YK-01", "空调遥控器", "YB1FA", "35"},
      {"PJ0006", "MD-BSF-02", "四通阀", "SHF-4H-34U", "120"},
      {"PJ0007", "HE-MFT-30", "冰箱门封条", "BCD-216", "60"},
      {"PJ0008", "XY-JRG-15", "热水器加热管", "2000W", "88"},
      {"PJ0009", "LG-PSB-01", "洗衣机排水泵", "B20-6A", "75"},
      {"PJ0010", "GL-ZB-07", "空调主板", "30138000", "320"},
      {"PJ0011", "TY-TJ-R410", "制冷剂 R410A", "10kg/瓶", "460"},
      {"PJ0012", "TY-TG-06", "铜管", "Φ6.35×0.6", "22"},
  };
  std::vector<std::string> statements;
  for (const auto& part : parts) {
    // The first row ends in values ('PJ0001', 'GL-YSJ-01', '压缩机', 'QXA-B141zF030', '860', '1',
    // '假'). The texts are put between quotes as they stand, so a part's text must not contain a
    // single quote. The leading std::string is needed because two character pointers cannot be
    // joined with +.
    statements.push_back(std::string("insert into pjsj (BH, PJCB, MC, XH, XSJ, PJFL, XS) values ('") +
                         part[0] + "', '" + part[1] + "', '" + part[2] + "', '" + part[3] + "', '" + part[4] +
                         "', '1', '假')");
  }
  // The twelve inserts go out as one batch.
  Session().data_service().ExecuteBatch(statements);
}

void TourPicker(const QString& dir) {
  AddTourParts();
  Picker().mode_tag = "pjsj";
  // The handler must be registered before OpenPicker, which runs the picker as a modal window. It
  // resizes first, so the picture has the new size, and closes last, which lets OpenPicker return.
  TourDialogs().ModalWindow(QStringLiteral("请选择"), [&dir](ui::Window& window) {
    window.resize(700, 520);
    Shoot(window, dir, QStringLiteral("picker-parts.png"));
    window.Close();
  });
  OpenPicker();
}

void TourCalendar(const QString& dir) {
  // Comes before ShowOptionPopup, so that a popup is available when field 1 asks for one.
  InstallDropDownPopup();
  auto* window = new ui::Window;
  window->setWindowTitle(QStringLiteral("维修安装工单"));
  window->resize(520, 300);
  auto* canvas = window->Add<ui::Canvas>(QStringLiteral("画板1"), QRect(0, 0, 520, 300));
  auto* edit = window->Add<QLineEdit>(QStringLiteral("编辑框1"));
  window->Show();
  FieldPanel panel;
  panel.Attach(canvas, edit);
  panel.AddField("预约日期", "YYRQ", 240);
  // Fields are numbered from 1 in the order they are added, so 1 means 预约日期 here and in the calls
  // below.
  panel.SetFieldInputType(1, "6");
  panel.AddField("联系电话", "LXDH", 240);
  // Has to follow the AddField calls and precede GetFieldRect, which needs the fields in place.
  panel.Layout(10, 10, 26, 0);
  panel.SetFieldValue(1, "2024-02-15");
  // The rectangle comes as text, and parsing it may give nothing; then the hit is left out.
  // Otherwise the point lies 5 pixels inside the cell's top left corner: a cell at left 80, top 10
  // is hit at (85, 15).
  const std::optional<forms::CellRect> cell = forms::ParseCellRect(panel.GetFieldRect(1));
  if (cell) panel.HitTest(cell->left + 5, cell->top + 5);
  edit->setText(QStringLiteral("2024-02-15"));
  panel.ShowOptionPopup(1);
  // With no popup open the pointer is null and the picture is skipped, but the closing steps below
  // still run.
  if (DropDownPopupWindow* popup = CurrentDropDownPopup()) {
    ShootStack(*window, {popup}, dir, QStringLiteral("calendar-popup.png"));
  }
  // The popup is closed while the window it belongs to still exists.
  CloseDropDownPopup();
  window->Destroy();
}

}  // namespace

void RunPickerTour(const QString& dir) {
  TourPicker(dir);
  TourCalendar(dir);
}

}  // namespace vz
