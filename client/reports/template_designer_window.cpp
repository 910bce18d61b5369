/*
 * Shows a print template on a grid and lets the operator edit its cells, lines, fields and page,
 * while a TemplateDesignerController holds the sheet and the rules. An edit goes from a control to
 * the controller, then Edited marks the template modified and ShowSheet redraws the grid from the
 * sheet. The grid counts rows and columns from 0 and the sheet from 1; Selection, CursorRow and
 * CursorColumn convert. The page panel is a separate copy: ShowPagePanel fills it, and
 * ReadPagePanel has to run before a save, a preview or the print setup uses it.
 */
#include "client/reports/template_designer_window.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFontDatabase>
#include <QFrame>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

#include "client/documents/table_gateway.h"
#include "client/reports/document_printing.h"
#include "client/shell/busy_indicator.h"
#include "client/shell/desk_session.h"
#include "client/shell/module_registry.h"
#include "client/shell/permission.h"
#include "common/text.h"
#include "platform/ui/bars.h"
#include "platform/ui/color.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/grid.h"
#include "platform/ui/qt_strings.h"

namespace vz {

namespace {

// Positions on the formatting toolbar.
constexpr int kPreviewButton = 1;
constexpr int kSaveButton = 2;
// Left, centre and right stand at 16, 17 and 18; the code reaches the other two by adding to this
// one.
constexpr int kLeftButton = 16;
// Bold, italic and underline stand at 20, 21 and 22 and are reached in the same way.
constexpr int kBoldButton = 20;
constexpr int kTextColourButton = 24;
constexpr int kBackColourButton = 25;
// Positions on the table toolbar.
enum TableButton {
  // The gaps at 3, 6 and 9 are separators, which take a position of their own. The values have to
  // match the places in table_buttons in BuildToolbars.
  kMergeButton = 1,
  kSplitButton = 2,
  kDeleteRowButton = 4,
  kDeleteColumnButton = 5,
  kAddRowButton = 7,
  kAddColumnButton = 8,
  kAllLinesButton = 10,
  kOuterLinesButton = 11,
  kClearLinesButton = 12,
  kLeftLineButton = 13,
  kBottomLineButton = 14,
  kRightLineButton = 15,
};

// The zoom handler cuts off the last character and reads the rest as a whole number, so new items
// must keep this form. Item 3, 100%, is the one preselected.
constexpr const char* kZoomItems[] = {"25%", "50%", "75%", "100%", "125%", "150%", "175%", "200%"};

// The rows keep the order of the vector, because InsertField uses the row's index as the index
// into the same catalogue vector. Sorting the list would make it insert the wrong field. The tree
// owns its items and deletes the old ones on clear.
void SetList(QTreeWidget& list, const std::vector<TemplateCatalogueField>& fields) {
  list.clear();
  for (const TemplateCatalogueField& field : fields)
    list.addTopLevelItem(new QTreeWidgetItem(QStringList{Q(field.caption), Q(field.reference)}));
}

QTreeWidget* MakeFieldList(QWidget* parent, const QString& name) {
  auto* list = new QTreeWidget(parent);
  list->setObjectName(name);
  list->setColumnCount(2);
  list->setHeaderLabels({QStringLiteral("名称"), QStringLiteral("字段")});
  list->setRootIsDecorated(false);
  list->setColumnWidth(0, 130);
  return list;
}

// The paper number of a page size: a standard paper's, else -1 (a custom size).
int PaperNumberOf(const QPageSize& size) {
  // Paper numbers start at 1. The comparison looks at the size and not at the name, so a printer's
  // A4 under a name of its own still gives 2. The first standard paper of equal size wins.
  for (int paper = 1; paper <= int(DesignerStandardPapers().size()); ++paper) {
    SheetPrintSettings settings;
    settings.paper = paper;
    if (PrintPaperSize(settings).isEquivalentTo(size)) return paper;
  }
  return -1;
}

}  // namespace

// Builds the controls and their connections; the template is loaded later, from OnCreate. Some of
// the order matters: BuildFieldChooser connects its close button to chooser_button_, and the
// connections at the end need the grid and the boxes to exist. Menu actions can be made before the
// controls they use, since their lambdas look at the members when triggered.
PrintTemplateDesignerWindow::PrintTemplateDesignerWindow()
    : controller_(std::make_unique<TemplateDesignerController>(
          Session().data_service(), GetTableGateway(), Session().layouts(), Session().program_folder())) {
  setWindowTitle(Q(kDesignerCaption));
  resize(1100, 720);
  BuildMenus();
  BuildToolbars();

  auto* label = Add<QLabel>(QStringLiteral("标签报表样式"));
  label->setText(QStringLiteral("报表样式"));
  label->setGeometry(6, 84, 56, 24);
  templates_ = Add<QComboBox>(QStringLiteral("报表列表组合框"), QRect(62, 84, 200, 24));
  menu_button_ = Add<QPushButton>(QStringLiteral("按钮1"), QRect(266, 84, 50, 24));
  menu_button_->setText(QStringLiteral("菜单"));
  edit_menu_ = new QMenu(QStringLiteral("编辑报表"), this);
  edit_menu_->setObjectName(QStringLiteral("编辑报表"));
  connect(edit_menu_->addAction(QStringLiteral("修改名称")), &QAction::triggered, this,
          &PrintTemplateDesignerWindow::RenameTemplate);
  connect(edit_menu_->addAction(QStringLiteral("删除报表")), &QAction::triggered, this,
          &PrintTemplateDesignerWindow::DeleteTemplate);
  connect(menu_button_, &QPushButton::clicked, this,
          [this] { edit_menu_->popup(menu_button_->mapToGlobal(QPoint(0, menu_button_->height()))); });

  auto* row_label = Add<QLabel>(QStringLiteral("标签行类型"));
  row_label->setText(QStringLiteral("行类型"));
  row_label->setGeometry(326, 84, 44, 24);
  row_type_ = Add<QComboBox>(QStringLiteral("行类型组合框"), QRect(370, 84, 80, 24));
  // Item 0 is a free row and item 1 the detail row; OnCellChanged and OnRowTypeChosen rely on
  // these two positions.
  row_type_->addItems({QStringLiteral("自由行"), QStringLiteral("表体行")});
  auto* size_label = Add<QLabel>(QStringLiteral("标签字号"));
  size_label->setText(QStringLiteral("字号"));
  size_label->setGeometry(458, 84, 30, 24);
  font_sizes_ = Add<QComboBox>(QStringLiteral("字号组合框"), QRect(488, 84, 64, 24));
  // Added in the order of DesignerFontSizes, because the chosen index looks the size up there and
  // FindFontSizeItem returns an index into the same list.
  for (int size : DesignerFontSizes()) font_sizes_->addItem(QString::number(size));
  zoom_box_ = Add<QComboBox>(QStringLiteral("缩放组合框"), QRect(558, 84, 70, 24));
  for (const char* item : kZoomItems) zoom_box_->addItem(QString::fromUtf8(item));
  zoom_box_->setCurrentIndex(3);
  auto* font_label = Add<QLabel>(QStringLiteral("标签字体"));
  font_label->setText(QStringLiteral("字体"));
  font_label->setGeometry(636, 84, 30, 24);
  fonts_ = Add<QComboBox>(QStringLiteral("字体组合框"), QRect(666, 84, 120, 24));
  fonts_->addItems(QFontDatabase::families());
  auto* rows_label = Add<QLabel>(QStringLiteral("标签页打印行数"));
  rows_label->setText(QStringLiteral("页打印行数"));
  rows_label->setGeometry(792, 84, 66, 24);
  print_rows_ = Add<QComboBox>(QStringLiteral("打印行数"), QRect(858, 84, 50, 24));
  for (int rows = 10; rows <= 60; rows += 2) print_rows_->addItem(QString::number(rows));
  print_rows_->setCurrentText(QStringLiteral("48"));
  chooser_button_ = Add<QPushButton>(QStringLiteral("超级按钮选择字段"), QRect(914, 84, 76, 24));
  chooser_button_->setText(QStringLiteral("选择字段"));
  chooser_button_->setCheckable(true);
  page_button_ = Add<QPushButton>(QStringLiteral("按钮页面设置"), QRect(994, 84, 76, 24));
  page_button_->setText(QStringLiteral("页面设置"));

  grid_ = Add<ui::Grid>(QStringLiteral("表格1"));
  // With no title rows, grid row 0 is sheet row 1, which the conversions by one depend on.
  grid_->SetTitleRows(0);
  grid_->setContextMenuPolicy(Qt::CustomContextMenu);
  status_ = Add<ui::StatusBar>(QStringLiteral("状态条1"));
  // Panel 0 names the open template file (ShowSheet) and panel 1 the path of the last save
  // (SavePrintTemplate).
  status_->SetPanels({520, -1});

  BuildFieldChooser();
  BuildPagePanel();

  // Qt sends activated when the operator picks an item, not when code sets the index, so
  // SelectTemplateItem can move the box without opening a template.
  connect(templates_, qOverload<int>(&QComboBox::activated), this,
          &PrintTemplateDesignerWindow::OnTemplateChosen);
  connect(row_type_, qOverload<int>(&QComboBox::activated), this,
          &PrintTemplateDesignerWindow::OnRowTypeChosen);
  connect(font_sizes_, qOverload<int>(&QComboBox::activated), this, [this](int index) {
    if (index < 0) return;
    controller_->SetFontSize(Selection(), DesignerFontSizes()[std::size_t(index)]);
    Edited();
  });
  connect(zoom_box_, qOverload<int>(&QComboBox::activated), this, [this](int) {
    QString text = zoom_box_->currentText();
    // Takes off the percent sign: 125% becomes 125 and then a factor of 1.25. The lower bound of 1
    // keeps the factor above zero. Zoom changes the view alone, so the sheet is redrawn without
    // marking the template modified.
    text.chop(1);
    zoom_ = std::max(1, text.toInt()) / 100.0;
    ShowSheet();
  });
  // toggled also fires when code calls toggle(), so the chooser's close button, the cell menu and
  // InsertField all switch this button instead of the frame. That keeps the button's pressed state
  // and the chooser's visibility in step.
  connect(chooser_button_, &QPushButton::toggled, this, &PrintTemplateDesignerWindow::ToggleFieldChooser);
  connect(page_button_, &QPushButton::clicked, this, [this] {
    page_panel_->raise();
    page_panel_->show();
  });
  connect(grid_, &ui::Grid::CurrentCellChanged, this, [this] { OnCellChanged(); });
  // The grid already shows the typed text, so the sheet takes it without the redraw Edited would
  // do. Grid cell (0, 2) is row 1, column 3 of the sheet.
  connect(grid_, &ui::Grid::CellEdited, this, [this](int row, int column) {
    controller_->SetCellText(row + 1, column + 1, S(grid_->Text(row, column)));
    controller_->SetModified();
  });
  connect(grid_, &ui::Grid::KeyReleased, this, &PrintTemplateDesignerWindow::OnGridKeyReleased);
  // The requested point is in viewport coordinates, as Qt does for scroll areas, so the viewport
  // has to map it to the screen.
  connect(grid_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { cell_menu_->popup(grid_->viewport()->mapToGlobal(at)); });
}

PrintTemplateDesignerWindow::~PrintTemplateDesignerWindow() = default;

// The menus share their handlers with the toolbars: merge and split pass the table toolbar's
// positions. Two things differ: adding rows or columns asks for a count where the toolbar adds
// one, and deleting passes from_menu as true to the controller.
void PrintTemplateDesignerWindow::BuildMenus() {
  auto* bar = Add<QMenuBar>(QStringLiteral("菜单栏"), QRect(0, 0, 1100, 24));
  file_menu_ = new QMenu(QStringLiteral("文件"), this);
  file_menu_->setObjectName(QStringLiteral("文件"));
  connect(file_menu_->addAction(QStringLiteral("保存")), &QAction::triggered, this,
          &PrintTemplateDesignerWindow::OnSave);
  file_menu_->addSeparator();
  connect(file_menu_->addAction(QStringLiteral("打印设置")), &QAction::triggered, this,
          &PrintTemplateDesignerWindow::OnPrintSetup);
  connect(file_menu_->addAction(QStringLiteral("打印预览")), &QAction::triggered, this,
          &PrintTemplateDesignerWindow::PreviewTemplate);
  bar->addMenu(file_menu_);

  table_menu_ = new QMenu(QStringLiteral("表格属性"), this);
  table_menu_->setObjectName(QStringLiteral("表格属性"));
  // The window is the context of the connection, so the lambda is no longer called once the window
  // is gone.
  const auto item = [this](QMenu* menu, const char* caption, auto action) {
    connect(menu->addAction(QString::fromUtf8(caption)), &QAction::triggered, this, action);
  };
  item(table_menu_, "添加行", [this] { AddRows(true); });
  item(table_menu_, "添加列", [this] { AddRows(false); });
  item(table_menu_, "删除行", [this] { DeleteRowsOrColumns(true, true); });
  item(table_menu_, "删除列", [this] { DeleteRowsOrColumns(false, true); });
  item(table_menu_, "合并", [this] { OnTableToolbar(kMergeButton); });
  item(table_menu_, "拆分", [this] { OnTableToolbar(kSplitButton); });
  QMenu* sizes = table_menu_->addMenu(QStringLiteral("宽度"));
  item(sizes, "行高", [this] { AskSize(true); });
  item(sizes, "列宽", [this] { AskSize(false); });
  item(table_menu_, "插入图片", [this] { InsertPicture(); });
  bar->addMenu(table_menu_);

  cell_menu_ = new QMenu(QStringLiteral("行格编辑"), this);
  cell_menu_->setObjectName(QStringLiteral("行格编辑"));
  item(cell_menu_, "选择字段", [this] { chooser_button_->toggle(); });
}

// Positions are given out in the order of these calls, separators included. The click handlers and
// OnCellChanged address buttons by number, so adding or moving an entry means changing the
// constants at the top as well.
void PrintTemplateDesignerWindow::BuildToolbars() {
  format_bar_ = Add<ui::ToolBar>(QStringLiteral("工具条1"), QRect(0, 26, 1100, 28));
  format_bar_->AddSeparator();
  format_bar_->AddButton(QStringLiteral("预览"), -1, QStringLiteral("打印预览"));
  format_bar_->AddButton(QStringLiteral("保存"), -1, QStringLiteral("保存"));
  format_bar_->AddSeparator();
  // Eleven hidden buttons fill positions 4 to 14. With the separator at 15 they put the left
  // alignment button at 16, where kLeftButton expects it.
  for (int blank = 4; blank <= 14; ++blank)
    format_bar_->SetButtonVisible(format_bar_->AddButton(QString()), false);
  format_bar_->AddSeparator();
  format_bar_->AddButton(QStringLiteral("左"), -1, QStringLiteral("左对齐"), true);
  format_bar_->AddButton(QStringLiteral("中"), -1, QStringLiteral("居中"), true);
  format_bar_->AddButton(QStringLiteral("右"), -1, QStringLiteral("右对齐"), true);
  format_bar_->AddSeparator();
  format_bar_->AddButton(QStringLiteral("B"), -1, QStringLiteral("字体加粗"), true);
  format_bar_->AddButton(QStringLiteral("I"), -1, QStringLiteral("字体倾斜"), true);
  format_bar_->AddButton(QStringLiteral("U"), -1, QStringLiteral("字体加下划线"), true);
  format_bar_->AddSeparator();
  format_bar_->AddButton(QStringLiteral("文字色"), -1, QStringLiteral("文本颜色"));
  format_bar_->AddButton(QStringLiteral("背景色"), -1, QStringLiteral("背景颜色"));
  format_bar_->AddSeparator();
  connect(format_bar_, &ui::ToolBar::ButtonClicked, this, &PrintTemplateDesignerWindow::OnFormatToolbar);

  table_bar_ = Add<ui::ToolBar>(QStringLiteral("工具条2"), QRect(0, 54, 1100, 28));
  // A null entry is a separator and takes a position too. The index in this array is the position
  // OnTableToolbar receives: 合并表格 at 1 is kMergeButton and 添加右框线 at 15 is kRightLineButton.
  const char* const table_buttons[] = {
      nullptr,        "合并表格",     "拆分表格",     nullptr,      "删除当前行",   "删除当前列",
      nullptr,        "向下添加一行", "向右添加一列", nullptr,      "添加所有框线", "添加外框线",
      "清除所有框线", "添加左框线",   "添加下框线",   "添加右框线", nullptr};
  for (const char* tip : table_buttons) {
    if (tip)
      table_bar_->AddButton(QString::fromUtf8(tip), -1, QString::fromUtf8(tip));
    else
      table_bar_->AddSeparator();
  }
  connect(table_bar_, &ui::ToolBar::ButtonClicked, this, &PrintTemplateDesignerWindow::OnTableToolbar);
  third_bar_ = Add<ui::ToolBar>(QStringLiteral("工具条3"), QRect(0, 82, 0, 0));
  third_bar_->hide();
}

// Builds the floating frame from which a double click inserts a field. chooser_button_ has to
// exist by now, since the close button is connected to it. The frame stays hidden until
// ToggleFieldChooser places and shows it.
void PrintTemplateDesignerWindow::BuildFieldChooser() {
  chooser_ = Add<QFrame>(QStringLiteral("画板1"), QRect(0, 0, 330, 380));
  chooser_->setFrameShape(QFrame::Box);
  chooser_->setAutoFillBackground(true);
  field_tabs_ = new QTabWidget(chooser_);
  field_tabs_->setObjectName(QStringLiteral("高级选择夹1"));
  field_tabs_->setGeometry(4, 30, 322, 346);
  head_list_ = MakeFieldList(field_tabs_, QStringLiteral("超级列表框表头"));
  line_list_ = MakeFieldList(field_tabs_, QStringLiteral("超级列表框表体"));
  system_list_ = MakeFieldList(field_tabs_, QStringLiteral("超级列表框信息"));
  // OnCellChanged and ToggleFieldChooser cast DesignerFieldTab to a tab index, so the tabs have to
  // be added in the order of that enum.
  field_tabs_->addTab(head_list_, QStringLiteral("表头表尾字段"));
  field_tabs_->addTab(line_list_, QStringLiteral("表体字段"));
  field_tabs_->addTab(system_list_, QStringLiteral("系统信息"));
  keep_open_ = new QCheckBox(QStringLiteral("保留"), chooser_);
  keep_open_->setObjectName(QStringLiteral("选择框1"));
  keep_open_->setGeometry(6, 4, 60, 22);
  auto* close = new QPushButton(QStringLiteral("关闭"), chooser_);
  close->setObjectName(QStringLiteral("超级按钮2"));
  close->setGeometry(270, 4, 54, 22);
  connect(close, &QPushButton::clicked, chooser_button_, &QPushButton::toggle);
  // Ties a list to its tab, so that InsertField knows which catalogue vector the row index refers
  // to.
  const std::pair<QTreeWidget*, DesignerFieldTab> lists[] = {{head_list_, DesignerFieldTab::kHead},
                                                             {line_list_, DesignerFieldTab::kLines},
                                                             {system_list_, DesignerFieldTab::kSystem}};
  for (const auto& [list, tab] : lists) {
    // C++17 does not let a lambda capture structured bindings by name, so both are copied under
    // their own names. The copies also outlive the loop, which a later double click needs.
    connect(list, &QTreeWidget::itemDoubleClicked, this,
            [this, list = list, tab = tab](QTreeWidgetItem* item) {
              InsertField(tab, list->indexOfTopLevelItem(item));
            });
  }
  // The panel moves like a window by its caption, wherever it is pressed.
  ui::OnEvent(chooser_, QEvent::MouseButtonPress, [this](QEvent* event) {
    // Keeps the distance from the panel's corner to the cursor. Pressed at (500, 300) with the
    // panel at (100, 50) it is (400, 250); a move to (520, 310) then puts the panel at (120, 60).
    // Mixing screen and window coordinates does no harm, since the offset cancels out.
    drag_from_ = static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - chooser_->pos();
    return true;
  });
  // With mouse tracking off, which is Qt's default, moves arrive while a button is held, so
  // passing over the panel does not drag it.
  ui::OnEvent(chooser_, QEvent::MouseMove, [this](QEvent* event) {
    chooser_->move(static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - drag_from_);
    return true;
  });
  chooser_->hide();
}

// Builds the page setup panel, with custom paper sizes in centimetres and margins in millimetres.
// The fields reach the template when ReadPagePanel collects them. The connections stand at the end
// because the margin boxes do not exist before the loop over margins has made them.
void PrintTemplateDesignerWindow::BuildPagePanel() {
  page_panel_ = Add<QFrame>(QStringLiteral("画板2"), QRect(300, 120, 420, 330));
  page_panel_->setFrameShape(QFrame::Box);
  page_panel_->setAutoFillBackground(true);
  const auto label = [this](const char* text, const QRect& at) {
    auto* shown = new QLabel(QString::fromUtf8(text), page_panel_);
    shown->setGeometry(at);
  };
  const auto edit = [](const char* name, const QRect& at, QWidget* parent) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(QString::fromUtf8(name));
    box->setGeometry(at);
    return box;
  };
  label("纸张大小：宽×高", QRect(10, 8, 160, 22));
  papers_ = new QComboBox(page_panel_);
  papers_->setObjectName(QStringLiteral("组合框纸张类型"));
  papers_->setGeometry(10, 32, 250, 24);
  // OnPaperChosen shows this box for the -1 entry of the paper list. Its fields are read even
  // while it is hidden, because they also carry the name and size of a chosen printer paper or
  // stored custom paper.
  custom_box_ = new QGroupBox(page_panel_);
  custom_box_->setObjectName(QStringLiteral("外形框1"));
  custom_box_->setGeometry(10, 60, 400, 90);
  auto* name_label = new QLabel(QStringLiteral("纸张名称"), custom_box_);
  name_label->setGeometry(8, 8, 60, 22);
  custom_name_ = edit("编辑框1", QRect(70, 8, 180, 22), custom_box_);
  auto* width_label = new QLabel(QStringLiteral("宽 ="), custom_box_);
  width_label->setGeometry(8, 36, 40, 22);
  custom_width_ = edit("编辑框2", QRect(50, 36, 60, 22), custom_box_);
  auto* height_label = new QLabel(QStringLiteral("厘米 * 高"), custom_box_);
  height_label->setGeometry(114, 36, 60, 22);
  custom_height_ = edit("编辑框3", QRect(176, 36, 60, 22), custom_box_);
  auto* unit_label = new QLabel(QStringLiteral("厘米"), custom_box_);
  unit_label->setGeometry(240, 36, 40, 22);
  auto* add = new QPushButton(QStringLiteral("增加"), custom_box_);
  add->setObjectName(QStringLiteral("按钮_增加自定义纸"));
  add->setGeometry(260, 62, 60, 24);
  auto* cancel = new QPushButton(QStringLiteral("取消"), custom_box_);
  cancel->setObjectName(QStringLiteral("按钮_增加自定义纸1"));
  cancel->setGeometry(326, 62, 60, 24);
  custom_box_->hide();

