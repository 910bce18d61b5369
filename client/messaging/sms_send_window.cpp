/*
 * Builds a two-page window for writing text messages to a list of recipients and for keeping the
 * templates those messages can start from. The constructor creates the widgets and wires their
 * signals; OnCreate then reads the window tag and parameters and fills both pages, in an order its
 * later steps rely on. Sending, recipient lookup and the balance go through controller_, templates
 * through templates_, while the widgets hold the working state until Send gathers it. The template
 * list and the template chooser must keep the same row order, because saving and deleting address
 * both by one index.
 */
#include "client/messaging/sms_send_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

#include "client/shell/busy_indicator.h"
#include "client/shell/data_service_widgets.h"
#include "client/shell/desk_session.h"
#include "client/shell/message_window.h"
#include "client/shell/module_registry.h"
#include "client/shell/permission.h"
#include "client/shell/picker_controller.h"
#include "client/shell/picker_window.h"
#include "platform/ui/bars.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/qt_strings.h"
#include "platform/ui/tree_view.h"

namespace vz {

namespace {

constexpr int kFrameHeight = 150;
constexpr int kTemplatePanelHeight = 190;

}  // namespace

// controller_ and templates_ are built from session_, so session_ has to stay declared before them
// in the class. Both pages are built here because OnCreate already writes to their widgets.
SmsSendWindow::SmsSendWindow() : session_(Session()), controller_(session_), templates_(session_) {
  setWindowTitle(Q(kSmsWindowCaption));
  resize(640, 520);
  // The object names given to Add are the keys by which the tests find these widgets, so renaming
  // one breaks those lookups.
  tabs_ = Add<QTabWidget>(QStringLiteral("高级选择夹1"));
  auto* send_page = new QWidget();
  auto* template_page = new QWidget();
  tabs_->addTab(send_page, QStringLiteral(" 短信发送 "));
  tabs_->addTab(template_page, QStringLiteral(" 短信快输 "));
  BuildSendPage(send_page);
  BuildTemplatePage(template_page);
}

void SmsSendWindow::BuildSendPage(QWidget* page) {
  tick_all_ = Add<QCheckBox>(QStringLiteral("选择框2"), QRect(8, 8, 20, 22), page);
  number_label_ = Add<QLabel>(QStringLiteral("标签4"), QRect(34, 8, 70, 22), page);
  number_label_->setText(QStringLiteral("收件人号码"));
  number_box_ = Add<QLineEdit>(QStringLiteral("编辑框增加号"), QRect(106, 8, 120, 22), page);
  name_label_ = Add<QLabel>(QStringLiteral("标签1"), QRect(234, 8, 34, 22), page);
  name_label_->setText(QStringLiteral("名称"));
  name_box_ = Add<QLineEdit>(QStringLiteral("编辑框增加名"), QRect(270, 8, 120, 22), page);
  add_button_ = Add<QPushButton>(QStringLiteral("超级按钮确定添加"), QRect(398, 6, 60, 26), page);
  add_button_->setText(QStringLiteral("添加"));
  pick_button_ = Add<QPushButton>(QStringLiteral("选择客户超级按钮"), QRect(464, 6, 80, 26), page);
  pick_button_->setText(QStringLiteral("选择单位"));

  // No size is given here: OnResize places this list, as it does the frame below it and both parts
  // of the template page.
  recipients_ = Add<ui::ListView>(QStringLiteral("超级列表框1"), QRect(), page);
  recipients_->SetCheckBoxes(true);
  recipients_->SetColumns({QStringLiteral("   电话"), QStringLiteral("名称")}, {160, 300});
  recipients_->setContextMenuPolicy(Qt::CustomContextMenu);
  recipient_menu_ = Add<QMenu>(QStringLiteral("右键"));
  QAction* number_into_text = recipient_menu_->addAction(QStringLiteral("号码加入短信内容中"));

  content_frame_ = Add<QFrame>(QStringLiteral("外形框1"), QRect(), page);
  content_frame_->setFrameShape(QFrame::StyledPanel);
  content_ = Add<QPlainTextEdit>(QStringLiteral("编辑框内容"), QRect(6, 6, 420, 80), content_frame_);
  // Lets eventFilter see each key press before the edit does.
  content_->installEventFilter(this);
  counter_ = Add<QLabel>(QStringLiteral("标签3"), QRect(6, 90, 260, 22), content_frame_);
  counter_->setText(Q(kSmsReadyText));
  template_chooser_ = Add<QComboBox>(QStringLiteral("组合框1"), QRect(270, 90, 110, 22), content_frame_);
  remember_ = Add<QCheckBox>(QStringLiteral("选择框1"), QRect(384, 90, 50, 22), content_frame_);
  remember_->setText(QStringLiteral("记住"));
  auto* quick = Add<QPushButton>(QStringLiteral("超级按钮1"), QRect(434, 6, 90, 26), content_frame_);
  quick->setText(QStringLiteral("短信快输"));
  auto* settings = Add<QPushButton>(QStringLiteral("超级按钮设置"), QRect(434, 36, 90, 26), content_frame_);
  settings->setText(QStringLiteral("短信模板设置"));
  send_button_ = Add<QPushButton>(QStringLiteral("超级按钮发送"), QRect(530, 6, 70, 26), content_frame_);
  send_button_->setText(QStringLiteral("发送"));
  auto* close = Add<QPushButton>(QStringLiteral("超级按钮取消"), QRect(530, 36, 70, 26), content_frame_);
  close->setText(QStringLiteral("关闭"));
  notice_ = Add<ui::HypertextBox>(QStringLiteral("简单超文本框1"), QRect(6, 116, 594, 28), content_frame_);
  notice_->hide();

  connect(add_button_, &QPushButton::clicked, this, &SmsSendWindow::AddRecipient);
  connect(number_box_, &QLineEdit::returnPressed, this, &SmsSendWindow::AddRecipient);
  connect(pick_button_, &QPushButton::clicked, this, &SmsSendWindow::PickPartnerRecipients);
  connect(tick_all_, &QCheckBox::clicked, this, &SmsSendWindow::TickAllRecipients);
  connect(recipients_, &ui::ListView::ItemChecked, this, &SmsSendWindow::OnRecipientTicked);
  // The reported position is relative to the viewport, not to the whole list with its header, so
  // it is mapped from there.
  connect(recipients_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { recipient_menu_->popup(recipients_->viewport()->mapToGlobal(at)); });
  connect(number_into_text, &QAction::triggered, this, [this] {
    const int row = recipients_->Current();
    // The number goes to the end of the message, not to the cursor.
    if (row >= 0) content_->setPlainText(content_->toPlainText() + recipients_->Text(row, 0));
  });
  connect(content_, &QPlainTextEdit::textChanged, this, &SmsSendWindow::UpdateLengthCounter);
  // The activated signal comes only from the operator's choice. setCurrentIndex does not emit it,
  // which is why ApplyRemembered calls ApplyTemplate itself.
  connect(template_chooser_, qOverload<int>(&QComboBox::activated), this, &SmsSendWindow::ApplyTemplate);
  // setChecked does not emit clicked, so ApplyTemplate can set this box to show the state without
  // storing the choice again through RememberTemplate.
  connect(remember_, &QCheckBox::clicked, this, &SmsSendWindow::RememberTemplate);
  connect(settings, &QPushButton::clicked, this, [this] { tabs_->setCurrentIndex(1); });
  connect(send_button_, &QPushButton::clicked, this, &SmsSendWindow::Send);
  connect(close, &QPushButton::clicked, this, &SmsSendWindow::Close);
  // The notice text comes with the balance, so a link in it is opened only when it starts with the
  // http or https scheme in lower case. A click on another kind, such as a mailto link, does
  // nothing.
  connect(notice_, &ui::HypertextBox::LinkClicked, this, [](const QString& address) {
    if (address.startsWith(QLatin1String("https://")) || address.startsWith(QLatin1String("http://")))
      ui::OpenExternal(address);
  });
}

void SmsSendWindow::BuildTemplatePage(QWidget* page) {
  template_list_ = Add<ui::ListView>(QStringLiteral("超级列表框2"), QRect(), page);
  template_list_->SetColumns({QStringLiteral("名称"), QStringLiteral("模板")}, {140, 440});
  template_list_->setContextMenuPolicy(Qt::CustomContextMenu);
  template_menu_ = Add<QMenu>(QStringLiteral("右键2"));
  QAction* remove = template_menu_->addAction(QStringLiteral("删除"));

  template_panel_ = Add<QFrame>(QStringLiteral("画板1"), QRect(), page);
  template_toolbar_ =
      Add<ui::ToolBar>(QStringLiteral("工具条_短信快输"), QRect(6, 4, 100, 28), template_panel_);
  template_toolbar_->AddButton(QStringLiteral(" 新增 "), -1, QStringLiteral("增加一条新模板"));
  Add<QLabel>(QStringLiteral("标签6"), QRect(6, 38, 60, 22), template_panel_)
      ->setText(QStringLiteral("模板名称"));
  template_name_ = Add<QLineEdit>(QStringLiteral("编辑框模板名称"), QRect(70, 38, 160, 22), template_panel_);
  LimitToColumn(*template_name_, "jcxx", "MC", QStringLiteral("模板名称"));
  Add<QLabel>(QStringLiteral("标签5"), QRect(240, 38, 100, 22), template_panel_)
      ->setText(QStringLiteral("插入联系单据内容"));
  field_chooser_ = Add<QComboBox>(QStringLiteral("组合框2"), QRect(344, 38, 160, 22), template_panel_);
  template_text_ = Add<QPlainTextEdit>(QStringLiteral("编辑框模板"), QRect(6, 66, 500, 110), template_panel_);
  template_text_->installEventFilter(this);
  auto* save = Add<QPushButton>(QStringLiteral("超级按钮模板保存"), QRect(514, 66, 70, 26), template_panel_);
  save->setText(QStringLiteral("保存"));
  auto* back = Add<QPushButton>(QStringLiteral("超级按钮返回"), QRect(514, 98, 70, 26), template_panel_);
  back->setText(QStringLiteral("返回"));

  connect(template_list_, &ui::ListView::CurrentChanged, this, &SmsSendWindow::ShowTemplateRow);
  connect(template_list_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { template_menu_->popup(template_list_->viewport()->mapToGlobal(at)); });
  connect(remove, &QAction::triggered, this, &SmsSendWindow::DeleteTemplate);
  // The toolbar has a single button, so its index is not looked at; a second button would also
  // land in NewTemplate.
  connect(template_toolbar_, &ui::ToolBar::ButtonClicked, this, &SmsSendWindow::NewTemplate);
  connect(field_chooser_, qOverload<int>(&QComboBox::activated), this, &SmsSendWindow::InsertOrderField);
  connect(save, &QPushButton::clicked, this, &SmsSendWindow::SaveTemplate);
  connect(back, &QPushButton::clicked, this, [this] { tabs_->setCurrentIndex(0); });
}

// Returning true swallows the key press. Whatever is not Enter in one of the two text edits goes
// on to the base class.
bool SmsSendWindow::eventFilter(QObject* watched, QEvent* event) {
  // Enter neither breaks the line of a message or a template nor does anything else.
  if ((watched == content_ || watched == template_text_) && event->type() == QEvent::KeyPress) {
    // Key_Return is the main key and Key_Enter the one on the keypad, so both are tested.
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) return true;
  }
  return ui::Window::eventFilter(watched, event);
}

