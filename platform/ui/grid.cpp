#include "platform/ui/grid.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QStyledItemDelegate>
#include <QValidator>

#include <algorithm>
#include <numeric>
#include <optional>
#include <vector>

#include "common/text.h"
#include "platform/ui/dialogs.h"

namespace vz::ui {

namespace {

constexpr int kDefaultColumnWidth = 80;
constexpr int kTextPadding = 3;
constexpr char kDateFormat[] = "yyyy-MM-dd";

// A number cell takes what a typed number is read as everywhere (WholeTypedNumber): full-width digits,
// signs, point and blanks as an input method in full-width mode types them, and no more decimals than
// the column shows. A letter is not taken at all. A thousands comma is taken as typed and never dropped
// ("1,5" is not 15): the cell then holds no number, which the window marks and its save refuses.
class TypedNumberValidator : public QValidator {
 public:
  TypedNumberValidator(int decimals, QObject* parent) : QValidator(parent), decimals_(decimals) {}

  State validate(QString& input, int& /*position*/) const override {
    QString ascii;
    for (const QChar c : input) {
      const char16_t u = c.unicode();
      if (u >= 0xFF10 && u <= 0xFF19) {
        ascii += QChar(u'0' + (u - 0xFF10));
      } else if (u == 0xFF0B || u == 0xFF0D || u == 0xFF0E || u == 0xFF0C) {
        ascii += QChar(u == 0xFF0B ? u'+' : u == 0xFF0D ? u'-' : u == 0xFF0E ? u'.' : u',');
      } else if (u == 0x3000 || u == u' ') {
        ascii += QChar(u' ');
      } else if ((u >= u'0' && u <= u'9') || u == u'+' || u == u'-' || u == u'.' || u == u',' || u == u'e' ||
                 u == u'E') {
        ascii += c;
      } else {
        return Invalid;
      }
    }
    if (decimals_ >= 0) {
      const qsizetype point = ascii.indexOf(u'.');
      if (point >= 0) {
        qsizetype end = point + 1;
        while (end < ascii.size() && ascii[end].isDigit()) ++end;
        if (end - point - 1 > decimals_) return Invalid;
      }
    }
    return Acceptable;
  }