  label("纸张方向", QRect(10, 156, 80, 22));
  landscape_ = new QRadioButton(QStringLiteral("横向"), page_panel_);
  landscape_->setObjectName(QStringLiteral("单选框横"));
  landscape_->setGeometry(20, 180, 70, 22);
  portrait_ = new QRadioButton(QStringLiteral("纵向"), page_panel_);
  portrait_->setObjectName(QStringLiteral("单选框纵"));
  portrait_->setGeometry(100, 180, 70, 22);
  label("页边距", QRect(10, 208, 80, 22));
  // Holds the address of the member pointer for a margin, so the loop can create the box and store
  // it in margin_top_ and its siblings. Top and left form the left column, bottom and right the
  // right one.
  const std::tuple<const char*, const char*, QLineEdit**, QRect> margins[] = {
      {"上", "编辑框上边距", &margin_top_, QRect(20, 232, 60, 22)},
      {"下", "编辑框下边距", &margin_bottom_, QRect(220, 232, 60, 22)},
      {"左", "编辑框左边距", &margin_left_, QRect(20, 260, 60, 22)},
      {"右", "编辑框右边距", &margin_right_, QRect(220, 260, 60, 22)}};
  for (const auto& [caption, name, field, at] : margins) {
    // The caption sits 14 pixels left of its box and the unit list 4 after the box's last pixel:
    // the top margin box at x 20, 60 wide, has its caption at 6 and its unit at 83.
    label(caption, QRect(at.x() - 14, at.y(), 14, 22));
    *field = edit(name, at, page_panel_);
    // The unit list only shows the unit.
    auto* unit = new QComboBox(page_panel_);
    unit->addItem(QStringLiteral("毫米"));
    unit->setGeometry(at.right() + 4, at.y(), 70, 22);
  }
  auto* ok = new QPushButton(QStringLiteral("确定"), page_panel_);
  ok->setObjectName(QStringLiteral("按钮纸张确定"));
  ok->setGeometry(250, 296, 70, 26);
  auto* close = new QPushButton(QStringLiteral("关闭"), page_panel_);
  close->setObjectName(QStringLiteral("超级按钮3"));
  close->setGeometry(330, 296, 70, 26);
  page_panel_->hide();

