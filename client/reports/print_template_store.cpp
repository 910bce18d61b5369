#include "client/reports/print_template_store.h"

#include <cmath>
#include <fstream>
#include <set>
#include <utility>

#include "client/data/data_service.h"
#include "client/documents/table_gateway.h"
#include "client/reports/print_template.h"
#include "common/hex_literal.h"
#include "common/text.h"

namespace vz {

namespace {

constexpr std::string_view kPictureSeparator = "\xA1\xF4";  // "◆" in GBK
constexpr std::string_view kPreXmlHead =
    "<?xml version=\"1.0\" encoding=\"GBK\"?><root><table FONT-SIZE=\"9pt\" class=\"tblGenFixed\">";
constexpr std::string_view kPreXmlTail = "</table></root>";

std::string IdText(std::string_view id) {
  return std::to_string(std::max(0LL, LeadingInteger(id)));
}

std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

bool StartsWithPicture(std::string_view bytes) {
  return bytes.starts_with("\xFF\xD8\xFF") || bytes.starts_with("\x89PNG") || bytes.starts_with("GIF8") ||
         bytes.starts_with("BM");
}

// The pieces of a picture list cut before every picture signature.
std::vector<std::string> SplitBeforeSignatures(std::string_view joined) {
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
  if (count == 1) {
    if (!whole(joined.size())) return false;
    pieces.emplace_back(joined.substr(start));
    return true;
  }
  if (count == 0 || dead.contains({start, count})) return false;
  for (std::size_t at = joined.find(kPictureSeparator, start); at != std::string_view::npos;
       at = joined.find(kPictureSeparator, at + kPictureSeparator.size())) {
    if (!whole(at)) continue;
    pieces.emplace_back(joined.substr(start, at - start));
    if (CutIntoPieces(joined, at + kPictureSeparator.size(), count - 1, pieces, dead)) return true;
    pieces.pop_back();
  }
  dead.insert({start, count});
  return false;
}

}  // namespace

std::string JoinTemplatePictures(const std::vector<std::string>& pictures) {
  std::string joined;
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    if (i > 0) joined += kPictureSeparator;
    joined += pictures[i];
  }
  return joined;
}

std::vector<std::string> SplitTemplatePictures(std::string_view joined, std::size_t cells) {
  if (joined.empty()) return {};
  std::vector<std::string> pictures = SplitBeforeSignatures(joined);
  if (pictures.size() == cells || cells == 0) return pictures;
  std::vector<std::string> cut;
  std::set<std::pair<std::size_t, std::size_t>> dead;
  return CutIntoPieces(joined, 0, cells, cut, dead) ? cut : pictures;
}

LoadedTemplate LoadTemplateWithPictures(PrintSheet& sheet, std::string_view text, std::string_view joined) {
  // The template's picture cells are counted first: they tell an empty cell from a separator at the
  // end of a picture.
  if (!LoadPrintTemplate(sheet, text).loaded) return {};
  return LoadPrintTemplate(sheet, text, SplitTemplatePictures(joined, SheetPictures(sheet).size()));
}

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
  const std::string text = ReplaceAll(std::string(page_setup), "'", "\"");
  fields.paper = ReadStyleValue(text, "paper");
  fields.settings.paper = int(LeadingInteger(fields.paper));
  fields.paper_name = ReadStyleValue(text, "papername");
  fields.width = ReadStyleValue(text, "width");
  fields.height = ReadStyleValue(text, "height");
  const std::string orientation = ReadStyleValue(text, "orientation");
  fields.orientation = orientation == "1" ? 1 : orientation == "0" ? 0 : -1;
  fields.settings.orientation = int(LeadingInteger(orientation));
  const std::tuple<const char*, std::string*, int*> margins[] = {
      {"marginTop", &fields.margin_top, &fields.settings.margin_top},
      {"marginLeft", &fields.margin_left, &fields.settings.margin_left},
      {"marginBottom", &fields.margin_bottom, &fields.settings.margin_bottom},
      {"marginRight", &fields.margin_right, &fields.settings.margin_right}};
  for (const auto& [key, field, margin] : margins) {
    const std::string value = ReadStyleValue(text, key);
    *field = value.size() > 2 ? value.substr(0, value.size() - 2) : std::string();
    *margin = int(FiniteLeadingNumber(*field) * 10);
  }
  // A custom paper's size, centimetres in the text.
  const double width = FiniteLeadingNumber(fields.width);
  const double height = FiniteLeadingNumber(fields.height);
  if (width > 0 && height > 0) {
    fields.settings.custom_width = int(std::lround(width * 100));
    fields.settings.custom_height = int(std::lround(height * 100));
  }
  return fields;
}

