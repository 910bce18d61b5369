/*
 * Turns a search term and a box into one select on dxsj and hands its pages out one at a time.
 * Search must come before Page, because it stores the page size and the select that Page then
 * reuses. Status texts are worked out apart from the database, from the ZT value alone.
 */
#include "client/messaging/sms_centre_controller.h"

#include <cmath>

#include "client/data/data_client.h"
#include "client/data/data_service.h"
#include "client/documents/table_gateway.h"
#include "client/shell/desk_session.h"
#include "client/shell/operation_log.h"
#include "common/text.h"

namespace vz {

namespace {

constexpr std::string_view kStatusTexts[] = {"待发送",   "发送中",   "发送短信成功", "发送短信失败",
                                             "收到短信", "草稿短信", "废短信"};
// The texts shown as they stand; the last two are only ever shown for their numbers.
constexpr int kPlainStatusTexts = 5;

}  // namespace

std::string SmsStatusText(std::string_view status) {
  for (int i = 0; i < kPlainStatusTexts; ++i)
    if (status == kStatusTexts[i]) return std::string(status);
  const std::string trimmed = Trim(status);
  if (trimmed.empty()) return {};
  const double number = LeadingNumber(trimmed);
  // The tolerance absorbs rounding at both ends: 7.5 still gives the seventh text, while 8 is
  // refused before it could index past the table.
  if (number < 1 - kNumberTolerance || number >= 8 - kNumberTolerance) return {};
  return std::string(kStatusTexts[static_cast<int>(std::floor(number + kNumberTolerance)) - 1]);
}

std::string SmsListSql(std::string_view term, int box) {
  // One escaped term serves both LIKE patterns, so a typed % or _ matches only itself.
  const std::string like = EscapeSqlLike(term);
  std::string condition = " where (HM like '%" + like + "%' or NR like '%" + like + "%')";
  if (box > 0) condition += " and SF = '" + std::to_string(box) + "'";
  return "select * from dxsj " + condition + " order by dxsj.ID desc";
}

void SmsCentreController::Search(std::string_view term, int box) {
  page_.SetPageSize(session_.main_values.list_page_size > 0 ? session_.main_values.list_page_size
                                                            : kDefaultPageSize);
  page_.SetSql(SmsListSql(term, box));
}

Pager SmsCentreController::Page(int page) {
  // Only the page number changes here; the select from the last Search stays.
  page_.SetPage(page);
  return session_.data_service().QueryPage(page_);
}

TickedDeletion SmsCentreController::Delete(const std::vector<TickedListRow>& ticked) {
  return DeleteTickedListRows(
      ticked, [](const std::string& condition) { return GetTableGateway().DeleteSmsMessagesWhere(condition); },
      "删除短信记录：号码");
}

}  // namespace vz
