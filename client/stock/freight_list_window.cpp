/*
 * Builds the freight window's controls in code and fills its grid page by page from the search
 * fields. Search turns the fields into one statement held in page_; LoadPage runs it for a page
 * and rewrites grid, footer and cursor, so page links reuse the conditions of the last search.
 * Shipping, booking, settling and opening work on the document id in the cursor row's last column,
 * and UpdateToolbar reads that document afresh to decide which buttons apply. The dialogs and the
 * settlement window receive the id through window parameters, which are set before the window
 * opens.
 */
#include "client/stock/freight_list_window.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <algorithm>

#include "client/documents/document_service.h"
#include "client/documents/table_gateway.h"
#include "client/shell/busy_indicator.h"
#include "client/shell/date_texts.h"
#include "client/shell/desk_session.h"
#include "client/shell/document_router.h"
#include "client/shell/grid_utilities.h"
#include "client/shell/lookup_combos.h"
#include "client/shell/module_registry.h"
#include "client/shell/paged_list.h"
#include "client/shell/paging_footer.h"
#include "client/shell/picker_controller.h"
#include "client/shell/picker_window.h"
#include "client/stock/freight_controller.h"
#include "client/stock/ship_goods_window.h"
#include "client/stock/shipment_edit_window.h"
#include "common/part_line_rule.h"
#include "common/text.h"
#include "platform/ui/controls.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/qt_strings.h"