// Fills the window for the mode in its tag. The order id is read first because applying a template
// passes it on, and the templates are loaded before the remembered one is looked up in the
// chooser. The stored message comes after both, so its text replaces a remembered template instead
// of joining it.
void SmsSendWindow::OnCreate() {
  const std::string mode = S(ui::Tag(this));
  order_id_ = WindowParam(kSmsOrderParam);
  record_id_ = WindowParam(kSmsRecordParam);
  ShowBusyIndicator(this);
  recipients_->ClearItems();
  {
    // clear could emit textChanged and turn the counter from its ready text into a count of zero.
    // The block keeps the ready text until the content changes.
    const QSignalBlocker quiet(content_);
    content_->clear();
  }
  LoadTemplates();
  order_fields_ = templates_.LoadOrderFields();
  field_chooser_->clear();
  for (const OrderField& field : order_fields_) field_chooser_->addItem(Q(field.caption));
  // Adding to an empty combo box selects its first entry, so the choice is set back to none.
  field_chooser_->setCurrentIndex(-1);
  ApplyRemembered();
  // A tag other than view or resend counts as a new message, whose rows come from the order. Both
  // stored modes load the record, but only viewing turns sending off.
  if (mode == kSmsViewMode || mode == kSmsResendMode) {
    ShowStoredMessage();
    if (mode == kSmsViewMode) send_button_->setEnabled(false);
  } else {
    for (const SmsRecipient& recipient : controller_.RecipientsOfOrder(order_id_)) AddRecipientRow(recipient);
  }
  // This step can turn the send button off but not on, so a good balance does not make a viewed
  // message sendable.
  ShowBalance();
  HideBusyIndicator();
}