 private:
  int decimals_;
};

// The number a number cell holds, read as a typed number is read; plain ASCII texts (what most cells
// hold) without leaving Qt.
std::optional<double> CellNumber(const QString& text) {
  bool number = false;
  const double value = text.toDouble(&number);
  if (number) return value;
  return WholeTypedNumber(text.toStdString());
}

bool HasEditor(CellType type) {
  return type == CellType::Text || type == CellType::Number || type == CellType::DropDown ||
         type == CellType::Date;
}

QImage PictureOf(const QByteArray& bytes) {
  QImage image;
  if (!bytes.isEmpty()) image.loadFromData(bytes);
  return image;
}

void DrawPicture(QPainter& painter, const QRect& rect, const QImage& picture) {
  if (picture.isNull() || rect.isEmpty()) return;
  QSize size = picture.size().scaled(rect.size(), Qt::KeepAspectRatio);
  QRect target(QPoint(0, 0), size);
  target.moveCenter(rect.center());
  painter.drawImage(target, picture);
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// The cells and their settings; the model, the delegate, the title header and printing read them here.

struct Grid::Data {
  struct Column {
    CellType type = CellType::Text;
    int decimals = -1;
    int max_length = 0;
    QStringList items;
    int width = kDefaultColumnWidth;
  };

  std::vector<std::vector<GridCell>> cells;
  std::vector<Column> columns;
  std::vector<int> heights;   // per row; -1 takes the default height
  std::vector<QString> keys;  // per row: SetRowKey
  int title_rows = 1;
  int default_height = 22;
  QColor odd;
  QColor even;
  std::vector<QRect> merges;
  QPoint title_cursor{0, 0};  // (column, row) while the cursor stands on a title row
  bool applying = false;      // widths are being applied, not dragged
  // Data cells changed since the view was last told, announced together once the event loop runs:
  // a list filled cell by cell tells its view once instead of once per cell.
  QRect changed;
  bool change_notice_due = false;
  QPageLayout layout{QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                     QPageLayout::Millimeter};
  bool print_grid_lines = true;

  int Rows() const { return int(cells.size()); }
  int Columns() const { return int(columns.size()); }
  int Titles() const { return std::min(title_rows, Rows()); }
  int Height(int row) const { return heights[row] >= 0 ? heights[row] : default_height; }

  CellType Type(int row, int column) const {
    CellType own = cells[row][column].type;
    if (own != CellType::Inherit) return own;
    return row < Titles() ? CellType::Text : columns[column].type;  // titles are captions
  }

  QString Display(int row, int column) const {
    const GridCell& cell = cells[row][column];
    switch (Type(row, column)) {
      case CellType::Check:
      case CellType::Picture:
        return QString();
      case CellType::Number: {
        const std::optional<double> value = CellNumber(cell.text);
        int decimals = columns[column].decimals;
        // Rounded half away from zero as amounts are stored: 1.005 shows 1.01, as its amount is stored,
        // not the 1.00 that formatting the binary value would give.
        return value && decimals >= 0 ? QString::number(RoundHalfAway(*value, decimals), 'f', decimals)
                                      : cell.text;
      }
      default:
        return cell.text;
    }
  }

  QColor Back(int row, int column) const {
    const GridCell& cell = cells[row][column];
    if (cell.back_color.isValid() || row < Titles()) return cell.back_color;
    return row % 2 ? odd : even;
  }

  QFont Font(const QFont& base, int row, int column) const {
    const GridCell& cell = cells[row][column];
    QFont font = base;
    if (cell.font_size > 0) font.setPointSize(cell.font_size);
    if (cell.font_flags & kFontBold) font.setBold(true);
    if (cell.font_flags & kFontItalic) font.setItalic(true);
    if (cell.font_flags & kFontUnderline) font.setUnderline(true);
    return font;
  }

  // The merged area that covers the cell, or -1.
  int AreaOf(int row, int column) const {
    for (int i = 0; i < int(merges.size()); ++i) {
      if (merges[i].contains(column, row)) return i;
    }
    return -1;
  }

  // Paints one cell the way the title rows and the printout show it. On paper the painter is scaled
  // to grid pixels, so fonts are sized in those pixels rather than in points of the printer.
  void Paint(QPainter& painter, const QRect& rect, int row, int column, const QFont& base,
             const QColor& default_back, bool on_paper) const {
    const GridCell& cell = cells[row][column];
    QColor back = Back(row, column);
    painter.fillRect(rect, back.isValid() ? back : default_back);
    if (!on_paper || print_grid_lines) {
      painter.setPen(QColor(0xd0, 0xd0, 0xd0));
      painter.drawLine(rect.topRight(), rect.bottomRight());
      painter.drawLine(rect.bottomLeft(), rect.bottomRight());
    }
    QRect inner = rect.adjusted(kTextPadding, 0, -kTextPadding, 0);
    painter.setPen(cell.text_color.isValid() ? cell.text_color : QColor(Qt::black));
    QFont font = Font(base, row, column);
    if (on_paper && font.pointSizeF() > 0) font.setPixelSize(qRound(font.pointSizeF() * 96 / 72));
    painter.setFont(font);
    switch (Type(row, column)) {
      case CellType::Check:
        painter.drawText(inner, Qt::AlignCenter,
                         cell.text == QLatin1String("1") ? QStringLiteral("√") : QString());
        break;
      case CellType::Picture:
        DrawPicture(painter, inner, PictureOf(cell.picture));
        break;
      default:
        painter.drawText(inner, int(cell.alignment) | Qt::TextWordWrap, Display(row, column));
    }
    PaintBorders(painter, rect, cell.borders);
  }

  static void PaintBorders(QPainter& painter, const QRect& rect, int borders) {
    if (!borders) return;
    painter.setPen(QPen(Qt::black, 1));
    if (borders & kBorderLeft) painter.drawLine(rect.topLeft(), rect.bottomLeft());
    if (borders & kBorderTop) painter.drawLine(rect.topLeft(), rect.topRight());
    if (borders & kBorderRight) painter.drawLine(rect.topRight(), rect.bottomRight());
    if (borders & kBorderBottom) painter.drawLine(rect.bottomLeft(), rect.bottomRight());
  }
};

// ---------------------------------------------------------------------------------------------------
// The data rows as a Qt model: view row v is grid row v + the number of title rows.

class Grid::Model : public QAbstractTableModel {
 public:
  explicit Model(Grid* grid) : QAbstractTableModel(grid), grid_(grid) {}

  using QAbstractTableModel::beginInsertColumns;
  using QAbstractTableModel::beginInsertRows;
  using QAbstractTableModel::beginMoveColumns;
  using QAbstractTableModel::beginMoveRows;
  using QAbstractTableModel::beginRemoveColumns;
  using QAbstractTableModel::beginRemoveRows;
  using QAbstractTableModel::beginResetModel;
  using QAbstractTableModel::endInsertColumns;
  using QAbstractTableModel::endInsertRows;
  using QAbstractTableModel::endMoveColumns;
  using QAbstractTableModel::endMoveRows;
  using QAbstractTableModel::endRemoveColumns;
  using QAbstractTableModel::endRemoveRows;
  using QAbstractTableModel::endResetModel;

  int rowCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : Data().Rows() - Data().Titles();
  }
  int columnCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : Data().Columns();
  }

  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid()) return QVariant();
    const Grid::Data& data = Data();
    int row = index.row() + data.Titles();
    int column = index.column();
    const GridCell& cell = data.cells[row][column];
    switch (role) {
      case Qt::DisplayRole:
        return data.Display(row, column);
      case Qt::EditRole:
        return cell.text;
      case Qt::TextAlignmentRole:
        return int(cell.alignment);
      case Qt::ForegroundRole:
        return cell.text_color.isValid() ? QVariant(cell.text_color) : QVariant();
      case Qt::BackgroundRole: {
        QColor back = data.Back(row, column);
        return back.isValid() ? QVariant(back) : QVariant();
      }
      case Qt::FontRole:
        return cell.font_flags || cell.font_size ? QVariant(data.Font(grid_->font(), row, column))
                                                 : QVariant();
      default:
        return QVariant();
    }
  }

  Qt::ItemFlags flags(const QModelIndex& index) const override {
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (!index.isValid()) return flags;
    int row = index.row() + Data().Titles();
    if (!Data().cells[row][index.column()].read_only && HasEditor(Data().Type(row, index.column()))) {
      flags |= Qt::ItemIsEditable;
    }
    return flags;
  }

  bool setData(const QModelIndex& index, const QVariant& value, int role) override {
    if (!index.isValid() || role != Qt::EditRole) return false;
    int row = index.row() + Data().Titles();
    GridCell& cell = grid_->data_->cells[row][index.column()];
    QString text = value.toString();
    if (cell.read_only || cell.text == text) return false;
    cell.text = text;
    emit dataChanged(index, index);
    emit grid_->CellEdited(row, index.column());
    return true;
  }

  void Changed(int first_view_row, int last_view_row, int first_column, int last_column) {
    emit dataChanged(index(first_view_row, first_column), index(last_view_row, last_column));
  }

 private:
  const Grid::Data& Data() const { return *grid_->data_; }
  Grid* grid_;
};

