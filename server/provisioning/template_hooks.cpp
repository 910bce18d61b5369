#include "server/provisioning/template_hooks.h"

#include <memory>

#include "server/provisioning/template_database.h"

namespace vz {

CreationHooks CompanyDataHooks(CompanyDataOptions options) {
  auto shared = std::make_shared<const CompanyDataOptions>(std::move(options));
  CreationHooks hooks;
  hooks.after_table = [shared](MysqlConnection& connection, const TableDefinition& table,
                               std::string& error) {
    return InsertDefaultRows(connection, table.name, shared->default_rows, error);
  };
  hooks.after_tables = [shared](MysqlConnection& connection, std::string& error) {
    FixedDataOutcome outcome = LoadFixedData(connection, shared->program_folder);
    if (!outcome.message.empty() && shared->show_message) shared->show_message(outcome.message);
    error = std::move(outcome.last_error);
    return outcome.ok;
  };
  return hooks;
}

}  // namespace vz
