#include "server/transactions/peer_member_check.h"

#include <cmath>
#include <optional>
#include <set>

#include "common/peer_members.h"
#include "common/text.h"
#include "common/typed_number.h"

namespace vz {

namespace {

// A date and time as MariaDB writes it, without the seconds or the time that are zero, so that
// "2024-03-05 09:07:00" and "2024-03-05 09:07" read alike.
std::string DateText(std::string text) {
  text = Trim(text);
  if (text.size() == 19 && text[10] == ' ' && text.ends_with(":00")) text.resize(16);
  if (text.size() == 16 && text[10] == ' ' && text.ends_with(" 00:00")) text.resize(10);
  return text;
}

}  // namespace

bool SameStoredValue(const std::string& stored, const std::string& sent) {
  if (Trim(stored) == Trim(sent) || DateText(stored) == DateText(sent)) return true;
  const std::optional<double> a = WholeTypedNumber(stored);
  const std::optional<double> b = WholeTypedNumber(sent);
  if (a && b) return std::fabs(*a - *b) < kNumberTolerance;
  // A stored empty number column reads as NULL, a peer may send it as 0.
  return (Trim(stored).empty() && b && IsZeroNumber(*b)) || (Trim(sent).empty() && a && IsZeroNumber(*a));
}

std::string HostMembersRefusal(std::string_view verb, std::string_view kind, std::string_view list,
                               const std::vector<std::pair<std::string, std::string>>& members,
                               const Row* stored, std::string_view where) {
  for (const auto& [member, value] : members) {
    const std::optional<MemberClass> member_class = PeerMemberClass(verb, kind, list, member);
    if (!member_class) {
      // A head's member names a column of its table, as the savers have always refused it.
      for (const PeerList& entry : PeerListsOf(verb))
        if (list == "H" && entry.member == "H") return std::string(entry.table) + " 表中没有字段：" + member;
      return UnknownMemberText(list, member);
    }
    if (*member_class != MemberClass::kHosts) continue;
    const std::string expected = stored != nullptr ? stored->Get(PeerMemberName(verb, list, member)) : "";
    if (!SameStoredValue(expected, value))
      return OtherValueText(
          (where.empty() ? "" : std::string(where) + " 的 ") + PeerMemberName(verb, list, member),
          Trim(expected).empty() ? "空" : expected, value);
  }
  return {};
}

std::string SpellAsDeclared(std::string_view verb, std::string_view list, DocumentHeader& header) {
  DocumentHeader spelled;
  std::set<std::string> seen;
  for (const auto& [member, value] : header.members()) {
    std::string name = PeerMemberName(verb, list, member);
    if (name.empty()) name = member;
    if (!seen.insert(name).second) return "【" + std::string(list) + "." + name + "】发送了两次，不能保存！";
    spelled.Set(name, value);
  }
  header = std::move(spelled);
  return {};
}

}  // namespace vz
