/*
 * Translates hypertext into Qt rich text and shows it in a text browser, alone or inside a
 * balloon. HypertextToHtml cuts the source into tags and the text between them, and each piece is
 * translated on its own. A link's command never enters the HTML: it goes into a list, and the link
 * carries its position there. A click travels back the same way, from the number in the URL to the
 * command in commands_ and on through LinkClicked, which the balloon passes on. The HTML shown and
 * commands_ must therefore come from the same conversion.
 */
#include "platform/ui/hypertext.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QScreen>
#include <QTextBlock>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <map>

#include "platform/ui/color.h"

namespace vz::ui {

namespace {

// These schemes mark the URLs made by TranslateTag. The click handler, LinkRect and loadResource
// recognise them again, so both sides have to use the same constants.
constexpr char kLinkScheme[] = "vzlink";
constexpr char kImageScheme[] = "vzimage";

// Attributes written as name=value, name = value, name='value' or name="value".
std::map<QString, QString> ParseAttributes(const QString& text) {
  // A bare value ends at a blank, a quote or ">". For width = "50%" the name is width and the
  // second capture still has its quotes. A word without "=" is not matched and drops out.
  static const QRegularExpression attribute(
      QStringLiteral("([A-Za-z][\\w-]*)\\s*=\\s*(\"[^\"]*\"|'[^']*'|[^\\s\"'>]+)"));
  std::map<QString, QString> attributes;
  for (auto it = attribute.globalMatch(text); it.hasNext();) {
    QRegularExpressionMatch match = it.next();
    QString value = match.captured(2);
    // Takes off the quotes. A bare value cannot begin with one, so the first character is enough
    // to tell the forms apart.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\''))
      value = value.mid(1, value.size() - 2);
    // Names are stored in lower case for the lookups. emplace keeps an existing entry, so of two
    // attributes with the same name the first counts.
    attributes.emplace(match.captured(1).toLower(), value);
  }
  return attributes;
}

// A decimal number is read with red in the lowest byte, so 255 becomes #ff0000. Anything else
// passes through trimmed, as a colour name or #rrggbb.
QString HtmlColor(const QString& value) {
  bool number = false;
  qlonglong bgr = value.trimmed().toLongLong(&number);
  return number ? ColorFromNumber(quint32(bgr)).name() : value.trimmed();
}

// Escaping turns a double quote inside the value into an entity, so the value cannot end the
// attribute early.
QString Quoted(const QString& value) {
  return QLatin1Char('"') + value.toHtmlEscaped() + QLatin1Char('"');
}

// Font sizes: "9pt" and "12px" as written, 1..7 as the HTML sizes, larger bare numbers as points.
QString FontSize(const QString& value) {
  QString size = value.trimmed().toLower();
  if (size.endsWith(QLatin1String("pt")) || size.endsWith(QLatin1String("px"))) return size;
  bool number = false;
  int n = size.toInt(&number);
  // The empty result tells FontOpening to leave the size out and keep the surrounding one.
  if (!number) return QString();
  static const int kHtmlSizes[] = {8, 10, 12, 14, 18, 24, 36};
  // Size 3 takes the third entry, 12pt. Size 9 lies outside 1..7 and becomes 9pt.
  return QStringLiteral("%1pt").arg(n >= 1 && n <= 7 ? kHtmlSizes[n - 1] : n);
}

QString FontOpening(const std::map<QString, QString>& attributes) {
  QStringList style;
  if (auto it = attributes.find(QStringLiteral("size")); it != attributes.end()) {
    QString size = FontSize(it->second);
    if (!size.isEmpty()) style << QStringLiteral("font-size:%1").arg(size);
  }
  if (auto it = attributes.find(QStringLiteral("color")); it != attributes.end()) {
    style << QStringLiteral("color:%1").arg(HtmlColor(it->second));
  }
  if (auto it = attributes.find(QStringLiteral("face")); it != attributes.end()) {
    style << QStringLiteral("font-family:'%1'").arg(it->second);
  }
  if (auto it = attributes.find(QStringLiteral("style")); it != attributes.end()) {
    // The letters are looked for anywhere in the value, so "bu" and "UB" both give bold and
    // underline.
    QString flags = it->second.toLower();
    if (flags.contains(QLatin1Char('b'))) style << QStringLiteral("font-weight:bold");
    if (flags.contains(QLatin1Char('i'))) style << QStringLiteral("font-style:italic");
    if (flags.contains(QLatin1Char('u'))) style << QStringLiteral("text-decoration:underline");
  }
  // A span is opened even when no style was recognised, because TranslateTag turns every </font>
  // into </span> and the two must pair up.
  return QStringLiteral("<span style=%1>").arg(Quoted(style.join(QLatin1Char(';'))));
}

// Keeps the listed attributes; colour attributes are converted.
QString KeptAttributes(const std::map<QString, QString>& attributes,
                       std::initializer_list<const char*> names) {
  // Attributes come out in the order of names, not as written, and those not listed are dropped.
  QString kept;
  for (const char* name : names) {
    auto it = attributes.find(QLatin1String(name));
    if (it == attributes.end()) continue;
    // The colour test goes by the end of the name, which covers both bgcolor and bordercolor.
    bool colour = QLatin1String(name).endsWith(QLatin1String("color"));
    kept += QLatin1Char(' ') + QLatin1String(name) + QLatin1Char('=') +
            Quoted(colour ? HtmlColor(it->second) : it->second);
  }
  return kept;
}

// The command of a link: everything after "event=" (or "msg=", "href=") up to the closing ">".
QString LinkCommand(const QString& inside) {
  // The command runs to the end of the tag, blanks, quotes and line breaks included, which is why
  // it is not read through ParseAttributes. From a event=open 'x' 2 comes open 'x' 2. Blanks right
  // after "=" are skipped.
  static const QRegularExpression command(
      QStringLiteral("^a\\s+(?:event|msg|href)\\s*=\\s*(.*)$"),
      QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
  QRegularExpressionMatch match = command.match(inside);
  return match.hasMatch() ? match.captured(1) : QString();
}

// Returns the rich text for one tag, given without its angle brackets, or an empty string for a
// tag it does not know. Opening links also append to commands.
QString TranslateTag(const QString& inside, QStringList* commands) {
  bool closing = inside.startsWith(QLatin1Char('/'));
  QString body = closing ? inside.mid(1).trimmed() : inside;
  static const QRegularExpression name_pattern(QStringLiteral("^([A-Za-z][A-Za-z0-9]*)"));
  QString name = name_pattern.match(body).captured(1).toLower();
  // Tested before the closing tags, so </br> gives a line break just as <br> does.
  if (name == QLatin1String("br")) return QStringLiteral("<br>");
  if (closing) {
    if (name == QLatin1String("font")) return QStringLiteral("</span>");
    // A closing tag outside this list vanishes, for example </img>, whose opening form has no
    // content to close.
    static const QStringList kClosable = {"a",  "table", "tr", "td", "th", "b",      "i", "u",   "h1",
                                          "h2", "h3",    "h4", "h5", "h6", "center", "p", "div", "span"};
    return kClosable.contains(name) ? QStringLiteral("</%1>").arg(name) : QString();
  }
  std::map<QString, QString> attributes = ParseAttributes(body.mid(name.size()));
  if (name == QLatin1String("a")) {
    // A command is stored for every opening link, even an empty one, so that link numbers and list
    // positions stay in step. The number on the next line is size() - 1 because the entry is
    // already in.
    commands->push_back(LinkCommand(body));
    return QStringLiteral("<a href=\"%1:%2\">").arg(QLatin1String(kLinkScheme)).arg(commands->size() - 1);
  }
  if (name == QLatin1String("image") || name == QLatin1String("img")) {
    // A missing or unreadable index converts to 0 and so names picture 0.
    return QStringLiteral("<img src=\"%1:%2\">")
        .arg(QLatin1String(kImageScheme))
        .arg(attributes[QStringLiteral("index")].toInt());
  }
  if (name == QLatin1String("hr")) {
    auto colour = attributes.find(QStringLiteral("color"));
    if (colour == attributes.end()) return QStringLiteral("<hr>");
    // The rule's colour is given as a background colour in a style, in the converted form.
    return QStringLiteral("<hr style=%1>")
        .arg(Quoted(QStringLiteral("background-color:") + HtmlColor(colour->second)));
  }
  if (name == QLatin1String("font")) return FontOpening(attributes);
  if (name == QLatin1String("table")) {
    return QStringLiteral("<table") +
           KeptAttributes(attributes, {"border", "align", "width", "bgcolor", "bordercolor", "cellpadding",
                                       "cellspacing"}) +
           QStringLiteral(" style=\"border-collapse:collapse\">");
  }
  if (name == QLatin1String("tr"))
    return QStringLiteral("<tr") + KeptAttributes(attributes, {"bgcolor"}) + '>';
  if (name == QLatin1String("td") || name == QLatin1String("th")) {
    return QLatin1Char('<') + name +
           KeptAttributes(attributes, {"align", "valign", "bgcolor", "colspan", "rowspan", "width"}) + '>';
  }
  static const QStringList kPlain = {"b",  "i",  "u",      "h1", "h2",  "h3",  "h4",
                                     "h5", "h6", "center", "p",  "div", "span"};
  if (kPlain.contains(name)) return QLatin1Char('<') + name + KeptAttributes(attributes, {"align"}) + '>';
  return QString();
}

// Text between tags: line breaks as written, runs of blanks kept, stray brackets shown.
QString TranslateText(const QString& text) {
  QString out;
  for (int i = 0; i < text.size(); ++i) {
    QChar c = text[i];
    if (c == '\r') {
      // In a "\r\n" pair the "\r" is skipped and the "\n" makes the one break. A lone "\r" makes a
      // break itself.
      if (i + 1 < text.size() && text[i + 1] == '\n') continue;
      out += QStringLiteral("<br>");
    } else if (c == '\n') {
      out += QStringLiteral("<br>");
    } else if (c == ' ' && ((i > 0 && text[i - 1] == ' ') || (i + 1 < text.size() && text[i + 1] == ' '))) {
      // HTML would fold a run of blanks into one, so every blank with a blank beside it becomes
      // &nbsp;. A single blank stays ordinary and still lets the line wrap there.
      out += QStringLiteral("&nbsp;");
    } else if (c == '<') {
      out += QStringLiteral("&lt;");
    } else if (c == '>') {
      out += QStringLiteral("&gt;");
    } else {
      // "&" is passed on unchanged, so entities written in the hypertext keep their meaning.
      out += c;
    }
  }
  return out;
}

}  // namespace

QString HypertextToHtml(const QString& hypertext, QStringList* commands) {
  // Link numbers start at 0 for each conversion, so commands of an earlier text must not remain.
  commands->clear();
  QString html;
  int text_start = 0;
  int i = 0;
  while (i < hypertext.size()) {
    // A "<" opens a tag only if a letter or "/" follows directly. In "a < b" or "1<2" it is text.
    bool tag_start = hypertext[i] == '<' && i + 1 < hypertext.size() &&
                     (hypertext[i + 1].isLetter() || hypertext[i + 1] == '/');
    // The first ">" ends the tag, even inside quotes. Without one the "<" is stepped over and
    // stays part of the text.
    int end = tag_start ? hypertext.indexOf(QLatin1Char('>'), i) : -1;
    if (end < 0) {
      ++i;
      continue;
    }
    // Text before the tag is written first to keep the order. text_start then moves behind the
    // tag, so each character is translated once.
    html += TranslateText(hypertext.mid(text_start, i - text_start));
    html += TranslateTag(hypertext.mid(i + 1, end - i - 1).trimmed(), commands);
    i = text_start = end + 1;
  }
  // The rest after the last tag, or the whole input if it has none.
  html += TranslateText(hypertext.mid(text_start));
  return html;
}

HypertextBox::HypertextBox(QWidget* parent) : QTextBrowser(parent) {
  // The browser still emits anchorClicked, but does not follow the link itself. Otherwise it would
  // try to load "vzlink:0" as a new page in place of the text.
  setOpenLinks(false);
  setOpenExternalLinks(false);
  connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
    if (url.scheme() != QLatin1String(kLinkScheme)) return;
    bool ok = false;
    // In "vzlink:3" the path is "3". The number is checked against the list before use, so a URL
    // that does not fit reports nothing.
    int n = url.path().toInt(&ok);
    if (ok && n >= 0 && n < commands_.size()) emit LinkClicked(commands_[n]);
  });
}

