// The goods document editor's reads, rules and saves without widgets: the kind and its options, a new
// document's head (with what a work order hands over), a stored document with its lines, what the lines
// grid shows for a stored line, the payable total, the lines a save writes with their stock check, the
// save itself, the remark of an audited document, audit and un-audit.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "client/documents/document_service.h"
#include "client/documents/document_type_options.h"
#include "client/documents/part_lines.h"
#include "client/documents/posting_rows.h"
#include "common/row.h"

namespace vz {

class DocumentService;
class TableGateway;

inline constexpr std::string_view kGoodsNoSuchKindText = "无此类单据";
inline constexpr std::string_view kGoodsNoStepText = "未能正常获取步骤信息";
inline constexpr std::string_view kGoodsAuditedSaveQuestion = "此单已审核，只能修改[摘要]栏，是否继续保存？";
inline constexpr std::string_view kGoodsZeroTotalText = "此类单据明细合计不能为零！";
inline constexpr std::string_view kGoodsNoAccountText = "请选择帐户！";
inline constexpr std::string_view kGoodsNoUnauditRightText = "对不起，你无权审核/取消单据！";
inline constexpr std::string_view kGoodsNegativeText = "数量和单价不能输入负数！";
inline constexpr std::string_view kGoodsSavedText = "   数据保存成功！   ";
inline constexpr std::string_view kGoodsAuditedText = "  数据审核成功！  ";
// Told with the notice of a save stored after its window was closed, when that save was to be audited
// right after it: the audit needs the window, so it was not made.
inline constexpr std::string_view kGoodsAuditLeftUndoneText =
    "该单据保存后应随即审核，但窗口已在确认结果前关闭，单据没有审核，请打开该单据审核。";
inline constexpr std::string_view kGoodsLinkedOrderCaption = "关联工单:";
inline constexpr std::string_view kGoodsAuditedState = "3";
// Ends the message of a save refused because another desk changed what this desk showed meanwhile; the
// window then offers to load the document as stored.
inline constexpr std::string_view kGoodsReloadQuestion =
    "\r\n\r\n是否重新读取当前保存的单据？（未保存的修改将放弃）";
inline constexpr std::string_view kGoodsFirstText = "已是第一条数据了！";
inline constexpr std::string_view kGoodsLastText = "已是最后一条数据了！";
inline constexpr std::string_view kGoodsPictureNeedsSaveText = "必须先保存数据，才能上传图片！";
// sys.ini: "真" under the kind's print key when printing saves the document first.
inline constexpr std::string_view kGoodsPrintSaveSection = "打印自动保存";
inline constexpr std::string_view kGoodsPrintSaveValue = "打印时保存";
inline constexpr std::string_view kGoodsDesignValue = "样式设计";
// The goods documents' pictures in pic.TYPE.
inline constexpr int kGoodsPictureKind = 5;
// The window parameters the openers set: the kind, the document (empty for a new one) and the work
// order's hand-over JSON, which the window empties when it closes.
inline constexpr std::string_view kGoodsKindParam = "g_goodsDocumentKindParam";
inline constexpr std::string_view kGoodsIdParam = "g_goodsDocumentIdParam";
inline constexpr std::string_view kGoodsPrefillParam = "g_goodsDocumentPrefill";
// In the hand-over, a part's quantity and unit price under these keys followed by the part's ID.
inline constexpr std::string_view kAdjustmentQuantityKey = "SL_";
inline constexpr std::string_view kAdjustmentPriceKey = "DJ_";

// The right to audit documents of a kind: "913" + kind + "04".
std::string AuditRightOf(std::string_view kind_id);
// The right to take an audit back.
inline constexpr std::string_view kUnauditRight = "899104";

// The first letter of the kind's S1_d: "i" goods in, "o" goods out, "" when unset.
std::string DirectionOf(const DocumentTypeOptions& options);

// The condition of previous/next: the kind, and the operator's store when the operator may see only
// his store's documents and has one.
std::string GoodsNavigationCondition(std::string_view kind_id, bool own_store_only,
                                     std::string_view store_id);

// Where GetHeadWhere finds the previous (-1) or next (1) document: the navigation condition with the
// bound of the current ID; a new document (no ID above 0) has no upper bound, so "previous" reaches the
// newest document and "next" the first.
std::string GoodsStepCondition(std::string_view navigation, std::string_view document_id, int direction);

// "ID = 1 or ID = 2" from a hand-over's ",1,2": every piece read as the whole number it is, pieces that
// are no ID above 0 left out; "" when none is left.
std::string PrefillPartsCondition(std::string_view part_ids);

// What the lines grid shows of a stored line's quantity: SL, or XSL when SL is zero (a pending line);
// without sign unless the kind's nature keeps it (stock adjustment "11").
std::string ShownLineQuantity(const Row& line, std::string_view nature);
// A head amount as the footer shows it: without sign.
std::string ShownAmount(std::string_view stored);

// The grid's amounts: JE = SL × DJ rounded to cents for every row when both columns exist, and the
// total of the rows that hold a part (the sum of their amounts). Nothing when the grid has no JE column.
struct GoodsTotals {
  std::vector<std::pair<int, std::string>> amounts;  // grid row, JE text ("" where a cell is no number)
  std::string total;                                 // of the rows whose cells read
  std::vector<std::pair<int, int>> not_numbers;      // grid row and column of a cell that is no number
};
std::optional<GoodsTotals> ComputeGoodsTotals(const LinesGrid& grid);

// A save refused because another desk changed a head field this save writes: the field's caption in it.
std::string GoodsFieldMovedText(std::string_view caption);

// One grid row as a save compares it with its row as loaded: its cells after the row number and the
// line it took over from.
std::string GoodsLineRowText(const LinesGrid& grid, int row);
// The rows of the grid that stand for stored lines (grid.line_ids), by line ID.
std::map<long long, std::string> GoodsLineRowTexts(const LinesGrid& grid);

// What the window hands to a save besides the head Row (already filled from the head panel).
struct GoodsSaveInput {
  std::string document_id;  // "" or not above 0 for a new document
  std::string kind_id;
  std::string number;   // 单号编辑框
  std::string date;     // 日期框, "YYYY-MM-DD"
  std::string time;     // the clock time "HH:MM" the save writes with the date
  std::string account;  // the chosen money account's ID, "0" when none
  std::string payable;  // 应付金额编辑框
  std::string paid;     // 本次结算编辑框
  std::string remark;
  std::string discount;
  std::string operator_name;
  std::string now;                   // "YYYY-MM-DD HH:MM"
  bool old_parts_warehouse = false;  // the KFID field's attribute g is "1"
  LinesGrid grid;                    // cells as shown; tick cells "1" when ticked
  RowSet stored_lines;               // the lines as loaded or last saved
  // Each stored line's grid row as loaded or last saved (GoodsLineRowText), by the line's ID: a line
  // whose row still reads so, on a head whose line columns did not change, is not written again.
  std::map<long long, std::string> shown_rows;
  DocumentTypeOptions options;
  // For a stored document, the head as the window loaded or last saved it: the save writes only what
  // differs from it and holds, for each column it writes, the value shown (refused naming the field when
  // another desk changed it), and its audit state. `shown.line_rows` are the document's wxmx rows as
  // loaded or last saved: a save that writes lines holds them all.
  ShownDocument shown;
  // The captions of the head's columns, by column, for a refusal naming the field.
  std::map<std::string, std::string> captions;
  // The hand-over a new document was opened with: a stock-take's counted lines that its first save
  // records itself on (AppendStockTakeAdjustment).
  std::string handed;
};

// What an audit needs besides the stored lines.
struct GoodsAuditInput {
  std::string document_id;
  // As last saved: the audit holds its audit state and posts its stored HJJE, BCJS and YHJE.
  Row head;
  std::string account;
  DocumentTypeOptions options;
};

class GoodsDocumentController {
 public:
  GoodsDocumentController(DocumentService& documents, TableGateway& gateway)
      : documents_(documents), gateway_(gateway) {}