  connect(papers_, qOverload<int>(&QComboBox::activated), this, &PrintTemplateDesignerWindow::OnPaperChosen);
  connect(add, &QPushButton::clicked, this, &PrintTemplateDesignerWindow::AddCustomPaper);
  // Item 0 is the blank paper. Setting the index from code sends no activated signal, so
  // OnPaperChosen does not run here and the name and size boxes keep their text.
  connect(cancel, &QPushButton::clicked, this, [this] {
    custom_box_->hide();
    papers_->setCurrentIndex(0);
  });
  // Confirming hides the panel and copies its fields to the controller at once. Closing just hides
  // it; the fields keep their text, and the next save or preview still reads them.
  connect(ok, &QPushButton::clicked, this, &PrintTemplateDesignerWindow::BuildPageSetupText);
  connect(close, &QPushButton::clicked, page_panel_, &QWidget::hide);

  // The operator's edits of the page are edits of the template; the panel filled from a template is not.
  const auto edited = [this] { controller_->SetModified(); };
  // activated, clicked and textEdited answer to the operator's input, while the setCurrentIndex,
  // setChecked and setText calls in ShowPagePanel do not raise them. Using currentIndexChanged,
  // toggled or textChanged instead would mark a template modified as soon as it is opened.
  connect(papers_, qOverload<int>(&QComboBox::activated), this, edited);
  for (QRadioButton* button : {landscape_, portrait_}) connect(button, &QRadioButton::clicked, this, edited);
  for (QLineEdit* field : {custom_name_, custom_width_, custom_height_, margin_top_, margin_bottom_,
                           margin_left_, margin_right_})
    connect(field, &QLineEdit::textEdited, this, edited);
}

