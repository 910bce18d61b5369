// What a peer may send to each document verb: per verb and document kind, every member of the head and
// of each list's items is typed (stored as sent), formed by the host from what is stored, or the host's
// own (numbering, postings, settlement marks, what a step or another verb owns). The verbs read their
// members through this one table and the protocol document's member tables are printed from it.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vz {

enum class MemberClass {
  kTyped,   // stored as sent, checked as the desk checks it for the kind
  kFormed,  // formed from what is stored; sent, it must be the formed value
  kHosts,   // the host's or another verb's; sent, it must be the stored value
};

// A list a verb takes beside its head ("H"), the table its items are stored in.
struct PeerList {
  std::string_view member;  // "H" for the head
  std::string_view table;
};

// The head and the lists of a verb ("billsave", "billsendgoods", "billgzsave", "billtssave").
std::span<const PeerList> PeerListsOf(std::string_view verb);

// The class of `member` of `list` ("H" or a list's member name) on `verb` for a document of `kind` (its
// KID); nothing when the list's table has no such column or the list is not the verb's. Names match in
// any letter case, as MariaDB matches column names.
std::optional<MemberClass> PeerMemberClass(std::string_view verb, std::string_view kind,
                                           std::string_view list, std::string_view member);

// The member as the declaration spells it (its column's name); "" when there is none.
std::string PeerMemberName(std::string_view verb, std::string_view list, std::string_view member);

// The refusal of a member that is no column of the declaration:
// "【list.member】不是可以发送的字段，不能保存！".
std::string UnknownMemberText(std::string_view list, std::string_view member);
// The refusal of a formed or host's member sent with another value than the one stored or formed.
std::string OtherValueText(std::string_view member, std::string_view expected, std::string_view sent);

// The member tables of every verb as Markdown, as docs/protocol.md holds them between its markers.
std::string PeerMembersMarkdown();

}  // namespace vz