PrintTemplateStore::PrintTemplateStore(DataService& data, TableGateway& gateway,
                                       std::filesystem::path program_folder)
    : data_(data), gateway_(gateway), program_folder_(std::move(program_folder)) {}

std::string PrintTemplateStore::Open(std::string_view id, PrintSheet& sheet, OpenTemplate& open) {
  sheet.Reset();
  open.text.clear();
  const std::string where = " from dylb where ID='" + IdText(id) + "'";
  const Row row = data_.SelectRow("select ID,WJM,KID,HLX,LBBM,FKID,BBWB" + where);
  if (std::string error = data_.GetLastError(); !error.empty()) return error;
  if (row.GetID() > 0) {
    open.id = std::to_string(row.GetID());
    open.file_name = row.Get("WJM");
    open.kind_id = row.Get("KID");
    open.detail_row = int(LeadingInteger(row.Get("HLX")));
    open.group = row.Get("LBBM");
    open.line_kind = row.Get("FKID");
    open.text = row.Get("BBWB");
  }
  (void)Convert(open.id, sheet, open.text);
  open.pictures = data_.ReadBlob("select BZ" + where);
  const LoadedTemplate loaded = LoadTemplateWithPictures(sheet, open.text, open.pictures);
  open.page_setup = ReplaceAll(loaded.page_setup, "\\'", "'");
  sheet.settings() = ReadPageSetupFields(open.page_setup).settings;
  open.modified = false;
  return {};
}

std::string PrintTemplateStore::Convert(std::string_view id, PrintSheet& sheet, std::string& text) {
  if (text.empty() || text.starts_with("<?xml")) return {};
  std::string body = ReplaceAll(text, "=FONT-SIZE", "=\"FONT-SIZE");
  body = ReplaceAll(body, "FONT-SIZE:", "FONT-SIZE:\"");
  text = std::string(kPreXmlHead) + body + std::string(kPreXmlTail);
  return {};
}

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
  OpenTemplate collected = open;
  Collect(sheet, collected);
  if (GbkByteLength(collected.text) > kTemplateTextLimit) {
    result.messages.emplace_back(kTemplateTooLongText);
    return result;
  }
  const std::filesystem::path copy = CopyPath(open.file_name);
  std::error_code ignored;
  if (!copy.empty()) std::filesystem::create_directories(copy.parent_path(), ignored);
  std::ofstream file;
  if (!copy.empty()) file.open(copy, std::ios::binary | std::ios::trunc);
  if (!file || !(file << Utf8ToGbk(collected.text)) || !file.flush()) {
    result.messages.emplace_back(kTemplateFileFailedText);
    return result;
  }
  open.text = collected.text;
  open.pictures = collected.pictures;
  const std::string id = IdText(open.id);
  // The text goes as a hex literal: it is carried back byte for byte, entities and all.
  (void)gateway_.UpdatePrintTemplates("HLX='" + std::to_string(open.detail_row) +
                                      "',BBWB=" + Utf8HexLiteral(open.text) + " where ID='" + id + "'");
  if (std::string error = data_.GetLastError(); !error.empty()) {
    result.messages.push_back(std::move(error));
    return result;
  }
  (void)data_.SaveBlob("dylb", "BZ", open.pictures, "ID='" + id + "'");
  if (const std::string error = data_.GetLastError(); !error.empty())
    result.messages.push_back(std::string(kPicturesNotSavedText) + "\r\n\r\n  " + error);
  open.modified = false;
  result.stored = true;
  result.messages.emplace_back(kTemplateSavedText);
  return result;
}

}  // namespace vz