// ---------------------------------------------------------------------------------------------------
// Editors and the look of the typed cells.

class Grid::Delegate : public QStyledItemDelegate {
 public:
  explicit Delegate(Grid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override {
    auto [row, column] = Cell(index);
    const Grid::Data& data = *grid_->data_;
    switch (data.Type(row, column)) {
      case CellType::Number: {
        auto* edit = new QLineEdit(parent);
        edit->setValidator(new TypedNumberValidator(data.columns[column].decimals, edit));
        if (data.columns[column].max_length > 0) edit->setMaxLength(data.columns[column].max_length);
        return edit;
      }
      case CellType::DropDown: {
        auto* box = new QComboBox(parent);
        box->addItems(data.columns[column].items);
        return box;
      }
      case CellType::Date: {
        auto* box = new QDateEdit(parent);
        box->setDisplayFormat(QLatin1String(kDateFormat));
        box->setMinimumDate(QDate(100, 1, 1));
        box->setCalendarPopup(true);
        return box;
      }
      default: {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        auto* edit = qobject_cast<QLineEdit*>(editor);
        if (edit && data.columns[column].max_length > 0) edit->setMaxLength(data.columns[column].max_length);
        return editor;
      }
    }
  }

  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    QString text = index.data(Qt::EditRole).toString();
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
      box->setCurrentIndex(box->findText(text));
    } else if (auto* date = qobject_cast<QDateEdit*>(editor)) {
      QDate value = QDate::fromString(text.left(10), QLatin1String(kDateFormat));
      date->setDate(value.isValid() ? value : QDate::currentDate());
    } else if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
      edit->setText(text);
    } else {
      QStyledItemDelegate::setEditorData(editor, index);
    }
  }

  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
      if (box->currentIndex() >= 0) model->setData(index, box->currentText());
    } else if (auto* date = qobject_cast<QDateEdit*>(editor)) {
      model->setData(index, date->date().toString(QLatin1String(kDateFormat)));
    } else if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
      model->setData(index, edit->text());
    } else {
      QStyledItemDelegate::setModelData(editor, model, index);
    }
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyledItemDelegate::paint(painter, option, index);
    auto [row, column] = Cell(index);
    const Grid::Data& data = *grid_->data_;
    const GridCell& cell = data.cells[row][column];
    switch (data.Type(row, column)) {
      case CellType::Check: {
        QStyleOptionButton box;
        box.rect = grid_->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &box, grid_);
        box.rect.moveCenter(option.rect.center());
        box.state =
            (cell.text == QLatin1String("1") ? QStyle::State_On : QStyle::State_Off) | QStyle::State_Enabled;
        if (cell.read_only) box.state &= ~QStyle::State_Enabled;
        grid_->style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, grid_);
        break;
      }
      case CellType::Button: {
        QStyleOptionButton button;
        button.rect = option.rect.adjusted(1, 1, -1, -1);
        button.text = cell.text;
        button.state = QStyle::State_Enabled | QStyle::State_Raised;
        grid_->style()->drawControl(QStyle::CE_PushButton, &button, painter, grid_);
        break;
      }
      case CellType::Picture:
        DrawPicture(*painter, option.rect.adjusted(1, 1, -1, -1), PictureOf(cell.picture));
        break;
      default:
        break;
    }
    painter->save();
    Grid::Data::PaintBorders(*painter, option.rect.adjusted(0, 0, -1, -1), cell.borders);
    painter->restore();
  }

  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override {
    auto [row, column] = Cell(index);
    CellType type = grid_->data_->Type(row, column);
    auto* mouse = event->type() == QEvent::MouseButtonRelease ? static_cast<QMouseEvent*>(event) : nullptr;
    bool left_release = mouse && mouse->button() == Qt::LeftButton;
    if (type == CellType::Check) {
      auto* key = event->type() == QEvent::KeyPress ? static_cast<QKeyEvent*>(event) : nullptr;
      if (left_release || (key && key->key() == Qt::Key_Space)) {
        if (grid_->IsReadOnly(row, column)) return true;
        grid_->SetChecked(row, column, !grid_->IsChecked(row, column));
        emit grid_->CellEdited(row, column);
        return true;
      }
    } else if (type == CellType::Button && left_release) {
      emit grid_->CellButtonClicked(row, column);
      return true;
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
  }

 private:
  std::pair<int, int> Cell(const QModelIndex& index) const {
    return {index.row() + grid_->data_->Titles(), index.column()};
  }

  Grid* grid_;
};

// ---------------------------------------------------------------------------------------------------
// The title rows, drawn as the horizontal header so that they stay in view while the rows scroll.

class Grid::TitleHeader : public QHeaderView {
 public:
  explicit TitleHeader(Grid* grid) : QHeaderView(Qt::Horizontal, grid), grid_(grid) {
    setSectionsClickable(false);
    setHighlightSections(false);
    setMinimumSectionSize(0);
    setDefaultSectionSize(kDefaultColumnWidth);
  }

  QSize sizeHint() const override {
    QSize size = QHeaderView::sizeHint();
    size.setHeight(grid_->TitleHeight());
    return size;
  }

 protected:
  void paintSection(QPainter* painter, const QRect& rect, int column) const override {
    const Grid::Data& data = *grid_->data_;
    if (column < 0 || column >= data.Columns()) return;
    int y = rect.top();
    for (int row = 0; row < data.Titles(); ++row) {
      int height = data.Height(row);
      if (height <= 0) continue;
      QRect cell(rect.left(), y, rect.width(), height);
      painter->save();
      data.Paint(*painter, cell, row, column, grid_->font(), palette().color(QPalette::Button), false);
      painter->setPen(palette().color(QPalette::Mid));
      painter->drawLine(cell.topRight(), cell.bottomRight());
      painter->drawLine(cell.bottomLeft(), cell.bottomRight());
      painter->restore();
      y += height;
    }
  }

