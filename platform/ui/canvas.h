// A canvas that keeps what is drawn on it: each drawing call adds an item that is painted again whenever
// the canvas needs it, and mouse positions can be traced back to the item under them. Windows that draw
// their own controls (field panels, the document tab strip, button faces) draw here and listen to its
// mouse signals.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPolygon>
#include <QWidget>

#include <vector>

namespace vz::ui {

class Canvas : public QWidget {
  Q_OBJECT

 public:
  explicit Canvas(QWidget* parent = nullptr);

  // The drawing state that later items take.
  void SetPen(const QColor& color, int width = 1);
  // An invalid colour draws shapes unfilled.
  void SetBrush(const QColor& color);
  void SetTextColor(const QColor& color);
  void SetTextFont(const QFont& font);
  QFont TextFont() const { return text_font_; }

  void SetBackground(const QColor& color);
  // A picture painted under every item, at (0, 0) in its own size (another canvas's ToImage()).
  void SetBackgroundPicture(const QImage& picture);

  // Drops every item.
  void Clear();
  // Each returns the new item's number; items are painted in that order.
  int DrawText(int x, int y, const QString& text);  // (x, y) is the top left of the text
  int DrawLine(int x1, int y1, int x2, int y2);
  int DrawRect(const QRect& rect);
  int DrawPolygon(const QPolygon& points);
  int DrawPoint(int x, int y);
  int DrawPicture(int x, int y, const QImage& picture, const QColor& transparent = QColor());

  int ItemCount() const { return int(items_.size()); }
  QRect ItemBounds(int item) const;
  // The topmost item under point, -1 when none.
  int ItemAt(const QPoint& point) const;

  int TextWidth(const QString& text) const;
  int TextHeight(const QString& text = QStringLiteral("号")) const;
  // The canvas as a picture (background and items) in its current size.
  QImage ToImage() const;

 signals:
  void MousePressed(const QPoint& point, Qt::MouseButton button);
  void MouseReleased(const QPoint& point, Qt::MouseButton button);
  void MouseMoved(const QPoint& point);
  void DoubleClicked(const QPoint& point);
  void MouseLeft();
  // Positive away from the user.
  void WheelTurned(int steps);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  enum class Shape { Text, Line, Rect, Polygon, Point, Picture };
  struct Item {
    Shape shape = Shape::Point;
    QPolygon points;  // Line: 2 points; Rect: 4 corners; Polygon: its points; Text/Point/Picture: 1
    QString text;
    QImage picture;
    QColor pen;
    int pen_width = 1;
    QColor brush;
    QColor text_color;
    QFont font;
    QRect bounds;
  };

  int AddItem(Item item);
  void Paint(QPainter& painter) const;
  bool Hits(const Item& item, const QPoint& point) const;

  std::vector<Item> items_;
  QColor pen_ = Qt::black;
  int pen_width_ = 1;
  QColor brush_;
  QColor text_color_ = Qt::black;
  QFont text_font_;
  QColor background_ = Qt::white;
  QImage background_picture_;
};

}  // namespace vz::ui