void PrintTemplateDesignerWindow::OnCreate() {
  Initialise();
}

// Loads the template named by the window parameters and fills the lists, the grid and the page
// panel from the controller. It runs on creation and again after a rename, so it has to replace
// what is shown rather than add to it.
void PrintTemplateDesignerWindow::Initialise() {
  ShowBusyIndicator(this);
  // The papers come first, since ShowPagePanel looks the template's paper number up in this list.
  FillPaperList();
  std::string message;
  const bool usable = controller_->Initialise(WindowParam(kPrintTemplateIdParam),
                                              WindowParam(kPrintTemplateKindParam), message);
  HideBusyIndicator();
  if (!usable) {
    ui::MessageBox(Q(message));
    // Lets OnCanClose pass without the question about unsaved changes.
    closing_for_error_ = true;
    // Destroying waits for the next turn of the event loop, because this can run inside OnCreate,
    // while the window is still being set up. With the window as context, the call is dropped if
    // the window goes first.
    QTimer::singleShot(0, this, [this] { Destroy(); });
    return;
  }
  FillTemplateList();
  SetList(*head_list_, controller_->catalogue().head);
  SetList(*line_list_, controller_->catalogue().lines);
  SetList(*system_list_, controller_->catalogue().system);
  ShowSheet();
  ShowPagePanel();
  // A usable template can still come with a message, which is shown once the window is filled.
  if (!message.empty()) ui::MessageBox(Q(message));
}

void PrintTemplateDesignerWindow::FillTemplateList() {
  const QSignalBlocker quiet(templates_);
  templates_->clear();
  // The name is for display and the id travels as item data; opening, renaming and deleting go by
  // the id.
  for (const auto& [name, id] : controller_->KindTemplates()) templates_->addItem(Q(name), Q(id));
  SelectTemplateItem(controller_->open().id);
}

void PrintTemplateDesignerWindow::SelectTemplateItem(const std::string& id) {
  const QSignalBlocker quiet(templates_);
  // An empty id selects nothing. An id that is not in the list ends the same way, as findData
  // returns -1 for it.
  templates_->setCurrentIndex(id.empty() ? -1 : templates_->findData(Q(id)));
}