  void mousePressEvent(QMouseEvent* event) override {
    press_ = event->position().toPoint();
    on_handle_ = cursor().shape() == Qt::SplitHCursor;
    QHeaderView::mousePressEvent(event);
  }

  void mouseReleaseEvent(QMouseEvent* event) override {
    QHeaderView::mouseReleaseEvent(event);
    QPoint point = event->position().toPoint();
    if (event->button() != Qt::LeftButton || on_handle_ || (point - press_).manhattanLength() > 3) return;
    auto [row, column] = TitleCell(point);
    if (row >= 0 && column >= 0) emit grid_->CellClicked(row, column);
  }

  void mouseDoubleClickEvent(QMouseEvent* event) override {
    QHeaderView::mouseDoubleClickEvent(event);
    auto [row, column] = TitleCell(event->position().toPoint());
    if (row >= 0 && column >= 0) emit grid_->CellDoubleClicked(row, column);
  }

 private:
  std::pair<int, int> TitleCell(const QPoint& point) const {
    int column = logicalIndexAt(point.x());
    const Grid::Data& data = *grid_->data_;
    int y = 0;
    for (int row = 0; row < data.Titles(); ++row) {
      y += data.Height(row);
      if (point.y() < y) return {row, column};
    }
    return {-1, -1};
  }

  Grid* grid_;
  QPoint press_;
  bool on_handle_ = false;
};

// ---------------------------------------------------------------------------------------------------

Grid::Grid(QWidget* parent)
    : QTableView(parent),
      data_(std::make_unique<Data>()),
      model_(new Model(this)),
      titles_(new TitleHeader(this)) {
  setHorizontalHeader(titles_);
  setModel(model_);
  setItemDelegate(new Delegate(this));
  verticalHeader()->hide();
  verticalHeader()->setMinimumSectionSize(1);
  verticalHeader()->setDefaultSectionSize(data_->default_height);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                  QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);

  connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
    emit CellClicked(index.row() + EffectiveTitleRows(), index.column());
  });
  connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
    emit CellDoubleClicked(index.row() + EffectiveTitleRows(), index.column());
  });
  connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current, const QModelIndex& previous) {
            int titles = EffectiveTitleRows();
            QPoint before =
                previous.isValid() ? QPoint(previous.column(), previous.row() + titles) : data_->title_cursor;
            QPoint now =
                current.isValid() ? QPoint(current.column(), current.row() + titles) : data_->title_cursor;
            if (now != before) emit CurrentCellChanged(now.y(), now.x(), before.y(), before.x());
          });
  connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { emit SelectionChanged(); });
  connect(titles_, &QHeaderView::sectionResized, this, [this](int column, int, int size) {
    if (!data_->applying && column >= 0 && column < ColumnCount()) data_->columns[column].width = size;
  });
  UpdateTitles();
}

Grid::~Grid() = default;

// --- shape

int Grid::RowCount() const {
  return data_->Rows();
}
int Grid::ColumnCount() const {
  return data_->Columns();
}
int Grid::TitleRows() const {
  return data_->title_rows;
}
int Grid::EffectiveTitleRows() const {
  return data_->Titles();
}
int Grid::ViewRow(int row) const {
  return row - data_->Titles();
}

bool Grid::Contains(int row, int column) const {
  return row >= 0 && row < RowCount() && column >= 0 && column < ColumnCount();
}

int Grid::TitleHeight() const {
  int height = 0;
  for (int row = 0; row < data_->Titles(); ++row) height += data_->Height(row);
  return height;
}

void Grid::SetTitleRows(int rows) {
  data_->title_rows = std::max(rows, 0);
  Rebuild();
}

void Grid::SetRowCount(int rows) {
  rows = std::max(rows, 0);
  int old = RowCount();
  if (rows == old) return;
  bool titles_change = std::min(data_->title_rows, rows) != data_->Titles();
  if (titles_change) {
    data_->cells.resize(rows, std::vector<GridCell>(ColumnCount()));
    data_->heights.resize(rows, -1);
    data_->keys.resize(rows);
  } else if (rows > old) {
    model_->beginInsertRows(QModelIndex(), ViewRow(old), ViewRow(rows - 1));
    data_->cells.resize(rows, std::vector<GridCell>(ColumnCount()));
    data_->heights.resize(rows, -1);
    data_->keys.resize(rows);
    model_->endInsertRows();
  } else {
    model_->beginRemoveRows(QModelIndex(), ViewRow(rows), ViewRow(old - 1));
    data_->cells.resize(rows);
    data_->heights.resize(rows);
    data_->keys.resize(rows);
    model_->endRemoveRows();
  }
  auto outside = [rows](const QRect& area) { return area.bottom() >= rows; };
  data_->merges.erase(std::remove_if(data_->merges.begin(), data_->merges.end(), outside),
                      data_->merges.end());
  if (titles_change) {
    Rebuild();
  } else {
    ApplySpans();
  }
}

void Grid::SetColumnCount(int columns) {
  columns = std::max(columns, 0);
  int old = ColumnCount();
  if (columns == old) return;
  if (columns > old) {
    model_->beginInsertColumns(QModelIndex(), old, columns - 1);
  } else {
    model_->beginRemoveColumns(QModelIndex(), columns, old - 1);
  }
  data_->columns.resize(columns);
  for (auto& row : data_->cells) row.resize(columns);
  if (columns > old) {
    model_->endInsertColumns();
  } else {
    model_->endRemoveColumns();
  }
  auto outside = [columns](const QRect& area) { return area.right() >= columns; };
  data_->merges.erase(std::remove_if(data_->merges.begin(), data_->merges.end(), outside),
                      data_->merges.end());
  ApplyColumnWidths();
  ApplySpans();
  UpdateTitles();
}

