// The status bar with numbered panels and the toolbar whose buttons are numbered by position
// (separators count as positions, as the windows number them).
#pragma once

#include <QFrame>
#include <QToolBar>
#include <QVector>

#include "platform/ui/image_list.h"

class QLabel;

namespace vz::ui {

// A row of panels, each a text and an optional picture; panel 0 is the leftmost.
class StatusBar : public QFrame {
  Q_OBJECT

 public:
  explicit StatusBar(QWidget* parent = nullptr);

  // One panel per width; a width of -1 takes the room that is left.
  void SetPanels(const QVector<int>& widths);
  int PanelCount() const { return int(panels_.size()); }
  int PanelWidth(int panel) const;
  void SetPanelText(int panel, const QString& text);
  QString PanelText(int panel) const;
  void SetPanelPicture(int panel, const QPixmap& picture);

 private:
  QVector<QLabel*> panels_;
  QVector<QLabel*> pictures_;
};

class ToolBar : public QToolBar {
  Q_OBJECT

 public:
  explicit ToolBar(QWidget* parent = nullptr);

  // Icons are taken from this list by index.
  void SetImageList(const ImageList& images) { images_ = images; }
  // Both return the new button's position. image -1 shows no icon; a check button stays pressed.
  int AddButton(const QString& caption, int image = -1, const QString& tip = QString(), bool check = false);
  int AddSeparator();
  int ButtonCount() const { return int(buttons_.size()); }
  // The button at a position (a separator is an action too), or nullptr.
  QAction* Button(int position) const;
  void SetChecked(int position, bool checked);
  bool IsChecked(int position) const;
  void SetButtonEnabled(int position, bool enabled);
  void SetButtonVisible(int position, bool visible);
  // Presses the button as a click does.
  void Press(int position);

 signals:
  void ButtonClicked(int position);

 private:
  ImageList images_;
  QVector<QAction*> buttons_;
};

}  // namespace vz::ui
