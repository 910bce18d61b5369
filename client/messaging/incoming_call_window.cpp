/*
 * Shows who is calling and lets the operator act on the call. LoadTodayCalls fills the left grid.
 * Choosing a row sends its number through OnCallChosen to ShowCallerDetails, which fills the
 * customer text, the past orders and the list of calls from that number, and SelectListedCall then
 * picks the same call there and loads its note. The customer ID found on the way is kept in
 * customer_id_ and decides what the order and customer buttons hand over. Other modules get their
 * input through window parameters, which are set before the module is opened. OnClock restarts the
 * whole path when a number is waiting.
 */
#include "client/messaging/incoming_call_window.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

#include "client/messaging/caller_id_box.h"
#include "client/shell/desk_session.h"
#include "client/shell/document_router.h"
#include "client/shell/grid_utilities.h"
#include "client/shell/message_window.h"
#include "client/shell/module_registry.h"
#include "client/shell/partner_edit_params.h"
#include "client/shell/permission.h"
#include "common/ini_file.h"
#include "common/text.h"
#include "platform/ui/bars.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/grid.h"
#include "platform/ui/qt_strings.h"

namespace vz {

namespace {

// Holds the one window as a QPointer, which turns null by itself when the object is deleted, so a
// stale address is not left behind.
QPointer<IncomingCallWindow>& TheWindow() {
  static QPointer<IncomingCallWindow> window;
  return window;
}

enum CallColumn { kCallNumber, kCallWhen, kCallId };
// The order must match kOrderFields and the header texts in OnCreate, because ShowCallerDetails
// uses the column as the index of the field.
enum OrderColumn { kOrderCode, kOrderDone, kOrderBrand, kOrderModel, kOrderSerial, kOrderRepair, kOrderTechnician, kOrderId };
enum NumberCallColumn { kPosition, kDate, kNote };
// The field at index i fills column i of the order grid: kOrderDone is 1, so column 1 takes WGRQ.
constexpr const char* kOrderFields[] = {"BH", "WGRQ", "DQPP", "DQXH", "JH1", "WXCS", "WXYXM", "wxid"};
// The call's ID travels in each list item under this role, so the list needs no column for it.
constexpr int kIdRole = Qt::UserRole;
// The right to open a work order from the history.
constexpr std::string_view kOpenWorkOrderRight = "913102";

IniFile HabitsFile() {
  return IniFile(Session().sys_ini_path().string());
}

}  // namespace

// Only builds and connects the controls. They get empty rectangles here because OnResize places
// them, and the data is loaded later, in OnCreate.
IncomingCallWindow::IncomingCallWindow() {
  TheWindow() = this;
  setWindowTitle(Q(kIncomingCallCaption));
  resize(820, 600);
  tabs_ = Add<QTabWidget>(QStringLiteral("高级选择夹1"));
  page_ = new QWidget();
  tabs_->addTab(page_, QStringLiteral("来电信息"));
  calls_label_ = Add<QLabel>(QStringLiteral("标签_今日来电"), QRect(), page_);
  calls_label_->setText(QStringLiteral("↓今日来电列表↓"));
  calls_ = Add<ui::Grid>(QStringLiteral("高级表格2"), QRect(), page_);
  details_label_ = Add<QLabel>(QStringLiteral("标签_来电详情"), QRect(), page_);
  details_label_->setText(QStringLiteral("↓来电详情↓"));
  details_ = Add<QPlainTextEdit>(QStringLiteral("编辑框1"), QRect(), page_);
  details_->setReadOnly(true);
  history_label_ = Add<QLabel>(QStringLiteral("标签_维修历史"), QRect(), page_);
  history_label_->setText(QStringLiteral("↓维修历史↓"));
  orders_ = Add<ui::Grid>(QStringLiteral("高级表格1"), QRect(), page_);
  number_calls_ = Add<QTreeWidget>(QStringLiteral("超级列表框1"), QRect(), page_);
  number_calls_->setRootIsDecorated(false);
  number_calls_->setHeaderLabels({QStringLiteral("序号"), QStringLiteral("日期"), QStringLiteral("留言")});
  number_calls_->setColumnWidth(kPosition, 44);
  number_calls_->setColumnWidth(kDate, 140);
  note_ = Add<QLineEdit>(QStringLiteral("留言编辑框"), QRect(), page_);
  note_bar_ = Add<ui::ToolBar>(QStringLiteral("工具条_留言"), QRect(), page_);
  // Separators take up positions too: this one is 0, the first button 1, the next separator 2. The
  // buttons therefore land on 1, 3 and 5, the values of NoteButton, and adding or removing an
  // entry here means changing that enum.
  note_bar_->AddSeparator();
  note_bar_->AddButton(QStringLiteral("此次留言"));
  note_bar_->AddSeparator();
  note_bar_->AddButton(QStringLiteral(" 删 除"));
  note_bar_->AddSeparator();
  note_bar_->AddButton(QStringLiteral(" 保 存"), -1, QStringLiteral("保存数据"));
  by_phone_ = Add<QCheckBox>(QStringLiteral("选择框1"), QRect(), page_);
  by_phone_->setText(QStringLiteral("按电话显示"));
  new_customer_ = Add<QPushButton>(QStringLiteral("按钮_新增客户"), QRect(), page_);
  new_customer_->setText(QStringLiteral("新增客户"));
  edit_customer_ = Add<QPushButton>(QStringLiteral("按钮_修改客户"), QRect(), page_);
  edit_customer_->setText(QStringLiteral("修改客户"));
  register_order_ = Add<QPushButton>(QStringLiteral("按钮_工单登记"));
  register_order_->setText(QStringLiteral("工单登记"));
  register_complaint_ = Add<QPushButton>(QStringLiteral("按钮_投诉登记"));
  register_complaint_->setText(QStringLiteral("投诉登记"));
  cancel_ = Add<QPushButton>(QStringLiteral("超级按钮_取消"));
  cancel_->setText(QStringLiteral("取消"));
  clock_ = Add<ui::Timer>(QStringLiteral("时钟1"));

  // Moving between columns of one row leaves row equal to previous and starts no new lookup. While
  // loading_ is set the handler stays quiet, because LoadTodayCalls chooses the first call itself.
  connect(calls_, &ui::Grid::CurrentCellChanged, this, [this](int row, int, int previous, int) {
    if (!loading_ && row != previous) OnCallChosen(row);
  });
  connect(number_calls_, &QTreeWidget::currentItemChanged, this, [this] { ShowCallNote(); });
  connect(note_bar_, &ui::ToolBar::ButtonClicked, this, &IncomingCallWindow::OnNoteToolbar);
  // Only stores the choice; the orders on display stay until the next ShowCallerDetails reads the
  // box. The clicked signal is not sent by setChecked, so restoring the box in OnCreate writes
  // nothing back.
  connect(by_phone_, &QCheckBox::clicked, this, [](bool on) {
    (void)HabitsFile().Write(kCallerIdSection, kCallOrdersByPhoneKey, on ? "真" : "假");
  });
  connect(new_customer_, &QPushButton::clicked, this, [this] { EditCustomer(true); });
  connect(edit_customer_, &QPushButton::clicked, this, [this] { EditCustomer(false); });
  connect(register_order_, &QPushButton::clicked, this, &IncomingCallWindow::RegisterWorkOrder);
  connect(register_complaint_, &QPushButton::clicked, this, &IncomingCallWindow::RegisterComplaint);
  // Unlike the close box, this button really ends the window, and later calls do not bring it
  // back.
  connect(cancel_, &QPushButton::clicked, this, [this] { Destroy(); });
  connect(orders_, &ui::Grid::CellDoubleClicked, this, [this](int row, int) { OpenHistoryOrder(row); });
  connect(clock_, &ui::Timer::Tick, this, &IncomingCallWindow::OnClock);
}

IncomingCallWindow::~IncomingCallWindow() {
  // The comparison keeps an older window's destructor from clearing the pointer to a newer one.
  if (TheWindow() == this) TheWindow() = nullptr;
}

bool IncomingCallWindow::Exists() {
  // A window that reports itself finished no longer counts, even while its object is still waiting
  // to be deleted.
  return TheWindow() && !TheWindow()->IsFinished();
}

// The saved check box has to be restored before LoadTodayCalls, since the lookup for the first
// call already reads it.
void IncomingCallWindow::OnCreate() {
  // The ID column has width 0: the operator does not see it, but OpenHistoryOrder reads the
  // order's ID from it.
  SetUpGrid(*orders_, 22, 1, {80, 80, 70, 80, 80, 180, 100, 0},
            {QStringLiteral("用户编号"), QStringLiteral("完工日期"), QStringLiteral("品牌"), QStringLiteral("型号"),
             QStringLiteral("机号"), QStringLiteral("维修措施"), QStringLiteral("维修员姓名"), QStringLiteral("ID")});
  SetUpGrid(*calls_, 22, 1, {110, 130, 0}, {QStringLiteral("号码"), QStringLiteral("时间"), QStringLiteral("ID")});
  calls_->SetRowHeight(0, 0);
  by_phone_->setChecked(HabitsFile().Read(kCallerIdSection, kCallOrdersByPhoneKey) == "真");
  edit_customer_->setEnabled(false);
  clock_->SetPeriod(kCallerIdPollMilliseconds);
  LoadTodayCalls();
}

// Places everything by hand from the window's size. With a page 806 wide and 520 high, the right
// part is 806 - 250 - 12 = 544 wide, and the space below 170 is halved at 170 + 350 / 2 = 345. The
// orders take 171 above that line, the calls of the number 111 below it, and the note box follows
// at 460 and its toolbar at 488.
void IncomingCallWindow::OnResize() {
  const int w = width();
  const int h = height();
  const int bottom = 40;
  tabs_->setGeometry(4, 4, w - 8, h - bottom - 8);
  // The page may have no size of its own yet, so its width and height are then estimated from the
  // window's.
  const int pw = page_->width() > 0 ? page_->width() : w - 14;
  const int ph = page_->height() > 0 ? page_->height() : h - bottom - 40;
  const int left = 250;
  const int right = pw - left - 12;
  calls_label_->setGeometry(4, 4, left, 18);
  calls_->setGeometry(4, 24, left, ph - 28);
  const int x = left + 10;
  details_label_->setGeometry(x, 4, 200, 18);
  details_->setGeometry(x, 24, right - 100, 120);
  new_customer_->setGeometry(x + right - 94, 24, 92, 26);
  edit_customer_->setGeometry(x + right - 94, 56, 92, 26);
  by_phone_->setGeometry(x + right - 94, 88, 100, 22);
  history_label_->setGeometry(x, 150, 200, 18);
  orders_->setGeometry(x, 170, right, (ph - 170) / 2 - 4);
  const int lower = 170 + (ph - 170) / 2;
  number_calls_->setGeometry(x, lower, right, ph - lower - 64);
  note_->setGeometry(x, ph - 60, right, 26);
  note_bar_->setGeometry(x, ph - 32, right, 30);
  register_order_->setGeometry(w - 300, h - bottom + 4, 90, 30);
  register_complaint_->setGeometry(w - 200, h - bottom + 4, 90, 30);
  cancel_->setGeometry(w - 100, h - bottom + 4, 90, 30);
}

bool IncomingCallWindow::OnCanClose() {
  // The close box only hides the window, so that the next call can bring it back.
  hide();
  // Returning false refuses the close, so the object stays alive with its timer and Exists still
  // answers true.
  return false;
}

// Takes a number that is still waiting and drops it, so that a window made later does not react to
// an old call.
void IncomingCallWindow::OnDestroy() {
  customer_id_.clear();
  (void)TakeIncomingCallerNumber();
}

void IncomingCallWindow::ShowTodayCallList() {
  LoadTodayCalls();
  show();
  raise();
}

// Refills the grid and then chooses row 1 with one direct call. Relying on the grid's signal would
// not do: the current row may already be 1, and then no change of row is reported.
void IncomingCallWindow::LoadTodayCalls() {
  loading_ = true;
  // Row 0 is the header, so a count of 1 means an empty list.
  calls_->SetRowCount(1);
  for (const TodayCall& call : controller_.TodayCalls(LocalNow())) {
    // The count before the insertion is the index of the appended row: with only the header
    // present it is 1.
    const int at = calls_->RowCount();
    InsertGridRowAt(*calls_);
    calls_->SetText(at, kCallNumber, Q(call.number));
    calls_->SetText(at, kCallWhen, Q(call.when));
    calls_->SetText(at, kCallId, Q(call.id));
  }
  if (calls_->RowCount() > 1) calls_->SetCurrentCell(1, 1);
  loading_ = false;
  if (calls_->RowCount() > 1) OnCallChosen(1);
  calls_->SetRowHeight(0, 0);
}

// Accepts data rows only; 0 is the header and a negative row means no choice. The details must
// come before SelectListedCall, because they fill the list it searches.
void IncomingCallWindow::OnCallChosen(int row) {
  if (row <= 0 || row >= calls_->RowCount()) return;
  // The grid is disabled during the lookup so that the operator cannot choose another row halfway
  // through.
  calls_->setEnabled(false);
  ShowCallerDetails(calls_->Text(row, kCallNumber).toStdString());
  SelectListedCall(calls_->Text(row, kCallId));
  calls_->setEnabled(true);
}

// Looks for the call by its stored ID; if it is not listed, the current item stays as it is.
void IncomingCallWindow::SelectListedCall(const QString& id) {
  for (int i = 0; i < number_calls_->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = number_calls_->topLevelItem(i);
    if (item->data(kPosition, kIdRole).toString() == id) {
      number_calls_->setCurrentItem(item);
      break;
    }
  }
  // Called directly because Qt sends no change signal when the item was already the current one.
  ShowCallNote();
}

// Empties the old caller's data before the lookup, so an unknown number leaves the text and the
// orders blank. The number passed in serves the lookup, while ListCallsOfNumber takes its number
// from the current row of the call grid; that row should therefore already be the call in
// question.
void IncomingCallWindow::ShowCallerDetails(const std::string& number) {
  customer_id_.clear();
  details_->clear();
  orders_->SetRowCount(1);
  number_calls_->clear();
  const CallerLookup found = controller_.LookUp(number, by_phone_->isChecked());
  // A number such as "0" reduces to nothing and identifies no caller, so the result of the lookup
  // is not shown for it.
  if (!ReduceCallerNumber(number).empty()) {
    customer_id_ = found.customer_id;
    details_->setPlainText(Q(found.details));
    // Row sets count from 1, so the loop runs up to and including GetCount.
    for (int i = 1; i <= found.orders.GetCount(); ++i) {
      const Row order = found.orders.GetItem(i);
      const int at = orders_->RowCount();
      InsertGridRowAt(*orders_);
      for (int column = kOrderCode; column <= kOrderId; ++column)
        orders_->SetText(at, column, Q(order.Get(kOrderFields[column])));
    }
    ListCallsOfNumber();
  }
  edit_customer_->setEnabled(!customer_id_.empty());
}

void IncomingCallWindow::ListCallsOfNumber() {
  number_calls_->clear();
  const int row = calls_->CurrentRow();
  if (row <= 0 || row >= calls_->RowCount()) return;
  // The number goes out as the grid lists it, area code included, and not in its reduced form.
  const RowSet calls = controller_.CallsOfNumber(calls_->Text(row, kCallNumber).toStdString());
  for (int i = 1; i <= calls.GetCount(); ++i) {
    const Row call = calls.GetItem(i);
    auto* item = new QTreeWidgetItem(number_calls_);
    item->setText(kPosition, QString::number(i));
    item->setData(kPosition, kIdRole, Q(call.Get("ID")));
    item->setText(kDate, Q(call.Get("RQ")));
    item->setText(kNote, Q(call.Get("LY")));
  }
}

void IncomingCallWindow::ShowCallNote() {
  QTreeWidgetItem* item = number_calls_->currentItem();
  // No item is current when the list is empty or nothing has been chosen in it.
  if (!item) return;
  note_->setText(Q(controller_.Note(item->data(kPosition, kIdRole).toString().toStdString())));
}

// The button is a toolbar position, so a position without a case does nothing. Deleting and saving
// need a chosen call, while going back to the first call does not.
void IncomingCallWindow::OnNoteToolbar(int button) {
  QTreeWidgetItem* item = number_calls_->currentItem();
  switch (button) {
    case kThisCall:
      if (calls_->RowCount() > 1) {
        calls_->SetCurrentCell(1, 1);
        // If row 1 was already current, SetCurrentCell starts no reload, so the operator's choice
        // of another call in the lower list has to be undone here.
        SelectListedCall(calls_->Text(1, kCallId));
      }
      break;
    case kDeleteNote: {
      if (!item) return;
      if (ShowMessageBox(Q(kConfirmCallNoteDeleteText), ui::kButtonsYesNo) != ui::kAnswerYes) return;
      // Deleting is saving an empty note. The text in the list goes along as the former note,
      // which is why the list is updated after each successful change.
      const std::string error = controller_.SaveNote(item->data(kPosition, kIdRole).toString().toStdString(),
                                                     "", item->text(kNote).toStdString());
      // A non-empty text means failure: it is shown, and the list and the note box stay as they
      // were.
      if (!error.empty()) {
        ShowMessageBox(Q(error));
        return;
      }
      ShowMessageBox(Q(kCallNoteDeletedText));
      note_->clear();
      item->setText(kNote, QString());
      break;
    }
    case kSaveNote: {
      if (!item) return;
      const std::string note = note_->text().toStdString();
      const std::string error = controller_.SaveNote(item->data(kPosition, kIdRole).toString().toStdString(),
                                                     note, item->text(kNote).toStdString());
      if (!error.empty()) {
        ShowMessageBox(Q(error));
        return;
      }
      ShowMessageBox(Q(kCallNoteSavedText));
      item->setText(kNote, note_->text());
      break;
    }
    default:
      break;
  }
}

// A known customer is handed over by ID, and otherwise the chosen call's number is. For a caller
// without a customer, 13600000001 becomes the intake text "来电wxsj_-13600000001". With neither, the
// method returns before it touches the parameters.
void IncomingCallWindow::RegisterWorkOrder() {
  std::string handed;
  if (LeadingInteger(customer_id_) > 0) {
    handed = CallerIntakeText(customer_id_, "");
  } else {
    const int row = calls_->CurrentRow();
    if (row <= 0 || row >= calls_->RowCount()) {
      ShowMessageBox(Q(kNoCallChosenText));
      return;
    }
    handed = CallerIntakeText("", calls_->Text(row, kCallNumber).toStdString());
  }
  // Empties the order ID that an earlier opening may have left, so that the intake text opens a
  // new order.
  SetWindowParam(kCallOrderIdParam, "");
  SetWindowParam(kCallOrderIntakeParam, handed);
  (void)OpenModule("913101");
}

void IncomingCallWindow::RegisterComplaint() {
  // A new complaint: the complaint module's own right is asked, as from its menu item.
  const ModuleEntry* complaints = FindModule("2141");
  if (!complaints) return;
  if (!CheckPermission(complaints->code, true)) return;
  // The registry's entry is const and shared, so the tag is set on a copy that serves this opening
  // alone.
  ModuleEntry opening = *complaints;
  opening.tag = "新增";
  OpenEntry(opening);
}

// Serves both buttons. A new customer is opened with an empty ID and the tag "新增", an existing one
// with customer_id_ and "修改".
void IncomingCallWindow::EditCustomer(bool new_customer) {
  if (!new_customer && customer_id_.empty()) return;
  // The partner editor: the right of the partner list, as its module asks.
  if (!MayDo(Action::kEditPartners)) return;
  const ModuleEntry* editor = FindModule(kPartnerEditorItem, true);
  if (!editor) return;
  SetWindowParam(kPartnerEditIdParam, new_customer ? std::string() : customer_id_);
  // A caller is a customer: a manufacturer flag an earlier opener left set is not this opening's.
  SetWindowParam(kPartnerEditManufacturerParam, "0");
  ModuleEntry opening = *editor;
  opening.tag = new_customer ? "新增" : "修改";
  OpenEntry(opening);
}

// The order ID is checked before the right, so a row with an empty or non-numeric ID gives the
// failure message whatever the operator may do.
void IncomingCallWindow::OpenHistoryOrder(int row) {
  if (row <= 0 || row >= orders_->RowCount()) return;
  const long long id = LeadingInteger(orders_->Text(row, kOrderId).toStdString());
  if (id <= 0) {
    ShowMessageBox(Q(kCallOrderOpenFailedText));
    return;
  }
  if (!CheckPermission(kOpenWorkOrderRight, true)) return;
  // Disabled while the document opens, so a further double click cannot open it again.
  orders_->setEnabled(false);
  OpenDocumentByKind("1", std::to_string(id), 0);
  orders_->setEnabled(true);
}

void IncomingCallWindow::OnClock() {
  // Taking the number also empties it, so one report causes one reload. The number only serves as
  // the trigger: the caller shown is the first row of the list just read.
  if (TakeIncomingCallerNumber().empty()) return;
  ShowTodayCallList();
}

}  // namespace vz
