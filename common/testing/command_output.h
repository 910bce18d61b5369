// What a shell command writes to its standard output: the print tests read the PDF files they print
// with pdftotext and pdfinfo; and the line of such a text that holds a given piece.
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

// The whole line of `text` around the first place of `piece`; "" when the text does not hold it.
inline std::string LineHolding(const std::string& text, const std::string& piece) {
  const std::size_t at = text.find(piece);
  if (at == std::string::npos) return {};
  const std::size_t start = at == 0 ? 0 : text.rfind('\n', at - 1) + 1;
  const std::size_t end = text.find('\n', at);
  return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

}  // namespace vz::testing_support
