/*
 * Builds the tabbed view of one work order and fills it from a single load. The constructor only
 * creates the widgets, mostly with empty rectangles; OnCreate then shapes panels and grids from
 * the wxsj layout, takes the order ID from the window parameter, calls LoadOrder and lets OnResize
 * place everything. LoadOrder copies what the controller read into the fields and rows, and keeps
 * nothing of it. Pictures are the exception: they are read when their page is first shown, using
 * the order_id_ kept from the opening.
 */
#include "client/service/order_detail_window.h"

#include <QFrame>
#include <QLineEdit>
#include <QListWidget>
#include <QTabBar>
#include <QTabWidget>

#include "client/documents/document_pictures.h"
#include "client/documents/layout_text.h"
#include "client/documents/table_gateway.h"
#include "client/forms/document_form_layout.h"
#include "client/forms/field_panel.h"
#include "client/service/order_detail_controller.h"
#include "client/shell/busy_indicator.h"
#include "client/shell/desk_session.h"
#include "client/shell/grid_utilities.h"
#include "client/shell/message_window.h"
#include "client/shell/module_registry.h"
#include "client/shell/order_field_texts.h"
#include "client/shell/picture_thumbnails.h"
#include "common/text.h"
#include "platform/ui/canvas.h"
#include "platform/ui/grid.h"
#include "platform/ui/qt_strings.h"

