/*
 * Lists the contact cards of one service order under the order's head fields, and adds, edits,
 * deletes, exports and prints them from the toolbar. The opener hands the order over in a window
 * parameter, which is read once at creation and kept in order_id_ for every later query. Each row
 * carries its card's ID in a last column of zero width, and editing and deleting find their card
 * through it. The list is read again after the editor returns, while a successful delete removes
 * just its row.
 */
#include "client/service/contact_card_list_window.h"

#include <algorithm>

#include <QLabel>
#include <QLineEdit>

#include "client/data/data_client.h"
#include "client/data/data_service.h"
#include "client/documents/document_service.h"
#include "client/service/contact_card_controller.h"
#include "client/shell/desk_session.h"
#include "client/shell/grid_utilities.h"
#include "client/shell/list_toolbar.h"
#include "client/shell/module_registry.h"
#include "client/shell/permission.h"
#include "client/shell/service_order_params.h"
#include "common/text.h"
#include "platform/ui/bars.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/grid.h"
#include "platform/ui/qt_strings.h"

namespace vz {

namespace {

constexpr int kToolbarHeight = 30;
constexpr int kHeadHeight = 64;
// Must stay the last column and agree with the order of the widths, captions and texts below;
// CurrentCardId() reads the card's ID from it.
constexpr int kIdColumn = 5;

}  // namespace

ContactCardListWindow::ContactCardListWindow() {
  setWindowTitle(QStringLiteral("客户联系卡"));
  resize(640, 420);
  toolbar_ = Add<ui::ToolBar>(QStringLiteral("工具条1"), QRect(0, 0, 640, kToolbarHeight));
  AddListEditButtons(*toolbar_);
  toolbar_->AddSeparator();
  toolbar_->AddButton(QStringLiteral("关闭"));
  auto field = [this](const char* label_name, const char* caption, const char* name, int left, int top) {
    auto* label = Add<QLabel>(QString::fromUtf8(label_name), QRect(left, top, 60, 24));
    label->setText(QString::fromUtf8(caption));
    auto* edit = Add<QLineEdit>(QString::fromUtf8(name), QRect(left + 62, top, 140, 24));
    edit->setReadOnly(true);
    return edit;
  };
  const int top = kToolbarHeight + 4;
  number_ = field("标签1", "维修单号", "维修单号编辑框", 6, top);
  customer_ = field("标签2", "客户名称", "客户名称编辑框", 216, top);
  phone_ = field("标签3", "联系方式", "联系编辑框1", 426, top);
  brand_ = field("标签4", "品牌", "编辑框1", 6, top + 30);
  model_ = field("标签5", "型号", "编辑框2", 216, top + 30);
  grid_ = Add<ui::Grid>(QStringLiteral("高级表格1"));
  connect(toolbar_, &ui::ToolBar::ButtonClicked, this, &ContactCardListWindow::OnToolbar);
  // A double click acts as the edit button, with its permission check; row 0 is the header and is
  // ignored.
  connect(grid_, &ui::Grid::CellDoubleClicked, this, [this](int row, int) {
    if (row >= 1) OnToolbar(2);
  });
}

void ContactCardListWindow::OnCreate() {
  // Emptied once read, so that a later opener cannot inherit this order by accident.
  order_id_ = RecordId(WindowParam(kContactCardOrderParam));
  SetWindowParam(kContactCardOrderParam, "");
  // The width of 0 hides the ID column from the operator while its text stays readable to the
  // code.
  SetUpGrid(*grid_, 22, 1, {90, 200, 100, 80, 120, 0},
            {QStringLiteral("通知日期"), QStringLiteral("通知内容"), QStringLiteral("通知人员"),
             QStringLiteral("回复日期"), QStringLiteral("回复内容"), QStringLiteral("ID")});
  DocumentService documents(Session().data_client());
  const Row head = documents.GetHeadById(std::to_string(order_id_));
  number_->setText(Q(head.Get("BH")));
  customer_->setText(Q(head.Get("KHXM")));
  brand_->setText(Q(head.Get("DQPP")));
  model_->setText(Q(head.Get("DQXH")));
  phone_->setText(Q(head.Get("GDDH")));
  FillList();
}

void ContactCardListWindow::FillList() {
  // Cut down to the header first, so that a failed read leaves no rows of an earlier list behind.
  grid_->SetRowCount(1);
  DataService& data = Session().data_service();
  DocumentService documents(Session().data_client());
  const RowSet cards = documents.SelectContactCards(OrderCardsCondition(order_id_));
  // Asked before the rows are used, since a failed read would otherwise look like an order without
  // cards.
  if (const std::string error = Session().data_client().GetLastError(); !error.empty()) {
    ui::MessageBox(Q(error));
    return;
  }
  grid_->SetRowCount(1 + cards.GetCount());
  for (int i = 1; i <= cards.GetCount(); ++i) {
    const Row card = cards.GetItem(i);
    // The card stores only the handler's ID, so the name is looked up for each row. The ID passes
    // through a number, which keeps the column's text out of the condition.
    std::string handler = "ID ='" + std::to_string(LeadingInteger(card.Get("YGID"))) + "'";
    const std::string texts[] = {card.Get("TZRQ"), card.Get("TZNR"), data.LookupValue("ygsj", "MC", handler),
                                 card.Get("HFRQ"), card.Get("HFNR"), std::to_string(card.GetID())};
    for (int column = 0; column <= kIdColumn; ++column) grid_->SetText(i, column, Q(texts[column]));
  }
  grid_->SetReadOnly(grid_->All(), true);
}

// Gives 0 when the header or no valid row is current, and the callers treat 0 as no card.
long long ContactCardListWindow::CurrentCardId() const {
  const int row = grid_->CurrentRow();
  if (row < 1 || row >= grid_->RowCount()) return 0;
  return RecordId(grid_->Text(row, kIdColumn).toStdString());
}

void ContactCardListWindow::OpenEditor(long long card_id) {
  // An empty ID tells the editor to start a new card.
  SetWindowParam(kContactCardIdParam, card_id > 0 ? std::to_string(card_id) : "");
  // Set again for every opening, because this window emptied the parameter when it was created.
  SetWindowParam(kContactCardOrderParam, std::to_string(order_id_));
  OpenMenuWindow(kContactCardEditItem);
  // Read again whether or not the operator saved, which also brings in cards that other desks
  // changed meanwhile.
  FillList();
}

void ContactCardListWindow::DeleteCurrentCard() {
  const long long card = CurrentCardId();
  // The permission is asked only when a card is selected, and the question comes after both.
  if (card <= 0 || !MayDo(Action::kDeleteContactCard)) return;
  if (ui::MessageBox(Q(kDeleteCardQuestion), ui::kButtonsOkCancel, QStringLiteral("警告")) != ui::kAnswerOk)
    return;
  DataService& data = Session().data_service();
  const int row = grid_->CurrentRow();
  data.ExecuteBatch(CardDeleteStatements(card));
  // The row goes only when the batch succeeded. If another desk deleted the card first, the batch
  // is refused with its message and the row stays until the list is next read.
  if (const std::string error = data.GetLastError(); !error.empty()) {
    ui::MessageBox(Q(error));
  } else {
    grid_->RemoveRow(row);
  }
}

void ContactCardListWindow::OnToolbar(int button) {
  // The numbers are the positions of the toolbar's buttons, so a button added or moved there
  // changes their meaning here. Those without a case do nothing.
  switch (button) {
    case 1:
      if (CheckPermission(kAddCardRight)) OpenEditor(0);
      break;
    case 2:
      // The card is checked as well as the permission, since an ID of 0 would open the editor on a
      // new card.
      if (CheckPermission(kEditCardRight) && CurrentCardId() > 0) OpenEditor(CurrentCardId());
      break;
    case 3:
      DeleteCurrentCard();
      break;
    case 5:
      if (CheckPermission(kExportCardsRight)) (void)ExportGridToExcel(*grid_, this, nullptr);
      break;
    case 6:
      if (CheckPermission(kPrintCardsRight)) (void)grid_->PrintPreview(this);
      break;
    case 8:
      Close();
      break;
    default:
      break;
  }
}

void ContactCardListWindow::OnResize() {
  toolbar_->setGeometry(0, 0, width(), kToolbarHeight);
  const int top = kToolbarHeight + kHeadHeight;
  // The grid takes the height left below the toolbar and the head fields, but at least 60, so a
  // very low window does not give it a negative height.
  grid_->setGeometry(0, top, width(), std::max(60, height() - top));
}

}  // namespace vz