void Grid::InsertRow(int row) {
  row = std::clamp(row, 0, RowCount());
  bool in_view = row >= data_->title_rows && RowCount() >= data_->title_rows;
  if (in_view) model_->beginInsertRows(QModelIndex(), ViewRow(row), ViewRow(row));
  data_->cells.insert(data_->cells.begin() + row, std::vector<GridCell>(ColumnCount()));
  data_->heights.insert(data_->heights.begin() + row, -1);
  data_->keys.insert(data_->keys.begin() + row, QString());
  ShiftMerges(true, row, 1);
  if (!in_view) {
    Rebuild();
    return;
  }
  model_->endInsertRows();
  ApplySpans();
}

void Grid::RemoveRow(int row) {
  if (row < 0 || row >= RowCount()) return;
  bool in_view = row >= data_->title_rows && RowCount() > data_->title_rows;
  if (in_view) model_->beginRemoveRows(QModelIndex(), ViewRow(row), ViewRow(row));
  data_->cells.erase(data_->cells.begin() + row);
  data_->heights.erase(data_->heights.begin() + row);
  data_->keys.erase(data_->keys.begin() + row);
  ShiftMerges(true, row, -1);
  if (!in_view) {
    Rebuild();
    return;
  }
  model_->endRemoveRows();
  ApplySpans();
}

void Grid::MoveRow(int from, int to) {
  if (from == to || from < 0 || to < 0 || from >= RowCount() || to >= RowCount()) return;
  int titles = EffectiveTitleRows();
  bool in_view = from >= titles && to >= titles;
  if (in_view) {
    int destination = to > from ? to + 1 : to;
    model_->beginMoveRows(QModelIndex(), ViewRow(from), ViewRow(from), QModelIndex(), ViewRow(destination));
  }
  auto move = [from, to](auto& list) {
    auto item = std::move(list[from]);
    list.erase(list.begin() + from);
    list.insert(list.begin() + to, std::move(item));
  };
  move(data_->cells);
  move(data_->heights);
  move(data_->keys);
  if (in_view) {
    model_->endMoveRows();
    ApplyRowHeights();
  } else {
    Rebuild();
  }
}

void Grid::InsertColumn(int column, const QString& title) {
  column = std::clamp(column, 0, ColumnCount());
  model_->beginInsertColumns(QModelIndex(), column, column);
  data_->columns.insert(data_->columns.begin() + column, Data::Column());
  for (auto& row : data_->cells) row.insert(row.begin() + column, GridCell());
  model_->endInsertColumns();
  if (EffectiveTitleRows() > 0) data_->cells[0][column].text = title;
  ShiftMerges(false, column, 1);
  ApplyColumnWidths();
  ApplySpans();
  UpdateTitles();
}

void Grid::RemoveColumn(int column) {
  if (column < 0 || column >= ColumnCount()) return;
  model_->beginRemoveColumns(QModelIndex(), column, column);
  data_->columns.erase(data_->columns.begin() + column);
  for (auto& row : data_->cells) row.erase(row.begin() + column);
  model_->endRemoveColumns();
  ShiftMerges(false, column, -1);
  ApplyColumnWidths();
  ApplySpans();
  UpdateTitles();
}

void Grid::MoveColumn(int from, int to) {
  if (from == to || from < 0 || to < 0 || from >= ColumnCount() || to >= ColumnCount()) return;
  model_->beginMoveColumns(QModelIndex(), from, from, QModelIndex(), to > from ? to + 1 : to);
  auto move = [from, to](auto& list) {
    auto item = std::move(list[from]);
    list.erase(list.begin() + from);
    list.insert(list.begin() + to, std::move(item));
  };
  move(data_->columns);
  for (auto& row : data_->cells) move(row);
  model_->endMoveColumns();
  ApplyColumnWidths();
  UpdateTitles();
}

// Keeps merged areas on their cells when a row or column is inserted (delta 1) or removed (delta -1):
// areas after the place move, areas across it grow or shrink, areas shrunk to one cell end.
void Grid::ShiftMerges(bool rows, int at, int delta) {
  std::vector<QRect> kept;
  for (QRect area : data_->merges) {
    int first = rows ? area.top() : area.left();
    int last = rows ? area.bottom() : area.right();
    if (delta > 0) {
      if (first >= at) {
        first += 1;
        last += 1;
      } else if (last >= at) {
        last += 1;
      }
    } else {
      if (first > at) {
        first -= 1;
        last -= 1;
      } else if (last >= at) {
        last -= 1;
      }
    }
    if (last < first) continue;
    if (rows) {
      area.setTop(first);
      area.setBottom(last);
    } else {
      area.setLeft(first);
      area.setRight(last);
    }
    if (area.width() * area.height() > 1) kept.push_back(area);
  }
  data_->merges = kept;
}

void Grid::Rebuild() {
  model_->beginResetModel();
  model_->endResetModel();
  ApplyColumnWidths();
  ApplyRowHeights();
  ApplySpans();
  UpdateTitles();
}

void Grid::ApplyColumnWidths() {
  data_->applying = true;
  for (int column = 0; column < ColumnCount(); ++column) {
    int width = data_->columns[column].width;
    setColumnHidden(column, width <= 0);
    if (width > 0) setColumnWidth(column, width);
  }
  data_->applying = false;
}

