// The parts status list without widgets: the select of the work orders' part lines for a search (every
// typed text escaped where it is spliced), and the cells of one listed line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/row.h"

namespace vz {

struct DateTime;

inline constexpr std::string_view kPartStatusCaption = "配件状态管理";
inline constexpr std::string_view kPartActionCell = "操作";
inline constexpr int kPartStatusColumns = 24;
inline constexpr int kPartStateColumn = 19;
inline constexpr int kPartActionColumn = 20;
inline constexpr int kPartNoteColumn = 21;
inline constexpr int kPartIdColumn = 23;

struct PartStatusSearch {
  std::string start_day;  // YYYY-MM-DD
  std::string end_day;    // YYYY-MM-DD, up to 23:59 of that day
  int state = 0;          // 1..7 a line state; 0 (the blank item) every state
  std::string engineer;   // part of the technicians' names, as typed
  std::string part_code;  // 专用号
  std::string order_number;
  std::string freight_note;  // 货运备注 (HFSM)
};

std::string PartStatusListQuery(const PartStatusSearch& search);

// The 24 cells of the list row numbered `number` for a line of the list query.
std::vector<std::string> PartStatusCells(const Row& line, int number, const DateTime& now);

}  // namespace vz