  Row KindRow(std::string_view kind_id);
  // A new document's head: number "[自动]", the date, the kind, the store and, for a salesman, the
  // operator as YGID.
  static Row NewHead(std::string_view kind_id, std::string_view now, std::string_view store_id,
                     const Row& operator_staff);
  // What a work order hands over, taken into a new head: the order, the warehouses and the applicant
  // when they are IDs above 0; answers the handed-over parts (pjsj rows, with the quantity and price
  // handed over for a part), none when the text is no JSON.
  RowSet ApplyPrefill(std::string_view prefill, Row& head);
  // The hand-over the next new documents of the window start from: a stock-take's counted lines
  // (parts with their quantities, and the lines the first save records itself on) fill the first
  // document only, so that a second save cannot move the same stock again; everything else stays. A
  // work order's hand-over stays whole.
  static std::string PrefillForLaterDocuments(std::string_view prefill);
  Row LoadHead(std::string_view id);
  // The neighbouring head by GoodsStepCondition; ID 0 when there is none.
  Row NeighbourHead(std::string_view navigation, std::string_view document_id, int direction);
  // The lines the window shows: wxmx joined with pjsj, without a transfer's mirror lines.
  RowSet LoadLines(std::string_view id);
  // Every stored wxmx row of the document as stored (a transfer's mirror lines too): what a save of its
  // lines holds.
  RowSet LoadHeldLines(std::string_view id);

  std::string WarehouseName(std::string_view id);
  std::string EmployeeName(std::string_view id);
  std::string PartnerName(std::string_view id);
  RowSet PrintTemplates(std::string_view kind_id);
  // A part by its code (BH or PJCB); ID 0 when none.
  Row FindPartByCode(std::string_view key, std::string_view code);

  // Writes the save's head fields into the head, checks and builds the lines, refuses a shortage and a
  // zero total; "" with `lines` filled, else the message.
  // `written`, when given, receives what the save writes of each line: a stored line's ID with what
  // the operator changed of it (nothing when he left its row as loaded), a new line whole.
  std::string BuildSave(const GoodsSaveInput& input, Row& head, RowSet& lines, RowSet* written = nullptr);
  // BuildSave, then the one batch of the document services; "" (the head then has its ID) or the
  // message.
  // `line_ids`, when given, receives the stored ID of each grid row that holds a part, in order.
  std::string Save(const GoodsSaveInput& input, Row& head, RowSet& lines,
                   std::vector<long long>* line_ids = nullptr);
  // An audited document takes only its remark, held at the remark and audit state shown.
  std::string SaveRemark(std::string_view document_id, std::string_view remark, const Row& shown);
  std::string Audit(const GoodsAuditInput& input, std::string_view audit_time);
  std::string Unaudit(std::string_view document_id, const Confirmation& ask);

 private:
  DocumentService& documents_;
  TableGateway& gateway_;
};

}  // namespace vz