void Grid::ApplyRowHeights() {
  for (int row = EffectiveTitleRows(); row < RowCount(); ++row) {
    int height = data_->Height(row);
    setRowHidden(ViewRow(row), height <= 0);
    if (height > 0 && height != rowHeight(ViewRow(row))) setRowHeight(ViewRow(row), height);
  }
}

void Grid::ApplySpans() {
  clearSpans();
  int titles = EffectiveTitleRows();
  for (const QRect& area : data_->merges) {
    if (area.top() >= titles) setSpan(ViewRow(area.top()), area.left(), area.height(), area.width());
  }
}

void Grid::UpdateTitles() {
  titles_->setVisible(EffectiveTitleRows() > 0 && TitleHeight() > 0);
  updateGeometries();
  titles_->viewport()->update();
}

// --- cells

QString Grid::Text(int row, int column) const {
  return Contains(row, column) ? data_->cells[row][column].text : QString();
}

void Grid::SetText(int row, int column, const QString& text) {
  if (!Contains(row, column)) return;
  data_->cells[row][column].text = text;
  CellsChanged(QRect(column, row, 1, 1));
}

bool Grid::IsChecked(int row, int column) const {
  return Text(row, column) == QLatin1String("1");
}

void Grid::SetChecked(int row, int column, bool checked) {
  SetText(row, column, checked ? QStringLiteral("1") : QStringLiteral("0"));
}

GridCell Grid::Cell(int row, int column) const {
  return Contains(row, column) ? data_->cells[row][column] : GridCell();
}

void Grid::SetCell(int row, int column, const GridCell& cell) {
  if (!Contains(row, column)) return;
  data_->cells[row][column] = cell;
  CellsChanged(QRect(column, row, 1, 1));
}

CellType Grid::TypeAt(int row, int column) const {
  return Contains(row, column) ? data_->Type(row, column) : CellType::Text;
}

template <class F>
void Grid::ForEachCell(const QRect& range, F change) {
  QRect cells = range.intersected(All());
  if (cells.isEmpty()) return;
  for (int row = cells.top(); row <= cells.bottom(); ++row) {
    for (int column = cells.left(); column <= cells.right(); ++column) change(data_->cells[row][column]);
  }
  CellsChanged(cells);
}

void Grid::CellsChanged(const QRect& range) {
  int titles = EffectiveTitleRows();
  if (range.top() < titles) titles_->viewport()->update();
  if (range.bottom() < titles) return;
  data_->changed |= QRect(QPoint(range.left(), std::max(range.top(), titles)), range.bottomRight());
  if (data_->change_notice_due) return;
  data_->change_notice_due = true;
  QMetaObject::invokeMethod(this, &Grid::AnnounceChangedCells, Qt::QueuedConnection);
}

void Grid::AnnounceChangedCells() {
  const QRect range = data_->changed.intersected(All());
  data_->changed = QRect();
  data_->change_notice_due = false;
  const int titles = EffectiveTitleRows();
  if (range.isEmpty() || range.bottom() < titles) return;
  model_->Changed(ViewRow(std::max(range.top(), titles)), ViewRow(range.bottom()), range.left(),
                  range.right());
}

void Grid::SetCellType(const QRect& range, CellType type) {
  ForEachCell(range, [type](GridCell& cell) { cell.type = type; });
}

void Grid::SetAlignment(const QRect& range, Qt::Alignment alignment) {
  if (!(alignment & Qt::AlignVertical_Mask)) alignment |= Qt::AlignVCenter;
  ForEachCell(range, [alignment](GridCell& cell) { cell.alignment = alignment; });
}

void Grid::SetTextColor(const QRect& range, const QColor& color) {
  ForEachCell(range, [&color](GridCell& cell) { cell.text_color = color; });
}

void Grid::SetBackColor(const QRect& range, const QColor& color) {
  ForEachCell(range, [&color](GridCell& cell) { cell.back_color = color; });
}

void Grid::SetReadOnly(const QRect& range, bool read_only) {
  ForEachCell(range, [read_only](GridCell& cell) { cell.read_only = read_only; });
}

bool Grid::IsReadOnly(int row, int column) const {
  return Contains(row, column) && data_->cells[row][column].read_only;
}

void Grid::SetFontFlags(const QRect& range, int flags) {
  ForEachCell(range, [flags](GridCell& cell) { cell.font_flags = flags; });
}

void Grid::SetFontSize(const QRect& range, int points) {
  ForEachCell(range, [points](GridCell& cell) { cell.font_size = std::max(points, 0); });
}

void Grid::AddBorders(const QRect& range, int borders) {
  ForEachCell(range, [borders](GridCell& cell) { cell.borders |= borders; });
}

void Grid::RemoveBorders(const QRect& range, int borders) {
  ForEachCell(range, [borders](GridCell& cell) { cell.borders &= ~borders; });
}

void Grid::SetPicture(int row, int column, const QByteArray& picture) {
  ForEachCell(QRect(column, row, 1, 1), [&picture](GridCell& cell) { cell.picture = picture; });
}

void Grid::ClearRange(const QRect& range) {
  ForEachCell(range, [](GridCell& cell) { cell.text.clear(); });
}

int Grid::FontHeight(int row, int column) const {
  QFont cell_font = Contains(row, column) ? data_->Font(font(), row, column) : font();
  return QFontMetrics(cell_font).height();
}

// --- columns and rows

void Grid::SetColumnWidth(int column, int width) {
  if (column < 0 || column >= ColumnCount()) return;
  data_->columns[column].width = std::max(width, 0);
  ApplyColumnWidths();
}

int Grid::ColumnWidth(int column) const {
  return column >= 0 && column < ColumnCount() ? data_->columns[column].width : 0;
}