void SmsSendWindow::OnDestroy() {
  // The parameter outlives the window. Emptying it keeps the next window opened without an order
  // from picking up this one's recipients.
  SetWindowParam(kSmsOrderParam, "");
}

void SmsSendWindow::OnResize() {
  tabs_->setGeometry(0, 0, width(), height());
  // Page 0 supplies the size for both pages. It is read after the tabs were resized, so that it
  // follows the new window size.
  QWidget* page = tabs_->widget(0);
  const int w = page->width();
  const int h = page->height();
  content_frame_->setGeometry(0, h - kFrameHeight, w, kFrameHeight);
  // With a page 480 high, the frame starts at 330 and this list runs from 38 to 328, which leaves
  // a gap of 2 pixels. The 38 at the top keeps clear of the entry row.
  recipients_->setGeometry(0, 38, w, h - kFrameHeight - 40);
  template_panel_->setGeometry(0, h - kTemplatePanelHeight, w, kTemplatePanelHeight);
  template_list_->setGeometry(0, 0, w, h - kTemplatePanelHeight);
}

// The stored numbers arrive unticked and without names, so a resend needs the operator to tick
// them first. The list stays enabled for that, while the controls for adding recipients, ticking
// all and choosing a template are turned off.
void SmsSendWindow::ShowStoredMessage() {
  const StoredSms stored = controller_.ReadStored(record_id_);
  for (const std::string& number : stored.numbers) AddRecipientRow({number, "", false});
  // Without a stored record the text is left alone, so a remembered template applied earlier
  // stays.
  if (stored.found) content_->setPlainText(Q(stored.content));
  if (stored.received) tabs_->setTabText(0, Q(kReceivedPageCaption));
  for (QWidget* control :
       std::initializer_list<QWidget*>{number_label_, number_box_, add_button_, name_label_, name_box_,
                                       pick_button_, tick_all_, template_chooser_})
    control->setEnabled(false);
}

