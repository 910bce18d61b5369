// The pictures of a record as the document windows list them (one item per stored picture, then
// "新增"), the bytes of a stored picture from the workstation's copy or from the host (keeping a
// copy), and the operator's habit of what a document window does after saving.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vz {

class DataClient;
class IniFile;
class TableGateway;

inline constexpr std::string_view kAddPictureCaption = "新增";
inline constexpr long long kAddPictureValue = -10;
inline constexpr std::string_view kDownloadFailedText = "下载图片失败:\r\n\r\n  ";
inline constexpr std::string_view kSaveHabitKey = "习惯保存后";

// One item of a picture list: its caption, its value (the pic row's ID, -10 for "新增") and its
// picture's bytes (the add icon for "新增"), the image index being the item's position.
struct PictureListItem {
  std::string caption;
  long long value = 0;
  std::string bytes;
};

// The built-in pictures: the 64 x 64 add icon and the 79 x 60 placeholder for a picture whose bytes
// cannot be had (PNG bytes).
const std::string& AddPictureIcon();
const std::string& MissingPicturePlaceholder();

// The parts of a stored picture path (LJ) over both separators; nothing when a part is empty, "." or
// "..", or names a drive: such a path never becomes a file path.
std::optional<std::vector<std::string>> StoredPictureParts(std::string_view stored_path);

class DocumentPictures {
 public:
  using MessageShower = std::function<void(const std::string& text)>;
  // `program_folder`: the local copies live in its folder "pic".
  DocumentPictures(DataClient& client, TableGateway& gateway, std::filesystem::path program_folder,
                   MessageShower show_message);

  // The pictures of the owner record of the kind, in stored order, then "新增"; only "新增" for an
  // owner that is not saved yet.
  std::vector<PictureListItem> ListPictures(std::string_view owner_id, std::string_view kind);
  // The bytes of a stored picture by its stored path LJ ("wx\35.jpg"): the local copy, else the host's
  // (then kept as pic/<file name>), else the placeholder; never empty. A failed download is shown.
  std::string LoadPictureBytes(std::string_view stored_path);

 private:
  DataClient& client_;
  TableGateway& gateway_;
  std::filesystem::path pictures_;
  MessageShower show_message_;
};

// The two habit menu items of a document window: the chosen one is ticked (its caption stored) or,
// when it was ticked already, unticked (the empty text stored); the other is unticked. The ini is
// sys.ini, section " 单据：" + the kind's ID. False when the habit could not be stored.
struct SaveHabitItem {
  std::string caption;
  bool ticked = false;
};
[[nodiscard]] bool ToggleSaveHabit(SaveHabitItem& chosen, SaveHabitItem& other, std::string_view kind_id,
                                   const IniFile& habits);

}  // namespace vz
