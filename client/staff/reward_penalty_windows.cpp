/*
 * Two windows over RewardPenaltyController: a paged list of entries and a modal editor. The list
 * turns its filter boxes into one select, which the controller keeps, and then draws pages of it.
 * The editor's grid is its working copy: entries are loaded into it, the staff picker fills it,
 * and a save reads it back as lines and passes them to the controller, which does the checks and
 * writes. Both windows find entry and staff IDs in a zero-width last column, so column positions
 * must stay in step across the methods. The editor reports a save through a bool owned by its
 * opener, and the list then searches again.
 */
#include "client/staff/reward_penalty_windows.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include "client/data/data_client.h"
#include "client/data/data_service.h"
#include "client/documents/table_gateway.h"
#include "client/forms/key_steps.h"
#include "client/shell/date_texts.h"
#include "client/shell/desk_session.h"
#include "client/shell/grid_utilities.h"
#include "client/shell/list_toolbar.h"
#include "client/shell/paged_list.h"
#include "client/shell/permission.h"
#include "client/shell/picker_controller.h"
#include "client/shell/picker_window.h"
#include "client/staff/staff_list_layout.h"
#include "common/text.h"
#include "platform/ui/bars.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/qt_strings.h"

namespace vz {

namespace {

constexpr int kFrameHeight = 44;
constexpr int kToolbarHeight = 30;
constexpr int kNoteHeight = 30;

// Midnight of the picked day; Search formats only its date part, and the select itself adds the
// end of the last day.
DateTime FromDate(const QDate& date) {
  return DateTime{date.year(), date.month(), date.day(), 0, 0, 0};
}

// The list's columns after column 0 and the row keys they show; the order's contact columns come from
// the work order (its mobile number, appliance brand, category and model), not from the staff record.
struct ListColumn {
  const char* title;
  // A width of 0 keeps a column out of sight while its text stays readable, as for the ID.
  int width;
  const char* key;
};
// Position matters: the entry at index n fills grid column n + 1, and CurrentId takes the last
// column for the entry's ID, so a new column goes before "ID".
constexpr ListColumn kListColumns[] = {
    {"日期", 120, "jcrq"},   {"工号", 100, "ygbh"},    {"姓名", 130, "MC"},   {"奖惩金额", 130, "JE"},
    {"奖惩类型", 100, "TYPE"}, {"备注", 220, "jcbz"},  {"业务编号", 130, "wxbh"}, {"业务类型", 80, "DJLX"},
    {"往来单位", 150, "KHXM"}, {"联系人", 100, "LXR"}, {"联系电话", 130, "YDDH"}, {"地址", 160, "LXDZ"},
    {"品牌", 100, "DQPP"},    {"类别", 100, "DQLB"},  {"型号", 100, "DQXH"},  {"ID", 0, "jcid"},
};

}  // namespace

// ---- the list

RewardPenaltyListWindow::RewardPenaltyListWindow()
    : documents_(Session().data_client()), controller_(Session().data_service(), documents_) {
  setWindowTitle(Q(kRewardPenaltyListCaption));
  resize(1000, 560);
  frame_ = Add<QFrame>(QStringLiteral("外形框1"));
  frame_->setFrameShape(QFrame::StyledPanel);
  Add<QLabel>(QStringLiteral("标签1"), QRect(10, 11, 60, 22), frame_)->setText(QStringLiteral("日期范围"));
  from_ = Add<ui::DateBox>(QStringLiteral("日期框1"), QRect(72, 10, 120, 24), frame_);
  Add<QLabel>(QStringLiteral("标签2"), QRect(196, 11, 20, 22), frame_)->setText(QStringLiteral("－－"));
  to_ = Add<ui::DateBox>(QStringLiteral("日期框2"), QRect(218, 10, 120, 24), frame_);
  Add<QLabel>(QStringLiteral("标签3"), QRect(352, 11, 36, 22), frame_)->setText(QStringLiteral("员工"));
  staff_ = Add<QComboBox>(QStringLiteral("组合框1"), QRect(390, 10, 140, 24), frame_);
  auto* search = Add<QPushButton>(QStringLiteral("按钮_奖惩搜索"), QRect(544, 9, 72, 26), frame_);
  search->setText(QStringLiteral("搜索"));
  toolbar_ = Add<ui::ToolBar>(QStringLiteral("工具条_奖惩"));
  toolbar_->setToolButtonStyle(Qt::ToolButtonTextOnly);
  AddListEditButtons(*toolbar_);
  grid_ = Add<ui::Grid>(QStringLiteral("高级表格1"));
  footer_ = Add<ui::HypertextBox>(QStringLiteral("简单超文本框1"));
  footer_->setFrameShape(QFrame::NoFrame);
  // The range's end is set here, its start only in OnCreate, which also runs the first search.
  to_->setDate(QDate::currentDate());

  connect(search, &QPushButton::clicked, this, &RewardPenaltyListWindow::Search);
  connect(toolbar_, &ui::ToolBar::ButtonClicked, this, &RewardPenaltyListWindow::OnToolbarClicked);
  // A double click acts as toolbar button 2, which edits the current row.
  connect(grid_, &ui::Grid::CellDoubleClicked, this, [this](int, int) { OnToolbarClicked(2); });
  ConnectPageLinks(*footer_, this, [this](int page) { ShowPage(page); });
}

RewardPenaltyListWindow::~RewardPenaltyListWindow() = default;

// Search comes last because it reads the start date and the staff box and draws into the grid, all
// prepared here first.
void RewardPenaltyListWindow::OnCreate() {
  const DateTime now = GetCurrentDateTime();
  from_->setDate(QDate(now.year, now.month, 1));
  // Column 0 holds the row number and has no entry in kListColumns, so widths and titles both
  // start with one for it.
  std::vector<int> widths{40};
  QStringList titles{QString()};
  for (const ListColumn& column : kListColumns) {
    widths.push_back(column.width);
    titles << QString::fromUtf8(column.title);
  }
  SetUpGrid(*grid_, 22, 1, widths, titles);
  const ComboFill fill = GetTableGateway().FillEmployeeCombo(" where XS <>'真' and QXZID ='真'", -1);
  staff_->clear();
  for (const ComboItem& item : fill.items) staff_->addItem(Q(item.caption), QVariant::fromValue(item.data));
  // With nothing selected the first search covers all staff.
  staff_->setCurrentIndex(-1);
  Search();
}

void RewardPenaltyListWindow::OnResize() {
  LayOutPagedList(width(), height(), frame_, kFrameHeight, toolbar_, grid_, footer_);
}

// Stores a new select in the controller and draws from it; paging afterwards reuses that select,
// so changed filter boxes count only from the next search.
void RewardPenaltyListWindow::Search() {
  const int index = staff_->currentIndex();
  std::optional<long long> staff;
  // Index 0 filters no more than -1 does; only a later item narrows the list to its staff ID.
  if (index > 0) staff = staff_->itemData(index).toLongLong();
  // For 2023-03-01 to 2023-03-31 the select compares with '2023-03-01' and '2023-03-31 23:59', so
  // an entry stamped 23:59:30 on the last day falls outside.
  const std::string sql = RewardPenaltyListSql(FormatDateText(FromDate(from_->date()), 0),
                                               FormatDateText(FromDate(to_->date()), 0), staff);
  (void)controller_.List(sql, std::max(1, Session().main_values.list_page_size));
  // The page List returned is dropped; what the grid shows is loaded here.
  ShowPage(0);
}

void RewardPenaltyListWindow::ShowPage(int page) {
  ShowPagedRecords(
      {this, grid_, footer_},
      [&](std::string& error) {
        const Pager pager = controller_.LoadPage(page);
        // Read straight after the load, before another query can replace the error.
        error = Session().data_service().GetLastError();
        return pager;
      },
      [this](int i, const Row& row) {
        grid_->SetText(i, 0, QString::number(i));
        int c = 1;
        for (const ListColumn& column : kListColumns) {
          const std::string key = column.key;
          // TYPE is stored as a number and shown as its name: "2" appears as 投述, and a number
          // outside the known types as an empty cell.
          grid_->SetText(i, c++, Q(key == "TYPE" ? GetRewardPenaltyTypeName(row.Get(key)) : row.Get(key)));
        }
      },
      {.read_only = true});
}

// Row 0 is the heading, so an ID comes only from row 1 on; with no such row current the result is
// empty, which OnToolbarClicked turns into an ID that edits and deletes nothing.
std::string RewardPenaltyListWindow::CurrentId() const {
  const int row = grid_->CurrentRow();
  if (row < 1 || row >= grid_->RowCount()) return {};
  return grid_->Text(row, grid_->ColumnCount() - 1).toStdString();
}

// The editor holds the address of the local flag, so this depends on ShowModal returning only when
// the editor is done with it.
void RewardPenaltyListWindow::OpenEditor(const std::string& entry_id) {
  bool saved = false;
  auto* editor = new RewardPenaltyEditWindow(entry_id, &saved);
  editor->ShowModal(this);
  if (saved) Search();
}

// The numbers are button positions as AddListEditButtons lays them out; a change of that order has
// to be followed here.
void RewardPenaltyListWindow::OnToolbarClicked(int index) {
  const long long id = LeadingInteger(CurrentId());
  switch (index) {
    case 1:
      OpenEditor("");
      break;
    case 2:
      // Without a valid ID nothing opens, since the editor would take an ID of 0 for new entries.
      if (id > 0) OpenEditor(std::to_string(id));
      break;
    case 3: {
      if (id <= 0 || !MayDo(Action::kEditRewardsPenalties)) return;
      // Asked before the question, so a system entry is refused at once; Delete holds the type
      // again, because another desk may act while the question is open.
      if (const std::string refusal = controller_.CheckDeletable(id); !refusal.empty()) {
        ui::MessageBox(Q(refusal));
        return;
      }
      if (ui::MessageBox(Q(kDeleteEntryQuestion), ui::kButtonsYesNo | ui::kIconQuestion) != ui::kAnswerYes) return;
      if (const std::string error = controller_.Delete(id); !error.empty()) {
        ui::MessageBox(Q(error));
        return;
      }
      // Only the grid row goes, without a new query, so the page is one row shorter until the next
      // load.
      grid_->RemoveRow(grid_->CurrentRow());
      break;
    }
    case 5:
      (void)ExportGridToExcel(*grid_, this, nullptr);
      break;
    case 6:
      (void)grid_->PrintPreview(this);
      break;
    default:
      break;
  }
}

// ---- the editor

RewardPenaltyEditWindow::RewardPenaltyEditWindow(std::string entry_id, bool* saved)
    : documents_(Session().data_client()),
      controller_(Session().data_service(), documents_),
      entry_id_(std::move(entry_id)),
      saved_(saved) {
  setWindowTitle(Q(kRewardPenaltyEditCaption));
  resize(820, 420);
  toolbar_ = Add<ui::ToolBar>(QStringLiteral("工具条单据"));
  toolbar_->setToolButtonStyle(Qt::ToolButtonTextOnly);
  // The save button must stay at position 0: OnCreate disables it and OnToolbarClicked recognises
  // it by that number.
  toolbar_->AddButton(QStringLiteral("保存"), -1, QStringLiteral("保存数据"));
  toolbar_->AddButton(QStringLiteral(" "));
  toolbar_->AddButton(QStringLiteral("取消"));
  frame_ = Add<QFrame>(QStringLiteral("外形框1"));
  frame_->setFrameShape(QFrame::HLine);
  grid_base_ = Add<ui::Canvas>(QStringLiteral("画板表格底"));
  grid_ = Add<ui::Grid>(QStringLiteral("高级表格1"), QRect(), grid_base_);
  note_base_ = Add<ui::Canvas>(QStringLiteral("画板1"));
  Add<QLabel>(QStringLiteral("标签1"), QRect(10, 6, 400, 20), note_base_)
      ->setText(QStringLiteral("正数为奖励，负数为惩罚扣款。"));
  connect(toolbar_, &ui::ToolBar::ButtonClicked, this, &RewardPenaltyEditWindow::OnToolbarClicked);
  connect(grid_, &ui::Grid::CellDoubleClicked, this, [this](int, int) { PickStaff(); });
  // Enter and Tab step through the lines: a line starts at its staff code, where Enter on a typed code
  // or name opens the staff picker searched for it, then the amount and the remark; past the last line
  // of new entries a line is added for the next one. Ctrl+S saves.
  GridSteps lines;
  // The column numbers below follow the grid set up in OnCreate: 1 is the staff code, 4 the
  // amount, 5 the remark and 6 the hidden staff ID.
  lines.grid = grid_;
  lines.lookup_column = 1;
  lines.id_column = 6;
  lines.columns = {4, 5};
  lines.lookup = [this](int, const QString& typed) { PickStaff(S(typed)); };
  lines.add_line = [this] {
    // An edit stays at its one line, because the controller would aim an update of the same entry
    // at each further line.
    if (LeadingInteger(entry_id_) == 0) InsertGridRowAt(*grid_, grid_->RowCount());
  };
  auto* steps = new KeySteps(*this, {grid_}, {}, std::move(lines));
  // The keys start at the first line to fill.
  steps->FirstStop([this, steps] {
    steps->EnterStop(grid_);
    return true;
  });
}

RewardPenaltyEditWindow::~RewardPenaltyEditWindow() = default;

void RewardPenaltyEditWindow::OnCreate() {
  // Cleared at the start, so closing without a save reports false; the pointer may be null.
  if (saved_) *saved_ = false;
  SetUpGrid(*grid_, 22, 1, {40, 120, 150, 130, 100, 220, 0},
            {QString(), QStringLiteral("工号"), QStringLiteral("姓名"), QStringLiteral("日期"), QStringLiteral("金额"),
             QStringLiteral("备注"), QStringLiteral("ID")});
  // An empty entry ID reads as 0 and leads to the new-entry branch at the end.
  const long long id = LeadingInteger(entry_id_);
  if (id > 0) {
    const RowSet rows = controller_.LoadEntry(id);
    if (const std::string error = Session().data_service().GetLastError(); !error.empty()) {
      ui::MessageBox(Q(error), ui::kButtonsOk, QString(), this);
      return;
    }
    for (int i = 1; i <= rows.GetCount(); ++i) {
      // Records count from 1; grid row 0 is the heading, so the first record lands in row 1.
      const Row row = rows.GetItem(i);
      const int r = grid_->RowCount();
      grid_->SetRowCount(r + 1);
      grid_->SetText(r, 1, Q(row.Get("BH")));
      grid_->SetText(r, 2, Q(row.Get("MC")));
      grid_->SetText(r, 3, Q(row.Get("RQ")));
      grid_->SetText(r, 4, Q(row.Get("JE")));
      // jcbz and ygid are the select's aliases for the entry's remark and the staff member's ID,
      // whose plain names occur in both joined tables.
      grid_->SetText(r, 5, Q(row.Get("jcbz")));
      grid_->SetText(r, 6, Q(row.Get("ygid")));
      // Entries the system made are only looked at.
      toolbar_->SetButtonEnabled(0, LeadingNumber(row.Get("TYPE")) - 1 <= kNumberTolerance);
    }
    // Taken from the grid rather than the record, so an untouched cell yields the same text here
    // and at the save and counts as unchanged.
    shown_lines_ = Lines();
    return;
  }
  // The heading and one empty line, which the first picked staff member fills.
  grid_->SetRowCount(2);
}

// Empty rows are kept, so line i is always grid row i + 1; the row numbers in refusals and the
// write-back after a save rely on it. The braces follow the field order of RewardPenaltyLine, not
// the column order.
std::vector<RewardPenaltyLine> RewardPenaltyEditWindow::Lines() const {
  std::vector<RewardPenaltyLine> lines;
  for (int r = 1; r < grid_->RowCount(); ++r) {
    lines.push_back({grid_->Text(r, 3).toStdString(), grid_->Text(r, 6).toStdString(),
                     grid_->Text(r, 4).toStdString(), grid_->Text(r, 5).toStdString(),
                     grid_->Text(r, 1).toStdString(), grid_->Text(r, 2).toStdString()});
  }
  return lines;
}

void RewardPenaltyEditWindow::OnResize() {
  const int w = width();
  toolbar_->setGeometry(0, 0, w, kToolbarHeight);
  frame_->setGeometry(0, kToolbarHeight + 2, w, 2);
  // At a height of 420 this gives 350: the grid area runs from 36 to 386 and the note from there
  // to 416. A very low window gets 0 instead of a negative height.
  const int base_height = std::max(0, height() - kToolbarHeight - kNoteHeight - 10);
  grid_base_->setGeometry(0, kToolbarHeight + 6, w, base_height);
  // The grid starts 2 pixels outside its canvas, which clips its left and top edges, while its
  // right and bottom edges meet the canvas's.
  grid_->setGeometry(-2, -2, w + 2, base_height + 2);
  note_base_->setGeometry(0, grid_base_->y() + base_height, w, kNoteHeight);
}

// Works only for new entries and from the columns up to the date. The picker's state is shared, so
// mode and search text are set before it opens and the result is read right after.
void RewardPenaltyEditWindow::PickStaff(std::string_view search) {
  if (LeadingInteger(entry_id_) != 0 || grid_->CurrentColumn() > 3) return;
  Picker().mode_tag = "YGID";
  Picker().multi_select = 1;
  Picker().search_text = std::string(search);
  (void)OpenPicker(this);
  const std::string result = Picker().result;
  if (result.empty()) return;
  std::string condition;
  std::size_t start = 0;
  // "|761|762|" gives the pieces "", "761", "762" and "". A last piece without a closing bar
  // counts too, as a failed find is cut back to the text's length.
  while (start <= result.size()) {
    const std::size_t bar = std::min(result.find('|', start), result.size());
    const std::string_view piece = std::string_view(result).substr(start, bar - start);
    if (!piece.empty())
      condition += " or id ='" + std::to_string(std::max<long long>(0, LeadingInteger(piece))) + "'";
    start = bar + 1;
  }
  if (condition.empty()) return;
  // Dropping the leading " or " turns the pieces into " where (id ='761' or id ='762')".
  condition = " where (" + condition.substr(4) + ")";
  const RowSet staff = GetTableGateway().ListEmployees(condition);
  // Read once, so everyone picked together gets the same date.
  const std::string now = SessionStampText();
  for (int i = 1; i <= staff.GetCount(); ++i) {
    const Row person = staff.GetItem(i);
    int target = grid_->CurrentRow();
    // A line that already has a staff ID is not overwritten. With one empty line current and three
    // people picked, the first fills row 1 and the others are added as rows 2 and 3.
    if (target < 1 || target >= grid_->RowCount() || LeadingNumber(grid_->Text(target, 6).toStdString()) > 0) {
      target = grid_->RowCount();
      InsertGridRowAt(*grid_, target);
    }
    grid_->SetText(target, 1, Q(person.Get("BH")));
    grid_->SetText(target, 2, Q(person.Get("MC")));
    grid_->SetText(target, 3, Q(now));
    grid_->SetText(target, 6, QString::number(person.GetID()));
  }
}

void RewardPenaltyEditWindow::OnToolbarClicked(int index) {
  if (index != 0) {
    Close();
    return;
  }
  // Moving the focus out of the grid and running the pending events lets a cell still being typed
  // in hand over its text before Lines reads it.
  toolbar_->setFocus();
  QCoreApplication::processEvents();
  if (!MayDo(Action::kEditRewardsPenalties)) return;
  std::vector<RewardPenaltyLine> lines = Lines();
  // Save changes the lines to the staff members it settled; shown_lines_ is empty for new entries,
  // which are inserted without a comparison.
  const std::string error = controller_.Save(LeadingInteger(entry_id_), lines, shown_lines_);
  // Each line shows the staff member it was settled to, also when the save was refused.
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int r = int(i) + 1;
    if (grid_->Text(r, 6).toStdString() == lines[i].staff_id) continue;
    // Written even when empty, so the ID of a staff member typed over does not linger unseen. With
    // R2 and 奖乙 typed over 761, the hidden ID becomes 762.
    grid_->SetText(r, 6, Q(lines[i].staff_id));
    // With no staff member settled, code and name stay as typed.
    if (lines[i].staff_id.empty()) continue;
    grid_->SetText(r, 1, Q(lines[i].staff_code));
    grid_->SetText(r, 2, Q(lines[i].staff_name));
  }
  if (!error.empty()) {
    ui::MessageBox(Q(error), ui::kButtonsOk, QString(), this);
    // The window stays open with its lines, so the operator can correct them and save again.
    return;
  }
  // Set before closing, because the list reads the flag as soon as the modal call returns.
  if (saved_) *saved_ = true;
  Close();
}

}  // namespace vz
