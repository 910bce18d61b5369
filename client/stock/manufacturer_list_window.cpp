/*
 * Shows a searchable, paged grid of manufacturers, with a toolbar above and page links below. The
 * window places the widgets and passes events on, while PartnerListGrid does the list work. A
 * search turns the keyword and the checkbox into one select and shows its first page; the footer
 * links then ask only for a page number. A static pointer to the open window lets Instance find
 * it.
 */
#include "client/stock/manufacturer_list_window.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include "client/shell/grid_utilities.h"
#include "client/shell/paged_list.h"
#include "platform/ui/bars.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"

namespace vz {

namespace {

constexpr int kToolbarHeight = 30;
constexpr int kSearchHeight = 32;
constexpr int kFooterHeight = 30;

// A QPointer turns null by itself when its window is destroyed, so Instance cannot return a
// deleted window.
QPointer<ManufacturerListWindow>& OpenList() {
  static QPointer<ManufacturerListWindow> window;
  return window;
}

}  // namespace

ManufacturerListWindow::ManufacturerListWindow() {
  setWindowTitle(QStringLiteral("厂家商家"));
  resize(1000, 600);
  toolbar_ = Add<ui::ToolBar>(QStringLiteral("工具条1"));
  PartnerListGrid::AddToolbarItems(*toolbar_);
  search_frame_ = Add<QFrame>(QStringLiteral("外形框1"));
  Add<QLabel>(QStringLiteral("标签_搜索"), QRect(6, 5, 44, 22), search_frame_)
      ->setText(QStringLiteral("搜索："));
  search_box_ = Add<QLineEdit>(QStringLiteral("编辑框查找"), QRect(50, 5, 240, 22), search_frame_);
  include_out_of_use_ =
      Add<QCheckBox>(QStringLiteral("包含已停用状态"), QRect(300, 5, 130, 22), search_frame_);
  include_out_of_use_->setText(QStringLiteral("包含已停用状态"));
  search_button_ = Add<QPushButton>(QStringLiteral("厂商查找"), QRect(436, 4, 70, 24), search_frame_);
  search_button_->setText(QStringLiteral("查找"));
  grid_ = Add<ui::Grid>(QStringLiteral("高级表格1"));
  footer_ = Add<ui::HypertextBox>(QStringLiteral("简单超文本框1"));
  footer_->setFrameShape(QFrame::NoFrame);
  footer_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_ = std::make_unique<PartnerListGrid>(this, grid_, footer_);

  connect(search_button_, &QPushButton::clicked, this, &ManufacturerListWindow::Search);
  connect(search_box_, &QLineEdit::returnPressed, this, &ManufacturerListWindow::Search);
  connect(toolbar_, &ui::ToolBar::ButtonClicked, this, &ManufacturerListWindow::HandleToolbar);
  // A double click does the same as toolbar item 2, edit; the clicked row and column are not
  // passed on.
  connect(grid_, &ui::Grid::CellDoubleClicked, this, [this](int, int) { HandleToolbar(2); });
  ConnectPageLinks(*footer_, this, [this](int page) { LoadPage(page); });
  OpenList() = this;
}

ManufacturerListWindow::~ManufacturerListWindow() {
  // Clears the pointer only while it still names this window, so a newer list that took its place
  // stays registered.
  if (OpenList() == this) OpenList() = nullptr;
}

ManufacturerListWindow* ManufacturerListWindow::Instance() {
  return OpenList().data();
}

void ManufacturerListWindow::OnCreate() {
  list_->BuildColumns();
  OnResize();
  Search();
}

void ManufacturerListWindow::Search() {
  // The box and the checkbox are read only here, so a change to them shows at the next search, not
  // on paging.
  list_->ShowFirstPage(
      ManufacturerKeywordSelect(search_box_->text().toStdString(), include_out_of_use_->isChecked()));
}

void ManufacturerListWindow::LoadPage(int page) {
  list_->ShowPage(page);
}

void ManufacturerListWindow::HandleToolbar(int item) {
  list_->HandleToolbar(item, true, -1);
}

void ManufacturerListWindow::UpdateRowAfterSave(const std::string& partner_id, const Row& record) {
  list_->WriteBack(partner_id, record);
}

void ManufacturerListWindow::OnResize() {
  const int w = width();
  const int h = height();
  toolbar_->setGeometry(0, 0, w, kToolbarHeight);
  search_frame_->setGeometry(0, kToolbarHeight, w, kSearchHeight);
  const int top = kToolbarHeight + kSearchHeight;
  // At a height of 600 the grid gets 600 - 62 - 30 = 508; below 152 it keeps its minimum of 60 and
  // reaches into the footer.
  grid_->setGeometry(0, top, w, std::max(60, h - top - kFooterHeight));
  footer_->setGeometry(0, h - kFooterHeight, w, kFooterHeight);
}

}  // namespace vz
