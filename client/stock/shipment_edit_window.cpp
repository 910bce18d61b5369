/*
 * Shows a document's customer and lines and records who signed for the receipt and when. OnCreate
 * reads the head first and may close the window at once if the document is already signed and the
 * user does not want to sign again; otherwise it fills the customer fields and the grid. The time
 * can be typed into a masked field or picked from a calendar laid over it, and both ways end in
 * the same text. SignOff sends that text with the signer and the head kept from opening, and
 * closes the window only if no error text comes back.
 */
#include "client/stock/shipment_edit_window.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <cmath>

#include "client/documents/document_service.h"
#include "client/documents/save_batch.h"
#include "client/forms/date_typing.h"
#include "client/shell/data_service_widgets.h"
#include "client/shell/date_texts.h"
#include "client/shell/desk_session.h"
#include "client/shell/grid_utilities.h"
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

// Shared by the constructor and OnResize, so the tab area keeps its height while the grid takes
// the rest.
constexpr int kTabHeight = 150;

}  // namespace

ShipmentEditWindow::ShipmentEditWindow() {
  setWindowTitle(QStringLiteral("收发货编辑"));
  resize(640, 420);
  tabs_ = Add<QTabWidget>(QStringLiteral("高级选择夹1"), QRect(0, 1, 640, kTabHeight));
  auto* page = new QWidget();
  tabs_->addTab(page, QStringLiteral("回单签收"));
  // Builds a read-only field with its label 75 pixels to the left: a field at x = 85 gets a label
  // from 10 to 82, which leaves a gap of 3. The fields only display the customer, so SignOff does
  // not read them.
  auto box = [this, page](const char* caption, const char* name, const QRect& place) {
    Add<QLabel>(QString::fromUtf8(caption), QRect(place.x() - 75, place.y(), 72, 24), page)
        ->setText(QString::fromUtf8(caption));
    auto* edit = Add<QLineEdit>(QString::fromUtf8(name), place, page);
    edit->setReadOnly(true);
    return edit;
  };
  customer_ = box("客户名称：", "编辑框1", QRect(85, 8, 220, 24));
  contact_ = box("联系人：", "编辑框2", QRect(395, 8, 220, 24));
  phone_ = box("电话：", "编辑框3", QRect(85, 38, 220, 24));
  address_ = box("联系地址：", "编辑框4", QRect(395, 38, 220, 24));
  Add<QLabel>(QStringLiteral("签单员："), QRect(10, 70, 72, 24), page)->setText(QStringLiteral("签单员："));
  signer_ = Add<QComboBox>(QStringLiteral("组合框员工"), QRect(85, 70, 220, 24), page);
  Add<QLabel>(QStringLiteral("签收时间："), QRect(320, 70, 72, 24), page)
      ->setText(QStringLiteral("签收时间："));
  time_ = Add<QLineEdit>(QStringLiteral("编辑框签收日期"), QRect(395, 70, 190, 24), page);
  // In a Qt input mask 0 permits a digit without requiring one, so the field can hold a partly
  // filled time. SignOff hands the text on as it stands.
  time_->setInputMask(QStringLiteral("0000-00-00 00:00"));
  // The cast to QKeyEvent is valid because the handler is registered for KeyPress alone.
  ui::OnEvent(time_, QEvent::KeyPress,
              [this](QEvent* event) { return RefuseDateBoxKey(*time_, *static_cast<QKeyEvent*>(event)); });
  drop_down_ = Add<QPushButton>(QStringLiteral("图形按钮_下拉签收"), QRect(587, 70, 28, 24), page);
  drop_down_->setText(QStringLiteral("▼"));
  // Has the same rectangle as the time field and so covers it while open. It starts hidden and
  // appears through the drop-down button.
  calendar_ = Add<ui::DateBox>(QStringLiteral("日期框底"), QRect(395, 70, 190, 24), page);
  calendar_->setCalendarPopup(true);
  calendar_->hide();
  ok_ = Add<QPushButton>(QStringLiteral("确  定"), QRect(525, 104, 90, 28), page);
  ok_->setText(QStringLiteral("确  定"));
  grid_ = Add<ui::Grid>(QStringLiteral("高级表格1"));

  connect(ok_, &QPushButton::clicked, this, &ShipmentEditWindow::SignOff);
  connect(drop_down_, &QPushButton::clicked, this, [this] {
    calendar_->show();
    calendar_->raise();
    calendar_->setFocus();
  });
  connect(calendar_, &QDateTimeEdit::dateChanged, this, [this](const QDate& day) {
    // dateChanged also fires when code sets the date, so a change while the calendar is hidden is
    // ignored and leaves the time text alone. A picked day replaces the whole text.
    if (!calendar_->isVisible()) return;
    time_->setText(Q(FormatDateText(DateTime{day.year(), day.month(), day.day()}, 2)));
    calendar_->hide();
  });
}

