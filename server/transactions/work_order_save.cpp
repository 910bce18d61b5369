// billsave: a whole work order (head, part lines, technicians, services, money lines) written from
// one document, with its numbering, a customer created on request, the stock it moves, an automatic
// old-part intake document and, for an audited order, the posting of its money.
#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <set>

#include "common/document_dependents.h"
#include "common/open_amount.h"
#include "common/order_money.h"
#include "common/part_line_rule.h"
#include "common/peer_members.h"
#include "common/pinyin_initials.h"
#include "common/reversal_refusal.h"
#include "common/settlement_rule.h"
#include "common/text.h"
#include "server/request/request_message.h"
#include "server/transactions/bill_sql_handler.h"
#include "server/transactions/bill_sql_text.h"
#include "server/transactions/head_columns.h"
#include "server/transactions/kind_options.h"
#include "server/transactions/money_members.h"
#include "server/transactions/peer_member_check.h"
#include "server/transactions/stock_row.h"

namespace vz {
namespace {

constexpr std::string_view kOutgoing = "o,i";
// What a peer read (member "read") that is no object, or whose part lines are no list.
constexpr std::string_view kReadUnreadableText = "解析 read 数据失败";
// A part line stored, changed or deleted since the peer read the order's lines.
constexpr std::string_view kPartLinesMovedText = "此单据的配件已被他人更改，不能保存！";
// The switch row (sysinfo BH) that puts the charged amount (HJJE) on the feedback panel, typed there,
// with the check fee (JCF) worked out from it; "真" when on.
constexpr std::string_view kChargeInFeedbackSwitch = "9997_09";
// The head's columns an order's money and its postings are read from.
constexpr std::string_view kMoneyHeadColumns =
    "KID,SH,HJJE,JCF,CLF,YHHJ,CJHJ,HJFXX,JCFJSLX,BCJS,YHJS,YHJE,JSDWID,DWID,ZHID,KFID,YGID,MDID";
// The work order's kind: its head carries the customer's and the manufacturer's shares (YHHJ, CJHJ)
// beside the charged total; other documents of the head table carry their total alone.
constexpr std::string_view kWorkOrderKind = "1";
// The verb whose member declaration (common/peer_members.h) this save reads.
constexpr std::string_view kVerb = "billsave";
// The members of "H" that carry lists or options, not head columns.
constexpr std::string_view kHeadListMembers[] = {"pjlist", "B", "pglist", "fwlist", "log"};
// The lists a save replaces, each with the tables it is stored in (not audited, audited).
struct ListTables {
  std::string_view list, draft, audited;
};
constexpr ListTables kListTables[] = {
    {"pjlist", "wxmx", "wxmx"},        {"pglist", "wxyg", "wxyg"},        {"fwlist", "wxfwxm", "wxfwxm"},
    {"szlist", "cg_djfygl", "djfygl"}, {"zzlist", "cg_djfygl", "djfygl"}, {"sfklist", "cg_sfkmx", "sfkmx"},
};
// The kind codes (klb KMC) of the work order and of the stock adjustment, whose lines move stock either
// way, and the mark of an old-part intake's lines.
constexpr std::string_view kWorkOrderCode = "wxsj";
constexpr std::string_view kStockAdjustmentCode = "kctz";
constexpr std::string_view kOldPartIntakeLineText = "旧件";

std::string Negated(std::string_view text) {
  return AmountText(-FiniteLeadingNumber(text));
}

// The elements of a parsed list; a value that is no array has none.
int ElementCount(const JsonObject& list) {
  return list.GetValueType() == kJsonTypeArray ? list.GetArrayLength() : 0;
}

std::string PartsStepName(const Row& line) {
  return PartLineStateName(Trim(line.Get("TDWID")));
}

// Reads a member's JSON text, trimmed; empty when the member is absent.
std::string MemberJson(const JsonObject& root, std::string_view name) {
  return Trim(root.GetPathJson(name));
}

// An audited order's money as stored, as one text: the head's amounts, payers and audit, what its
// part lines and services add and cost, and what its audit posted (its own postings and money lines).
// A save that leaves the text as it was changes no money; one that changes it takes back what the audit
// posted and so answers to what holds the audit. "" or MariaDB's text.
std::string ReadStoredMoney(BillSqlHandler& handler, MysqlConnection& mysql, const std::string& id,
                            std::string& money) {
  const auto cents = [](const std::string& text) {
    return AmountText(RoundHalfAway(FiniteLeadingNumber(text), 2));
  };
  const std::string where = " where DJID = '" + id + "'";
  const Row head =
      handler.QueryRow(mysql,
                       "select HJJE,JCF,WXF,CLF,QTF,BCJS,YHJS,YHJE,YHHJ,CJHJ,XXFJE,HJFXX,JCFJSLX,"
                       "DWID,JSDWID,XXFDWID,ZHID,SH from wxsj where ID = '" +
                           id + "'");
  if (!handler.last_error().empty()) return handler.last_error();
  money.clear();
  for (const char* column :
       {"HJJE", "JCF", "WXF", "CLF", "QTF", "BCJS", "YHJS", "YHJE", "YHHJ", "CJHJ", "XXFJE"})
    money += cents(head.Get(column)) + "/";
  for (const char* column : {"DWID", "JSDWID", "XXFDWID", "ZHID"}) money += IdText(head.Get(column)) + "/";
  money += Trim(head.Get("HJFXX")) + "/" + Trim(head.Get("JCFJSLX")) + "/" +
           (head.Get("SH") == "3" ? "3" : "") + "|";

  const RowSet stored = handler.QueryRows(mysql, "select SL,XSL,JE,ZT,TDWID,CBDJ from wxmx" + where);
  if (!handler.last_error().empty()) return handler.last_error();
  std::vector<Row> lines;
  double cost = 0;
  for (int i = 1; i <= stored.GetCount(); ++i) {
    lines.push_back(stored.GetItem(i));
    cost += PartLineCost(lines.back());
  }
  const PartLinesTotals totals = TotalsOfPartLines(lines);
  money += AmountText(RoundHalfAway(totals.parts, 2)) + "/" + AmountText(RoundHalfAway(totals.customer, 2)) +
           "/" + AmountText(RoundHalfAway(totals.manufacturer, 2)) + "/" +
           AmountText(RoundHalfAway(cost, 2)) + "|";

  std::string error;
  // Rows of a list, each as its columns' text, in an order of their own: the rows' ids and dates are
  // the save's, not money.
  const auto rows = [&](const std::string& sql, std::initializer_list<const char*> amounts,
                        std::initializer_list<const char*> others) -> std::string {
    const RowSet found = handler.QueryRows(mysql, sql);
    if (error.empty()) error = handler.last_error();
    std::vector<std::string> texts;
    for (int i = 1; i <= found.GetCount(); ++i) {
      std::string text;
      for (const char* column : amounts) text += cents(found.GetItem(i).Get(column)) + "/";
      for (const char* column : others) text += Trim(found.GetItem(i).Get(column)) + "/";
      texts.push_back(std::move(text));
    }
    std::sort(texts.begin(), texts.end());
    std::string joined;
    for (const std::string& text : texts) joined += text + ";";
    return joined + "|";
  };
  money += rows("select FWJE,JSLX from wxfwxm" + where, {"FWJE"}, {"JSLX"});
  money += rows("select JE,ZHID,DWID from djfygl" + where + std::string(BillSqlHandler::kOwnPostings), {"JE"},
                {"ZHID", "DWID"});
  money +=
      rows("select JE,XJE,ZHID,DWID,SFKDID from sfkmx" + where, {"JE", "XJE"}, {"ZHID", "DWID", "SFKDID"});
  return error;
}

class WorkOrderSave {
 public:
  WorkOrderSave(BillSqlHandler& handler, MysqlConnection& mysql) : handler_(handler), mysql_(mysql) {}

  std::string Run(std::string_view request) {
    request_ = request;
    using Step = std::string (WorkOrderSave::*)();
    for (Step step : {&WorkOrderSave::ReadDocument,     &WorkOrderSave::ReadHeadColumns,
                      &WorkOrderSave::CheckListMoney,   &WorkOrderSave::LockRows,
                      &WorkOrderSave::ReadMoneyBefore,  &WorkOrderSave::ReadOptions,
                      &WorkOrderSave::CheckPeerMembers, &WorkOrderSave::KeepListsLeftOut,
                      &WorkOrderSave::CheckAllocations, &WorkOrderSave::CheckWhatPeerRead,
                      &WorkOrderSave::CheckSentLines,   &WorkOrderSave::CheckShippedWarehouse,
                      &WorkOrderSave::NumberNewOrder,   &WorkOrderSave::CheckDuplicateNumber,
                      &WorkOrderSave::CreateCustomer,   &WorkOrderSave::StampAudit,
                      &WorkOrderSave::WriteHead,        &WorkOrderSave::QueueLog,
                      &WorkOrderSave::SavePartLines,    &WorkOrderSave::DropEmptyIntake,
                      &WorkOrderSave::SaveLists,        &WorkOrderSave::RunQueue,
                      &WorkOrderSave::FormMoney,        &WorkOrderSave::PostMoney,
                      &WorkOrderSave::RunQueue}) {
      if (std::string failure = (this->*step)(); !failure.empty()) return failure;
    }
    if (std::string refusal = RefuseTakingBackHeldMoney(); !refusal.empty()) return refusal;
    return "{\"id\":" + JsonQuote(order_id_) + ",\"BH\":" + JsonQuote(header_.Get("BH")) +
           ",\"DWID\":" + JsonQuote(header_.Get("DWID")) + "}";
  }

 private:
  // The save's one time as its rows hold it, read once, when the first row is stamped (SaveTime).
  const std::string& Now() {
    if (now_.empty()) now_ = handler_.SaveStamp(mysql_);
    return now_;
  }
  std::string Quoted(std::string_view value) const { return '\'' + mysql_.Escape(value) + '\''; }
  std::string Values(const std::vector<std::string>& values) const { return QuotedList(mysql_, values); }
  // A statement queued while a line is written is that line's: a value it cannot store names the line.
  void Queue(std::string statement) {
    if (current_line_ > 0) line_of_[queue_.size()] = current_line_;
    queue_.push_back(std::move(statement));
  }
  bool Outgoing() const { return options_.GetValue("S1.d") == kOutgoing; }
  // The warehouse the order sends its parts on to (TOKFID): as sent, else as stored.
  std::string TransferWarehouse() const {
    for (const auto& [member, value] : header_.members())
      if (member == "TOKFID") return value;
    return stored_transfer_;
  }
  bool SendsOn() const { return LeadingInteger(TransferWarehouse()) > 0; }

  std::string ReadDocument() {
    if (std::string failure = ReadBillDocument(request_, root_, header_); !failure.empty()) return failure;
    if (std::string failure = SpellAsDeclared(kVerb, "H", header_); !failure.empty()) return failure;
    order_id_ = IdText(header_.Get("ID"));
    existing_ = IsPositiveId(order_id_);
    return {};
  }

  // The head's members as wxsj columns, but those that carry lists or options.
  std::string CollectHead(HeadColumns::Pairs& pairs) const {
    return columns_.Collect(header_, {"pjlist", "B", "pglist", "fwlist", "log"}, order_id_, pairs);
  }

