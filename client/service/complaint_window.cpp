/*
 * Runs the form for one complaint or rework record. Opening reads the window parameters, settles
 * the kind and then loads a stored record or starts a blank one. LoadOrder uses the order ID, the
 * lineage and the stored fines to fill the order boxes, the technicians and the history, and runs
 * again when another order is picked. Saving goes the other way: the checks come first, then the
 * fines are composed from the grid, a new rework may have its work order made in the editor, and
 * the form is copied into the record and stored. The source order can change while the form is
 * open, but the lineage that ties the history together is fixed at opening.
 */
#include "client/service/complaint_window.h"

#include <array>

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

#include "client/documents/table_gateway.h"
#include "client/documents/text_sizes.h"
#include "client/forms/key_steps.h"
#include "client/service/complaint_params.h"
#include "client/shell/data_service_widgets.h"
#include "client/shell/date_texts.h"
#include "client/shell/desk_session.h"
#include "client/shell/document_router.h"
#include "client/shell/grid_utilities.h"
#include "client/shell/lookup_combos.h"
#include "client/shell/module_registry.h"
#include "client/shell/order_picker_params.h"
#include "client/shell/permission.h"
#include "client/shell/tab_bar.h"
#include "common/text.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/grid.h"
#include "platform/ui/qt_strings.h"