void HypertextBox::SetHypertext(const QString& hypertext) {
  hypertext_ = hypertext;
  // Refills commands_ in the same call that makes the HTML, which keeps the numbers of the shown
  // links valid.
  setHtml(HypertextToHtml(hypertext, &commands_));
}

void HypertextBox::SetImageList(const ImageList& images) {
  images_ = images;
  // The text is converted and set again so that its pictures are fetched from the new list. An
  // empty box has none to refresh.
  if (!hypertext_.isEmpty()) SetHypertext(hypertext_);
}

// Called by the document for each resource it needs. The path of "vzimage:2" is the index 2 in the
// image list; other URLs go to the browser's own loading.
QVariant HypertextBox::loadResource(int type, const QUrl& name) {
  if (name.scheme() == QLatin1String(kImageScheme)) return images_.At(name.path().toInt()).toImage();
  return QTextBrowser::loadResource(type, name);
}

QRect HypertextBox::LinkRect(const QString& command) const {
  // If several links share a command, the first one's number is used, and so its place is
  // returned.
  int n = int(commands_.indexOf(command));
  if (n < 0) return QRect();
  QString href = QStringLiteral("%1:%2").arg(QLatin1String(kLinkScheme)).arg(n);
  for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      QTextFragment fragment = it.fragment();
      // A fragment is a stretch of text with one format, so a link with mixed formatting has
      // several. The first one that matches gives the rectangle.
      if (!fragment.charFormat().isAnchor() || fragment.charFormat().anchorHref() != href) continue;
      QTextCursor cursor(document());
      cursor.setPosition(fragment.position());
      QRect first = cursorRect(cursor);
      cursor.setPosition(fragment.position() + fragment.length());
      QRect last = cursorRect(cursor);
      // Spans from the cursor before the fragment to the one after it, at the first line's height.
      // If the link wraps, the end may lie left of the start, so the right edge is kept at least
      // one pixel beyond the left.
      return QRect(first.topLeft(), QPoint(std::max(last.left(), first.left() + 1), first.bottom()));
    }
  }
  return QRect();
}

