#include "client/documents/record_guard.h"

#include <string>

#include "client/data/data_client.h"
#include "client/documents/table_gateway.h"
#include "client/documents/table_gateway_tables.h"
#include "common/text.h"

namespace vz {
namespace {

// Where a record may still be named: a table, the columns of it that can name the record, and a
// condition that narrows the rows that count (a stock-take counts only while it is open). Only tables
// that have the columns, so that every look-up can be answered.
// How a column names the record: as its whole value, or as one member of a list it holds.
enum class Naming {
  kWhole,
  kBlankList,  // "3 7 ": each ID followed by one blank (a complaint's penalised staff)
  kBarList,    // "|3|7|": each ID between bars (a staff message's recipients)
};

struct Reference {
  std::string_view table;
  std::initializer_list<std::string_view> columns;
  std::string_view only = {};
  Naming naming = Naming::kWhole;
};

struct GuardField {
  std::string_view field;
  std::initializer_list<Reference> references;
};

constexpr std::string_view kOpenStockTake = "ZDYGID='0'";
constexpr std::string_view kNotYetAccepted = "JDYID=''";

const GuardField kGuardFields[] = {
    {"PJID",
     {{"wxmx", {"PJID"}},
      {"qc", {"PJID"}},
      {"ygpjkc", {"PJID"}},
      {"pjkc", {"PJID"}},
      {"kctzmx", {"PJID"}, kOpenStockTake}}},
    // A partner also serves as settlement partner, carrier (a goods document's, a work order's shipment's),
    // a brand's maker and a sub-card's parent.
    {"DWID",
     {{"wxsj", {"DWID", "JSDWID", "BFHR"}},
      {"wxhy", {"BFHR"}},
      {"wxmx", {"DWID"}},
      {"djfygl", {"DWID"}},
      {"sfkmx", {"DWID"}},
      {"qc", {"DWID"}},
      {"dqpp", {"DWID"}},
      {"khsj", {"ZMP"}}}},
    // An order also names its old-parts warehouse and the warehouse it sends parts on to: its next save
    // writes stock into them.
    {"KFID",
     {{"wxsj", {"KFID", "FPKFID", "TOKFID"}},
      {"wxmx", {"KFID"}},
      {"djfygl", {"KFID"}},
      {"qc", {"KFID"}},
      {"ygpjkc", {"KFID"}},
      {"pjkc", {"KFID"}},
      {"kctz", {"KFID"}, kOpenStockTake}}},
    // Draft vouchers keep their category and account lines aside until they are saved final.
    {"ZHID",
     {{"wxsj", {"ZHID"}},
      {"wxmx", {"ZHID"}},
      {"djfygl", {"ZHID"}},
      {"sfkmx", {"ZHID"}},
      {"qc", {"ZHID"}},
      {"cg_djfygl", {"ZHID"}},
      {"cg_sfkmx", {"ZHID"}}}},
    // A staff member is named by clock-ins, rewards and penalties, wage lines, messages, contact cards and
    // complaints too: their reports would show blank names. An order the staff member accepted and a
    // warehouse kept by or held for the staff member would lose their keeper.
    {"YGID",
     {{"wxsj", {"YGID", "JDYID"}},
      {"kfsj", {"SXYGID", "YGID"}},
      {"wxmx", {"YGID"}},
      {"djfygl", {"YGID"}},
      {"qc", {"YGID"}},
      {"wxyg", {"YGID"}},
      {"ygpjkc", {"YGID"}},
      {"kqdk", {"YGID"}},
      {"ygjlcf", {"YGID"}},
      {"gzmx", {"YGID"}},
      {"xx", {"YGID"}},
      {"xx", {"SYGID"}, {}, Naming::kBarList},
      {"khlx", {"YGID"}},
      {"ts", {"YGID", "CLYGID"}},
      {"ts", {"CHYGID"}, {}, Naming::kBlankList}}},
    // An appliance brand or category is named by its models, repair items, service items and parts
    // (a part without its brand drops out of the stock list's brand filter), and by the orders of its
    // appliances (the statistics by brand or category would drop them); a model by those orders.
    {"PPID",
     {{"dqxh", {"PPID"}}, {"wxxm", {"PPID"}}, {"fwxm", {"PPID"}}, {"pjsj", {"PPID"}}, {"wxsj", {"PPID"}}}},
    {"LBID",
     {{"dqxh", {"LBID"}}, {"wxxm", {"LBID"}}, {"fwxm", {"LBID"}}, {"pjsj", {"LBID"}}, {"wxsj", {"LBID"}}}},
    {"XHID", {{"wxsj", {"XHID"}}}},
    // Staff and partners belong to a store as well as documents and money lines do; an order dispatched to a
    // store waits there until the store accepts it.
    {"MDID",
     {{"wxsj", {"MDID"}},
      {"wxsj", {"PDBMID"}, kNotYetAccepted},
      {"wxmx", {"MDID"}},
      {"djfygl", {"MDID"}},
      {"sfkmx", {"MDID"}},
      {"qc", {"MDID"}},
      {"ygsj", {"MDID"}},
      {"khsj", {"MDID"}}}},
};

const GuardField* FindGuard(std::string_view field) {
  for (const GuardField& entry : kGuardFields) {
    if (entry.field == field) return &entry;
  }
  return nullptr;
}

std::string Condition(const Reference& reference, const std::string& value) {
  std::string names;
  for (std::string_view column : reference.columns) {
    const std::string name(column);
    std::string test;
    switch (reference.naming) {
      case Naming::kWhole:
        test = name + "='" + value + "'";
        break;
      case Naming::kBlankList:
        test = "concat(' '," + name + ") like '% " + value + " %'";
        break;
      case Naming::kBarList:
        test = name + " like '%|" + value + "|%'";
        break;
    }
    names += (names.empty() ? "" : " or ") + test;
  }
  std::string condition = " where (" + names + ")";
  if (!reference.only.empty()) condition += " and " + std::string(reference.only);
  return condition;
}

}  // namespace

bool EnsureRecordUnused(TableGateway& gateway, std::string_view field, std::string_view id) {
  const GuardField* guard = FindGuard(field);
  if (guard == nullptr) {
    gateway.ShowMessage(std::string(kUnknownColumnText) + std::string(field));
    return false;
  }
  const std::string value = std::to_string(LeadingInteger(id));
  for (const Reference& reference : guard->references) {
    const Row row = gateway.runner().SelectRow("select ID from " + std::string(reference.table) +
                                               Condition(reference, value) + " limit 0,1");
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

std::vector<std::string> RecordInUseRefusals(std::string_view field, long long id) {
  std::vector<std::string> refusals;
  const GuardField* guard = FindGuard(field);
  if (guard == nullptr || id <= 0) return refusals;
  const std::string value = std::to_string(id);
  for (const Reference& reference : guard->references) {
    refusals.push_back(RefusalStatement(
        "select 1 from " + std::string(reference.table) + Condition(reference, value) + " lock in share mode",
        true, kRecordInUseText));
  }
  return refusals;
}

std::string DeleteUnusedRecord(TableGateway& gateway, GatewayTable table, std::string_view field,
                               long long id, const std::vector<ShownValue>& shown,
                               std::string_view moved_message) {
  const std::vector<std::string> refusals = RecordInUseRefusals(field, id);
  if (refusals.empty()) return std::string(kUnknownColumnText) + std::string(field);
  const std::string name(SpecOf(table).name);
  SaveBatch batch;
  // The record is locked first: a save that names it and holds it waits for this batch, or this batch
  // waits for that save and then sees its use.
  batch.AddHeld({.table = name,
                 .id = id,
                 .shown = shown,
                 .moved_message = std::string(moved_message),
                 .gone_message = std::string(kRecordDeletedText)});
  batch.Append(refusals);
  batch.Add("delete from " + name + " where ID ='" + std::to_string(id) + "'");
  return batch.Send(gateway.runner()).error;
}

}  // namespace vz
