/*
 * Lets the operator choose a period and a partner and shows the statement page by page. Tally
 * reads the filter boxes, lays out the columns, runs the controller and shows the first page; the
 * page links in the footer lead to ShowPage, which asks the controller again without rereading the
 * boxes. Opening, exporting and printing find their documents through the hidden id column, so the
 * order of the columns is a rule these methods share.
 */
#include "client/finance/partner_statement_window.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include "client/data/data_service.h"
#include "client/documents/document_service.h"
#include "client/finance/statement_period.h"
#include "client/shell/data_service_widgets.h"
#include "client/shell/date_texts.h"
#include "client/shell/desk_session.h"
#include "client/shell/document_router.h"
#include "client/shell/grid_utilities.h"
#include "client/shell/lookup_combos.h"
#include "client/shell/lookup_lists.h"
#include "client/shell/message_window.h"
#include "client/shell/paged_list.h"
#include "client/shell/paging_footer.h"
#include "client/shell/permission.h"
#include "client/shell/picker_controller.h"
#include "client/shell/picker_window.h"
#include "client/shell/store_choice.h"
#include "common/text.h"
#include "platform/ui/controls.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/qt_strings.h"

namespace vz {

namespace {

constexpr int kStatementRowHeight = 22;
constexpr int kStatementFilterHeight = 96;
constexpr int kStatementFooterHeight = 24;
// Index of the last of the 14 columns in SetUpStatementGrid. A column added or moved there has to
// be followed here and in the texts ShowPage writes.
constexpr int kStatementIdColumn = 13;

}  // namespace

PartnerStatementWindow::PartnerStatementWindow() : controller_(Session()) {
  setWindowTitle(QStringLiteral("往来对帐表"));
  resize(1000, 600);
  filters_ = Add<QTabWidget>(QStringLiteral("高级选择夹1"), QRect(1, 0, 998, kStatementFilterHeight));
  // The filter controls are children of this page and move with the tab; the grid and the footer
  // belong to the window and get their places in OnResize.
  auto* page = new QWidget(filters_);
  filters_->addTab(page, QStringLiteral("查询条件"));
  const auto label = [this, page](const char* name, const char* text, QRect place) {
    auto* shown = Add<QLabel>(QString::fromUtf8(name), place, page);
    shown->setText(QString::fromUtf8(text));
    return shown;
  };
  // The name serves as both object name and caption.
  const auto button = [this, page](const char* name, QRect place) {
    auto* pressed = Add<QPushButton>(QString::fromUtf8(name), place, page);
    pressed->setText(QString::fromUtf8(name));
    return pressed;
  };
  label("标签_报表其间", "报表其间：", QRect(6, 6, 70, 24));
  start_ = Add<ui::DateBox>(QStringLiteral("日期框1"), QRect(78, 6, 110, 24), page);
  label("标签_至", "至", QRect(192, 6, 16, 24));
  end_ = Add<ui::DateBox>(QStringLiteral("日期框2"), QRect(210, 6, 110, 24), page);
  label("标签_往来单位", "往来单位：", QRect(332, 6, 70, 24));
  partner_ = Add<QComboBox>(QStringLiteral("组合框单位"), QRect(404, 6, 200, 24), page);
  auto* pick = button("查找单位", QRect(606, 5, 76, 26));
  label("标签_帐户信息", "帐户信息：", QRect(6, 36, 70, 24));
  account_ = Add<QComboBox>(QStringLiteral("组合框仓库"), QRect(78, 36, 150, 24), page);
  label("标签_货品系统分类", "货品系统分类：", QRect(236, 36, 96, 24));
  goods_kind_ = Add<QComboBox>(QStringLiteral("组合框系统分类"), QRect(334, 36, 100, 24), page);
  goods_label_ = label("自分类标签", "货品物料：", QRect(444, 36, 76, 24));
  goods_ = Add<QLineEdit>(QStringLiteral("编辑框货品自分类"), QRect(522, 36, 120, 24), page);
  own_class_ = Add<QCheckBox>(QStringLiteral("选择框1"), QRect(646, 36, 84, 24), page);
  own_class_->setText(QStringLiteral("自分类"));
  goods_detail_ = Add<QCheckBox>(QStringLiteral("选择框2"), QRect(700, 6, 110, 24), page);
  goods_detail_->setText(QStringLiteral("显示货品明细"));
  // The date basis and the balance the statement opens at, filled by each search.
  basis_ = label("标签_日期依据", "", QRect(814, 6, 180, 24));
  basis_->setStyleSheet(QStringLiteral("color: blue;"));
  auto* tally = button("统计", QRect(740, 34, 70, 28));
  auto* export_grid = button("导出", QRect(814, 34, 70, 28));
  auto* print = button("打印", QRect(888, 34, 70, 28));

  grid_ = Add<ui::Grid>(QStringLiteral("高级表格1"));
  footer_ = Add<ui::HypertextBox>(QStringLiteral("简单超文本框1"));
  footer_->setFrameShape(QFrame::NoFrame);
  footer_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

  connect(pick, &QPushButton::clicked, this, &PartnerStatementWindow::PickPartner);
  connect(tally, &QPushButton::clicked, this, &PartnerStatementWindow::Tally);
  connect(export_grid, &QPushButton::clicked, this, [this] {
    // The kinds are gathered at the click, so the right is checked against the documents in the
    // grid at that moment.
    if (MayDoOnKinds(Action::kExportDocument, ListedKinds())) (void)ExportGridToExcel(*grid_, this, nullptr);
  });
  connect(print, &QPushButton::clicked, this, [this] {
    if (MayDoOnKinds(Action::kPrintDocument, ListedKinds())) (void)grid_->PrintPreview(this);
  });
  connect(grid_, &ui::Grid::CellDoubleClicked, this, [this](int row, int) { OpenDocument(row); });
  ConnectPageLinks(*footer_, this, [this](int page) { ShowPage(page); });
  // Switching on empties the goods box; switching off changes only the caption.
  connect(own_class_, &QCheckBox::toggled, this, [this](bool on) {
    goods_label_->setText(on ? QStringLiteral("货品自分类") : QStringLiteral("货品物料："));
    if (on) goods_->clear();
  });
  // Lets eventFilter see the Delete key before the line edit handles it.
  goods_->installEventFilter(this);
}

void PartnerStatementWindow::OnCreate() {
  const DateTime now = GetSessionDateTime();
  end_->setDate(QDate(now.year, now.month, now.day));
  // Counted from the end box, which must be set first. Both days belong to the period, so an end
  // of 31 March gives a start of 1 March and 31 days.
  start_->setDate(end_->date().addDays(-30));
  FillFilterBoxes();
  // The empty entry carries 0, which Tally passes on as every partner.
  partner_->addItem(QString(), QVariant::fromValue<qlonglong>(0));
  SetUpStatementGrid();
}

// The account and goods boxes stand as the operator knows them; the statement reads none of them.
void PartnerStatementWindow::FillFilterBoxes() {
  std::string condition = "(BH like '1001%' or BH like '1002%') and XS <> '真'";
  FillComboFromTable(Session().data_service(), "kjkm", *account_, "MC", condition, -1);
  // Inserted after the accounts are filled in, so that it stands ahead of them.
  account_->insertItem(0, QStringLiteral("全部仓库"), QVariant::fromValue<qlonglong>(0));
  account_->setCurrentIndex(0);
  goods_kind_->addItem(QStringLiteral("全部"), QVariant::fromValue<qlonglong>(0));
  for (int kind = 1; kind <= 4; ++kind)
    goods_kind_->addItem(Q(GetGoodsKindName(std::to_string(kind))), QVariant::fromValue<qlonglong>(kind));
  goods_kind_->setCurrentIndex(0);
}

void PartnerStatementWindow::SetUpStatementGrid() {
  SetUpGrid(
      *grid_, kStatementRowHeight, 1, {40, 110, 160, 120, 60, 140, 80, 150, 100, 100, 80, 80, 200, 0},
      {QStringLiteral("行号"), QStringLiteral("单位编号"), QStringLiteral("单位名称"),
       QStringLiteral("单位电话"), QStringLiteral("经手人"), QStringLiteral("日期"),
       QStringLiteral("单据类型"), QStringLiteral("单据编号"), QStringLiteral("金额"), QStringLiteral("款项"),
       QStringLiteral("优惠"), QStringLiteral("余额"), QStringLiteral("备注"), QStringLiteral("id")});
}

// The goods detail has its columns and no rows yet.
void PartnerStatementWindow::SetUpGoodsDetailGrid() {
  // In this layout column 13 is the amount and the id is column 17. Having no rows keeps
  // ListedKinds and OpenDocument from reading the wrong column; rows added here would need their
  // own id index.
  SetUpGrid(*grid_, kStatementRowHeight, 1,
            {40, 100, 100, 60, 40, 140, 80, 150, 100, 100, 60, 60, 70, 100, 80, 100, 200, 0},
            {QStringLiteral("行号"), QStringLiteral("单位编号"), QStringLiteral("单位名称"),
             QStringLiteral("单位电话"), QStringLiteral("经手人"), QStringLiteral("日期"),
             QStringLiteral("单据类型"), QStringLiteral("单据编号"), QStringLiteral("商品编号"),
             QStringLiteral("商品名称"), QStringLiteral("商品单位"), QStringLiteral("数量"),
             QStringLiteral("单价"), QStringLiteral("金额"), QStringLiteral("款项"), QStringLiteral("余额"),
             QStringLiteral("备注"), QStringLiteral("id")});
}

void PartnerStatementWindow::Tally() {
  // The controller is not run here and still holds the statement of an earlier search. Emptying
  // the footer takes away its page links, which would otherwise write statement lines into the
  // goods columns.
  if (goods_detail_->isChecked()) {
    SetUpGoodsDetailGrid();
    footer_->SetHypertext(QString());
    basis_->clear();
    return;
  }
  PartnerStatementFilter filter;
  filter.start = StatementDayText(*start_, 0);
  filter.end = StatementDayText(*end_, 1);
  // With no entry selected the filter keeps its 0, every partner; a negative value is raised to 0
  // as well.
  if (partner_->currentIndex() >= 0) filter.partner_id = std::max(0LL, partner_->currentData().toLongLong());
  // Without the right to every store the statement keeps to the operator's own store's documents.
  if (!CheckPermission(kAllStoresRight)) filter.own_store_id = LeadingInteger(Session().store_id);
  // The last search may have left the goods columns in place, and ShowPage fills cells by
  // position.
  SetUpStatementGrid();
  controller_.Run(filter);
  // Has to follow Run, which computes the opening; earlier it would show the balance of the search
  // before.
  basis_->setText(Q(PartnerStatementBasisText(controller_.opening())));
  ShowPage(0);
}

void PartnerStatementWindow::ShowPage(int page) {
  ShowListPage({this, grid_, footer_},
               [&] {
                 const PartnerStatementPage shown = controller_.ShowPage(page);
                 // 行号 numbers the statement's lines across its pages.
                 long long number = std::max(0LL, static_cast<long long>(shown.pager.GetCurrentPage()) - 1) *
                                    std::max(0, shown.pager.GetPageSize());
                 // number starts as the count of lines on the pages before: at 20 lines a page,
                 // page 3 starts from 40 and its first line shows 41.
                 for (const PartnerStatementLine& line : shown.lines) {
                   const int row = AppendGridRow(*grid_, kStatementRowHeight);
                   // Kept in a variable because SetRowTexts is given pointers, and the text must
                   // live until that call is done.
                   const std::string line_number = std::to_string(++number);
                   // The two nullptr entries stand for the phone and handler columns, which the
                   // statement's select does not supply; they keep the later texts in their
                   // columns.
                   SetRowTexts(*grid_, row,
                               {&line_number, &line.partner_number, &line.partner_name, nullptr, nullptr,
                                &line.date, &line.kind, &line.number, &line.amount, &line.payment,
                                &line.discount, &line.balance, &line.remark, &line.id});
                 }
                 return ListPageOutcome{BuildPagerHtml(shown.pager), {}};
               },
               {.read_only = true});
}

void PartnerStatementWindow::PickPartner() {
  // Starts from fresh values so that nothing set for an earlier picker carries over; the mode has
  // to be set after this.
  Picker() = PickerValues();
  Picker().mode_tag = "khsj";
  const std::string chosen = OpenPicker(this);
  // An answer without a positive ID leaves the partner box as it was.
  if (LeadingInteger(chosen) <= 0) return;
  SelectComboItemByName(Session().data_service(), "khsj", *partner_, std::to_string(LeadingInteger(chosen)));
}

// Reads the document IDs out of the grid and fetches their distinct kinds with one query. Opening
// balances have an empty id and are passed over, so a grid holding nothing else yields no kinds.
std::vector<std::string> PartnerStatementWindow::ListedKinds() {
  std::string ids;
  for (int row = 1; row < grid_->RowCount() && grid_->ColumnCount() > kStatementIdColumn; ++row)
    if (const long long id = LeadingInteger(S(grid_->Text(row, kStatementIdColumn))); id > 0)
      ids += (ids.empty() ? "" : ",") + std::to_string(id);
  std::vector<std::string> kinds;
  // Without IDs the query would read "ID in ()", which is not valid SQL.
  if (ids.empty()) return kinds;
  const RowSet rows = Session().data_service().SelectRows("select distinct KID from wxsj where ID in (" + ids + ")");
  for (int i = 1; i <= rows.GetCount(); ++i) kinds.push_back(rows.GetItem(i).Get("KID"));
  return kinds;
}

void PartnerStatementWindow::OpenDocument(int row) {
  // Row 0 holds the titles, and the column check keeps the id lookup inside the grid.
  if (row < 1 || row >= grid_->RowCount() || grid_->ColumnCount() <= kStatementIdColumn) return;
  const long long id = LeadingInteger(S(grid_->Text(row, kStatementIdColumn)));
  if (id <= 0) return;
  DocumentService documents(Session().data_client());
  // The head is read again because the grid holds only the name of the kind, while
  // OpenDocumentByKind takes its KID.
  const Row head = documents.GetHeadWhere(" where ID ='" + std::to_string(id) + "'");
  if (const std::string error = Session().data_client().GetLastError(); !error.empty()) {
    ShowMessageBox(Q(error));
    return;
  }
  // A document that is no longer found, or has no kind, opens nothing and shows no message.
  if (LeadingInteger(head.Get("ID")) <= 0 || head.Get("KID").empty()) return;
  OpenDocumentByKind(head.Get("KID"), head.Get("ID"), 0);
}

// Delete empties the whole goods box instead of one character; returning true keeps the key from
// the line edit.
bool PartnerStatementWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == goods_ && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
    goods_->clear();
    return true;
  }
  return ui::Window::eventFilter(watched, event);
}

void PartnerStatementWindow::OnResize() {
  filters_->setGeometry(1, 0, std::max(100, width() - 2), kStatementFilterHeight);
  // Goes from top to bottom, as each part is placed by the one above. QRect's bottom() is the last
  // row inside, hence the + 1: a height of 96 from 0 has bottom 95 and puts the grid at 96. In a
  // window 600 high the grid gets 600 - 96 - 24 - 4 = 476. The lower bounds keep the sizes
  // positive in a very small window.
  const int top = filters_->geometry().bottom() + 1;
  grid_->setGeometry(filters_->x(), top, filters_->width(),
                     std::max(40, height() - top - kStatementFooterHeight - 4));
  footer_->setGeometry(1, grid_->geometry().bottom() + 2, std::max(100, width() - 2), kStatementFooterHeight);
}

}  // namespace vz
