// The hypertext box and the balloon tip. Both show the small HTML of the windows: tables (border, align,
// bgcolor, bordercolor, colspan, rowspan), links "<a event=command>" (also "event =", "msg="), pictures
// "<image index=n>" from an image list, <hr>, <br> and </br>, <font size=9pt color=... style=b>, <h1>
// to <h6>, line breaks as written, and colours as names, #rrggbb or numbers (0x00BBGGRR). Unknown tags
// are left out and their text kept. A click on a link reports its command text exactly as written.
#pragma once

#include <QFrame>
#include <QStringList>
#include <QTextBrowser>

#include "platform/ui/image_list.h"

namespace vz::ui {

class HypertextBox;

// The hypertext as Qt rich text. Link n becomes href "vzlink:n" and its command commands[n]; picture n
// becomes src "vzimage:n".
QString HypertextToHtml(const QString& hypertext, QStringList* commands);

class HypertextBox : public QTextBrowser {
  Q_OBJECT

 public:
  explicit HypertextBox(QWidget* parent = nullptr);

  void SetHypertext(const QString& hypertext);
  QString Hypertext() const { return hypertext_; }
  void SetImageList(const ImageList& images);
  // The commands of the links shown, in order.
  QStringList LinkCommands() const { return commands_; }
  // Where the first link with that command is shown, in viewport coordinates; empty when none.
  QRect LinkRect(const QString& command) const;

 signals:
  void LinkClicked(const QString& command);

 protected:
  QVariant loadResource(int type, const QUrl& name) override;

 private:
  QString hypertext_;
  QStringList commands_;
  ImageList images_;
};

// A small window that pops up beside a control with hypertext in it, often a menu of links; it hides
// when the operator clicks elsewhere, and otherwise stays until Hide().
class BalloonTip : public QFrame {
  Q_OBJECT

 public:
  explicit BalloonTip(QWidget* parent = nullptr);

  // Shows the text with the balloon's top left at a screen position.
  void ShowAt(const QPoint& screen_position, const QString& hypertext);
  void ShowAtCursor(const QString& hypertext);
  void Hide() { hide(); }
  void SetImageList(const ImageList& images);
  void SetBackground(const QColor& color);
  HypertextBox* Box() const { return box_; }

 signals:
  void LinkClicked(const QString& command);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  HypertextBox* box_;
};

}  // namespace vz::ui
