// The SQL verbs of a logged-in connection, and the six bill verbs whose document workers the server
// transactions supply by deriving from this class. A fresh instance serves one dispatch.
#pragma once

#include <string>
#include <string_view>

#include "server/request/connection_table.h"

namespace vz {

class SqlHandler {
 public:
  virtual ~SqlHandler() = default;

  // Verbs given the `sql` field and the connection's own MySQL connection.
  virtual std::string Select(std::string_view sql, st_mysql* mysql);
  virtual std::string SelectCompact(std::string_view sql, st_mysql* mysql);
  virtual std::string SelectMap(std::string_view sql, st_mysql* mysql);
  virtual std::string Update(st_mysql* mysql, std::string_view sql);
  virtual std::string ReadBlob(std::string_view sql, st_mysql* mysql);
  // A save batch: the whole request with its fields sql1, sql2, ...
  virtual std::string RunBatch(st_mysql* mysql, std::string_view request);

  virtual std::string SaveBlob(const ConnectionRecord& record, std::string_view request);
  virtual std::string ExportIntoFile(const ConnectionRecord& record, std::string_view request);

  // Bill verbs: each answers a whole reply text, which is sent as it is.
  virtual std::string BillSave(const ConnectionRecord& record, std::string_view request);
  virtual std::string BillComplaintSave(const ConnectionRecord& record, std::string_view request);
  virtual std::string BillWageSave(const ConnectionRecord& record, std::string_view request);
  virtual std::string BillSendGoods(const ConnectionRecord& record, std::string_view request);
  virtual std::string CancelAudit(const ConnectionRecord& record, std::string_view request);
  virtual std::string DeleteBill(const ConnectionRecord& record, std::string_view request);
};

}  // namespace vz