  // The members of "H" become columns of wxsj only when wxsj has such a column. The money members are
  // read from here on as they are stored: a number to the cent, full-width digits in ASCII.
  std::string ReadHeadColumns() {
    if (std::string failure = columns_.Read(mysql_, "wxsj"); !failure.empty()) return failure;
    HeadColumns::Pairs pairs;
    if (std::string failure = CollectHead(pairs); !failure.empty()) return failure;
    for (const auto& [member, value] : std::vector(header_.members())) {
      if (IsTextMoneyColumn("wxsj", member) || IsHeadNumberMoneyColumn(member))
        header_.Set(member, CentsMemberText(value));
    }
    return {};
  }

  // The money members of the lists that go into text columns, each read as a number before anything
  // is written: a text column would take "50元" without a word.
  std::string CheckListMoney() {
    const struct {
      std::string_view list, table, member;
    } members[] = {
        {"pjlist", "wxmx", "SL"},    {"pjlist", "wxmx", "XSL"},     {"pjlist", "wxmx", "CBDJ"},
        {"pglist", "wxyg", "WXYTC"}, {"pglist", "wxyg", "WXYQTTC"}, {"fwlist", "wxfwxm", "FWJE"},
        {"szlist", "djfygl", "JE"},  {"zzlist", "djfygl", "JE"},    {"sfklist", "sfkmx", "JE"},
    };
    for (const auto& money : members) {
      JsonObject list;
      const std::string text = MemberJson(root_, money.list);
      // A list that does not parse is refused by the step that writes it.
      if (text.empty() || !list.Parse(text)) continue;
      for (int i = 0; i < ElementCount(list); ++i) {
        JsonObject item;
        if (!item.Parse(list.GetElement(i, "", true))) continue;
        if (std::string refusal = MoneyMemberRefusal(money.table, money.member, item.GetValue(money.member));
            !refusal.empty())
          return refusal;
      }
    }
    return {};
  }

  // A receipt's or payment's money lines settle the documents they name, each with its money (JE) and
  // its share of the discount (XJE), each stored to the cent; together they may not settle more than
  // the head's amount (BCJS) and its discount, as the desk's voucher refuses it. The amount is not the
  // sum of the lines: lines that fall short of it leave the rest unallocated. A money line of any other
  // kind that names another document settles it too, and answers to the same rule for that document.
  // The kind and the amounts are the head's as it will be stored: as sent, else as stored.
  std::string CheckAllocations() {
    JsonObject list;
    const std::string text = MemberJson(root_, "sfklist");
    if (text.empty() || !list.Parse(text)) return {};
    const double direction = options_.GetValue("S1.d") == "i,o" ? -1 : 1;
    const std::string kind = IdText(Trim(header_.Get("KID")).empty() ? stored_kind_ : header_.Get("KID"));
    if (kind != "4" && kind != "5") return CheckSettledDocuments(list, direction);
    double allocated = 0;
    for (int i = 0; i < ElementCount(list); ++i) {
      JsonObject item;
      if (!item.Parse(list.GetElement(i, "", true))) continue;
      allocated += direction * (FiniteLeadingNumber(CentsMemberText(item.GetValue("JE"))) +
                                FiniteLeadingNumber(CentsMemberText(item.GetValue("XJE"))));
    }
    Row stored;
    if (existing_ && (Trim(header_.Get("BCJS")).empty() || Trim(header_.Get("YHJE")).empty())) {
      stored = handler_.QueryRow(mysql_, "select BCJS,YHJE from wxsj where ID = '" + order_id_ + "'");
      if (!handler_.last_error().empty()) return handler_.last_error();
    }
    const auto amount = [&](const char* column) {
      const std::string sent = Trim(header_.Get(column));
      return std::fabs(FiniteLeadingNumber(sent.empty() ? stored.Get(column) : sent));
    };
    if (RoundHalfAway(allocated, 2) - (amount("BCJS") + amount("YHJE")) > kNumberTolerance)
      return std::string(kAllocatedAboveAmountText);
    return CheckSettledDocuments(list, direction);
  }

  // Each document a line settles takes no negative amount and no more than it still owes the partner
  // (its open amount, as the desk's allocation list reckons it, from what is stored). The documents'
  // heads are locked first, in ID order, and what settles them is then read as committed and held: two
  // receipts saved at once settle one document one after the other, and the second sees the first.
  // A line that names no document (or the receipt itself) is the receipt's unallocated rest.
  std::string CheckSettledDocuments(const JsonObject& list, double direction) {
    const long long own = LeadingInteger(order_id_);
    std::vector<long long> documents;
    std::vector<std::pair<long long, double>> lines;
    std::map<long long, double> settled;
    for (int i = 0; i < ElementCount(list); ++i) {
      JsonObject item;
      if (!item.Parse(list.GetElement(i, "", true))) continue;
      const long long document = LeadingInteger(IdText(item.GetValue("SFKDID")));
      if (document <= 0 || document == own) continue;
      if (!settled.contains(document)) documents.push_back(document);
      const double amount = direction * (FiniteLeadingNumber(CentsMemberText(item.GetValue("JE"))) +
                                         FiniteLeadingNumber(CentsMemberText(item.GetValue("XJE"))));
      lines.emplace_back(document, RoundHalfAway(amount, 2));
      settled[document] += amount;
    }
    if (documents.empty()) return {};
    std::string ids;
    for (long long document : documents) ids += (ids.empty() ? "'" : ",'") + std::to_string(document) + "'";
    const RowSet heads = handler_.QueryRows(
        mysql_, "select ID,BH,DWID,JSDWID from wxsj where ID in (" + ids + ") order by ID for update");
    if (!handler_.last_error().empty()) return handler_.last_error();
    std::string partner = Trim(header_.Get("DWID"));
    if (partner.empty() && existing_) {
      partner = handler_.QueryRow(mysql_, "select DWID from wxsj where ID = '" + order_id_ + "'").Get("DWID");
      if (!handler_.last_error().empty()) return handler_.last_error();
    }
    const RowSet open = handler_.QueryRows(
        mysql_, OpenAmountsQuery(LeadingInteger(partner), documents, own) + " lock in share mode");
    if (!handler_.last_error().empty()) return handler_.last_error();
    std::map<long long, std::string> numbers;
    std::map<long long, double> owed;
    for (int i = 1; i <= heads.GetCount(); ++i)
      numbers[heads.GetItem(i).GetID()] = heads.GetItem(i).Get("BH");
    for (int i = 1; i <= open.GetCount(); ++i)
      owed[open.GetItem(i).GetID()] = RoundHalfAway(FiniteLeadingNumber(open.GetItem(i).Get("owed")), 2);
    // The document by its number, by its ID where none is stored.
    const auto name = [&](long long document) {
      const auto number = numbers.find(document);
      return number == numbers.end() || Trim(number->second).empty() ? std::to_string(document)
                                                                     : Trim(number->second);
    };
    for (const auto& [document, amount] : lines) {
      if (amount < -kNumberTolerance)
        return "单据【" + name(document) + "】的本次结算金额为 " + FormatFixed(amount, 2) +
               "，不能小于零，不能保存！";
    }
    // The receipt's partner settles only its own documents: one whose customer or settling unit it is.
    for (int i = 1; i <= heads.GetCount(); ++i) {
      if (!IsPartnerOfDocument(heads.GetItem(i), LeadingInteger(partner)))
        return "单据【" + name(heads.GetItem(i).GetID()) + "】不是本单往来单位的单据，不能结算，不能保存！";
    }
    for (long long document : documents) {
      const double amount = RoundHalfAway(settled[document], 2);
      // A document not stored or not audited owes nothing.
      const double open_amount = owed.contains(document) ? owed[document] : 0;
      if (amount - std::max(open_amount, 0.0) > kNumberTolerance)
        return "单据【" + name(document) + "】的未结算金额为 " + FormatFixed(open_amount, 2) +
               "，本次结算金额 " + FormatFixed(amount, 2) + " 超过了未结算金额，不能保存！";
    }
    return {};
  }

  // Locks first, before any plain read of this transaction: the head of an order saved again, and the
  // kinds whose numbers the save takes. Later reads then see every save that held them before.
  std::string LockRows() {
    if (existing_) {
      MysqlResult head;
      if (std::string failure = LockStoredRow(
              mysql_, "wxsj", order_id_, "ID,SH,KID,TOKFID,FJPH" + BillSqlHandler::SaveTimeColumn(), &head);
          !failure.empty())
        return failure;
      // The save's time comes with its stored head: no exchange of its own.
      handler_.TakeSaveTime(head);
      stored_audited_ = head.Get(0, "SH").value_or("") == "3";
      stored_kind_ = head.Get(0, "KID").value_or("");
      stored_transfer_ = head.Get(0, "TOKFID").value_or("");
      if (std::string failure = ReadMoneyBeforeSave(); !failure.empty()) return failure;
      // The order's freight state from its home (a work order's shipment row), read under the head's
      // lock, which every shipment takes before it writes that row.
      const Row freight = handler_.QueryRow(
          mysql_, "select " + FreightFactSql("wxsj", "HFJG") + " as " + std::string(kFreightStateAlias) +
                      " from wxsj where ID = '" + order_id_ + "' lock in share mode");
      if (!handler_.last_error().empty()) return handler_.last_error();
      stored_freight_.Set(kFreightStateAlias, freight.Get(kFreightStateAlias));
      stored_freight_.Set("FJPH", head.Get(0, "FJPH").value_or(""));
    }
    std::vector<std::string> kinds;
    if (!existing_) kinds.push_back(IdText(header_.Get("KID")));
    if (ReturnsOldParts()) kinds.emplace_back(kOldPartIntakeKind);
    if (kinds.empty()) return {};
    std::string list;
    for (const std::string& kind : kinds) list += (list.empty() ? "'" : ",'") + kind + "'";
    if (!mysql_.Execute("select ID from klb where ID in (" + list + ") order by ID for update"))
      return mysql_.error();
    return {};
  }

  // The options of the kind the order is saved as (its head's KID, else the stored one), from the
  // layout that applies to the kind as the desk reads it. A peer's own options ("B") are not read: they
  // would decide what the save moves and posts.
  std::string ReadOptions() {
    const std::string sent = Trim(header_.Get("KID"));
    return ReadKindOptions(handler_, mysql_, sent.empty() ? stored_kind_ : sent, options_);
  }

  // A head column as the save writes it into the rows it makes: as sent, else as stored (a new
  // document's as sent). A re-save that leaves the partner out keeps the lines' partner.
  std::string HeadValue(std::string_view column) const {
    for (const auto& [member, value] : header_.members())
      if (member == column) return value;
    return stored_row_.Get(column);
  }

  static bool IsListMember(std::string_view member) {
    return std::find(std::begin(kHeadListMembers), std::end(kHeadListMembers), member) !=
           std::end(kHeadListMembers);
  }

  // The table a list is stored in: its audited table for a stored audited document.
  std::string_view ListTable(const ListTables& list) const {
    return stored_audited_ ? list.audited : list.draft;
  }

