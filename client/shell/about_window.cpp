/*
 * Shows fixed product texts in a small borderless window and adds the database version read
 * through the data service. The constructor builds the controls, OnCreate fills the version label,
 * and OnResize places the title and the close button. The name given to the version label in the
 * constructor ties the table of labels to the later query result.
 */
#include "client/shell/about_window.h"

#include <QLabel>
#include <QPushButton>

#include "client/data/data_service.h"
#include "client/shell/module_registry.h"

namespace vz {

AboutWindow::AboutWindow(DataService& data) : data_(data) {
  setWindowTitle(QStringLiteral("关于本系统..."));
  SetBorderless(true);
  resize(420, 220);
  setAutoFillBackground(true);
  // "vz--AboutWindow" is how a Qt style sheet writes vz::AboutWindow. Naming the class keeps the
  // border off the child labels.
  setStyleSheet(QStringLiteral("vz--AboutWindow{background:#f4f6f9;border:1px solid #2d5382;}"));
  title_ = Add<QLabel>(QStringLiteral("透明标签1"));
  title_->setText(QStringLiteral("关于本系统..."));
  title_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  QFont bold = title_->font();
  bold.setBold(true);
  bold.setPointSize(bold.pointSize() + 2);
  title_->setFont(bold);
  const struct {
    const char* name;
    const char* text;
    int y;
  } labels[] = {{"标签名称", "软件名称：Vidazuro-发布版", 60},
                {"标签版本", "版本：2.30  Build 20.0505", 90},
                {"标签更新日期", "更新日期:2020-05-18", 120},
                {"标签数据版本", "", 150}};
  for (const auto& label : labels) {
    auto* control = Add<QLabel>(QString::fromUtf8(label.name), QRect(40, label.y, 340, 24));
    control->setText(QString::fromUtf8(label.text));
  }
  // Looked up by name, so the entry in the table above must keep the same name.
  database_version_ = Find<QLabel>(QStringLiteral("标签数据版本"));
  close_button_ = Add<QPushButton>(QStringLiteral("超级按钮关"), QRect(0, 0, 28, 28));
  close_button_->setText(QStringLiteral("×"));
  close_button_->setFlat(true);
  connect(close_button_, &QPushButton::clicked, this, [this] { Close(); });
  ui::OnEvent(title_, QEvent::MouseButtonPress, [this](QEvent*) {
    Close();
    return true;
  });
}

void AboutWindow::OnCreate() {
  std::string query = " select ID,XTM,XTBB,Build from xt where ID = '1'";
  const Row system = data_.SelectRow(query, 0);
  // Without a row carrying a positive ID the label stays empty.
  if (system.GetID() > 0)
    database_version_->setText(QStringLiteral("数据库版本：") + QString::fromStdString(system.Get("XTBB")) +
                               QLatin1Char('.') + QString::fromStdString(system.Get("Build")));
}

void AboutWindow::OnResize() {
  // The title fills the window, under the other labels, so that a click anywhere closes it.
  title_->setGeometry(8, 8, width(), height());
  title_->lower();
  // Keeps the button 4 pixels from the right edge: at a width of 420 it stands at 420 - 28 - 4 =
  // 388.
  close_button_->move(width() - close_button_->width() - 4, 4);
}

void AboutWindow::OnDestroy() {
  SetWindowParam("g_aboutMode", "0");
}

}  // namespace vz
