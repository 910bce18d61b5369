#include "server/console/online_users_window.h"

#include <QLabel>
#include <QPushButton>

#include "platform/ui/grid.h"
#include "server/request/request_context.h"

namespace vz {
using namespace ui;

OnlineUsersWindow::OnlineUsersWindow(RequestContext& context) : context_(context) {
  setWindowTitle(QStringLiteral("显示在线信息"));
  resize(600, 400);
  Add<Grid>(QStringLiteral("高级表格1"));
  Add<QLabel>(QStringLiteral("标签1"));
  auto* refresh = Add<QPushButton>(QStringLiteral("按钮刷新"));
  refresh->setText(QStringLiteral("刷新"));
  connect(refresh, &QPushButton::clicked, this, [this] { Refresh(); });
}

void OnlineUsersWindow::OnCreate() {
  auto* grid = Find<Grid>(QStringLiteral("高级表格1"));
  const QStringList titles = {QStringLiteral("NO"),      QStringLiteral("ip"),
                              QStringLiteral("连接ID"),  QStringLiteral("数据库名"),
                              QStringLiteral("类型"),    QStringLiteral("clientUpdateDate"),
                              QStringLiteral("刷新时间")};
  const int widths[] = {40, 140, 50, 100, 80, 110, 60};
  grid->SetTitleRows(1);
  grid->SetRowCount(1);
  grid->SetColumnCount(int(titles.size()));
  grid->SetDefaultRowHeight(24);
  for (int column = 0; column < titles.size(); ++column) {
    grid->SetText(0, column, titles[column]);
    grid->SetColumnWidth(column, widths[column]);
  }
  Refresh();
}

void OnlineUsersWindow::OnResize() {
  Find<Grid>(QStringLiteral("高级表格1"))->setGeometry(4, 4, width() - 8, height() - 44);
  Find<QLabel>(QStringLiteral("标签1"))->setGeometry(8, height() - 34, 200, 28);
  Find<QPushButton>(QStringLiteral("按钮刷新"))->setGeometry(width() - 88, height() - 34, 80, 28);
}

void OnlineUsersWindow::Refresh() {
  auto* grid = Find<Grid>(QStringLiteral("高级表格1"));
  grid->SetRowCount(1);
  const std::vector<ConnectionRecord> records = context_.connections.Snapshot();
  const std::uint32_t now = TickCountMs();
  for (std::size_t i = 0; i < records.size(); ++i) {
    const ConnectionRecord& record = records[i];
    const int row = grid->RowCount();
    grid->InsertRow(row);
    grid->SetText(row, 0, QString::number(i + 1));
    grid->SetText(row, 1, QString::fromStdString(record.address));
    grid->SetText(row, 2, QString::number(record.connection_id));
    grid->SetText(row, 3, QString::fromStdString(record.database_name));
    grid->SetText(row, 4, record.app_flag ? QStringLiteral("APP") : QString());
    grid->SetText(row, 5, QString::fromStdString(record.update_date));
    // The tick count wraps after 49 days; the difference stays right across the wrap.
    grid->SetText(row, 6, QString::number(static_cast<std::uint32_t>(now - record.login_time)));
  }
  grid->SetReadOnly(grid->All(), true);
  Find<QLabel>(QStringLiteral("标签1"))
      ->setText(QStringLiteral("在线人数：") + QString::number(records.size()));
}

}  // namespace vz
