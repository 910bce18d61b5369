/*
 * Builds and opens the work order editor: the constructor creates the widgets and grids, and
 * OnCreate later reads the window parameters, loads the kind and its layout, fills the panels and
 * loads the order. Three field panels (head, feedback, finance) and the line grids show one order,
 * while the shared WorkOrderGlobals state carries its id, layout text, audit state and open
 * request between methods. Order matters: the charging mode must be set before SetUpPanels, the
 * part columns before the order is loaded, and the line, tool and key handlers come after the
 * fills. OnDestroy clears the request state for the next window.
 */
#include "client/workorders/work_order_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabWidget>

#include "client/documents/document_service.h"
#include "client/documents/layout_defaults.h"
#include "client/documents/layout_text.h"
#include "client/documents/table_gateway.h"
#include "client/forms/document_form_layout.h"
#include "client/forms/field_captions.h"
#include "client/forms/field_panel.h"
#include "client/forms/key_steps.h"
#include "client/service/complaint_params.h"
#include "client/shell/balloon_tips.h"
#include "client/shell/busy_indicator.h"
#include "client/shell/data_service_widgets.h"
#include "client/shell/desk_session.h"
#include "client/shell/grid_utilities.h"
#include "client/shell/lookup_combos.h"
#include "client/shell/message_window.h"
#include "client/shell/module_registry.h"
#include "client/shell/permission.h"
#include "client/shell/service_order_params.h"
#include "client/workorders/commission_entry_window.h"
#include "client/workorders/service_order_list_window.h"
#include "common/ini_file.h"
#include "common/json_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/qt_strings.h"
#include "platform/ui/tree_view.h"

