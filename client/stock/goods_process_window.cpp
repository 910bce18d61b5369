/*
 * Shows the page of the one step named in the request, presets its boxes and turns the operator's
 * choices into an answer JSON. ConfirmGoodsProcess hands the request over in window parameters and
 * shows the window modally; OnCreate reads it and picks the page, and OnConfirm checks that page's
 * boxes and writes the result. The request parameter doubles as the outcome flag: OnCreate leaves
 * text in it and OnConfirm alone empties it. The note page is the one that also writes to the
 * database, and it does so before the window closes.
 */
#include "client/stock/goods_process_window.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

#include "client/data/data_service.h"
#include "client/data/data_service_controls.h"
#include "client/documents/document_service.h"
#include "client/documents/table_gateway.h"
#include "client/shell/desk_session.h"
#include "client/shell/lookup_combos.h"
#include "client/shell/message_window.h"
#include "client/shell/module_registry.h"
#include "client/shell/picker_controller.h"
#include "client/shell/picker_window.h"
#include "client/stock/goods_process_controller.h"
#include "common/ini_file.h"
#include "common/json_object.h"
#include "common/text.h"
#include "platform/ui/qt_strings.h"

namespace vz {
namespace {

// Indexes here are the numbers GoodsProcessPage returns, so titles, tabs and the switches below
// must keep the same order.
constexpr int kPageCount = 7;  // page 0 is never shown
constexpr const char* kPageTitles[kPageCount] = {
    "",    "自动建进货单", "自动建员工借件单", "自动建员工还件单", "自动建旧件入库单", "自动建库存调整单",
    "备注"};
// Both warehouse lists leave out rows whose XS is '真'; SX2 separates the company's ordinary
// warehouses ('0') from those for old parts ('1').
constexpr const char* kCompanyWarehouses = "where SX1 = '0' and SX2 = '0' and XS <>'真'";
constexpr const char* kOldPartWarehouses = "where SX1 = '0' and SX2 = '1'  and XS <>'真'";
constexpr const char* kCashAndBankAccounts = "where (BH like '1001%' or BH like '1002%')";

IniFile SysIni() {
  return IniFile(Session().sys_ini_path().string());
}

// IDs travel as text, and "none" may arrive as "", "-1" or a message from TechnicianWarehouse;
// none of these counts as an ID here.
bool Positive(std::string_view id) {
  return LeadingNumber(id) > kNumberTolerance;
}

// A text that is no longer in the list changes nothing, so after FillCombo the box stays without a
// selection and the operator has to choose.
void SelectByText(QComboBox& combo, const std::string& text) {
  if (text.empty()) return;
  const int index = combo.findText(Q(text));
  if (index >= 0) combo.setCurrentIndex(index);
}

}  // namespace

GoodsProcessWindow::GoodsProcessWindow() {
  setWindowTitle(QStringLiteral("货品物料过程确义"));
  resize(460, 250);
  question_ = Add<QLabel>(QStringLiteral("标签1"), QRect(16, 10, 430, 24));
  pages_ = Add<QTabWidget>(QStringLiteral("高级选择夹1"), QRect(10, 38, 440, 160));
  for (int page = 0; page < kPageCount; ++page) {
    // A tab is added for page 0 too, although it is empty: without it each later page would sit
    // one index lower than its step's number.
    auto* widget = new QWidget(pages_);
    pages_->addTab(widget, QString::fromUtf8(kPageTitles[page]));
  }
  // The dialog confirms one step: only that step's page shows, without the row of tabs.
  pages_->tabBar()->hide();
  auto page = [this](int index) { return pages_->widget(index); };
  partner_ = AddCombo(page(1), 0, "组合框1单位", "往来单位");
  partner_->resize(220, partner_->height());
  auto* browse = Add<QPushButton>(QStringLiteral("浏览"), QRect(330, 10, 70, 26), page(1));
  browse->setText(QStringLiteral("浏览"));
  connect(browse, &QPushButton::clicked, this, [this] { OnBrowsePartner(); });
  purchase_warehouse_ = AddCombo(page(1), 1, "组合框1公司库", "入库仓库");
  account_ = AddCombo(page(1), 2, "组合框1帐户", "帐户");
  loan_from_ = AddCombo(page(2), 0, "组合框2出库公司库", "出库仓库");
  loan_to_ = AddCombo(page(2), 1, "组合框2出库员工库", "至员工仓库");
  return_from_ = AddCombo(page(3), 0, "组合框3入库员工库", "员工仓库");
  return_to_ = AddCombo(page(3), 1, "组合框3入库公司库", "入库到仓库");
  old_part_warehouse_ = AddCombo(page(4), 0, "组合框4旧件库", "旧件仓库");
  old_part_staff_ = AddCombo(page(4), 1, "组合框4出库员工库", "员工仓库");
  write_off_staff_ = AddCombo(page(5), 0, "组合框5出库员工库", "员工仓库");
  note_ = Add<QLineEdit>(QStringLiteral("编辑框1"), QRect(10, 10, 410, 26), page(6));

  ok_ = Add<QPushButton>(QStringLiteral("按钮确定"), QRect(270, 210, 80, 30));
  ok_->setText(QStringLiteral("确定"));
  cancel_ = Add<QPushButton>(QStringLiteral("按钮取消"), QRect(365, 210, 80, 30));
  cancel_->setText(QStringLiteral("取消"));
  connect(ok_, &QPushButton::clicked, this, [this] { OnConfirm(); });
  connect(cancel_, &QPushButton::clicked, this, [this] { Close(); });
}

// Places a captioned box on a 34-pixel grid: row 0 starts at 10, row 2 at 10 + 2 * 34 = 78. The
// label is registered under the box's name plus "标签", so the plain name finds the box itself.
QComboBox* GoodsProcessWindow::AddCombo(QWidget* page, int row, const char* name, const char* caption) {
  const int top = 10 + row * 34;
  auto* label = Add<QLabel>(QString::fromUtf8(name) + QStringLiteral("标签"), QRect(10, top, 90, 26), page);
  label->setText(QString::fromUtf8(caption));
  return Add<QComboBox>(QString::fromUtf8(name), QRect(104, top, 300, 26), page);
}

// Valid as the step's number once OnCreate has switched the page, because tabs were added in page
// order.
int GoodsProcessWindow::Page() const {
  return pages_->currentIndex();
}

// Lists accounts for "kjkm" and warehouses for any other table name. The row's ID is stored as
// item data, which is what Chosen and ItemValue read back.
void GoodsProcessWindow::FillCombo(QComboBox& combo, const std::string& table, const std::string& condition) {
  TableGateway& gateway = GetTableGateway();
  const ComboFill fill =
      table == "kjkm" ? gateway.FillAccountCombo(condition, -1) : gateway.FillWarehouseCombo(condition, -1);
  combo.clear();
  for (const ComboItem& item : fill.items) {
    combo.addItem(Q(item.caption), QVariant::fromValue<qlonglong>(item.data));
  }
  // Qt selects the first item added to an empty box; clearing that keeps an unchosen warehouse or
  // account from passing as the operator's choice.
  combo.setCurrentIndex(-1);
}

void GoodsProcessWindow::ShowTechnicianWarehouse(QComboBox& combo, const std::string& order_id) {
  // No technician warehouse leaves the box empty: the step can then only end with "请选择仓库！".
  const std::string warehouse = TechnicianWarehouse(Session().data_service(), order_id);
  if (Positive(warehouse)) SelectComboItemById(Session().data_service(), "kfsj", combo, warehouse);
}

// A preset from the request wins over the choice remembered in the ini file. Warehouse and account
// are remembered by caption and looked up in the filled list; the partner box gets no list, so its
// remembered value is an ID.
void GoodsProcessWindow::OpenPurchase() {
  DataService& data = Session().data_service();
  IniFile ini = SysIni();
  const std::string& preset_warehouse = presets_[0];
  const std::string& preset_account = presets_[1];
  const std::string& preset_partner = presets_[2];
  if (Positive(preset_account)) {
    SelectComboItemById(data, "kjkm", *account_, preset_account);
  } else {
    FillCombo(*account_, "kjkm", kCashAndBankAccounts);
    SelectByText(*account_, ini.Read(kPurchaseChoicesSection, "ZHID"));
  }
  // A preset is selected by ID without filling the list first, so it is not held to the
  // kCompanyWarehouses filter.
  if (Positive(preset_warehouse)) {
    SelectComboItemById(data, "kfsj", *purchase_warehouse_, preset_warehouse);
  } else {
    FillCombo(*purchase_warehouse_, "kfsj", kCompanyWarehouses);
    SelectByText(*purchase_warehouse_, ini.Read(kPurchaseChoicesSection, "KFID"));
  }
  const std::string partner =
      Positive(preset_partner) ? preset_partner : ini.Read(kPurchaseChoicesSection, "DWID");
  if (!partner.empty()) SelectComboItemById(data, "khsj", *partner_, partner);
}

void GoodsProcessWindow::OnCreate() {
  // The request must be read completely before SetWindowParam below overwrites the same parameter
  // with the step's name.
  JsonObject request;
  request.Parse(WindowParam(kGoodsProcessRequestParam));
  kind_ = request.GetValue("KID");
  order_id_ = request.GetValue("WXID");
  line_id_ = request.GetValue("WXMXID");
  presets_[0] = request.GetValue("KFID");
  presets_[1] = request.GetValue("ZHID");
  presets_[2] = request.GetValue("DWID");

  DataService& data = Session().data_service();
  std::string condition = "ID = '" + EscapeSqlText(kind_) + "'";
  const std::string kind_name = data.LookupValue("klb", "MC", condition);
  // While open the request holds the step's name; a step without a name (the note) still leaves a
  // non-empty text, so that closing without 确定 always reads as a cancel.
  SetWindowParam(kGoodsProcessRequestParam, kind_name.empty() ? "[" + kind_ + "]" : kind_name);

  const int page = GoodsProcessPage(kind_);
  switch (page) {
    case 1:
      OpenPurchase();
      break;
    case 2: {
      // The lending warehouse is taken from the first source that has one: the request's preset,
      // then the order's purchase, then the operator's choice from the company's warehouses.
      if (Positive(presets_[0])) {
        SelectComboItemById(data, "kfsj", *loan_from_, presets_[0]);
      } else if (const std::string purchase = PurchaseWarehouse(data, order_id_); Positive(purchase)) {
        SelectComboItemById(data, "kfsj", *loan_from_, purchase);
      } else {
        FillCombo(*loan_from_, "kfsj", kCompanyWarehouses);
      }
      ShowTechnicianWarehouse(*loan_to_, order_id_);
      break;
    }
    case 3: {
      // The return takes its order from the separate parameter and not from WXID, so the caller
      // must set it for this step.
      const std::string order = WindowParam(kGoodsProcessOrderIdParam);
      ShowTechnicianWarehouse(*return_from_, order);
      const std::string purchase = PurchaseWarehouse(data, order);
      // A part lent from stock has no purchase: the company's warehouses are offered, as for a loan.
      if (Positive(purchase))
        SelectComboItemById(data, "kfsj", *return_to_, purchase);
      else
        FillCombo(*return_to_, "kfsj", kCompanyWarehouses);
      break;
    }
    case 4:
      FillCombo(*old_part_warehouse_, "kfsj", kOldPartWarehouses);
      ShowTechnicianWarehouse(*old_part_staff_, order_id_);
      break;
    case 5: {
      // Only a lent line is written off, and a loan leaves its pieces in the technician's warehouse
      // (the loan gives back what the line's save took): the write-off takes them from there.
      ShowTechnicianWarehouse(*write_off_staff_, order_id_);
      break;
    }
    case 6:
      question_->hide();
      // Without a positive line ID the box gets no tag, and OnConfirm then refuses with
      // kNoNoteLineText instead of writing.
      if (Positive(line_id_)) {
        const Row line = data.SelectRow("select * from wxmx where ID ='" +
                                        std::to_string(LeadingInteger(line_id_)) + "' limit 1");
        note_->setText(Q(line.Get("SM")));
        // Kept apart from the edit box, whose text the operator changes: SaveLineNote needs the
        // old note to notice that someone else has altered it.
        shown_note_ = line.Get("SM");
        // The tag carries the line's ID to OnConfirm.
        ui::SetTag(note_, Q(std::to_string(LeadingInteger(line_id_))));
      }
      break;
    default:
      ShowMessageBox(Q(kGoodsProcessBadRequestText));
      // The zero timer puts the destruction off until control is back in the event loop, so the
      // window is not destroyed inside its own OnCreate. The request parameter still holds text,
      // so the caller reads a cancel.
      QTimer::singleShot(0, this, [this] { Destroy(); });
      return;
  }
  pages_->setCurrentIndex(page);
  question_->setText(QStringLiteral("确定要 [") + Q(kind_name) + QStringLiteral("] 此配件吗？"));
}

// A selected row is not enough: its data must also be an ID above 0, because ItemValue puts that
// number into the answer.
bool GoodsProcessWindow::Chosen(const QComboBox& combo) const {
  return combo.currentIndex() >= 0 && combo.currentData().toLongLong() > 0;
}

// "-1" stands for no choice, so the answer carries DWID and ZHID for every step, even where the
// page has no such box.
std::string GoodsProcessWindow::ItemValue(const QComboBox* combo) const {
  return Chosen(*combo) ? std::to_string(combo->currentData().toLongLong()) : "-1";
}

void GoodsProcessWindow::OnBrowsePartner() {
  // The mode has to be set before OpenPicker, which is not told in any other way here that
  // partners are wanted.
  Picker().mode_tag = "khsj";
  const std::string chosen = OpenPicker(this);
  if (Positive(chosen)) SelectComboItemById(Session().data_service(), "khsj", *partner_, chosen);
}

// Each refusal returns before the parameters are touched: the window stays open with its choices,
// and the request still reads as a cancel if the operator then gives up.
void GoodsProcessWindow::OnConfirm() {
  JsonObject answer;
  answer.Init();
  answer.SetText("DWID", ItemValue(partner_));
  const int page = Page();
  auto refuse = [](std::string_view text) { ShowMessageBox(Q(text)); };
  switch (page) {
    case 1: {
      // The checks follow warehouse, account, partner, and stop at the first one missing, so the
      // operator sees one message for each click.
      if (!Chosen(*purchase_warehouse_)) return refuse(kStepChooseWarehouseText);
      if (!Chosen(*account_)) return refuse(kChooseBankAccountText);
      if (!Chosen(*partner_)) return refuse(kChoosePartnerText);
      answer.SetText("KFID", ItemValue(purchase_warehouse_));
      // Written in the form OpenPurchase reads: the partner as an ID, warehouse and account as
      // captions. This comes after the checks, so a refused click does not change the remembered
      // choices.
      IniFile ini = SysIni();
      (void)ini.Write(kPurchaseChoicesSection, "DWID", ItemValue(partner_));
      (void)ini.Write(kPurchaseChoicesSection, "KFID", S(purchase_warehouse_->currentText()));
      (void)ini.Write(kPurchaseChoicesSection, "ZHID", S(account_->currentText()));
      break;
    }
    case 2:
    case 3:
    case 4: {
      // Always source first for a loan or a return: a loan goes from company to technician, a
      // return from technician to company. For an old part the first box is the old-part warehouse
      // and the second the technician's, which is why its answer key is YGKFID and not TOKFID.
      QComboBox* first = page == 2 ? loan_from_ : page == 3 ? return_from_ : old_part_warehouse_;
      QComboBox* second = page == 2 ? loan_to_ : page == 3 ? return_to_ : old_part_staff_;
      if (!Chosen(*first) || !Chosen(*second)) return refuse(kStepChooseWarehouseText);
      answer.SetText("KFID", ItemValue(first));
      answer.SetText(page == 4 ? "YGKFID" : "TOKFID", ItemValue(second));
      break;
    }
    case 5:
      if (!Chosen(*write_off_staff_)) return refuse(kStepChooseWarehouseText);
      answer.SetText("KFID", ItemValue(write_off_staff_));
      break;
    case 6: {
      const std::string line = S(ui::Tag(note_));
      if (!Positive(line)) return refuse(kNoNoteLineText);
      DocumentService documents(Session().data_client());
      // The save runs before any answer is set, so a note refused by the database leaves the
      // window open with the typed text.
      const std::string error = SaveLineNote(documents, line, shown_note_, S(note_->text()));
      if (!error.empty()) return refuse(error);
      answer.SetJson("BZ", JsonQuote(S(note_->text())));
      break;
    }
    default:
      return;
  }
  answer.SetText("ZHID", ItemValue(account_));
  // Quoted as JSON: the write-off's caption ends with CR LF, and a note may hold any character.
  answer.SetJson("状态文本", JsonQuote(GoodsProcessStatusText(page)));
  // The answer is stored before the request is emptied, since the empty request tells the caller
  // that a result is there.
  SetWindowParam(kGoodsProcessResultParam, answer.ToJson());
  SetWindowParam(kGoodsProcessRequestParam, "");
  Close();
}

// The result parameter is not cleared beforehand and may hold an earlier answer. The outcome is
// therefore judged by the request parameter, and the result is read only when that is empty.
std::optional<std::string> ConfirmGoodsProcess(const std::string& request, const std::string& order_id,
                                               QWidget* owner) {
  SetWindowParam(kGoodsProcessRequestParam, request);
  SetWindowParam(kGoodsProcessOrderIdParam, order_id);
  (new GoodsProcessWindow())->ShowModal(owner);
  if (!WindowParam(kGoodsProcessRequestParam).empty()) return std::nullopt;
  return WindowParam(kGoodsProcessResultParam);
}

}  // namespace vz
