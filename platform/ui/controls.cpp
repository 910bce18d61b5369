#include "platform/ui/controls.h"

#include <QFile>
#include <QMouseEvent>
#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>
#include <QVariant>

#include <algorithm>

#include "platform/ui/dialogs.h"
#include "platform/ui/window.h"

namespace vz::ui {

namespace {

// The characters of a text as a database counts them: a pair of UTF-16 surrogates is one.
int CharacterCount(const QString& text) {
  int count = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (!(text[i].isLowSurrogate() && i > 0 && text[i - 1].isHighSurrogate())) ++count;
  }
  return count;
}

// The limit of one multi-line edit: notes where the document took text in, and once the edit has
// told its change, drops the characters past the limit from the end of that insertion.
class CharacterLimit : public QObject {
 public:
  static constexpr const char* kName = "vz_character_limit";

  explicit CharacterLimit(QPlainTextEdit& edit) : QObject(&edit), edit_(edit) {
    setObjectName(QLatin1String(kName));
    connect(edit.document(), &QTextDocument::contentsChange, this, [this](int from, int, int added) {
      inserted_from_ = from;
      inserted_ = added;
    });
    connect(&edit, &QPlainTextEdit::textChanged, this, [this] { Apply(); });
  }
  void SetLimit(int characters) {
    limit_ = characters;
    inserted_from_ = 0;
    inserted_ = edit_.document()->characterCount();
    Apply();
  }

 private:
  void Apply() {
    if (applying_ || limit_ <= 0 || inserted_ <= 0) return;
    const QString text = edit_.toPlainText();
    int excess = CharacterCount(text) - limit_;
    if (excess <= 0) return;
    const int from = std::clamp(inserted_from_, 0, static_cast<int>(text.size()));
    const int end = std::clamp(inserted_from_ + inserted_, from, static_cast<int>(text.size()));
    int start = end;
    for (; excess > 0 && start > from; --excess) {
      --start;
      if (start > from && text[start].isLowSurrogate() && text[start - 1].isHighSurrogate()) --start;
    }
    applying_ = true;
    QTextCursor cursor(edit_.document());
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    edit_.setTextCursor(cursor);
    applying_ = false;
  }

  QPlainTextEdit& edit_;
  int limit_ = 0;
  int inserted_from_ = 0;
  int inserted_ = 0;
  bool applying_ = false;
};

}  // namespace

void LimitCharacters(QPlainTextEdit& edit, int characters) {
  QObject* found = edit.findChild<QObject*>(QLatin1String(CharacterLimit::kName), Qt::FindDirectChildrenOnly);
  if (!found && characters <= 0) return;
  auto* limit = found ? static_cast<CharacterLimit*>(found) : new CharacterLimit(edit);
  limit->SetLimit(characters);
}

Button::Button(QWidget* parent) : QPushButton(parent) {
  connect(this, &QPushButton::clicked, this, [this] { emit Clicked(this); });
}

Button* Button::Copy(QWidget* parent) {
  auto* copy = new Button(parent);
  copy->setObjectName(objectName());
  copy->setGeometry(geometry());
  copy->setText(text());
  copy->setIcon(icon());
  copy->setIconSize(iconSize());
  copy->setFont(font());
  copy->setPalette(palette());
  copy->setStyleSheet(styleSheet());
  copy->setToolTip(toolTip());
  copy->setFlat(isFlat());
  copy->setCheckable(isCheckable());
  copy->face_ = face_;
  copy->hot_face_ = hot_face_;
  SetTag(copy, Tag(this));
  connect(copy, &Button::Clicked, this, &Button::Clicked);
  if (parent && parent->isVisible()) copy->show();
  return copy;
}

void Button::SetFaces(const QPixmap& face, const QPixmap& hot_face) {
  face_ = face;
  hot_face_ = hot_face;
  setAttribute(Qt::WA_Hover, !hot_face.isNull());
  update();
}

void Button::paintEvent(QPaintEvent* event) {
  if (face_.isNull()) {
    QPushButton::paintEvent(event);
    return;
  }
  QPainter painter(this);
  bool hot = !hot_face_.isNull() && (underMouse() || isDown() || isChecked());
  painter.drawPixmap(0, 0, hot ? hot_face_ : face_);
}

PictureBox::PictureBox(QWidget* parent) : QLabel(parent) {
  setAlignment(Qt::AlignCenter);
}

bool PictureBox::SetPictureBytes(const QByteArray& bytes) {
  QImage image;
  if (bytes.isEmpty() || !image.loadFromData(bytes)) {
    ClearPicture();
    return false;
  }
  bytes_ = bytes;
  image_ = image;
  Render();
  return true;
}

bool PictureBox::LoadFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    ClearPicture();
    return false;
  }
  return SetPictureBytes(file.readAll());
}

void PictureBox::ClearPicture() {
  bytes_.clear();
  image_ = QImage();
  clear();
}

void PictureBox::SetStretch(bool stretch) {
  stretch_ = stretch;
  Render();
}

void PictureBox::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  if (stretch_) Render();
}

void PictureBox::Render() {
  if (image_.isNull()) return;
  QPixmap picture = QPixmap::fromImage(image_);
  setPixmap(stretch_ && !size().isEmpty()
                ? picture.scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                : picture);
}

HyperlinkBox::HyperlinkBox(QWidget* parent) : QLabel(parent) {
  setCursor(Qt::PointingHandCursor);
  QFont underlined = font();
  underlined.setUnderline(true);
  setFont(underlined);
  QPalette colours = palette();
  colours.setColor(QPalette::WindowText, colours.color(QPalette::Link));
  setPalette(colours);
}

void HyperlinkBox::mouseReleaseEvent(QMouseEvent* event) {
  QLabel::mouseReleaseEvent(event);
  if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
  emit Clicked();
  if (!address_.isEmpty()) OpenExternal(address_);
}

DateBox::DateBox(QWidget* parent) : QDateTimeEdit(parent) {
  setCalendarPopup(true);
  setMinimumDate(QDate(100, 1, 1));
  setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
  setDate(QDate::currentDate());
}

void DateBox::SetWithTime(bool with_time) {
  setDisplayFormat(with_time ? QStringLiteral("yyyy-MM-dd HH:mm") : QStringLiteral("yyyy-MM-dd"));
}

Timer::Timer(QObject* parent) : QObject(parent) {
  connect(&timer_, &QTimer::timeout, this, &Timer::Tick);
}

void Timer::SetPeriod(int milliseconds) {
  period_ = milliseconds > 0 ? milliseconds : 0;
  if (period_ > 0) {
    timer_.start(period_);
  } else {
    timer_.stop();
  }
}

}  // namespace vz::ui
