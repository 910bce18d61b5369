// The stock-take's reads and writes without widgets: a warehouse's open stock-take head, the start of
// a new one (its number from the clock), the restart that closes it and drops its counted lines, the
// queries of the not-counted and counted tabs, the counted lines themselves, and what the adjustment
// document is handed (the signed differences with a price for each part, the warehouse, and the counted
// lines that the document's first save records itself on, so that no line is adjusted twice).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/shell/date_texts.h"
#include "common/row.h"

namespace vz {

class DataService;
class DocumentService;

inline constexpr std::string_view kStockTakeCaption = "库存盘点";
inline constexpr std::string_view kStockTakeNoWarehouseText = "请选择库房";
inline constexpr std::string_view kStockTakeResumeQuestion =
    "您是要继续上次盘点吗？\r\n\r\n 1.选择是：继续上次盘点。\r\n2.选择否：会清除上次操作，重新开始。\r\n3."
    "选择取消：退出提示。";
inline constexpr std::string_view kStockTakeRestartQuestion = "请确认是否清除以前的盘点数据，重新进行盘点吗？";
inline constexpr std::string_view kStockTakeMoveQuestion = "确定进行盘点吗？";
inline constexpr std::string_view kStockTakeNothingTickedText = "请把需要转换的数据设置为选中状态！";
inline constexpr std::string_view kStockTakeDeleteQuestion = "确定删除已盘点数据吗？";
inline constexpr std::string_view kStockTakeNoRowText = "请选择要删除数据！";
inline constexpr std::string_view kStockTakeNoDifferenceText = "无调整数据！";
inline constexpr std::string_view kStockTakeUnchangedBalloon = "您输入的信息无需调整";
inline constexpr std::string_view kStockTakeNoLinesText = "无保存数据！";
inline constexpr std::string_view kStockTakeNoKindText = "请选择需要保存的单据！";
// 生成盘点调整单 when every counted line in view already went into an adjustment document.
inline constexpr std::string_view kStockTakeAllAdjustedText =
    "已盘点数据都已生成盘点调整单，不能重复调整！\r\n"
    "如需重新调整，请先删除原盘点调整单或已盘删除后重新盘点。";
// The save of an adjustment refused because another adjustment took one of its counted lines meanwhile.
inline constexpr std::string_view kStockTakeLineAdjustedText =
    "此盘点调整单的盘点数据已被其他盘点调整单调整，不能重复保存！";
// ... or because another desk took one of its counted lines out of the stock-take meanwhile.
inline constexpr std::string_view kStockTakeLineGoneText =
    "此盘点调整单的盘点数据已被删除，请重新盘点后再生成盘点调整单！";
// sys.ini keeps the warehouse of the last start.
// A restart or a line's removal refused because another desk moved the stock-take on meanwhile.
inline constexpr std::string_view kStockTakeMovedText =
    "此仓库的盘点已被其他操作员更改，请重新选择仓库后再操作！";
inline constexpr std::string_view kStockTakeIniSection = "盘点仓库";
inline constexpr std::string_view kStockTakeIniKey = "最后盘点仓库ID";

// "YYYY-MM-DD HH:MM:" and the second without a leading zero.
std::string StockTakeNumber(const DateTime& now);
// counted − book as number text: the count read as a typed number (a stored count reads the same), the
// book quantity as stored; "" when the count is no number.
std::string StockTakeDifference(std::string_view counted, std::string_view book);
// The adjustment's unit price of a part: XSJ, else JHJ, else "1".
std::string StockTakePrice(const Row& part);

// A counted line (table kctzmx) is adjusted once: the adjustment document's first save records its ID
// in the line's DJID. The line counts as adjusted while that document is stored with a line of the part
// in the line's warehouse; a document deleted, or the part's line taken out of it, gives the line back
// to adjust. Un-auditing changes nothing here: the saved document is what moved the stock.
std::string StockTakeAdjustedCondition();
// In an adjustment's hand-over: the counted lines its first save records itself on, a JSON array of
// {"ID", "PJID", "DJID"} as read when it was generated.
inline constexpr std::string_view kCountedLinesKey = "TZMX";
// What the first save of the document that `prefill` opened adds to its batch for the counted lines of
// the parts it stores (`lines`, with PJID and KFID): each line held with its DJID as read (refused with
// kStockTakeLineAdjustedText when another adjustment took it meanwhile, kStockTakeLineGoneText when it
// was taken out), then recorded as adjusted by the new document (kInvoiceIdPlaceholder). Nothing when
// the hand-over names no counted lines, or the document left the stock-take's warehouse.
void AppendStockTakeAdjustment(std::string_view prefill, const RowSet& lines, std::vector<std::string>& holds,
                               std::vector<std::string>& records);

// One counted line as the window has it.
struct CountedLine {
  std::string part_id;
  std::string book;        // 库存数量
  std::string counted;     // 盘点数量
  std::string difference;  // 盈亏数量
};

// Who starts or counts: the operator's store and name.
struct StockTakeOperator {
  std::string store_id;
  std::string name;
};

class StockTakeController {
 public:
  StockTakeController(DataService& data, DocumentService& documents) : data_(data), documents_(documents) {}

  // The open head of the warehouse (ZDYGID '0'), if any.
  std::optional<Row> OpenHead(std::string_view warehouse_id);
  // The warehouse of the newest stock-take; 0 when none.
  long long NewestWarehouse();
  // The newest head of the warehouse on the date; nothing when the query failed, ID 0 when none.
  std::optional<Row> NewestHeadOn(std::string_view warehouse_id, std::string_view date);
  // Writes a new open head; "" or the error text.
  std::string Begin(std::string_view number, std::string_view warehouse_id, std::string_view date,
                    const StockTakeOperator& who, std::string_view now);
  // The warehouse's counted lines (ID and SL), read with its open head: what a restart drops. "" or the
  // error text.
  std::string ReadCountedLines(std::string_view warehouse_id, RowSet& lines);
  // Closes the warehouse's open heads and deletes its counted lines in one batch; "" or the error. The
  // open head shown (`shown_head`) must still be open, and the lines must be those read with it
  // (`shown_lines`, ReadCountedLines): another desk's restart, or a line it counted, took out or
  // counted anew since, refuses with kStockTakeMovedText and nothing is stored.
  std::string Restart(std::string_view warehouse_id, long long shown_head, const RowSet& shown_lines);
  // One counted line of the stock-take; "" or the error text.
  std::string Count(const CountedLine& line, std::string_view number, std::string_view warehouse_id,
                    std::string_view date, const StockTakeOperator& who);
  // Takes the part's counted line of the warehouse's open stock-take out again; "" or the error. The line
  // must still hold the count shown: a line another desk took out or counted anew meanwhile refuses
  // with kStockTakeMovedText.
  std::string Uncount(std::string_view part_id, std::string_view warehouse_id, std::string_view shown_count);

  static std::string NotCountedQuery(std::string_view warehouse_id, std::string_view search);
  static std::string CountedQuery(std::string_view warehouse_id);

  // The window parameter JSON (`prefill`) that opens the adjustment document on the counted lines of
  // the parts (grid order) that no adjustment took yet: the warehouse, the part IDs, each part's signed
  // difference (counted − book, as stored) and price, and the lines themselves as read (kCountedLinesKey).
  // "" or the message: kStockTakeAllAdjustedText when every line was adjusted, or the read's error.
  std::string AdjustmentPrefill(const std::vector<std::string>& part_ids, std::string_view warehouse_id,
                                std::string& prefill);

 private:
  DataService& data_;
  DocumentService& documents_;
};

}  // namespace vz
