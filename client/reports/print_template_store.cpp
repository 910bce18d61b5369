/*
 * Moves print templates between the database table dylb, a file copy in the program's RePort
 * folder and a PrintSheet. Open reads the row and remembers what it held: the text as hex, the
 * pictures as a SHA-256 and the detail row. Save uses these as conditions, so a row that has
 * changed since is refused instead of overwritten. It writes the file copy first, then the text in
 * a batch, then the pictures on their own, and moves the remembered values forward as each
 * database write succeeds. All pictures share one blob, joined by a separator and cut apart again
 * on loading.
 */
#include "client/reports/print_template_store.h"

#include <cmath>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <utility>

#include <openssl/evp.h>

#include "client/data/data_service.h"
#include "client/documents/save_batch.h"
#include "client/reports/print_template.h"
#include "common/hex_literal.h"
#include "common/json_object.h"
#include "common/text.h"

namespace vz {

namespace {

// Picture data may contain these two bytes as well, so finding them does not yet prove a border
// between two pictures.
constexpr std::string_view kPictureSeparator = "\xA1\xF4";  // "◆" in GBK
// Gives a text without XML declaration the root and table that LoadPrintTemplate expects;
// kPreXmlTail closes both.
constexpr std::string_view kPreXmlHead =
    "<?xml version=\"1.0\" encoding=\"GBK\"?><root><table FONT-SIZE=\"9pt\" class=\"tblGenFixed\">";
constexpr std::string_view kPreXmlTail = "</table></root>";

// Reduces an id to a plain non-negative number, so it can stand in a statement without escaping. A
// negative id becomes "0".
std::string IdText(std::string_view id) {
  return std::to_string(std::max(0LL, LeadingInteger(id)));
}

// The search has to go on behind each replacement: Convert replaces "FONT-SIZE:" with a text that
// contains it, and a search from the same place would not end.
std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// Tells JPEG, PNG, GIF and BMP data by its first bytes. The BMP mark is only two letters, so it is
// the likeliest to turn up by chance.
bool StartsWithPicture(std::string_view bytes) {
  return bytes.starts_with("\xFF\xD8\xFF") || bytes.starts_with("\x89PNG") || bytes.starts_with("GIF8") ||
         bytes.starts_with("BM");
}

// The pieces of a picture list cut before every picture signature.
std::vector<std::string> SplitBeforeSignatures(std::string_view joined) {
  // A separator counts only when a signature follows it. An empty picture is therefore not seen:
  // JPEG, empty, PNG is joined as JPEG◆◆PNG, the first separator is passed over, and two pieces
  // come out, the first with a separator at its end. SplitTemplatePictures notices the wrong
  // number and cuts again.
  std::vector<std::string> pieces;
  std::size_t start = 0;
  for (std::size_t at = joined.find(kPictureSeparator); at != std::string_view::npos;
       at = joined.find(kPictureSeparator, at + kPictureSeparator.size())) {
    if (!StartsWithPicture(joined.substr(at + kPictureSeparator.size()))) continue;
    pieces.emplace_back(joined.substr(start, at - start));
    start = at + kPictureSeparator.size();
  }
  pieces.emplace_back(joined.substr(start));
  return pieces;
}

// Cuts the list from `start` into `count` pieces, each after the first empty or beginning with a
// picture signature, trying the earlier separators first; false when no cut does. `dead` keeps the
// (start, count) pairs already found impossible.
bool CutIntoPieces(std::string_view joined, std::size_t start, std::size_t count,
                   std::vector<std::string>& pieces, std::set<std::pair<std::size_t, std::size_t>>& dead) {
  const auto whole = [&](std::size_t end) {
    return start == 0 || end == start || StartsWithPicture(joined.substr(start, end - start));
  };
  // The last piece has to take everything that is left, so it fits only if the whole rest is empty
  // or begins like a picture.
  if (count == 1) {
    if (!whole(joined.size())) return false;
    pieces.emplace_back(joined.substr(start));
    return true;
  }
  if (count == 0 || dead.contains({start, count})) return false;
  // Tries a separator as the end of this piece and lets the recursion cut the rest; if that fails,
  // the piece is taken off again and the next separator is tried. JPEG◆◆PNG cut into 3 gives JPEG,
  // then an empty piece, then PNG.
  for (std::size_t at = joined.find(kPictureSeparator, start); at != std::string_view::npos;
       at = joined.find(kPictureSeparator, at + kPictureSeparator.size())) {
    if (!whole(at)) continue;
    pieces.emplace_back(joined.substr(start, at - start));
    if (CutIntoPieces(joined, at + kPictureSeparator.size(), count - 1, pieces, dead)) return true;
    pieces.pop_back();
  }
  // Whether the rest can be cut depends only on these two numbers, so a failure is worth keeping.
  // Without it, data with many separators would be searched again along every path that leads
  // here.
  dead.insert({start, count});
  return false;
}

// Bytes as the database's hex() writes them: two upper-case digits each.
std::string HexText(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  // The casts below matter: a plain char may be negative, and shifting it would give a negative
  // index. The digits must be upper case because Save compares them with the database's hex() as
  // text.
  hex.reserve(bytes.size() * 2);
  for (const char c : bytes) {
    hex += kDigits[static_cast<unsigned char>(c) >> 4];
    hex += kDigits[static_cast<unsigned char>(c) & 0x0F];
  }
  return hex;
}

// The stored text in the form a hold compares: the hex of its UTF-8 bytes.
constexpr std::string_view kStoredTextHex = "hex(convert(ifnull(BBWB,'') using utf8mb4))";
// The stored pictures in the form a hold compares: their SHA-256, as PicturesSha256 gives it.
constexpr std::string_view kStoredPicturesSha256 = "sha2(ifnull(BZ,''),256)";

// The SHA-256 of the bytes in lower-case hex, as the database's sha2() writes it.
std::string PicturesSha256(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  // A failed digest gives "", which equals no stored SHA-256 of 64 digits, so a save held on it
  // finds no matching row.
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr) != 1) return {};
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    hex += kDigits[digest[i] >> 4];
    hex += kDigits[digest[i] & 0x0F];
  }
  return hex;
}

