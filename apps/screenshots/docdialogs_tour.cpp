// The shared dialogs of documents: the picture window with two pictures of a part, and the move-to
// window filing two parts under ticked goods categories and moving a category.
#include <QBuffer>
#include <QLinearGradient>
#include <QPainter>

#include <cstdio>

#include "apps/screenshots/tour.h"
#include "client/shell/desk_session.h"
#include "client/shell/login_controller.h"
#include "client/shell/move_to_dialog_window.h"
#include "client/shell/picture_dialog_window.h"
#include "common/json_object.h"
#include "common/text.h"
#include "platform/ui/tree_view.h"

namespace vz {

namespace {

// A photo-like picture: a gradient ground, a drawn unit and its label.
std::string SamplePicture(const QColor& top, const QColor& bottom, const QString& label, QSize size) {
  // A new QImage of this size starts with undefined pixels. The gradient below fills the whole
  // rectangle, so none of them reach the picture.
  QImage image(size, QImage::Format_RGB32);
  QPainter painter(&image);
  QLinearGradient ground(0, 0, 0, size.height());
  ground.setColorAt(0, top);
  ground.setColorAt(1, bottom);
  painter.fillRect(image.rect(), ground);
  painter.setRenderHint(QPainter::Antialiasing);
  // All measures follow from the size, so both formats get the same layout. For 1280 by 960 the
  // unit starts at 256, 240 and measures 768 by 480. The circle then has a radius of 160 and sits
  // 153 to the right of the centre, inside the unit's edge.
  const QRect unit(size.width() / 5, size.height() / 4, size.width() * 3 / 5, size.height() / 2);
  painter.setBrush(QColor(235, 235, 230));
  painter.setPen(QPen(QColor(90, 90, 90), 3));
  painter.drawRoundedRect(unit, 12, 12);
  painter.setBrush(QColor(120, 120, 120));
  painter.drawEllipse(unit.center() + QPoint(unit.width() / 5, 0), unit.height() / 3, unit.height() / 3);
  QFont font = painter.font();
  // Integer division gives 68 pixels for a height of 960 and 42 for 600, so the label keeps its
  // proportion to the unit.
  font.setPixelSize(size.height() / 14);
  painter.setFont(font);
  painter.setPen(Qt::black);
  painter.drawText(unit.adjusted(16, 12, 0, 0), Qt::AlignLeft | Qt::AlignTop, label);
  // Painting is ended before the image is read for saving.
  painter.end();
  // The JPEG is written to memory and not to disk. The std::string serves as a byte container
  // here: it keeps its length, so zero bytes within the data survive.
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPEG", 85);
  return bytes.toStdString();
}

// The statement travels as the only one of its batch, which is why its new row id is read from the
// first entry of the answer. The callers use this id to link further rows.
long long Insert(DataClient& client, const std::string& sql) {
  JsonObject json;
  json.Parse(client.ExecuteBatch({"_rowid_ " + sql}));
  return LeadingInteger(json.GetValue("data[0]._rowid_"));
}

// Takes two steps because XMBH has to equal the row's own ID, which is known only once the row
// exists. Roots pass -1 as the parent, and children pass the id returned for their parent, so
// parents must be created first.
long long Category(DataClient& client, const char* name, long long parent, int order) {
  const long long id = Insert(client, std::string("insert into pjlbsj set MC='") + name + "',FXMBH='" +
                                          std::to_string(parent) + "',PX='" + std::to_string(order) + "'");
  client.ExecuteUpdate("update pjlbsj set XMBH=ID where ID='" + std::to_string(id) + "'");
  return id;
}

void TourPictures(DeskSession& session, const QString& dir) {
  DataClient& client = session.data_client();
  const long long part = Insert(client, "insert into pjsj set MC='空调压缩机'");
  const std::string owner = std::to_string(part);
  client.UploadFile(SamplePicture(QColor(150, 190, 230), QColor(60, 90, 140),
                                  QStringLiteral("外机铭牌 KFR-35W"), {1280, 960}),
                    "外机铭牌.jpg", owner, "3");
  client.UploadFile(
      SamplePicture(QColor(230, 210, 170), QColor(140, 110, 70), QStringLiteral("维修现场"), {800, 600}),
      "维修现场.jpg", owner, "3");
  // A failed upload is only reported. The tour goes on and still takes the picture of the window.
  if (!client.GetLastError().empty())
    std::fprintf(stderr, "screenshots: picture upload: %s\n", client.GetLastError().c_str());
  // The lowest picture id of this part is the one to open on. It can be asked for only after the
  // uploads, as the ids come from the database.
  const long long first = LeadingInteger(
      client.SelectFirst("select min(ID) as id from pic where DJID='" + owner + "'").Get("id"));
  // The request is shared state that has to be filled before the window is made. Its owner and its
  // 3 repeat what the uploads were stored under.
  PictureWindowRequest() = {owner, 3, first};
  auto* window = new PictureWindow(session);
  window->Show();
  Shoot(*window, dir, QStringLiteral("picture-dialog.png"));
  window->Destroy();
}

void TourMoveTo(DeskSession& session, const QString& dir) {
  DataClient& client = session.data_client();
  // Builds two roots, one with three children and one with a single child. Only the ids needed
  // later as a parent, a tick or a target are kept.
  const long long appliances = Category(client, "家电配件", -1, 1);
  const long long air = Category(client, "空调配件", appliances, 1);
  Category(client, "冰箱配件", appliances, 2);
  const long long washer = Category(client, "洗衣机配件", appliances, 3);
  const long long supplies = Category(client, "维修耗材", -1, 2);
  Category(client, "铜管与保温棉", supplies, 1);
  const long long part = Insert(client, "insert into pjsj set MC='四通阀'");

  // This request names a row of pjsj to be filed under categories, while the second one below
  // names a category itself. The last field differs accordingly.
  MoveToWindowRequest() = {{std::to_string(part)}, "pjlbsj", "格"};
  auto* window = new MoveToWindow(session);
  window->Show();
  // Nodes are recognised by the id they carry, not by name or position. Both categories receive a
  // double click, and the washer category also becomes the current row.
  for (int position = 0; position < window->Tree().ItemCount(); ++position) {
    const long long value = window->Tree().Value(position).toLongLong();
    if (value == air || value == washer) window->OnItemDoubleClicked(position);
    if (value == washer) window->Tree().SetCurrent(position);
  }
  Shoot(*window, dir, QStringLiteral("move-to.png"));
  window->Destroy();

  // The first window is already destroyed here, so replacing the shared request cannot disturb it.
  // The washer category is now what is to be moved, and the other root is selected as its target.
  // The move itself is not confirmed.
  MoveToWindowRequest() = {{std::to_string(washer)}, "pjlbsj", "树"};
  window = new MoveToWindow(session);
  window->Show();
  for (int position = 0; position < window->Tree().ItemCount(); ++position)
    if (window->Tree().Value(position).toLongLong() == supplies) window->Tree().SetCurrent(position);
  Shoot(*window, dir, QStringLiteral("move-to-category.png"));
  window->Destroy();
}

}  // namespace

void RunDocDialogsTour(const QString& dir) {
  DeskSession& session = Session();
  // A session that already has a staff member is reused. Otherwise a login is made, and LogIn is
  // tried only if Connect succeeded. The controller may go out of scope afterwards because it
  // works on the session that outlives it.
  if (session.current_staff.GetID() <= 0) {
    LoginController login(session);
    if (!login.Connect() || !login.LogIn("000", "946").logged_in) {
      std::fprintf(stderr, "screenshots: the document dialogs' tour could not log in\n");
      return;
    }
  }
  TourPictures(session, dir);
  TourMoveTo(session, dir);
}

}  // namespace vz
