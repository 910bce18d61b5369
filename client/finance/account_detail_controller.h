// The account detail's work without widgets: the statement that lists the documents (or document
// lines) behind one figure of the business summary, its caption, a page of rows with the increase or
// decrease of each and the page's net total, and the document a row stands for.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/data/page_state.h"
#include "common/pager.h"

namespace vz {

class DeskSession;

inline constexpr std::string_view kAccountDetailIdNotNumberText = "获取ID不是数值型！";
inline constexpr std::string_view kAccountDetailIdMissingText = "获取ID数据失败！";

// What the business summary hands over: the subject code, the period and the store (0 or less: all).
struct AccountDetailRequest {
  std::string subject;
  std::string from;
  std::string to;
  long long store_id = 0;
};

// Which documents the business summary and its account detail count, one choice for both and shown in
// both (kBusinessSummaryCountsText): the documents in the books, that is audited ones (an unaudited
// order has no postings yet); sales are the sales less the sales returns, both in revenue and in parts
// cost (a return stores its total negative and its quantities positive, so the sums net out).
inline constexpr std::string_view kInBooksCondition = " and wxsj.SH='3'";
inline constexpr std::string_view kSalesKinds = "'3','34'";
inline constexpr std::string_view kBusinessSummaryCountsText =
    "只计已审核单据；销售收入、销售成本已减销售退货；日常支出为日常支出单，不含优惠";

// The cost of one goods line of a document of the kind, as an SQL expression over wxsj joined with
// wxmx: its cost price times its quantity. A work order's line costs only when it adds to the order:
// a request still waiting for its part was not fitted and a new part given back was not used.
std::string PartsCostSql(std::string_view kind);

// The select of the subject's documents or lines; "" for a subject the summary does not drill into
// or a period that is not made of dates.
std::string AccountDetailStatement(const AccountDetailRequest& request, std::string_view date_column);

// "\r\n   查询科目：" ... with the store line when a store was chosen (store_name set).
std::string AccountDetailCaption(const AccountDetailRequest& request, std::string_view subject_name,
                                 const std::optional<std::string>& store_name);

struct AccountDetailLine {
  std::string number, date, document_number, kind_name, subject, subject_name, staff, increase, decrease,
      remark, key;
};
struct AccountDetailPage {
  std::vector<AccountDetailLine> lines;
  double total = 0;  // increases less decreases
};
AccountDetailPage AccountDetailLines(const RowSet& rows, std::string_view subject,
                                     std::string_view subject_name);

// The paging footer with the page total "合计" after it.
std::string AccountDetailFooter(std::string_view pager_html, double total);

// The document of a row's hidden key "ID|KID"; error holds the message when there is none.
struct AccountDetailDocument {
  std::string kind_id;
  std::string document_id;
  std::string_view error;
};
AccountDetailDocument AccountDetailDocumentOf(std::string_view key);

class AccountDetailController {
 public:
  explicit AccountDetailController(DeskSession& session) : session_(session) {}

  // Fixes the query of the request: the subject's name, the store's name and the statement.
  void Open(const AccountDetailRequest& request, std::string_view date_column);
  Pager LoadPage(int page);

  const std::string& subject_name() const { return subject_name_; }
  const std::string& caption() const { return caption_; }

 private:
  DeskSession& session_;
  AccountDetailRequest request_;
  std::string subject_name_;
  std::string caption_;
  PageState state_;
};

}  // namespace vz
