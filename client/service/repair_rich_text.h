// The rich-text remarks of the repair knowledge base as RTF: the subset the remark editor writes and
// reads back (font, size, bold/italic/underline, text colour, paragraph alignment). Plain C++, no
// widgets: the window turns a RepairRichText into its editor's document and back.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vz {

// Style flags as the editor's toolbar counts them.
inline constexpr int kRepairRichBold = 1;
inline constexpr int kRepairRichItalic = 2;
inline constexpr int kRepairRichUnderline = 4;

struct RepairRichRun {
  std::string text;       // UTF-8
  std::string font;       // "" the default font
  int half_points = 0;    // size in half points, 0 the default size
  int style = 0;          // kRepairRichBold | kRepairRichItalic | kRepairRichUnderline
  bool has_color = false;
  std::uint32_t color = 0;  // 0xRRGGBB
  bool operator==(const RepairRichRun&) const = default;
};

struct RepairRichParagraph {
  int alignment = 1;  // 1 left, 2 centre, 3 right
  std::vector<RepairRichRun> runs;
  bool operator==(const RepairRichParagraph&) const = default;
};

using RepairRichText = std::vector<RepairRichParagraph>;

// The RTF text of the document: an ASCII text (other characters as \uN escapes).
std::string WriteRepairRtf(const RepairRichText& text);
// Reads an RTF text; false when it does not start as RTF ("{\rtf"). Unknown control words and
// destinations are skipped; \'hh bytes are read in the code page the text names (936 GBK by default).
bool ReadRepairRtf(std::string_view rtf, RepairRichText& text);
// Whether the text starts as RTF.
bool LooksLikeRepairRtf(std::string_view text);

}  // namespace vz
