// File transfer through the link: a file travels whole, as Base64, inside one request or reply.
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QThread>

#include "client/data/data_client.h"
#include "common/base64.h"
#include "common/json_object.h"

namespace vz {

namespace {

// The wait cursor for the length of one transfer, when it runs on the UI thread of a GUI program.
class WaitCursor {
 public:
  WaitCursor() {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    shown_ = app && QThread::currentThread() == app->thread();
    if (shown_) QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  }
  ~WaitCursor() {
    if (shown_) QGuiApplication::restoreOverrideCursor();
  }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  bool shown_ = false;
};

}  // namespace

std::string DataClient::UploadFile(std::string_view bytes, std::string_view name,
                                   std::string_view document_id, std::string_view type,
                                   std::string_view owner) {
  SetLastError("");
  WaitCursor cursor;
  const std::string img = EncodeBase64(bytes);
  std::string request = "sign=upload&name=" + std::string(name) + "&djid=" + std::string(document_id) +
                        "&type=" + std::string(type) +
                        (owner.empty() ? std::string() : "&owner=" + std::string(owner)) +
                        "&length=" + std::to_string(img.size()) + "&img=" + img;
  AcceptReply(Request(request));
  return "";
}

std::string DataClient::DeletePicture(std::string_view id) {
  SetLastError("");
  WaitCursor cursor;
  std::string request = "sign=delpic&ID=" + std::string(id);
  AcceptReply(Request(request));
  return "";
}

std::string DataClient::DownloadFile(std::string_view file_name) {
  SetLastError("");
  WaitCursor cursor;
  std::string request = "sign=download&wjm=" + std::string(file_name);
  std::string reply = Request(request);
  if (!AcceptReply(reply)) return "";
  JsonObject json;
  InitJsonObject(json);
  json.Parse(reply);
  return DecodeBase64(json.GetValue("data[0].img"));
}

}  // namespace vz
