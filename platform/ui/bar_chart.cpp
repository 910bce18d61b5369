/*
 * Draws a titled bar chart with a value scale. Callers set the number of bars, select one by index
 * and then give that bar its label and value. Changes to what is shown request a repaint, and
 * paintEvent lays everything out anew from the stored state and the current widget size. A
 * selection of -1 means no bar, and the label and value setters then do nothing.
 */
#include "platform/ui/bar_chart.h"

#include <QPainter>

#include <algorithm>

namespace vz::ui {

namespace {

constexpr int kMargin = 8;
constexpr int kTitleHeight = 24;
constexpr int kLabelHeight = 20;
constexpr int kScaleWidth = 40;
constexpr int kScaleSteps = 5;

}  // namespace

BarChart::BarChart(QWidget* parent) : QWidget(parent) {
  setAutoFillBackground(true);
  QPalette shown = palette();
  shown.setColor(QPalette::Window, Qt::white);
  setPalette(shown);
}

void BarChart::SetTitle(const QString& title) {
  title_ = title;
  update();
}

void BarChart::SetMaximum(int maximum) {
  maximum_ = maximum;
  update();
}

// Bars that stay keep their label and value. Going from 5 bars to 3 with bar 4 selected drops the
// selection, so a later setter cannot index past the end; a negative count gives no bars.
void BarChart::SetBarCount(int count) {
  bars_.resize(std::size_t(std::max(0, count)));
  if (selected_ >= BarCount()) selected_ = -1;
  update();
}

// An index out of range clears the selection. No repaint follows, as the selection is not drawn.
void BarChart::SelectBar(int index) {
  selected_ = index >= 0 && index < BarCount() ? index : -1;
}

void BarChart::SetBarLabel(const QString& label) {
  if (selected_ < 0) return;
  bars_[std::size_t(selected_)].label = label;
  update();
}

void BarChart::SetBarValue(double value) {
  if (selected_ < 0) return;
  bars_[std::size_t(selected_)].value = value;
  update();
}

QString BarChart::BarLabel(int index) const {
  return index >= 0 && index < BarCount() ? bars_[std::size_t(index)].label : QString();
}

double BarChart::BarValue(int index) const {
  return index >= 0 && index < BarCount() ? bars_[std::size_t(index)].value : 0;
}

void BarChart::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QFont bold = font();
  bold.setBold(true);
  painter.setFont(bold);
  painter.drawText(QRect(0, kMargin, width(), kTitleHeight), Qt::AlignCenter, title_);
  painter.setFont(font());

  // A widget of 400 by 300 gives a plot at (48, 38) of 344 by 234, leaving room for the scale and
  // the labels.
  const QRect plot(kMargin + kScaleWidth, kMargin + kTitleHeight + 6, width() - 2 * kMargin - kScaleWidth,
                   height() - 2 * kMargin - kTitleHeight - kLabelHeight - 6);
  if (plot.width() <= 0 || plot.height() <= 0) return;
  // At least 1, because the bar values are divided by it.
  const double top = std::max(1, maximum_);
  // The scale: lines at fifths of the maximum with their values.
  for (int step = 0; step <= kScaleSteps; ++step) {
    const int y = plot.bottom() - int(plot.height() * step / double(kScaleSteps));
    painter.setPen(QColor(step == 0 ? 0x80 : 0xE0, step == 0 ? 0x80 : 0xE0, step == 0 ? 0x80 : 0xE0));
    painter.drawLine(plot.left(), y, plot.right(), y);
    painter.setPen(Qt::darkGray);
    painter.drawText(QRect(kMargin, y - 8, kScaleWidth - 4, 16), Qt::AlignRight | Qt::AlignVCenter,
                     QString::number(top * step / kScaleSteps, 'g', 6));
  }
  if (bars_.empty()) return;
  const double slot = plot.width() / double(bars_.size());
  // Four bars in 344 pixels have slots of 86 and bars 51.6 wide, with 17.2 free on either side.
  const double bar_width = std::max(2.0, slot * 0.6);
  for (std::size_t i = 0; i < bars_.size(); ++i) {
    const Bar& bar = bars_[i];
    // A value above the maximum fills the full height and a negative one has none; the number
    // drawn over the bar is still the real value.
    const double share = std::clamp(bar.value / top, 0.0, 1.0);
    const double left = plot.left() + slot * double(i) + (slot - bar_width) / 2;
    const QRectF shape(left, plot.bottom() - plot.height() * share, bar_width, plot.height() * share);
    painter.fillRect(shape, QColor(0x3A, 0x7B, 0xD5));
    painter.setPen(Qt::black);
    painter.drawText(QRectF(plot.left() + slot * double(i), shape.top() - 16, slot, 16), Qt::AlignCenter,
                     QString::number(bar.value, 'g', 10));
    painter.drawText(QRectF(plot.left() + slot * double(i), plot.bottom() + 2, slot, kLabelHeight),
                     Qt::AlignHCenter | Qt::AlignTop, painter.fontMetrics().elidedText(bar.label, Qt::ElideRight, int(slot)));
  }
}

}  // namespace vz::ui