  // What the peer sent, against the declaration of the verb's members (common/peer_members.h), before
  // anything is written: the head's members and each list item's, each under its declared name, a name
  // that is no member refused, a host's member sent with another value than the one stored refused (a
  // new document's or item's may only be blank or zero). Formed members are compared once formed.
  std::string CheckPeerMembers() {
    const std::string kind = IdText(HeadValue("KID"));
    if (existing_) {
      const std::optional<MysqlResult> head =
          mysql_.Query("select * from wxsj where ID = " + Quoted(order_id_));
      if (!head) return mysql_.error();
      for (std::size_t i = 0; head->rows.size() == 1 && i < head->fields.size(); ++i)
        stored_row_.Set(head->fields[i], head->rows[0][i].value_or(""));
    }
    std::vector<std::pair<std::string, std::string>> head;
    for (const auto& [member, value] : header_.members()) {
      // A new document's stamp is the host's time, whatever the sender's clock gave.
      if (IsListMember(member) || (!existing_ && member == "ZDRQ")) continue;
      head.emplace_back(member, value);
    }
    if (std::string refusal =
            HostMembersRefusal(kVerb, kind, "H", head, existing_ ? &stored_row_ : nullptr, "");
        !refusal.empty())
      return refusal;
    for (const ListTables& list : kListTables) {
      if (std::string refusal = CheckListItems(kind, list); !refusal.empty()) return refusal;
    }
    return {};
  }

  // The items of one list: their members spelled as declared (the list is written back so), each
  // host's member held to the stored row the item names by its ID.
  std::string CheckListItems(const std::string& kind, const ListTables& list) {
    if (!root_.HasMember(list.list)) return {};
    JsonObject items;
    // A list that does not parse is refused by the step that writes it.
    if (!items.Parse(MemberJson(root_, list.list)) || items.GetValueType() != kJsonTypeArray) return {};
    std::map<std::string, Row> stored;
    if (existing_) {
      const RowSet rows = handler_.QueryRows(
          mysql_, "select * from " + std::string(ListTable(list)) + " where DJID = " + Quoted(order_id_));
      if (!handler_.last_error().empty()) return handler_.last_error();
      for (int i = 1; i <= rows.GetCount(); ++i)
        stored.emplace(IdText(rows.GetItem(i).Get("ID")), rows.GetItem(i));
    }
    JsonObject spelled;
    spelled.ResetRoot(kJsonTypeArray);
    for (int i = 0; i < items.GetArrayLength(); ++i) {
      const JsonObject item = items.GetElementObject(i);
      if (item.GetValueType() != kJsonTypeObject) {
        spelled.SetElement(i, items.GetElement(i, "", true), true);
        continue;
      }
      std::string id;
      for (const std::string& member : item.GetMemberNames())
        if (PeerMemberName(kVerb, list.list, member) == "ID") id = IdText(item.GetValue(member));
      const auto row = stored.find(id);
      const Row* named = row == stored.end() ? nullptr : &row->second;
      // An item naming a transfer's mirror line names no line of the order: the host makes them anew.
      if (named != nullptr && list.list == "pjlist" && Trim(named->Get("ZT")) == kTransferMirrorText) {
        spelled.SetElement(i, item.ToJson(), true);
        continue;
      }
      JsonObject renamed;
      std::vector<std::pair<std::string, std::string>> members;
      for (const std::string& member : item.GetMemberNames()) {
        std::string name = PeerMemberName(kVerb, list.list, member);
        if (name.empty()) return UnknownMemberText(list.list, member);
        if (renamed.HasMember(name) ||
            std::ranges::any_of(members, [&](const auto& m) { return m.first == name; }))
          return "【" + std::string(list.list) + "." + name + "】发送了两次，不能保存！";
        members.emplace_back(name, item.GetValue(member));
        const std::string as_peer =
            list.list == "pjlist" ? PeerFormOfStored(name, members.back().second, named) : "";
        if (!as_peer.empty())
          renamed.SetText(name, as_peer);
        else
          renamed.SetJson(name, item.GetPathJson(member));
      }
      if (std::string refusal =
              HostMembersRefusal(kVerb, kind, list.list, members, named,
                                 std::string(list.list) + " 第 " + std::to_string(i + 1) + " 行");
          !refusal.empty())
        return refusal;
      spelled.SetElement(i, renamed.ToJson(), true);
    }
    root_.SetJson(list.list, spelled.ToJson());
    return {};
  }

  // A part line's member sent in the form a stored line holds it (read with its row) as a peer sends it:
  // an outgoing document's quantity or amount sent as stored (negative) in its unsigned form, a stored
  // tick of 旧件入库 as "1". "" when the member is sent as a peer sends it.
  std::string PeerFormOfStored(const std::string& name, const std::string& value, const Row* named) const {
    if (name == "JJRK") return Trim(value) == "真" ? "1" : "";
    if (named == nullptr || !Outgoing() || (name != "SL" && name != "XSL" && name != "JE")) return {};
    const std::string stored = named->Get(name);
    if (FiniteLeadingNumber(stored) >= 0 || !SameStoredValue(stored, value)) return {};
    return PeerForm(stored);
  }

  // A list the peer left out of a stored document stays as stored: the part lines are kept as named by
  // their IDs (they follow the head's columns sent), the other lists' rows are not replaced, and an
  // audited document whose postings go keeps the rows of its money lists (KeptMoneyRows).
  std::string KeepListsLeftOut() {
    if (!existing_) return {};
    if (!root_.HasMember("pjlist")) {
      const RowSet lines = handler_.QueryRows(
          mysql_, "select ID from wxmx where DJID = " + Quoted(order_id_) + " and ifnull(ZT,'') <> " +
                      Quoted(kTransferMirrorText) + " order by ID");
      if (!handler_.last_error().empty()) return handler_.last_error();
      std::string items;
      for (int i = 1; i <= lines.GetCount(); ++i)
        items +=
            (items.empty() ? "{\"ID\":" : ",{\"ID\":") + JsonQuote(IdText(lines.GetItem(i).Get("ID"))) + "}";
      root_.SetJson("pjlist", "[" + items + "]");
    }
    if (!stored_audited_) return {};
    const std::string kind = IdText(stored_row_.Get("KID"));
    std::string where;
    if (!root_.HasMember("szlist") && (kind == "7" || kind == "21")) {
      // The category lines: every posting line of the voucher but those its audit posts (its money
      // account's, the discount's 231, the partner's 19 or 101) and a carrier's charge.
      where = "select * from djfygl where DJID = " + Quoted(order_id_) + " and ZHID not in (" +
              Values({IdText(stored_row_.Get("ZHID")), "231", "19", "101"}) + ")" +
              std::string(BillSqlHandler::kOwnPostings);
      if (std::string failure = ReadKeptRows("djfygl", where); !failure.empty()) return failure;
    }
    if (!root_.HasMember("sfklist") && (kind == "4" || kind == "5")) {
      // The lines that settle other documents; the receipt's own money line is its posting's.
      where = "select * from sfkmx where DJID = " + Quoted(order_id_) + " and SFKDID <> DJID";
      if (std::string failure = ReadKeptRows("sfkmx", where); !failure.empty()) return failure;
    }
    return {};
  }

  // Reads rows of `table` kept through a re-posting, as the insert that stores them again.
  std::string ReadKeptRows(std::string_view table, const std::string& sql) {
    const std::optional<MysqlResult> rows = mysql_.Query(sql);
    if (!rows) return mysql_.error();
    for (const auto& row : rows->rows) {
      HeadColumns::Pairs pairs;
      for (std::size_t i = 0; i < rows->fields.size(); ++i) {
        if (rows->fields[i] == "ID" || !row[i]) continue;
        pairs.emplace_back(rows->fields[i], *row[i]);
      }
      kept_money_rows_.push_back("insert into " + std::string(table) + " " + InsertList(mysql_, pairs));
    }
    return {};
  }

  // A peer that sends what it read of a stored order (member "read": "H" with the head's columns as it
  // read them, "pjlist" with its part lines as it read them, each with its ID and the columns it read)
  // is refused when the stored order moved on since, naming what moved: another writer's save in
  // between is not written over. A peer that sends none saves over what is stored, as before.
  std::string CheckWhatPeerRead() {
    if (!existing_ || !root_.HasMember("read")) return {};
    JsonObject read;
    if (!read.Parse(MemberJson(root_, "read")) || read.GetValueType() != kJsonTypeObject)
      return std::string(kReadUnreadableText);
    if (read.HasMember("H")) {
      const Row stored = handler_.QueryRow(mysql_, "select * from wxsj where ID = '" + order_id_ + "'");
      if (!handler_.last_error().empty()) return handler_.last_error();
      for (const std::string& column : read.GetMemberNames("H")) {
        if (!stored.Has(column)) return "wxsj 表中没有字段：" + column;
        if (!SameStoredValue(stored.Get(column), read.GetValue("H." + column)))
          return "此单据的【" + column + "】已被他人修改，不能保存！";
      }
    }
    if (read.HasMember("pjlist")) {
      if (read.GetValueType("pjlist") != kJsonTypeArray) return std::string(kReadUnreadableText);
      const RowSet stored = handler_.QueryRows(
          mysql_, "select * from wxmx where DJID = '" + order_id_ + "' order by ID for update");
      if (!handler_.last_error().empty()) return handler_.last_error();
      std::map<std::string, Row> lines;
      for (int i = 1; i <= stored.GetCount(); ++i)
        lines.emplace(IdText(stored.GetItem(i).Get("ID")), stored.GetItem(i));
      std::set<std::string> seen;
      for (int i = 0; i < read.GetArrayLength("pjlist"); ++i) {
        const JsonObject item = read.GetElementObject(i, "pjlist");
        const std::string id = IdText(item.GetValue("ID"));
        const auto line = lines.find(id);
        // A line read that is gone, or read twice: the lines moved on.
        if (line == lines.end() || !seen.insert(id).second) return std::string(kPartLinesMovedText);
        for (const std::string& column : item.GetMemberNames()) {
          if (!line->second.Has(column)) return "wxmx 表中没有字段：" + column;
          if (!SameStoredValue(line->second.Get(column), item.GetValue(column)))
            return "此单据的【配件 " + id + " 的 " + column + "】已被他人修改，不能保存！";
        }
      }
      // A line stored since the peer read them.
      if (seen.size() != lines.size()) return std::string(kPartLinesMovedText);
    }
    return {};
  }

