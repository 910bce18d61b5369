/*
 * Classifies what a peer sends to a document verb by looking it up in a constant table, and builds
 * the refusal texts and the printed tables that go with it. A lookup first maps the verb to its
 * lists, then checks the member against the list's columns, and last walks the rules in order
 * until one names the member. Lists with a table take their columns from the company schema, while
 * lists without one take them from the rules themselves. The Markdown printer walks the same
 * rules, so its tables follow any change to them. Nothing here is mutable, so calls may come in
 * any order.
 */
#include "common/peer_members.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "common/company_schema.h"
#include "common/text.h"

namespace vz {
namespace {

// The head's freight members: what the desk's shipment dialog writes (way, remark, waybill, carrier,
// state, date, plate). `billsendgoods` owns them.
constexpr std::string_view kFreightMembers = "HFXS,HFSM,FJPH,BFHR,HFJG,FJRQ,HFNR";

// The columns a line takes from its document's head when it is written.
constexpr std::string_view kLineHeadColumns =
    "DJID,BH,YGID,RQ,DWID,ZHID,KFID,SH,YE,ZDYGID,MDID,ZDYG,ZDRQ,SHRQ,SHYG,GDID,GDBH,KID";

// Position carries meaning: a rule for one kind must stand above the general rule for the same
// member, and a "*" rule must stand last for its list. HJJE of `billsave` shows it: kind 8 stops
// at its own rule and is typed, while kind 1 skips that one and reaches "CLF,HJJE", which makes it
// formed. With the two swapped, kind 8 would be formed too.
struct Rule {
  std::string_view verb;
  std::string_view kinds;  // "" every kind, else the KIDs it holds for, separated by ","
  std::string_view list;
  std::string_view members;  // separated by ","; "*" every member no rule before it names
  MemberClass member_class;
  // Printed unescaped as a Markdown table cell, so a "|" in the text would split the row.
  std::string_view why;
};

// Read top down: the first rule that names a member decides its class; a member of the list's table
// that no rule names is typed.
constexpr Rule kRules[] = {
    {"billsave", "", "H", "NO,ZDRQ,DYCS,JSBH,JSID,ZDYGID", MemberClass::kHosts,
     "numbering and its stamp (a new document's ZDRQ sent is replaced by the host's time), the print count, "
     "a settlement's marks, the intake's order"},
    {"billsave", "", "H", kFreightMembers, MemberClass::kHosts, "the shipment's, written by `billsendgoods`"},
    {"billsave", "", "H", "SHYG,SHRQ", MemberClass::kTyped,
     "who audited and when; left out as SH becomes 3, the link's operator and MariaDB's date"},
    {"billsave", "8", "H", "HJJE", MemberClass::kTyped,
     "a manufacturer's settlement totals the orders it settles, as its window sums them"},
    {"billsave", "", "H", "CLF,HJJE", MemberClass::kFormed,
     "CLF: the part lines' charge; HJJE: a work order's by its charge mode, a receipt's or payment's = BCJS, "
     "a daily income or expense voucher's from its category lines, a transfer's from its receiving lines, "
     "any other kind's from its part lines, with the sign the desk stores"},
    {"billsave", "1", "H", "JCF,YHHJ,CJHJ", MemberClass::kFormed,
     "the payers' shares; of HJJE and JCF the one the charge mode (sysinfo 9997_09) does not type"},
    {"billsave", "", "pjlist", "CBDJ", MemberClass::kFormed, "the cost its pieces left the warehouse at"},
    {"billsave", "", "pjlist", "KCSL,GDMXID,TDWID,TYGID,TPPID,TDWJSID,SM,TYSL,TYDID", MemberClass::kHosts,
     "what the line moved, its intake link, the parts steps' marks, what it took over"},
    {"billsave", "", "pjlist", "S1,S2,S3,S4,S5,D1,D2,D3,D4,I1,I2,I3,I4", MemberClass::kHosts,
     "the parts steps' marks"},
    {"billsave", "", "pjlist", kLineHeadColumns, MemberClass::kHosts, "taken from the head"},
    {"billsave", "", "pglist", "YGID,WXYTC,WXYQTTC", MemberClass::kTyped, "the technician and commissions"},
    {"billsave", "", "pglist", "*", MemberClass::kHosts, "the row, its date and state are the save's"},
    {"billsave", "", "fwlist", "FWID,FWJE,JSLX,BZ", MemberClass::kTyped, "the service, amount and payer"},
    {"billsave", "", "fwlist", "*", MemberClass::kHosts, "the row and its date are the save's"},
    {"billsave", "", "szlist", "ZHID,KFID,JE,BZ,FYLX", MemberClass::kTyped, "the account or category line"},
    {"billsave", "", "szlist", "*", MemberClass::kHosts, "taken from the head; the row is the save's"},
    {"billsave", "", "zzlist", "ZHID,KFID,JE,BZ,FYLX", MemberClass::kTyped, "the transfer line"},
    {"billsave", "", "zzlist", "*", MemberClass::kHosts, "taken from the head; the row is the save's"},
    {"billsave", "", "sfklist", "SFKDID,SFKDKID,JE,XJE,BZ,TYPE,JSLB,ZHID", MemberClass::kTyped,
     "the document settled and the money"},
    {"billsave", "", "sfklist", "*", MemberClass::kHosts, "taken from the head; the row is the save's"},

    {"billsendgoods", "", "H", kFreightMembers, MemberClass::kTyped, "the shipment: this verb owns them"},
    {"billsendgoods", "", "H", "ID", MemberClass::kTyped, "names the document"},
    {"billsendgoods", "", "H", "HHZT", MemberClass::kTyped,
     "the order's progress state a peer sets as it ships"},
    {"billsendgoods", "", "H", "*", MemberClass::kHosts,
     "a shipment moves stock only: the money, audit, payers, settlement, warehouses and the rest are "
     "other verbs'"},

    {"billgzsave", "", "H", "NO,DYCS,JSBH,JSID,ZDYGID", MemberClass::kHosts,
     "numbering, the print count, settlement marks"},
    {"billgzsave", "", "H", kFreightMembers, MemberClass::kHosts, "the shipment's"},
    {"billgzsave", "", "H", "HJJE", MemberClass::kFormed,
     "the sum of the wage lines' HJ; a sheet without lines pays the HJJE sent"},
    {"billgzsave", "", "gzlist", "YGID,BH,YF,XM,JBGZ,TC,QTTC,GZBZ,JL,KC,HJ,WTCHJ,BZJE,JSLX,KQKK",
     MemberClass::kTyped, "the wage line (BH into GH, BZJE into BZ)"},

    {"billtssave", "", "H", "NO,ZDRQ,XID", MemberClass::kHosts,
     "numbering and its stamp (a new record's ZDRQ sent is replaced by the host's time), the copied order"},
    {"billtssave", "", "tslist", "YGID,TYPE,JE", MemberClass::kTyped,
     "the employee, 2 or 3, the penalty (stored negative)"},
};

// Two lists may share a table, as szlist and zzlist do; their rules stay apart because rules match
// on the list's name, not on its table. The order here is the order in which the printed tables
// show the lists.
constexpr PeerList kBillSaveLists[] = {{"H", "wxsj"},        {"pjlist", "wxmx"},   {"pglist", "wxyg"},
                                       {"fwlist", "wxfwxm"}, {"szlist", "djfygl"}, {"zzlist", "djfygl"},
                                       {"sfklist", "sfkmx"}};
constexpr PeerList kSendGoodsLists[] = {{"H", "wxsj"}};
// The wage lines and penalties are read by member names of their own: their lists are the rules'.
constexpr PeerList kWageLists[] = {{"H", "wxsj"}, {"gzlist", ""}};
constexpr PeerList kComplaintLists[] = {{"H", "ts"}, {"tslist", ""}};

// Folds ASCII letters only and ignores the locale; other bytes must match exactly. The sizes are
// compared first because this form of std::equal reads as many characters of `b` as `a` has.
bool SameName(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

// The parts are views into `text`, so its storage must outlive them; the rule lists are literals,
// which do. Spaces are kept, so a list must be written without them. Empty text gives no parts,
// and a comma at the end adds no empty one.
std::vector<std::string_view> Split(std::string_view text) {
  std::vector<std::string_view> parts;
  while (!text.empty()) {
    const std::size_t comma = text.find(',');
    parts.push_back(text.substr(0, comma));
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return parts;
}

// The member as `names` spells it; "" when it holds none.
std::string_view NamedIn(std::string_view names, std::string_view member) {
  for (std::string_view name : Split(names))
    if (SameName(name, member)) return name;
  return {};
}

bool KindMatches(std::string_view kinds, std::string_view kind) {
  if (kinds.empty()) return true;
  // The kind is read as a number and written back, so surrounding blanks do not matter: " 8 " is
  // compared as "8". The comparison is with whole entries, so kind 1 does not match an entry "11".
  const std::string id = std::to_string(LeadingInteger(Trim(kind)));
  return std::ranges::any_of(Split(kinds), [&](std::string_view k) { return k == id; });
}

// List names are matched exactly, unlike member names. The pointer refers to one of the constant
// arrays above, not to the temporary span, so it stays valid after the return.
const PeerList* FindList(std::string_view verb, std::string_view list) {
  for (const PeerList& entry : PeerListsOf(verb))
    if (entry.member == list) return &entry;
  return nullptr;
}

// The columns of a table, ID first, as the schema spells them.
std::vector<std::string_view> TableColumns(std::string_view table) {
  // A table the schema does not hold leaves this empty, and then no member of its list is
  // recognised. The names are views into the schema's own strings.
  std::vector<std::string_view> columns;
  for (const TableDefinition& definition : CompanySchema()) {
    if (definition.name != table) continue;
    columns.push_back("ID");
    for (const ColumnDefinition& column : definition.columns) columns.push_back(column.name);
  }
  return columns;
}

// Every member of a list: its table's columns, or the members its rules name.
std::vector<std::string_view> ListMembers(std::string_view verb, const PeerList& list) {
  // A list without a table knows just what its rules spell out, whatever their kinds. Such a list
  // can therefore have no "*" rule: the star would be taken for a member's name.
  if (!list.table.empty()) return TableColumns(list.table);
  std::vector<std::string_view> members;
  for (const Rule& rule : kRules)
    if (rule.verb == verb && rule.list == list.member)
      for (std::string_view name : Split(rule.members)) members.push_back(name);
  return members;
}

const char* ClassWord(MemberClass member_class) {
  switch (member_class) {
    case MemberClass::kTyped:
      return "typed";
    case MemberClass::kFormed:
      return "formed";
    case MemberClass::kHosts:
      return "host's";
  }
  // Reached only by a value outside the enumerators; the switch has no default.
  return "";
}

}  // namespace

std::span<const PeerList> PeerListsOf(std::string_view verb) {
  if (verb == "billsave") return kBillSaveLists;
  if (verb == "billsendgoods") return kSendGoodsLists;
  if (verb == "billgzsave") return kWageLists;
  if (verb == "billtssave") return kComplaintLists;
  // An unknown verb has no lists, so each lookup on it ends as if the member did not exist.
  return {};
}

// Returns the declared spelling rather than the sent one, as an own copy: "ygid" of gzlist on
// `billgzsave` gives "YGID". Callers can tell an unknown verb, list or member by the empty result,
// but not which of the three it was.
std::string PeerMemberName(std::string_view verb, std::string_view list, std::string_view member) {
  const PeerList* found = FindList(verb, list);
  if (found == nullptr) return {};
  for (std::string_view name : ListMembers(verb, *found))
    if (SameName(name, member)) return std::string(name);
  return {};
}

std::optional<MemberClass> PeerMemberClass(std::string_view verb, std::string_view kind,
                                           std::string_view list, std::string_view member) {
  // Must come before the rules: a "*" rule matches whatever it is given, and the fallback below
  // would call an unknown name typed.
  if (PeerMemberName(verb, list, member).empty()) return std::nullopt;
  for (const Rule& rule : kRules) {
    if (rule.verb != verb || rule.list != list || !KindMatches(rule.kinds, kind)) continue;
    if (rule.members == "*" || !NamedIn(rule.members, member).empty()) return rule.member_class;
  }
  // A column that no rule for this kind names is stored as sent. A column newly added to a table
  // thus becomes typed on lists without a "*" rule, such as the head of `billsave`, until a rule
  // claims it.
  return MemberClass::kTyped;
}

std::string UnknownMemberText(std::string_view list, std::string_view member) {
  return "【" + std::string(list) + "." + std::string(member) + "】不是可以发送的字段，不能保存！";
}

// Both values are put in as given, so the caller formats them alike beforehand. For HJJE, 95.5 and
// 90 the text says that the host keeps HJJE, that it should be 95.5 and that 90 was sent.
std::string OtherValueText(std::string_view member, std::string_view expected, std::string_view sent) {
  return "此单据的【" + std::string(member) + "】由主机维护，应为 " + std::string(expected) + "，发来的是 " +
         std::string(sent) + "，不能保存！";
}

std::string PeerMembersMarkdown() {
  std::string text;
  // The verbs are listed here apart from PeerListsOf; a new verb has to be added in both places to
  // be printed.
  for (std::string_view verb : {"billsave", "billsendgoods", "billgzsave", "billtssave"}) {
    text += "#### `" + std::string(verb) +
            "`\n\n| list | kinds | class | members | why |\n|---|---|---|---|---|\n";
    for (const PeerList& list : PeerListsOf(verb)) {
      const std::string where = "`" + std::string(list.member) + "`" +
                                (list.table.empty() ? "" : " (" + std::string(list.table) + ")");
      // Holds the members already settled for every kind of this list. It is searched by exact
      // spelling, unlike the lookup, so a rule must spell a column as the schema does or a later
      // "*" row prints that column again.
      std::vector<std::string_view> named;
      for (const Rule& rule : kRules) {
        if (rule.verb != verb || rule.list != list.member) continue;
        std::string members;
        if (rule.members == "*") {
          // The members no rule before names, spelled out.
          for (std::string_view column : ListMembers(verb, list))
            if (std::ranges::find(named, column) == named.end())
              members += (members.empty() ? "" : ", ") + std::string(column);
        } else {
          for (std::string_view name : Split(rule.members)) {
            members += (members.empty() ? "" : ", ") + std::string(name);
            // A rule for certain kinds leaves its members open for the others. JCF is printed as
            // formed for kind 1 and, if the table has that column, again in the closing typed row.
            // An "every" row therefore means the kinds no earlier row has claimed for that member.
            if (rule.kinds.empty()) named.push_back(name);
          }
        }
        text += "| " + where + " | " + (rule.kinds.empty() ? "every" : std::string(rule.kinds)) + " | " +
                ClassWord(rule.member_class) + " | " + members + " | " + std::string(rule.why) + " |\n";
        // After a "*" rule nothing is left over, so the closing typed row stays empty and is not
        // printed.
        if (rule.members == "*") named = ListMembers(verb, list);
      }
      // Gathers the columns that get their class from the fallback instead of a rule. The empty
      // kind passed to the lookup stands for a document that no kind-specific rule is meant for.
      std::string typed;
      for (std::string_view column : ListMembers(verb, list))
        if (std::ranges::find(named, column) == named.end() &&
            PeerMemberClass(verb, "", list.member, column) == MemberClass::kTyped)
          typed += (typed.empty() ? "" : ", ") + std::string(column);
      if (!typed.empty() && !list.table.empty())
        text += "| " + where + " | every | typed | " + typed + " | stored as sent |\n";
    }
    text += "\n";
  }
  return text;
}

}  // namespace vz