void Grid::SetColumnType(int column, CellType type) {
  if (column < 0 || column >= ColumnCount()) return;
  data_->columns[column].type = type == CellType::Inherit ? CellType::Text : type;
  CellsChanged(QRect(column, 0, 1, RowCount()));
}

CellType Grid::ColumnType(int column) const {
  return column >= 0 && column < ColumnCount() ? data_->columns[column].type : CellType::Text;
}

void Grid::SetColumnDecimals(int column, int decimals) {
  if (column < 0 || column >= ColumnCount()) return;
  data_->columns[column].decimals = decimals;
  CellsChanged(QRect(column, 0, 1, RowCount()));
}

void Grid::SetColumnItems(int column, const QStringList& items) {
  if (column >= 0 && column < ColumnCount()) data_->columns[column].items = items;
}

QStringList Grid::ColumnItems(int column) const {
  return column >= 0 && column < ColumnCount() ? data_->columns[column].items : QStringList();
}

void Grid::SetColumnMaxLength(int column, int length) {
  if (column >= 0 && column < ColumnCount()) data_->columns[column].max_length = std::max(length, 0);
}

int Grid::ColumnMaxLength(int column) const {
  return column >= 0 && column < ColumnCount() ? data_->columns[column].max_length : 0;
}

void Grid::SetDefaultRowHeight(int height) {
  data_->default_height = std::max(height, 1);
  verticalHeader()->setDefaultSectionSize(data_->default_height);
  ApplyRowHeights();
  UpdateTitles();
}

int Grid::DefaultRowHeight() const {
  return data_->default_height;
}

void Grid::SetRowHeight(int row, int height) {
  if (row < 0 || row >= RowCount()) return;
  data_->heights[row] = std::max(height, 0);
  if (row < EffectiveTitleRows()) {
    UpdateTitles();
    return;
  }
  setRowHidden(ViewRow(row), height <= 0);
  if (height > 0) setRowHeight(ViewRow(row), height);
}

int Grid::RowHeight(int row) const {
  return row >= 0 && row < RowCount() ? data_->Height(row) : 0;
}

void Grid::SetRowKey(int row, const QString& key) {
  if (row >= 0 && row < RowCount()) data_->keys[row] = key;
}

QString Grid::RowKey(int row) const {
  return row >= 0 && row < RowCount() ? data_->keys[row] : QString();
}

void Grid::SetAlternateColors(const QColor& odd, const QColor& even) {
  data_->odd = odd;
  data_->even = even;
  viewport()->update();
}

// --- merged areas

void Grid::Merge(const QRect& range) {
  QRect area = range.intersected(All());
  if (area.isEmpty()) return;
  auto overlaps = [&area](const QRect& other) { return other.intersects(area); };
  data_->merges.erase(std::remove_if(data_->merges.begin(), data_->merges.end(), overlaps),
                      data_->merges.end());
  if (area.width() * area.height() > 1) data_->merges.push_back(area);
  ApplySpans();
  CellsChanged(area);
}

void Grid::Split(int row, int column) {
  int area = data_->AreaOf(row, column);
  if (area < 0) return;
  QRect cells = data_->merges[area];
  data_->merges.erase(data_->merges.begin() + area);
  ApplySpans();
  CellsChanged(cells);
}

QRect Grid::MergedArea(int row, int column) const {
  int area = data_->AreaOf(row, column);
  return area >= 0 ? data_->merges[area] : QRect(column, row, 1, 1);
}

// --- cursor and selection

int Grid::CurrentRow() const {
  QModelIndex index = currentIndex();
  return index.isValid() ? index.row() + EffectiveTitleRows() : data_->title_cursor.y();
}

int Grid::CurrentColumn() const {
  QModelIndex index = currentIndex();
  return index.isValid() ? index.column() : data_->title_cursor.x();
}

void Grid::SetCurrentCell(int row, int column) {
  if (!Contains(row, column)) return;
  if (row >= EffectiveTitleRows()) {
    setCurrentIndex(model_->index(ViewRow(row), column));
    return;
  }
  int previous_row = CurrentRow();
  int previous_column = CurrentColumn();
  data_->title_cursor = QPoint(column, row);
  {
    QSignalBlocker quiet(selectionModel());
    selectionModel()->clear();
  }
  viewport()->update();
  if (previous_row != row || previous_column != column) {
    emit CurrentCellChanged(row, column, previous_row, previous_column);
  }
}

QRect Grid::SelectedRange() const {
  QRect range;
  int titles = EffectiveTitleRows();
  for (const QItemSelectionRange& part : selectionModel()->selection()) {
    range |= QRect(QPoint(part.left(), part.top() + titles), QPoint(part.right(), part.bottom() + titles));
  }
  return range.isValid() ? range : QRect(CurrentColumn(), CurrentRow(), 1, 1);
}

QList<int> Grid::SelectedRows() const {
  QList<int> rows;
  int titles = EffectiveTitleRows();
  for (const QModelIndex& index : selectionModel()->selectedIndexes()) rows << index.row() + titles;
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  return rows;
}

// --- sorting

void Grid::SortRows(int column, bool ascending, int first_row, int last_row, const Less& less) {
  if (column < 0 || column >= ColumnCount()) return;
  int first = first_row < 0 ? EffectiveTitleRows() : first_row;
  int last = last_row < 0 ? RowCount() - 1 : std::min(last_row, RowCount() - 1);
  if (first > last) return;
  Less compare = less;
  if (!compare) {
    if (data_->columns[column].type == CellType::Number) {
      compare = [](const QString& a, const QString& b) {
        return CellNumber(a).value_or(0) < CellNumber(b).value_or(0);
      };
    } else {
      compare = [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
      };
    }
  }
  std::vector<int> order(last - first + 1);
  std::iota(order.begin(), order.end(), first);
  auto key = [this, column](int row) -> const QString& { return data_->cells[row][column].text; };
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    return ascending ? compare(key(a), key(b)) : compare(key(b), key(a));
  });
  std::vector<std::vector<GridCell>> cells;
  std::vector<int> heights;
  std::vector<QString> keys;
  for (int row : order) {
    cells.push_back(std::move(data_->cells[row]));
    heights.push_back(data_->heights[row]);
    keys.push_back(data_->keys[row]);
  }
  for (int i = 0; i < int(order.size()); ++i) {
    data_->cells[first + i] = std::move(cells[i]);
    data_->heights[first + i] = heights[i];
    data_->keys[first + i] = keys[i];
  }
  CellsChanged(CellRange(first, 0, last, ColumnCount() - 1));
  ApplyRowHeights();
}