namespace vz {

namespace {

// The side column is cut out of this width, and the feedback tabs take the height left under the
// head: they start at 36 + 250 + 4 = 290 and are 470 high.
constexpr int kWidth = 1280;
constexpr int kHeight = 760;
constexpr int kHeadHeight = 250;
constexpr int kSideWidth = 300;
constexpr int kRowHeight = 22;

// The feedback tabs' captions, blanks as stored.
const char* const kFeedbackTabs[] = {"服务反馈 ", "服务项目 ",  " 材料及备件 ", " 其它支出 ",
                                     " 参数 ",    " 发件信息 ", " 财务管理 ",   " 图片管理 "};

ui::Window* MakeWorkOrderWindow(const ModuleEntry&) {
  return new WorkOrderWindow();
}

// A labelled control of a tab page: the label left of it.
QLabel* AddLabel(ui::Window& window, QWidget* page, const QString& name, const QString& text,
                 const QRect& rect) {
  auto* label = window.Add<QLabel>(name, rect, page);
  label->setText(text);
  return label;
}

}  // namespace

// Only widgets are made here; data waits for OnCreate. The panels are created in the initializer
// list because their columns are bound in the body, and they get their canvases and edit boxes
// later, in SetUpPanels.
WorkOrderWindow::WorkOrderWindow()
    : head_panel_(std::make_unique<FieldPanel>()),
      foot_panel_(std::make_unique<FieldPanel>()),
      finance_panel_(std::make_unique<FieldPanel>()) {
  setWindowTitle(QStringLiteral("维修安装工单"));
  resize(kWidth, kHeight);
  // Every panel field is a column of the order's head.
  for (FieldPanel* panel : {head_panel_.get(), foot_panel_.get(), finance_panel_.get()})
    BindStoredColumns(*panel, "wxsj");
  BuildControls();
  BuildGrids();
}

// Defaulted here rather than in the class, where FieldPanel and DocumentService are complete
// types, as destroying a unique_ptr to them requires.
WorkOrderWindow::~WorkOrderWindow() = default;

// Creates containers before their children and connects signals last, when every widget used by a
// handler exists. The object names are more than labels: OnCreate finds the save menu again by its
// name, so renaming a control can break a lookup elsewhere.
void WorkOrderWindow::BuildControls() {
  using ui::Canvas;
  save_canvas_ = Add<Canvas>(QStringLiteral("画板保存"), QRect(0, 0, kWidth - kSideWidth, 34));
  save_button_ = Add<ui::Button>(QStringLiteral("超级按钮保存"), QRect(4, 3, 76, 28), save_canvas_);
  save_button_->setText(QStringLiteral("保存"));
  copy_canvas_ = Add<Canvas>(QStringLiteral("画板复制用"), QRect(0, 0, 10, 10));
  copy_canvas_->hide();
  nav_canvas_ = Add<Canvas>(QStringLiteral("画板右导航"), QRect(kWidth - kSideWidth, 0, kSideWidth, 34));

  head_canvas_ = Add<Canvas>(QStringLiteral("画板1"), QRect(0, 36, kWidth - kSideWidth - 4, kHeadHeight));
  // Made without a place or parent: SetUpPanels attaches it to the head panel, which uses this one
  // box for its fields. The feedback and finance boxes work the same way.
  head_edit_ = Add<QLineEdit>(QStringLiteral("编辑框1"));

  const int side_x = kWidth - kSideWidth;
  side_tabs_ = Add<QTabWidget>(QStringLiteral("高级选择夹1"), QRect(side_x, 36, kSideWidth - 4, 110));
  for (const char* caption : {"客户联系卡", "缺件信息", "维修历史"})
    side_tabs_->addTab(new QWidget, Q(caption));
  staff_frame_ =
      Add<QFrame>(QStringLiteral("外形框1"), QRect(side_x, 148, kSideWidth - 4, kHeadHeight - 112));
  staff_search_ =
      Add<QLineEdit>(QStringLiteral("编辑框员工搜索"), QRect(0, 0, kSideWidth - 4, 24), staff_frame_);
  staff_search_->setPlaceholderText(QStringLiteral("员工搜索"));
  staff_list_ =
      Add<ui::ListView>(QStringLiteral("超级列表框1"), QRect(0, 24, kSideWidth - 4, 100), staff_frame_);
  // The list lies over the same area as the staff tabs below the search box, so it starts hidden.
  staff_list_->hide();
  staff_tabs_ = Add<QTabWidget>(QStringLiteral("高级选择夹2"),
                                QRect(0, 26, kSideWidth - 4, kHeadHeight - 140), staff_frame_);
  auto* staff_page = new QWidget;
  staff_tabs_->addTab(staff_page, QStringLiteral("派工"));
  staff_grid_ = Add<ui::Grid>(QStringLiteral("高级表格维修员"),
                              QRect(0, 0, kSideWidth - 8, kHeadHeight - 166), staff_page);

  const int tabs_top = 36 + kHeadHeight + 4;
  feedback_tabs_ =
      Add<QTabWidget>(QStringLiteral("高级选择夹返馈"), QRect(0, tabs_top, kWidth, kHeight - tabs_top));
  QWidget* pages[8];
  // The tab widget takes ownership of the pages; the array merely gives the code below access to
  // them. Its size, the loop bound and kFeedbackTabs must stay in step, and the page indexes used
  // below follow the caption order.
  for (int i = 0; i < 8; ++i) feedback_tabs_->addTab(pages[i] = new QWidget, Q(kFeedbackTabs[i]));
  const int page_w = kWidth - 8;
  // With the constants above this is 760 - 290 - 34 = 436; the 34 leaves room for the tab bar.
  const int page_h = kHeight - tabs_top - 34;

  // Service feedback.
  foot_canvas_ = Add<Canvas>(QStringLiteral("画板2"), QRect(0, 0, page_w, page_h - 78), pages[0]);
  foot_edit_ = Add<QLineEdit>(QStringLiteral("编辑框2"));
  AddLabel(*this, pages[0], QStringLiteral("标签备注"), QStringLiteral("备注"),
           QRect(10, page_h - 74, 40, 22));
  remark_ =
      Add<QPlainTextEdit>(QStringLiteral("编辑框备注"), QRect(50, page_h - 74, page_w - 320, 70), pages[0]);
  auto_commission_ =
      Add<QCheckBox>(QStringLiteral("选择框_自动提成"), QRect(page_w - 260, page_h - 74, 150, 22), pages[0]);
  auto_commission_->setText(QStringLiteral("自动刷新员工提成"));
  confirm_date_label_ = AddLabel(*this, pages[0], QStringLiteral("维修员确认日期"), QString(),
                                 QRect(page_w - 260, page_h - 46, 250, 22));

  // Money grids, each with its frame of buttons and its total.
  const auto money_frame = [&](QWidget* page, const QString& frame_name, const QString& add,
                               const QString& remove, const QString& total_name, QLineEdit*& total) {
    // Puts the button strip into the bottom 34 pixels of the page; the grids are made page_h - 36
    // high so they end above it. The total box goes out through the reference parameter, and the
    // frame is returned so the parts page can add its warehouse controls.
    auto* frame = Add<QFrame>(frame_name, QRect(0, page_h - 34, page_w, 34), page);
    auto* add_button = Add<ui::Button>(add, QRect(page_w - 420, 4, 70, 26), frame);
    add_button->setText(QStringLiteral("增加"));
    auto* remove_button = Add<ui::Button>(remove, QRect(page_w - 344, 4, 70, 26), frame);
    remove_button->setText(QStringLiteral("删除"));
    AddLabel(*this, frame, frame_name + QStringLiteral("合计标签"), QStringLiteral("合计"),
             QRect(page_w - 260, 4, 40, 26));
    total = Add<QLineEdit>(total_name, QRect(page_w - 216, 4, 200, 26), frame);
    // Filled by RecalculateWorkOrderTotals, not typed.
    total->setReadOnly(true);
    return frame;
  };
  service_grid_ = Add<ui::Grid>(QStringLiteral("高级表格服务"), QRect(0, 0, page_w, page_h - 36), pages[1]);
  money_frame(pages[1], QStringLiteral("外形框服务"), QStringLiteral("超级按钮服务加"),
              QStringLiteral("超级按钮服务删"), QStringLiteral("编辑框服务项目合计"), service_total_);
  part_grid_ = Add<ui::Grid>(QStringLiteral("高级表格配件"), QRect(0, 0, page_w, page_h - 36), pages[2]);
  QFrame* part_frame =
      money_frame(pages[2], QStringLiteral("外形框配件"), QStringLiteral("超级按钮配件加"),
                  QStringLiteral("超级按钮配件删"), QStringLiteral("编辑框配件合计"), part_total_);
  AddLabel(*this, part_frame, QStringLiteral("标签仓库"), QStringLiteral("仓库"), QRect(6, 4, 36, 26));
  warehouse_combo_ = Add<QComboBox>(QStringLiteral("库房组合框"), QRect(42, 4, 150, 26), part_frame);
  auto* choose_warehouse =
      Add<ui::Button>(QStringLiteral("超级按钮选择仓库"), QRect(196, 4, 76, 26), part_frame);
  choose_warehouse->setText(QStringLiteral("选择仓库"));
  AddLabel(*this, part_frame, QStringLiteral("标签旧件仓库"), QStringLiteral("旧件仓库"),
           QRect(284, 4, 60, 26));
  old_parts_combo_ = Add<QComboBox>(QStringLiteral("废品库房组合框"), QRect(346, 4, 150, 26), part_frame);
  fee_grid_ = Add<ui::Grid>(QStringLiteral("高级表格其它费"), QRect(0, 0, page_w, page_h - 36), pages[3]);
  money_frame(pages[3], QStringLiteral("外形框其它"), QStringLiteral("超级按钮其它加"),
              QStringLiteral("超级按钮其它删"), QStringLiteral("编辑框其它费合计"), fee_total_);
  param_grid_ = Add<ui::Grid>(QStringLiteral("高级表格3"), QRect(0, 0, page_w, page_h), pages[4]);

  // Dispatch information.
  QWidget* dispatch = pages[5];
  dispatch_label_ = AddLabel(*this, dispatch, QStringLiteral("标签派单"), QStringLiteral("派单信息："),
                             QRect(10, 10, 560, 24));
  receive_label_ = AddLabel(*this, dispatch, QStringLiteral("标签接单"), QStringLiteral("接单信息："),
                            QRect(10, 38, 560, 24));
  app_confirm_label_ = AddLabel(*this, dispatch, QStringLiteral("标签APP确认时间"),
                                QStringLiteral("APP确认时间："), QRect(10, 66, 560, 24));
  location_label_ = AddLabel(*this, dispatch, QStringLiteral("标签定位地址"), QStringLiteral("定位地址："),
                             QRect(10, 94, 560, 24));
  AddLabel(*this, dispatch, QStringLiteral("标签发件日期"), QStringLiteral("发件日期"),
           QRect(600, 10, 70, 24));
  send_date_ = Add<QLineEdit>(QStringLiteral("发件时间编辑框"), QRect(672, 10, 160, 24), dispatch);
  send_date_->setText(Q(kEmptyDateTimeText));
  AddLabel(*this, dispatch, QStringLiteral("标签维修保修"), QStringLiteral("维修保修"),
           QRect(600, 38, 70, 24));
  warranty_combo_ = Add<QComboBox>(QStringLiteral("维修保修组合框"), QRect(672, 38, 160, 24), dispatch);
  // Editable, so the operator can enter a text that is not in the list; the column limit set below
  // therefore applies to this box too.
  warranty_combo_->setEditable(true);
  warranty_combo_->setEditText(QStringLiteral("不包修"));
  AddLabel(*this, dispatch, QStringLiteral("标签交付方式"), QStringLiteral("交付方式"),
           QRect(600, 66, 70, 24));
  delivery_combo_ = Add<QComboBox>(QStringLiteral("交付方式组合框"), QRect(672, 66, 160, 24), dispatch);
  delivery_combo_->setEditable(true);
  delivery_combo_->setEditText(QStringLiteral("正常交付"));
  AddLabel(*this, dispatch, QStringLiteral("标签交付说明"), QStringLiteral("交付说明"),
           QRect(600, 94, 70, 24));
  delivery_note_ = Add<QLineEdit>(QStringLiteral("交付说明编辑框"), QRect(672, 94, 300, 24), dispatch);
  // The boxes ControlColumns saves into the order's head.
  LimitToColumns("wxsj", {{remark_, "BZ", QStringLiteral("备注")},
                          {send_date_, "FJRQ", QStringLiteral("发件时间")},
                          {warranty_combo_, "WXBX", QStringLiteral("维修保修")},
                          {delivery_combo_, "JFFS", QStringLiteral("交付方式")},
                          {delivery_note_, "JFSM", QStringLiteral("交付说明")}});

  finance_canvas_ = Add<Canvas>(QStringLiteral("画板财务"), QRect(0, 0, page_w, page_h), pages[6]);
  finance_edit_ = Add<QLineEdit>(QStringLiteral("编辑框财务"));
  auto* picture_canvas = Add<Canvas>(QStringLiteral("画板图片"), QRect(0, 0, page_w, page_h), pages[7]);
  picture_list_ =
      Add<QListWidget>(QStringLiteral("超级列表框图"), QRect(0, 0, page_w, page_h), picture_canvas);

  // Starts on the finance canvas; SetUpPanels moves it to the feedback canvas when charging
  // happens there, and then places it.
  check_fee_mode_ =
      Add<QCheckBox>(QStringLiteral("选择框检查费结算方式"), QRect(0, 0, 100, 22), finance_canvas_);
  check_fee_mode_->setText(QStringLiteral("用户结算"));
  timer_ = Add<ui::Timer>(QStringLiteral("时钟1"));
  balloon_ = Add<ui::BalloonTip>(QStringLiteral("气球提示框1"));
  auto* audit_stamp =
      Add<QLabel>(QStringLiteral("图形按钮_审核图"), QRect(kWidth - kSideWidth - 130, 40, 120, 60));
  audit_stamp->hide();

  auto* save_menu = Add<QMenu>(QStringLiteral("保存"));
  save_menu->addAction(QStringLiteral("直接保存并新建"));
  save_menu->addAction(QStringLiteral("保存并复制并增"));
  save_menu->addSeparator();
  // The caption doubles as the stored setting: OnCreate ticks the entry whose text equals the
  // habit in the ini file, so a changed caption no longer matches saved habits.
  save_menu->addAction(QStringLiteral("习惯:保存后新增"))->setCheckable(true);
  save_menu->addAction(QStringLiteral("习惯:保存后关闭"))->setCheckable(true);
  cancel_audit_menu_ = Add<QMenu>(QStringLiteral("审核"));
  cancel_audit_menu_->addAction(QStringLiteral("审核单据"));
  // Kept as a member so OnCreate can enable it by permission.
  cancel_audit_ = cancel_audit_menu_->addAction(QStringLiteral("取消审核"));
  Add<QMenu>(QStringLiteral("单据"))->addAction(QStringLiteral("单据列设置"));
  auto* part_menu = Add<QMenu>(QStringLiteral("配件右键"));
  part_menu->addAction(QStringLiteral("借件单"));
  part_menu->addAction(QStringLiteral("还件单"));
  part_menu->addSeparator();
  part_menu->addAction(QStringLiteral("缺件申请单"));
  part_menu->addSeparator();
  part_menu->addAction(QStringLiteral("导入借件单配件"));

  connect(feedback_tabs_, &QTabWidget::currentChanged, this, [this](int) { OnFeedbackTabChanged(); });
  // clicked, unlike toggled, is not emitted by setChecked, so setting the box from code neither
  // changes its caption nor recalculates.
  connect(check_fee_mode_, &QCheckBox::clicked, this, [this](bool) { OnCheckFeeModeClicked(); });
  connect(timer_, &ui::Timer::Tick, this, &WorkOrderWindow::OnTimer);
  // Returning false lets the key go on to the edit box; returning true would swallow the typing.
  ui::OnEvent(finance_edit_, QEvent::KeyPress, [this](QEvent* event) {
    OnFinanceEditKey(static_cast<QKeyEvent*>(event)->key());
    return false;
  });
  ConnectSavingHandlers();
  // Runs at each show, so an order changed elsewhere while this window was hidden is noticed when
  // it comes back.
  ui::OnEvent(this, QEvent::Show, [this](QEvent*) {
    ReloadIfChangedElsewhere();
    return false;
  });
}

// The column positions are a contract with the rest of the editor: the totals read the service fee
// from column 4 and the other fees from column 2, and the column limits in OnCreate use the same
// numbers. The ID sits in the last column with width 0, where RefusedTypedValue and the key steps
// look for it. Moving a column means changing those places too.
void WorkOrderWindow::BuildGrids() {
  const auto titles = [](std::initializer_list<const char*> texts) {
    QStringList list;
    for (const char* text : texts) list << Q(text);
    return list;
  };
  SetUpGrid(*staff_grid_, kRowHeight, 1, {0, 110, 80, 50, 0},
            titles({"工号", "姓名", "提成", "其它提成", "ID"}));
  staff_grid_->SetReadOnly(QRect(0, 0, 2, 1), true);
  SetUpGrid(*service_grid_, kRowHeight, 2, {50, 120, 260, 100, 80, 380, 0},
            titles({"No", "编号", "服务名称", "结算方式", "服务费", "备注", "ID"}));
  // The rectangle is given in columns and rows: four columns from 0 are locked, which leaves the
  // service fee in column 4 and the remark in column 5 open to typing.
  service_grid_->SetReadOnly(QRect(0, 0, 4, service_grid_->RowCount()), true);
  SetUpGrid(*fee_grid_, kRowHeight, 2, {50, 300, 150, 100, 0},
            titles({"No", "费用名称", "金额", "结算方式", "ID"}),
            {0, int(ui::CellType::DropDown), int(ui::CellType::Number)});
  fee_grid_->SetReadOnly(QRect(3, 0, 1, 1), true);
  SetUpGrid(*param_grid_, kRowHeight, 1, {200, 340}, titles({"参数项目", "参数内容"}));
}

// Ends a failed opening: the operator reads the message, the busy indicator goes and the window is
// destroyed. A caller must return at once, as OnCreate does, and touch no member afterwards.
void WorkOrderWindow::Abandon(std::string_view message) {
  ShowMessageBox(Q(message));
  HideBusyIndicator();
  Destroy();
}

// Carries out the opening in dependent steps: parameters, services, kind and layout, panels and
// grids, then the order itself. A kind without a name or a layout without a first step direction
// ends it early through Abandon, before any panel is set up.
void WorkOrderWindow::OnCreate() {
  WorkOrderState& state = WorkOrderGlobals();
  state.id = WindowParam("g_workOrderIdParam");
  state.install_flag = WindowParam("g_workOrderInstallParam");
  // An empty parameter leaves an open request already in the shared state untouched.
  if (const std::string intake = WindowParam("g_workOrderIntakeParam"); !intake.empty()) {
    state.open_request = intake;
  }
  report_id_ = WindowParam(kWorkOrderReportParam);
  report_fields_ = WindowParam(kWorkOrderReportFieldsParam);
  ShowBusyIndicator(this);
  state.last_saved_id = 0;
  // A complaint window opening a rework hands its remark and reads back the order saved.
  state.rework_remark = WindowParam(kReworkRemarkParam);
  // Emptied before any save, so the opening window cannot mistake the result of an earlier rework
  // for this one's.
  SetWindowParam(kReworkSavedOrderParam, "");
  documents_ = std::make_unique<DocumentService>(Session().data_client());
  // The save stamps its maker and the audit its auditor from the operator; the stock reads keep to his store.
  documents_->SetOperator({Session().staff_id, Session().staff_name, Session().store_id});
  // The controller is given a reference to *documents_, so the document service must be created
  // first.
  controller_ =
      std::make_unique<WorkOrderController>(Session().data_service(), *documents_, GetTableGateway());

  kind_row_ = controller_->KindRow();
  if (kind_row_.Get("MC").empty()) return Abandon(kNoSuchKindText);
  DocumentTypeOptions options;
  LayoutTexts layouts(GetTableGateway(), [](const std::string& text) { ShowMessageBox(Q(text)); });
  // Returns the layout text and also fills options, which the next check reads; the two lines
  // cannot be swapped.
  state.layout_text = layouts.GetLayoutText(kind_row_.Get("KMC"), &options);
  if (options.GetStep1Direction().empty()) return Abandon(kNoStepText);

  QStringList fee_names;
  for (const std::string& name : controller_->FeeNames()) fee_names << Q(name);
  fee_grid_->SetColumnItems(1, fee_names);
  // Must precede SetUpPanels, which decides from this flag which panel shows the charged amount
  // and the check fee.
  state.charge_in_feedback = Session().settings().GetShowChargeInFeedback() == "真" ? 1 : 0;
  SetUpPanels();

  part_grid_->SetRowCount(1);  // the title row the columns' captions go into
  // Keeps the description of the part columns, where item j belongs to grid column j. The totals,
  // the typed-value check and the key steps find SL, DJ, JE or BH through it, because the layout
  // decides where those columns are.
  part_grid_rows_ = SetUpLinesGrid(*part_grid_, state.layout_text);
  // A cell takes no more than the column it is saved into holds.
  LimitLinesToColumns(*part_grid_, part_grid_rows_);
  LimitToColumn(*staff_grid_, 2, "wxyg", "WXYTC");
  LimitToColumn(*staff_grid_, 3, "wxyg", "WXYQTTC");
  LimitToColumn(*service_grid_, 3, "wxfwxm", "JSLX");
  LimitToColumn(*service_grid_, 4, "wxfwxm", "FWJE");
  LimitToColumn(*service_grid_, 5, "wxfwxm", "BZ");
  old_parts_combo_->clear();
  const RowSet old_parts = controller_->OldPartsWarehouses();
  for (int i = 1; i <= old_parts.GetCount(); ++i) {
    // The warehouse ID travels as item data beside the visible name.
    old_parts_combo_->addItem(Q(old_parts.GetItem(i).Get("MC")), Q(old_parts.GetItem(i).Get("ID")));
  }
  // A filled combo box selects its first entry by itself; this resets it so that no old-parts
  // warehouse counts as chosen until someone picks one.
  old_parts_combo_->setCurrentIndex(-1);
  InsertGridRowAfter(*part_grid_);

  const std::string kind_id =
      kind_row_.Get("ID").empty() ? std::string(kWorkOrderKindId) : kind_row_.Get("ID");
  // The section name begins with a blank and ends with the kind's ID, so each kind has its own
  // habit. The blank is part of the stored name and must stay.
  const std::string habit =
      IniFile(Session().sys_ini_path().string()).Read(" 单据：" + kind_id, "习惯保存后", "");
  for (QAction* action : Find<QMenu>(QStringLiteral("保存"))->actions()) {
    // At most one of the two habits gets ticked, and none when nothing is stored.
    if (action->isCheckable()) action->setChecked(!habit.empty() && S(action->text()) == habit);
  }
  print_templates_ = controller_->PrintTemplates();
  // Fixed at opening for the orders this window may step through: the kind, the install flag, the
  // permission and the operator's store go into it.
  state.navigation_filter =
      NavigationFilter(kind_id, state.install_flag, CheckPermission("90011"), Session().store_id);
  cancel_audit_->setEnabled(CheckPermission("899104"));

  OnFeedbackTabChanged();
  // The loaded order comes first, then the open request, then the report's fields, so a later fill
  // overrides an earlier one. The line and tool handlers are connected after the fills and
  // therefore do not react to them.
  LoadWorkOrder();
  ServeOpenRequest();
  FillFromReport();
  HideBusyIndicator();
  ConnectLinesHandlers();
  ConnectToolsHandlers();
  WireKeySteps();
}

// Describes for each grid what the keyboard does on a line: which column looks something up, where
// the ID is, and how a line is added. It needs part_grid_rows_ and is called at the end of
// OnCreate.
void WorkOrderWindow::WireKeySteps() {
  // Reads the state at each key, not once here, because the order may be audited or released while
  // the window is open.
  const auto audited = [] { return WorkOrderGlobals().audit_state == "3"; };
  std::vector<GridSteps> grids(5);
  // Technicians come from the staff chooser beside the grid: where a new line would be typed, the keys
  // go into its search box; the keys type the commissions.
  grids[0].grid = staff_grid_;
  grids[0].id_column = staff_grid_->ColumnCount() - 1;
  // False tells the key steps that nothing was opened, as on an audited order; true means the
  // keyboard has gone to the staff search.
  grids[0].choose = [this, audited] {
    if (audited()) return false;
    OpenStaffChooser();
    staff_search_->selectAll();
    return true;
  };
  // A service line is picked: its empty line offers the picker as the keys arrive.
  grids[1].grid = service_grid_;
  grids[1].lookup_column = 1;
  grids[1].id_column = service_grid_->ColumnCount() - 1;
  grids[1].lookup = [this](int, const QString&) { OnServiceGridDoubleClick(); };
  grids[1].add_line = [this, audited] {
    if (!audited()) InsertGridRowAfter(*service_grid_);
  };
  // A part's code typed into a line finds the part as the cell's edit does; a text that is no code
  // opens the parts picker searched for it.
  grids[2].grid = part_grid_;
  // The part code's column depends on the layout, so it is searched by its key; without a BH
  // column lookup_column keeps its default.
  for (int column = 1; column <= part_grid_rows_.GetCount(); ++column) {
    if (part_grid_rows_.GetItem(column).Get("LM") == "BH") grids[2].lookup_column = column;
  }
  grids[2].id_column = part_grid_->ColumnCount() - 1;
  grids[2].lookup = [this](int, const QString& typed) {
    // Without a warehouse the cell's edit has said so already.
    if (PositiveId(S(warehouse_combo_->currentData().toString())) > 0) OnPartGridDoubleClick(S(typed));
  };
  grids[2].add_line = [this, audited] {
    if (!audited()) OnAddPartLine();
  };
  // Other fees: a name and an amount per line.
  grids[3].grid = fee_grid_;
  grids[3].lookup_column = 1;
  grids[3].add_line = [this, audited] {
    if (!audited()) OnAddFeeLine();
  };
  // The appliance's parameters, one line each (their names from the category): typed cell by cell.
  grids[4].grid = param_grid_;
  auto* steps = new KeySteps(*this, {staff_grid_, feedback_tabs_},
                             {head_panel_.get(), foot_panel_.get(), finance_panel_.get()}, std::move(grids));
  key_steps_ = steps;
  // A new order's number is given by the save: the keys start at the customer, the first field an
  // intake fills.
  steps->FirstStop([this] {
    const int customer = head_panel_->FindField("DWID");
    // Applies to an unsaved order whose customer is still empty. For a saved order, or one an
    // intake has already filled, the test stops before StepIntoField and the focus is not moved
    // here.
    return PositiveId(WorkOrderGlobals().id) <= 0 && head_panel_->GetFieldValue(customer).empty() &&
           head_panel_->StepIntoField(customer);
  });
  steps->StepThroughPages(feedback_tabs_);
  // The part lines take from the warehouse: stepped into without one to choose, it offers the warehouse
  // picker its button opens.
  steps->OnArrival(warehouse_combo_, [this, audited] {
    // Nothing is offered when there are already warehouses to choose from or when the order is
    // audited.
    if (warehouse_combo_->count() > 0 || audited()) return;
    OnChooseWarehouse();
    // The keyboard back in the list the picker was offered for (no window manager may hand it back).
    activateWindow();
    warehouse_combo_->setFocus(Qt::OtherFocusReason);
  });
}

// Gives each panel its canvas, fields, layout and events, in that order, since the layout can only
// place fields already loaded. The feedback panel comes last because the charging mode may first
// remove fields from the layout text it is built from.
void WorkOrderWindow::SetUpPanels() {
  WorkOrderState& state = WorkOrderGlobals();
  const std::string kind_id =
      kind_row_.Get("ID").empty() ? std::string(kWorkOrderKindId) : kind_row_.Get("ID");

  head_panel_->Attach(head_canvas_, head_edit_);
  LoadHeaderFields(state.layout_text, *head_panel_, 1);
  // The number of columns is looked up per install flag and kind, so the same head can be arranged
  // differently for each.
  head_panel_->Layout(10, 10, 26,
                      HeadColumnCount(Session().sys_ini_path().string(), state.install_flag, kind_id));
  head_panel_->AddEventHandler(kOpenValueListEvent, [this] { OnHeadFieldClick(); });
  head_panel_->AddEventHandler(kDropDownPickedEvent, [this] { OnHeadFieldPicked(); });
  head_panel_->SetLookupKeys("'YGID'");

  // 收费金额 and 检查费 sit on the service-feedback panel or on the finance panel, never on both.
  finance_panel_->Attach(finance_canvas_, finance_edit_);
  if (state.charge_in_feedback == 1) {
    check_fee_mode_->setParent(foot_canvas_);
  } else {
    // Rewrites the shared layout text, so this has to happen before the feedback panel loads its
    // "F" fields from it below; otherwise the amounts would show on both panels.
    state.layout_text = HideLayoutFields(state.layout_text, "F", {"HJJE", "JCF"});
  }
  LoadHeaderFields(SettlementLayout(state.charge_in_feedback == 1), *finance_panel_, 1);
  // The entry captioned "-" is the separator that starts the account row.
  for (int i = 1; i <= finance_panel_->GetFieldCount(); ++i) {
    // The key is set before Layout runs, so the separator is in place when the fields are
    // arranged.
    if (finance_panel_->GetFieldCaption(i) == "-") finance_panel_->SetFieldKey(i, "-");
  }
  finance_panel_->Layout(10, 10, 26, 4);
  finance_panel_->AddEventHandler(kOpenValueListEvent, [this] { OnFinanceFieldClick(); });
  finance_panel_->AddEventHandler(kDropDownPickedEvent, [] {});
  finance_panel_->SetLookupKeys("'JSDWID'");

  foot_panel_->Attach(foot_canvas_, foot_edit_);
  LoadHeaderFields(state.layout_text, *foot_panel_, 1, 0, "F");
  foot_panel_->Layout(10, 10, 26);
  foot_panel_->AddEventHandler(kOpenValueListEvent, [this] { OnFeedbackFieldClick(); });
  foot_panel_->AddEventHandler(kDropDownPickedEvent, [this] { OnFeedbackFieldPicked(); });

  // The check box sits right of 检查费 on its panel, else below the panel's fields.
  FieldPanel& holder = state.charge_in_feedback == 1 ? *foot_panel_ : *finance_panel_;
  const int check_fee = holder.FindField("JCF");
  // Without a check fee field the panel's last field serves as the anchor.
  const int anchor = check_fee > 0 ? check_fee : holder.GetFieldCount();
  // The rectangle arrives as text in the order x, y, width, height. For "10,36,200,24" the box
  // goes to x = 10 + 200 + 28 = 238, y = 36 beside the check fee, or to x = 10, y = 36 + 24 + 10 =
  // 70 below the last field.
  const QStringList cell = QString::fromStdString(holder.GetFieldRect(anchor)).split(QLatin1Char(','));
  // A text without four parts leaves the box where it was.
  if (cell.size() == 4) {
    const bool beside = check_fee > 0;
    check_fee_mode_->setGeometry(beside ? cell[0].toInt() + cell[2].toInt() + 28 : 10,
                                 beside ? cell[1].toInt() : cell[1].toInt() + cell[3].toInt() + 10, 110, 24);
  }
  // Needed after setParent, which hides a widget in Qt.
  check_fee_mode_->show();
}

// The state outlives the window. OnCreate keeps an existing open request when its parameter is
// empty, so one left behind here would be served again by the next editor opened.
void WorkOrderWindow::OnDestroy() {
  WorkOrderState& state = WorkOrderGlobals();
  state.install_flag.clear();
  state.open_request.clear();
  SetWindowParam("g_workOrderIntakeParam", "");
}

// Copies the fields of a customer's report into a new order. A saved order, a missing report id or
// a text that is not a JSON object ends it, and the report id is dropped so that nothing later
// links this order to the report.
void WorkOrderWindow::FillFromReport() {
  JsonObject report;
  if (PositiveId(WorkOrderGlobals().id) > 0 || report_id_.empty() || !report.Parse(report_fields_) ||
      report.GetValueType() != kJsonTypeObject) {
    report_id_.clear();
    return;
  }
  for (const std::string& member : report.GetMemberNames()) {
    const std::string value = report.GetValue(member);
    // Stored in the head row even when no panel shows the field, so values without a visible field
    // are kept as well.
    head_row_.Set(member, value);
    // The customer's name is typed into the customer field: a new customer, as the operator types one.
    const std::string key = member == "KHXM" ? "DWID" : member;
    for (FieldPanel* panel : {head_panel_.get(), foot_panel_.get(), finance_panel_.get()}) {
      if (const int field = panel->FindField(key); field > 0) {
        // Empties the data behind the customer field before the name is set, so the name does not
        // stay tied to a customer chosen earlier.
        if (key == "DWID") panel->SetFieldData(field, "");
        panel->SetFieldValue(field, value);
      }
    }
  }
}

// Acts on what the opener asked for, after the order is loaded. A rework copies the head of the
// order named in the argument; a call fills in the customer, or just the number when the caller is
// not known.
void WorkOrderWindow::ServeOpenRequest() {
  WorkOrderState& state = WorkOrderGlobals();
  const OpenRequest request = ParseOpenRequest(state.open_request);
  // These fills are the program's, made for the operator: they reach only the head fields he could
  // type into (the right to register intake, the completion lock), as his own fills do.
  if (request.kind == OpenRequest::kRework) {
    CopyOrderFieldsToHead(request.argument, 1, true);
    // Appended to the remark already there, not put in its place.
    if (!state.rework_remark.empty()) remark_->setPlainText(remark_->toPlainText() + Q(state.rework_remark));
  } else if (request.kind == OpenRequest::kCall) {
    // A positive argument is a customer's ID; otherwise it is a phone number, whose leading minus
    // sign is cut off: "-138" becomes "138".
    if (PositiveId(request.argument) > 0) {
      FillHeadFromCustomer(request.argument);
    } else {
      const std::string number =
          request.argument.starts_with('-') ? request.argument.substr(1) : request.argument;
      for (int i = 1; i <= head_panel_->GetFieldCount(); ++i) {
        if (head_panel_->GetFieldKey(i) == "GDDH" && head_panel_->GetFieldReadOnly(i) == 0)
          head_panel_->SetFieldValue(i, number);
      }
      // The head row follows the same lock as the visible field, so a read-only head does not pick
      // up the number unseen.
      if (!lock_.head_read_only) head_row_.Set("GDDH", number);
    }
  }
}

}  // namespace vz

namespace vz {

// The same copy as the totals use, available outside this file: row 0 holds the titles, so data
// lines start at 1.
GridTexts ReadGridTexts(const ui::Grid& grid) {
  GridTexts rows(grid.RowCount());
  for (int row = 0; row < grid.RowCount(); ++row) {
    for (int column = 0; column < grid.ColumnCount(); ++column) {
      rows[row].push_back(grid.Text(row, column).toStdString());
    }
  }
  return rows;
}

// Registers this editor's factory together with the service order lists and the commission entry,
// so one call makes the work order windows available. The module name given here has to match the
// one used to open the editor.
void RegisterWorkOrderWindows() {
  RegisterModuleFactory("维修安装工单", &MakeWorkOrderWindow, true);
  RegisterServiceOrderListWindows();
  RegisterCommissionEntryWindow();
}

}  // namespace vz
