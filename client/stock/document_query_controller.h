// The document query's work without widgets: the list SQL from the search conditions (every typed
// text escaped, LIKE texts literal, chosen values as numbers), the operator's store limit, the cells
// and page totals of a page, the row key that leads back to a document, un-audit and delete.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/documents/posting_rows.h"
#include "common/row.h"

namespace vz {

class DataService;
class DocumentService;
class Pager;
class PageState;

inline constexpr std::string_view kQueryUnauditedText = "  单据反审核成功！  ";
inline constexpr std::string_view kQueryDeletedText = "数据已删除！";
inline constexpr std::string_view kQueryDeleteWarning = "此操作将在信息库中删除一条记录，且不能恢复，您确认此操作吗？";
inline constexpr std::string_view kQueryUnauditRight = "899104";
inline constexpr std::string_view kQueryDeleteRight = "899103";
// The search area's two heights; the third row of conditions counts only above kQueryRowsThreshold.
inline constexpr int kQueryCollapsedHeight = 56;
inline constexpr int kQueryExpandedHeight = 79;
inline constexpr int kQueryRowsThreshold = 60;

struct DocumentQuerySearch {
  std::string start;  // "YYYY-MM-DD"
  std::string end;
  long long kind_id = 0;  // the chosen kind, 0 for every kind
  long long partner_id = 0;
  int partner_marker = 0;   // which picker filled the partner: 1 customer, 2 manufacturer, 3 staff
  long long store_id = -1;  // the chosen store, -1 for every store
  // The operator's own store when he may see only its documents (no right 90012), else 0.
  long long own_store_only = 0;
  bool expanded = true;  // the third row of conditions counts
  std::string number;
  std::string remark;
  long long salesperson_id = 0;
  int audit_item = 0;  // 1 "已审核", 2 "未审核", anything else no condition
};

// The condition after "where", given the kinds whose option text names the partner's marker.
std::string DocumentQueryCondition(const DocumentQuerySearch& search, const std::vector<long long>& partner_kinds);
// The list's select over that condition.
std::string DocumentQuerySql(std::string_view condition);

// A row key "ID|KID" split into its two numbers; none unless it has exactly two parts.
struct DocumentKey {
  long long id = 0;
  long long kind_id = 0;
};
std::optional<DocumentKey> ParseDocumentKey(std::string_view key);

// The grid's 11 cells of a listed head, the last the row key.
std::vector<std::string> DocumentQueryCells(const Row& head);

// The paging footer with the page's totals of HJJE and BCJS, both with 2 decimals; totals the footer
// already shows are replaced.
std::string DocumentQueryFooter(std::string pager_html, double amount_total, double settled_total);

class DocumentQueryController {
 public:
  DocumentQueryController(DataService& data, DocumentService& documents) : data_(data), documents_(documents) {}

  // Builds the list SQL into the page state; "" or the error of the kind lookup behind the partner.
  std::string Search(const DocumentQuerySearch& search, PageState& page);
  // The page of the state; the error text when the query failed.
  std::string LoadPage(PageState& page, Pager& pager);
  // "" on success, "取消" when declined, else the refusal.
  std::string Unaudit(long long document_id, const Confirmation& ask);
  std::string Delete(long long document_id);

 private:
  DataService& data_;
  DocumentService& documents_;
};

}  // namespace vz