  // What a peer may not give a part line, refused naming the line and the member: a mark the host
  // writes itself (a transfer's mirror "DB", which adds nothing and goes at the next save; an old-part
  // intake's "旧件") on a line that does not hold it already; and a quantity or price below zero where
  // the desk's editors refuse one (every kind but a stock adjustment): the sign is the host's to give
  // by the kind's direction, and a negative quantity on an outgoing line would bring its pieces in.
  std::string CheckSentLines() {
    JsonObject list;
    const std::string text = MemberJson(root_, "pjlist");
    if (text.empty() || !list.Parse(text) || ElementCount(list) == 0) return {};
    std::map<std::string, Row> stored;
    if (existing_) {
      const RowSet rows = handler_.QueryRows(mysql_, "select * from wxmx where DJID = '" + order_id_ + "'");
      if (!handler_.last_error().empty()) return handler_.last_error();
      for (int i = 1; i <= rows.GetCount(); ++i)
        stored.emplace(IdText(rows.GetItem(i).Get("ID")), rows.GetItem(i));
    }
    const Row kind = handler_.QueryRow(
        mysql_, "select KMC from klb where ID = '" +
                    IdText(Trim(header_.Get("KID")).empty() ? stored_kind_ : header_.Get("KID")) + "'");
    if (!handler_.last_error().empty()) return handler_.last_error();
    const bool signed_lines = Trim(kind.Get("KMC")) == kStockAdjustmentCode;
    const bool work_order = Trim(kind.Get("KMC")) == kWorkOrderCode;
    for (int i = 0; i < ElementCount(list); ++i) {
      JsonObject item;
      if (!item.Parse(list.GetElement(i, "", true))) continue;
      const auto found = item.HasMember("ID") ? stored.find(IdText(item.GetValue("ID"))) : stored.end();
      const Row* line = found == stored.end() ? nullptr : &found->second;
      // A member sent as the named line stores it passes: a line read and sent back goes through.
      const auto as_stored = [&](const char* member) {
        return line != nullptr && SameStoredValue(line->Get(member), item.GetValue(member));
      };
      const std::string mark = Trim(item.GetValue("ZT"));
      if ((mark == kTransferMirrorText || mark == kOldPartIntakeLineText) && !as_stored("ZT"))
        return "第 " + std::to_string(i + 1) + " 行的【ZT】“" + mark +
               "”是主机自己写的标记，不能由单据发来，不能保存！";
      if (signed_lines) continue;
      // A work order's price may be below zero (a line that gives money back), as its editor takes it. The
      // quantities of a line the parts steps hold are theirs, read unsigned (SavePartLines).
      const bool steps_hold =
          line != nullptr && (PartLineWaitsForPart(*line) || !SaveMayChangeColumn(*line, "SL"));
      for (const char* member : {"SL", "XSL", "DJ"}) {
        const bool price = std::string_view(member) == "DJ";
        if (price ? work_order : steps_hold) continue;
        if (!item.HasMember(member) || as_stored(member)) continue;
        if (FiniteLeadingNumber(item.GetValue(member)) < -kNumberTolerance)
          return "第 " + std::to_string(i + 1) + " 行的【" + member + "】为 " + Trim(item.GetValue(member)) +
                 "，数量和单价不能输入负数！";
      }
    }
    return {};
  }

  // An order whose lines left with its shipment keeps its warehouse: the head moved to another one would
  // take them to where they never were. Refused naming the first shipped line and the waybill, as the
  // desk's editor refuses it.
  std::string CheckShippedWarehouse() {
    const std::string sent = Trim(header_.Get("KFID"));
    if (!existing_ || sent.empty()) return {};
    const Row head = handler_.QueryRow(mysql_, "select KFID from wxsj where ID = '" + order_id_ + "'");
    if (!handler_.last_error().empty()) return handler_.last_error();
    if (IdText(head.Get("KFID")) == IdText(sent)) return {};
    const RowSet lines =
        handler_.QueryRows(mysql_, "select * from wxmx where DJID = '" + order_id_ + "' order by ID");
    if (!handler_.last_error().empty()) return handler_.last_error();
    int number = 0;
    for (int i = 1; i <= lines.GetCount(); ++i) {
      const Row line = lines.GetItem(i);
      if (Trim(line.Get("ZT")) == kTransferMirrorText) continue;
      ++number;
      if (PartLineShipped(line)) return ShippedLineChangedText(line, number, stored_freight_.Get("FJPH"));
    }
    return {};
  }

  bool ReturnsOldParts() const {
    JsonObject list;
    if (!list.Parse(MemberJson(root_, "pjlist"))) return false;
    for (int i = 0; i < ElementCount(list); ++i) {
      if (list.GetElementObject(i).GetValue("JJRK") == "1") return true;
    }
    return false;
  }

  std::string NumberNewOrder() {
    return existing_ ? std::string() : handler_.NumberNewDocument(mysql_, header_);
  }

  std::string CheckDuplicateNumber() { return NumberTakenRefusal(mysql_, header_.Get("BH"), order_id_); }

  std::string CreateCustomer() {
    if (header_.Get("DWID") != "new") return {};
    std::string names;
    std::vector<std::string> values;
    for (const auto& [member, value] : header_.members()) {
      std::string column;
      if (member == "KHXM")
        column = "MC";
      else if (member == "YZBM")
        column = "LXR";
      else if (member == "KHLX")
        column = "DWLX";
      else if (member == "GDDH" || member == "YDDH" || member == "LXDZ")
        column = member;
      else
        continue;
      names += (names.empty() ? "" : ",") + column;
      values.push_back(value);
    }
    const std::string code = handler_.AssignBaseNumber(mysql_, "khsj", "DW");
    if (code.find("error") != std::string::npos) return code;
    // Without any customer member the column list begins with a comma and the insert fails.
    const std::string given = values.empty() ? "" : Values(values);
    if (!mysql_.Execute("insert into khsj (" + names + ",BH,PYBM,LBBM,JDRQ,MDID,XT,KFBZ,BZ" + ") values (" +
                        given + "," +
                        Values({code, GetPinyinInitials(header_.Get("KHXM")), "0000000-6", Now(),
                                header_.Get("MDID"), "假", "真", ""}) +
                        ")"))
      return mysql_.error();
    const long long id = GetLastInsertId(mysql_);
    if (id == 0) return "获取最新插入往来单位ID错误";
    header_.Set("DWID", std::to_string(id));
    return {};
  }

  // A document that becomes audited now carries who audited it and when, as the desk's audit stamps
  // it (SHRQ its date), where the peer sent neither: the open amount of a document counts only once it
  // names its auditor, so an audit without one could never be settled.
  std::string StampAudit() {
    if (Trim(header_.Get("SH")) != "3" || stored_audited_) return {};
    return handler_.FormAuditStamps(mysql_, header_, true);
  }

  std::string WriteHead() {
    HeadColumns::Pairs pairs;
    if (std::string failure = CollectHead(pairs); !failure.empty()) return failure;
    if (existing_) return QueueReplace(pairs);
    return columns_.Insert(mysql_, pairs, order_id_);
  }

  std::string QueueReplace(const HeadColumns::Pairs& pairs) {
    if (!pairs.empty())
      Queue("update wxsj set " + AssignmentList(mysql_, pairs) + " where ID = '" + order_id_ + "'");
    if (root_.HasMember("pglist")) Queue("delete from wxyg where DJID = '" + order_id_ + "'");
    if (root_.HasMember("fwlist")) Queue("delete from wxfwxm where DJID ='" + order_id_ + "'");
    // Only the order's appointment reminder: a store's dispatch reminder stays until the store
    // accepts, and other records' reminders share the DJID column.
    Queue("delete from tctx where DJID ='" + order_id_ + "' and KID ='预约'");
    if (root_.HasMember("szlist") || root_.HasMember("zzlist"))
      Queue("delete from cg_djfygl where DJID ='" + order_id_ + "'");
    // The document's receipt lines are written again from its list, so the earlier ones go.
    if (root_.HasMember("sfklist")) Queue("delete from cg_sfkmx where DJID ='" + order_id_ + "'");
    // Money lines sent with an audited order are posted again: what its audit posted goes first. Without
    // them, whether its postings go waits for what the save makes of its money (PostMoney).
    if (stored_audited_ && SendsMoneyLines()) {
      if (std::string failure = QueueReversalOfPosting(); !failure.empty()) return failure;
      posting_reversed_ = true;
    }
    ReadNamedLines();
    if (std::string failure = QueueReversalOfLines(order_id_, true); !failure.empty()) return failure;

    const Row intake = handler_.QueryRow(
        mysql_, "select ID,BH from wxsj where ZDYGID = '" + order_id_ + "' and KID = '37' limit 0,1");
    if (!handler_.last_error().empty()) return handler_.last_error();
    if (intake.GetID() > 0) {
      intake_id_ = std::to_string(intake.GetID());
      intake_number_ = intake.Get("BH");
      if (std::string failure = QueueReversalOfLines(intake_id_, false); !failure.empty()) return failure;
    }
    return {};
  }

  bool SendsMoneyLines() const {
    return root_.HasMember("szlist") || root_.HasMember("sfklist") || root_.HasMember("zzlist");
  }

  // An order that was saved audited has posted its money: the stored postings and the balance
  // changes they made are taken back before the order is written and posted again.
  std::string QueueReversalOfPosting() {
    if (std::string failure = handler_.ReversePartnerBalances(mysql_, order_id_, queue_); !failure.empty())
      return failure;
    Queue("delete from sfkmx where DJID ='" + order_id_ + "'");
    Queue("delete from djfygl where DJID ='" + order_id_ + "'" + std::string(BillSqlHandler::kOwnPostings));
    for (const std::string& row : kept_money_rows_) Queue(row);
    return {};
  }

  // The items of "pjlist" that name a stored line by its ID. A list that does not parse names none
  // (SavePartLines refuses it).
  void ReadNamedLines() {
    JsonObject list;
    const std::string text = MemberJson(root_, "pjlist");
    if (text.empty() || !list.Parse(text)) return;
    for (int i = 0; i < ElementCount(list); ++i) {
      JsonObject item;
      if (!item.Parse(list.GetElement(i, "", true)) || !item.HasMember("ID")) continue;
      const std::string id = IdText(item.GetValue("ID"));
      if (IsPositiveId(id)) named_.emplace(id, item);
    }
  }

  // Whether a named stored line is written again with its stock: when the item carries its quantity
  // or another part, when the order sends parts on to a second warehouse or takes old parts in (those
  // lines are written again from the moving lines). Otherwise the line keeps its stock as stored.
  // A line the parts steps moved never moves stock here.
  bool RewritesStock(const JsonObject& item, const Row& stored) const {
    if (MovedByPartsStep(stored)) return false;
    return item.HasMember("SL") || SendsOn() || item.GetValue("JJRK") == "1" || stored.Get("JJRK") == "真" ||
           (item.HasMember("PJID") && IdText(item.GetValue("PJID")) != IdText(stored.Get("PJID")));
  }

  // The lines of a document are removed and the stock they moved is given back, with the cost mode they
  // moved it by: a purchase's pieces leave the moving average as they entered it. Of the order's own
  // lines (`own`), those a "pjlist" item names stay for their update (their stock is given back only
  // when the update moves it again); the others go with what they took over given back to its source.
  std::string QueueReversalOfLines(const std::string& document_id, bool own) {
    // The order's own lines are read locked: a parts step that moved one since stands as it wrote it.
    const RowSet lines = handler_.QueryRows(mysql_, "select * from wxmx where DJID = '" + document_id + "'" +
                                                        (own ? " order by ID for update" : ""));
    if (!handler_.last_error().empty()) return handler_.last_error();
    const std::string cost_mode = options_.GetValue("S1.a");
    if (own && lines.GetCount() > 0) writes_part_lines_ = true;
    for (int i = 1; i <= lines.GetCount(); ++i) {
      const Row line = lines.GetItem(i);
      const std::string id = IdText(line.Get("ID"));
      // A transfer's mirror lines are the host's own: they go with the stock they moved, named or not, and
      // the lines that send parts on make them anew. An item that names one is not a line of the order.
      const bool mirror = own && Trim(line.Get("ZT")) == kTransferMirrorText;
      if (mirror) mirrors_.insert(id);
      const auto named = own && !mirror ? named_.find(id) : named_.end();
      if (named != named_.end()) {
        kept_.emplace(id, line);
        if (!RewritesStock(named->second, line)) continue;
      } else if (own && !SaveMayDropLine(line)) {
        // The steps own the line (its loan, its return, its write-off): only they take it away.
        return StepLineDroppedText(line, 0, stored_freight_.Get("FJPH"));
      }
      const double quantity = MovedStock(line);
      if (!IsZeroNumber(quantity)) {
        const BillSqlHandler::StockStatement stock =
            handler_.UpdateStock(mysql_, line.Get("KFID"), line.Get("PJID"), -quantity, line.Get("DJ"),
                                 cost_mode, line.Get("CBDJ"));
        if (!stock.error.empty()) return stock.error;
        if (!stock.statement.empty()) Queue(stock.statement);
        if (own && IdText(line.Get("KFID")) == IdText(HeadValue("KFID")))
          given_back_[IdText(line.Get("PJID"))] += std::fabs(quantity);
      }
      if (named != named_.end()) continue;
      if (own) {
        TakeBackTakenOver(line, queue_);
      }
      Queue("delete from wxmx where ID = '" + id + "'");
    }
    return {};
  }