// The file's bytes, or nothing when there is no such file.
std::optional<std::string> ReadFileBytes(const std::filesystem::path& path) {
  // The error_code form keeps a bad path from throwing. Nothing and an empty string mean different
  // things to Save: after a refusal it removes the copy in the first case and writes it back in
  // the second.
  std::error_code ignored;
  if (path.empty() || !std::filesystem::is_regular_file(path, ignored)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

}  // namespace

// Empty pictures keep their separators, so three cells always give two separators of their own and
// the later pictures keep their places.
std::string JoinTemplatePictures(const std::vector<std::string>& pictures) {
  std::string joined;
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    if (i > 0) joined += kPictureSeparator;
    joined += pictures[i];
  }
  return joined;
}

// The cut by signatures is tried first and stands if it gives one piece per picture cell, or if
// the number of cells is unknown (0). Otherwise the exact cut is tried, and when no such cut
// exists the signature pieces are used after all.
std::vector<std::string> SplitTemplatePictures(std::string_view joined, std::size_t cells) {
  if (joined.empty()) return {};
  std::vector<std::string> pictures = SplitBeforeSignatures(joined);
  if (pictures.size() == cells || cells == 0) return pictures;
  std::vector<std::string> cut;
  std::set<std::pair<std::size_t, std::size_t>> dead;
  return CutIntoPieces(joined, 0, cells, cut, dead) ? cut : pictures;
}

// Loads the text twice. The first load has no pictures and serves only to count the picture cells;
// the second resets the sheet and fills them. A text that does not load leaves the sheet alone.
LoadedTemplate LoadTemplateWithPictures(PrintSheet& sheet, std::string_view text, std::string_view joined) {
  // The template's picture cells are counted first: they tell an empty cell from a separator at the
  // end of a picture.
  if (!LoadPrintTemplate(sheet, text).loaded) return {};
  return LoadPrintTemplate(sheet, text, SplitTemplatePictures(joined, SheetPictures(sheet).size()));
}

