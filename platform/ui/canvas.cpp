#include "platform/ui/canvas.h"

#include <QFontMetrics>
#include <QLineF>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>

namespace vz::ui {

namespace {

// How far from a line or point a click still counts as on it.
constexpr double kSlop = 2.0;

}  // namespace

Canvas::Canvas(QWidget* parent) : QWidget(parent), text_font_(font()) {
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void Canvas::SetPen(const QColor& color, int width) {
  pen_ = color;
  pen_width_ = std::max(width, 1);
}

void Canvas::SetBrush(const QColor& color) {
  brush_ = color;
}

void Canvas::SetTextColor(const QColor& color) {
  text_color_ = color;
}

void Canvas::SetTextFont(const QFont& font) {
  text_font_ = font;
}

void Canvas::SetBackground(const QColor& color) {
  background_ = color;
  update();
}

void Canvas::SetBackgroundPicture(const QImage& picture) {
  background_picture_ = picture;
  update();
}

void Canvas::Clear() {
  items_.clear();
  update();
}

int Canvas::DrawText(int x, int y, const QString& text) {
  Item item;
  item.shape = Shape::Text;
  item.points = QPolygon({QPoint(x, y)});
  item.text = text;
  QFontMetrics metrics(text_font_);
  item.bounds = QRect(x, y, metrics.horizontalAdvance(text), metrics.height());
  return AddItem(std::move(item));
}

int Canvas::DrawLine(int x1, int y1, int x2, int y2) {
  Item item;
  item.shape = Shape::Line;
  item.points = QPolygon({QPoint(x1, y1), QPoint(x2, y2)});
  item.bounds = QRect(QPoint(x1, y1), QPoint(x2, y2)).normalized();
  return AddItem(std::move(item));
}

int Canvas::DrawRect(const QRect& rect) {
  Item item;
  item.shape = Shape::Rect;
  item.points = QPolygon(rect);
  item.bounds = rect.normalized();
  return AddItem(std::move(item));
}

int Canvas::DrawPolygon(const QPolygon& points) {
  Item item;
  item.shape = Shape::Polygon;
  item.points = points;
  item.bounds = points.boundingRect();
  return AddItem(std::move(item));
}

int Canvas::DrawPoint(int x, int y) {
  Item item;
  item.shape = Shape::Point;
  item.points = QPolygon({QPoint(x, y)});
  item.bounds = QRect(x, y, 1, 1);
  return AddItem(std::move(item));
}

int Canvas::DrawPicture(int x, int y, const QImage& picture, const QColor& transparent) {
  QImage shown = picture.convertToFormat(QImage::Format_ARGB32);
  if (transparent.isValid()) {
    QRgb key = transparent.rgb();
    for (int row = 0; row < shown.height(); ++row) {
      auto* line = reinterpret_cast<QRgb*>(shown.scanLine(row));
      for (int column = 0; column < shown.width(); ++column) {
        if ((line[column] & 0xffffff) == (key & 0xffffff)) line[column] = 0;
      }
    }
  }
  Item item;
  item.shape = Shape::Picture;
  item.points = QPolygon({QPoint(x, y)});
  item.picture = shown;
  item.bounds = QRect(QPoint(x, y), shown.size());
  return AddItem(std::move(item));
}

int Canvas::AddItem(Item item) {
  item.pen = pen_;
  item.pen_width = pen_width_;
  item.brush = brush_;
  item.text_color = text_color_;
  item.font = text_font_;
  items_.push_back(std::move(item));
  update();
  return int(items_.size()) - 1;
}

QRect Canvas::ItemBounds(int item) const {
  return item >= 0 && item < ItemCount() ? items_[item].bounds : QRect();
}

int Canvas::ItemAt(const QPoint& point) const {
  for (int i = ItemCount() - 1; i >= 0; --i) {
    if (Hits(items_[i], point)) return i;
  }
  return -1;
}

bool Canvas::Hits(const Item& item, const QPoint& point) const {
  double slop = kSlop + item.pen_width / 2.0;
  switch (item.shape) {
    case Shape::Line: {
      QPointF a = item.points[0], b = item.points[1], p = point;
      QPointF ab = b - a;
      double length2 = QPointF::dotProduct(ab, ab);
      double t = length2 > 0 ? std::clamp(QPointF::dotProduct(p - a, ab) / length2, 0.0, 1.0) : 0.0;
      return QLineF(p, a + t * ab).length() <= slop;
    }
    case Shape::Point:
      return QLineF(QPointF(point), QPointF(item.points[0])).length() <= slop;
    case Shape::Polygon:
      return item.points.size() < 3 ? item.bounds.adjusted(0, 0, 1, 1).contains(point)
                                    : item.points.containsPoint(point, Qt::WindingFill);
    case Shape::Rect:
      return item.bounds.adjusted(0, 0, 1, 1).contains(point);
    case Shape::Text:
    case Shape::Picture:
      return item.bounds.contains(point);
  }
  return false;
}

int Canvas::TextWidth(const QString& text) const {
  return QFontMetrics(text_font_).horizontalAdvance(text);
}

int Canvas::TextHeight(const QString& text) const {
  return QFontMetrics(text_font_).boundingRect(text).height();
}

QImage Canvas::ToImage() const {
  QImage image(size(), QImage::Format_ARGB32);
  QPainter painter(&image);
  Paint(painter);
  return image;
}

void Canvas::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  Paint(painter);
}

void Canvas::Paint(QPainter& painter) const {
  painter.fillRect(QRect(QPoint(0, 0), size()), background_);
  if (!background_picture_.isNull()) painter.drawImage(0, 0, background_picture_);
  for (const Item& item : items_) {
    painter.setPen(QPen(item.pen, item.pen_width));
    painter.setBrush(item.brush.isValid() ? QBrush(item.brush) : QBrush(Qt::NoBrush));
    switch (item.shape) {
      case Shape::Text:
        painter.setPen(item.text_color);
        painter.setFont(item.font);
        painter.drawText(item.bounds, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, item.text);
        break;
      case Shape::Line:
        painter.drawLine(item.points[0], item.points[1]);
        break;
      case Shape::Rect:
        painter.drawRect(item.bounds);
        break;
      case Shape::Polygon:
        painter.drawPolygon(item.points);
        break;
      case Shape::Point:
        painter.drawPoint(item.points[0]);
        break;
      case Shape::Picture:
        painter.drawImage(item.points[0], item.picture);
        break;
    }
  }
}

void Canvas::mousePressEvent(QMouseEvent* event) {
  emit MousePressed(event->position().toPoint(), event->button());
}

void Canvas::mouseReleaseEvent(QMouseEvent* event) {
  emit MouseReleased(event->position().toPoint(), event->button());
}

void Canvas::mouseMoveEvent(QMouseEvent* event) {
  emit MouseMoved(event->position().toPoint());
}

void Canvas::mouseDoubleClickEvent(QMouseEvent* event) {
  emit DoubleClicked(event->position().toPoint());
}

void Canvas::leaveEvent(QEvent*) {
  emit MouseLeft();
}

void Canvas::wheelEvent(QWheelEvent* event) {
  int steps = event->angleDelta().y() / 120;
  if (steps != 0) emit WheelTurned(steps);
}

}  // namespace vz::ui