  std::string QueueLog() {
    JsonObject log;
    const std::string text = MemberJson(root_, "log");
    if (text.empty() || !log.Parse(text)) return {};
    const std::string operator_name = log.GetValue("CZR");
    log.SetJson("CZR", "");
    const std::string entry =
        std::string(existing_ ? "修改：" : "新增：") + "{" + HeadValue("BH") + "}," + log.ToJson();
    Queue("insert into czjl (BH,MC,RQ,SZ,DJID) values (" +
          Values({"", operator_name, Now(), entry, order_id_}) + ")");
    return {};
  }

  // --- part lines ---------------------------------------------------------------------------------

  struct PartLine {
    std::string part, quantity, pending, price, amount, cost, freight, install, settlement, returned;
    std::string moved = "0";           // what the line moves in its warehouse's stock (KCSL)
    const JsonObject* item = nullptr;  // the item of a stored line updated in place
    const Row* stored = nullptr;       // that stored line
  };

  // A stored amount or quantity as a peer sends it: an outgoing document stores them negative.
  std::string PeerForm(std::string_view stored) const {
    return Outgoing() ? Negated(stored) : AmountText(FiniteLeadingNumber(stored));
  }

  // The stored line an item names, once: a second item naming the same line is a new line.
  const Row* TakeStoredLine(const JsonObject& item) {
    if (!item.HasMember("ID")) return nullptr;
    const auto kept = kept_.find(IdText(item.GetValue("ID")));
    if (kept == kept_.end() || !updated_.insert(kept->first).second) return nullptr;
    return &kept->second;
  }

  // The members the item leaves out are taken from the stored line.
  void FillFromStored(const JsonObject& item, const Row& stored, PartLine& line) const {
    const auto keep = [&](std::string_view member, std::string& value, std::string stored_value) {
      if (!item.HasMember(member)) value = std::move(stored_value);
    };
    keep("PJID", line.part, stored.Get("PJID"));
    keep("SL", line.quantity, PeerForm(stored.Get("SL")));
    keep("XSL", line.pending, PeerForm(stored.Get("XSL")));
    keep("DJ", line.price, stored.Get("DJ"));
    keep("JE", line.amount, PeerForm(stored.Get("JE")));
    line.cost = stored.Get("CBDJ");
    keep("XHY", line.freight, stored.Get("XHY"));
    keep("XAZ", line.install, stored.Get("XAZ"));
    keep("ZT", line.settlement, stored.Get("ZT"));
    keep("JJRK", line.returned, stored.Get("JJRK") == "真" ? "1" : "");
  }

  // A named line whose stock stays: only what its item carries is written, with the head's columns
  // (but its warehouse, where its stock stays).
  void UpdateKeptLine(const JsonObject& item, const Row& stored) {
    HeadColumns::Pairs pairs;
    const auto carried = [&](const char* member, std::string value) {
      if (item.HasMember(member)) pairs.emplace_back(member, std::move(value));
    };
    // The steps keep a line's pending quantity too.
    if (SaveMayChangeColumn(stored, "XSL"))
      carried("XSL", Outgoing() ? Negated(item.GetValue("XSL")) : item.GetValue("XSL"));
    carried("DJ", item.GetValue("DJ"));
    const std::string amount = CentsMemberText(item.GetValue("JE"));
    carried("JE", MovedByPartsStep(stored) ? StepLineAmount(amount, item, stored)
                                           : (Outgoing() ? Negated(amount) : amount));
    // The cost its pieces left at is recorded when they leave, never taken from a peer.
    if (SaveMayChangeColumn(stored, "XHY")) carried("XHY", item.GetValue("XHY"));
    carried("XAZ", item.GetValue("XAZ"));
    carried("ZT", item.GetValue("ZT"));
    if (SaveMayChangeColumn(stored, "JJRK")) carried("JJRK", item.GetValue("JJRK") == "1" ? "真" : "假");
    AddHeadColumns(pairs, false);
    // An item naming only its line changes nothing.
    if (pairs.empty()) return;
    Queue("update wxmx set " + AssignmentList(mysql_, pairs) + " where ID = '" + IdText(stored.Get("ID")) +
          "'");
  }

  // The amount a peer sends for a line the steps moved is what the line adds (as the desk shows it,
  // unsigned unless its price is below zero): it is stored signed as the line's kept quantity, so that
  // the line adds what was sent, whichever sign the peer read it with.
  static std::string StepLineAmount(const std::string& sent, const JsonObject& item, const Row& stored) {
    const std::string price = item.HasMember("DJ") ? item.GetValue("DJ") : stored.Get("DJ");
    const double magnitude = std::fabs(FiniteLeadingNumber(sent));
    const double charge = FiniteLeadingNumber(price) < 0 ? -magnitude : magnitude;
    return AmountText(StoredAmountOfCharge(charge, PartLineSignedQuantity(stored)));
  }

  // A line follows the columns its document's head carries, as a new line takes them.
  void AddHeadColumns(HeadColumns::Pairs& pairs, bool with_warehouse) const {
    std::vector<std::string> keys{"BH", "YGID", "DWID", "ZHID", "KID", "SHYG", "SH"};
    if (with_warehouse) keys.emplace_back("KFID");
    for (const auto& [member, value] : header_.members()) {
      if (std::find(keys.begin(), keys.end(), member) != keys.end()) pairs.emplace_back(member, value);
    }
  }

  std::string SavePartLines() {
    JsonObject list;
    const std::string text = MemberJson(root_, "pjlist");
    if (!text.empty() && !list.Parse(text)) return "解析配件 JS 数据失败";
    const int count = text.empty() ? 0 : ElementCount(list);
    if (count > 0) writes_part_lines_ = true;
    for (int i = 0; i < count; ++i) {
      JsonObject item;
      if (!item.Parse(list.GetElement(i, "", true))) return "配件行 js 解析失败";
      if (item.HasMember("ID") && mirrors_.count(IdText(item.GetValue("ID"))) > 0) continue;
      current_line_ = i + 1;
      PartLine line{item.GetValue("PJID"),
                    MoneyMemberText(item.GetValue("SL")),
                    MoneyMemberText(item.GetValue("XSL")),
                    item.GetValue("DJ"),
                    CentsMemberText(item.GetValue("JE")),
                    MoneyMemberText(item.GetValue("CBDJ")),
                    item.GetValue("XHY"),
                    item.GetValue("XAZ"),
                    item.GetValue("ZT"),
                    item.GetValue("JJRK")};
      bool still_pending = false;
      const Row* stored = TakeStoredLine(item);
      // A line's cost is what its pieces left their warehouse at, as this save reads it there or as the
      // line recorded it: never what a peer sends.
      line.cost = stored != nullptr ? stored->Get("CBDJ") : "";
      if (stored != nullptr) {
        // Its part and quantities are the steps' to change, and so are a request's still waiting for its
        // part: another one sent (its quantity, SL, or the one it waits for, XSL, read unsigned) is
        // refused naming the row, as the desk refuses it, rather than stored beside stock that stays
        // where the steps put it, or answered as stored and kept as it was.
        const bool waiting = PartLineWaitsForPart(*stored);
        const bool guarded = waiting || !SaveMayChangeColumn(*stored, "SL");
        const auto differs = [&](const char* member, const std::string& sent) {
          return item.HasMember(member) && !NumbersEqual(std::fabs(FiniteLeadingNumber(sent)),
                                                         std::fabs(FiniteLeadingNumber(stored->Get(member))));
        };
        const bool other_part = (waiting || !SaveMayChangeColumn(*stored, "PJID")) &&
                                item.HasMember("PJID") &&
                                IdText(item.GetValue("PJID")) != IdText(stored->Get("PJID"));
        const bool other_quantity = guarded && (differs("SL", line.quantity) || differs("XSL", line.pending));
        if ((other_part || other_quantity) && !MovedByPartsStep(*stored))
          return "第 " + std::to_string(i + 1) +
                 " 行的配件正在配件面板中等待配件，其配件和数量只能由配件流程更改，不能在此修改！";
        if (other_part || other_quantity)
          return "第 " + std::to_string(i + 1) + " 行的配件已" + PartsStepName(*stored) +
                 "，其配件和数量只能由配件流程更改，不能在此修改！";
        // A line in the steps' hands never waits for a shipment: a tick of 需货运 sent otherwise than
        // stored is refused as the desk refuses it.
        if (item.HasMember("XHY") && !SaveMayChangeColumn(*stored, "XHY") &&
            (item.GetValue("XHY") == "真") != (stored->Get("XHY") == "真"))
          return StepLineFreightChangedText(*stored, i + 1);
        if (!RewritesStock(item, *stored)) {
          if (std::string refusal = CostRefusal(i + 1, item, stored->Get("CBDJ"), stored); !refusal.empty())
            return refusal;
          UpdateKeptLine(item, *stored);
          if (MovedByPartsStep(*stored)) {
            // The order's intake is written again from its lines: one whose old part is taken in goes
            // back into it as the steps left the line.
            PartLine kept = line;
            FillFromStored(item, *stored, kept);
            kept.part = stored->Get("PJID");
            kept.pending = PeerForm(stored->Get("XSL"));
            kept.stored = stored;
            if (kept.returned == "1" && OrderIntakeTakesOldPart(*stored)) {
              if (std::string failure = EnsureIntakeDocument(); !failure.empty()) return failure;
              if (std::string failure = QueueIntakeLine(kept, FiniteLeadingNumber(stored->Get("SL")));
                  !failure.empty())
                return failure;
            }
          }
          continue;
        }
        FillFromStored(item, *stored, line);
        line.item = &item;
        line.stored = stored;
        // A request still waiting for its part stays one unless the item gives it a quantity: a zero
        // sent back as read is none.
        if ((!item.HasMember("SL") || IsZeroNumber(FiniteLeadingNumber(line.quantity))) &&
            IsZeroNumber(FiniteLeadingNumber(stored->Get("SL")))) {
          line.quantity = line.pending;
          still_pending = true;
        }
      }
      // A line ticked 需货运, or any line of a kind that moves no stock at its save, waits for its
      // shipment, unless it holds its pieces already (a save or its shipment took them): it keeps them,
      // its stock moves by the difference, and no shipment moves more.
      const bool holds_pieces = stored != nullptr && !IsZeroNumber(MovedStock(*stored));
      const bool moves_stock = !still_pending && !IsZeroNumber(FiniteLeadingNumber(line.quantity)) &&
                               ((options_.GetValue("iq") == "1" && line.freight != "真") || holds_pieces);
      if (std::string refusal = FreightRefusal(i + 1, line, stored, moves_stock); !refusal.empty())
        return refusal;
      const std::string failure = moves_stock ? SaveStockLine(i + 1, line) : SavePendingLine(line);
      if (!failure.empty()) return failure;
      if (std::string refusal = CostRefusal(i + 1, item, line.cost, stored); !refusal.empty()) return refusal;
    }
    current_line_ = 0;
    return {};
  }