// Walks the cells in the order in which WritePrintTemplate numbers them. A picture cell without
// bytes adds an empty entry, so the size of the list is the number of picture cells.
std::vector<std::string> SheetPictures(const PrintSheet& sheet) {
  std::vector<std::string> pictures;
  for (int row = 1; row <= sheet.Rows(); ++row) {
    for (int column = 1; column <= sheet.Columns(); ++column) {
      // Covered cells have no element of their own, so the template numbers only the others.
      if (!sheet.IsCovered(row, column) && sheet.Cell(row, column).picture)
        pictures.push_back(sheet.Cell(row, column).picture_bytes);
    }
  }
  return pictures;
}

PageSetupFields ReadPageSetupFields(std::string_view page_setup) {
  PageSetupFields fields;
  fields.settings.margin_top = fields.settings.margin_left = 230;
  fields.settings.margin_bottom = fields.settings.margin_right = 230;
  // Templates hold the page setup with apostrophes, while ReadStyleValue looks for double quotes.
  const std::string text = ReplaceAll(std::string(page_setup), "'", "\"");
  fields.paper = ReadStyleValue(text, "paper");
  fields.settings.paper = int(LeadingInteger(fields.paper));
  fields.paper_name = ReadStyleValue(text, "papername");
  fields.width = ReadStyleValue(text, "width");
  fields.height = ReadStyleValue(text, "height");
  const std::string orientation = ReadStyleValue(text, "orientation");
  // Here -1 records that the text gives neither "0" nor "1", which the number in settings cannot
  // show.
  fields.orientation = orientation == "1" ? 1 : orientation == "0" ? 0 : -1;
  fields.settings.orientation = int(LeadingInteger(orientation));
  const std::tuple<const char*, std::string*, int*> margins[] = {
      {"marginTop", &fields.margin_top, &fields.settings.margin_top},
      {"marginLeft", &fields.margin_left, &fields.settings.margin_left},
      {"marginBottom", &fields.margin_bottom, &fields.settings.margin_bottom},
      {"marginRight", &fields.margin_right, &fields.settings.margin_right}};
  // Each margin is kept twice: "15mm" gives the field "15", without its two-letter unit, and the
  // setting 150 in tenths of a millimetre.
  for (const auto& [key, field, margin] : margins) {
    const std::string value = ReadStyleValue(text, key);
    *field = value.size() > 2 ? value.substr(0, value.size() - 2) : std::string();
    *margin = int(FiniteLeadingNumber(*field) * 10);
  }
  // A custom paper's size, centimetres in the text.
  const double width = FiniteLeadingNumber(fields.width);
  const double height = FiniteLeadingNumber(fields.height);
  // Rounded, because a decimal such as 29.7 has no exact binary form and a plain cast would lose a
  // tenth whenever the product falls just short. Both sides must be positive, or the custom size
  // is not set.
  if (width > 0 && height > 0) {
    fields.settings.custom_width = int(std::lround(width * 100));
    fields.settings.custom_height = int(std::lround(height * 100));
  }
  return fields;
}

PrintTemplateStore::PrintTemplateStore(DataService& data, std::filesystem::path program_folder)
    : data_(data), program_folder_(std::move(program_folder)) {}

