/*
 * Lists, loads, uploads and deletes pictures on behalf of a picture window, beside free functions
 * that compute sizes, reduce names and write image files. The controller works on its own copy of
 * the request. Reading goes through gateway_ and pictures_, while uploads and deletions go through
 * a DocumentService built for the call on client_. A pasted picture passes PlainFileName,
 * WritePictureFile and then UploadFile, so it ends on the same path as a file chosen from disk.
 */
#include "client/shell/picture_dialog_controller.h"

#include <QImageWriter>
#include <QPainter>
#include <QString>

#include <algorithm>
#include <cctype>

#include "client/data/data_client.h"
#include "client/documents/document_service.h"
#include "client/documents/table_gateway.h"
#include "common/text.h"

namespace vz {

namespace {

std::string Lower(std::string text) {
  // The lambda takes unsigned char because std::tolower is undefined for negative values, which
  // bytes above 127 can be as plain char.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// The format Qt writes for an extension the window knows; empty for any other.
QByteArray FormatOf(std::string_view extension) {
  const std::string lower = Lower(std::string(extension));
  if (lower == "jpg" || lower == "jpeg") return "JPEG";
  if (lower == "png") return "PNG";
  if (lower == "bmp") return "BMP";
  // GIF is offered only when the installed Qt can write it; otherwise the empty result makes
  // WritePictureFile return false.
  if (lower == "gif" && QImageWriter::supportedImageFormats().contains("gif")) return "GIF";
  return {};
}

}  // namespace

PictureRequest& PictureWindowRequest() {
  // One request shared by the whole process. The controller's constructor takes its request by
  // value, so later changes here do not reach a controller that already exists.
  static PictureRequest request;
  return request;
}

QSize FitPictureSize(QSize picture, QSize frame) {
  if (picture.width() <= 0 || picture.height() <= 0) return QSize(0, 0);
  if (frame.height() >= picture.height() && frame.width() >= picture.width()) return picture;
  // An empty frame would make the division below divide by zero, so the picture keeps its own
  // size.
  if (frame.width() <= 0 || frame.height() <= 0) return picture;
  // The larger ratio wins so that both sides fit: 1600x1200 in 800x500 gives 2.0 and 2.4, and
  // dividing by 2.4 yields 666x500.
  const double factor =
      std::max(double(picture.width()) / frame.width(), double(picture.height()) / frame.height());
  return QSize(int(picture.width() / factor), int(picture.height() / factor));
}

QSize ZoomPictureSize(QSize shown, int steps) {
  // Both sides change by the same number of pixels, not by a ratio, so the proportions shift with
  // each step. Negative steps shrink, and each side is clamped separately.
  return QSize(std::max(1, shown.width() + steps * kZoomStepPixels),
               std::max(1, shown.height() + steps * kZoomStepPixels));
}

std::optional<std::string> PlainFileName(std::string_view name) {
  const std::size_t cut = name.find_last_of("/\\");
  std::string base(cut == std::string_view::npos ? name : name.substr(cut + 1));
  // Checked after the cut, so "a/.." and "dir\" are refused as well. Trimming serves only this
  // test: surrounding blanks stay in the returned name. A NUL is refused because it would end the
  // path early in system calls.
  if (Trim(base).empty() || base == "." || base == ".." || base.find('\0') != std::string::npos)
    return std::nullopt;
  return base;
}

std::string CaptionExtension(std::string_view caption) {
  const std::size_t dot = caption.rfind('.');
  return dot == std::string_view::npos ? std::string() : std::string(caption.substr(dot + 1));
}

bool IsPictureExtension(std::string_view extension) {
  const std::string lower = Lower(std::string(extension));
  return lower == "jpg" || lower == "jpeg" || lower == "png" || lower == "gif" || lower == "bmp";
}

bool WritePictureFile(const QImage& picture, const std::filesystem::path& path) {
  const std::string extension = path.extension().string();
  // extension() includes the dot, which substr(1) drops. A path without an extension needs its own
  // branch, as substr(1) on an empty view throws.
  const QByteArray format =
      FormatOf(extension.empty() ? std::string_view() : std::string_view(extension).substr(1));
  if (format.isEmpty() || picture.isNull()) return false;
  // JPEG and BMP carry no transparency: flatten onto white rather than black.
  QImage image = picture;
  if (format != "PNG" && image.hasAlphaChannel()) {
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, image);
    painter.end();
    image = flat;
  }
  // The format is passed explicitly, so the encoder is the one FormatOf chose. A missing folder is
  // not created here and makes save return false.
  return image.save(QString::fromStdString(path.string()), format.constData());
}

PictureDialogController::PictureDialogController(DataClient& client, TableGateway& gateway,
                                                 std::filesystem::path program_folder, PictureRequest request,
                                                 MessageShower show_message)
    : client_(client),
      gateway_(gateway),
      program_folder_(std::move(program_folder)),
      request_(std::move(request)),
      pictures_(client, gateway, program_folder_, std::move(show_message)) {}

bool PictureDialogController::OwnerSaved() const {
  return LeadingNumber(request_.owner_id) > kNumberTolerance;
}

std::vector<PictureListItem> PictureDialogController::ListPictures() {
  return pictures_.ListPictures(request_.owner_id, std::to_string(request_.kind));
}

std::optional<std::string> PictureDialogController::PictureBytes(long long id) {
  if (id <= 0) return std::nullopt;
  // The id is a number, so only digits can enter the quoted condition.
  const RowSet rows = gateway_.ListPictures("where ID ='" + std::to_string(id) + "'");
  if (rows.GetCount() < 1) return std::nullopt;
  return pictures_.LoadPictureBytes(rows.GetItem(1).Get("LJ"));
}

std::string PictureDialogController::UploadFile(const std::string& path) {
  DocumentService documents(client_);
  const std::string owner = std::to_string(LeadingInteger(request_.owner_id));
  std::string answer = documents.UploadPicture(path, request_.kind, owner);
  // An empty answer alone does not prove success: the client's last error is then returned, and
  // only if that is empty too does the caller see "". DeletePicture follows the same rule.
  if (answer.empty()) answer = client_.GetLastError();
  return answer;
}

std::string PictureDialogController::UploadPasted(std::string_view name, const QImage& picture) {
  const std::optional<std::string> plain = PlainFileName(name);
  if (!plain) return std::string(kNoUploadNameText);
  const std::filesystem::path folder = program_folder_ / "temp";
  std::error_code error;
  // The error_code overload keeps this from throwing. A folder that could not be created shows up
  // as a failed write below.
  std::filesystem::create_directories(folder, error);
  // The suffix is appended, not substituted, so "front.png" becomes "front.png.jpg" and is written
  // as JPEG.
  const std::filesystem::path file = folder / (*plain + ".jpg");
  if (!WritePictureFile(picture, file)) return std::string(kTempWriteFailedText);
  return UploadFile(file.string());
}

std::string PictureDialogController::DeletePicture(long long id) {
  DocumentService documents(client_);
  std::string answer = documents.DeletePicture(std::to_string(id));
  if (answer.empty()) answer = client_.GetLastError();
  return answer;
}

}  // namespace vz
