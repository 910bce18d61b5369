// Print templates at rest: one `dylb` row each, its text in BBWB and the pictures of its picture
// cells in BZ, with a copy of the text in the program folder's RePort folder. These are the designer's
// operations without its window: open a template onto a sheet, convert a template of the form before
// XML, read its page setup into the designer's fields, and save it.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "client/reports/print_sheet.h"
#include "client/reports/print_template.h"

namespace vz {

class DataService;

inline constexpr std::string_view kTemplateFileFailedText = "文件保存失败！";
inline constexpr std::string_view kPicturesNotSavedText = "报表保存成功，但报表中的图片保存失败！";
inline constexpr std::string_view kTemplateSavedText = "数据保存成功！";
inline constexpr std::string_view kTemplateTooLongText = "报表内容超过65535字节，无法保存！";
// A save of a template another desk saved or deleted after this desk opened it.
inline constexpr std::string_view kTemplateMovedText = "此打印模板已被他人更改，不能保存！";
inline constexpr std::string_view kTemplateGoneText = "此打印模板已被他人删除，不能保存！";
// The largest template text a BBWB column holds, in GBK bytes.
inline constexpr std::size_t kTemplateTextLimit = 65535;

// The picture list of BZ: the pictures joined by the GBK bytes of "◆" (A1 F4), empty bytes for a
// picture cell without a picture. Splitting cuts where a picture's signature (JPEG, PNG, GIF, BMP)
// follows, so a picture that holds A1 F4 stays whole; when that does not give one piece per picture
// cell of the template (`cells`), the list is cut into that many pieces, each empty (the piece of an
// empty cell: a separator followed by another or ending the list) or beginning with a signature.
std::string JoinTemplatePictures(const std::vector<std::string>& pictures);
std::vector<std::string> SplitTemplatePictures(std::string_view joined, std::size_t cells);
// A template text onto the sheet with its stored picture list, each picture in its own cell.
LoadedTemplate LoadTemplateWithPictures(PrintSheet& sheet, std::string_view text, std::string_view joined);
// The pictures of the sheet's picture cells in writing order (row by row, column by column).
std::vector<std::string> SheetPictures(const PrintSheet& sheet);

// The template open in the designer.
struct OpenTemplate {
  std::string id;
  std::string file_name;  // WJM
  std::string kind_id;    // KID
  int detail_row = 0;     // HLX
  std::string group;      // LBBM
  std::string line_kind;  // FKID
  std::string text;       // BBWB
  std::string pictures;   // BZ
  std::string page_setup;
  bool modified = false;
  // The row as read or last saved, which the next save holds: its text as the hex of its UTF-8 bytes
  // (what every read carries unchanged, line breaks and all) and its detail row.
  std::string stored_text_hex;
  std::string stored_detail_row;
  // The pictures as read or last saved (BZ), held by their SHA-256 (lower-case hex).
  std::string stored_pictures_sha256;
};

// The designer's page fields as a page setup text gives them (texts as the fields show them), and the
// print settings they make.
struct PageSetupFields {
  std::string paper;  // the paper list's item value
  std::string paper_name;
  std::string width;
  std::string height;
  int orientation = -1;  // 0 portrait, 1 landscape, -1 neither button
  std::string margin_top;
  std::string margin_left;
  std::string margin_bottom;
  std::string margin_right;
  SheetPrintSettings settings;
};
PageSetupFields ReadPageSetupFields(std::string_view page_setup);

// What a save asks the operator to see, in order, and whether the template was stored.
struct TemplateSaveResult {
  bool stored = false;
  std::vector<std::string> messages;
};

class PrintTemplateStore {
 public:
  PrintTemplateStore(DataService& data, std::filesystem::path program_folder);

  // Reads the row onto an emptied sheet (a template of the form before XML wrapped first, its row left
  // as it is); "" or the query's error text. A missing row loads nothing.
  std::string Open(std::string_view id, PrintSheet& sheet, OpenTemplate& open);
  // A text before XML is wrapped into the XML form (the caller's text changes, "" comes back). An empty
  // text cannot be converted: a stored report-file image is not read. Otherwise nothing happens.
  std::string Convert(std::string_view id, PrintSheet& sheet, std::string& text);
  // The sheet into the open template's text (with its page setup text) and pictures.
  static void Collect(const PrintSheet& sheet, OpenTemplate& open);
  // Stores the sheet with the page setup text given: the RePort copy, the row's HLX and BBWB, then
  // the pictures when they changed. The row's text, its pictures (and its detail row, when that
  // changes) are held as the open template read or last saved them: a template another desk saved or
  // deleted meanwhile is refused with kTemplateMovedText or kTemplateGoneText, its row and the RePort
  // copy left as they were. The pictures' own write holds them again.
  TemplateSaveResult Save(const PrintSheet& sheet, OpenTemplate& open, std::string_view page_setup);

  // The workstation copy of a template file name (its base name under RePort); empty when the name
  // cannot be one.
  std::filesystem::path CopyPath(std::string_view file_name) const;

 private:
  DataService& data_;
  std::filesystem::path program_folder_;
};

}  // namespace vz
