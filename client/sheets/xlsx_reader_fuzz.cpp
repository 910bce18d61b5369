// Feeds the .xlsx reader with arbitrary archives, and with archives whose ZIP layer is sound but whose
// workbook, shared-string, style and sheet parts are arbitrary (random bytes rarely get past the ZIP
// checks on their own). Whatever it reads must keep within the reader's bounds and shape: sheet
// names, an active sheet among them, rows without trailing empty cells or rows.
#include <fuzzer/FuzzedDataProvider.h>
#include <zip.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "client/sheets/workbook.h"

namespace {

// Traps instead of using assert, so a broken expectation stops the process even with NDEBUG
// defined and the fuzzer keeps the input.
void Check(bool condition) {
  if (!condition) __builtin_trap();
}

// A stored (uncompressed) ZIP archive of the parts, built in memory.
std::string Archive(const std::vector<std::pair<std::string, std::string>>& parts) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* memory = zip_source_buffer_create(nullptr, 0, 0, &error);
  // Takes a second reference. zip_close releases the archive's own, and without this one the
  // buffer would be gone before its bytes are read back below.
  zip_source_keep(memory);
  zip_t* archive = zip_open_from_source(memory, ZIP_TRUNCATE, &error);
  for (const auto& [name, text] : parts) {
    // The final 0 leaves the text owned by the caller. libzip reads it only while closing, so the
    // parts must outlive zip_close.
    zip_source_t* source = zip_source_buffer(archive, text.data(), text.size(), 0);
    const zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE);
    zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
  }
  // The entries are written out here; before this call the memory source holds no archive to read.
  zip_close(archive);
  std::string bytes;
  if (zip_source_open(memory) == 0) {
    zip_source_seek(memory, 0, SEEK_END);
    bytes.resize(static_cast<std::size_t>(zip_source_tell(memory)));
    zip_source_seek(memory, 0, SEEK_SET);
    zip_source_read(memory, bytes.data(), bytes.size());
    zip_source_close(memory);
  }
  // Gives back the reference taken by zip_source_keep.
  zip_source_free(memory);
  zip_error_fini(&error);
  return bytes;
}

constexpr const char* kPackageRelationships =
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://x/officeDocument" Target="xl/workbook.xml"/></Relationships>)";
// One sheet target is relative and the other starts at the archive root, so both ways through
// ResolvePart are taken; both end in xl/worksheets/.
constexpr const char* kWorkbookRelationships =
    R"(<Relationships><Relationship Id="rId1" Type="http://x/worksheet" Target="worksheets/sheet1.xml"/>)"
    R"(<Relationship Id="rId2" Type="http://x/worksheet" Target="/xl/worksheets/sheet2.xml"/>)"
    R"(<Relationship Id="rId3" Type="http://x/sharedStrings" Target="sharedStrings.xml"/>)"
    R"(<Relationship Id="rId4" Type="http://x/styles" Target="styles.xml"/></Relationships>)";
constexpr const char* kWorkbook =
    R"(<workbook xmlns:r="r"><workbookPr date1904="1"/><bookViews><workbookView activeTab="1"/></bookViews>)"
    R"(<sheets><sheet name="a" r:id="rId1"/><sheet name="b" r:id="rId2"/></sheets></workbook>)";

// Bit 1 of the shape replaces the fixed workbook part with fuzzed text. The first sheet takes all
// the bytes that remain, so it has to be drawn after the capped parts.
std::string Parts(FuzzedDataProvider& data, std::uint8_t shape) {
  std::string workbook = (shape & 2) ? data.ConsumeRandomLengthString(4096) : kWorkbook;
  std::string strings = data.ConsumeRandomLengthString(4096);
  std::string styles = data.ConsumeRandomLengthString(4096);
  std::string second = data.ConsumeRandomLengthString(4096);
  std::string first = data.ConsumeRemainingBytesAsString();
  return Archive({{"_rels/.rels", kPackageRelationships},
                  {"xl/_rels/workbook.xml.rels", kWorkbookRelationships},
                  {"xl/workbook.xml", std::move(workbook)},
                  {"xl/sharedStrings.xml", std::move(strings)},
                  {"xl/styles.xml", std::move(styles)},
                  {"xl/worksheets/sheet1.xml", std::move(first)},
                  {"xl/worksheets/sheet2.xml", std::move(second)}});
}

// Gaps inside are allowed and only the ends are checked: a row of "a", "", "b" passes, while "a",
// "" traps.
void CheckRows(const vz::SheetRows& rows) {
  Check(rows.size() <= vz::kMaxSheetRows);
  Check(rows.empty() || !rows.back().empty());
  std::size_t cells = 0;
  for (const std::vector<std::string>& row : rows) {
    Check(row.size() <= vz::kMaxSheetColumns);
    Check(row.empty() || !row.back().empty());
    cells += row.size();
  }
  Check(cells <= vz::kMaxSheetCells);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  FuzzedDataProvider data(bytes, size);
  // Bit 0 hands over the rest of the input as the file itself. So 1 and 3 give raw bytes, 0 gives
  // built parts with the fixed workbook, and 2 gives built parts with a fuzzed one.
  const std::uint8_t shape = data.ConsumeIntegral<std::uint8_t>();
  std::string file = (shape & 1) ? data.ConsumeRemainingBytesAsString() : Parts(data, shape);

  const std::unique_ptr<vz::Workbook> workbook = vz::OpenXlsxWorkbook(std::move(file));
  // A refused file is a normal result, not a finding; the same goes for a sheet that fails to read
  // below.
  if (!workbook) return 0;
  const std::vector<std::string>& names = workbook->SheetNames();
  Check(!names.empty() && names.size() <= vz::kMaxWorkbookSheets);
  Check(workbook->ActiveSheet() >= 0 && static_cast<std::size_t>(workbook->ActiveSheet()) < names.size());
  // Reading at most four sheets bounds the work done for one input.
  for (std::size_t i = 0; i < names.size() && i < 4; ++i) {
    vz::SheetRows rows;
    if (workbook->ReadSheet(static_cast<int>(i), rows)) CheckRows(rows);
  }
  vz::SheetRows rows;
  // The index just past the last sheet must be refused and must leave the rows empty.
  Check(!workbook->ReadSheet(static_cast<int>(names.size()), rows) && rows.empty());
  return 0;
}
