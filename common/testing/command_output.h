// What a shell command writes to its standard output: the print tests read the PDF files they print
// with pdftotext and pdfinfo.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

namespace vz::testing_support {

inline std::string CommandOutput(const std::string& command) {
  std::string text;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
  if (!pipe) return text;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0;) text.append(buffer, n);
  return text;
}

}  // namespace vz::testing_support
