// List commands act on rows as the list showed them: each listed row's checks run inside the command's
// own batch and end it with a message of that row alone, so a row another desk changed meanwhile is left
// out and named, and the rest go on.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "client/documents/save_batch.h"

namespace vz {

class QueryRunner;

// One listed row a command acts on.
struct ListedRow {
  std::string name;  // how the closing message names it (the order's number)
  std::string table;
  long long id = 0;
  std::vector<ShownValue> shown;        // the columns as listed that the command relies on
  std::vector<std::string> refusals;    // selects that must find nothing (lines the row may not have)
  std::vector<std::string> statements;  // what the command does to it
};

// The message that ends a batch when a listed row is gone, moved on or refused; it names the row, so
// that the command knows which one to leave out.
std::string ListedRowMessage(std::string_view name);
// The checks of a row, in the order they run: its hold (HoldStatement), then its refusals.
std::vector<std::string> ListedRowChecks(const ListedRow& row);

struct ListedOutcome {
  std::string error;                  // a failure that is no row's check: nothing more was done
  std::vector<std::size_t> done;      // indexes of the rows acted on
  std::vector<std::size_t> left_out;  // indexes of the rows another desk changed meanwhile
};

// Every row in one batch, all or none: every row locked first (so the checks after read what every
// other desk committed before), then the checks of every row, then the statements. A row whose check
// ends the batch is left out and the batch is sent again without it.
ListedOutcome SendListedTogether(QueryRunner& runner, const std::vector<ListedRow>& rows);
// Each row in a batch of its own, in order; a row whose check ends its batch is left out, any other
// failure stops the command there.
ListedOutcome SendListedEach(QueryRunner& runner, const std::vector<ListedRow>& rows);

// "<lead>WX1，WX2" naming the rows left out, "" when none was.
std::string LeftOutText(std::string_view lead, const std::vector<ListedRow>& rows,
                        const std::vector<std::size_t>& left_out);

}  // namespace vz