  // A line's cost (CBDJ) is formed: what its pieces left the warehouse at, as this save reads it there or
  // as the line recorded it. One sent otherwise than formed, or than a stored line holds it (as read), is
  // refused naming it.
  static std::string CostRefusal(int number, const JsonObject& item, const std::string& cost,
                                 const Row* stored) {
    const std::string sent = item.GetValue("CBDJ");
    if (!item.HasMember("CBDJ") || Trim(sent).empty() || SameStoredValue(cost, sent) ||
        (stored != nullptr && SameStoredValue(stored->Get("CBDJ"), sent)))
      return {};
    return "第 " + std::to_string(number) + " 行的【CBDJ】按配件出库的成本应为 " +
           FormatFixed(FiniteLeadingNumber(cost), 2) + "，发来的是 " + item.GetValue("CBDJ") + "，不能保存！";
  }

  // What left with the order's shipment stays as it left (the part line's rule): a shipped line sent
  // with another quantity, part or warehouse is refused naming it and the waybill, and a line that would
  // wait anew on a shipped order is refused naming the shipment, as the desk's editor refuses them.
  std::string FreightRefusal(int number, const PartLine& line, const Row* stored, bool moves_stock) const {
    const std::string warehouse = IdText(header_.Get("KFID"));
    const bool other_pieces =
        stored != nullptr &&
        (IdText(line.part) != IdText(stored->Get("PJID")) ||
         (!Trim(header_.Get("KFID")).empty() && warehouse != IdText(stored->Get("KFID"))) ||
         !NumbersEqual(std::fabs(FiniteLeadingNumber(line.quantity)), PartLineQuantity(*stored)));
    if (stored != nullptr && PartLineShipped(*stored) && other_pieces)
      return ShippedLineChangedText(*stored, number, stored_freight_.Get("FJPH"));
    const bool waits_anew = !moves_stock && !IsZeroNumber(FiniteLeadingNumber(line.quantity)) &&
                            (stored == nullptr || !PartLineWaitsForShipment(*stored) || other_pieces);
    if (waits_anew && OrderShipped(stored_freight_)) {
      Row named;
      named.SetID(stored != nullptr ? stored->GetID() : 0);
      return ShippedOrderLineWaitsText(named, number, stored_freight_.Get("FJPH"));
    }
    return {};
  }

  // The order's old-part intake, whose lines this save took back, goes with them when no line of the
  // order gives an old part back now: no intake stays behind as an empty head.
  std::string DropEmptyIntake() {
    if (!intake_id_.empty() && !intake_ready_) Queue("delete from wxsj where ID = '" + intake_id_ + "'");
    return {};
  }

  // Whether this save takes pieces of the line out of `warehouse`, once the line moves `quantity` there:
  // a new line, or another part, does; a stored line by the rule's difference from what it moved. Only
  // then does the line record the cost they leave at: a line written again with the pieces it took keeps
  // the cost they left at, whatever the warehouse's price is now.
  bool PiecesLeave(const PartLine& line, const std::string& warehouse, double quantity) const {
    if (line.stored == nullptr || IdText(line.part) != IdText(line.stored->Get("PJID"))) return true;
    Row after = *line.stored;
    after.Set("KFID", IdText(warehouse));
    after.Set("SL", AmountText(quantity));
    Row before = *line.stored;
    before.Set("KFID", IdText(before.Get("KFID")));
    for (const PartLineStockMove& move : StockMovesOfPartLine(before, after))
      if (move.warehouse == IdText(warehouse) && move.quantity < 0) return true;
    return false;
  }

  // Whether a stored line that waits for its shipment and goes on waiting, for the same part in the same
  // warehouse, keeps the cost it recorded when it was first saved so (its pieces have not left since).
  bool KeepsPendingCost(const PartLine& line, const std::string& warehouse) const {
    return line.stored != nullptr && PartLineWaitsForShipment(*line.stored) &&
           IdText(line.part) == IdText(line.stored->Get("PJID")) &&
           IdText(warehouse) == IdText(line.stored->Get("KFID")) &&
           !IsZeroNumber(FiniteLeadingNumber(line.stored->Get("CBDJ")));
  }

  std::string SavePendingLine(PartLine& line) {
    // A line waiting for its shipment records the cost its pieces will leave the head's warehouse at,
    // once (its shipment keeps it and costs them at it); a request the steps hold keeps what it recorded.
    if ((line.stored == nullptr || PartLineStateOf(*line.stored) == PartLineState::kTyped) &&
        !KeepsPendingCost(line, HeadValue("KFID"))) {
      const std::string warehouse = HeadValue("KFID");
      if (IsPositiveId(warehouse) && IsPositiveId(line.part)) {
        const std::optional<StockRow> row = handler_.LockedStockRow(mysql_, IdText(warehouse), IdText(line.part));
        if (!row) return mysql_.error();
        if (row->exists) line.cost = row->price_text;
      }
    }
    line.pending = line.quantity;
    line.quantity = "0";
    if (Outgoing()) {
      line.pending = Negated(line.pending);
      line.amount = Negated(line.amount);
    }
    WriteLine(line);
    return {};
  }

  std::string SaveStockLine(int number, PartLine& line) {
    const std::string warehouse = HeadValue("KFID");
    double stock = 0;
    // The cost the line's pieces leave the warehouse at, read there.
    std::optional<std::string> leaving_cost;
    if (IsPositiveId(warehouse) && IsPositiveId(line.part)) {
      const std::optional<StockRow> row = handler_.LockedStockRow(mysql_, IdText(warehouse), IdText(line.part));
      if (!row) return mysql_.error();
      if (row->exists) {
        stock = row->quantity;
        leaving_cost = row->price_text;
      } else {
        // The warehouse takes the part in at its price: its pieces leave at that cost.
        leaving_cost = line.price;
      }
    }
    if (Outgoing()) {
      if (options_.GetValue("zs") == "1") {
        // What the order's own stored lines of the part took is given back by this save (queued).
        const auto given_back = given_back_.find(IdText(line.part));
        const double available = stock + (given_back == given_back_.end() ? 0 : given_back->second);
        if (available - FiniteLeadingNumber(line.quantity) < -kNumberTolerance) {
          return "第 " + std::to_string(number) + "行 库存数量不足！";
        }
      }
      line.quantity = Negated(line.quantity);
      line.pending = Negated(line.pending);
      line.amount = Negated(line.amount);
    }
    const double quantity = FiniteLeadingNumber(line.quantity);
    if (leaving_cost && PiecesLeave(line, warehouse, quantity)) line.cost = *leaving_cost;
    if (std::string failure = QueueStock(warehouse, line, quantity); !failure.empty()) return failure;
    if (SendsOn()) {
      Queue(TransferLineInsert(",KCSL") +
            Values({order_id_,
                    line.part,
                    Now(),
                    HeadValue("BH"),
                    HeadValue("YGID"),
                    HeadValue("DWID"),
                    HeadValue("ZHID"),
                    TransferWarehouse(),
                    HeadValue("KID"),
                    AmountText(-quantity),
                    line.pending,
                    line.price,
                    Negated(line.amount),
                    line.cost,
                    line.freight,
                    line.install,
                    "DB",
                    HeadValue("ZDYG"),
                    Now(),
                    HeadValue("SHYG"),
                    Now(),
                    HeadValue("SH"),
                    "",
                    "",
                    AmountText(-quantity)}) +
            ")");
      if (std::string failure = QueueStock(TransferWarehouse(), line, -quantity); !failure.empty())
        return failure;
    }
    line.moved = AmountText(quantity);
    if (line.returned == "1") {
      if (std::string failure = EnsureIntakeDocument(); !failure.empty()) return failure;
    }
    // The line, and right after it its intake line, which names it (a new one by the ID its insert
    // just made).
    WriteLine(line);
    if (line.returned == "1") return QueueIntakeLine(line, quantity);
    return {};
  }

  // The intake line that takes in the old part of `line`, which moved `quantity` (the intake document
  // is ready), and the old part's stock in the head's old-part warehouse.
  std::string QueueIntakeLine(const PartLine& line, double quantity) {
    Queue(TransferLineInsert(",KCSL,GDMXID") +
          Values({intake_id_,
                  line.part,
                  Now(),
                  intake_number_,
                  HeadValue("YGID"),
                  HeadValue("DWID"),
                  HeadValue("ZHID"),
                  HeadValue("FPKFID"),
                  std::string(kOldPartIntakeKind),
                  AmountText(std::fabs(quantity)),
                  line.pending,
                  line.price,
                  AmountText(std::fabs(FiniteLeadingNumber(line.amount))),
                  line.cost,
                  line.freight,
                  line.install,
                  "旧件",
                  HeadValue("ZDYG"),
                  Now(),
                  HeadValue("SHYG"),
                  Now(),
                  HeadValue("SH"),
                  order_id_,
                  HeadValue("BH"),
                  AmountText(std::fabs(quantity))}) +
          "," + (line.stored != nullptr ? Quoted(IdText(line.stored->Get("ID"))) : "LAST_INSERT_ID()") + ")");
    if (std::string failure = QueueStock(HeadValue("FPKFID"), line, std::fabs(quantity)); !failure.empty())
      return failure;
    return {};
  }

  std::string QueueStock(const std::string& warehouse, const PartLine& line, double quantity) {
    const BillSqlHandler::StockStatement stock = handler_.UpdateStock(
        mysql_, warehouse, line.part, quantity, line.price, options_.GetValue("S1.a"), line.cost);
    if (!stock.error.empty()) return stock.error;
    if (!stock.statement.empty()) Queue(stock.statement);
    return {};
  }

  // `more`: further columns, each with its value after the common ones.
  static std::string TransferLineInsert(std::string_view more) {
    return "insert into "
           "wxmx(DJID,PJID,RQ,BH,YGID,DWID,ZHID,KFID,KID,SL,XSL,DJ,JE,CBDJ,XHY,XAZ,ZT,ZDYG,ZDRQ,SHYG,"
           "SHRQ,SH,GDID,GDBH" +
           std::string(more) + ") values (";
  }

  // The order's old-part intake document: the one found for the order, which follows the order's
  // old-part warehouse, or a new one, made once.
  std::string EnsureIntakeDocument() {
    if (intake_ready_) return {};
    intake_ready_ = true;
    if (!intake_id_.empty()) {
      Queue("update wxsj set KFID = " + Quoted(HeadValue("FPKFID")) + " where ID = '" + intake_id_ + "'");
      return {};
    }
    const BillSqlHandler::DocumentNumber number =
        handler_.NextDocumentNumber(mysql_, "[自动]", kOldPartIntakeKind);
    if (!number.error.empty()) return number.error;
    if (number.sequence == 0) return "获取旧件数据排列编号失败。";
    if (!mysql_.Execute(
            "insert into wxsj (NO,KID,BH,ZDYGID,KFID,RQ,YGID,BZ,GDID,GDBH,ZDYG,ZDRQ,SHYG,SHRQ,SH,HHZT) "
            "values (" +
            Values({std::to_string(number.sequence), std::string(kOldPartIntakeKind), number.number,
                    order_id_, HeadValue("FPKFID"), number.stamp, HeadValue("YGID"), "维修单自动建旧件入库单",
                    order_id_, HeadValue("BH"), HeadValue("ZDYG"), number.stamp, HeadValue("SHYG"),
                    number.stamp, "3", ""}) +
            ")"))
      return mysql_.error();
    const long long id = GetLastInsertId(mysql_);
    if (id == 0) return "获取旧件ID失败";
    intake_id_ = std::to_string(id);
    intake_number_ = number.number;
    return {};
  }

