// The small controls that need more than the plain Qt widget: a button that can be copied at run time,
// a picture box that keeps the bytes it shows, a hyperlink box, a date box and a named timer.
//
// Everything else a window needs is the plain Qt widget, created with Window::Add under its name:
// label QLabel; edit box QLineEdit (masked: setEchoMode(QLineEdit::Password); read-only: setReadOnly),
// multi-line edit QPlainTextEdit; check box QCheckBox; radio button QRadioButton; combo box QComboBox
// (editable) and drop-down list QComboBox (not editable) with item data through addItem(text, value);
// list box QListWidget; tab control QTabWidget (tab pictures: setTabIcon); frame QFrame or QGroupBox;
// progress bar QProgressBar; pop-up menus and menu bars QMenu/QMenuBar with checkable QActions (pop up
// with QMenu::popup, never exec, so that no test blocks); tray icon QSystemTrayIcon; clipboard
// QGuiApplication::clipboard(). Trees and list views are TreeView/ListView (tree_view.h), bars are in
// bars.h.
#pragma once

#include <QByteArray>
#include <QDateTimeEdit>
#include <QLabel>
#include <QObject>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

namespace vz::ui {

// A push button with an optional drawn face. Copy() makes a twin at run time (button strips are built
// from a template button); every twin reports its clicks through the template's Clicked signal, with
// itself as the argument, so one handler serves the whole strip.
class Button : public QPushButton {
  Q_OBJECT

 public:
  explicit Button(QWidget* parent = nullptr);

  // A new button on parent with this button's size, caption, icon, font, colours, tooltip and tag.
  Button* Copy(QWidget* parent);
  // Draws face instead of the usual look, and hot_face while the pointer is over the button.
  void SetFaces(const QPixmap& face, const QPixmap& hot_face = QPixmap());

 signals:
  void Clicked(vz::ui::Button* button);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPixmap face_;
  QPixmap hot_face_;
};

// Shows a JPEG or PNG picture and keeps its bytes (pictures are stored and uploaded as bytes).
class PictureBox : public QLabel {
  Q_OBJECT

 public:
  explicit PictureBox(QWidget* parent = nullptr);

  // False (and the box cleared) when the bytes are no picture.
  bool SetPictureBytes(const QByteArray& bytes);
  bool LoadFile(const QString& path);
  QByteArray PictureBytes() const { return bytes_; }
  QImage Picture() const { return image_; }
  void ClearPicture();
  // Stretched pictures fill the box; otherwise they keep their size and aspect.
  void SetStretch(bool stretch);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Render();

  QByteArray bytes_;
  QImage image_;
  bool stretch_ = false;
};

// A caption that opens its address (a web site) with the desktop when clicked.
class HyperlinkBox : public QLabel {
  Q_OBJECT

 public:
  explicit HyperlinkBox(QWidget* parent = nullptr);
  void SetAddress(const QString& address) { address_ = address; }
  QString Address() const { return address_; }

 signals:
  void Clicked();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QString address_;
};

// A date box: "YYYY-MM-DD" (with SetWithTime "YYYY-MM-DD HH:MM"), a drop-down calendar, and dates back
// to the year 100, the empty date of stored records.
class DateBox : public QDateTimeEdit {
  Q_OBJECT

 public:
  explicit DateBox(QWidget* parent = nullptr);
  void SetWithTime(bool with_time);
};

// Keeps a multi-line edit to `characters` characters (0: no limit), as QLineEdit::setMaxLength keeps a
// line: what is typed or pasted past the limit is dropped from the end of the insertion. Characters are
// counted as a database text column counts them (a Chinese character, a letter or a line break as one).
// A later call replaces the limit.
void LimitCharacters(QPlainTextEdit& edit, int characters);

// A window's timer: a period in milliseconds, 0 stops it. Tests call Fire() instead of waiting.
class Timer : public QObject {
  Q_OBJECT

 public:
  explicit Timer(QObject* parent = nullptr);
  void SetPeriod(int milliseconds);
  int Period() const { return period_; }
  bool IsRunning() const { return timer_.isActive(); }
  void Fire() { emit Tick(); }

 signals:
  void Tick();

 private:
  QTimer timer_;
  int period_ = 0;
};

}  // namespace vz::ui