BalloonTip::BalloonTip(QWidget* parent)
    : QFrame(parent, Qt::ToolTip | Qt::FramelessWindowHint), box_(new HypertextBox(this)) {
  setFrameStyle(QFrame::Box | QFrame::Plain);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(1, 1, 1, 1);
  column->addWidget(box_);
  box_->setFrameShape(QFrame::NoFrame);
  box_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  box_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Lines are not wrapped and the scroll bars are off, so the balloon's size has to come from the
  // content, as ShowAt measures it.
  box_->setLineWrapMode(QTextEdit::NoWrap);
  SetBackground(QColor(255, 255, 225));
  connect(box_, &HypertextBox::LinkClicked, this, &BalloonTip::LinkClicked);
}

void BalloonTip::ShowAt(const QPoint& screen_position, const QString& hypertext) {
  // The text has to be set before measuring, since the size is taken from the laid-out document.
  box_->SetHypertext(hypertext);
  QTextDocument* document = box_->document();
  document->adjustSize();
  QSize content = document->size().toSize() + QSize(2, 2);
  QScreen* screen = QApplication::screenAt(screen_position);
  // At most half the screen in each direction. For a point on no screen, screen is null and
  // neither this limit nor the placement below applies.
  if (screen) content = content.boundedTo(screen->availableSize() / 2);
  // The extra two pixels are the layout's margin of one on each side.
  resize(content + QSize(2, 2));
  move(screen_position);
  show();
  // Kept on the screen of the point, in the size it takes once shown: near its bottom the balloon opens
  // above the point, near its right edge it moves left, as a menu does, so every line of it can be
  // clicked.
  if (screen) {
    const QRect free = screen->availableGeometry();
    QPoint at = screen_position;
    // QRect::bottom() is the last row inside, hence the + 1. With free rows 0..1079, a balloon 100
    // high at y 1000 would end at 1100, beyond 1080, and moves to 900. It never goes above the top
    // of the free area.
    if (at.y() + height() > free.bottom() + 1) at.setY(std::max(free.top(), screen_position.y() - height()));
    // With free columns 0..1919, a balloon 200 wide at x 1800 moves to 1720. The outer max lets
    // the left edge win if both cannot fit.
    at.setX(std::max(free.left(), std::min(at.x(), free.right() + 1 - width())));
    if (at != pos()) move(at);
  }
  raise();
}