namespace vz {

namespace {

constexpr int kOrderDetailRowHeight = 22;
// Position of " 图片管理 " in kOrderDetailPages, counted from 0; it has to move if the pages are
// reordered.
constexpr int kOrderDetailPicturePage = 7;
// The order is fixed by the constructor, which puts each page's widgets into pages[i] by the same
// index.
const char* const kOrderDetailPages[] = {"工单详情 ", "服务项目 ", " 配件管理 ", " 其它支出 ",
                                         " 参数 ",    " 发件信息 ", " 财务管理 ", " 图片管理 "};

QStringList Titles(std::initializer_list<const char*> texts) {
  QStringList list;
  for (const char* text : texts) list << Q(text);
  return list;
}

// The other fees of HJFXX, one row each below the title row.
void FillOtherFeeGrid(std::string_view text, ui::Grid& grid) {
  // Back to the title row alone, so a second call would replace the fees and not add to them.
  grid.SetRowCount(1);
  for (const FeeLine& fee : SplitFeeText(text)) {
    // The editor writes every item with a trailing blank: what follows the last one is no item.
    if (fee.name.empty() && fee.amount.empty() && fee.settlement.empty()) continue;
    // The row count before the insert is the index of the new last row: 1 for the first fee, 2 for
    // the next.
    const int row = grid.RowCount();
    grid.InsertRow(row);
    grid.SetText(row, 1, Q(fee.name));
    grid.SetText(row, 2, Q(fee.amount));
    grid.SetText(row, 3, Q(fee.settlement));
  }
}

}  // namespace

OrderDetailWindow::OrderDetailWindow()
    : head_panel_(std::make_unique<FieldPanel>()), foot_panel_(std::make_unique<FieldPanel>()) {
  setWindowTitle(QStringLiteral("工单详情"));
  resize(1000, 640);
  tabs_ = Add<QTabWidget>(QStringLiteral("高级选择夹返馈"));
  QWidget* pages[8];
  // The tab widget takes ownership of each page, so the raw pointers are needed only while the
  // constructor places the children.
  for (int i = 0; i < 8; ++i) tabs_->addTab(pages[i] = new QWidget, Q(kOrderDetailPages[i]));
  head_canvas_ = Add<ui::Canvas>(QStringLiteral("画板1"), QRect(), pages[0]);
  head_edit_ = Add<QLineEdit>(QStringLiteral("编辑框1"), QRect(), head_canvas_);
  foot_canvas_ = Add<ui::Canvas>(QStringLiteral("画板3"), QRect(), pages[0]);
  foot_edit_ = Add<QLineEdit>(QStringLiteral("编辑框2"), QRect(), foot_canvas_);
  service_grid_ = Add<ui::Grid>(QStringLiteral("高级表格服务"), QRect(), pages[1]);
  service_totals_ = Add<QFrame>(QStringLiteral("外形框服务"), QRect(), pages[1]);
  part_grid_ = Add<ui::Grid>(QStringLiteral("高级表格配件"), QRect(), pages[2]);
  part_totals_ = Add<QFrame>(QStringLiteral("外形框配件"), QRect(), pages[2]);
  fee_grid_ = Add<ui::Grid>(QStringLiteral("高级表格其它费"), QRect(), pages[3]);
  fee_totals_ = Add<QFrame>(QStringLiteral("外形框其它"), QRect(), pages[3]);
  param_grid_ = Add<ui::Grid>(QStringLiteral("高级表格3"), QRect(), pages[4]);
  for (QFrame* frame : {service_totals_, part_totals_, fee_totals_}) frame->setFrameShape(QFrame::StyledPanel);
  Add<QLineEdit>(QStringLiteral("发件日期编辑框"), QRect(80, 10, 160, 24), pages[5]);
  finance_canvas_ = Add<ui::Canvas>(QStringLiteral("画板财务"), QRect(), pages[6]);
  picture_canvas_ = Add<ui::Canvas>(QStringLiteral("画板图片"), QRect(), pages[7]);
  picture_list_ = Add<QListWidget>(QStringLiteral("超级列表框图"), QRect(), picture_canvas_);
  picture_list_->setViewMode(QListView::IconMode);
  picture_list_->setIconSize(QSize(64, 64));
  picture_list_->setResizeMode(QListView::Adjust);
  // Connected last: adding the first tab already signals a page change, and for the picture page
  // the handler uses picture_list_.
  connect(tabs_, &QTabWidget::currentChanged, this, &OrderDetailWindow::OnPageChanged);
}

// Defined here and not in the header, because unique_ptr needs the complete FieldPanel to delete
// it.
OrderDetailWindow::~OrderDetailWindow() = default;

void OrderDetailWindow::OnCreate() {
  ShowBusyIndicator(this);
  LayoutTexts layouts(GetTableGateway(), [](const std::string& text) { ShowMessageBox(Q(text)); });
  const std::string layout = layouts.GetLayoutText("wxsj");

  head_panel_->Attach(head_canvas_, head_edit_, layout, "H");
  // This field is added by code after those of the layout, and before Layout so that it is placed
  // with them.
  head_panel_->AddField("维修技师", "WXYXM", 80);
  head_panel_->Layout(4, 10, 24, 4);
  foot_panel_->Attach(foot_canvas_, foot_edit_, layout, "F");
  foot_panel_->Layout();

  part_grid_->SetRowCount(1);
  // Entry j of line_columns_ describes grid column j; LoadOrder relies on this to find each cell's
  // key.
  line_columns_ = SetUpLinesGrid(*part_grid_, layout);
  // The titles from 编号 to ID are in the order of the key list in LoadOrder. The width 0 keeps the
  // ID column out of sight.
  SetUpGrid(*service_grid_, kOrderDetailRowHeight, 1, {50, 120, 260, 100, 80, 380, 0},
            Titles({"No", "编号", "服务名称", "结算方式", "服务费", "备注", "ID"}));
  SetUpGrid(*fee_grid_, kOrderDetailRowHeight, 1, {50, 300, 150, 100, 0},
            Titles({"No", "费用名称", "金额", "结算方式", "ID"}));
  SetUpGrid(*param_grid_, kOrderDetailRowHeight, 1, {200, 340}, Titles({"参数项目", "参数内容"}));

  const std::string id_text = WindowParam(kOrderDetailIdParam);
  // The ID counts only if the trimmed text is exactly the number read from it. " 5601 " gives
  // 5601; "12x" reads as 12, whose text differs, and gives 0, as do "" and "007".
  order_id_ = Trim(id_text) == std::to_string(LeadingInteger(Trim(id_text))) ? LeadingInteger(Trim(id_text)) : 0;
  LoadOrder(order_id_);
  HideBusyIndicator();
  OnResize();
}

// Runs once per opening, after the grids are set up: part and service rows are appended without
// clearing. A refused ID or a failed query returns before any field or row is filled.
void OrderDetailWindow::LoadOrder(long long id) {
  if (id <= 0) {
    // A negative ID such as -5 passes the text check in OnCreate; setting 0 here keeps
    // FillOrderPictures from asking for it.
    order_id_ = 0;
    ShowMessageBox(Q(kOrderDetailNoIdText));
    return;
  }
  const OrderDetailData data = LoadOrderDetail(id);
  if (!data.error.empty()) {
    ShowMessageBox(Q(data.error));
    return;
  }
  for (int i = 1; i <= head_panel_->GetFieldCount(); ++i) {
    const std::string key = head_panel_->GetFieldKey(i);
    // For these three keys the field shows a name, so the stored ID is kept beside it as the
    // field's data: KFID shows 维修仓 and holds 5501.
    if (key == "KFID" || key == "YGID" || key == "DWID") head_panel_->SetFieldData(i, data.order.Get(key));
    head_panel_->SetFieldValue(i, OrderDetailHeadText(data, key, head_panel_->GetFieldInputType(i)));
  }
  for (int i = 1; i <= foot_panel_->GetFieldCount(); ++i) {
    const std::string key = foot_panel_->GetFieldKey(i);
    const std::string type = foot_panel_->GetFieldInputType(i);
    foot_panel_->SetFieldValue(i, IsDateInputType(type) ? DateFieldText(data.order.Get(key), type)
                                                        : data.order.Get(key));
  }

  // The last column is reserved for the part's ID, so the layout's columns stop before it even if
  // the layout lists more.
  const int id_column = part_grid_->ColumnCount() - 1;
  for (int i = 1; i <= data.lines.GetCount(); ++i) {
    const Row line = data.lines.GetItem(i);
    const int row = part_grid_->RowCount();
    part_grid_->InsertRow(row);
    for (int j = 1; j <= line_columns_.GetCount() && j < id_column; ++j) {
      const std::string key = line_columns_.GetItem(j).Get("LM");
      if (IsOrderDetailTickKey(key)) {
        // Only the stored text 真 ticks the cell; an empty or any other value leaves it unticked.
        part_grid_->SetChecked(row, j, line.Get(key) == "真");
      } else {
        part_grid_->SetText(row, j, Q(OrderDetailLineText(key, line.Get(key))));
      }
    }
    part_grid_->SetText(row, id_column, Q(line.Get("PJID")));
  }

  for (int i = 1; i <= data.services.GetCount(); ++i) {
    const Row item = data.services.GetItem(i);
    const int row = service_grid_->RowCount();
    service_grid_->InsertRow(row);
    int column = 1;
    // The keys fill columns 1 to 6 in title order; column 0, No, is not written here.
    for (const char* key : {"BH", "MC", "JSLX", "FWJE", "BZ", "FWID"}) service_grid_->SetText(row, column++, Q(item.Get(key)));
  }
  FillOtherFeeGrid(data.order.Get("HJFXX"), *fee_grid_);
}

// The tag "1" on the picture list marks it as read, so going back to the page does not query
// again.
void OrderDetailWindow::OnPageChanged(int page) {
  if (page != kOrderDetailPicturePage || ui::Tag(picture_list_) == QStringLiteral("1")) return;
  FillOrderPictures();
  // Set even when no picture was found or there is no order: the list is then not read again in
  // this window.
  ui::SetTag(picture_list_, QStringLiteral("1"));
}

void OrderDetailWindow::FillOrderPictures() {
  if (order_id_ <= 0) return;
  DocumentPictures pictures(Session().data_client(), GetTableGateway(), Session().program_folder(),
                            [](const std::string& text) { ShowMessageBox(Q(text)); });
  std::vector<PictureListItem> items = pictures.ListPictures(std::to_string(order_id_), "1");
  // The view adds nothing: the editor's "新增" entry stays out.
  std::erase_if(items, [](const PictureListItem& item) { return item.value <= 0; });
  ShowPictureThumbnails(*picture_list_, items);
}

// Also called at the end of OnCreate, since most widgets have no size until then.
void OrderDetailWindow::OnResize() {
  tabs_->setGeometry(0, 5, width(), height() - 5);
  const int header = tabs_->tabBar()->height();
  const int page_w = tabs_->width() - 4;
  const int page_h = tabs_->height() - header - 4;
  head_canvas_->setGeometry(0, 3, page_w, page_h - 10);
  head_panel_->Layout();
  // The footer starts where the head canvas ends and keeps its own height, so the head has to be
  // placed first.
  foot_canvas_->setGeometry(0, head_canvas_->y() + head_canvas_->height(), page_w, foot_canvas_->height());
  foot_panel_->Layout();
  // The 30 covers the 3 pixels above a grid and the 24 of its totals frame, with 3 to spare: a
  // page height of 600 gives a grid of 570 and totals from 573 to 597.
  const int grid_h = page_h - 30;
  for (auto [grid, totals] : {std::pair{service_grid_, service_totals_}, std::pair{part_grid_, part_totals_},
                              std::pair{fee_grid_, fee_totals_}}) {
    grid->setGeometry(0, 3, page_w, grid_h);
    totals->setGeometry(0, 3 + grid_h, page_w, 24);
  }
  param_grid_->setGeometry(0, 3, page_w, grid_h);
  picture_canvas_->setGeometry(0, 3, page_w, grid_h);
  picture_list_->setGeometry(0, 0, page_w, grid_h);
  finance_canvas_->setGeometry(0, 3, page_w, grid_h);
}

}  // namespace vz