// Redraws the grid from the controller's sheet and puts the cursor and the selection back, so that
// several edits in a row work on the same cells. The old positions have to be read before
// ShowSheetOnGrid fills the grid anew. The status panel and the tools follow at the end.
void PrintTemplateDesignerWindow::ShowSheet() {
  const int row = grid_->CurrentRow();
  const int column = grid_->CurrentColumn();
  const QRect selected = grid_->SelectedRange();
  {
    // Silences the grid while it is rebuilt. Otherwise restoring the current cell would run
    // OnCellChanged halfway through; it is called once at the end instead.
    const QSignalBlocker quiet(grid_);
    ShowSheetOnGrid(controller_->sheet(), *grid_, zoom_);
    grid_->SetReadOnly(grid_->All(), false);
    // An edit may have removed rows: with 8 rows left, a cursor on grid row 9 goes to row 7, the
    // last one.
    const auto clamp_row = [this](int at) { return std::clamp(at, 0, grid_->RowCount() - 1); };
    const auto clamp_column = [this](int at) { return std::clamp(at, 0, grid_->ColumnCount() - 1); };
    grid_->SetCurrentCell(clamp_row(row), clamp_column(column));
    // The selection stays for the next edit.
    if (selected.isValid() && grid_->model()) {
      // The corners are limited one by one, so a selection reaching past the new edge shrinks
      // instead of vanishing. ClearAndSelect replaces whatever setting the current cell has
      // selected.
      grid_->selectionModel()->select(
          QItemSelection(grid_->model()->index(clamp_row(selected.top()), clamp_column(selected.left())),
                         grid_->model()->index(clamp_row(selected.bottom()), clamp_column(selected.right()))),
          QItemSelectionModel::ClearAndSelect);
    }
  }
  const std::string& file = controller_->open().file_name;
  status_->SetPanelText(0, file.empty() ? QString() : QStringLiteral("当前打开的模板文件：") + Q(file));
  OnCellChanged();
}

// The common end of an edit made through the tools. The controller's sheet must already hold the
// change, because the grid is redrawn from it.
void PrintTemplateDesignerWindow::Edited() {
  controller_->SetModified();
  ShowSheet();
}

// Gives the selected cells as top row, left column, bottom row and right column, counted from 1.
// Grid rows 2 to 4 in columns 0 and 1 give 3, 1, 5, 2. Without a selection the area is the
// cursor's cell alone.
SheetArea PrintTemplateDesignerWindow::Selection() const {
  const QRect range = grid_->SelectedRange();
  if (!range.isValid()) return {CursorRow(), CursorColumn(), CursorRow(), CursorColumn()};
  return {range.top() + 1, range.left() + 1, range.bottom() + 1, range.right() + 1};
}

// A result below 1 means that there is no current row; OnCellChanged, OnRowTypeChosen and
// InsertField test for it.
int PrintTemplateDesignerWindow::CursorRow() const {
  return grid_->CurrentRow() + 1;
}

int PrintTemplateDesignerWindow::CursorColumn() const {
  return grid_->CurrentColumn() + 1;
}

// The right is asked for the document kind the controller has loaded, so the answer may differ
// from one kind to another.
bool PrintTemplateDesignerWindow::MayDesign() const {
  return MayDo(Action::kDesignPrint, controller_->kind_id());
}

// Stores the template and returns true if that worked. AskSaveChanges passes the result on, so a
// missing right or a failed save keeps the operator on the template instead of losing the edits.
bool PrintTemplateDesignerWindow::SavePrintTemplate() {
  if (!MayDesign()) return false;
  // The page stored is the one the panel shows, confirmed or not.
  ReadPagePanel();
  const TemplateSaveResult result = controller_->Save();
  // Messages are shown whether or not the template was stored, so success is judged by the stored
  // flag and not by their absence.
  for (const std::string& message : result.messages) ui::MessageBox(Q(message));
  if (result.stored)
    status_->SetPanelText(1, QStringLiteral("已保存到：") + Q(controller_->ReportFilePath()));
  return result.stored;
}

// The modified template before it is left: Yes saves (and stays when that fails), Cancel stays.
bool PrintTemplateDesignerWindow::AskSaveChanges() {
  if (!controller_->modified()) return true;
  const int answer = ui::MessageBox(Q(kDesignerModifiedText), ui::kButtonsYesNoCancel | ui::kIconQuestion);
  // Yes goes straight to the save, without the CheckSave test and the overwrite question that
  // OnSave puts before it.
  if (answer == ui::kAnswerYes) return SavePrintTemplate();
  return answer == ui::kAnswerNo;
}

// The box already shows the new item when this runs. If the operator stays with the modified
// template, the box has to be set back to the one still open.
void PrintTemplateDesignerWindow::OnTemplateChosen(int index) {
  const QString chosen = templates_->itemData(index).toString();
  if (!AskSaveChanges()) {
    SelectTemplateItem(controller_->open().id);
    return;
  }
  if (const std::string error = controller_->OpenTemplateById(S(chosen)); !error.empty())
    ui::MessageBox(Q(error));
  // The box follows what the controller has open and not what was clicked, so it is also right
  // after an error.
  SelectTemplateItem(controller_->open().id);
  ShowSheet();
  ShowPagePanel();
}

// The flag is tested first, so a window closing because its template could not be loaded asks
// nothing.
bool PrintTemplateDesignerWindow::OnCanClose() {
  return closing_for_error_ || AskSaveChanges();
}

// Empties the parameters Initialise reads, including values RenameTemplate has put there, so they
// are not left behind when the window goes.
void PrintTemplateDesignerWindow::OnDestroy() {
  SetWindowParam(kPrintTemplateIdParam, "");
  SetWindowParam(kPrintTemplateKindParam, "");
}

// Goes through the right, the controller's check and the overwrite question before storing; a stop
// at one of them leaves the template unsaved. No is the default answer, so pressing Enter does not
// overwrite.
void PrintTemplateDesignerWindow::OnSave() {
  if (!MayDesign()) return;
  if (const DesignerRefusal refusal = controller_->CheckSave()) {
    ui::MessageBox(Q(refusal.text), ui::kButtonsOk, Q(refusal.title));
    return;
  }
  const int answer = ui::MessageBox(Q(controller_->OverwriteQuestion()),
                                    ui::kButtonsYesNo | ui::kIconQuestion | 256 /* No by default */,
                                    Q(kDesignerOverwriteTitle));
  if (answer == ui::kAnswerYes) (void)SavePrintTemplate();
}

// Renames the template selected in the box. Cancelling the input or an error from the controller
// leaves the list and the sheet as they are.
void PrintTemplateDesignerWindow::RenameTemplate() {
  const int index = templates_->currentIndex();
  if (index < 0 || !MayDesign()) return;
  const QString old_name = templates_->itemText(index);
  const std::optional<QString> name =
      ui::InputBox(QStringLiteral("请输入新的名称"), QStringLiteral("修改名称"), old_name);
  if (!name) return;
  const std::string id = S(templates_->itemData(index).toString());
  if (const std::string error = controller_->Rename(id, S(old_name), S(*name)); !error.empty()) {
    ui::MessageBox(Q(error));
    return;
  }
  // Initialise takes the template from these parameters, so they have to name the renamed one
  // before it runs again and lists it under its new name.
  SetWindowParam(kPrintTemplateIdParam, id);
  SetWindowParam(kPrintTemplateKindParam, controller_->kind_id());
  Initialise();
}

// Deletes the selected template after one question and its file after a second one, then opens the
// first template that is left. Answering No to the second question keeps the file.
void PrintTemplateDesignerWindow::DeleteTemplate() {
  const int index = templates_->currentIndex();
  if (index < 0 || !MayDesign()) return;
  if (ui::MessageBox(Q(kDesignerDeleteText), ui::kButtonsYesNo | ui::kIconQuestion) != ui::kAnswerYes) return;
  const std::string id = S(templates_->itemData(index).toString());
  std::string file_name;
  // Delete also hands back the file's name, which is needed for the second step. An error here
  // ends the method before the file is touched.
  if (const std::string message = controller_->Delete(id, file_name); !message.empty()) {
    ui::MessageBox(Q(message));
    return;
  }
  if (ui::MessageBox(Q(kDesignerDeleteFileText), ui::kButtonsYesNo | ui::kIconQuestion) == ui::kAnswerYes) {
    if (const std::string message = controller_->DeleteFile(file_name); !message.empty())
      ui::MessageBox(Q(message));
  }
  // The deleted template has nothing left to save.
  if (controller_->open().id == id) controller_->CloseTemplate();
  {
    // The item goes while the box is silent. An index of -1 stands for an empty list.
    const QSignalBlocker quiet(templates_);
    templates_->removeItem(index);
    templates_->setCurrentIndex(templates_->count() > 0 ? 0 : -1);
  }
  if (templates_->count() > 0) {
    // Called directly, since setting the index from code sends no activated signal. The deleted
    // template has been closed by now if it was the open one.
    OnTemplateChosen(0);
  } else {
    ShowSheet();
  }
}