void BalloonTip::ShowAtCursor(const QString& hypertext) {
  ShowAt(QCursor::pos(), hypertext);
}

void BalloonTip::SetImageList(const ImageList& images) {
  box_->SetImageList(images);
}

void BalloonTip::SetBackground(const QColor& color) {
  // The box paints its background with the Base colour and the frame around it with Window, so
  // both palettes are changed to look like one surface.
  QPalette colours = box_->palette();
  colours.setColor(QPalette::Base, color);
  box_->setPalette(colours);
  colours = palette();
  colours.setColor(QPalette::Window, color);
  colours.setColor(QPalette::WindowText, QColor(0x80, 0x80, 0x80));  // the frame line
  setPalette(colours);
  setAutoFillBackground(true);
}

// While the balloon is shown this sees the events of the whole application. A press in a widget of
// another window hides it, while a press on its own links does not. Returning false lets the press
// go on to its target.
bool BalloonTip::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget && widget->window() != this) hide();
  }
  return false;
}

void BalloonTip::showEvent(QShowEvent* event) {
  // The filter is in place from show to hide, so a hidden balloon does not examine every event.
  // hideEvent must keep undoing it.
  qApp->installEventFilter(this);
  QFrame::showEvent(event);
}

void BalloonTip::hideEvent(QHideEvent* event) {
  qApp->removeEventFilter(this);
  QFrame::hideEvent(event);
}

}  // namespace vz::ui
