// The queries and the approval of the batch audit window "批量审核": completed work orders without an
// auditor, and the audit of the ticked ones with their settlement, all of them or none in one batch.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "client/data/page_state.h"
#include "client/documents/document_type_options.h"
#include "common/pager.h"
#include "common/row.h"

namespace vz {

class DataService;
class DocumentService;
class LayoutTexts;
class TableGateway;

inline constexpr std::string_view kAuditSearchTipText = "搜索项：姓名，电话1，电话2，地址，品牌";
inline constexpr std::string_view kNothingToAuditText = "您还没有选择需要审核的单据！";
inline constexpr std::string_view kAuditContinueText = "审核已完成，是否继续审核工作？";
inline constexpr std::string_view kRowKeyUnreadableText = "解析错误！";
// Leads the names of the ticked orders that another desk audited or changed after the list was read.
inline constexpr std::string_view kAuditLeftOutText = "以下单据已被他人审核或更改，未审核：";

// The list's select of completed work orders not yet audited, for the typed keyword (matched literally in
// name, phones, address and brand).
std::string BatchAuditSelect(std::string_view keyword);
// The row key of an order: its ID, DWID, JSDWID, YGID, ZHID and KFID as a JSON object.
std::string AuditRowKey(const Row& order);

// A ticked row as the grid shows it; the approval audits it only while the stored order still has no
// auditor and the amounts and key the row shows.
struct AuditCandidate {
  int grid_row = 0;  // counts from 1, as the refusals name it
  std::string key;
  std::string unit_total;  // 厂家合计
  std::string unit_paid;   // 厂家结算
  std::string total;       // 用户合计
  std::string paid;        // 用户结算
  std::string discount;    // 优惠
  std::string number;      // 编号, how a message names the order
};

// The window's two choices (item values, 0 when none is chosen) and its "use them for all" box.
struct AuditChoices {
  long long manufacturer = 0;
  long long account = 0;
  bool replace_all = false;
};

class BatchAuditController {
 public:
  BatchAuditController(DataService& data, DocumentService& documents, TableGateway& gateway,
                       LayoutTexts& layouts);

  // The status an audit brings and the work-order kind's options; "" or the error of the status read.
  std::string Prepare();
  const std::string& status_part() const { return status_part_; }

  Pager Search(std::string_view keyword, int page_size);
  Pager LoadPage(int page);

  // The statements of the audit of every candidate, or the refusal of the first that fails a check
  // ("第 N 条 ..."), in which case `statements` is left as it was.
  std::string BuildApproval(const std::vector<AuditCandidate>& ticked, const AuditChoices& choices,
                            std::vector<std::string>& statements);
  // What an approval did: `error` the refusal or the server's error (nothing audited); else the grid
  // rows audited and the message naming the orders left out ("" when none was).
  struct Outcome {
    std::string error;
    std::vector<int> audited_rows;
    std::string left_out;
  };
  // Builds and sends the approval as one batch: every ticked order still as listed is audited, the
  // others are left out and named.
  Outcome Approve(const std::vector<AuditCandidate>& ticked, const AuditChoices& choices);

 private:
  // The refusal of the row, or its statements appended to `statements`.
  std::string BuildOne(const AuditCandidate& row, const AuditChoices& choices,
                       std::vector<std::string>& statements);

  DataService& data_;
  DocumentService& documents_;
  TableGateway& gateway_;
  LayoutTexts& layouts_;
  PageState page_;
  std::string status_part_;
  DocumentTypeOptions options_;
};

}  // namespace vz
