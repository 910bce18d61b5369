/*
 * Turns the ticked rows of a list grid into one delete condition and one operation log entry.
 * ConfirmTickedListDeletion gathers the rows and asks the operator, then calls a deletion passed
 * in by its caller. DeleteTickedListRows does the database side and returns both outcomes in a
 * TickedDeletion: a message without the deleted flag is a failure, while a message with it
 * concerns only the log.
 */
#include "client/messaging/ticked_deletion.h"

#include "client/data/data_client.h"
#include "client/shell/desk_session.h"
#include "client/shell/message_window.h"
#include "client/shell/operation_log.h"
#include "common/text.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/grid.h"
#include "platform/ui/qt_strings.h"

namespace vz {

TickedDeletion DeleteTickedListRows(const std::vector<TickedListRow>& ticked,
                                    const std::function<std::string(const std::string& condition)>& remove,
                                    std::string_view log_action, std::string_view log_document_id) {
  TickedDeletion result;
  std::string condition;
  std::string numbers;
  for (const TickedListRow& row : ticked) {
    // A row without a positive ID is left out of both the condition and the logged numbers, so the
    // log names only rows the delete asked for.
    const long long id = LeadingInteger(row.id);
    if (id <= 0) continue;
    const std::string one = "ID='" + std::to_string(id) + "'";
    // New terms go in front while numbers are appended: IDs 1 and 3 with numbers A and B give
    // "ID='3' or ID='1'" but "A,B".
    condition = condition.empty() ? one : one + " or " + condition;
    numbers += (numbers.empty() ? "" : ",") + row.number;
  }
  // Stops before remove is called, so it never receives an empty condition.
  if (condition.empty()) {
    result.message = kNoRowTickedText;
    return result;
  }
  const std::string answer = remove(condition);
  // The client's last error decides success, not the answer text; the answer is only preferred as
  // the message when it has one.
  const std::string error = Session().data_client().GetLastError();
  if (!error.empty()) {
    result.message = answer.empty() ? error : answer;
    return result;
  }
  result.deleted = true;
  result.message = WriteOperationLog(std::string(log_action) + "{" + numbers + "}", log_document_id);
  return result;
}

bool ConfirmTickedListDeletion(const ui::Grid& grid, int tick_column, int id_column, int number_column,
                               const std::function<TickedDeletion(const std::vector<TickedListRow>&)>& remove) {
  std::vector<TickedListRow> ticked;
  // Row 0 is the heading, so the data starts at 1.
  for (int row = 1; row < grid.RowCount(); ++row)
    if (grid.IsChecked(row, tick_column))
      ticked.push_back({grid.Text(row, id_column).toStdString(), grid.Text(row, number_column).toStdString()});
  if (ticked.empty()) {
    ShowMessageBox(Q(kNoRowTickedText));
    return false;
  }
  if (ShowMessageBox(Q(kConfirmTickedDeleteText), ui::kButtonsYesNo) != ui::kAnswerYes) return false;
  const TickedDeletion deletion = remove(ticked);
  if (!deletion.deleted) {
    ShowMessageBox(Q(deletion.message));
    return false;
  }
  // The rows are already gone here, so a failed log entry is reported but the result stays true.
  if (!deletion.message.empty()) ShowMessageBox(Q(kLogNotWrittenText) + Q(deletion.message));
  ShowMessageBox(Q(kTickedDeletedText), 0, Q(kTickedDeletedTitle));
  return true;
}

}  // namespace vz
