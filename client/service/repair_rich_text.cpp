/*
 * Converts styled text between the RepairRichText model and RTF markup. The writer collects the
 * fonts and colours its runs use while it builds the body, then puts the tables made from them in
 * front. The reader walks the markup once, keeping the current formatting in an RtfState that is
 * saved at each opening brace and restored at the closing one. Document bytes gather in a pending
 * buffer and are decoded and attached to a run just before the formatting can change. Fonts and
 * colours are resolved as a run is added, so their tables must precede the text.
 */
#include "client/service/repair_rich_text.h"

#include <cctype>
#include <cstdlib>
#include <map>

#include "common/text.h"

namespace vz {

namespace {

std::string EscapedRtfText(std::string_view utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    char32_t code = c;
    std::size_t length = 1;
    // The length tests keep the decoder inside the view: a lead byte without enough bytes after it
    // is taken alone as one code.
    if (c >= 0xF0 && i + 3 < utf8.size()) {
      code = ((c & 0x07u) << 18) | ((utf8[i + 1] & 0x3Fu) << 12) | ((utf8[i + 2] & 0x3Fu) << 6) | (utf8[i + 3] & 0x3Fu);
      length = 4;
    } else if (c >= 0xE0 && i + 2 < utf8.size()) {
      code = ((c & 0x0Fu) << 12) | ((utf8[i + 1] & 0x3Fu) << 6) | (utf8[i + 2] & 0x3Fu);
      length = 3;
    } else if (c >= 0xC0 && i + 1 < utf8.size()) {
      code = ((c & 0x1Fu) << 6) | (utf8[i + 1] & 0x3Fu);
      length = 2;
    }
    i += length;
    if (code == '{' || code == '}') {
      out += '\\';
      out += char(code);
    } else if (code == '\\' || code == '&' || code == '\r') {
      // As a code-page byte, so that the stored text reads back as it was written: a desk reads a stored
      // line break, and a backslash followed by "n", as CR LF, and an "&" is stored as its full-width
      // form.
      static const char kHex[] = "0123456789abcdef";
      out += "\\'";
      out += kHex[code >> 4];
      out += kHex[code & 15];
    } else if (code == '\t') {
      out += "\\tab ";
    } else if (code == '\n') {
      out += "\\line ";
    } else if (code < 0x80) {
      out += char(code);
    } else if (code < 0x10000) {
      out += "\\u" + std::to_string(static_cast<std::int16_t>(code)) + "?";
    } else {
      // Outside the basic plane: a surrogate pair, as RTF writers do.
      const char32_t v = code - 0x10000;
      out += "\\u" + std::to_string(static_cast<std::int16_t>(0xD800 + (v >> 10))) + "?";
      out += "\\u" + std::to_string(static_cast<std::int16_t>(0xDC00 + (v & 0x3FF))) + "?";
    }
  }
  return out;
}

// A font name in the font table: GBK bytes as \'hh, as the table is read in the text's code page.
std::string GbkEscapedFontName(std::string_view utf8) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  for (const char c : Utf8ToGbk(utf8)) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte >= 0x80) {
      out += "\\'";
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    } else if (c != ';' && c != '{' && c != '}' && c != '\\') {
      out += c;
    }
  }
  return out;
}

// What a group carries into its nested groups.
struct RtfState {
  // -1 matches no font number the writer emits, so the run's font name stays empty.
  int font = -1;
  int half_points = 0;
  int style = 0;
  int color = 0;
  int skip_unicode = 1;
  bool destination = false;  // text is not part of the document (font table, pictures...)
};

// Good for one Read(), which moves the finished document out. It holds only a view, so the
// caller's text must outlive it.
class RtfReader {
 public:
  explicit RtfReader(std::string_view rtf) : rtf_(rtf) {}

