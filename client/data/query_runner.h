// QueryRunner: the thin layer between the data services and DataClient. It runs selects for one row
// or a row list, a paged select as two requests (the page, then the count of the whole select), and
// save batches (DataClient gives each its key and finishes one whose reply the link lost). Failures
// leave empty results and DataClient's last error.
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
  // The whole reply when the batch succeeded, otherwise the error text (kResultUnknownText when its
  // outcome stays unknown: the operator stopped waiting for the sender to learn it).
  std::string ExecuteBatch(const std::vector<std::string>& statements);
  // The last error; shown as well when it is not empty and the flag is 1.
  std::string ReportLastError(int show = 0);

 private:
  DataClient& client_;
  MessageShower show_message_;
};

}  // namespace vz
