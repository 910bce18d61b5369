/*
 * Finds the layout options of a document kind in up to three reads: the kind's code by its ID,
 * then the layout and type flag stored for that code, then the layout sysinfo holds under it.
 * KindLayoutOptions forms the options from these.
 */
#include "server/transactions/kind_options.h"

#include "common/kind_layout.h"
#include "server/transactions/bill_sql_handler.h"
#include "server/transactions/bill_sql_text.h"

namespace vz {

std::string ReadKindOptions(BillSqlHandler& handler, MysqlConnection& mysql, std::string_view kind_id,
                            JsonObject& options) {
  options.Init();
  const Row kind = handler.QueryRow(mysql, "select KMC from klb where ID ='" + IdText(kind_id) + "' limit 1");
  // The error is checked after each read, before its row is used, so that a failed query is not
  // taken for a missing kind.
  if (!handler.last_error().empty()) return handler.last_error();
  const std::string code = kind.Get("KMC");
  // An unknown kind or a blank code is no error: the options stay empty.
  if (code.empty()) return {};
  // The first kind of the code and the first layout row of it, as the desk reads them.
  const Row own = handler.QueryRow(
      mysql, "select SHWL,XT from klb where KMC ='" + mysql.Escape(code) + "' order by ID limit 1");
  if (!handler.last_error().empty()) return handler.last_error();
  const Row stored = handler.QueryRow(
      mysql, "select SZ from sysinfo where BH ='" + mysql.Escape(code) + "' order by ID limit 1");
  if (!handler.last_error().empty()) return handler.last_error();
  const std::string stored_layout = stored.Get("SZ");
  const std::string kind_layout = own.Get("SHWL");
  // Both layouts are handed over; nothing here picks between them.
  options = KindLayoutOptions({.stored_layout = stored_layout,
                               .kind_layout = kind_layout,
                               .kind_code = code,
                               .document_kind = own.Get("XT") == "1"});
  return {};
}

}  // namespace vz
