// The .xlsx reader: the ZIP archive through libzip (read from memory, every part bounded), the
// workbook, relationship, shared-string, style and sheet parts through pugixml. Element names are
// matched without their namespace prefix, so prefixed and strict-namespace files read alike.
#include <zip.h>

#include <pugixml.hpp>

#include <charconv>
#include <cmath>
#include <cstring>
#include <map>

#include "client/sheets/workbook.h"
#include "common/text.h"

namespace vz {

namespace {

// "x:sheet" gives "sheet", and a name without a colon comes back whole. The view points into the
// given name, so it lasts only as long as the document that owns it.
std::string_view LocalName(const char* name) {
  const std::string_view full(name);
  const std::size_t colon = full.rfind(':');
  return colon == std::string_view::npos ? full : full.substr(colon + 1);
}

// Returns the first match, or a null node. pugixml gives a null node no children and empty values,
// so lookups can be chained without a check at each level.
pugi::xml_node Child(pugi::xml_node node, std::string_view name) {
  for (pugi::xml_node child : node.children()) {
    if (child.type() == pugi::node_element && LocalName(child.name()) == name) return child;
  }
  return {};
}

// An attribute by its name without prefix ("id" finds "r:id").
pugi::xml_attribute Attribute(pugi::xml_node node, std::string_view name) {
  for (pugi::xml_attribute attribute : node.attributes()) {
    if (LocalName(attribute.name()) == name) return attribute;
  }
  return {};
}

// There is no early exit: a visitor that wants to stop sets a flag and returns at once on the
// calls that follow.
template <typename Visit>
void ForEachChild(pugi::xml_node node, std::string_view name, Visit visit) {
  for (pugi::xml_node child : node.children()) {
    if (child.type() == pugi::node_element && LocalName(child.name()) == name) visit(child);
  }
}

// load_buffer parses its own copy, so the caller may reuse or release the text afterwards. A
// document that parsed only in part counts as a failure.
bool ParseXml(const std::string& text, pugi::xml_document& document) {
  // A <t> holding blanks alone keeps them.
  const unsigned options = pugi::parse_default | pugi::parse_ws_pcdata_single;
  return document.load_buffer(text.data(), text.size(), options, pugi::encoding_auto).status ==
         pugi::status_ok;
}

// The whole text must be digits: "", "-1", " 3", "12a" and numbers too large for size_t all fail.
// The value may already be overwritten on failure ("12a" leaves 12), so use it only after true.
bool ParseUnsigned(std::string_view text, std::size_t& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

bool IsTrue(std::string_view text) {
  return text == "1" || text == "true";
}

// The UTF-16 unit of an "_xHHHH_" escape at the start of text.
bool EscapedUnit(std::string_view text, char16_t& unit) {
  // An escape is exactly seven characters. The parse has to stop at index 6, so all four
  // characters between "x" and the last "_" must be hex digits: "_x000A_" gives 0x0A, "_x00G0_" is
  // refused.
  if (text.size() < 7 || text[0] != '_' || text[1] != 'x' || text[6] != '_') return false;
  unsigned value = 0;
  const auto [end, error] = std::from_chars(text.data() + 2, text.data() + 6, value, 16);
  if (error != std::errc() || end != text.data() + 6) return false;
  unit = static_cast<char16_t>(value);
  return true;
}

// Spreadsheet writers escape control characters (and "_x" itself) as "_xHHHH_".
std::string DecodeEscapes(std::string_view text) {
  // Decodes in a single pass, so produced text is not decoded again: "_x005F_x0041_" becomes
  // "_x0041_", because the scan goes on after the first seven characters.
  if (text.find("_x") == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    char16_t unit = 0;
    // Anything that is not an escape is copied byte by byte, which leaves multi-byte UTF-8
    // sequences as they were.
    if (!EscapedUnit(text.substr(i), unit)) {
      out += text[i++];
      continue;
    }
    i += 7;
    char32_t code = unit;
    char16_t low = 0;
    // Two escapes that form a surrogate pair become one code point: "_xD83D__xDE00_" gives 0x10000
    // + (0x3D << 10) + 0x200 = 0x1F600. The second escape is skipped only when it was used as the
    // low half.
    if (unit >= 0xD800 && unit < 0xDC00 && EscapedUnit(text.substr(i), low) && low >= 0xDC00 &&
        low < 0xE000) {
      code = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (low - 0xDC00);
      i += 7;
    }
    AppendUtf8(out, code);  // a lone surrogate becomes U+FFFD
  }
  return out;
}

// The text of a string item: its <t>, or the <t> of each rich-text run; phonetic guides are not text.
std::string StringItemText(pugi::xml_node item) {
  // Runs are joined before decoding, so "To" and "tal" in two runs give "Total". A null item, as
  // for a missing <is>, gives an empty string.
  std::string text;
  for (pugi::xml_node child : item.children()) {
    if (child.type() != pugi::node_element) continue;
    const std::string_view name = LocalName(child.name());
    if (name == "t") {
      text += child.child_value();
    } else if (name == "r") {
      text += Child(child, "t").child_value();
    }
  }
  return DecodeEscapes(text);
}

// "B12" -> 0-based row 11, column 1; a reference without its row digits gives the column alone.
bool ParseCellReference(std::string_view reference, std::size_t& row, std::size_t& column, bool& has_row) {
  // Letters count in base 26 with A as 1: "AB" is 1 * 26 + 2 = 28, so column 27. At most four
  // letters are taken, which keeps the sum small; a fifth falls into the row digits and fails
  // there.
  std::size_t i = 0;
  std::size_t letters = 0;
  while (i < reference.size() && i < 4) {
    const char letter =
        reference[i] >= 'a' && reference[i] <= 'z' ? static_cast<char>(reference[i] - 32) : reference[i];
    if (letter < 'A' || letter > 'Z') break;
    letters = letters * 26 + static_cast<std::size_t>(letter - 'A' + 1);
    ++i;
  }
  if (i == 0 || letters > kMaxSheetColumns) return false;
  column = letters - 1;
  has_row = i < reference.size();
  // Without digits the row is left untouched, so the caller must look at has_row before using it.
  if (!has_row) return true;
  std::size_t number = 0;
  if (!ParseUnsigned(reference.substr(i), number) || number == 0 || number > kMaxSheetRows) return false;
  row = number - 1;
  return true;
}

// Whether a number format shows a date or a time: the built-in date formats (with those of the
// Chinese, Japanese and Korean settings), or a format code with a date or time letter outside its
// quoted texts, escapes and bracketed colours and conditions ("[h]" elapsed hours still count).
bool IsDateFormat(int id, std::string_view code) {
  // These ids settle the matter before the code is looked at, so a cell style with id 14 is a date
  // even when the code is empty.
  if ((id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58)) {
    return true;
  }
  for (std::size_t i = 0; i < code.size(); ++i) {
    const char c = code[i];
    if (c == '"') {
      const std::size_t close = code.find('"', i + 1);
      // An unclosed quote or bracket ends the scan, and the format counts as a number.
      if (close == std::string_view::npos) return false;
      i = close;
    } else if (c == '\\' || c == '_' || c == '*') {
      // These marks take the next character as their operand, so it is skipped: the "d" in "0\d"
      // does not make a date.
      ++i;
    } else if (c == '[') {
      const std::size_t close = code.find(']', i + 1);
      if (close == std::string_view::npos) return false;
      const std::string_view inside = code.substr(i + 1, close - i - 1);
      // "[h]:mm" is a time because the bracket holds only time letters. "[Red]0" is not: "R" is
      // outside the set, so the scan resumes after the bracket.
      if (!inside.empty() && inside.find_first_not_of("hHmMsS") == std::string_view::npos) return true;
      // strchr also finds the terminating null of its set, so a null character in the code has to
      // be ruled out separately.
      i = close;
    } else if (std::strchr("yYmMdDhHsS", c) != nullptr && c != '\0') {
      return true;
    }
  }
  return false;
}

// A part name resolved against the folder of the part that names it ("worksheets/a.xml" from
// "xl/workbook.xml" is "xl/worksheets/a.xml"); "" when it climbs out of the archive.
std::string ResolvePart(std::string_view source, std::string_view target) {
  std::string joined(target);
  const std::size_t slash = source.rfind('/');
  // A target with a leading slash is taken from the archive root; its empty first segment is
  // dropped below.
  if (!target.starts_with('/') && slash != std::string_view::npos) {
    joined = std::string(source.substr(0, slash + 1)) + joined;
  }
  std::vector<std::string> segments;
  std::size_t start = 0;
  while (start <= joined.size()) {
    std::size_t end = joined.find('/', start);
    if (end == std::string::npos) end = joined.size();
    const std::string segment = joined.substr(start, end - start);
    // "../a.xml" named by "xl/workbook.xml" gives "a.xml". With "../../a.xml" the second ".."
    // finds no segment left, and the empty result is refused by ReadPart.
    if (segment == "..") {
      if (segments.empty()) return "";
      segments.pop_back();
    } else if (!segment.empty() && segment != ".") {
      segments.push_back(segment);
    }
    start = end + 1;
  }
  std::string path;
  for (const std::string& segment : segments) path += (path.empty() ? "" : "/") + segment;
  return path;
}

// "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels"; an empty part gives "_rels/.rels", the
// relationships of the package itself.
std::string RelationshipsOf(std::string_view part) {
  const std::size_t slash = part.rfind('/');
  const std::string folder(slash == std::string_view::npos ? "" : part.substr(0, slash + 1));
  const std::string name(slash == std::string_view::npos ? part : part.substr(slash + 1));
  return folder + "_rels/" + name + ".rels";
}

struct Relationship {
  std::string type;    // the last segment of the type URI ("worksheet", "sharedStrings", ...)
  std::string target;  // resolved part name
};

// Open must succeed before a sheet is read: it opens the archive and fills the sheet lists, while
// strings and styles wait for the first ReadSheet. That const call fills the mutable caches
// without a lock, so calls on one workbook must not overlap.
class XlsxWorkbook : public Workbook {
 public:
  explicit XlsxWorkbook(std::string bytes) : bytes_(std::move(bytes)) {}
  ~XlsxWorkbook() override {
    // Closes the archive without writing. This runs before the members are destroyed, so the bytes
    // are still there while libzip lets go of them.
    if (archive_) zip_discard(archive_);
  }
  XlsxWorkbook(const XlsxWorkbook&) = delete;
  XlsxWorkbook& operator=(const XlsxWorkbook&) = delete;

  bool Open();
  bool ReadSheet(int index, SheetRows& rows) const override;

 private:
  bool ReadPart(const std::string& name, std::string& text) const;
  bool ReadRelationships(const std::string& part, std::map<std::string, Relationship>& relationships) const;
  bool LoadSharedParts() const;
  std::string CellText(pugi::xml_node cell) const;

  // The archive reads straight from this buffer, so it must not change or move while archive_ is
  // open.
  std::string bytes_;
  zip_t* archive_ = nullptr;
  // Runs parallel to the sheet names. An empty entry marks a sheet whose relationship id was not
  // found; the sheet is still listed, but reading it fails.
  std::vector<std::string> sheet_parts_;
  std::string strings_part_;
  std::string styles_part_;
  bool date1904_ = false;

  // Read at the first sheet read: a listing of the sheets does not need them.
  mutable bool shared_loaded_ = false;
  // Indexed by the number in the <v> of a cell of type "s", so an item without text must still
  // take its place.
  mutable std::vector<std::string> shared_strings_;
  // Indexed by a cell's "s" attribute, the position of its <xf> in cellXfs; true where the format
  // shows a date or time.
  mutable std::vector<bool> date_styles_;
};

// Returns the part unpacked. On failure the text may hold a partial read and must not be used.
bool XlsxWorkbook::ReadPart(const std::string& name, std::string& text) const {
  if (name.empty()) return false;
  const zip_int64_t index = zip_name_locate(archive_, name.c_str(), ZIP_FL_NOCASE);
  if (index < 0) return false;
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat_index(archive_, static_cast<zip_uint64_t>(index), 0, &stat) != 0) return false;
  // An early refusal from the stated size, made only when libzip says that the field is filled in.
  if ((stat.valid & ZIP_STAT_SIZE) && stat.size > kMaxWorkbookPartBytes) return false;
  zip_file_t* file = zip_fopen_index(archive_, static_cast<zip_uint64_t>(index), 0);
  if (!file) return false;
  // The stated size is not trusted: reading stops once the bound is passed.
  text.clear();
  char buffer[1 << 16];
  bool ok = true;
  for (;;) {
    const zip_int64_t got = zip_fread(file, buffer, sizeof buffer);
    if (got < 0) ok = false;
    if (got <= 0) break;
    // Tested before appending, so the text never grows beyond the bound.
    if (text.size() + static_cast<std::size_t>(got) > kMaxWorkbookPartBytes) {
      ok = false;
      break;
    }
    text.append(buffer, static_cast<std::size_t>(got));
  }
  zip_fclose(file);
  return ok;
}

bool XlsxWorkbook::ReadRelationships(const std::string& part,
                                     std::map<std::string, Relationship>& relationships) const {
  std::string text;
  pugi::xml_document document;
  if (!ReadPart(RelationshipsOf(part), text) || !ParseXml(text, document)) return false;
  ForEachChild(Child(document, "Relationships"), "Relationship", [&](pugi::xml_node node) {
    // An external target lies outside the archive and names no part in it.
    if (std::string_view(node.attribute("TargetMode").value()) == "External") return;
    const std::string_view type = node.attribute("Type").value();
    const std::size_t slash = type.rfind('/');
    // A repeated Id replaces the earlier entry.
    relationships[node.attribute("Id").value()] = {
        std::string(slash == std::string_view::npos ? type : type.substr(slash + 1)),
        ResolvePart(part, node.attribute("Target").value())};
  });
  return true;
}

// Finds the workbook part, then its related parts, then the sheet list, as each step needs the
// names found by the one before. After a failure the object is only fit to be destroyed, and its
// destructor closes whatever was opened.
bool XlsxWorkbook::Open() {
  zip_error_t error;
  zip_error_init(&error);
  // The 0 keeps the bytes owned by this object, so libzip neither copies nor frees them.
  zip_source_t* source = zip_source_buffer_create(bytes_.data(), bytes_.size(), 0, &error);
  if (!source) return false;
  archive_ = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
  zip_error_fini(&error);
  if (!archive_) {
    // The archive takes over the source only when opening succeeds; after a failure it still
    // belongs to this function.
    zip_source_free(source);
    return false;
  }
  const zip_int64_t entries = zip_get_num_entries(archive_, 0);
  if (entries <= 0 || static_cast<std::size_t>(entries) > kMaxWorkbookArchiveEntries) return false;

  std::string workbook_part = "xl/workbook.xml";
  std::map<std::string, Relationship> package;
  // A package without readable relationships falls back to the usual workbook name. The workbook's
  // own relationships are required, because the sheets' part names come only from them.
  if (ReadRelationships("", package)) {
    for (const auto& [id, relationship] : package) {
      if (relationship.type == "officeDocument") workbook_part = relationship.target;
    }
  }
  std::map<std::string, Relationship> parts;
  if (!ReadRelationships(workbook_part, parts)) return false;
  // The map is ordered by id as text, so if two entries share a type, the later id in that order
  // wins ("rId2" comes after "rId10").
  for (const auto& [id, relationship] : parts) {
    if (relationship.type == "sharedStrings") strings_part_ = relationship.target;
    if (relationship.type == "styles") styles_part_ = relationship.target;
  }

  std::string text;
  pugi::xml_document document;
  if (!ReadPart(workbook_part, text) || !ParseXml(text, document)) return false;
  const pugi::xml_node workbook = Child(document, "workbook");
  date1904_ = IsTrue(Attribute(Child(workbook, "workbookPr"), "date1904").value());
  bool too_many = false;
  ForEachChild(Child(workbook, "sheets"), "sheet", [&](pugi::xml_node sheet) {
    // Too many sheets refuse the whole file instead of cutting the list short.
    if (sheet_names_.size() >= kMaxWorkbookSheets) {
      too_many = true;
      return;
    }
    const auto found = parts.find(Attribute(sheet, "id").value());
    sheet_names_.push_back(sheet.attribute("name").value());
    sheet_parts_.push_back(found == parts.end() ? std::string() : found->second.target);
  });
  if (too_many || sheet_names_.empty()) return false;
  std::size_t active = 0;
  const pugi::xml_node view = Child(Child(workbook, "bookViews"), "workbookView");
  // A missing, malformed or out-of-range tab leaves the active sheet at its initial value.
  if (ParseUnsigned(view.attribute("activeTab").value(), active) && active < sheet_names_.size()) {
    active_sheet_ = static_cast<int>(active);
  }
  return true;
}

bool XlsxWorkbook::LoadSharedParts() const {
  // The flag is set only at the end, after both parts have loaded; until then every sheet read
  // fails.
  if (shared_loaded_) return true;
  std::string text;
  pugi::xml_document document;
  // A workbook without strings or styles has no such part; one that names a broken part is broken.
  if (!strings_part_.empty()) {
    if (!ReadPart(strings_part_, text) || !ParseXml(text, document)) return false;
    ForEachChild(Child(document, "sst"), "si",
                 [&](pugi::xml_node item) { shared_strings_.push_back(StringItemText(item)); });
  }
  if (!styles_part_.empty()) {
    if (!ReadPart(styles_part_, text) || !ParseXml(text, document)) return false;
    const pugi::xml_node styles = Child(document, "styleSheet");
    std::map<int, std::string> codes;
    // The custom codes must be collected before the cell formats below, which look them up by id.
    ForEachChild(Child(styles, "numFmts"), "numFmt", [&](pugi::xml_node format) {
      codes[format.attribute("numFmtId").as_int()] = format.attribute("formatCode").value();
    });
    ForEachChild(Child(styles, "cellXfs"), "xf", [&](pugi::xml_node xf) {
      const int id = xf.attribute("numFmtId").as_int();
      const auto code = codes.find(id);
      // An id without a custom code is judged by its number alone: 14 is a date, 2 is not.
      date_styles_.push_back(IsDateFormat(id, code == codes.end() ? std::string_view() : code->second));
    });
  }
  shared_loaded_ = true;
  return true;
}

// Chooses by the cell's type attribute; an absent or other type is read as a number. The shared
// strings and date styles must be loaded first.
std::string XlsxWorkbook::CellText(pugi::xml_node cell) const {
  const std::string_view type = cell.attribute("t").value();
  const std::string_view value = Child(cell, "v").child_value();
  if (type == "s") {
    std::size_t index = 0;
    // An index that is malformed or past the end gives an empty cell and does not fail the sheet.
    return ParseUnsigned(value, index) && index < shared_strings_.size() ? shared_strings_[index] : "";
  }
  if (type == "inlineStr") return StringItemText(Child(cell, "is"));
  if (type == "str" || type == "e") return DecodeEscapes(value);
  if (type == "b") return value.empty() ? "" : (value == "1" ? "TRUE" : "FALSE");
  if (type == "d") {
    // An ISO 8601 date and time as the date text of a date serial.
    std::string text(value.substr(0, 19));
    if (text.size() > 10 && text[10] == 'T') text[10] = ' ';
    if (text.ends_with(" 00:00:00") || text.ends_with(" 00:00")) text.resize(10);
    return text;
  }
  if (value.empty()) return "";
  double number = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
  // from_chars also accepts "inf" and "nan", hence the finite test. Whatever is not a plain finite
  // number is shown as written.
  if (error != std::errc() || end != value.data() + value.size() || !std::isfinite(number)) {
    return std::string(value);
  }
  std::size_t style = 0;
  // A cell without a style gives an empty text here, fails the parse and is shown as a plain
  // number.
  if (ParseUnsigned(cell.attribute("s").value(), style) && style < date_styles_.size() &&
      date_styles_[style]) {
    return SheetDateText(number, date1904_);
  }
  return SheetNumberText(number);
}

bool XlsxWorkbook::ReadSheet(int index, SheetRows& rows) const {
  // Cleared before any test, so that every failing return leaves the rows empty.
  rows.clear();
  if (index < 0 || static_cast<std::size_t>(index) >= sheet_parts_.size() || !LoadSharedParts()) return false;
  std::string text;
  pugi::xml_document document;
  if (!ReadPart(sheet_parts_[static_cast<std::size_t>(index)], text) || !ParseXml(text, document))
    return false;
  // The document holds its own copy, so the part's text is released before the cells are built.
  text = std::string();

  std::size_t cells = 0;
  // The place of a row that states no number: after r="5" (index 4), an unnumbered row goes to
  // index 5. next_column does the same for cells.
  std::size_t next_row = 0;
  bool ok = true;
  ForEachChild(Child(Child(document, "worksheet"), "sheetData"), "row", [&](pugi::xml_node row_node) {
    if (!ok) return;
    std::size_t row = next_row;
    const pugi::xml_attribute number = row_node.attribute("r");
    // Row numbers count from 1, so 0 is refused; that also keeps the decrement below from wrapping
    // around.
    if (number && (!ParseUnsigned(number.value(), row) || row == 0 || row > kMaxSheetRows)) {
      ok = false;
      return;
    }
    if (number) --row;
    next_row = row + 1;
    std::size_t next_column = 0;
    ForEachChild(row_node, "c", [&](pugi::xml_node cell) {
      if (!ok) return;
      std::size_t column = next_column;
      std::size_t unused_row = 0;
      bool has_row = false;
      const pugi::xml_attribute reference = cell.attribute("r");
      // A cell goes into the row element that holds it. Row digits in its own reference are
      // checked for range but do not move it.
      if (reference && !ParseCellReference(reference.value(), unused_row, column, has_row)) {
        ok = false;
        return;
      }
      next_column = column + 1;
      ok = PutSheetCell(rows, row, column, CellText(cell), cells);
    });
  });
  // A sheet is read whole or not at all: cells placed before the error are dropped.
  if (!ok) {
    rows.clear();
    return false;
  }
  TrimSheetRows(rows);
  return true;
}

}  // namespace

std::unique_ptr<Workbook> OpenXlsxWorkbook(std::string bytes) {
  // The size limit is applied before libzip sees the bytes. Refused size and failed Open both give
  // a null pointer.
  if (bytes.size() > kMaxWorkbookFileBytes) return nullptr;
  auto workbook = std::make_unique<XlsxWorkbook>(std::move(bytes));
  if (!workbook->Open()) return nullptr;
  return workbook;
}

}  // namespace vz
