// billgzsave: a wage sheet with one wage line per employee, the payment of the wages, and the mark
// on every work order that the sheet counts and no other existing sheet settled.
#include <cmath>
#include <map>

#include "common/peer_members.h"
#include "common/text.h"
#include "server/request/request_message.h"
#include "server/request/sql_handler.h"
#include "server/transactions/bill_sql_handler.h"
#include "server/transactions/bill_sql_text.h"
#include "server/transactions/head_columns.h"
#include "server/transactions/money_members.h"
#include "server/transactions/peer_member_check.h"

namespace vz {
namespace {

constexpr std::string_view kVerb = "billgzsave";
// A sheet that names no date column of the work orders it counts (JSFS: SHRQ, WGRQ, ...).
constexpr std::string_view kNoBasisText = "工资单没有【JSFS】（按工单的哪一个日期计算），不能保存！";

// A wage line's members in the order of the gzmx columns GH..KQKK they fill.
constexpr const char* kWageLineMembers[] = {"BH", "YF", "XM", "JBGZ",  "TC",   "QTTC", "GZBZ",
                                            "JL", "KC", "HJ", "WTCHJ", "BZJE", "JSLX", "KQKK"};

class WageSheetSave {
 public:
  WageSheetSave(BillSqlHandler& handler, MysqlConnection& mysql) : handler_(handler), mysql_(mysql) {}

  std::string Run(std::string_view request) {
    using Step = std::string (WageSheetSave::*)();
    request_ = request;
    for (Step step :
         {&WageSheetSave::ReadDocument, &WageSheetSave::FormMoney, &WageSheetSave::FindSheetByNumber,
          &WageSheetSave::StampSheet, &WageSheetSave::WriteHead, &WageSheetSave::QueueWageLines,
          &WageSheetSave::QueueCountedOrders, &WageSheetSave::QueuePayment, &WageSheetSave::RunQueue}) {
      if (std::string failure = (this->*step)(); !failure.empty()) return failure;
    }
    return "{\"id\":" + JsonQuote(record_id_) + ",\"BH\":" + JsonQuote(header_.Get("BH")) + "}";
  }

 private:
  std::string Values(const std::vector<std::string>& values) const { return QuotedList(mysql_, values); }

  // The save's one time as its rows hold it, read once, when the first row is stamped (SaveTime).
  const std::string& Now() {
    if (now_.empty()) now_ = handler_.SaveStamp(mysql_);
    return now_;
  }

  std::string ReadDocument() {
    if (std::string failure = ReadBillDocument(request_, root_, header_); !failure.empty()) return failure;
    if (std::string failure = SpellAsDeclared(kVerb, "H", header_); !failure.empty()) return failure;
    record_id_ = IdText(header_.Get("ID"));
    return columns_.Read(mysql_, "wxsj");
  }

  // The sheet's money to the cent, rounded once (half away from zero): the head's money members, and
  // each wage line's totals, with and without commissions, as the desk forms them. The sheet's total
  // is the sum of its lines' totals as stored, as the desk adds them: a total summed from unrounded lines
  // would pay a cent apart from them, and one sent otherwise is refused naming it. A sheet without lines
  // pays the total sent.
  std::string FormMoney() {
    if (std::string failure =
            ReadListItems(root_, "gzlist", "解析奖惩 JS 数据失败", "工资行解析失败", items_);
        !failure.empty())
      return failure;
    const std::string sent = header_.Get("HJJE");
    if (std::string refusal = MoneyMemberRefusal("wxsj", "HJJE", sent); !refusal.empty()) return refusal;
    for (const auto& [member, value] : std::vector(header_.members())) {
      if (IsTextMoneyColumn("wxsj", member) || IsHeadNumberMoneyColumn(member))
        header_.Set(member, CentsMemberText(value));
    }
    for (const JsonObject& item : items_) {
      for (const std::string& member : item.GetMemberNames())
        if (!PeerMemberClass(kVerb, "39", "gzlist", member)) return UnknownMemberText("gzlist", member);
    }
    if (items_.empty()) return {};
    double total = 0;
    for (const JsonObject& item : items_) total += FiniteLeadingNumber(CentsMemberText(item.GetValue("HJ")));
    total = RoundHalfAway(total, 2);
    const std::string sent_total = header_.Get("HJJE");
    if (!Trim(sent_total).empty() &&
        std::fabs(FiniteLeadingNumber(sent_total) - total) > 0.01 + kNumberTolerance)
      return "此单据的【HJJE】按存储的明细应为 " + FormatFixed(total, 2) + "，发来的是 " +
             FormatFixed(FiniteLeadingNumber(sent_total), 2) + "，不能保存！";
    header_.Set("HJJE", IsZeroNumber(total) ? std::string("0") : FormatNumber(total));
    return {};
  }