// Acts on the button at the given position; a position without a branch does nothing.
void PrintTemplateDesignerWindow::OnFormatToolbar(int position) {
  const SheetArea selection = Selection();
  if (position == kPreviewButton) {
    PreviewTemplate();
  } else if (position == kSaveButton) {
    OnSave();
  } else if (position >= kLeftButton && position <= kLeftButton + 2) {
    // Makes the three buttons behave like a radio group: the one clicked ends up pressed even if
    // the click had released it.
    for (int button = kLeftButton; button <= kLeftButton + 2; ++button)
      format_bar_->SetChecked(button, button == position);
    const SheetAlignment alignments[] = {SheetAlignment::kLeft, SheetAlignment::kCentre,
                                         SheetAlignment::kRight};
    // The offset from the left button picks the alignment: position 17 minus 16 is 1, the centre.
    controller_->SetAlignment(selection, alignments[position - kLeftButton]);
    Edited();
  } else if (position >= kBoldButton && position <= kBoldButton + 2) {
    // Builds the whole set from the three buttons and not just from the one clicked. With bold and
    // underline pressed, the selection gets the sum of those two flags, and italic is dropped from
    // its cells.
    int attributes = 0;
    if (format_bar_->IsChecked(kBoldButton)) attributes += kSheetBold;
    if (format_bar_->IsChecked(kBoldButton + 1)) attributes += kSheetItalic;
    if (format_bar_->IsChecked(kBoldButton + 2)) attributes += kSheetUnderline;
    controller_->SetFontAttributes(selection, attributes);
    Edited();
  } else if (position == kTextColourButton || position == kBackColourButton) {
    PickColour(position == kBackColourButton);
  }
}

void PrintTemplateDesignerWindow::PickColour(bool background) {
  // Opening a picker counts as an edit.
  controller_->SetModified();
  const SheetArea selection = Selection();
  // The picker starts from white for a background and from black for text, whatever the cell has
  // now.
  const std::optional<QColor> colour = ui::ColorDialog(background ? Qt::white : Qt::black, this);
  if (!colour) return;
  const int number = int(ui::NumberFromColor(*colour));
  if (background)
    controller_->SetBackgroundColour(selection, number);
  else
    controller_->SetTextColour(selection, number);
  Edited();
}

// Merging and lines work on the selection, while splitting and adding start from the cursor's
// cell. Cases that break share the call of Edited at the end.
void PrintTemplateDesignerWindow::OnTableToolbar(int position) {
  const SheetArea selection = Selection();
  switch (position) {
    case kMergeButton:
      controller_->Merge(selection);
      break;
    case kSplitButton:
      controller_->Split(CursorRow(), CursorColumn());
      break;
    case kDeleteRowButton:
      // Returns instead of breaking, because DeleteRowsOrColumns calls Edited itself and a refused
      // deletion must not count as an edit.
      DeleteRowsOrColumns(true, false);
      return;
    case kDeleteColumnButton:
      DeleteRowsOrColumns(false, false);
      return;
    case kAddRowButton:
      controller_->InsertRows(CursorRow(), 1);
      break;
    case kAddColumnButton:
      controller_->InsertColumns(CursorColumn(), 1);
      break;
    case kAllLinesButton:
      controller_->AddLines(selection, 63);
      break;
    case kOuterLinesButton:
      controller_->AddLines(selection, kEdgeLeft | kEdgeTop | kEdgeRight | kEdgeBottom);
      break;
    case kClearLinesButton:
      controller_->RemoveAllLines(selection);
      break;
    case kLeftLineButton:
      controller_->AddLines(selection, kEdgeLeft);
      break;
    case kBottomLineButton:
      controller_->AddLines(selection, kEdgeBottom);
      break;
    case kRightLineButton:
      controller_->AddLines(selection, kEdgeRight);
      break;
    // A position without an action leaves before Edited, so the template is not marked modified.
    default:
      return;
  }
  Edited();
}

// The controller either deletes or returns a refusal, which converts to true and carries the text
// and title to show. It is also told whether the menu or the toolbar asked.
void PrintTemplateDesignerWindow::DeleteRowsOrColumns(bool rows, bool from_menu) {
  const SheetArea selection = Selection();
  const DesignerRefusal refusal =
      rows ? controller_->DeleteRows(selection, from_menu) : controller_->DeleteColumns(selection, from_menu);
  if (refusal) {
    ui::MessageBox(Q(refusal.text), ui::kButtonsOk, Q(refusal.title));
    return;
  }
  Edited();
}

// Despite its name it adds columns when menu_rows is false. The count is preset to 1 and the
// insertion is made at the cursor.
void PrintTemplateDesignerWindow::AddRows(bool menu_rows) {
  const std::optional<int> count =
      menu_rows ? ui::InputInteger(QStringLiteral("请输入要添加的行数"), QStringLiteral("添加行"), 1)
                : ui::InputInteger(QStringLiteral("请输入要添加的列数"), QStringLiteral("添加列"), 1);
  // Cancelling, zero and a negative count leave the sheet alone.
  if (!count || *count <= 0) return;
  if (menu_rows)
    controller_->InsertRows(CursorRow(), *count);
  else
    controller_->InsertColumns(CursorColumn(), *count);
  Edited();
}

// Sizes are whole tenths of a millimetre, so 7.5 mm is entered as 75. The value offered is that of
// the cursor's row or column, but the new one goes to the whole selection.
void PrintTemplateDesignerWindow::AskSize(bool rows) {
  const std::optional<int> size =
      rows ? ui::InputInteger(QStringLiteral("请输入新行高（单位0.1毫米）"), QStringLiteral("新行高"),
                              controller_->sheet().RowHeight(CursorRow()))
           : ui::InputInteger(QStringLiteral("请输入新列宽（单位0.1毫米）"), QStringLiteral("新列宽"),
                              controller_->sheet().ColumnWidth(CursorColumn()));
  if (!size) return;
  const bool changed = rows ? controller_->SetRowHeights(Selection(), *size)
                            : controller_->SetColumnWidths(Selection(), *size);
  // When the controller reports no change, the template is not marked modified.
  if (changed) Edited();
}

// Hands the controller the bytes of the picture file and not its path. The selection and the
// cursor's cell go along, and the controller decides from them where the picture lands.
void PrintTemplateDesignerWindow::InsertPicture() {
  const std::optional<QString> path = ui::OpenFileDialog(
      QStringLiteral("插入图片"),
      QStringLiteral("JPG文件(*.jpg)|*.jpg|GIF文件(*.gif)|*.gif|BMP文件(*.bmp)|*.bmp"), QString(), this);
  if (!path) return;
  QFile file(*path);
  // A file that cannot be opened ends the action before the sheet is touched.
  if (!file.open(QIODevice::ReadOnly)) return;
  const QByteArray bytes = file.readAll();
  controller_->InsertPicture(Selection(), CursorRow(), CursorColumn(), bytes.toStdString());
  Edited();
}

