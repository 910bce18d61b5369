/*
 * Edits one contact card through boxes placed at fixed positions, with a reminder frame that folds
 * open and shut. OnCreate takes the card and order IDs from the window parameters, fills the
 * combos and calls LoadCard, which needs those combos ready because it selects entries in them.
 * The toolbar changes card_id_ and runs LoadCard again, so one window walks through several cards.
 * Save gathers the boxes into a CardInput, lets BuildCardSave check and convert it, and hands the
 * result to SaveContactCard together with card_, the row as loaded. loaded_rule_ keeps the
 * reminder rule as stored, and the day boxes take their ticks from it.
 */
#include "client/service/contact_card_window.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "client/data/data_service.h"
#include "client/documents/aftersales_saves.h"
#include "client/documents/document_service.h"
#include "client/documents/table_gateway.h"
#include "client/forms/key_steps.h"
#include "client/service/contact_card_controller.h"
#include "client/shell/data_service_widgets.h"
#include "client/shell/date_texts.h"
#include "client/shell/desk_session.h"
#include "client/shell/lookup_combos.h"
#include "client/shell/module_registry.h"
#include "client/shell/permission.h"
#include "client/shell/service_order_params.h"
#include "common/text.h"
#include "platform/ui/bars.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/qt_strings.h"