namespace vz {

namespace {

constexpr int kRowHeight = 22;
// The one column of an ordinary technician's row left open for typing; the read-only rectangles
// cover columns 0 to 3 and column 5 around it.
constexpr int kPenaltyColumn = 4;
// The last column, shown at width 0. It ties a row to a staff member, and its index plus one is
// the number of cells in a row.
constexpr int kStaffIdColumn = 5;
constexpr const char* kOrderPickerMode = "ts";

// The source order's display boxes: control, label, column of wxsj.
constexpr struct {
  // The first entry must stay the work order's number: the boxes are kept in this order, and Save
  // takes the first one's text for the remark.
  const char* control;
  const char* label;
  const char* column;
} kOrderFields[] = {
    {"维修单号编辑框", "维修单号", "BH"},     {"厂派编号编辑框", "厂派编号", "CPBH"},
    {"接机时间编辑框", "接修日期", "RQ"},     {"客户名称组合框", "客户名称", "KHXM"},
    {"联系电话编辑框", "联系电话", "GDDH"},   {"手机编辑框", "手    机", "YDDH"},
    {"区域组合框", "联系地址", "LXDZ"},       {"单据类型组合框", "单据类型", "DJLX"},
    {"电器名称组合框", "品    牌", "DQPP"},   {"电器类别组合框", "类    别", "DQLB"},
    {"型号组合框", "型    号", "DQXH"},       {"机号编辑框", "机   号1", "JH1"},
    {"保修组合框", "保    修", "BX"},         {"故障说明编辑框", "报修故障", "BXGZ"},
};

std::string Now() {
  return SessionStampText();
}

// With no item selected this gives 0, which Save treats as no acceptor and FillRecord as no
// handler.
long long ItemId(const QComboBox& combo) {
  return combo.currentIndex() < 0 ? 0 : combo.currentData().toLongLong();
}

// Selects the item of the staff ID; an empty ID or one not listed leaves the list as it is.
void SelectStaff(QComboBox& combo, std::string_view id) {
  const long long wanted = LeadingInteger(Trim(id));
  if (wanted <= 0) return;
  for (int i = 0; i < combo.count(); ++i)
    if (combo.itemData(i).toLongLong() == wanted) combo.setCurrentIndex(i);
}

// Row 0, the headings, is copied too, so row and column numbers in the result match those of the
// grid.
TextGrid GridTexts(const ui::Grid& grid) {
  TextGrid texts(static_cast<std::size_t>(grid.RowCount()));
  for (int row = 0; row < grid.RowCount(); ++row)
    for (int column = 0; column < grid.ColumnCount(); ++column) texts[row].push_back(S(grid.Text(row, column)));
  return texts;
}

}  // namespace

// Builds and wires the controls without reading data. Whatever depends on the kind or the record
// waits for OnCreate, where the window parameters are read.
ComplaintWindow::ComplaintWindow() {
  setWindowTitle(QStringLiteral("返修投诉"));
  resize(820, 640);
  auto label = [this](const char* name, const char* text, QRect where) {
    auto* shown = Add<QLabel>(QString::fromUtf8(name), where);
    shown->setText(QString::fromUtf8(text));
    return shown;
  };
  label("标签单号", "单    号", QRect(12, 10, 64, 24));
  number_ = Add<QLineEdit>(QStringLiteral("编辑框_单号"), QRect(80, 10, 150, 24));
  label("标签受理日期", "受理日期", QRect(250, 10, 64, 24));
  accepted_at_ = Add<QLineEdit>(QStringLiteral("受理日期编辑框"), QRect(318, 10, 140, 24));
  label("标签受理人", "受 理 人", QRect(478, 10, 64, 24));
  acceptor_ = Add<QComboBox>(QStringLiteral("经手人组合框"), QRect(546, 10, 120, 24));
  auto* choose = Add<QPushButton>(QStringLiteral("客户选择超级按钮"), QRect(690, 8, 110, 28));
  choose->setText(QStringLiteral("选择工单"));

  for (int i = 0; i < int(std::size(kOrderFields)); ++i) {
    const int left = 12 + (i % 3) * 268, top = 44 + (i / 3) * 28;
    label((std::string("标签") + kOrderFields[i].control).c_str(), kOrderFields[i].label,
          QRect(left, top, 64, 24));
    auto* box = Add<QLineEdit>(QString::fromUtf8(kOrderFields[i].control), QRect(left + 68, top, 180, 24));
    box->setReadOnly(true);
    order_fields_.emplace_back(kOrderFields[i].column, box);
  }
  technicians_ = Add<ui::Grid>(QStringLiteral("服务人员高级表格"), QRect(12, 190, 400, 150));

  category_label_ = label("标签返修投述类别", "返修类别", QRect(430, 190, 64, 24));
  category_ = Add<QComboBox>(QStringLiteral("返修类别组合框"), QRect(498, 190, 180, 24));
  // Editable, so a stored category that is no longer listed can still be shown, and the text
  // itself is what gets saved.
  category_->setEditable(true);
  new_order_ = Add<QCheckBox>(QStringLiteral("新建维修工单"), QRect(690, 190, 120, 24));
  new_order_->setText(QStringLiteral("新建维修工单"));
  label("标签产生原因", "产生原因", QRect(430, 222, 64, 24));
  cause_ = Add<QLineEdit>(QStringLiteral("产生原因编辑框"), QRect(498, 222, 310, 24));
  label("标签反映内容", "反映内容", QRect(430, 254, 64, 24));
  content_ = Add<QPlainTextEdit>(QStringLiteral("反映内容编辑框"), QRect(498, 254, 310, 86));
  LimitToColumns("ts", {{number_, "BH", QStringLiteral("单号")},
                        {category_, "LB", QStringLiteral("返修类别")},
                        {cause_, "CSYY", QStringLiteral("产生原因")},
                        {content_, "FYNR", QStringLiteral("反映内容")}});

  pages_ = Add<QTabWidget>(QStringLiteral("高级选择夹1"), QRect(12, 350, 796, 210));
  // Made without a parent; addTab below hands the page and the controls on it to the tab widget.
  auto* history_page = new QWidget;
  history_ = Add<ui::Grid>(QStringLiteral("高级表格1"), QRect(0, 0, 790, 180), history_page);
  history_->setToolTip(QStringLiteral("当前单据的历史返修记录"));
  pages_->addTab(history_page, QStringLiteral(" 历史返修记录 "));
  auto* handling_page = new QWidget;
  auto page_label = [this, handling_page](const char* name, const char* text, QRect where) {
    Add<QLabel>(QString::fromUtf8(name), where, handling_page)->setText(QString::fromUtf8(text));
  };
  page_label("标签处理", "处理方法", QRect(8, 10, 64, 24));
  handling_ = Add<QLineEdit>(QStringLiteral("处理编辑框"), QRect(76, 10, 700, 24), handling_page);
  LimitToColumn(*handling_, "ts", "CLFF", QStringLiteral("处理方法"));
  page_label("标签处理日期", "处理日期", QRect(8, 44, 64, 24));
  handled_at_ = Add<QLineEdit>(QStringLiteral("处理日期编辑框"), QRect(76, 44, 140, 24), handling_page);
  page_label("标签处理人", "处 理 人", QRect(236, 44, 64, 24));
  handler_ = Add<QComboBox>(QStringLiteral("组合框_处理人"), QRect(304, 44, 140, 24), handling_page);
  pages_->addTab(handling_page, QStringLiteral("处理"));

  remark_ = label("标签_显示备注", "", QRect(12, 572, 560, 24));
  auto* save = Add<QPushButton>(QStringLiteral("保存"), QRect(610, 596, 90, 30));
  save->setText(QStringLiteral("保存"));
  auto* cancel = Add<QPushButton>(QStringLiteral("取消"), QRect(710, 596, 90, 30));
  cancel->setText(QStringLiteral("取消"));

  connect(save, &QPushButton::clicked, this, &ComplaintWindow::Save);
  connect(cancel, &QPushButton::clicked, this, [this] { Close(); });
  connect(choose, &QPushButton::clicked, this, &ComplaintWindow::ChooseOrder);
  // The activated signal comes from the user's choice and not from setting the box in code, so
  // filling in the record does not trigger it.
  connect(category_, &QComboBox::activated, this, &ComplaintWindow::OnCategoryChosen);
  HookDateBox(accepted_at_);
  HookDateBox(handled_at_);

  // A record is typed with keys alone: the head, the technicians' penalties, the reason and content,
  // then the handling page behind the history.
  GridSteps penalties;
  penalties.grid = technicians_;
  penalties.id_column = kStaffIdColumn;
  auto* steps = new KeySteps(*this, {this}, {}, std::move(penalties));
  steps->StepThroughPages(pages_);
}

// A double click stamps the current time over whatever the box holds, while key presses are left
// to RefuseDateBoxKey to judge.
void ComplaintWindow::HookDateBox(QLineEdit* box) {
  ui::OnEvent(box, QEvent::MouseButtonDblClick, [box](QEvent*) {
    box->setText(Q(Now()));
    return true;
  });
  ui::OnEvent(box, QEvent::KeyPress,
              [box](QEvent* event) { return RefuseDateBoxKey(*box, *static_cast<QKeyEvent*>(event)); });
}

// The steps depend on each other: the kind decides the labels and the categories, the lists must
// be filled before a staff ID can be found in them, and the stored fines must be parsed before
// LoadOrder matches them to technicians.
void ComplaintWindow::OnCreate() {
  kind_ = &ComplaintKindOf(WindowParam(kComplaintKindParam));
  const std::string record_id = Trim(WindowParam(kComplaintIdParam));
  // The lists hand their order for one opening only; the menu's modules open without one.
  const std::string handed_order = Trim(WindowParam(kComplaintOrderParam));
  SetWindowParam(kComplaintOrderParam, "");

  SetUpGrid(*technicians_, kRowHeight, 1, {60, 60, 60, 60, 60, 0},
            {QStringLiteral("工号"), QStringLiteral("姓名"), QStringLiteral("提成"), QStringLiteral("其它提成"),
             QStringLiteral("处罚"), QString()});
  SetUpGrid(*history_, kRowHeight, 1, {140, 120, 140, 80, 120, 120, 80, 80, 80, 80, 0},
            {QStringLiteral("上次返修日期"), QStringLiteral("维修单号"), QStringLiteral("完工日期"),
             QStringLiteral("牌名型号"), QStringLiteral("机号"), QStringLiteral("维修措施"),
             QStringLiteral("处理结果"), QStringLiteral("服务人员"), QStringLiteral("提成"),
             QStringLiteral("单据类型"), QString()});

  new_order_->setChecked(kind_->rework);
  category_label_->setText(Q(kind_->category_label));
  DataService& data = Session().data_service();
  std::string condition = "LBBM='" + std::string(kind_->category_group) + "'";
  FillComboFromTable(data, "jcxx", *category_, "MC", condition, -1);
  AppendComboAddEntries(*category_);
  condition = std::string(kComplaintStaffCondition);
  FillComboFromTable(data, "ygsj", *acceptor_, "MC", condition);
  condition = std::string(kComplaintStaffCondition);
  FillComboFromTable(data, "ygsj", *handler_, "MC", condition, -1);

  // A positive ID opens a stored record; otherwise a new one starts with a provisional number, the
  // current time and the order handed over, if there is one.
  if (LeadingNumber(record_id) > kNumberTolerance) {
    std::string error;
    record_ = ReadComplaint(LeadingInteger(record_id), error);
    // Keeps the record as it was read; the save receives it beside the edited one.
    shown_ = record_;
    // The window still opens after a failed read, but Save checks this text and refuses, so the
    // unread record is not overwritten with what the form shows.
    read_error_ = error;
    if (!error.empty()) ui::MessageBox(Q(error));
  } else {
    record_ = Row();
    record_.Set("BH", kNewRecordNumber);
    record_.Set("RQ", Now());
    record_.Set("WXID", handed_order);
  }
  order_id_ = record_.Get("WXID");
  // Example: a record with WXID 500 and an empty LSID gets lineage 500. If order 620 is then
  // picked, it is saved with WXID 620 and LSID 500, and the history is still looked up by 500.
  lineage_ = record_.Get("LSID").empty() ? order_id_ : record_.Get("LSID");

  number_->setText(Q(record_.Get("BH")));
  accepted_at_->setText(Q(record_.Get("RQ")));
  // In an editable box, setting the text does not move the selected index, so the selection is
  // cleared first; otherwise the index could still point to an item other than the text.
  category_->setCurrentIndex(-1);
  category_->setCurrentText(Q(record_.Get("LB")));
  SelectStaff(*acceptor_, record_.Get("YGID"));
  SelectStaff(*handler_, record_.Get("CLYGID"));
  cause_->setText(Q(record_.Get("CSYY")));
  content_->setPlainText(Q(record_.Get("FYNR")));
  handling_->setText(Q(record_.Get("CLFF")));
  handled_at_->setText(Q(record_.Get("CLRQ").empty() ? kNoHandlingTimeText : record_.Get("CLRQ")));
  // Both columns hold lists separated by spaces, such as staff "61 61 " beside amounts "10.10
  // 20.20 ", so one person can be fined twice in a record.
  stored_penalties_ = StoredPenalties(record_.Get("CHYGID"), record_.Get("CHMX"));
  setWindowTitle(Q(std::string(kind_->caption_base) + std::string(kCaptionMakerText) + record_.Get("ZDYG")));
  remark_->setText(Q(record_.Get("BZ")));

  LoadOrder();
  // Locked after LoadOrder because the rectangle needs the final row count; rows added later would
  // not be covered.
  technicians_->SetReadOnly(QRect(0, 0, kPenaltyColumn, technicians_->RowCount()), true);
  technicians_->SetReadOnly(QRect(kStaffIdColumn, 0, 1, technicians_->RowCount()), true);
  category_->setFocus();
}

// Clears the parameters so the next window to open does not inherit this one's kind or remark.
void ComplaintWindow::OnDestroy() {
  SetWindowParam(kComplaintKindParam, "");
  SetWindowParam(kReworkRemarkParam, "");
}

// Works from the members set beforehand, not from arguments. If there is no source order, or it is
// not found, the order boxes and technician rows stay as they are, and the history is read in
// either case. A failed order read is reported and does not stop the history.
void ComplaintWindow::LoadOrder() {
  DataService& data = Session().data_service();
  if (const std::string sql = SourceOrderQuery(order_id_); !sql.empty()) {
    const RowSet rows = data.SelectRows(sql);
    if (const std::string error = Session().data_client().GetLastError(); !error.empty()) {
      ui::MessageBox(Q(error));
    } else if (rows.GetCount() > 0) {
      // Row sets count from 1. The query yields a row per technician with the order's own columns
      // repeated, so the first row is enough for the boxes.
      const Row first = rows.GetItem(1);
      for (const auto& [column, box] : order_fields_) box->setText(Q(first.Get(column)));
      // Drops the technicians of the previous order but keeps the headings, so picking another
      // order replaces the rows instead of adding to them.
      technicians_->SetRowCount(1);
      // A copy is used up by the matching; the member stays whole for the next order picked.
      std::vector<StoredPenalty> unmatched = stored_penalties_;
      for (int i = 1; i <= rows.GetCount(); ++i) {
        const Row row = rows.GetItem(i);
        const long long staff = LeadingInteger(row.Get("ygid"));
        if (staff <= 0) continue;
        // Taking a fine removes it from the working list. With fines stored for 61 and 62 and an
        // order that now has just 61, the row of 61 gets its amount and 62 is left over for
        // ShowFormerTechnicians.
        AddTechnician({row.Get("ygbh"), row.Get("ygmc"), row.Get("ygtc"), row.Get("ygqttc"),
                       TakeStoredPenalty(unmatched, staff), row.Get("ygid")});
      }
      ShowFormerTechnicians(unmatched);
    }
  }
  // Emptied before the query, so a failed read shows no history rather than that of an earlier
  // load.
  history_->SetRowCount(1);
  const RowSet earlier = data.SelectRows(ComplaintHistoryQuery(lineage_, kind_->kind));
  if (const std::string error = Session().data_client().GetLastError(); !error.empty()) {
    ui::MessageBox(Q(error));
    return;
  }
  history_->SetRowCount(1 + earlier.GetCount());
  for (int i = 1; i <= earlier.GetCount(); ++i) {
    const Row row = earlier.GetItem(i);
    // Follows the order of the history headings: brand, category and model are joined into one
    // cell, and the ID goes into the last column, which has width 0.
    const std::string cells[] = {row.Get("TSRQ"), row.Get("WXBH"), row.Get("WGRQ"),
                                 row.Get("DQPP") + row.Get("DQLB") + row.Get("DQXH"),
                                 row.Get("JH1"),  row.Get("WXCS"), row.Get("CLJG"),
                                 row.Get("WXYXM"), row.Get("WXYTC"), row.Get("DJLX"), row.Get("ID")};
    for (int c = 0; c < int(std::size(cells)); ++c) history_->SetText(i, c, Q(cells[c]));
  }
  history_->SetReadOnly(history_->All(), true);
}

// Appends below the last row. The fixed array size makes a caller supply all six cells, the staff
// ID included; locking the cells is left to the caller.
void ComplaintWindow::AddTechnician(const std::array<std::string, kStaffIdColumn + 1>& cells) {
  const int at = technicians_->RowCount();
  technicians_->SetRowCount(at + 1);
  for (int c = 0; c <= kStaffIdColumn; ++c) technicians_->SetText(at, c, Q(cells[c]));
}

void ComplaintWindow::ShowFormerTechnicians(const std::vector<StoredPenalty>& unmatched) {
  // A fine stays with the one it was given to even when he has since left the order: his row shows it
  // and the save keeps it, but it is no longer the operator's to change here.
  std::vector<StoredPenalty> fined;
  std::vector<long long> ids;
  for (const StoredPenalty& penalty : unmatched) {
    // A technician listed without an amount was not fined, so nothing is lost by leaving him out.
    if (penalty.amount.empty()) continue;
    fined.push_back(penalty);
    ids.push_back(penalty.staff_id);
  }
  if (fined.empty()) return;
  const RowSet staff = Session().data_service().SelectRows(StaffNamesQuery(ids));
  for (const StoredPenalty& penalty : fined) {
    // If the staff member is no longer found, both stay empty, yet the row is still added with his
    // ID and amount, which is what the save needs.
    std::string code, name;
    for (int i = 1; i <= staff.GetCount(); ++i)
      if (const Row row = staff.GetItem(i); LeadingInteger(row.Get("ID")) == penalty.staff_id) {
        code = row.Get("BH");
        name = row.Get("MC");
      }
    AddTechnician({code, name, "", "", penalty.amount, std::to_string(penalty.staff_id)});
    // Covers the whole row just added, the penalty cell included, unlike the rows of the order's
    // present technicians.
    technicians_->SetReadOnly(QRect(0, technicians_->RowCount() - 1, kStaffIdColumn + 1, 1), true);
  }
}

void ComplaintWindow::ChooseOrder() {
  const ModuleEntry* picker = FindModule(kOrderPickerItem, true);
  if (!picker) return;
  // A copy, so the mode set in the tag applies to this opening and leaves the registered entry
  // unchanged.
  ModuleEntry opening = *picker;
  opening.tag = kOrderPickerMode;
  // Emptied first so that a picker closed without a choice is not mistaken for an earlier pick.
  SetWindowParam(kOrderPickerResultParam, "");
  OpenEntry(opening);
  const std::string picked = WindowParam(kOrderPickerResultParam);
  if (picked.empty()) return;
  // The lineage stays the one the record opened with.
  order_id_ = picked;
  LoadOrder();
  // The reload built new rows, so the locks from opening have to be set again for the present row
  // count.
  technicians_->SetReadOnly(QRect(0, 0, kPenaltyColumn, technicians_->RowCount()), true);
  technicians_->SetReadOnly(QRect(kStaffIdColumn, 0, 1, technicians_->RowCount()), true);
}

void ComplaintWindow::OnCategoryChosen() {
  (void)HandleComboAddEntry(kind_->category_group, *category_, "类别", GetTableGateway());
}

// Returns true when the save may go on: an order was saved in the editor, now or in an earlier
// attempt, or the user agreed to continue without one. False makes Save stop with nothing stored.
bool ComplaintWindow::StartReworkOrder(const std::string& remark) {
  // If storing the record failed after the order was made, the next attempt reuses that order
  // instead of creating a second one.
  if (!rework_order_.empty()) return true;
  // The rework order is a new work order: it takes the right every other door to a new order asks,
  // before an open editor is closed for it.
  if (!CheckPermission(KindRight("1", KindAction::kNew), true)) return false;
  if (ui::Window* open = OpenWorkOrderEditor()) {
    GetTabBar().CloseWindowTab(open);
    // The open editor kept its order (its own question was cancelled): nothing is saved.
    if (OpenWorkOrderEditor()) return false;
  }
  const ModuleEntry* editor = FindModule(kWorkOrderEditorItem, true);
  if (!editor) return false;
  SetWindowParam("g_workOrderIdParam", "");
  SetWindowParam("g_workOrderKindParam", "1");
  SetWindowParam("g_workOrderInstallParam", "0");
  // For source order 500 the request reads "返修wxsj_500".
  SetWindowParam(kWorkOrderIntakeParam, std::string(kReworkRequestPrefix) + order_id_);
  SetWindowParam(kReworkRemarkParam, remark);
  SetWindowParam(kReworkSavedOrderParam, "");
  ModuleEntry opening = *editor;
  // Modal, so that OpenEntry returns once the editor is done and the saved order's ID can be read
  // right after it.
  opening.way = OpenWay::kModal;
  OpenEntry(opening);
  const long long saved = LeadingInteger(WindowParam(kReworkSavedOrderParam));
  SetWindowParam(kReworkSavedOrderParam, "");
  if (saved > 0) {
    rework_order_ = std::to_string(saved);
    return true;
  }
  // Closing the editor without saving leaves the choice to the user: yes stores the record without
  // a new order, and any other answer returns to the form.
  return ui::MessageBox(Q(kReworkOrderUnsavedText), ui::kButtonsYesNo) == ui::kAnswerYes;
}

// Runs after the checks and after the rework order, because it needs the composed fines and that
// order's ID. The maker, the making time and the store are overwritten with the present session's
// at each save.
void ComplaintWindow::FillRecord(const PenaltyTexts& penalties, const std::string& remark) {
  record_.Set("BH", S(number_->text()));
  record_.Set("RQ", S(accepted_at_->text()));
  record_.Set("YGID", std::to_string(ItemId(*acceptor_)));
  record_.Set("LB", S(category_->currentText()));
  record_.Set("CSYY", S(cause_->text()));
  record_.Set("FYNR", S(content_->toPlainText()));
  record_.Set("CLFF", S(handling_->text()));
  record_.Set("CLRQ", S(handled_at_->text()));
  // A handler is optional, so none is written as an empty text and not as "0".
  record_.Set("CLYGID", ItemId(*handler_) > 0 ? std::to_string(ItemId(*handler_)) : std::string());
  record_.Set("CHYGID", penalties.staff_ids);
  record_.Set("CHMX", penalties.amounts);
  record_.Set("CHHJ", penalties.total);
  record_.Set("BZ", remark);
  record_.Set("KID", kind_->kind);
  record_.Set("ZDYG", Session().staff_name);
  record_.Set("ZDRQ", Now());
  record_.Set("MDID", Session().store_id);
  record_.Set("LSID", lineage_);
  // An order made from this form replaces the stored link; without one, the link the record
  // already had is kept.
  if (!rework_order_.empty()) record_.Set("XID", rework_order_);
  else record_.Set("XID", record_.Get("XID"));
  record_.Set("WXID", order_id_);
}

// Each failed check returns before anything is stored and leaves the form open with what was
// typed.
void ComplaintWindow::Save() {
  if (!MayDo(Action::kRecordComplaint, kind_->kind)) return;
  if (!read_error_.empty()) {
    ui::MessageBox(Q(read_error_));
    return;
  }
  if (const std::string refusal = CheckComplaint(ItemId(*acceptor_) > 0, S(category_->currentText()), *kind_);
      !refusal.empty()) {
    ui::MessageBox(Q(refusal));
    // The refusal concerns the category unless it asks for an acceptor, so the cursor goes where
    // the correction is needed.
    if (refusal != kChooseAcceptorText) category_->setFocus();
    return;
  }
  // Reads the grid rather than the stored fines, so amounts just typed count, and so do the locked
  // rows of former technicians.
  const PenaltyTexts penalties = CollectPenalties(GridTexts(*technicians_));
  if (!penalties.refusal.empty()) {
    ui::MessageBox(Q(penalties.refusal));
    return;
  }
  const std::string remark = ComplaintRemark(S(order_fields_[0].second->text()), *kind_);
  SetWindowParam(kReworkRemarkParam, remark);
  // The record's own ID goes along so that a stored record can keep its number without clashing
  // with itself.
  if (CheckDocumentNumberTaken(Session().data_service(), kind_->kind, "BH", *number_,
                               std::to_string(record_.GetID())))
    return;
  // The penalty lists are composed from the technicians' lines and stored only here: a text the column
  // cannot hold is refused.
  const struct {
    const char* column;
    const char* caption;
    std::string text;
  } stored_only_here[] = {{"CHYGID", "处罚员工", penalties.staff_ids}, {"CHMX", "处罚", penalties.amounts}};
  for (const auto& entry : stored_only_here) {
    const std::string refusal = TextSizeRefusal("ts", entry.column, entry.caption, entry.text);
    if (!refusal.empty()) {
      ui::MessageBox(Q(refusal));
      return;
    }
  }
  // Applies to a rework not stored yet; an existing one does not open the editor again. It comes
  // after the checks because the editor saves a document of its own, and a refusal after that
  // would leave a work order without its rework record.
  if (kind_->rework && record_.GetID() < 1 && !StartReworkOrder(remark)) return;
  FillRecord(penalties, remark);
  if (const std::string error = SaveComplaintRecord(record_, shown_, GridTexts(*technicians_), *kind_);
      !error.empty()) {
    ui::MessageBox(Q(error));
    return;
  }
  ui::MessageBox(Q(kComplaintSavedText));
  Close();
}

}  // namespace vz
