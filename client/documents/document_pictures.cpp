/*
 * Turns the picture rows stored for a record into captions with bytes, and flips a pair of save
 * habit ticks kept in an ini file. Bytes are looked for in the workstation's folder first, under
 * the whole stored path and then under the bare file name, and only then asked of the host, whose
 * answer is written under that bare name for the next call. A stored path is split and checked
 * before it is joined to the folder. Where no bytes come back, a drawn placeholder takes their
 * place.
 */
#include "client/documents/document_pictures.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include <fstream>
#include <iterator>
#include <optional>

#include "client/data/data_client.h"
#include "client/documents/table_gateway.h"
#include "common/document_dependents.h"
#include "common/ini_file.h"
#include "common/text.h"

namespace vz {
namespace {

std::string PngBytes(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes.toStdString();
}

// The parts of a stored path over both separators; nothing when a part is empty, "." or "..", or
// names a drive: such a path never becomes a file path.
std::optional<std::vector<std::string>> PlainParts(std::string_view stored_path) {
  std::vector<std::string> parts;
  std::string part;
  // The loop runs one step past the end so that the last part is closed like the others:
  // "wx\35.jpg" gives "wx" and "35.jpg". A leading, trailing or doubled separator leaves an empty
  // part, and so does an empty path, hence nothing is returned.
  for (std::size_t i = 0; i <= stored_path.size(); ++i) {
    if (i < stored_path.size() && stored_path[i] != '\\' && stored_path[i] != '/') {
      part += stored_path[i];
      continue;
    }
    if (part.empty() || part == "." || part == ".." || part.find(':') != std::string::npos)
      return std::nullopt;
    parts.push_back(part);
    part.clear();
  }
  return parts;
}

std::optional<std::string> ReadFile(const std::filesystem::path& path) {
  std::error_code error;
  // The error_code overload answers false where the other would throw, and a folder of that name
  // counts as no file. An empty file gives an empty string, which callers tell apart from nothing.
  if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

const std::string& AddPictureIcon() {
  // Drawn and encoded once, on the first call; later calls return a reference to the same bytes,
  // which last until the program ends.
  static const std::string bytes = [] {
    QImage image(64, 64, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(60, 140, 60), 4));
    painter.drawEllipse(4, 4, 56, 56);
    painter.drawLine(32, 16, 32, 48);
    painter.drawLine(16, 32, 48, 32);
    painter.end();
    return PngBytes(image);
  }();
  return bytes;
}

const std::string& MissingPicturePlaceholder() {
  // A grey frame crossed out: there is no picture to show yet.
  static const std::string bytes = [] {
    QImage image(79, 60, QImage::Format_ARGB32);
    image.fill(QColor(240, 240, 240));
    QPainter painter(&image);
    painter.setPen(QPen(QColor(150, 150, 150), 2));
    // The right edge lies at 1 + 77 = 78 and the bottom at 1 + 58 = 59, the last column and row of
    // a 79 x 60 image; the diagonals end on these corners.
    painter.drawRect(1, 1, 77, 58);
    painter.drawLine(1, 1, 78, 59);
    painter.drawLine(78, 1, 1, 59);
    painter.end();
    return PngBytes(image);
  }();
  return bytes;
}

DocumentPictures::DocumentPictures(DataClient& client, TableGateway& gateway,
                                   std::filesystem::path program_folder, MessageShower show_message)
    : client_(client),
      gateway_(gateway),
      pictures_(std::move(program_folder) / "pic"),
      show_message_(std::move(show_message)) {}

std::vector<PictureListItem> DocumentPictures::ListPictures(std::string_view owner_id,
                                                            std::string_view kind) {
  std::vector<PictureListItem> items;
  // An empty ID has no positive number and skips the query. Both IDs enter the SQL as rebuilt
  // integers, not as the caller's text. The ifnull keeps unmarked rows, since in SQL a NULL
  // compared with <> is not true and would drop them.
  if (LeadingNumber(owner_id) > kNumberTolerance) {
    // A staff message's attachment shares the goods documents' kind and may share a document's number:
    // the mark the upload gave it keeps it out of the document's pictures.
    const RowSet rows = gateway_.ListPictures(" where DJID = '" + std::to_string(LeadingInteger(owner_id)) +
                                              "' and TYPE ='" + std::to_string(LeadingInteger(kind)) +
                                              "' and ifnull(S1,'') <> '" + std::string(kMessageAttachmentMark) +
                                              "'");
    // Rows count from 1. Loading the bytes here means that the first listing may download each
    // picture and show one message per failure.
    for (int i = 1; i <= rows.GetCount(); ++i) {
      const Row row = rows.GetItem(i);
      items.push_back({row.Get("MC"), row.GetID(), LoadPictureBytes(row.Get("LJ"))});
    }
  }
  // Added whether or not rows were found, so the list has at least this item and it stands last.
  items.push_back({std::string(kAddPictureCaption), kAddPictureValue, AddPictureIcon()});
  return items;
}

std::optional<std::vector<std::string>> StoredPictureParts(std::string_view stored_path) {
  return PlainParts(stored_path);
}

std::string DocumentPictures::LoadPictureBytes(std::string_view stored_path) {
  const std::optional<std::vector<std::string>> parts = PlainParts(stored_path);
  if (parts && !parts->empty()) {
    // For "wx\35.jpg" this tries pic/wx/35.jpg, and below pic/35.jpg, the name under which a
    // download is kept.
    std::filesystem::path whole = pictures_;
    for (const std::string& part : *parts) whole /= part;
    if (std::optional<std::string> bytes = ReadFile(whole))
      return bytes->empty() ? MissingPicturePlaceholder() : *bytes;
    const std::filesystem::path copy = pictures_ / parts->back();
    if (std::optional<std::string> bytes = ReadFile(copy))
      return bytes->empty() ? MissingPicturePlaceholder() : *bytes;
  }
  // The host gets the path exactly as stored, even one that was refused as a local path.
  const std::string bytes = client_.DownloadFile(stored_path);
  if (bytes.empty()) {
    // The error text is read straight after the download it belongs to. An empty std::function
    // would throw when called, hence the check.
    if (show_message_) show_message_(std::string(kDownloadFailedText) + client_.GetLastError());
    return MissingPicturePlaceholder();
  }
  if (parts && !parts->empty()) {
    // A copy that cannot be written costs only a later download.
    std::error_code error;
    // Neither step throws: a folder failure lands in the error code, and a stream that did not
    // open ignores the write.
    std::filesystem::create_directories(pictures_, error);
    std::ofstream out(pictures_ / parts->back(), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  return bytes;
}

bool ToggleSaveHabit(SaveHabitItem& chosen, SaveHabitItem& other, std::string_view kind_id,
                     const IniFile& habits) {
  // The section name begins with a space, " 单据：1" for kind "1"; a reader of the habit must use the
  // same text.
  const std::string section = " 单据：" + std::string(kind_id);
  if (chosen.ticked) {
    chosen.ticked = false;
    return habits.Write(section, kSaveHabitKey, "");
  }
  // Both ticks change before the write, so after a false result they already show the new choice.
  chosen.ticked = true;
  other.ticked = false;
  return habits.Write(section, kSaveHabitKey, chosen.caption);
}

}  // namespace vz
