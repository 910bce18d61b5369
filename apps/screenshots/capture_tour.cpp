// The clipboard capture window "录制" beside a new work order, with three texts captured into its
// mapped rows.
#include <QClipboard>
#include <QGuiApplication>

#include <cstdio>

#include "apps/screenshots/tour.h"
#include "client/data/data_client.h"
#include "client/shell/desk_session.h"
#include "client/shell/module_registry.h"
#include "client/workorders/clipboard_capture_window.h"
#include "client/workorders/work_order_window.h"
#include "platform/ui/controls.h"
#include "platform/ui/grid.h"

namespace vz {

// Maps four order fields in the sysinfo row, opens an empty work order with the capture window
// attached, and feeds it three texts through the real system clipboard. The mapping must be stored
// and the order state and parameters reset before the windows are created, so nothing from an
// earlier tour shows in them.
void RunCaptureTour(const QString& dir) {
  if (!RunTourSql({"insert into sysinfo (BH, MC, SZ) values ('watch_clipboard', '监视剪贴板', "
                   "',DWID,,GDDH,,LXDZ,,BXGZ,')"}))
    return;
  WorkOrderGlobals() = WorkOrderState();
  SetWindowParam("g_workOrderIdParam", "");
  SetWindowParam("g_workOrderInstallParam", "0");
  auto* editor = new WorkOrderWindow();
  editor->Show();
  ClipboardCaptureWindow* capture = OpenClipboardCaptureWindow(*editor);
  for (const char* text : {"周丽华", "13588886666", "西湖区文三路90号3单元502室"}) {
    QGuiApplication::clipboard()->setText(QString::fromUtf8(text));
    // The timer is fired by hand after each text; otherwise the next setText could replace the
    // clipboard content before it was picked up.
    capture->Find<ui::Timer>(QStringLiteral("时钟剪贴板"))->Fire();
  }
  Settle(100);
  Shoot(*capture, dir, QStringLiteral("clipboard-capture.png"));
  // The capture window was opened on the editor, so it goes first.
  capture->Destroy();
  editor->Destroy();
}

}  // namespace vz