// Needs the full types of both unique_ptr members, which only this source file includes.
ShipmentEditWindow::~ShipmentEditWindow() = default;

void ShipmentEditWindow::OnCreate() {
  documents_ = std::make_unique<DocumentService>(Session().data_client());
  controller_ = std::make_unique<FreightController>(Session().data_service(), *documents_);
  document_id_ = WindowParam(kSignDocumentIdParam);
  SetUpGrid(
      *grid_, 22, 1, {40, 120, 200, 100, 60, 90, 0, 0},
      {QStringLiteral("行号"), QStringLiteral("编号"), QStringLiteral("货品名称"), QStringLiteral("型号"),
       QStringLiteral("单位"), QStringLiteral("开单数量"), QString(), QStringLiteral("id")});
  std::string salespeople = "YWY ='真' and XS <>'真'";
  FillComboFromTable(Session().data_service(), "ygsj", *signer_, "MC", salespeople);
  // Starts without a signer, so that the first name in the list is not taken by accident.
  signer_->setCurrentIndex(-1);
  time_->setText(Q(SessionStampText()));

  // "1" comes from other clients of the server; "3" is our own sign-off: both ask before signing again.
  // What the sign-off holds: the head as read before the question.
  shown_ = controller_->FreightHead(document_id_);
  const std::string state = shown_.Get(kFreightStateAlias);
  // The question appears only for the two signed states; any other state goes straight on. Every
  // answer except yes closes the window, and the return keeps the customer and the lines from
  // being read for it.
  if ((state == "1" || state == "3") &&
      ui::MessageBox(Q(kSignAgainQuestion), ui::kButtonsYesNo, windowTitle()) != ui::kAnswerYes) {
    Close();
    return;
  }
  const Row customer = controller_->Customer(document_id_);
  customer_->setText(Q(customer.Get("MC")));
  contact_->setText(Q(customer.Get("LXR")));
  phone_->setText(Q(customer.Get("GDDH")));
  address_->setText(Q(customer.Get("LXDZ")));
  const RowSet lines = controller_->SignOffLines(document_id_);
  for (int i = 1; i <= lines.GetCount(); ++i) {
    const Row line = lines.GetItem(i);
    InsertGridRowAt(*grid_);
    const int row = grid_->RowCount() - 1;
    // The title is row 0, so the grid's own row index serves as a line number starting at 1.
    grid_->SetText(row, 0, QString::number(row));
    grid_->SetText(row, 1, Q(line.Get("BH")));
    grid_->SetText(row, 2, Q(line.Get("MC")));
    grid_->SetText(row, 3, Q(line.Get("XH")));
    grid_->SetText(row, 4, Q(line.Get("JLDW")));
    grid_->SetText(row, 5, Q(PlainDecimal(PartLineQuantity(line))));
    // Column 6 is left blank. Columns 6 and 7 both have width 0, so the line's ID is stored here
    // but not shown.
    grid_->SetText(row, 7, Q(line.Get("ID")));
  }
}

// Sends signer ID 0 with the combo's empty text when nobody is chosen. The clock is the session
// stamp from its twelfth character on: "YYYY-MM-DD 14:30" gives "14:30". The stamp must have at
// least 11 characters, as substr throws on a shorter one. After an error the entries stay as they
// were.
void ShipmentEditWindow::SignOff() {
  if (!MayDo(Action::kManageFreight)) return;
  const long long signer = signer_->currentIndex() < 0 ? 0 : signer_->currentData().toLongLong();
  // The stored time is the entered day with the clock time of the sign-off.
  const std::string clock = SessionStampText().substr(11);
  const std::string error =
      controller_->SignOff(document_id_, shown_, signer, S(signer_->currentText()), S(time_->text()), clock);
  if (!error.empty()) {
    (void)ui::MessageBox(Q(error), ui::kButtonsOk, windowTitle());
    return;
  }
  Close();
}

// Also gives the grid its first geometry, since the constructor sets none. The tabs cover y = 1 to
// 150 and the grid starts at 152; in a window 420 high it gets 268 pixels.
void ShipmentEditWindow::OnResize() {
  tabs_->setGeometry(0, 1, width(), kTabHeight);
  grid_->setGeometry(0, kTabHeight + 2, width(), height() - kTabHeight - 2);
}

}  // namespace vz