  RepairRichText Read() {
    paragraph_ = RepairRichParagraph();
    std::vector<RtfState> stack;
    RtfState state;
    std::string table_text;  // the current font table entry's name
    int table_font = -1;
    enum class Table { kNone, kFonts, kColors } table = Table::kNone;
    // Pushed and popped together with the state stack, so leaving a table's group also ends table
    // mode.
    std::vector<Table> table_stack;
    int colour_part[3] = {0, 0, 0};
    bool colour_started = false;

    while (pos_ < rtf_.size()) {
      const char c = rtf_[pos_];
      if (c == '{') {
        // The pending text belongs to the formatting in force so far, so it is flushed before a
        // group can change it.
        FlushBytes(state);
        stack.push_back(state);
        table_stack.push_back(table);
        ++pos_;
        continue;
      }
      if (c == '}') {
        FlushBytes(state);
        // Keeps a last font entry that its group closes without a ";".
        if (table == Table::kFonts && table_font >= 0 && !table_text.empty()) {
          fonts_[table_font] = FontName(table_text);
          table_text.clear();
        }
        if (!stack.empty()) {
          state = stack.back();
          stack.pop_back();
          table = table_stack.back();
          table_stack.pop_back();
        }
        ++pos_;
        continue;
      }
      // Raw line breaks only lay out the markup; breaks in the text arrive as \line, \par or an
      // escaped byte.
      if (c == '\r' || c == '\n') {
        ++pos_;
        continue;
      }
      if (c != '\\') {
        if (table == Table::kFonts) {
          if (c == ';') {
            if (table_font >= 0) fonts_[table_font] = FontName(table_text);
            table_text.clear();
          } else {
            table_text += c;
          }
        } else if (table == Table::kColors) {
          if (c == ';') {
            // An entry with no components, such as the leading ";" of the table, is stored as
            // undefined yet still takes an index, so that \cf numbers stay aligned.
            // \red255\green128\blue0; becomes 0xFF8000.
            colours_.push_back(colour_started
                                   ? (std::uint32_t(colour_part[0]) << 16) | (std::uint32_t(colour_part[1]) << 8) |
                                         std::uint32_t(colour_part[2])
                                   : 0);
            colours_defined_.push_back(colour_started);
            colour_part[0] = colour_part[1] = colour_part[2] = 0;
            colour_started = false;
          }
        } else if (!state.destination) {
          pending_bytes_ += c;
        }
        ++pos_;
        continue;
      }
      // A control symbol or word.
      ++pos_;
      if (pos_ >= rtf_.size()) break;
      const char symbol = rtf_[pos_];
      if (!std::isalpha(static_cast<unsigned char>(symbol))) {
        ++pos_;
        if (symbol == '\\' || symbol == '{' || symbol == '}') {
          if (!state.destination && table == Table::kNone) pending_bytes_ += symbol;
        } else if (symbol == '\'') {
          const int byte = ReadHexByte();
          if (byte >= 0 && table == Table::kFonts) {
            table_text += char(byte);
          } else if (byte >= 0 && !state.destination) {
            // Escaped bytes join the buffer undecoded, because a GBK character may be spread over
            // two \'hh escapes.
            pending_bytes_ += char(byte);
          }
        } else if (symbol == '*') {
          // Marks the rest of the group as not document text; the closing brace brings back the
          // outer state.
          state.destination = true;
        } else if (symbol == '~') {
          if (!state.destination) pending_bytes_ += ' ';
        }
        continue;
      }
      std::string word;
      while (pos_ < rtf_.size() && std::isalpha(static_cast<unsigned char>(rtf_[pos_]))) word += rtf_[pos_++];
      bool has_number = false;
      int number = 0;
      bool negative = false;
      if (pos_ < rtf_.size() && rtf_[pos_] == '-') {
        negative = true;
        ++pos_;
      }
      while (pos_ < rtf_.size() && std::isdigit(static_cast<unsigned char>(rtf_[pos_]))) {
        has_number = true;
        number = number * 10 + (rtf_[pos_++] - '0');
      }
      if (negative) number = -number;
      // One space after a control word is its delimiter and not text; a second space would be
      // kept.
      if (pos_ < rtf_.size() && rtf_[pos_] == ' ') ++pos_;

      // Comes before the table branches, so that the fallback characters are skipped there too and
      // don't end up in a font name.
      if (word == "u" && has_number) {
        FlushBytes(state);
        if (!state.destination && table == Table::kNone) AppendUnicode(state, number);
        SkipFallback(state.skip_unicode);
        continue;
      }
      if (word == "uc") {
        state.skip_unicode = has_number ? number : 1;
        continue;
      }
      if (table == Table::kColors) {
        if (word == "red" || word == "green" || word == "blue") {
          colour_part[word == "red" ? 0 : word == "green" ? 1 : 2] = number;
          colour_started = true;
        }
        continue;
      }
      if (table == Table::kFonts) {
        if (word == "f") table_font = number;
        continue;
      }
      // Any other word may change the formatting or add text of its own, so earlier bytes go out
      // first to keep their style and order.
      FlushBytes(state);
      if (word == "fonttbl") {
        table = Table::kFonts;
      } else if (word == "colortbl") {
        table = Table::kColors;
      } else if (word == "ansicpg") {
        // Only 65001 selects UTF-8; any other number leaves the bytes to be read as GBK. It has to
        // come before the first non-ASCII text.
        utf8_code_page_ = number == 65001;
      } else if (word == "f") {
        state.font = number;
      } else if (word == "fs") {
        state.half_points = number;
      } else if (word == "b") {
        // A bare \b turns bold on and \b0 turns it off; the italic and underline words work alike.
        SetFlag(state.style, kRepairRichBold, !has_number || number != 0);
      } else if (word == "i") {
        SetFlag(state.style, kRepairRichItalic, !has_number || number != 0);
      } else if (word == "ul") {
        SetFlag(state.style, kRepairRichUnderline, !has_number || number != 0);
      } else if (word == "ulnone") {
        SetFlag(state.style, kRepairRichUnderline, false);
      } else if (word == "plain") {
        // Resets character formatting only: the fallback count, the destination flag and the
        // paragraph's alignment stay.
        state.font = -1;
        state.half_points = 0;
        state.style = 0;
        state.color = 0;
      } else if (word == "cf") {
        state.color = number;
      } else if (word == "pard") {
        paragraph_.alignment = 1;
      } else if (word == "ql") {
        paragraph_.alignment = 1;
      } else if (word == "qc") {
        paragraph_.alignment = 2;
      } else if (word == "qr") {
        paragraph_.alignment = 3;
      } else if (word == "par") {
        if (!state.destination) EndParagraph();
      } else if (word == "line") {
        if (!state.destination) AppendText(state, "\n");
      } else if (word == "tab") {
        if (!state.destination) AppendText(state, "\t");
      } else if (IsDestination(word)) {
        state.destination = true;
      }
    }
    FlushBytes(state);
    // Keeps closing text that has no \par. Output of the writer ends each paragraph with one, so
    // no extra paragraph appears.
    if (!paragraph_.runs.empty()) EndParagraph();
    return std::move(document_);
  }

