// The modal window "转换数据" in which the help's makers copy the help from its Access source (.xbook)
// into the SQLite help database that the help viewer reads.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>

#include "client/admin/help_converter.h"
#include "platform/ui/window.h"

class QLineEdit;

namespace vz {

class HelpConverterWindow : public ui::Window {
  Q_OBJECT

 public:
  // Opens the source file as a HelpSource; the Access reader unless replaced.
  using SourceOpener = std::function<std::unique_ptr<HelpSource>(const std::filesystem::path&)>;

  explicit HelpConverterWindow(std::filesystem::path program_folder, SourceOpener open_source = &OpenAccessHelpSource);

  void OnBrowseSource();
  void OnBrowseTarget();
  void Convert();

 private:
  std::filesystem::path program_folder_;
  SourceOpener open_source_;
  QLineEdit* source_;
  QLineEdit* target_;
};

}  // namespace vz