// --- editing

QWidget* Grid::StartEdit(int row, int column) {
  if (!Contains(row, column) || row < EffectiveTitleRows()) return nullptr;
  QModelIndex index = model_->index(ViewRow(row), column);
  if (!(model_->flags(index) & Qt::ItemIsEditable)) return nullptr;
  setCurrentIndex(index);
  edit(index);
  return indexWidget(index);
}

void Grid::CommitEdit() {
  QWidget* editor = indexWidget(currentIndex());
  if (!editor) return;
  commitData(editor);
  closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void Grid::keyPressEvent(QKeyEvent* event) {
  emit KeyPressed(event->key());
  // A typed character opens the current cell's editor at once and goes into it. Qt's own typing
  // trigger does nothing while the editor of a click on the current cell waits out the double-click
  // interval: the keys went to the keyboard search, which could move the cursor to another row, whose
  // cell the late editor then opened. The double-click trigger is the one that cancels the wait.
  const QModelIndex index = currentIndex();
  const QString text = event->text();
  const bool typed = !text.isEmpty() && text.front().isPrint() &&
                     !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
  if (typed && state() != EditingState && (editTriggers() & AnyKeyPressed) && index.isValid() &&
      (model_->flags(index) & Qt::ItemIsEditable) && edit(index, DoubleClicked, nullptr)) {
    if (QWidget* editor = indexWidget(index)) {
      QCoreApplication::sendEvent(editor->focusProxy() ? editor->focusProxy() : editor, event);
      return;
    }
  }
  QTableView::keyPressEvent(event);
}

void Grid::keyReleaseEvent(QKeyEvent* event) {
  emit KeyReleased(event->key());
  QTableView::keyReleaseEvent(event);
}

// --- printing

QPageLayout Grid::PageLayout() const {
  return data_->layout;
}

void Grid::SetPageLayout(const QPageLayout& layout) {
  data_->layout = layout;
}

void Grid::SetPrintGridLines(bool on) {
  data_->print_grid_lines = on;
}

int Grid::Print(QPrinter& printer) const {
  printer.setPageLayout(data_->layout);
  return PaintPages(printer);
}

bool Grid::PrintPreview(QWidget* owner) {
  QPrinter printer(QPrinter::HighResolution);
  printer.setPageLayout(data_->layout);
  return ui::PrintPreview(
      printer, [this](QPrinter* target) { PaintPages(*target); }, owner ? owner : window());
}

bool Grid::PageSetup(QWidget* owner) {
  QPrinter printer(QPrinter::HighResolution);
  printer.setPageLayout(data_->layout);
  if (!ui::PageSetup(printer, owner ? owner : window())) return false;
  data_->layout = printer.pageLayout();
  return true;
}

// Grid pixels are screen pixels (96 per inch) on paper; rows that do not fit go to the next page, which
// starts with the title rows again.
int Grid::PaintPages(QPrinter& printer) const {
  const Data& data = *data_;
  QPainter painter;
  if (!painter.begin(&printer)) return 0;
  QSizeF page = printer.pageLayout().paintRectPixels(printer.resolution()).size();
  std::vector<int> left(ColumnCount() + 1, 0);
  for (int column = 0; column < ColumnCount(); ++column)
    left[column + 1] = left[column] + data.columns[column].width;
  double scale = printer.resolution() / 96.0;
  if (left.back() * scale > page.width() && left.back() > 0) scale = page.width() / left.back();
  painter.scale(scale, scale);
  double page_height = page.height() / scale;

  auto area_rect = [&](int row, int column, int top) {
    QRect area = MergedArea(row, column);
    int height = 0;
    for (int r = area.top(); r <= area.bottom(); ++r) height += data.Height(r);
    return QRect(left[area.left()], top, left[area.right() + 1] - left[area.left()], height);
  };
  auto paint_row = [&](int row, int top) {
    bool title = row < data.Titles();
    for (int column = 0; column < ColumnCount(); ++column) {
      if (data.columns[column].width <= 0) continue;
      QRect area = MergedArea(row, column);
      if (area.top() != row || area.left() != column) continue;
      data.Paint(painter, area_rect(row, column, top), row, column, font(),
                 title ? QColor(0xf0, 0xf0, 0xf0) : Qt::white, true);
    }
  };
  auto paint_titles = [&] {
    int top = 0;
    for (int row = 0; row < data.Titles(); ++row) {
      if (data.Height(row) <= 0) continue;
      paint_row(row, top);
      top += data.Height(row);
    }
    return top;
  };

  int pages = 1;
  int title_height = paint_titles();
  int top = title_height;
  for (int row = data.Titles(); row < RowCount(); ++row) {
    int height = data.Height(row);
    if (height <= 0) continue;
    if (top + height > page_height && top > title_height) {
      printer.newPage();
      ++pages;
      top = paint_titles();
    }
    paint_row(row, top);
    top += height;
  }
  painter.end();
  return pages;
}

}  // namespace vz::ui
