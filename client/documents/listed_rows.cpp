/*
 * Turns listed rows into save batches and sorts their indexes by what became of them. A row's
 * checks end a batch with a message built from its name, and comparing the returned error with
 * that message is how both senders tell a changed row from a real failure. One sender retries a
 * shared batch without the row that ended it, the other sends a batch per row. The left-out
 * indexes can then be turned into text for the user.
 */
#include "client/documents/listed_rows.h"

#include <algorithm>

namespace vz {
namespace {

HeldRow Held(const ListedRow& row, bool with_shown) {
  const std::string message = ListedRowMessage(row.name);
  // Both messages are the same text, so one comparison recognises a row that changed as well as
  // one that is gone.
  HeldRow held{.table = row.table, .id = row.id, .moved_message = message, .gone_message = message};
  if (with_shown) held.shown = row.shown;
  return held;
}

// The index among `among` of the row whose check ended the batch with `error`, or rows.size().
std::size_t RowEndedBy(const std::vector<ListedRow>& rows, const std::vector<std::size_t>& among,
                       const std::string& error) {
  for (std::size_t index : among) {
    if (error == ListedRowMessage(rows[index].name)) return index;
  }
  // The size is no valid index, so it stands for an error that belongs to none of these rows.
  return rows.size();
}

}  // namespace

std::string ListedRowMessage(std::string_view name) {
  return "单据【" + std::string(name) + "】已被他人更改或删除";
}

std::vector<std::string> ListedRowChecks(const ListedRow& row) {
  std::vector<std::string> checks = {HoldStatement(Held(row, true))};
  for (const std::string& select : row.refusals) {
    checks.push_back(RefusalStatement(select, true, ListedRowMessage(row.name)));
  }
  return checks;
}

ListedOutcome SendListedTogether(QueryRunner& runner, const std::vector<ListedRow>& rows) {
  ListedOutcome outcome;
  std::vector<std::size_t> remaining(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) remaining[i] = i;
  while (!remaining.empty()) {
    SaveBatch batch;
    // Locking reads see the latest rows; the first plain read fixes the batch's view, so every row is
    // locked before any check reads.
    for (std::size_t index : remaining) batch.AddHeld(Held(rows[index], false));
    for (std::size_t index : remaining) batch.Append(ListedRowChecks(rows[index]));
    // Statements follow all the checks, so no row's changes can affect what another row's check
    // reads.
    for (std::size_t index : remaining) batch.Append(rows[index].statements);
    const SaveBatchResult result = batch.Send(runner);
    if (result.ok()) {
      outcome.done = remaining;
      return outcome;
    }
    const std::size_t ended = RowEndedBy(rows, remaining, result.error);
    if (ended == rows.size()) {
      outcome.error = result.error;
      return outcome;
    }
    // With rows 0 to 3 and row 1 changed, the first send ends on 1 and the next carries 0, 2 and
    // 3. Each retry has one row fewer, so the loop ends.
    outcome.left_out.push_back(ended);
    remaining.erase(std::find(remaining.begin(), remaining.end(), ended));
  }
  return outcome;
}

ListedOutcome SendListedEach(QueryRunner& runner, const std::vector<ListedRow>& rows) {
  ListedOutcome outcome;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SaveBatch batch;
    batch.Append(ListedRowChecks(rows[i]));
    batch.Append(rows[i].statements);
    const SaveBatchResult result = batch.Send(runner);
    if (result.ok()) {
      outcome.done.push_back(i);
    } else if (result.error == ListedRowMessage(rows[i].name)) {
      outcome.left_out.push_back(i);
    } else {
      // Rows already in done keep their changes, since their batches went through separately.
      outcome.error = result.error;
      return outcome;
    }
  }
  return outcome;
}

std::string LeftOutText(std::string_view lead, const std::vector<ListedRow>& rows,
                        const std::vector<std::size_t>& left_out) {
  if (left_out.empty()) return {};
  std::vector<std::size_t> sorted = left_out;
  // Rows were left out in the order their checks failed; sorting a copy names them in list order.
  std::sort(sorted.begin(), sorted.end());
  std::string names;
  for (std::size_t index : sorted) {
    if (!names.empty()) names += "，";
    names += rows[index].name;
  }
  return std::string(lead) + names;
}

}  // namespace vz
