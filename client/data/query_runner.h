// QueryRunner: the thin layer between the data services and DataClient. It runs selects for one row
// or a row list, a paged select as two requests (the page, then the count of the whole select), and
// save batches, each save with a key of its own. Its one state is the key of a save whose reply the link
// lost: the owner's next save of the same shape and content (保存 pressed again) goes with that key, so
// the host answers it with the first save's outcome when that one was stored. Failures leave empty
// results and DataClient's last error.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "client/data/page_state.h"
#include "common/pager.h"
#include "common/row.h"

namespace vz {

class DataClient;

// One page of rows and the row count of the whole select.
class PageResult {
 public:
  void SetRows(const RowSet& rows) { rows_ = rows; }
  RowSet GetRows() const { return rows_; }
  void SetTotal(long long total) { total_ = total; }
  long long GetTotal() const { return total_; }

 private:
  RowSet rows_;
  long long total_ = 0;
};

// What a batch saves, as far as a second press of 保存 in the same window saves it alike: the kinds of
// the documents it numbers, or else the first table it writes with how it writes it. Empty for a batch
// that writes nothing, and for one whose statements cannot run inside the host's keyed transaction
// (table locks, truncation, changes of the schema): such batches go without a key.
std::string SaveShape(const std::vector<std::string>& statements);
// What tells one save from another as two presses of 保存 on the same document send it: the records a new
// document registers (its head, a new customer), or else every statement; date-time stamps the save
// takes from the clock left out.
std::string SaveContent(const std::vector<std::string>& statements);

class QueryRunner {
 public:
  // Shows an error text to the operator (the program's message window).
  using MessageShower = std::function<void(const std::string& text)>;

  explicit QueryRunner(DataClient& client, MessageShower show_message = {})
      : client_(client), show_message_(std::move(show_message)) {}

  // The first row of the reply; an empty row when there is none or the request failed.
  Row SelectRow(std::string_view sql);
  RowSet SelectRows(std::string_view sql);
  // The page of the state's select, then its count; the state's text is never changed.
  Pager QueryPage(PageState& state);
  PageResult SelectPage(int offset, int count, std::string& sql);
  RowSet SelectRowsLimit(int offset, int count, std::string& sql);
  // DataClient may rewrite the caller's variable on the way.
  long long CountRows(std::string& sql);
  // The whole reply when the batch succeeded, otherwise the error text (kResultUnknownText when the
  // link ended before the reply: the batch may be stored; the next batch of its shape takes its key).
  std::string ExecuteBatch(const std::vector<std::string>& statements);
  // True when `statements` are the save whose reply was lost, sent again, and the host did store it
  // (asked of the host): checks that refuse a record another holds the code or name of would find
  // the record that save stored.
  bool RepeatsStoredSave(const std::vector<std::string>& statements);
  // The last error; shown as well when it is not empty and the flag is 1.
  std::string ReportLastError(int show = 0);

 private:
  DataClient& client_;
  MessageShower show_message_;
  // The save whose outcome the link lost, its shape and its content.
  std::string unknown_key_;
  std::string unknown_shape_;
  std::string unknown_content_;
};

}  // namespace vz