 private:
  static bool IsDestination(const std::string& word) {
    static const char* const kWords[] = {"pict", "stylesheet", "info", "header", "footer", "object",
                                         "listtable", "listoverridetable", "generator", "themedata"};
    for (const char* known : kWords)
      if (word == known) return true;
    return false;
  }
  static void SetFlag(int& style, int flag, bool on) { style = on ? (style | flag) : (style & ~flag); }
  // A font table entry's name, read as its bytes stand (GBK unless the text says UTF-8).
  std::string FontName(const std::string& bytes) const {
    return Trim(utf8_code_page_ || IsAsciiOnly(bytes) ? bytes : GbkToUtf8(bytes));
  }

  // Returns -1 when fewer than two characters remain, or when the two don't parse as a whole hex
  // number; in the second case they are still consumed.
  int ReadHexByte() {
    if (pos_ + 2 > rtf_.size()) return -1;
    const std::string hex(rtf_.substr(pos_, 2));
    pos_ += 2;
    char* end = nullptr;
    const long value = std::strtol(hex.c_str(), &end, 16);
    return end == hex.c_str() + 2 ? int(value) : -1;
  }

  // A \'hh escape counts as one character. A brace or any other control word ends the skip early,
  // so that markup isn't swallowed when the fallback is shorter than announced.
  void SkipFallback(int count) {
    for (int i = 0; i < count && pos_ < rtf_.size(); ++i) {
      if (rtf_[pos_] == '\\' && pos_ + 1 < rtf_.size() && rtf_[pos_ + 1] == '\'') {
        pos_ += 4;
      } else if (rtf_[pos_] == '{' || rtf_[pos_] == '}' || rtf_[pos_] == '\\') {
        return;
      } else {
        ++pos_;
      }
    }
  }

  void AppendUnicode(const RtfState& state, int number) {
    // Undoes the signed form: -250 becomes 65286, which is U+FF06.
    char32_t code = char32_t(number < 0 ? number + 65536 : number);
    if (code >= 0xD800 && code < 0xDC00) {
      high_surrogate_ = code;
      return;
    }
    if (code >= 0xDC00 && code < 0xE000 && high_surrogate_) {
      code = 0x10000 + ((high_surrogate_ - 0xD800) << 10) + (code - 0xDC00);
    }
    high_surrogate_ = 0;
    std::string text;
    AppendUtf8(text, code);
    AppendText(state, text);
  }

  void FlushBytes(const RtfState& state) {
    if (pending_bytes_.empty()) return;
    const std::string bytes = std::move(pending_bytes_);
    // A moved-from string has unspecified contents, so it is cleared before more bytes are
    // gathered.
    pending_bytes_.clear();
    AppendText(state, utf8_code_page_ || IsAsciiOnly(bytes) ? bytes : GbkToUtf8(bytes));
  }
  static bool IsAsciiOnly(const std::string& bytes) {
    for (const char c : bytes)
      if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
  }

