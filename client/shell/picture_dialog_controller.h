// The picture window's work without widgets: the request its opener sets, the pictures of the owner
// record, the bytes of one, uploads of a chosen file or of a pasted picture, deleting, exporting, and
// the sizes a picture is shown at. Names from the operator or the database become file paths only
// below the program folder, and exported pictures are written in the format their extension names.
#pragma once

#include <QImage>
#include <QSize>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/documents/document_pictures.h"

namespace vz {

class DataClient;
class TableGateway;

// What the opener of the picture window sets just before opening it: the owner record's ID, the kind
// number stored in TYPE of pic (1 work order, 3 part, 5 goods document) and the ID of the picture to
// show first (0 for none; the window sets it back to 0 once it has opened).
struct PictureRequest {
  std::string owner_id;
  int kind = 0;
  long long to_show = 0;
};
PictureRequest& PictureWindowRequest();

// The right to delete a stored picture, wherever it is deleted from.
inline constexpr std::string_view kPictureDeleteRight = "21027";
inline constexpr std::string_view kSaveFirstText = "请先保存数据！";
inline constexpr std::string_view kNoUploadNameText = "您没有输入文件名称！";
inline constexpr std::string_view kTempWriteFailedText = "写出到临时文件出错，可能文件非读写状态！";
inline constexpr std::string_view kNotAPictureText = "只能打开图片文件！";
inline constexpr int kZoomStepPixels = 30;

// The size a picture is shown at in its frame: its own size, or shrunk by one factor (cut to whole
// pixels) until it fits when the frame is lower or narrower than the picture.
QSize FitPictureSize(QSize picture, QSize frame);
// The shown size after wheel steps: each step adds 30 pixels to both sides (never below one pixel).
QSize ZoomPictureSize(QSize shown, int steps);

// The base name of a name from the operator or the database over both separators; nothing for an
// empty name, "." or "..".
std::optional<std::string> PlainFileName(std::string_view name);
// The text after the last "." of a caption ("" when it has none).
std::string CaptionExtension(std::string_view caption);
// Whether the extension names a picture format the window opens (jpg, jpeg, png, gif, bmp).
bool IsPictureExtension(std::string_view extension);
// The picture written to the path in the format its extension names; false when the extension names
// no picture format or the file could not be written.
bool WritePictureFile(const QImage& picture, const std::filesystem::path& path);

class PictureDialogController {
 public:
  using MessageShower = std::function<void(const std::string& text)>;
  // `program_folder`: the pictures' local copies live in its "pic", pasted uploads in its "temp".
  PictureDialogController(DataClient& client, TableGateway& gateway, std::filesystem::path program_folder,
                          PictureRequest request, MessageShower show_message);

  const PictureRequest& request() const { return request_; }
  // Pictures can be added only to an owner that has been saved (an ID above 0).
  bool OwnerSaved() const;

  // The owner's pictures of the kind, then "新增".
  std::vector<PictureListItem> ListPictures();
  // The bytes of the stored picture with the ID; nothing when no such picture is stored.
  std::optional<std::string> PictureBytes(long long id);

  // Uploads a file the operator chose: "" when stored, else the message for the operator.
  std::string UploadFile(const std::string& path);
  // Uploads a pasted picture under the name the operator typed, through <program>/temp/<name>.jpg:
  // "" when stored, else the message for the operator ("您没有输入文件名称！" for a name that is no
  // plain file name, the write error, or the host's refusal).
  std::string UploadPasted(std::string_view name, const QImage& picture);
  // "" when the host deleted it, else its error text.
  std::string DeletePicture(long long id);

 private:
  DataClient& client_;
  TableGateway& gateway_;
  std::filesystem::path program_folder_;
  PictureRequest request_;
  DocumentPictures pictures_;
};

}  // namespace vz