// The Delete key clears the selected cells; other keys pass without effect.
void PrintTemplateDesignerWindow::OnGridKeyReleased(int key) {
  if (key != Qt::Key_Delete) return;
  controller_->ClearSelection(Selection(), CursorRow(), CursorColumn());
  Edited();
}

// Makes the row type box, the chooser's tab and the format buttons show the state of the current
// cell. It changes nothing in the sheet. ShowSheet calls it after a redraw, and the grid's signal
// calls it when the cursor moves.
void PrintTemplateDesignerWindow::OnCellChanged() {
  const int row = CursorRow();
  const bool detail = row >= 1 && row == controller_->detail_row();
  {
    const QSignalBlocker quiet(row_type_);
    row_type_->setCurrentIndex(detail ? 1 : 0);
  }
  if (detail)
    field_tabs_->setCurrentIndex(int(DesignerFieldTab::kLines));
  else if (field_tabs_->currentIndex() == int(DesignerFieldTab::kLines))
    field_tabs_->setCurrentIndex(int(DesignerFieldTab::kHead));
  cell_menu_->setEnabled(row > 0);
  const SheetCell& cell = controller_->sheet().Cell(row, CursorColumn());
  format_bar_->SetChecked(kBoldButton, cell.font_attributes & kSheetBold);
  format_bar_->SetChecked(kBoldButton + 1, cell.font_attributes & kSheetItalic);
  format_bar_->SetChecked(kBoldButton + 2, cell.font_attributes & kSheetUnderline);
  const SheetAlignment alignments[] = {SheetAlignment::kLeft, SheetAlignment::kCentre,
                                       SheetAlignment::kRight};
  // Compares all three, so the buttons of the other alignments are released.
  for (int i = 0; i < 3; ++i) format_bar_->SetChecked(kLeftButton + i, cell.alignment == alignments[i]);
  const QSignalBlocker quiet(font_sizes_);
  // A size that is not in the list shows as the first item: a cell of size 23 shows 16. The cell
  // keeps its 23 until the operator picks a size.
  font_sizes_->setCurrentIndex(FindFontSizeItem(cell.font_size));
}

// Asks the controller to make the current row the detail row or a free row. A message in the
// result means it refused.
void PrintTemplateDesignerWindow::OnRowTypeChosen(int index) {
  const int row = CursorRow();
  if (row < 1) return;
  const DesignerRowTypeResult result = controller_->ChooseRowType(row, index == 1);
  if (!result.message.empty()) {
    {
      // The box has two items, so the one that was not picked is the earlier state.
      const QSignalBlocker quiet(row_type_);
      row_type_->setCurrentIndex(index == 1 ? 0 : 1);
    }
    ui::MessageBox(Q(result.message));
    // The controller names the column that stands in the way; it counts from 1, so one is taken
    // off for the grid.
    grid_->SetCurrentCell(row - 1, result.column - 1);
    return;
  }
  OnCellChanged();
}

// Runs when the chooser button changes state, both on opening and on closing. It places the frame,
// offers the tabs that suit the current row and then shows or hides the frame.
void PrintTemplateDesignerWindow::ToggleFieldChooser() {
  const bool open = chooser_button_->isChecked();
  // The frame opens below the button and moves left if it would stick out. With the button at 914,
  // a frame 330 wide and a window 1100 wide, 144 pixels are too many, so it opens at 770.
  chooser_->move(chooser_button_->x() - std::max(0, chooser_button_->x() + chooser_->width() - width()),
                 chooser_button_->geometry().bottom() + 1);
  const bool detail = CursorRow() >= 1 && CursorRow() == controller_->detail_row();
  // The detail row takes line fields, other rows take head and system fields. The current tab is
  // set after this, because Qt moves to another tab by itself when the current one is disabled.
  field_tabs_->setTabEnabled(int(DesignerFieldTab::kLines), detail);
  field_tabs_->setTabEnabled(int(DesignerFieldTab::kHead), !detail);
  field_tabs_->setTabEnabled(int(DesignerFieldTab::kSystem), !detail);
  field_tabs_->setCurrentIndex(int(detail ? DesignerFieldTab::kLines : DesignerFieldTab::kHead));
  chooser_->setVisible(open);
  if (open) chooser_->raise();
}

// Puts the catalogue field at the given index into the cursor's cell. The index has to come from
// the list that belongs to the tab, since it picks the vector to read.
void PrintTemplateDesignerWindow::InsertField(DesignerFieldTab tab, int item) {
  const int row = CursorRow();
  const std::vector<TemplateCatalogueField>& fields =
      tab == DesignerFieldTab::kHead    ? controller_->catalogue().head
      : tab == DesignerFieldTab::kLines ? controller_->catalogue().lines
                                        : controller_->catalogue().system;
  // Stops when there is no current row or the index lies outside the list; indexOfTopLevelItem
  // gives -1 for an item it does not know.
  if (row < 1 || item < 0 || item >= int(fields.size())) return;
  // The question comes first and No ends the insertion. After Yes the controller can still refuse.
  if (const std::string question = controller_->FieldQuestion(row, tab); !question.empty()) {
    if (ui::MessageBox(Q(question), ui::kButtonsYesNo | ui::kIconQuestion) != ui::kAnswerYes) return;
  }
  if (const std::string refusal = controller_->FieldRefusal(row, tab); !refusal.empty()) {
    ui::MessageBox(Q(refusal));
    return;
  }
  controller_->PlaceField(row, CursorColumn(), fields[std::size_t(item)]);
  ShowSheet();
  // The double click came from the open chooser, so switching the button closes it.
  if (!keep_open_->isChecked()) chooser_button_->toggle();
}

// --- page setup

std::vector<QPageSize> PrintTemplateDesignerWindow::PrinterPapers() const {
  const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
  if (printer.isNull()) return {};
  const QList<QPageSize> sizes = printer.supportedPageSizes();
  return {sizes.begin(), sizes.end()};
}

// Builds the paper box from the printer's papers and the program's own list. It runs on loading
// and after a custom paper is added. The box is left without a meaningful choice, so the caller
// has to select an item afterwards.
void PrintTemplateDesignerWindow::FillPaperList() {
  // Kept in the printer's order, because OnPaperChosen finds a size by its place. With no printer
  // the member stays empty even though the local list gets the standard names.
  printer_papers_ = PrinterPapers();
  std::vector<std::string> printer_papers;
  if (printer_papers_.empty()) printer_papers = DesignerStandardPapers();
  for (const QPageSize& size : printer_papers_) printer_papers.push_back(S(size.name()));
  custom_papers_ = ReadDesignerCustomPapers(Session().sys_ini_path());
  const QSignalBlocker quiet(papers_);
  papers_->clear();
  for (const DesignerPaperItem& item : DesignerPaperList(printer_papers, custom_papers_))
    papers_->addItem(Q(item.name), item.value);
}

