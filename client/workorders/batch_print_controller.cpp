#include "client/workorders/batch_print_controller.h"

#include <algorithm>

#include "client/data/data_service.h"
#include "client/reports/print_fields.h"
#include "client/reports/print_template.h"
#include "client/reports/print_template_store.h"
#include "common/text.h"

namespace vz {

PrintSheet StartBatchSheet(const PrintSheet& source) {
  PrintSheet output;
  output.Resize(1, source.Columns());
  for (int column = 1; column <= source.Columns(); ++column)
    output.SetColumnWidth(column, source.ColumnWidth(column));
  output.settings() = source.settings();
  return output;
}

int AppendSheetCopy(PrintSheet& output, const PrintSheet& source) {
  const int first = output.Rows() + 1;
  output.Resize(output.Rows() + source.Rows(), std::max(output.Columns(), source.Columns()));
  for (int row = 1; row <= source.Rows(); ++row) {
    output.SetRowHeight(first + row - 1, source.RowHeight(row));
    for (int column = 1; column <= source.Columns(); ++column)
      output.Cell(first + row - 1, column) = source.Cell(row, column);
  }
  for (const SheetArea& area : source.Areas()) {
    output.Merge({area.top + first - 1, area.left, area.bottom + first - 1, area.right});
  }
  return first;
}

std::string BatchPrintController::Build(long long template_id, const std::vector<std::string>& order_ids,
                                        std::string_view today, PrintSheet& output) {
  const std::string where = " from dylb where ID='" + std::to_string(template_id) + "'";
  const Row row = data_.SelectRow("select ID,MC,KID,LBBM,WJM,HLX,XT,FKID,S1,S2,D1,I1,BBWB" + where);
  if (std::string error = data_.GetLastError(); !error.empty()) return error;
  // A template kept only in the older report-file form cannot be read here: nothing is written.
  const std::string text = row.Get("BBWB");
  if (Trim(text).empty()) return std::string(kTemplateUnreadableText);
  PrintSheet source;
  const LoadedTemplate loaded = LoadTemplateWithPictures(source, text, data_.ReadBlob("select BZ" + where));
  if (!loaded.loaded) return std::string(kTemplateUnreadableText);
  ApplyPrintPageSetup(loaded.page_setup, source);

  output = StartBatchSheet(source);
  const int detail = static_cast<int>(LeadingInteger(row.Get("HLX")));
  PrintFields fields(data_, settings_);
  for (const std::string& order : order_ids) {
    // Each copy is filled on a sheet of its own, so that no placeholder it leaves (a detail row of
    // head values, an order without lines) is filled later by another order's values.
    PrintSheet copy = source;
    PrintFieldsInput input;
    input.document_id = order;
    input.detail_row = detail;
    input.kind_id = row.Get("KID");
    input.today = std::string(today);
    if (std::string error = fields.Fill(copy, input); !error.empty()) return error;
    (void)AppendSheetCopy(output, copy);
  }
  return {};
}

}  // namespace vz
