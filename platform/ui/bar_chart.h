// The bar chart of the statistics windows: a title, a value scale from 0 to a whole-number maximum and
// bars with a label and a value each, set one at a time by selecting a bar by its 0-based index.
#pragma once

#include <QString>
#include <QWidget>

#include <vector>

namespace vz::ui {

class BarChart : public QWidget {
  Q_OBJECT

 public:
  explicit BarChart(QWidget* parent = nullptr);

  void SetTitle(const QString& title);
  QString Title() const { return title_; }
  // The top of the value scale; values above it are drawn to the top.
  void SetMaximum(int maximum);
  int Maximum() const { return maximum_; }
  // The number of bars; new bars are empty, -1 (or any count below 1) empties the chart.
  void SetBarCount(int count);
  int BarCount() const { return int(bars_.size()); }
  // The bar that the next label and value go to; outside the bars nothing is selected.
  void SelectBar(int index);
  void SetBarLabel(const QString& label);
  void SetBarValue(double value);
  QString BarLabel(int index) const;
  double BarValue(int index) const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  struct Bar {
    QString label;
    double value = 0;
  };
  QString title_;
  int maximum_ = 10;
  std::vector<Bar> bars_;
  int selected_ = -1;
};

}  // namespace vz::ui