namespace vz {
namespace {

constexpr int kToolbarHeight = 34;
constexpr int kSearchHeight = 136;
constexpr int kFooterHeight = 24;
// Zero-based index of the id column. It must stay in step with the last entry of the cells array
// in LoadPage and the last title in OnCreate; its width there is 0.
constexpr int kIdColumn = 15;

std::string DayOf(const ui::DateBox& box) {
  return S(box.date().toString(QStringLiteral("yyyy-MM-dd")));
}

// No selection gives 0, the same value the blank entries added in OnCreate carry, so the search
// treats both alike.
long long ChosenId(const QComboBox& combo) {
  return combo.currentIndex() < 0 ? 0 : combo.currentData().toLongLong();
}

}  // namespace

FreightListWindow::FreightListWindow() {
  setWindowTitle(QStringLiteral("货运管理"));
  resize(1000, 600);
  toolbar_ = Add<QFrame>(QStringLiteral("工具条1"), QRect(0, 0, 1000, kToolbarHeight));
  // The first argument becomes the object name, by which the tests find and click the buttons.
  auto tool = [this](const char* name, const char* caption, int left, int width) {
    auto* button = Add<QPushButton>(QString::fromUtf8(name), QRect(left, 3, width, 28), toolbar_);
    button->setText(QString::fromUtf8(caption));
    return button;
  };
  ship_ = tool("按钮收发货", "收发货", 10, 80);
  settle_ = tool("按钮物流结算", "物流结算", 94, 80);
  book_ = tool("按钮预约时间", "预约时间", 186, 80);
  export_ = tool("按钮导出", " 导出", 278, 70);
  export_->setToolTip(QStringLiteral("导出数据"));
  print_ = tool("按钮打印", " 打印", 352, 70);

  search_area_ = Add<QTabWidget>(QStringLiteral("高级选择夹1"), QRect(0, kToolbarHeight, 1000, kSearchHeight));
  auto* page = new QWidget();
  search_area_->addTab(page, QStringLiteral("查询条件"));
  auto label = [this, page](const char* text, int left, int top) {
    Add<QLabel>(QString::fromUtf8(text), QRect(left, top, 70, 24), page)->setText(QString::fromUtf8(text));
  };
  label("报表其间：", 8, 8);
  start_ = Add<ui::DateBox>(QStringLiteral("日期框1"), QRect(78, 8, 110, 24), page);
  end_ = Add<ui::DateBox>(QStringLiteral("日期框2"), QRect(192, 8, 110, 24), page);
  label(" 状态 ：", 318, 8);
  state_ = Add<QComboBox>(QStringLiteral("组合框状态"), QRect(388, 8, 130, 24), page);
  // The item data is the state number the query compares with; -1 leaves the state out of the
  // conditions.
  state_->addItem(QString(), -1);
  state_->addItem(QStringLiteral("等待发货"), 0);
  state_->addItem(QStringLiteral("已发货,未签收"), 2);
  state_->addItem(QStringLiteral("回单已签收"), 3);
  // Index 1 is 等待发货, so the first Search, run from OnCreate, lists what still has to be shipped.
  state_->setCurrentIndex(1);
  label("往来单位：", 8, 40);
  partner_ = Add<QComboBox>(QStringLiteral("组合框单位"), QRect(78, 40, 190, 24), page);
  auto* find_partner = Add<QPushButton>(QStringLiteral("超级按钮_客户选择"), QRect(270, 40, 70, 24), page);
  find_partner->setText(QStringLiteral("查找单位"));
  label("物流单位：", 350, 40);
  carrier_ = Add<QComboBox>(QStringLiteral("组合框物流单位"), QRect(420, 40, 190, 24), page);
  auto* find_carrier = Add<QPushButton>(QStringLiteral("超级按钮_客户选择1"), QRect(612, 40, 70, 24), page);
  find_carrier->setText(QStringLiteral("查找单位"));
  label("运 单 号：", 8, 72);
  waybill_ = Add<QLineEdit>(QStringLiteral("编辑框运单号"), QRect(78, 72, 150, 24), page);
  label("车牌号码：", 240, 72);
  plate_ = Add<QLineEdit>(QStringLiteral("编辑框车牌"), QRect(310, 72, 120, 24), page);
  label("货运备注：", 442, 72);
  remark_ = Add<QLineEdit>(QStringLiteral("编辑框备注"), QRect(512, 72, 170, 24), page);
  auto* search = Add<QPushButton>(QStringLiteral("超级按钮货运搜索"), QRect(700, 70, 80, 28), page);
  search->setText(QStringLiteral("搜索"));

  grid_ = Add<ui::Grid>(QStringLiteral("高级表格1"));
  footer_ = Add<ui::HypertextBox>(QStringLiteral("简单超文本框1"));

  connect(search, &QPushButton::clicked, this, &FreightListWindow::Search);
  connect(find_partner, &QPushButton::clicked, this, [this] { PickPartner(*partner_, ""); });
  // The extra condition narrows the same picker to partners whose WLBZ is 真.
  connect(find_carrier, &QPushButton::clicked, this, [this] { PickPartner(*carrier_, " and WLBZ='真'"); });
  connect(grid_, &ui::Grid::CurrentCellChanged, this, &FreightListWindow::UpdateToolbar);
  connect(grid_, &ui::Grid::CellDoubleClicked, this, &FreightListWindow::OpenDocument);
  // The dialog may have moved the document on, so the toolbar is read again. The grid is not: its
  // row keeps the old state text until the next fill.
  connect(ship_, &QPushButton::clicked, this, [this] {
    ShipOrSignOff();
    UpdateToolbar();
  });
  connect(settle_, &QPushButton::clicked, this, [this] {
    SettleLogistics();
    UpdateToolbar();
  });
  connect(book_, &QPushButton::clicked, this, [this] {
    BookShipping();
    UpdateToolbar();
  });
  connect(export_, &QPushButton::clicked, this, [this] { (void)ExportGridToExcel(*grid_, this, nullptr); });
  connect(print_, &QPushButton::clicked, this, [this] { (void)grid_->PrintPreview(this); });
  ConnectPageLinks(*footer_, this, [this](int page) { LoadPage(page); });
}

// The range runs from 30 days back to the session's today, both included: on 2026-03-31 it starts
// at 2026-03-01.
void FreightListWindow::OnCreate() {
  const DateTime now = GetSessionDateTime();
  const QDate today(now.year, now.month, now.day);
  end_->setDate(today);
  start_->setDate(today.addDays(-30));
  partner_->addItem(QString(), QVariant::fromValue<qlonglong>(0));
  carrier_->addItem(QString(), QVariant::fromValue<qlonglong>(0));
  // Widths, titles and the cells array in LoadPage share one order of sixteen columns; a column
  // added or moved has to change in all three.
  SetUpGrid(*grid_, 20, 1, {40, 80, 80, 80, 80, 150, 90, 80, 90, 100, 100, 150, 80, 200, 80, 0},
            {QStringLiteral("行号"), QStringLiteral("单据类型"), QStringLiteral("处理时间"),
             QStringLiteral("货运状态"), QStringLiteral("预约时间"), QStringLiteral("发货时间"),
             QStringLiteral("货运方式"), QStringLiteral("物流公司"), QStringLiteral("车牌号码"),
             QStringLiteral("运单号"), QStringLiteral("货运备注"), QStringLiteral("单位名称"),
             QStringLiteral("单位电话"), QStringLiteral("地址"), QStringLiteral("回单签收人"), QStringLiteral("id")});
  grid_->SetColumnType(5, ui::CellType::Date);
  Search();
}

// Later page links run the statement built here, so editing a field has no effect until the next
// search.
void FreightListWindow::Search() {
  FreightSearch search;
  search.start = DayOf(*start_);
  search.end = DayOf(*end_);
  search.state = state_->currentIndex() < 0 ? -1 : state_->currentData().toInt();
  search.partner_id = ChosenId(*partner_);
  search.carrier_id = ChosenId(*carrier_);
  search.waybill = S(waybill_->text());
  search.plate = S(plate_->text());
  search.remark = S(remark_->text());
  // Read at each search, so a changed page size applies from the next search on, not from the next
  // page link.
  page_.SetPageSize(Session().main_values.list_page_size);
  page_.SetSql(FreightListQuery(search));
  LoadPage(1);
}

void FreightListWindow::LoadPage(int page) {
  page_.SetPage(page);
  ShowBusyIndicator(this);
  // Row 0 is the heading; cutting back to one row drops the previous page.
  grid_->SetRowCount(1);
  const Pager pager = Session().data_service().QueryPage(page_);
  const RowSet rows = pager.GetRows();
  TableGateway& gateway = GetTableGateway();
  if (kinds_.GetCount() == 0) kinds_ = gateway.ListDocumentKinds(" where XT='1' order by PX");
  // One clock reading for the whole page keeps the hours of its rows comparable.
  const DateTime now = LocalNow();
  for (int i = 1; i <= rows.GetCount(); ++i) {
    const Row head = rows.GetItem(i);
    InsertGridRowAt(*grid_);
    const int row = grid_->RowCount() - 1;
    // A shipment without a carrier stores -1, and an unshipped document may hold an empty text;
    // neither is looked up, and the cell stays blank.
    const long long carrier = LeadingInteger(head.Get(kFreightCarrierAlias));
    const std::string cells[] = {
        "",
        TableGateway::LookupNameInRows(kinds_, LeadingInteger(head.Get("KID"))),
        HandlingHours(head.Get("RQ"), head.Get("WGRQ"), now),
        FreightStateWord(head.Get(kFreightStateAlias)),
        head.Get("YYRQ"),
        head.Get("FJRQ"),
        head.Get(kFreightWayAlias),
        carrier > 0 ? gateway.GetPartnerById(std::to_string(carrier)).Get("MC") : std::string(),
        head.Get(kFreightVehicleAlias),
        head.Get("FJPH"),
        head.Get(kFreightRemarkAlias),
        head.Get("KHXM"),
        head.Get("GDDH"),
        head.Get("LXDZ"),
        head.Get("HFRY"),
        head.Get("ID"),
    };
    for (int c = 0; c < 16; ++c) grid_->SetText(row, c, Q(cells[c]));
  }
  footer_->SetHypertext(Q(BuildPagerHtml(pager)));
  TrackListFooter(*grid_, *footer_);
  if (grid_->RowCount() > 1) grid_->SetCurrentCell(1, 1);
  // Called directly because an empty result sets no cursor cell, and the buttons must still let go
  // of the previous document.
  UpdateToolbar();
  HideBusyIndicator();
}

// Gives "0" for the heading, for no row and for an id that is not positive. The result is
// therefore plain digits, which is why callers can put it between quotes in a condition.
std::string FreightListWindow::CursorDocumentId() const {
  const int row = grid_->CurrentRow();
  if (row < 1 || row >= grid_->RowCount()) return "0";
  return std::to_string(std::max(0LL, LeadingInteger(S(grid_->Text(row, kIdColumn)))));
}

// Goes by the stored head and not by the grid's text, so a state changed since the page was filled
// counts here. The settlement button is left as it is.
void FreightListWindow::UpdateToolbar() {
  DocumentService documents(Session().data_client());
  const std::string id = CursorDocumentId();
  const Row head = id == "0" ? Row() : documents.GetHeadWhere(" where ID ='" + id + "'");
  const FreightCommands commands = FreightCommandsOf(head);
  ship_->setText(Q(commands.caption));
  ship_->setEnabled(commands.ship_or_sign);
  book_->setEnabled(commands.book);
}

void FreightListWindow::ShipOrSignOff() {
  const std::string id = CursorDocumentId();
  if (id == "0") return;
  // The caption decides the action, so this text has to equal the one FreightCommandsOf gives for
  // a shipped sale.
  if (ship_->text() == QStringLiteral("回单签收")) {
    SetWindowParam(kSignDocumentIdParam, id);
    (new ShipmentEditWindow())->ShowModal(this);
    return;
  }
  // Set on each call because BookShipping leaves the same parameter at "1".
  SetWindowParam(kShipBookingModeParam, "0");
  SetWindowParam(kShipDocumentIdParam, id);
  (new ShipGoodsWindow())->ShowModal(this);
}

void FreightListWindow::BookShipping() {
  SetWindowParam(kShipBookingModeParam, "1");
  SetWindowParam(kShipDocumentIdParam, CursorDocumentId());
  (new ShipGoodsWindow())->ShowModal(this);
}

void FreightListWindow::SettleLogistics() {
  const std::string id = CursorDocumentId();
  if (id == "0") return;
  SetWindowParam(kLogisticsOrderIdParam, id);
  (void)OpenMenuWindow(kLogisticsSettlementEntry);
}

void FreightListWindow::OpenDocument() {
  const std::string id = CursorDocumentId();
  if (id == "0") return;
  std::string condition = "ID ='" + id + "'";
  // The grid shows the kind's name only, so its number is looked up before the document's window
  // can be chosen.
  const std::string kind = Session().data_service().LookupValue("wxsj", "KID", condition);
  OpenDocumentByKind(kind, id, 0);
}

void FreightListWindow::PickPartner(QComboBox& combo, const char* extra_condition) {
  // Starting from fresh values keeps the condition of an earlier pick out of this one. A result
  // that is not a positive id leaves the combo as it was.
  Picker() = PickerValues();
  Picker().mode_tag = "khsj";
  Picker().extra_condition = extra_condition;
  const std::string id = OpenPicker(this);
  if (LeadingInteger(id) > 0) SelectComboItemById(Session().data_service(), "khsj", combo, id);
}

void FreightListWindow::OnResize() {
  toolbar_->setGeometry(0, 0, width(), kToolbarHeight);
  search_area_->setGeometry(0, kToolbarHeight, width(), kSearchHeight);
  const int top = kToolbarHeight + kSearchHeight;
  // The grid takes what the fixed bands leave, but at least 40. At height 600 the top is 170, the
  // grid gets 600 - 170 - 24 - 1 = 405, and the footer runs from 576 to 600.
  const int height_left = std::max(40, height() - top - kFooterHeight - 1);
  grid_->setGeometry(0, top, width(), height_left);
  footer_->setGeometry(0, top + height_left + 1, width(), kFooterHeight);
}

}  // namespace vz