  void WriteLine(const PartLine& line) {
    if (line.stored != nullptr) {
      UpdateRewrittenLine(line);
      return;
    }
    Queue(
        "insert into "
        "wxmx(DJID,PJID,RQ,BH,YGID,DWID,ZHID,KFID,KID,SL,XSL,DJ,JE,CBDJ,XHY,XAZ,ZT,JJRK,ZDYG,ZDRQ,"
        "SHYG,SHRQ,SH,GDID,GDBH,KCSL) values (" +
        Values({order_id_,
                line.part,
                Now(),
                HeadValue("BH"),
                HeadValue("YGID"),
                HeadValue("DWID"),
                HeadValue("ZHID"),
                HeadValue("KFID"),
                HeadValue("KID"),
                line.quantity,
                line.pending,
                line.price,
                line.amount,
                line.cost,
                line.freight,
                line.install,
                line.settlement,
                line.returned == "1" ? "真" : "假",
                HeadValue("ZDYG"),
                Now(),
                HeadValue("SHYG"),
                Now(),
                HeadValue("SH"),
                "",
                "",
                line.moved}) +
        ")");
  }

  // A named line written again with its stock: its part, quantities and cost as this save worked them
  // out, what else its item carries, and the head's columns.
  void UpdateRewrittenLine(const PartLine& line) {
    HeadColumns::Pairs pairs{{"PJID", line.part},
                             {"SL", line.quantity},
                             {"XSL", line.pending},
                             {"CBDJ", line.cost},
                             {"KCSL", line.moved}};
    const auto carried = [&](const char* member, const std::string& value) {
      if (line.item->HasMember(member)) pairs.emplace_back(member, value);
    };
    carried("DJ", line.price);
    carried("JE", line.amount);
    if (SaveMayChangeColumn(*line.stored, "XHY")) carried("XHY", line.freight);
    carried("XAZ", line.install);
    carried("ZT", line.settlement);
    carried("JJRK", line.returned == "1" ? "真" : "假");
    // A request waiting for its part has no warehouse until a step gives it its part.
    AddHeadColumns(pairs, !PartLineWaitsForPart(*line.stored));
    Queue("update wxmx set " + AssignmentList(mysql_, pairs) + " where ID = '" +
          IdText(line.stored->Get("ID")) + "'");
  }

  // --- the other lists ----------------------------------------------------------------------------

  std::string ForEachItem(std::string_view list_name, std::string_view list_message,
                          std::string_view line_message,
                          const std::function<void(const JsonObject&)>& write) {
    JsonObject list;
    const std::string text = MemberJson(root_, list_name);
    if (!text.empty() && !list.Parse(text)) return std::string(list_message);
    const int count = text.empty() ? 0 : ElementCount(list);
    for (int i = 0; i < count; ++i) {
      JsonObject item;
      if (!item.Parse(list.GetElement(i, "", true))) return std::string(line_message);
      current_line_ = i + 1;
      write(item);
      current_line_ = 0;
    }
    return {};
  }

  // A receipt or payment whose peer sends no XJE with its money lines: the head's discount settles
  // the first documents first, as the desk splits it, so that JE keeps only the money that moved.
  double DiscountToSplit() const {
    const std::string kind = HeadValue("KID");
    if (kind != "4" && kind != "5") return 0;
    JsonObject list;
    const std::string text = MemberJson(root_, "sfklist");
    if (text.empty() || !list.Parse(text)) return 0;
    for (int i = 0; i < ElementCount(list); ++i) {
      JsonObject item;
      if (item.Parse(list.GetElement(i, "", true)) && item.HasMember("XJE")) return 0;
    }
    return std::fabs(FiniteLeadingNumber(HeadValue("YHJE")));
  }

  std::string SaveLists() {
    const bool audited = HeadValue("SH") == "3";
    double discount_left = DiscountToSplit();
    // A payment's money lines are negative.
    const double direction = options_.GetValue("S1.d") == "i,o" ? -1 : 1;
    const std::string postings = audited ? "djfygl" : "cg_djfygl";
    const std::string money = audited ? "sfkmx" : "cg_sfkmx";
    auto posting_line = [&](const JsonObject& item) {
      Queue(" insert into " + postings + " ( DJID,ZHID,DWID,YGID,KFID,RQ,JE,KID,MDID,BZ,FYLX) values (" +
            Values({order_id_, item.GetValue("ZHID"), HeadValue("DWID"), HeadValue("YGID"),
                    item.GetValue("KFID"), Now(), CentsMemberText(item.GetValue("JE")), HeadValue("KID"),
                    HeadValue("MDID"), item.GetValue("BZ"), item.GetValue("FYLX")}) +
            ")");
    };
    const struct {
      std::string_view name, list_message, line_message;
      std::function<void(const JsonObject&)> write;
    } lists[] = {
        {"pglist", "解析派工 JS 数据失败", "派工行解析失败",
         [&](const JsonObject& item) {
           Queue(" insert into wxyg ( DJID,YGID,WXYTC,WXYQTTC,RQ,S1) values (" +
                 Values({order_id_, item.GetValue("YGID"), CentsMemberText(item.GetValue("WXYTC")),
                         CentsMemberText(item.GetValue("WXYQTTC")), Now(), HeadValue("HHZT")}) +
                 ")");
         }},
        {"fwlist", "解析服务项目 JS 数据失败", "服务项目行解析失败",
         [&](const JsonObject& item) {
           Queue(" insert into wxfwxm ( DJID,FWID,FWJE,JSLX,RQ,BZ) values (" +
                 Values({order_id_, item.GetValue("FWID"), CentsMemberText(item.GetValue("FWJE")),
                         item.GetValue("JSLX"), Now(), item.GetValue("BZ")}) +
                 ")");
         }},
        {"szlist", "解析派工 JS 数据失败", "收支明细行，解析失败", posting_line},
        {"sfklist", "解析派工 JS 数据失败", "收支明细行，解析失败",
         [&](const JsonObject& item) {
           std::vector<std::string> values{HeadValue("DWID"),
                                           order_id_,
                                           Now(),
                                           item.GetValue("SFKDID"),
                                           item.GetValue("SFKDKID"),
                                           CentsMemberText(item.GetValue("JE")),
                                           item.GetValue("BZ"),
                                           HeadValue("MDID"),
                                           item.GetValue("TYPE"),
                                           HeadValue("KID"),
                                           item.GetValue("JSLB"),
                                           item.GetValue("ZHID")};
           std::string columns = "DWID,DJID,RQ,SFKDID,SFKDKID,JE,BZ,MDID,TYPE,KID,JSLB,ZHID";
           // A posted line carries in XJE what it settles without money moving (its share of the
           // discount); the draft table has no such column.
           if (audited) {
             std::string non_cash = item.HasMember("XJE") ? CentsMemberText(item.GetValue("XJE")) : "0";
             const double settled = direction * FiniteLeadingNumber(values[5]);
             const double share = settled > 0 ? std::min(discount_left, settled) : 0;
             if (share > kNumberTolerance) {
               discount_left -= share;
               values[5] = FormatNumber(direction * (settled - share));
               non_cash = FormatNumber(direction * share);
             }
             columns += ",XJE";
             values.push_back(non_cash);
           }
           Queue(" insert into " + money + " ( " + columns + ") values (" + Values(values) + ")");
         }},
        {"zzlist", "解析派工 JS 数据失败", "转帐明细行，解析失败",
         [&](const JsonObject& item) {
           posting_line(item);
           if (!audited) return;
           Queue("insert into sfkmx (DJID,ZHID,DWID,KID,RQ,SFKDID,SFKDKID,JE,BZ,MDID,JSLB,TYPE) values (" +
                 Values({order_id_, item.GetValue("ZHID"), HeadValue("DWID"), HeadValue("KID"), Now(),
                         order_id_, HeadValue("KID"), CentsMemberText(item.GetValue("JE")), "",
                         HeadValue("MDID"), "1", Outgoing() ? "出" : "进"}) +
                 ")");
         }},
    };
    for (const auto& list : lists) {
      if (std::string failure = ForEachItem(list.name, list.list_message, list.line_message, list.write);
          !failure.empty())
        return failure;
    }
    return {};
  }

  // --- the order's money --------------------------------------------------------------------------

  // A stored head column or a sent member as a money figure is compared: a number to the cent, else the
  // trimmed text.
  static std::string BasisText(const std::string& value) {
    const std::optional<double> number = WholeTypedNumber(value);
    return number ? AmountText(RoundHalfAway(*number, 2)) : Trim(value);
  }

  // What the order's money and its postings are read from, as stored: the head's money, payers and
  // accounts, what its part lines add and cost, its services per payer. Two equal readings post alike.
  std::string ReadMoneyBasis(std::string& basis) {
    const std::optional<MysqlResult> head = mysql_.Query("select " + std::string(kMoneyHeadColumns) +
                                                         " from wxsj where ID = " + Quoted(order_id_));
    if (!head) return mysql_.error();
    basis.clear();
    for (std::size_t i = 0; i < head->fields.size(); ++i)
      basis += head->fields[i] + "=" + BasisText(head->Get(0, head->fields[i]).value_or("")) + ";";
    const std::vector<Row> lines = StoredPartLines();
    if (!handler_.last_error().empty()) return handler_.last_error();
    const PartLinesTotals totals = TotalsOfPartLines(lines);
    double cost = 0;
    for (const Row& line : lines) cost += PartLineCost(line);
    basis += "parts=" + AmountText(totals.parts) + "/" + AmountText(totals.customer) + "/" +
             AmountText(totals.manufacturer) + "/" + AmountText(RoundHalfAway(cost, 2)) + ";";
    double customer = 0, manufacturer = 0;
    ReadServices(customer, manufacturer);
    if (!handler_.last_error().empty()) return handler_.last_error();
    basis += "services=" + AmountText(customer) + "/" + AmountText(manufacturer);
    return {};
  }

  // The order's part lines as stored, read as the part line's rule reads them.
  std::vector<Row> StoredPartLines() {
    const RowSet stored = handler_.QueryRows(
        mysql_, "select ID,SL,XSL,KCSL,JE,ZT,TDWID,CBDJ from wxmx where DJID = " + Quoted(order_id_) +
                    " order by ID for update");
    std::vector<Row> lines;
    for (int i = 1; i <= stored.GetCount(); ++i) lines.push_back(stored.GetItem(i));
    return lines;
  }

  // The order's services as stored, each in cents, summed per payer; a failed read leaves its error on
  // the handler.
  void ReadServices(double& customer, double& manufacturer) {
    const RowSet services =
        handler_.QueryRows(mysql_, "select FWJE,JSLX from wxfwxm where DJID = " + Quoted(order_id_));
    std::vector<Row> rows;
    for (int i = 1; i <= services.GetCount(); ++i) rows.push_back(services.GetItem(i));
    const ServiceTotals totals = TotalsOfServices(rows);
    customer = totals.customer;
    manufacturer = totals.manufacturer;
  }

  // What an audited order's money is read from before this save changes anything.
  std::string ReadMoneyBefore() {
    if (!stored_audited_) return {};
    return ReadMoneyBasis(money_before_);
  }