// Appends without looking for the same number, so a repeated pick gives repeated rows. The number
// must stay in column 0 and the name in column 1, where Recipients and the number checks read
// them.
void SmsSendWindow::AddRecipientRow(const SmsRecipient& recipient) {
  const int row = recipients_->AddItem(Q(recipient.number));
  recipients_->SetText(row, Q(recipient.name), 1);
  recipients_->SetChecked(row, recipient.ticked);
}

// Returns unticked rows too, with the tick as a flag, and leaves the choice of whom to send to
// with the controller.
std::vector<SmsRecipient> SmsSendWindow::Recipients() const {
  std::vector<SmsRecipient> rows;
  for (int i = 0; i < recipients_->ItemCount(); ++i)
    rows.push_back({S(recipients_->Text(i, 0)), S(recipients_->Text(i, 1)), recipients_->IsChecked(i)});
  return rows;
}

// Reached from the button and from Enter in the number box. An accepted number is added already
// ticked, and neither outcome clears the two boxes.
void SmsSendWindow::AddRecipient() {
  const std::string number = S(number_box_->text());
  if (!IsValidSmsNumber(number)) {
    ShowMessageBox(Q(kBadTypedNumberText));
    return;
  }
  AddRecipientRow({number, S(name_box_->text()), true});
}

