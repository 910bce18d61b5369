// The options (layout section B) a document kind's saves follow, read on the host from the layout that
// applies to the kind as stored now (KindLayoutOptions): whether a save moves stock, its direction and
// cost mode, the negative-stock guard, whether it posts money. A save or a delete decides by them,
// never by options a peer sends.
#pragma once

#include <string>
#include <string_view>

#include "common/json_object.h"

namespace vz {

class BillSqlHandler;
class MysqlConnection;

// The options of the kind with the ID (klb.ID); an empty object when there is no such kind. "" or
// MariaDB's text.
[[nodiscard]] std::string ReadKindOptions(BillSqlHandler& handler, MysqlConnection& mysql,
                                          std::string_view kind_id, JsonObject& options);

}  // namespace vz
