// FieldPanel: laying the fields out and painting captions, cells, buttons and values on the canvas.
#include <QImage>
#include <QLineEdit>
#include <QPainter>

#include "client/forms/field_layout.h"
#include "client/forms/field_panel.h"
#include "client/forms/field_text.h"
#include "common/text.h"
#include "platform/ui/canvas.h"
#include "platform/ui/color.h"

namespace vz {

namespace {

const QColor kFrameColor = ui::ColorFromNumber(0xC0C0C0);
const QColor kActiveFrameColor = QColor(191, 211, 234);
const QColor kFillColor = ui::ColorFromNumber(0xFFFFFF);
const QColor kRequiredCaptionColor = ui::ColorFromNumber(0xC06000);
const QColor kGreyTextColor = ui::ColorFromNumber(0x808080);
const QColor kPictureColor = QColor(64, 64, 64);

// The canvas covers at least this while the fields are painted, so that nothing is clipped.
constexpr int kPaintingHeight = 1000;

// The length is passed along because a string_view need not end in a zero byte.
QString ToQString(std::string_view text) {
  return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// A rectangle from (left, top) to (right, bottom), the right and bottom edges outside it.
void DrawBox(ui::Canvas& canvas, int left, int top, int right, int bottom) {
  // The one taken off makes up for the outline, which in Qt covers one pixel more than the
  // rectangle's width: left 10 and right 110 give width 99 and the columns 10 to 109.
  canvas.DrawRect(QRect(left, top, right - left - 1, bottom - top - 1));
}

QImage NewPicture(int width, int height) {
  QImage picture(width, height, QImage::Format_ARGB32);
  // A new QImage holds uninitialized pixels, so it has to be filled before anything is painted on
  // it.
  picture.fill(Qt::transparent);
  return picture;
}

// A downward triangle, 13 x 11.
QImage DropDownPicture() {
  QImage picture = NewPicture(13, 11);
  QPainter painter(&picture);
  painter.setPen(Qt::NoPen);
  painter.setBrush(kPictureColor);
  painter.drawPolygon(QPolygon({QPoint(2, 3), QPoint(11, 3), QPoint(6, 8)}));
  return picture;
}

// Three dots, 12 x 6.
QImage BrowsePicture() {
  QImage picture = NewPicture(12, 6);
  QPainter painter(&picture);
  for (const int x : {1, 5, 9}) painter.fillRect(QRect(x, 2, 2, 2), kPictureColor);
  return picture;
}

// A calendar sheet, 16 x 16: a coloured header over a grid of days.
QImage CalendarPicture() {
  QImage picture = NewPicture(16, 16);
  QPainter painter(&picture);
  painter.fillRect(QRect(1, 2, 14, 13), Qt::white);
  painter.setPen(kPictureColor);
  painter.drawRect(QRect(1, 2, 13, 12));
  painter.fillRect(QRect(2, 3, 12, 3), QColor(200, 60, 50));
  painter.fillRect(QRect(4, 1, 1, 3), kPictureColor);
  painter.fillRect(QRect(11, 1, 1, 3), kPictureColor);
  for (int row = 0; row < 3; ++row) {
    // Squares of two pixels with one pixel between them: columns start at 3, 6, 9 and 12, rows at
    // 7, 10 and 13.
    for (int column = 0; column < 4; ++column)
      painter.fillRect(QRect(3 + 3 * column, 7 + 2 * row + row, 2, 2), kPictureColor);
  }
  return picture;
}

const QImage* ButtonPictureImage(forms::ButtonPicture picture) {
  // Each picture is painted once, on the first call, and lives until the program ends. Callers get
  // a pointer to the shared image and must not delete it.
  static const QImage drop_down = DropDownPicture();
  static const QImage browse = BrowsePicture();
  static const QImage calendar = CalendarPicture();
  switch (picture) {
    case forms::ButtonPicture::kDropDown:
      return &drop_down;
    case forms::ButtonPicture::kBrowse:
      return &browse;
    case forms::ButtonPicture::kCalendar:
      return &calendar;
    case forms::ButtonPicture::kNone:
      break;
  }
  // Null tells DrawFieldFrame that the field has no button, so it draws no button box either.
  return nullptr;
}

}  // namespace

// Measures all captions first, then hands the fields in order to PlaceField, which moves x and y
// on. Without a canvas it returns before storing any of the given settings. Given settings stay in
// force for later calls that omit them.
void FieldPanel::Layout(std::optional<int> left_margin, std::optional<int> top_margin,
                        std::optional<int> row_height, std::optional<int> columns_per_row) {
  if (!canvas_) return;
  ui::Canvas& canvas = *canvas_;
  // The cells are about to move, and a visible edit box would stay over its old place.
  if (edit_box_) edit_box_->hide();
  canvas.resize(canvas.width(), kPaintingHeight);
  canvas.SetPen(kFrameColor);
  if (top_margin) top_margin_ = *top_margin;
  if (left_margin) left_margin_ = *left_margin;
  if (row_height) row_height_ = forms::EffectiveRowHeight(*row_height);
  if (columns_per_row) columns_per_row_ = *columns_per_row;
  canvas.Clear();

  int y = top_margin_;
  std::vector<int> caption_widths;
  for (const PanelField& field : fields_)
    caption_widths.push_back(canvas.TextWidth(ToQString(field.caption)));
  // All fields share one label column, so its width must be known before the first field is
  // placed.
  const int label_width = forms::LabelColumnWidth(caption_widths);
  const int unit = forms::ColumnUnitWidth(canvas.width(), left_margin_, columns_per_row_, label_width);

  int x = 0;
  for (int j = 1; j <= GetFieldCount(); ++j) {
    const PanelField& field = fields_[std::size_t(j - 1)];
    int width = int(LeadingInteger(field.width));
    // With a column count set, the field's span decides its width and its own width text is not
    // used, unless the result is 0, which PlaceField reads as "take the field's own".
    if (columns_per_row_ != 0) width = forms::SpannedFieldWidth(field.span, unit, label_width);
    // An x of 0 stands for the start of a row, both for the first field and whenever PlaceField
    // hands back 0.
    if (x == 0) x = left_margin_;
    x = PlaceField(x, y, width, j, label_width);
  }

  if (edit_box_) edit_box_->setFrame(false);
  // The working height is replaced by what the fields took: a final y of 44 with rows of 22 gives
  // 72.
  canvas.resize(canvas.width(), y + row_height_ + 6);
  canvas.update();
}

// PlanField decides the geometry, including the wrap; this method paints the result and records
// the cell. For an invalid index or without a canvas, x and y stay as they were.
int FieldPanel::PlaceField(int& x, int& y, int width, int index, int label_width) {
  PanelField* field = FieldAt(index);
  if (!field || !canvas_) return x;
  ui::Canvas& canvas = *canvas_;
  const QString caption = ToQString(field->caption);
  // Both zero defaults must be resolved before the flow is filled in, since PlanField gets its
  // widths from there.
  if (width == 0) width = int(LeadingInteger(field->width));
  if (label_width == 0) label_width = canvas.TextWidth(caption) + 10;
  forms::FieldFlow flow;
  flow.x = x;
  flow.y = y;
  flow.width = width;
  flow.label_width = label_width;
  flow.canvas_width = canvas.width();
  flow.left_margin = left_margin_;
  flow.row_height = row_height_;
  flow.text_height = canvas.TextHeight();
  const forms::FieldPlacement placement =
      forms::PlanField(field->key, field->caption, field->input_type, flow);

  switch (placement.kind) {
    case forms::FieldPlacement::Kind::kField:
      canvas.SetTextColor(field->required == "1" ? kRequiredCaptionColor : QColor(Qt::black));
      canvas.DrawText(placement.text_x, placement.text_y, caption);
      // The cell must be stored before the next call, because DrawFieldFrame reads it back from
      // the field.
      field->rect = forms::FormatCellRect(placement.cell);
      DrawFieldFrame(index, 0);
      DrawFieldText(canvas_, field->rect, field->value, field->read_only);
      break;
    case forms::FieldPlacement::Kind::kLine:
      canvas.SetPen(kFrameColor);
      canvas.DrawLine(0, placement.line_y, canvas.width(), placement.line_y);
      // A cell left from an earlier layout would let later drawing calls paint a frame over the
      // separator.
      field->rect.clear();
      break;
    case forms::FieldPlacement::Kind::kGroupTitle:
      canvas.SetTextColor(kGreyTextColor);
      canvas.DrawText(placement.text_x, placement.text_y, QStringLiteral("-") + caption);
      field->rect.clear();
      break;
  }
  canvas.SetTextColor(Qt::black);
  x = placement.next_x;
  y = placement.next_y;
  return x;
}

// Works from the cell stored by the last placement, so a field without a usable one is skipped.
// Repainting with active 0 takes the highlight away again.
void FieldPanel::DrawFieldFrame(int index, int active) {
  const PanelField* field = FieldAt(index);
  if (!field || !canvas_) return;
  const std::optional<forms::CellRect> cell = forms::ParseCellRect(field->rect);
  if (!cell) return;
  ui::Canvas& canvas = *canvas_;
  if (active == 1) {
    // Leaves before anything is painted, so a read-only field keeps the frame it already has.
    if (field->read_only == 1) return;
    canvas.SetPen(kActiveFrameColor);
  } else {
    canvas.SetPen(kFrameColor);
  }
  canvas.SetBrush(kFillColor);
  DrawBox(canvas, cell->left, cell->top, cell->left + cell->width, cell->top + cell->height);
  if (const QImage* picture = ButtonPictureImage(forms::PictureForInputType(field->input_type))) {
    const int right = cell->left + cell->width;
    // The button lies to the right of the cell, outside its width, and overlaps it by one pixel so
    // that both share a border: a cell with left 100 and width 120 has its button box start at
    // 219.
    DrawBox(canvas, right - 1, cell->top, right + forms::kButtonZoneWidth, cell->top + cell->height);
    // Centred in the button zone and the row height; in a row of 22 the calendar, 16 high, starts
    // 3 pixels below the cell's top.
    canvas.DrawPicture(right + (forms::kButtonZoneWidth - picture->width()) / 2,
                       cell->top + (row_height_ - picture->height()) / 2, *picture);
  }
  // The box filled the cell over its value: the value is drawn again, so that a field left (a pick on
  // the last field stepping out of the panel) still shows what it holds.
  DrawFieldText(canvas_, field->rect, field->value, field->read_only);
}

int FieldPanel::DrawFieldText(ui::Canvas* canvas, const std::string& rect, const std::string& value,
                              int read_only) {
  const std::optional<forms::CellRect> cell = forms::ParseCellRect(rect);
  if (!cell || !canvas) return 0;
  canvas->SetTextColor(read_only == 1 ? kGreyTextColor : QColor(Qt::black));
  canvas->SetPen(kFillColor);
  canvas->SetBrush(kFillColor);
  // Wipes the old value but spares the frame: for a cell "10,5,100,22" the fill covers columns 11
  // to 108, while the frame's sides stand at 10 and 109.
  DrawBox(*canvas, cell->left + 1, cell->top + 1, cell->left + cell->width - 1, cell->top + cell->height - 1);
  // Only the drawn copy loses its line breaks: the field keeps its value as stored.
  const std::string shown =
      forms::FitTextToWidth(WithoutCrLf(value), cell->width,
                            [canvas](std::string_view part) { return canvas->TextWidth(ToQString(part)); });
  // An empty value needs no text, as the fill above has already removed the previous one.
  if (!shown.empty()) {
    const QString text = ToQString(shown);
    canvas->DrawText(cell->left + 1, cell->top + (cell->height - canvas->TextHeight(text)) / 2, text);
  }
  canvas->SetPen(kFrameColor);
  return 1;
}

}  // namespace vz
