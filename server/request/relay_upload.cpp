#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "common/base64.h"
#include "server/request/output_log.h"
#include "server/request/request_handler.h"
#include "server/request/zip_extract.h"

namespace vz {

namespace {

// The relay's folder "c:\qvpic\" of the stored paths, below the program folder.
std::filesystem::path RelayFolder(const std::filesystem::path& program_folder) {
  return program_folder / "qvpic";
}

// A database name used as a folder name must be one plain name.
bool IsPlainFolderName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\\') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

// Writes the bytes to "<tick>.zip" in the folder, a new file (the next number when two uploads meet
// in one millisecond). Empty path when it cannot be written.
std::filesystem::path WriteNewZip(const std::filesystem::path& folder, const std::string& bytes,
                                  std::filesystem::path& attempted) {
  std::uint32_t tick = TickCountMs();
  for (int attempt = 0; attempt < 1000; ++attempt, ++tick) {
    attempted = folder / (std::to_string(tick) + ".zip");
    int fd = open(attempted.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return {};
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    bool written = close(fd) == 0 && done == bytes.size();
    if (written) return attempted;
    std::filesystem::remove(attempted);
    return {};
  }
  return {};
}

std::string FirstCharacters(std::string_view text, std::size_t count) {
  std::size_t i = 0;
  for (std::size_t seen = 0; i < text.size() && seen < count; ++seen) {
    ++i;
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
  }
  return std::string(text.substr(0, i));
}

}  // namespace

std::string RequestHandler::UploadRelayedPictures(std::string_view request) {
  std::string image = GetField(request, "img");
  std::string database = GetField(request, "database");
  LogOutput("uploadpic：" + FirstCharacters(request, 300));

  std::filesystem::path folder = RelayFolder(context().program_folder);
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  std::filesystem::path attempted;
  std::filesystem::path zip = WriteNewZip(folder, DecodeBase64(image), attempted);
  if (zip.empty()) {
    LogOutput("上传图片写出失败！" + attempted.string());
    return "ok";
  }
  std::filesystem::path target = folder / database;
  if (!IsPlainFolderName(database) || !ExtractZipInto(zip, target)) {
    LogOutput("解压缩失败！ 到目录：" + target.string());
  }
  std::filesystem::remove(zip, ec);
  context().picture_relay.NotifyDelivered();
  return "ok";
}

}  // namespace vz
