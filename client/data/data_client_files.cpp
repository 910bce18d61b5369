// File transfer through the link: a file travels whole, as Base64, inside one request or reply.
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QThread>

#include "client/data/data_client.h"
#include "client/data/write_holds.h"
#include "common/base64.h"
#include "common/json_object.h"
#include "common/text.h"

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

// The holds as the request's fields hold1, hold2, ...
std::string HoldFields(const std::vector<std::string>& holds) {
  std::string fields;
  for (std::size_t i = 0; i < holds.size(); ++i) fields += "&hold" + std::to_string(i + 1) + "=" + holds[i];
  return fields;
}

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
  // Each upload files a picture of its own: its key lets the sender send it again after a lost reply.
  request += "&savekey=" + NewSaveKey();
  AcceptReply(Request(request));
  return "";
}

std::string DataClient::DeletePicture(std::string_view id, const std::vector<std::string>& holds) {
  SetLastError("");
  // The write the host runs for the verb, read by the same check as every other write.
  std::vector<std::string> checked = holds;
  checked.push_back("delete from pic where ID = '" + std::to_string(LeadingInteger(id)) + "'");
  if (std::string refusal = RefuseUnheldWrites(checked); !refusal.empty()) {
    SetLastError(std::move(refusal));
    return "";
  }
  WaitCursor cursor;
  std::string request = "sign=delpic&ID=" + std::string(id) + HoldFields(holds);
  AcceptReply(Request(request));
  return "";
}

std::string DataClient::SaveBlob(std::string_view table, std::string_view column, std::string_view bytes,
                                 std::string_view where, const std::vector<std::string>& holds) {
  SetLastError("");
  std::vector<std::string> checked = holds;
  // The bytes stand as '': what the check reads is the table, the column and the rows.
  checked.push_back("update " + std::string(table) + " set " + std::string(column) + "='' where " +
                    std::string(where));
  if (std::string refusal = RefuseUnheldWrites(checked); !refusal.empty()) {
    SetLastError(refusal);
    return refusal;
  }
  std::string request = "sign=saveblob&table=" + std::string(table) + "&columns=" + std::string(column) +
                        "&values=" + EncodeBase64(bytes) + "&where=" + std::string(where) + HoldFields(holds);
  return RequestChecked(request);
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