  // Whether the company types a work order's charge on the feedback panel, where the check fee is what
  // the charge leaves; a failed read leaves its error on the handler.
  bool ChargeTypedOnFeedback() {
    const Row setting =
        handler_.QueryRow(mysql_, "select SZ from sysinfo where BH = " + Quoted(kChargeInFeedbackSwitch) +
                                      " order by ID limit 1");
    return Trim(setting.Get("SZ")) == "真";
  }

  // The head's formed members are formed from the head and lines as stored once this save's statements
  // ran, as the desk's save forms them: the parts charge (CLF) by the part line's rule, and for a work
  // order the one of the charged total (HJJE) and the check fee (JCF) that its charge mode does not have
  // typed, and the payers' shares (YHHJ, CJHJ), by FormWorkOrderMoney. A formed member the peer sent
  // otherwise (by more than a cent) refuses the save naming it; one it left out takes the formed value.
  // An audited order whose money this save does not change keeps its head and postings as they are.
  std::string FormMoney() {
    const std::optional<MysqlResult> head =
        mysql_.Query("select * from wxsj where ID = " + Quoted(order_id_));
    if (!head) return mysql_.error();
    if (head->rows.empty()) return "此单据已不存在，不能保存！";
    stored_head_ = DocumentHeader();
    for (std::size_t i = 0; i < head->fields.size(); ++i)
      stored_head_.Set(head->fields[i], head->rows[0][i].value_or(""));
    if (stored_audited_ && !posting_reversed_) {
      std::string basis;
      if (std::string failure = ReadMoneyBasis(basis); !failure.empty()) return failure;
      money_unchanged_ = basis == money_before_;
      if (money_unchanged_) return {};
    }
    const bool work_order = IdText(stored_head_.Get("KID")) == kWorkOrderKind;
    const std::vector<Row> lines = StoredPartLines();
    if (!handler_.last_error().empty()) return handler_.last_error();
    ServiceTotals services;
    bool charge_in_feedback = false;
    if (work_order) {
      ReadServices(services.customer, services.manufacturer);
      if (!handler_.last_error().empty()) return handler_.last_error();
      charge_in_feedback = ChargeTypedOnFeedback();
      if (!handler_.last_error().empty()) return handler_.last_error();
    }
    Row head_row;
    for (const char* column : {"KID", "HJJE", "JCF", "HJFXX", "JCFJSLX"})
      head_row.Set(column, stored_head_.Get(column));
    std::vector<std::pair<std::string, double>> formed =
        FormOrderHeadMoney(head_row, lines, services, charge_in_feedback);
    if (!work_order) {
      // Another kind's parts charge is formed when the save writes lines or sends it; its total always.
      if (!writes_part_lines_ && !MemberSent("CLF")) formed.clear();
      const std::optional<double> total = FormedTotal(lines);
      if (!handler_.last_error().empty()) return handler_.last_error();
      if (total) formed.emplace_back("HJJE", *total);
    }
    HeadColumns::Pairs pairs;
    for (const auto& [column, value] : formed) {
      const std::string text = AmountText(RoundHalfAway(value, 2));
      if (MemberSent(column)) {
        const double sent = FiniteLeadingNumber(header_.Get(column));
        if (std::fabs(sent - value) > 0.01 + kNumberTolerance)
          return "此单据的【" + column + "】按存储的明细应为 " + FormatFixed(value, 2) + "，发来的是 " +
                 FormatFixed(sent, 2) + "，不能保存！";
      }
      if (work_order && (column == "YHHJ" || column == "CJHJ") && value < -kNumberTolerance)
        return "此单据的【" + column + "】为 " + FormatFixed(value, 2) +
               "，付款方的合计不能小于零，不能保存！";
      if (BasisText(stored_head_.Get(column)) != text) pairs.emplace_back(column, text);
      stored_head_.Set(column, text);
    }
    if (pairs.empty()) return {};
    if (!mysql_.Execute("update wxsj set " + AssignmentList(mysql_, pairs) +
                        " where ID = " + Quoted(order_id_)))
      return mysql_.error();
    return {};
  }

  // The total (HJJE) of a document other than a work order, formed from what it stores as the desk's
  // window forms it, with the sign the desk stores: a receipt's or payment's is its amount (BCJS); a
  // daily income or expense voucher's the sum of its category lines (szlist), a transfer's of its
  // receiving lines (zzlist), as this save stores them (a list left out: the drafts it keeps, or for an
  // audited voucher the total it keeps); any other kind's the sum of its part lines (a transfer's mirror
  // lines are the host's copies). Nothing for a kind whose total the declaration leaves typed; a failed
  // read leaves its error on the handler.
  std::optional<double> FormedTotal(const std::vector<Row>& lines) {
    const std::string kind = IdText(stored_head_.Get("KID"));
    if (PeerMemberClass(kVerb, kind, "H", "HJJE") != MemberClass::kFormed) return std::nullopt;
    const std::string direction = options_.GetValue("S1.d");
    if (kind == "4" || kind == "5") return RoundHalfAway(FiniteLeadingNumber(stored_head_.Get("BCJS")), 2);
    if (kind == "7" || kind == "21" || kind == "38") {
      const std::string_view list = kind == "38" ? "zzlist" : "szlist";
      double sum = 0;
      if (root_.HasMember(list)) {
        JsonObject items;
        if (items.Parse(MemberJson(root_, list)))
          for (int i = 0; i < ElementCount(items); ++i)
            sum += RoundHalfAway(
                FiniteLeadingNumber(CentsMemberText(items.GetElementObject(i).GetValue("JE"))), 2);
      } else if (stored_audited_) {
        return RoundHalfAway(FiniteLeadingNumber(stored_row_.Get("HJJE")), 2);
      } else {
        const RowSet rows =
            handler_.QueryRows(mysql_, "select JE from cg_djfygl where DJID = " + Quoted(order_id_));
        for (int i = 1; i <= rows.GetCount(); ++i)
          sum += RoundHalfAway(FiniteLeadingNumber(rows.GetItem(i).Get("JE")), 2);
      }
      return MoneyVoucherTotal(sum, direction.starts_with('i'));
    }
    double sum = 0;
    for (const Row& line : lines)
      if (Trim(line.Get("ZT")) != kTransferMirrorText)
        sum += RoundHalfAway(FiniteLeadingNumber(line.Get("JE")), 2);
    return GoodsDocumentTotal(sum, direction == "o,i" || direction == "i,o");
  }

  // Whether the peer's head carries the member with a value.
  bool MemberSent(std::string_view member) const {
    for (const auto& [name, value] : header_.members())
      if (name == member) return !Trim(value).empty();
    return false;
  }

  // The money of an audited order is posted from its head and lines as stored after the save (never
  // from the request): what an audit posted before goes first. An audited order whose money the save did
  // not change keeps its postings.
  std::string PostMoney() {
    if (money_unchanged_) return {};
    if (stored_audited_ && !posting_reversed_) {
      if (std::string failure = QueueReversalOfPosting(); !failure.empty()) return failure;
    }
    if (Trim(stored_head_.Get("SH")) != "3") return {};
    std::vector<std::string> statements;
    const std::string kind = IdText(stored_head_.Get("KID"));
    // The pieces cost what the stored lines say, as the desk's audit reads them: a work order's by the
    // part line's rule (every piece that left stock for a line that adds, at the cost it recorded), another
    // document's its lines' own quantities at their cost. A line still waiting for its shipment is costed
    // when its shipment takes its pieces.
    const double parts_cost = AuditedPartsCost(StoredPartLines(), kind == kWorkOrderKind);
    if (!handler_.last_error().empty()) return handler_.last_error();
    const std::string failure =
        kind == "4" || kind == "5"
            ? handler_.PostSettlementLines(mysql_, order_id_, stored_head_, options_, statements)
            : handler_.PostSettlement(mysql_, order_id_, stored_head_, options_, parts_cost, statements);
    if (!failure.empty()) return failure;
    for (std::string& statement : statements) Queue(std::move(statement));
    return {};
  }

  // --- an audited order saved again ----------------------------------------------------------------

  // What an audited order holds before the save: its money, and the head that says what holds its audit.
  std::string ReadMoneyBeforeSave() {
    if (!stored_audited_) return {};
    audited_head_ =
        handler_.QueryRow(mysql_, "select ID,KID,SH,JSBH,JSID from wxsj where ID = '" + order_id_ + "'");
    if (!handler_.last_error().empty()) return handler_.last_error();
    return ReadStoredMoney(handler_, mysql_, order_id_, held_money_before_);
  }

  // A save that changes an audited order's money (or takes its audit away) takes back what the audit
  // posted: it is refused for what would refuse cancelling the audit, with the same text. A save that
  // changes no money goes through whatever holds the audit.
  std::string RefuseTakingBackHeldMoney() {
    if (!stored_audited_) return {};
    std::string money_after;
    if (std::string failure = ReadStoredMoney(handler_, mysql_, order_id_, money_after); !failure.empty())
      return failure;
    if (money_after == held_money_before_) return {};
    return handler_.RefuseReversal(mysql_, audited_head_, ReversalAsked::kCancelAudit);
  }

  // Runs what is queued so far; the queue then starts again empty.
  std::string RunQueue() {
    std::string failure = RunStatements(mysql_, queue_, line_of_);
    queue_.clear();
    line_of_.clear();
    return failure;
  }

  BillSqlHandler& handler_;
  MysqlConnection& mysql_;
  std::string now_;
  std::string_view request_;

  JsonObject root_;
  JsonObject options_;
  DocumentHeader header_;
  HeadColumns columns_;
  std::string order_id_;
  bool existing_ = false;
  bool stored_audited_ = false;
  // An audited order's head as stored (what holds its audit) and its money before this save.
  Row audited_head_;
  std::string held_money_before_;
  Row stored_freight_;  // the stored order's freight state (kFreightStateAlias) and waybill (FJPH)
  std::string stored_kind_;
  std::string stored_transfer_;
  std::string intake_id_;
  std::string intake_number_;
  bool intake_ready_ = false;
  // The save writes or removes part lines of the order: its parts charge is formed from them, the sum
  // of the amounts they are stored with.
  bool writes_part_lines_ = false;
  // An audited order's money as stored before the save (ReadMoneyBasis), whether the save left it so,
  // whether its postings were taken back already, and its head as stored after the save.
  std::string money_before_;
  bool money_unchanged_ = false;
  bool posting_reversed_ = false;
  DocumentHeader stored_head_;
  std::vector<std::string> queue_;
  std::map<std::size_t, int> line_of_;  // the line (from 1) of a queued statement that writes one
  int current_line_ = 0;
  // The stored lines that "pjlist" items name by ID, their stored rows, those already updated, and what
  // the order's stored lines of each part gave back to stock in this save.
  std::map<std::string, JsonObject> named_;
  std::map<std::string, Row> kept_;
  std::set<std::string> updated_;
  std::map<std::string, double> given_back_;
  // The order's stored transfer mirror lines, which this save takes back and makes anew.
  std::set<std::string> mirrors_;
  // The stored head as the save found it (a new document's: empty).
  Row stored_row_;
  // The rows of an audited document's money lists the peer left out, stored again after its postings go.
  std::vector<std::string> kept_money_rows_;
};

}  // namespace

std::string BillSqlHandler::SaveWorkOrder(MysqlConnection& mysql, std::string_view request) {
  StartSave();
  WorkOrderSave save(*this, mysql);
  return save.Run(request);
}

}  // namespace vz