namespace vz {

namespace {

constexpr int kToolbarHeight = 30;
constexpr int kFrameOpen = 100;
constexpr int kFrameClosed = 24;
constexpr int kNoticeTop = kToolbarHeight + 66;
constexpr int kLineTop = 300;
// Box j takes numeral j - 1. The captions end up inside the stored rule, as in 按周{星期三}, so a
// changed numeral would no longer match the rules already saved.
constexpr const char* kWeekdayNumerals[] = {"一", "二", "三", "四", "五", "六", "七"};

std::string NowText() {
  return SessionStampText();
}

// Each item's data is stored as a qlonglong, which Save reads back with toLongLong as the
// handler's ID.
void ShowComboFill(QComboBox& combo, const ComboFill& fill) {
  combo.clear();
  for (const ComboItem& item : fill.items) combo.addItem(Q(item.caption), QVariant(qlonglong(item.data)));
  combo.setCurrentIndex(fill.current);
}

}  // namespace

ContactCardWindow::ContactCardWindow() {
  setWindowTitle(QStringLiteral("客户联系卡 - 编辑"));
  resize(520, 440);
  toolbar_ = Add<ui::ToolBar>(QStringLiteral("工具条_进销"), QRect(0, 0, 520, kToolbarHeight));
  // Separators count as buttons, from 0: this one is 0, 新增 is 1, 上一张 3, 下一张 4 and the hidden blank
  // one 6. OnToolbar and SetButtonEnabled rely on these numbers, so an inserted button or
  // separator shifts them.
  toolbar_->AddSeparator();
  toolbar_->AddButton(QStringLiteral("新增"), -1, QStringLiteral("输入新单据"));
  toolbar_->AddSeparator();
  toolbar_->AddButton(QStringLiteral("上一张"), -1, QStringLiteral("上一张"));
  toolbar_->AddButton(QStringLiteral("下一张"), -1, QStringLiteral("下一张"));
  toolbar_->AddSeparator();
  toolbar_->AddButton(QString());
  toolbar_->SetButtonVisible(6, false);

  auto label = [this](const char* name, const char* text, int left, int top, QWidget* parent = nullptr) {
    auto* shown = Add<QLabel>(QString::fromUtf8(name), QRect(left, top, 56, 24), parent);
    shown->setText(QString::fromUtf8(text));
    return shown;
  };
  const int top = kToolbarHeight + 6;
  label("标签1", "通知时间", 8, top);
  notice_time_ = Add<QLineEdit>(QStringLiteral("通知时间编辑框1"), QRect(66, top, 130, 24));
  label("标签2", "类别", 206, top);
  category_ = Add<QComboBox>(QStringLiteral("类别组合框"), QRect(240, top, 110, 24));
  label("标签3", "经手人", 358, top);
  handler_ = Add<QComboBox>(QStringLiteral("经手人组合框"), QRect(404, top, 108, 24));
  label("标签4", "通知内容", 8, top + 30);
  notice_ = Add<QPlainTextEdit>(QStringLiteral("编辑框2"), QRect(66, kNoticeTop, 446, 100));

  frame_ = Add<QFrame>(QStringLiteral("外形框1"), QRect(66, kNoticeTop + 100, 446, kFrameOpen));
  frame_->setFrameShape(QFrame::StyledPanel);
  switch_ = Add<QCheckBox>(QStringLiteral("选择框提醒"), QRect(6, 2, 60, 20), frame_);
  switch_->setText(QStringLiteral("提醒"));
  kind_ = Add<QComboBox>(QStringLiteral("组合框提醒项目"), QRect(70, 1, 100, 22), frame_);
  // The position in this list is the reminder's kind throughout the window: 0 a given date, 1
  // weekly, 2 monthly, 3 yearly.
  for (const char* item : kReminderKindItems) kind_->addItem(QString::fromUtf8(item));
  label("标签时间", "时间", 182, 1, frame_);
  time_ = Add<QComboBox>(QStringLiteral("组合框提醒时间"), QRect(220, 1, 80, 22), frame_);
  time_->setEditable(true);
  // Offers the 48 half hours of a day: half = 17 gives 17 / 2 = 8 and a remainder of 1, so
  // "08:30". Other times can be typed, as the combo is editable.
  for (int half = 0; half < 48; ++half)
    time_->addItem(QStringLiteral("%1:%2")
                       .arg(half / 2, 2, 10, QLatin1Char('0'))
                       .arg(half % 2 ? 30 : 0, 2, 10, QLatin1Char('0')));
  time_->setEditText(QStringLiteral("12:12"));
  date_label_ = label("标签日期", "日期", 6, 30, frame_);
  date_ = Add<ui::DateBox>(QStringLiteral("日期框1"), QRect(44, 30, 120, 22), frame_);
  date_->setDate(QDate::currentDate());
  count_label_ = label("标签7", "循环次数", 182, 30, frame_);
  count_ = Add<QLineEdit>(QStringLiteral("编辑框循环次数"), QRect(240, 30, 60, 22), frame_);
  count_->setText(QStringLiteral("1"));
  // Never shown: BuildDayBoxes copies its position, size and caption stem to the day boxes. It
  // sits in frame_ so that its coordinates are also theirs.
  template_box_ = Add<QCheckBox>(QStringLiteral("选择框_复制"), QRect(21, 30, 67, 22), frame_);
  template_box_->hide();

  line_ = Add<QFrame>(QStringLiteral("外形框线"), QRect(8, kLineTop, 504, 2));
  line_->setFrameShape(QFrame::HLine);
  label("标签5", "回复时间", 8, kLineTop + 8);
  reply_time_ = Add<QLineEdit>(QStringLiteral("回复时间编辑框"), QRect(66, kLineTop + 8, 130, 24));
  label("标签6", "回复内容", 8, kLineTop + 38);
  reply_ = Add<QPlainTextEdit>(QStringLiteral("编辑框6"), QRect(66, kLineTop + 38, 446, 56));
  auto* save = Add<QPushButton>(QStringLiteral("按钮保存"), QRect(300, kLineTop + 102, 100, 28));
  save->setText(QStringLiteral("保存"));
  auto* cancel = Add<QPushButton>(QStringLiteral("按钮取消"), QRect(410, kLineTop + 102, 100, 28));
  cancel->setText(QStringLiteral("取消"));

  for (QLineEdit* edit : {notice_time_, reply_time_}) edit->installEventFilter(this);
  // The key filter judges single key presses only; the limit to the column's width is what holds
  // back a longer pasted text.
  LimitToColumns("khlx", {{notice_time_, "TZRQ", QStringLiteral("通知时间")},
                          {reply_time_, "HFRQ", QStringLiteral("回复时间")}});
  connect(toolbar_, &ui::ToolBar::ButtonClicked, this, &ContactCardWindow::OnToolbar);
  // toggled also fires when code sets the switch, which is why LoadCard blocks it. activated, used
  // for the two combos below, fires only on the operator's choice, so LoadCard has to call
  // OnReminderKindChosen itself.
  connect(switch_, &QCheckBox::toggled, this, &ContactCardWindow::OnReminderSwitch);
  connect(kind_, &QComboBox::activated, this, &ContactCardWindow::OnReminderKindChosen);
  connect(category_, &QComboBox::activated, this, &ContactCardWindow::OnCategoryChosen);
  connect(save, &QPushButton::clicked, this, &ContactCardWindow::Save);
  connect(cancel, &QPushButton::clicked, this, [this] { Close(); });
  // Enter and Tab step through the card's boxes top to bottom, Shift+Tab back; the reminder's boxes are
  // stops only while 提醒 shows them.
  new KeySteps(*this, {this}, {});
}

void ContactCardWindow::OnCreate() {
  // Both parameters are emptied once read: a link sets only the card, and an order left behind by an
  // earlier opener must not become this card's order.
  card_id_ = RecordId(WindowParam(kContactCardIdParam));
  order_id_ = RecordId(WindowParam(kContactCardOrderParam));
  SetWindowParam(kContactCardIdParam, "");
  SetWindowParam(kContactCardOrderParam, "");
  TableGateway& gateway = GetTableGateway();
  ShowComboFill(*handler_,
                gateway.FillEmployeeCombo(" where XS <>'真' and YWY ='真'", RecordId(Session().staff_id)));
  ShowComboFill(*category_, gateway.FillDictionaryEntryCombo(
                                " where LBBM = '" + std::string(kCardCategoryGroup) + "'", -1));
  // Must follow the fill, which clears the combo first. OnCategoryChosen deals with the entries
  // appended here.
  AppendComboAddEntries(*category_);
  const bool browse = CheckPermission(kEditCardRight);
  toolbar_->SetButtonEnabled(3, browse);
  toolbar_->SetButtonEnabled(4, browse);
  // LoadCard sets the kind only for a card that has a rule, so the first card needs this starting
  // value.
  kind_->setCurrentIndex(0);
  OnReminderKindChosen();
  LoadCard();
}

// Reads the card afresh and overwrites the boxes with it. Callers set card_id_ first; 0 means a
// new card, which stays with the current order_id_.
void ContactCardWindow::LoadCard() {
  card_ = Row();
  if (card_id_ > 0) {
    DocumentService documents(Session().data_client());
    card_ = documents.GetContactCardById(std::to_string(card_id_));
    // A card knows its own order; the order of the opener never moves it.
    if (card_.GetID() > 0) order_id_ = RecordId(card_.Get("DJID"));
  }
  // Also reached when a stored card was asked for but not found: card_id_ drops to 0, so a later
  // save counts as adding a card and asks for that right instead of the edit right.
  if (card_.GetID() <= 0) {
    card_id_ = 0;
    card_ = Row();
    card_.Set("TZRQ", NowText());
    card_.Set("HFRQ", "0000-00-00 00:00");
  }
  notice_time_->setText(Q(card_.Get("TZRQ")));
  notice_->setPlainText(Q(card_.Get("TZNR")));
  reply_time_->setText(Q(card_.Get("HFRQ")));
  reply_->setPlainText(Q(card_.Get("HFNR")));
  // findText gives -1 for a category the combo does not list; that and an empty LB both fall back
  // to the first entry.
  const int category = category_->findText(Q(card_.Get("LB")));
  category_->setCurrentIndex(category >= 0 && !card_.Get("LB").empty() ? category : 0);
  if (card_id_ > 0)
    SelectOrLoadComboItem(*handler_, LeadingInteger(card_.Get("YGID")), "ygsj", GetTableGateway());

  // Set before OnReminderKindChosen runs below, because the day boxes are ticked from this text.
  loaded_rule_ = card_.Get("TXSZ");
  // Without the blocker, setChecked would run OnReminderSwitch while kind and time still belong to
  // the previous card. The call at the end of this method does that work once everything is set.
  const QSignalBlocker quiet(switch_);
  switch_->setChecked(!loaded_rule_.empty());
  // The rule's keyword decides the kind: 按周{星期三}时间{09:05} selects 1, while 指定{2020-05-19}时间{08:30}
  // selects 0 and puts 2020-05-19 in the date box. A date that does not parse leaves that box as
  // it was.
  if (loaded_rule_.find("按周") != std::string::npos) {
    kind_->setCurrentIndex(1);
  } else if (loaded_rule_.find("按月") != std::string::npos) {
    kind_->setCurrentIndex(2);
  } else if (loaded_rule_.find("指定{") != std::string::npos) {
    kind_->setCurrentIndex(0);
    const QDate day =
        QDate::fromString(Q(ReminderItem(loaded_rule_, "指定").substr(0, 10)), QStringLiteral("yyyy-MM-dd"));
    if (day.isValid()) date_->setDate(day);
  } else if (loaded_rule_.find("按年{") != std::string::npos) {
    kind_->setCurrentIndex(3);
    count_->setText(Q(ReminderItem(loaded_rule_, "次数")));
  }
  // The day boxes are made again for every card, so no tick of the previous card stays behind.
  OnReminderKindChosen();
  time_->setEditText(Q(ReminderItem(loaded_rule_, "时间")));
  setWindowTitle(card_id_ > 0 ? Q("客户联系卡 - " + card_.Get("ZDYG")) : QStringLiteral("客户联系卡 - 新增"));
  // Comes after the time is set, since the switch handler fills an empty time with the present
  // one.
  OnReminderSwitch();
}

void ContactCardWindow::OnReminderSwitch() {
  const bool on = switch_->isChecked();
  // Resized before PlaceReminderFrame, which reads the frame's height.
  frame_->resize(frame_->width(), on ? kFrameOpen : kFrameClosed);
  // Characters 11 to 15 are the clock time: "2026-12-14 10:00" gives "10:00". A stamp shorter than
  // 11 characters would make substr throw.
  if (on && time_->currentText().isEmpty()) time_->setEditText(Q(NowText().substr(11, 5)));
  kind_->setEnabled(on);
  ShowReminderRows();
  PlaceReminderFrame();
}

void ContactCardWindow::ShowReminderRows() {
  // The closed frame shows only the switch's row: what lies below it is hidden, not just cut off, so
  // that no key steps into a box the operator cannot see.
  const bool on = switch_->isChecked();
  const int kind = kind_->currentIndex();
  for (QWidget* date : std::initializer_list<QWidget*>{date_, date_label_})
    date->setVisible(on && (kind == 0 || kind == 3));
  for (QWidget* count : std::initializer_list<QWidget*>{count_, count_label_})
    count->setVisible(on && kind == 3);
  // Needs no test of the kind: for kinds 0 and 3 BuildDayBoxes leaves the list empty.
  for (QCheckBox* box : day_boxes_) box->setVisible(on);
}

// Gives the notice whatever height the frame leaves above the line. Open: 300 - 96 - 100 - 4 =
// 100, frame at 198. Closed: 300 - 96 - 24 - 4 = 176, frame at 274. Either way the frame ends at
// 298, just above the line.
void ContactCardWindow::PlaceReminderFrame() {
  const int notice_height = std::max(24, kLineTop - notice_->y() - frame_->height() - 4);
  notice_->resize(notice_->width(), notice_height);
  frame_->move(frame_->x(), notice_->y() + notice_height + 2);
}

void ContactCardWindow::OnReminderKindChosen() {
  const int kind = kind_->currentIndex();
  BuildDayBoxes(kind == 1 ? 7 : kind == 2 ? 31 : 0);
  // Has to follow the build, which shows each new box even while the switch is off.
  ShowReminderRows();
}

void ContactCardWindow::BuildDayBoxes(int n) {
  template_box_->move(date_label_->x() + 15, date_label_->y());
  template_box_->setText(n == 7 ? QStringLiteral("星期一") : n == 31 ? QStringLiteral("1") : QString());
  template_box_->resize(n == 7 ? 67 : 38, template_box_->height());
  // Deleting a child widget also takes it out of frame_, so only the list is left to clear.
  for (QCheckBox* box : day_boxes_) delete box;
  day_boxes_.clear();
  const std::string word = n == 7 ? "按周{" : "按月{";
  QPoint at = template_box_->pos();
  for (int j = 1; j <= n; ++j) {
    auto* box = new QCheckBox(frame_);
    box->setObjectName(QStringLiteral("选择框_日%1").arg(j));
    const QString caption =
        n == 7 ? template_box_->text().chopped(1) + QString::fromUtf8(kWeekdayNumerals[j - 1])
               : QString::number(j);
    box->setText(caption);
    box->setGeometry(QRect(at, template_box_->size()));
    if (j > 1) {
      const QCheckBox* previous = day_boxes_.back();
      // QRect::right() is the last pixel inside, hence + 1, then a gap of 5. Weekday boxes are 67
      // wide and start at 21, so they stand at 21, 93, 165, 237 and 309; the sixth would reach 381
      // + 67 = 448, past the frame's 446, and starts the next row.
      QPoint next(previous->geometry().right() + 1 + 5, previous->y());
      if (next.x() + box->width() >= frame_->width())
        next = QPoint(template_box_->x(), previous->y() + box->height());
      box->move(next);
    }
    // The closing brace keeps day 1 from matching 按月{15}. Since the ticks come from the loaded
    // rule, changing the kind and back drops ticks not yet saved.
    box->setChecked(loaded_rule_.find(word + S(caption) + "}") != std::string::npos);
    // Qt keeps a child hidden when it is created after its parent was shown, until show() is
    // called.
    box->show();
    day_boxes_.push_back(box);
  }
}

void ContactCardWindow::OnToolbar(int button) {
  if (button == 1) {
    if (!CheckPermission(kNewCardRight, true)) return;
    card_id_ = 0;
    LoadCard();
  } else if (button == 3 || button == 4) {
    Browse(button == 4);
  }
}

// Looks for the neighbour by ID within the order. A new card has ID 0, so 下一张 finds the order's
// first card and 上一张 finds none. With no neighbour the message appears and the shown card stays.
void ContactCardWindow::Browse(bool next) {
  DocumentService documents(Session().data_client());
  const Row found = documents.GetContactCardWhere(NeighbourCardCondition(order_id_, card_id_, next));
  if (found.GetID() <= 0) {
    ui::MessageBox(Q(next ? kLastCardText : kFirstCardText));
    return;
  }
  card_id_ = found.GetID();
  LoadCard();
}

void ContactCardWindow::OnCategoryChosen() {
  HandleComboAddEntry(kCardCategoryGroup, *category_, "客户联系卡类别", GetTableGateway());
}

void ContactCardWindow::Save() {
  if (!MayDo(card_id_ > 0 ? Action::kEditContactCard : Action::kAddContactCard)) return;
  CardInput input;
  input.notice_time = S(notice_time_->text());
  input.notice = S(notice_->toPlainText());
  input.reply_time = S(reply_time_->text());
  input.reply = S(reply_->toPlainText());
  // No choice and an entry with data 0 both become -1, the value BuildCardSave refuses as a
  // missing handler.
  input.handler_id = handler_->currentIndex() >= 0 ? handler_->currentData().toLongLong() : -1;
  if (input.handler_id == 0) input.handler_id = -1;
  input.category_chosen = category_->currentIndex() >= 0;
  input.category = S(category_->currentText());
  input.reminder_on = switch_->isChecked();
  input.reminder.kind = kind_->currentIndex();
  for (const QCheckBox* box : day_boxes_)
    if (box->isChecked()) input.reminder.ticked_days.push_back(S(box->text()));
  input.reminder.date = S(date_->date().toString(QStringLiteral("yyyy-MM-dd")));
  input.reminder.time = S(time_->currentText());
  input.reminder.count = S(count_->text());
  DeskSession& session = Session();
  CardSave save = BuildCardSave(input, card_id_, order_id_, session.staff_name, GetSessionDateTime());
  // Written back before the refusal is looked at, so the box shows the count as BuildCardSave
  // returned it even when the save stops.
  count_->setText(Q(save.count));
  if (!save.refusal.empty()) {
    ui::MessageBox(Q(save.refusal));
    return;
  }
  DocumentService documents(session.data_client());
  // card_ is the basis for telling which fields changed here. After an error the window stays open
  // with what was typed.
  if (const std::string error = SaveContactCard(documents, save.card, card_, save.reminder); !error.empty()) {
    ui::MessageBox(Q(error));
    return;
  }
  card_id_ = save.card.GetID();
  Close();
}

bool ContactCardWindow::eventFilter(QObject* watched, QEvent* event) {
  auto* edit = qobject_cast<QLineEdit*>(watched);
  if (edit && (edit == notice_time_ || edit == reply_time_)) {
    // A double-click enters the present time; returning true keeps the line edit from also
    // selecting the word under the mouse.
    if (event->type() == QEvent::MouseButtonDblClick) {
      edit->setText(Q(NowText()));
      return true;
    }
    if (event->type() == QEvent::KeyPress && RefuseDateBoxKey(*edit, *static_cast<QKeyEvent*>(event)))
      return true;
  }
  return ui::Window::eventFilter(watched, event);
}

void ContactCardWindow::OnResize() {
  // Only the toolbar follows the window's width; the other boxes keep their fixed places.
  toolbar_->setGeometry(0, 0, width(), kToolbarHeight);
}

}  // namespace vz
