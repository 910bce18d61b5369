// The screenshot tour's field panel: a document head with every kind of field (drop-down, browse and
// date fields, a masked one, a plain one, a read-only one, a group title and a line, a value over two
// lines), one of them being edited, written into field-panel.png.
#include <QLineEdit>
#include <QString>

#include "client/forms/field_panel.h"
#include "platform/ui/canvas.h"
#include "platform/ui/testing/ui_testing.h"
#include "platform/ui/window.h"

namespace {

// A goods document head as a company might lay it out.
constexpr const char* kTourLayout =
    "{n:\"XS\",c:\"销售出库单\",H:{"
    "DWID:{c:\"客户名称\",w:300,t:2,n:1,l:1},"
    "LXDH:{c:\"联系电话\",w:200},"
    "RQ:{c:\"单据日期\",w:200,t:6,n:1},"
    "KFID:{c:\"出货仓库\",w:200,t:0,x:0,g:0},"
    "YGID:{c:\"经手人\",w:200,t:1},"
    "YYSJ:{c:\"预约时间\",w:200,t:7},"
    "FWXM:{c:\"服务项目\",w:200,t:3},"
    "PPID:{c:\"品牌\",w:200,t:4},"
    "XHID:{c:\"机型\",w:200,t:5},"
    "\"-\":{c:\"收款与备注\",w:1},"
    "ZDR:{c:\"制单人\",w:200,p:\"1\"},"
    "MM:{c:\"取件密码\",w:200,t:-1},"
    "BH:{c:\"单号\",w:200,p:\"1\"},"
    "GZMS:{c:\"故障描述\",w:620}}}";

struct TourValue {
  const char* key;
  const char* value;
  const char* data;
};

const TourValue kTourValues[] = {
    {"DWID", "深圳市南山区海岸城物业管理有限公司", "57"},
    {"LXDH", "0755-86001234", ""},
    {"RQ", "2024-02-15", ""},
    {"KFID", "总仓", "1"},
    {"YGID", "李明", "12"},
    {"YYSJ", "2024-02-20 09:30", ""},
    {"FWXM", "空调移机", "8"},
    {"PPID", "格力", "3"},
    {"XHID", "KFR-35GW/(35592)FNhAa-A1", "21"},
    {"ZDR", "王芳", "5"},
    {"MM", "******", "864209"},
    {"BH", "XS20240215-0031", ""},
    {"GZMS", "空调不制冷，外机有异响\r\n用户要求周末上门", ""},
};

}  // namespace

void RunFormsTour(const QString& dir) {
  auto* window = new vz::ui::Window;
  window->setWindowTitle(QStringLiteral("销售出库单"));
  window->resize(900, 250);
  auto* canvas = window->Add<vz::ui::Canvas>(QStringLiteral("画板1"), QRect(0, 0, 900, 250));
  auto* edit = window->Add<QLineEdit>(QStringLiteral("编辑框1"));
  window->Show();

  vz::FieldPanel panel;
  panel.Attach(canvas, edit, kTourLayout);
  panel.Layout(10, 10, 26, 0);
  for (const TourValue& entry : kTourValues) {
    const int index = panel.FindField(entry.key);
    panel.SetFieldData(index, entry.data);
    panel.SetFieldValue(index, entry.value);
  }
  const int warehouse = panel.FindField("KFID");
  panel.AddFieldOption(warehouse, "总仓", "1");
  panel.AddFieldOption(warehouse, "南山分仓", "2");

  // The operator is typing the contact number: the edit box sits on its cell with the highlight frame.
  const QStringList rect = QString::fromStdString(panel.GetFieldRect(panel.FindField("LXDH"))).split(',');
  if (rect.size() == 4) panel.BeginEditAt(rect[0].toInt() + 5, rect[1].toInt() + 5);
  window->resize(900, canvas->height());

  (void)vz::ui::GrabPng(*window, dir + QStringLiteral("/field-panel.png"));
  window->Destroy();
}
