// Ini files (sys_gsgl.ini, sys.ini): section, key, text value, as the Windows profile functions
// read and write them. The interface speaks UTF-8; a file is read as UTF-8 when its bytes are valid
// UTF-8 and as GBK otherwise (files written by older installations), and written as UTF-8.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vz {

class IniFile {
 public:
  explicit IniFile(std::string path);

  const std::string& path() const { return path_; }

  // The value of a key, or the default when the file, the section or the key is missing.
  std::string Read(std::string_view section, std::string_view key, std::string_view fallback = {}) const;
  // The names of the file's sections in file order, each once; none when the file cannot be read.
  std::vector<std::string> Sections() const;
  // Writes one key, creating the file and the section as needed; keeps the other lines as they are.
  // The file is replaced whole through a temporary file, so a reader never sees half of it; a new
  // file gets the create mode (0600 for files that hold passwords), an existing one keeps its mode.
  // False when the file cannot be written, or when a text cannot be held by the line format (a line
  // break anywhere, "]" in the section, "=" in the key, an empty key).
  [[nodiscard]] bool Write(std::string_view section, std::string_view key, std::string_view value) const;
  // Sets the mode that new files get (default 0644).
  void SetCreateMode(unsigned mode) { create_mode_ = mode; }

 private:
  std::string path_;
  unsigned create_mode_ = 0644;
};

}  // namespace vz
