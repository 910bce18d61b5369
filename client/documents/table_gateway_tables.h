// What differs between the gateway's tables, as data: one row per table, read by the generic
// operations of TableGateway.
#pragma once

#include <string>
#include <string_view>

#include "client/documents/table_gateway.h"
#include "common/row.h"
#include "common/sql_value_builder.h"

namespace vz {

struct GatewayTableSpec {
  GatewayTable table;
  std::string_view name;
  // The table's clause builder; null for the tables written only through caller texts.
  std::string (SqlValueBuilder::*builder)(const Row&) const = nullptr;
  // When not empty, the columns written in place of the builder's list.
  std::string_view own_columns = {};
  // What the table's selects fetch ("*", or a column list that leaves a blob out).
  std::string_view select_columns = "*";
  bool has_code = false;  // a BH column, for record numbering
  // The insert checks, in their order; an empty message means no such check.
  std::string_view required_column = {};
  std::string_view required_message = {};
  std::string_view nonzero_column = {};  // read as a number, must differ from 0
  std::string_view nonzero_message = {};
  std::string_view name_taken_message = {};
  std::string_view code_taken_message = {};
};

const GatewayTableSpec& SpecOf(GatewayTable table);

}  // namespace vz