  // A sheet sent without its ID but with the number of a stored sheet is that sheet, as the desk finds
  // a sheet by its number: it is replaced, never stored a second time beside it. The kind is locked
  // first, so two peers saving one new number find each other's sheet.
  std::string FindSheetByNumber() {
    if (IsPositiveId(record_id_) || Trim(header_.Get("BH")).empty()) return {};
    if (!mysql_.Execute("select ID from klb where ID = '39' for update")) return mysql_.error();
    const auto found = mysql_.Query("select ID from wxsj where BH = '" + mysql_.Escape(header_.Get("BH")) +
                                    "' and KID = '39' order by ID limit 1 for update");
    if (!found) return mysql_.error();
    if (const std::string id = found->Get(0, "ID").value_or(""); IsPositiveId(id)) {
      record_id_ = IdText(id);
      found_by_number_ = true;
    }
    return {};
  }

  // A sheet pays its wages at its save, as the desk's sheet, saved audited, does: one a peer sends
  // without its audit's stamps takes them as the desk stamps its sheet (SHRQ the save's time, SHYG the
  // operator), so that what reads the books by audit date (the cash summary) counts its payment. A
  // stored sheet keeps the stamps it holds.
  std::string StampSheet() {
    if (IsPositiveId(record_id_)) {
      const Row stored =
          handler_.QueryRow(mysql_, "select SHYG,SHRQ from wxsj where ID = '" + record_id_ + "'");
      if (!handler_.last_error().empty()) return handler_.last_error();
      for (const char* column : {"SHYG", "SHRQ"}) {
        bool sent = false;
        for (const auto& [name, value] : header_.members()) sent = sent || SameColumnName(name, column);
        if (!sent && !Trim(stored.Get(column)).empty()) header_.Set(column, stored.Get(column));
      }
    }
    return handler_.FormAuditStamps(mysql_, header_, false);
  }

  std::string WriteHead() {
    HeadColumns::Pairs pairs;
    std::vector<std::pair<std::string, std::string>> sent;
    for (const auto& [member, value] : header_.members())
      if (member != "pjlist" && member != "B" && member != "tslist" && member != "copywxd")
        sent.emplace_back(member, value);
    if (IsPositiveId(record_id_)) {
      if (std::string failure = LockStoredRow(mysql_, "wxsj", record_id_); !failure.empty()) return failure;
      stored_ = handler_.QueryRow(mysql_, "select * from wxsj where ID = '" + record_id_ + "'");
      if (!handler_.last_error().empty()) return handler_.last_error();
      if (std::string refusal = HostMembersRefusal(kVerb, "39", "H", sent, &stored_); !refusal.empty())
        return refusal;
      // A stored sheet sent with another record's number would give two records one number.
      const std::string number = Trim(header_.Get("BH"));
      if (!found_by_number_ && !number.empty() && number != "[自动]") {
        if (std::string failure = NumberTakenRefusal(mysql_, number, record_id_); !failure.empty())
          return failure;
      }
      // A sheet found by its number was sent as a new one, with a new sheet's members.
      if (std::string failure =
              found_by_number_
                  ? columns_.Collect(header_, {"pjlist", "B", "tslist", "copywxd"}, record_id_, pairs)
                  : columns_.Collect(header_, {"pjlist", "B"}, record_id_, pairs);
          !failure.empty())
        return failure;
      queue_.push_back("update wxsj set " + AssignmentList(mysql_, pairs) + " where ID = '" + record_id_ +
                       "'");
      // The sheet's earlier lines, payment and marks go; the save writes them again.
      queue_.push_back("delete from gzmx where DJID = '" + record_id_ + "'");
      queue_.push_back("delete from djfygl where DJID = '" + record_id_ + "'");
      queue_.push_back("delete from sfkmx where DJID = '" + record_id_ + "'");
      queue_.push_back("update wxsj set JSID = '' where JSID = '" + record_id_ + "'");
      return {};
    }
    if (std::string failure = columns_.Collect(header_, {"tslist", "B", "copywxd"}, record_id_, pairs);
        !failure.empty())
      return failure;
    if (std::string refusal = HostMembersRefusal(kVerb, "39", "H", sent, nullptr); !refusal.empty())
      return refusal;
    return columns_.Insert(mysql_, pairs, record_id_);
  }

