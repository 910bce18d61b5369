/*
 * Runs one dialog for two tasks on the same document: shipping its freight lines, or booking a
 * date for them. OnCreate reads the document ID and the mode from the window parameters, shows the
 * matching page, fills the lists and ends with LoadStored, which keeps the head and the lines as
 * read. Ship and Book pass that kept head back to the controller along with what was entered. The
 * controller answers with an error text: an empty one closes the dialog, any other is shown and
 * the dialog stays open.
 */
#include "client/stock/ship_goods_window.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <cmath>

#include "client/documents/document_service.h"
#include "client/documents/document_type_options.h"
#include "client/documents/layout_text.h"
#include "client/documents/save_batch.h"
#include "client/documents/table_gateway.h"
#include "client/shell/data_service_widgets.h"
#include "client/shell/date_texts.h"
#include "client/shell/desk_session.h"
#include "client/shell/grid_utilities.h"
#include "client/shell/lookup_combos.h"
#include "client/shell/module_registry.h"
#include "client/shell/permission.h"
#include "client/stock/freight_controller.h"
#include "common/part_line_rule.h"
#include "common/text.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/grid.h"
#include "platform/ui/qt_strings.h"

namespace vz {
namespace {

// Qt selects the first item added to an empty combo, so the selection is cleared at the end and
// index -1 means that nothing was chosen. The IDs are stored as qlonglong, the type Ship reads
// back with toLongLong.
void Fill(QComboBox& combo, const ComboFill& fill) {
  combo.clear();
  for (const ComboItem& item : fill.items)
    combo.addItem(Q(item.caption), QVariant::fromValue<qlonglong>(item.data));
  combo.setCurrentIndex(-1);
}

}  // namespace

ShipGoodsWindow::ShipGoodsWindow() {
  setWindowTitle(QStringLiteral("发货"));
  resize(640, 420);
  pages_ = Add<QTabWidget>(QStringLiteral("高级选择夹1"), QRect(8, 8, 624, 150));
  auto* shipping = new QWidget();
  auto* booking = new QWidget();
  pages_->addTab(shipping, QStringLiteral(" 发货 "));
  pages_->addTab(booking, QStringLiteral(" 预约时间"));
  auto label = [this](QWidget* page, const char* text, const QRect& place) {
    Add<QLabel>(QString::fromUtf8(text), place, page)->setText(QString::fromUtf8(text));
  };
  label(shipping, "货运单号", QRect(10, 10, 70, 24));
  waybill_ = Add<QLineEdit>(QStringLiteral("编辑框运单号"), QRect(80, 10, 200, 24), shipping);
  label(shipping, "物流单位", QRect(300, 10, 70, 24));
  carrier_ = Add<QComboBox>(QStringLiteral("组合框发货单位"), QRect(370, 10, 230, 24), shipping);
  label(shipping, "车牌号", QRect(10, 42, 70, 24));
  plate_ = Add<QLineEdit>(QStringLiteral("编辑框车辆"), QRect(80, 42, 200, 24), shipping);
  label(shipping, "货运方式", QRect(300, 42, 70, 24));
  way_ = Add<QComboBox>(QStringLiteral("组合框方式"), QRect(370, 42, 230, 24), shipping);
  label(shipping, "备注", QRect(10, 74, 70, 24));
  remark_ = Add<QLineEdit>(QStringLiteral("编辑框说明"), QRect(80, 74, 400, 24), shipping);
  LimitToColumn(*remark_, "wxsj", "HFSM", QStringLiteral("备注"));
  ship_ = Add<QPushButton>(QStringLiteral("按钮确定"), QRect(510, 72, 90, 28), shipping);
  ship_->setText(QStringLiteral("确定"));
  label(booking, "预约时间", QRect(10, 10, 70, 24));
  booking_date_ = Add<ui::DateBox>(QStringLiteral("日期框1"), QRect(80, 10, 160, 24), booking);
  book_ = Add<QPushButton>(QStringLiteral("按钮预约确定"), QRect(260, 8, 90, 28), booking);
  book_->setText(QStringLiteral("确定"));
  grid_ = Add<ui::Grid>(QStringLiteral("高级表格1"), QRect(8, 166, 624, 246));

  connect(ship_, &QPushButton::clicked, this, &ShipGoodsWindow::Ship);
  connect(book_, &QPushButton::clicked, this, &ShipGoodsWindow::Book);
  // activated fires only when the user picks an entry, so the filling and clearing in OnCreate
  // does not start this handler, as currentIndexChanged would.
  connect(way_, &QComboBox::activated, this,
          [this] { (void)HandleComboAddEntry("3080", *way_, "货运方式", GetTableGateway()); });
}

// Defined here because the unique_ptr members need the full types of DocumentService and
// FreightController to delete them, and the header only declares those classes.
ShipGoodsWindow::~ShipGoodsWindow() = default;

void ShipGoodsWindow::OnCreate() {
  // The service must exist before the controller, which is built on it. The members are declared
  // in the same order, so the controller is destroyed first.
  documents_ = std::make_unique<DocumentService>(Session().data_client());
  controller_ = std::make_unique<FreightController>(Session().data_service(), *documents_);
  {
    // A work order's kind (its layout "wxsj") says whether stock leaving it is posted to the books.
    DocumentTypeOptions options;
    (void)Session().layouts().GetLayoutText("wxsj", &options);
    // Both conditions must hold: a finance value of "1" together with a first-step direction
    // beginning with "o". A value of "1" with a direction beginning with any other letter passes
    // false.
    controller_->SetWorkOrderPostsCost(options.GetPostFinance() == "1" &&
                                       options.GetStep1Direction().starts_with("o"));
  }
  document_id_ = WindowParam(kShipDocumentIdParam);
  const bool booking = WindowParam(kShipBookingModeParam) == "1";
  // The two pages exclude each other: mode "1" shows page 1 alone, and any other parameter text,
  // an empty one included, shows page 0 alone.
  pages_->setTabVisible(0, !booking);
  pages_->setTabVisible(1, booking);
  pages_->setCurrentIndex(booking ? 1 : 0);
  // The way list belongs to the shipping page, so booking mode skips the dictionary read and
  // leaves it empty.
  if (!booking) {
    Fill(*way_, GetTableGateway().FillDictionaryEntryCombo(" where LBBM = '3080'", -1));
    AppendComboAddEntries(*way_);
    way_->setCurrentIndex(-1);
  }
  const DateTime now = GetSessionDateTime();
  booking_date_->setDate(QDate(now.year, now.month, now.day));
  const int row_height = fontMetrics().height() + 8;
  SetUpGrid(*grid_, row_height, 1, {40, 100, 100, 200, 100, 80, 0},
            {QString(), QStringLiteral("编号"), QStringLiteral("厂编号"), QStringLiteral("名称"),
             QStringLiteral("型号"), QStringLiteral("数量"), QStringLiteral("ID")});
  Fill(*carrier_, GetTableGateway().FillPartnerCombo(" where WLBZ ='真'", -1));
  // The list must begin with a blank entry whose data is -1, so that a chosen carrier can be taken
  // back. A list starting with ID 7 gets that entry in front; one already starting with -1 is left
  // alone.
  if (carrier_->count() == 0 || carrier_->itemData(0).toLongLong() != -1) {
    carrier_->insertItem(0, QString(), QVariant::fromValue<qlonglong>(-1));
  }
  carrier_->setCurrentIndex(-1);
  // Comes last because it needs the controller, the document ID and the grid's columns.
  LoadStored();
}

void ShipGoodsWindow::LoadStored() {
  shown_ = controller_->FreightHead(document_id_);
  lines_ = controller_->ShippingLines(document_id_);
  // Cuts the grid back to its title row, so a reload after a refused shipment replaces the lines
  // instead of adding them a second time.
  grid_->SetRowCount(1);
  for (int i = 1; i <= lines_.GetCount(); ++i) {
    const Row line = lines_.GetItem(i);
    InsertGridRowAt(*grid_);
    const int row = grid_->RowCount() - 1;
    grid_->SetText(row, 1, Q(line.Get("BH")));
    grid_->SetText(row, 2, Q(line.Get("PJCB")));
    grid_->SetText(row, 3, Q(line.Get("MC")));
    grid_->SetText(row, 4, Q(line.Get("XH")));
    // The line's one quantity: what it waits to ship, or what it took at its save.
    Row quantity;
    // These lines carry the quantity as mxsl, while PartLineQuantity is given a row with SL and
    // XSL, so the value is copied under the other name first.
    quantity.Set("SL", line.Get("mxsl"));
    quantity.Set("XSL", line.Get("XSL"));
    grid_->SetText(row, 5, Q(PlainDecimal(PartLineQuantity(quantity))));
    // Column 6 has width 0 in OnCreate: it holds the line's ID out of sight.
    grid_->SetText(row, 6, Q(line.Get("mxid")));
  }
}

// Ships the rows kept in lines_, not the texts in the grid. The shipping time is taken at the
// click, so a dialog left open for an hour still stamps the moment of confirmation.
void ShipGoodsWindow::Ship() {
  if (!MayDo(Action::kManageFreight)) return;
  ShipInput input;
  input.document_id = document_id_;
  input.way = S(way_->currentText());
  input.remark = S(remark_->text());
  input.waybill = S(waybill_->text());
  // No selection and the blank entry both give -1. Without the index test, no selection would
  // convert to 0, a different value from the blank entry's.
  input.carrier_id = carrier_->currentIndex() < 0 ? -1 : carrier_->currentData().toLongLong();
  input.plate = S(plate_->text());
  input.shipped_at = SessionStampText();
  const std::string error = controller_->Ship(lines_, input, shown_);
  if (!error.empty()) {
    (void)ui::MessageBox(Q(error), ui::kButtonsOk, windowTitle());
    // What is stored now, so that a second 确定 ships what the dialog shows; the typed fields stay.
    LoadStored();
    return;
  }
  Close();
}

// Uses only the day from the date box and passes the session's current time beside it. After an
// error the chosen day stays in the box for another try.
void ShipGoodsWindow::Book() {
  if (!MayDo(Action::kManageFreight)) return;
  const QDate day = booking_date_->date();
  const std::string error = controller_->Book(
      document_id_, shown_, DateTime{day.year(), day.month(), day.day()}, GetSessionDateTime());
  if (!error.empty()) {
    (void)ui::MessageBox(Q(error), ui::kButtonsOk, windowTitle());
    return;
  }
  Close();
}

}  // namespace vz