// Fills the name and size boxes to suit the paper picked. The -1 entry empties them and shows the
// box for typing a new paper.
void PrintTemplateDesignerWindow::OnPaperChosen(int index) {
  if (papers_->itemData(index).toInt() == -1) {
    custom_name_->clear();
    custom_width_->clear();
    custom_height_->clear();
    custom_box_->show();
    return;
  }
  custom_box_->hide();
  // A printer's paper outside the standard names (999 + its place) and a paper of the program's own
  // list bring their size along: the page setup text carries it, and the print takes that size.
  const int place = papers_->itemData(index).toInt() - 999;
  // The value 1002 gives place 3, the entry at index 2. Standard numbers give a place below 1, and
  // papers of the program's own list lie beyond the printer's last one; both go on to the search
  // by name.
  if (place >= 1 && place <= int(printer_papers_.size())) {
    const QSizeF size = printer_papers_[std::size_t(place - 1)].size(QPageSize::Millimeter);
    custom_name_->setText(papers_->itemText(index));
    // Millimetres to centimetres: a paper 110 mm wide is written as 11.
    custom_width_->setText(QString::number(size.width() / 10.0));
    custom_height_->setText(QString::number(size.height() / 10.0));
    return;
  }
  for (const DesignerCustomPaper& paper : custom_papers_) {
    if (Q(paper.name) != papers_->itemText(index)) continue;
    custom_name_->setText(Q(paper.name));
    custom_width_->setText(Q(paper.width));
    custom_height_->setText(Q(paper.height));
  }
}

// Stores the typed paper and selects it. The name is trimmed first, as the store trims it as well,
// so the search at the end finds the stored entry. A refused paper leaves the box open with what
// was typed.
void PrintTemplateDesignerWindow::AddCustomPaper() {
  const QString name = custom_name_->text().trimmed();
  if (papers_->findText(name) >= 0 && ui::MessageBox(Q(kDesignerCustomPaperExistsText),
                                                     ui::kButtonsYesNo | ui::kIconQuestion) != ui::kAnswerYes)
    return;
  const DesignerCustomPaper paper{S(name), S(custom_width_->text()), S(custom_height_->text())};
  if (!StoreDesignerCustomPaper(Session().sys_ini_path(), paper)) {
    ui::MessageBox(Q(DesignerCustomPaperFailedText(paper.name)));
    return;
  }
  custom_box_->hide();
  FillPaperList();
  // The list was just rebuilt, so the paper is looked up again. OnPaperChosen does not run for
  // this, and the name and size boxes still hold what was typed.
  papers_->setCurrentIndex(papers_->findText(name));
}

// Copies the controller's page values into the controls. A paper number that is not in the list
// falls back to item 0. ReadPagePanel is the way back, so a new field needs a line in both.
void PrintTemplateDesignerWindow::ShowPagePanel() {
  const DesignerPagePanel& panel = controller_->panel();
  papers_->setCurrentIndex(std::max(0, papers_->findData(panel.paper)));
  custom_name_->setText(Q(panel.paper_name));
  custom_width_->setText(Q(panel.width));
  custom_height_->setText(Q(panel.height));
  // Qt does not let the checked button of an exclusive group be unchecked. Without switching that
  // off, an orientation of -1 could not clear a choice left by the template shown before.
  for (QRadioButton* button : {landscape_, portrait_}) button->setAutoExclusive(false);
  landscape_->setChecked(panel.orientation == 1);
  portrait_->setChecked(panel.orientation == 0);
  for (QRadioButton* button : {landscape_, portrait_}) button->setAutoExclusive(true);
  margin_top_->setText(Q(panel.margin_top));
  margin_bottom_->setText(Q(panel.margin_bottom));
  margin_left_->setText(Q(panel.margin_left));
  margin_right_->setText(Q(panel.margin_right));
}

// Writes the controls into the controller's own panel through the reference. It overwrites what is
// there, so values set in the controller have to be shown by ShowPagePanel first or they are lost.
void PrintTemplateDesignerWindow::ReadPagePanel() {
  DesignerPagePanel& panel = controller_->panel();
  panel.paper = papers_->currentIndex() < 0 ? 0 : papers_->currentData().toInt();
  panel.paper_name = S(custom_name_->text());
  panel.width = S(custom_width_->text());
  panel.height = S(custom_height_->text());
  // With neither button checked the value is -1, for which the page setup text leaves the
  // orientation out.
  panel.orientation = portrait_->isChecked() ? 0 : landscape_->isChecked() ? 1 : -1;
  panel.margin_top = S(margin_top_->text());
  panel.margin_bottom = S(margin_bottom_->text());
  panel.margin_left = S(margin_left_->text());
  panel.margin_right = S(margin_right_->text());
}

// Hides the panel and takes over its fields. No text is put together at this point; it serves the
// confirm button and the preview.
void PrintTemplateDesignerWindow::BuildPageSetupText() {
  page_panel_->hide();
  ReadPagePanel();
}

// Opens the system's page setup dialog with the panel's current values and brings the choice back
// to the panel. The panel is read and applied to the sheet first, because the dialog starts from
// the sheet's settings. Cancelling leaves the panel as it was.
void PrintTemplateDesignerWindow::OnPrintSetup() {
  ReadPagePanel();
  controller_->ApplyPanelToSheet();
  const SheetPrintSettings& current = controller_->sheet().settings();
  QPrinter printer;
  // The sheet counts tenths of a millimetre and the layout millimetres: 125 becomes 12.5.
  // QMarginsF takes left, top, right and bottom in that order.
  const QMarginsF margins(current.margin_left / 10.0, current.margin_top / 10.0, current.margin_right / 10.0,
                          current.margin_bottom / 10.0);
  printer.setPageLayout(QPageLayout(PrintPaperSize(current),
                                    current.orientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait,
                                    margins, QPageLayout::Millimeter));
  if (!ui::PageSetup(printer, this)) return;
  const QPageLayout layout = printer.pageLayout();
  SheetPrintSettings chosen;
  chosen.paper = PaperNumberOf(layout.pageSize());
  chosen.orientation = layout.orientation() == QPageLayout::Landscape ? 1 : 0;
  const QMarginsF picked = layout.margins(QPageLayout::Millimeter);
  // Back to tenths, rounded rather than cut, so that a margin of 12.7 mm held as 12.69999 still
  // gives 127.
  chosen.margin_top = int(std::lround(picked.top() * 10));
  chosen.margin_left = int(std::lround(picked.left() * 10));
  chosen.margin_bottom = int(std::lround(picked.bottom() * 10));
  chosen.margin_right = int(std::lround(picked.right() * 10));
  controller_->TakePrintSettings(chosen);
  // A size outside the standard papers has no number to stand for it, and the settings passed
  // above carry no width or height. The panel gets them here in centimetres, so 210 mm is written
  // as 21.
  if (chosen.paper == -1) {
    const QSizeF size = layout.pageSize().size(QPageSize::Millimeter);
    controller_->panel().width = S(QString::number(size.width() / 10.0));
    controller_->panel().height = S(QString::number(size.height() / 10.0));
  }
  ShowPagePanel();
}

// Takes the page from the panel before showing the sheet, so the preview has the page values on
// screen even if they are neither confirmed nor saved.
void PrintTemplateDesignerWindow::PreviewTemplate() {
  BuildPageSetupText();
  controller_->ApplyPanelToSheet();
  (void)PreviewPrintSheet(controller_->sheet(), this);
}

// Stretches the bars, the grid and the status bar to the window's width. The row of boxes below
// the toolbars keeps its fixed places from the constructor.
void PrintTemplateDesignerWindow::OnResize() {
  const int top = 112;
  const int status_height = 24;
  // The menu bar has no member of its own, so it is found by the object name BuildMenus gave it.
  if (auto* bar = Find<QMenuBar>(QStringLiteral("菜单栏"))) bar->setGeometry(0, 0, width(), 24);
  format_bar_->setGeometry(0, 26, width(), 28);
  table_bar_->setGeometry(0, 54, width(), 28);
  // The grid starts below the boxes, which end at 108, and leaves room for the status bar: a
  // window 720 high gives it 720 - 112 - 24 = 584.
  grid_->setGeometry(0, top, width(), height() - top - status_height);
  status_->setGeometry(0, height() - status_height, width(), status_height);
}

}  // namespace vz