// Clears the sheet and the text before reading, so an error does not leave the previous template
// on display. When no row is found, the text stays empty, the sheet keeps its single empty cell
// and no error is returned.
std::string PrintTemplateStore::Open(std::string_view id, PrintSheet& sheet, OpenTemplate& open) {
  sheet.Reset();
  open.text.clear();
  const std::string where = " from dylb where ID='" + IdText(id) + "'";
  const Row row = data_.SelectRow("select ID,WJM,KID,HLX,LBBM,FKID,BBWB," + std::string(kStoredTextHex) +
                                  " as BBWBHEX" + where);
  if (std::string error = data_.GetLastError(); !error.empty()) return error;
  if (row.GetID() > 0) {
    open.id = std::to_string(row.GetID());
    open.file_name = row.Get("WJM");
    open.kind_id = row.Get("KID");
    open.detail_row = int(LeadingInteger(row.Get("HLX")));
    open.group = row.Get("LBBM");
    open.line_kind = row.Get("FKID");
    open.text = row.Get("BBWB");
    // Taken from the same select as the text and before Convert changes it. Save compares it with
    // the row as stored, so a converted text does not look like somebody else's change.
    open.stored_text_hex = row.Get("BBWBHEX");
    open.stored_detail_row = row.Get("HLX");
  }
  (void)Convert(open.id, sheet, open.text);
  open.pictures = data_.ReadBlob("select BZ" + where);
  open.stored_pictures_sha256 = PicturesSha256(open.pictures);
  const LoadedTemplate loaded = LoadTemplateWithPictures(sheet, open.text, open.pictures);
  open.page_setup = ReplaceAll(loaded.page_setup, "\\'", "'");
  // PrintSheet::Reset leaves the print settings alone, so they are replaced as a whole here;
  // otherwise values of the template opened before would remain.
  sheet.settings() = ReadPageSetupFields(open.page_setup).settings;
  open.modified = false;
  return {};
}

std::string PrintTemplateStore::Convert(std::string_view id, PrintSheet& sheet, std::string& text) {
  // A wrapped text starts with the declaration itself, so a second call changes nothing.
  if (text.empty() || text.starts_with("<?xml")) return {};
  std::string body = ReplaceAll(text, "=FONT-SIZE", "=\"FONT-SIZE");
  body = ReplaceAll(body, "FONT-SIZE:", "FONT-SIZE:\"");
  text = std::string(kPreXmlHead) + body + std::string(kPreXmlTail);
  return {};
}

// The text and the picture list come from the same sheet in the same cell order, so the n-th
// picture belongs to the n-th images attribute. Calling only one of the two steps after an edit
// could pair them wrongly.
void PrintTemplateStore::Collect(const PrintSheet& sheet, OpenTemplate& open) {
  open.text = WritePrintTemplate(sheet, open.page_setup);
  open.pictures = JoinTemplatePictures(SheetPictures(sheet));
}

std::filesystem::path PrintTemplateStore::CopyPath(std::string_view file_name) const {
  const std::size_t cut = file_name.find_last_of("/\\");
  const std::string base(cut == std::string_view::npos ? file_name : file_name.substr(cut + 1));
  if (base.empty() || base == "." || base == "..") return {};
  return program_folder_ / "RePort" / base;
}

