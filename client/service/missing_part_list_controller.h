// The missing-part request list without widgets: the select of the request lines for a search
// (typed texts escaped where they are spliced, IDs as numbers, paged in line order) and whether a line
// has fully arrived.
#pragma once

#include <string>
#include <string_view>

#include "common/row.h"

namespace vz {

inline constexpr std::string_view kMissingPartCaption = "缺件申请管理";
inline constexpr std::string_view kNoRequestKindText = "数据库未找到！";
// The option text that marks the request document kind in klb.SHWL.
inline constexpr std::string_view kRequestKindCondition = "SHWL like '%{往来业务类别:2309%'";
inline constexpr std::string_view kAllBrandsItem = "全部";
// The arrival items in their order: 全部, 未到货, 已到货.
inline constexpr std::string_view kArrivalItems[] = {"全部", "未到货", "已到货"};
inline constexpr int kMissingPartColumns = 11;
inline constexpr int kMissingPartIdColumn = 10;

struct MissingPartSearch {
  std::string start_day;  // YYYY-MM-DD
  std::string end_day;    // YYYY-MM-DD, up to 23:59 of that day
  long long kind = 0;     // the request document kind
  long long applicant = 0;
  long long brand = 0;
  int arrival = 0;  // index of kArrivalItems
  std::string name, model, code, maker_code;
};

std::string MissingPartListQuery(const MissingPartSearch& search);

// The requested quantity (sl) and the received one (TYSL) are equal.
bool HasArrived(const Row& line);

}  // namespace vz
