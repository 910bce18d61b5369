#include "client/documents/record_guard.h"

#include <string>

#include "client/data/data_client.h"
#include "client/documents/table_gateway.h"
#include "common/text.h"

namespace vz {
namespace {

// The tables that refer to a record through the field, in the order they are asked; only tables that
// have the column, so that every look-up can be answered.
struct GuardField {
  std::string_view field;
  std::initializer_list<std::string_view> tables;
};

constexpr std::string_view kDocumentTable = "wxsj";

const GuardField kGuardFields[] = {
    {"PJID", {"wxmx", "qc", "ygpjkc", "pjkc"}},
    {"DWID", {"wxsj", "wxmx", "djfygl", "sfkmx", "qc"}},
    {"KFID", {"wxsj", "wxmx", "djfygl", "qc", "ygpjkc", "pjkc"}},
    // Draft vouchers keep their category and account lines aside until they are saved final.
    {"ZHID", {"wxsj", "wxmx", "djfygl", "sfkmx", "qc", "cg_djfygl", "cg_sfkmx"}},
    {"YGID", {"wxsj", "wxmx", "djfygl", "qc", "wxyg", "ygpjkc"}},
    {"MDID", {"wxsj", "wxmx", "djfygl", "sfkmx", "qc"}},
};

}  // namespace

bool EnsureRecordUnused(TableGateway& gateway, std::string_view field, std::string_view id) {
  const GuardField* guard = nullptr;
  for (const GuardField& entry : kGuardFields) {
    if (entry.field == field) guard = &entry;
  }
  if (guard == nullptr) {
    gateway.ShowMessage(std::string(kUnknownColumnText) + std::string(field));
    return false;
  }
  const std::string value = std::to_string(LeadingInteger(id));
  const std::string name(field);
  for (std::string_view table : guard->tables) {
    std::string condition = " where " + name + "='" + value + "'";
    if (field == "DWID" && table == kDocumentTable) condition += " or JSDWID='" + value + "'";
    const Row row = gateway.runner().SelectRow("select ID," + name + " from " + std::string(table) +
                                               condition + " limit 0,1");
    // A question that got no answer must not let the record go.
    if (std::string error = gateway.client().GetLastError(); !error.empty()) {
      gateway.ShowMessage(error);
      return false;
    }
    if (row.GetID() > 0) {
      gateway.ShowMessage(std::string(kRecordInUseText));
      return false;
    }
  }
  return true;
}

}  // namespace vz