void SmsSendWindow::PickPartnerRecipients() {
  // The picker's settings live in this shared object, so they are set before OpenPicker runs.
  Picker().mode_tag = "khsj";
  Picker().multi_select = 1;
  const std::string picked = OpenPicker(this);
  for (const SmsRecipient& recipient : controller_.RecipientsOfPartners(picked)) AddRecipientRow(recipient);
}

// Numbers are tested before they are ticked, so bad ones are passed over without the message
// OnRecipientTicked gives for a single row. With the box off, every row is unticked.
void SmsSendWindow::TickAllRecipients() {
  const bool on = tick_all_->isChecked();
  for (int i = 0; i < recipients_->ItemCount(); ++i)
    recipients_->SetChecked(i, on && IsValidSmsNumber(S(recipients_->Text(i, 0))));
}

void SmsSendWindow::OnRecipientTicked(int row, bool ticked) {
  // An untick returns at once, so the SetChecked below cannot lead to a second message if the list
  // reports it.
  if (!ticked || IsValidSmsNumber(S(recipients_->Text(row, 0)))) return;
  recipients_->SetChecked(row, false);
  ShowMessageBox(Q(kBadTickedNumberText));
}

void SmsSendWindow::UpdateLengthCounter() {
  counter_->setText(Q(SmsLengthText(S(content_->toPlainText()))));
}

void SmsSendWindow::Send() {
  if (!MayDo(Action::kSendSms)) return;
  // The controller returns the text to show for success and refusal alike, so there is no branch
  // here. Recipients and content stay as they are after either.
  const std::string message = controller_.Send(Recipients(), S(content_->toPlainText()), order_id_);
  ShowMessageBox(Q(message));
}

void SmsSendWindow::ShowBalance() {
  const std::optional<SmsBalanceView> balance = controller_.AskBalance();
  // Without a balance the caption, button and notice stay as they are. With one, the tail is
  // appended to the present caption, so calling this twice on a window would add it twice.
  if (!balance) return;
  setWindowTitle(windowTitle() + Q(balance->caption_tail));
  if (!balance->send_enabled) DisableSend();
  notice_->SetHypertext(Q(balance->notice));
  notice_->show();
}

void SmsSendWindow::DisableSend() {
  send_button_->setEnabled(false);
  send_button_->setStyleSheet(QStringLiteral("background-color: rgb(128,128,128);"));
}

// ---- Templates ------------------------------------------------------------------------------------

void SmsSendWindow::LoadTemplates() {
  template_list_->ClearItems();
  template_chooser_->clear();
  // One pass fills the list and the chooser, so row n of one is entry n of the other, and both
  // carry the template id.
  for (const SmsTemplate& item : templates_.Load()) {
    const int row = template_list_->AddItem(Q(item.name), 0, -1, item.id);
    template_list_->SetText(row, Q(item.text), 1);
    template_chooser_->addItem(Q(item.name), item.id);
  }
  // The chooser would otherwise show its first template as chosen although its text was not
  // applied.
  template_chooser_->setCurrentIndex(-1);
  if (template_list_->ItemCount() > 0) {
    template_list_->SetCurrent(0);
    ShowTemplateRow(0);
  }
}

void SmsSendWindow::ApplyRemembered() {
  const long long remembered = templates_.RememberedId();
  // RememberTemplate stores 0 for no template. An id no longer among the loaded templates gives
  // index -1 below and is passed over as well.
  if (remembered <= 0) return;
  const int index = template_chooser_->findData(remembered);
  if (index < 0) return;
  template_chooser_->setCurrentIndex(index);
  ApplyTemplate(index);
}