  void AppendText(const RtfState& state, const std::string& text) {
    if (text.empty()) return;
    RepairRichRun run;
    const auto font = fonts_.find(state.font);
    run.font = font == fonts_.end() ? std::string() : font->second;
    run.half_points = state.half_points;
    run.style = state.style;
    // Index 0, an index past the table and an undefined entry all leave the run without a colour
    // of its own.
    if (state.color > 0 && std::size_t(state.color) < colours_.size() && colours_defined_[std::size_t(state.color)]) {
      run.has_color = true;
      run.color = colours_[std::size_t(state.color)];
    }
    if (!paragraph_.runs.empty()) {
      RepairRichRun& last = paragraph_.runs.back();
      // With its text made equal to the new run's, the copy compares by formatting alone. Matching
      // pieces are joined, so text cut up by escapes or groups comes back as one run.
      RepairRichRun same = last;
      same.text = run.text;
      if (same == run) {
        last.text += text;
        return;
      }
    }
    run.text = text;
    paragraph_.runs.push_back(std::move(run));
  }

  void EndParagraph() {
    // Paragraphs without runs are stored too, so blank lines survive.
    document_.push_back(paragraph_);
    const int alignment = paragraph_.alignment;
    paragraph_ = RepairRichParagraph();
    paragraph_.alignment = alignment;  // until the next \pard
  }

  std::string_view rtf_;
  std::size_t pos_ = 0;
  std::string pending_bytes_;
  bool utf8_code_page_ = false;
  // The first half of a surrogate pair still waiting for its second; 0 when there is none.
  char32_t high_surrogate_ = 0;
  std::map<int, std::string> fonts_;
  std::vector<std::uint32_t> colours_;
  // Runs parallel to colours_, telling a real black from an entry that names no colour.
  std::vector<bool> colours_defined_;
  RepairRichParagraph paragraph_;
  RepairRichText document_;
};

}  // namespace

bool LooksLikeRepairRtf(std::string_view text) {
  return Trim(text).starts_with("{\\rtf");
}

std::string WriteRepairRtf(const RepairRichText& text) {
  std::vector<std::string> fonts;
  std::vector<std::uint32_t> colours;
  // Returns the value's position in the list, appending it on first use, so equal fonts or colours
  // share one table entry.
  const auto index_of = [](auto& list, const auto& value) {
    for (std::size_t i = 0; i < list.size(); ++i)
      if (list[i] == value) return int(i);
    list.push_back(value);
    return int(list.size() - 1);
  };
  std::string body;
  for (const RepairRichParagraph& paragraph : text) {
    body += "\\pard";
    body += paragraph.alignment == 2 ? "\\qc" : paragraph.alignment == 3 ? "\\qr" : "\\ql";
    for (const RepairRichRun& run : paragraph.runs) {
      // Each run gets its own group and starts from \plain, so its formatting can't leak into the
      // next.
      body += "{\\plain";
      if (!run.font.empty()) body += "\\f" + std::to_string(index_of(fonts, run.font));
      if (run.half_points > 0) body += "\\fs" + std::to_string(run.half_points);
      if (run.style & kRepairRichBold) body += "\\b";
      if (run.style & kRepairRichItalic) body += "\\i";
      if (run.style & kRepairRichUnderline) body += "\\ul";
      // Shifted by one because entry 0 of the colour table is the empty one: the first colour
      // collected is \cf1.
      if (run.has_color) body += "\\cf" + std::to_string(index_of(colours, run.color) + 1);
      // The space ends the last control word; without it, text starting with a letter or digit
      // would be read as part of that word.
      body += " " + EscapedRtfText(run.text) + "}";
    }
    body += "\\par\r\n";
  }
  std::string rtf = "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl";
  // Gives \deff0 an entry to refer to when no run names a font.
  if (fonts.empty()) fonts.push_back("SimSun");
  for (std::size_t i = 0; i < fonts.size(); ++i)
    rtf += "{\\f" + std::to_string(i) + "\\fnil " + GbkEscapedFontName(fonts[i]) + ";}";
  rtf += "}{\\colortbl ;";
  for (const std::uint32_t colour : colours) {
    rtf += "\\red" + std::to_string((colour >> 16) & 0xFF) + "\\green" + std::to_string((colour >> 8) & 0xFF) +
           "\\blue" + std::to_string(colour & 0xFF) + ";";
  }
  rtf += "}\r\n" + body + "}";
  return rtf;
}

// On false, text is left as it was; on success its former content is replaced.
bool ReadRepairRtf(std::string_view rtf, RepairRichText& text) {
  if (!LooksLikeRepairRtf(rtf)) return false;
  text = RtfReader(rtf).Read();
  return true;
}

}  // namespace vz