  std::string QueueWageLines() {
    for (const JsonObject& item : items_) {
      std::vector<std::string> values = {record_id_, item.GetValue("YGID")};
      for (const char* member : kWageLineMembers) {
        const bool total = std::string_view(member) == "HJ" || std::string_view(member) == "WTCHJ";
        values.push_back(total ? CentsMemberText(item.GetValue(member)) : item.GetValue(member));
      }
      // A value the line cannot store names the line.
      line_of_[queue_.size()] = static_cast<int>(&item - items_.data()) + 1;
      queue_.push_back(
          "insert into gzmx (DJID,YGID,GH,YF,XM,JBGZ,TC,QTTC,GZBZ,JL,KC,HJ,WTCHJ,BZ,JSLX,KQKK) values (" +
          Values(values) + ")");
    }
    return {};
  }

  // Every work order whose date column named by JSFS lies in the sheet's period, but one that another
  // existing sheet settled: it was paid there, and moving its mark would pay it twice.
  std::string QueueCountedOrders() {
    // A stored sheet sent without its basis counts by the one it stores; a new one needs it.
    const std::string basis = Trim(header_.Get("JSFS")).empty() ? stored_.Get("JSFS") : header_.Get("JSFS");
    if (Trim(basis).empty()) return std::string(kNoBasisText);
    const std::string column = columns_.Find(basis);
    if (column.empty()) return "wxsj 表中没有字段：" + basis;
    queue_.push_back("update wxsj set JSID = '" + record_id_ + "' where " + column + ">='" +
                     mysql_.Escape(header_.Get("ZDY1")) + "' and " + column + "<='" +
                     mysql_.Escape(header_.Get("ZDY2")) +
                     "' AND KID = '1' and not exists (select 1 from wxsj wage_sheet where wage_sheet.ID = "
                     "wxsj.JSID and wage_sheet.KID = '39' and wage_sheet.ID <> '" +
                     record_id_ + "')");
    return {};
  }

  // The wages leave the money account and land on the wages account 257; the money line goes out ("出"),
  // as the desk's does, so what splits money by its direction counts it.
  std::string QueuePayment() {
    // The total, read as a number when the sheet's money was formed, goes into the text column
    // djfygl.JE too.
    const std::string sent = header_.Get("HJJE");
    const double total = WholeTypedNumber(sent).value_or(0);
    const std::string paid = AmountText(-total);
    const std::string posting =
        "insert into djfygl (DJID,ZHID,DWID,YGID,KFID,RQ,JE,KID,MDID,BZ,FYLX) values (";
    for (const auto& [account, amount] :
         {std::pair<std::string, std::string>{header_.Get("ZHID"), paid}, {"257", MoneyMemberText(sent)}}) {
      queue_.push_back(
          posting +
          Values({record_id_, account, header_.Get("DWID"), header_.Get("YGID"), header_.Get("KFID"), Now(),
                  amount, header_.Get("KID"), header_.Get("MDID"), header_.Get("BZ"), header_.Get("FYLX")}) +
          ")");
    }
    queue_.push_back(
        "insert into sfkmx (DWID,DJID,RQ,SFKDID,SFKDKID,JE,BZ,MDID,TYPE,KID,JSLB,XJE,ZHID) values (" +
        Values({header_.Get("DWID"), record_id_, Now(), record_id_, header_.Get("KID"), paid,
                header_.Get("BZ"), header_.Get("MDID"), "出", header_.Get("KID"), "", "",
                header_.Get("ZHID")}) +
        ")");
    return {};
  }

  std::string RunQueue() { return RunStatements(mysql_, queue_, line_of_); }

  BillSqlHandler& handler_;
  MysqlConnection& mysql_;
  std::string now_;
  std::string_view request_;
  JsonObject root_;
  DocumentHeader header_;
  HeadColumns columns_;
  std::string record_id_;
  bool found_by_number_ = false;
  Row stored_;                     // the stored sheet's head (a new sheet's: empty)
  std::vector<JsonObject> items_;  // the wage lines
  std::vector<std::string> queue_;
  std::map<std::size_t, int> line_of_;  // the wage line (from 1) of a queued statement
};

}  // namespace

std::string BillSqlHandler::SaveWageSheet(MysqlConnection& mysql, std::string_view request) {
  StartSave();
  WageSheetSave save(*this, mysql);
  return save.Run(request);
}

}  // namespace vz