TemplateSaveResult PrintTemplateStore::Save(const PrintSheet& sheet, OpenTemplate& open,
                                            std::string_view page_setup) {
  TemplateSaveResult result;
  open.page_setup = std::string(page_setup);
  // The new text and pictures go into a copy, so after a refusal `open` still holds the old ones
  // for comparison. The new page setup is kept in `open` either way.
  OpenTemplate collected = open;
  Collect(sheet, collected);
  // Measured in GBK bytes, not in the UTF-8 bytes held here, and before the file or the row is
  // touched.
  if (GbkByteLength(collected.text) > kTemplateTextLimit) {
    result.messages.emplace_back(kTemplateTooLongText);
    return result;
  }
  const std::filesystem::path copy = CopyPath(open.file_name);
  // The copy as it was, put back when the row refuses the save.
  const std::optional<std::string> old_copy = ReadFileBytes(copy);
  std::error_code ignored;
  if (!copy.empty()) std::filesystem::create_directories(copy.parent_path(), ignored);
  std::ofstream file;
  if (!copy.empty()) file.open(copy, std::ios::binary | std::ios::trunc);
  // The copy is converted to GBK to match its declaration. The flush brings out a write error now,
  // while the row is still unchanged.
  if (!file || !(file << Utf8ToGbk(collected.text)) || !file.flush()) {
    result.messages.emplace_back(kTemplateFileFailedText);
    return result;
  }
  file.close();
  const std::string id = IdText(open.id);
  const std::string detail_row = std::to_string(open.detail_row);
  const std::string row = "select 1 from dylb where ID = '" + id + "'";
  // Kept apart from the text's condition because the later write of the pictures uses it alone: by
  // then the text has changed through this very save.
  const std::string shown_pictures =
      " and " + std::string(kStoredPicturesSha256) + " = '" + EscapeSqlText(open.stored_pictures_sha256) + "'";
  std::string shown = " and " + std::string(kStoredTextHex) + " = '" + EscapeSqlText(open.stored_text_hex) +
                      "'" + shown_pictures;
  // The text goes as a hex literal: it is carried back byte for byte, entities and all.
  std::string assignments = "BBWB=" + Utf8HexLiteral(collected.text);
  // The detail row is compared and written only if this save changes it, so a change made to that
  // column alone by somebody else neither blocks the save nor is overwritten.
  if (detail_row != open.stored_detail_row) {
    shown += " and ifnull(HLX,'') = '" + EscapeSqlText(open.stored_detail_row) + "'";
    assignments = "HLX='" + detail_row + "'," + assignments;
  }
  SaveBatch batch;
  // The row is asked for by itself first and then together with the values seen at Open: a missing
  // row matches neither query, a changed one only the first, and so the two cases get different
  // messages. "for update" locks the row it reads for the rest of the transaction.
  batch.AddRefusal(row + " for update", false, kTemplateGoneText);
  batch.AddRefusal(row + shown + " for update", false, kTemplateMovedText);
  batch.Add("update dylb set " + assignments + " where ID='" + id + "'");
  std::string refusal = batch.CheckBeforeSending();
  if (refusal.empty()) {
    // Only a reply that says "200" proves that the batch ran.
    JsonObject reply;
    if (!reply.Parse(data_.ExecuteBatch(batch.statements())) || reply.GetValue("code") != "200") {
      refusal = data_.GetLastError();
      // An empty refusal counts as success below, so a failed batch without an error text must be
      // given one.
      if (refusal.empty()) refusal = kNoReplyText;
    }
  }
  // The file was written before the batch, so it has to follow the row's fate: the old bytes go
  // back, or the file is removed if there was none.
  if (!refusal.empty()) {
    if (old_copy) {
      std::ofstream(copy, std::ios::binary | std::ios::trunc) << *old_copy;
    } else {
      std::filesystem::remove(copy, ignored);
    }
    result.messages.push_back(std::move(refusal));
    return result;
  }
  // From here on the row holds this text. Moving the remembered values forward lets a second Save
  // in the same session pass its own comparison.
  open.text = collected.text;
  open.stored_text_hex = HexText(collected.text);
  open.stored_detail_row = detail_row;
  if (collected.pictures != open.pictures) {
    // Held again in the pictures' own write: the text's batch has ended, and another desk's save may
    // come between the two.
    (void)data_.SaveBlob("dylb", "BZ", collected.pictures, "ID='" + id + "'",
                         {RefusalStatement(row + " for update", false, kTemplateGoneText),
                          RefusalStatement(row + shown_pictures + " for update", false, kTemplateMovedText)});
    // The text is already stored at this point, so a failure here only adds a message. The held
    // pictures and their SHA-256 stay as they were; the next Save therefore still sees a
    // difference and tries to write the pictures again.
    if (const std::string error = data_.GetLastError(); !error.empty()) {
      result.messages.push_back(std::string(kPicturesNotSavedText) + "\r\n\r\n  " + error);
    } else {
      open.pictures = collected.pictures;
      open.stored_pictures_sha256 = PicturesSha256(open.pictures);
    }
  }
  open.modified = false;
  result.stored = true;
  result.messages.emplace_back(kTemplateSavedText);
  return result;
}

}  // namespace vz