// Appends to the text already there, so choosing two templates in turn joins them. The remember
// box then shows whether this one is the stored choice.
void SmsSendWindow::ApplyTemplate(int index) {
  if (index < 0) return;
  const long long id = template_chooser_->itemData(index).toLongLong();
  const std::string text = templates_.TextToApply(id, order_id_);
  content_->setPlainText(content_->toPlainText() + Q(text));
  remember_->setChecked(templates_.RememberedId() == id);
}

void SmsSendWindow::RememberTemplate(bool ticked) {
  const int index = template_chooser_->currentIndex();
  templates_.Remember(ticked && index >= 0 ? template_chooser_->itemData(index).toLongLong() : 0);
}

void SmsSendWindow::ShowTemplateRow(int row) {
  // A change to no current row, as NewTemplate causes, must not touch the edit boxes.
  if (row < 0 || row >= template_list_->ItemCount()) return;
  template_name_->setText(template_list_->Text(row, 0));
  template_text_->setPlainText(template_list_->Text(row, 1));
  // With the row's id here, the next save updates this template instead of adding one.
  editing_template_ = template_list_->Value(row).toLongLong();
  shown_template_ = {editing_template_, S(template_list_->Text(row, 0)), S(template_list_->Text(row, 1))};
}

void SmsSendWindow::NewTemplate() {
  // Deselecting comes first because the list reports changes of the current row to
  // ShowTemplateRow; the boxes and the id are reset after that.
  template_list_->setCurrentItem(nullptr);
  template_name_->clear();
  template_text_->clear();
  // 0 marks a template that is not stored yet, and SaveTemplate then adds a row.
  editing_template_ = 0;
}

void SmsSendWindow::SaveTemplate() {
  if (!MayDo(Action::kSendSms)) return;
  const std::string name = S(template_name_->text());
  const std::string text = S(template_text_->toPlainText());
  const TemplateSave saved = templates_.Save(editing_template_, name, text, shown_template_);
  ShowMessageBox(Q(saved.message));
  if (!saved.saved) return;
  if (editing_template_ != 0) {
    const int row = template_list_->Current();
    if (row < 0) return;
    // The row takes the values the store returned, not the typed ones, and ShowTemplateRow makes
    // them the basis for the next comparison.
    template_list_->SetText(row, Q(saved.stored.name), 0);
    template_list_->SetText(row, Q(saved.stored.text), 1);
    template_chooser_->setItemText(row, Q(saved.stored.name));
    ShowTemplateRow(row);
    return;
  }
  const int added = template_list_->AddItem(Q(name), 0, -1, saved.id);
  template_list_->SetText(added, Q(text), 1);
  template_chooser_->addItem(Q(name), saved.id);
  template_list_->SetCurrent(added);
  // Loads the new id into editing_template_, so a second press of save changes this template
  // instead of adding a copy.
  ShowTemplateRow(added);
}

void SmsSendWindow::DeleteTemplate() {
  const int row = template_list_->Current();
  if (row < 0 || !MayDo(Action::kSendSms)) return;
  if (ShowMessageBox(Q(kConfirmTemplateDeleteText), ui::kButtonsYesNo) != ui::kAnswerYes) return;
  // The store goes first: on an error both lists keep the template, and on success the same row
  // leaves both, which keeps their indexes aligned.
  const std::string error = templates_.Delete(template_list_->Value(row).toLongLong());
  if (!error.empty()) {
    ShowMessageBox(Q(error));
    return;
  }
  template_list_->RemoveItem(row);
  template_chooser_->removeItem(row);
}

void SmsSendWindow::InsertOrderField(int index) {
  // The chooser index is also the index into order_fields_, since OnCreate fills the chooser from
  // that vector in order.
  if (index < 0 || index >= int(order_fields_.size())) return;
  template_text_->setPlainText(template_text_->toPlainText() + Q(PlaceholderOf(order_fields_[index])));
}

}  // namespace vz
