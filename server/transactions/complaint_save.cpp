// billtssave: a complaint or rework record with the rewards and penalties of the staff involved,
// and on request a new work order that repeats the complained one.
#include <cmath>
#include <optional>

#include "common/peer_members.h"
#include "common/text.h"
#include "server/request/request_message.h"
#include "server/request/sql_handler.h"
#include "server/transactions/bill_sql_handler.h"
#include "server/transactions/bill_sql_text.h"
#include "server/transactions/head_columns.h"
#include "server/transactions/peer_member_check.h"

namespace vz {
namespace {

// A penalty is stored negative and to the cent, rounded half away from zero as the desk rounds it, whatever
// sign the peer sent. A text that is no number goes as sent, for the net to refuse naming the column.
std::string PenaltyAmount(std::string_view sent) {
  const std::optional<double> value = WholeTypedNumber(sent);
  if (!value) return std::string(sent);
  const double cents = RoundHalfAway(std::fabs(*value), 2);
  return AmountText(cents > 0 ? -cents : 0);
}

constexpr std::string_view kVerb = "billtssave";

// The columns that a work order's copy takes over from the complained order.
constexpr std::string_view kCopiedOrderColumns =
    "DWID,KHXM,GDDH,YDDH,LXDZ,FWLX,XXLY,DJLX,KHLX,DQPP,PPID,DQLB,LBID,DQXH,XHID,JH1,CPBH,GMSD,GJRQ,FPHM,JH2,"
    "BX,"
    "BXKH,FJ,KID";

class ComplaintSave {
 public:
  ComplaintSave(BillSqlHandler& handler, MysqlConnection& mysql) : handler_(handler), mysql_(mysql) {}

  std::string Run(std::string_view request) {
    using Step = std::string (ComplaintSave::*)();
    request_ = request;
    for (Step step :
         {&ComplaintSave::ReadDocument, &ComplaintSave::LockKinds, &ComplaintSave::CopyOrder,
          &ComplaintSave::NumberNewRecord, &ComplaintSave::CheckDuplicateNumber, &ComplaintSave::WriteRecord,
          &ComplaintSave::QueueRewardsAndPenalties, &ComplaintSave::RunQueue}) {
      if (std::string failure = (this->*step)(); !failure.empty()) return failure;
    }
    return "{\"id\":" + JsonQuote(record_id_) + ",\"BH\":" + JsonQuote(header_.Get("BH")) + "}";
  }

 private:
  // The save's one time as its rows hold it, read once, when the first row is stamped (SaveTime).
  const std::string& Now() {
    if (now_.empty()) now_ = handler_.SaveStamp(mysql_);
    return now_;
  }

  std::string ReadDocument() {
    if (std::string failure = ReadBillDocument(request_, root_, header_); !failure.empty()) return failure;
    if (std::string failure = SpellAsDeclared(kVerb, "H", header_); !failure.empty()) return failure;
    record_id_ = IdText(header_.Get("ID"));
    existing_ = IsPositiveId(record_id_);
    copy_order_ = Trim(root_.GetValue("copywxd")) == "真";
    return columns_.Read(mysql_, "ts");
  }

  // The stored record (refused when another desk deleted it) and the kinds whose numbers this save
  // takes are locked before any plain read of the transaction, so that the largest numbers read
  // afterwards include every save that held them before.
  std::string LockKinds() {
    if (existing_) {
      MysqlResult stored;
      if (std::string failure =
              LockStoredRow(mysql_, "ts", record_id_, "ID" + BillSqlHandler::SaveTimeColumn(), &stored);
          !failure.empty())
        return failure;
      // The save's time comes with its stored row: no exchange of its own.
      handler_.TakeSaveTime(stored);
      stored_ = handler_.QueryRow(mysql_, "select * from ts where ID = '" + record_id_ + "'");
      if (!handler_.last_error().empty()) return handler_.last_error();
    }
    std::vector<std::pair<std::string, std::string>> sent;
    for (const auto& [member, value] : header_.members()) {
      // A new record's stamp is the host's time; the copied order is the host's when it copies one.
      if (member == "pjlist" || member == "B" || member == "tslist" || member == "copywxd" ||
          (!existing_ && member == "ZDRQ"))
        continue;
      sent.emplace_back(member, value);
    }
    if (std::string refusal =
            HostMembersRefusal(kVerb, header_.Get("KID"), "H", sent, existing_ ? &stored_ : nullptr);
        !refusal.empty()) {
      return refusal;
    }
    std::vector<std::string> kinds;
    if (copy_order_) kinds.emplace_back("1");
    if (!existing_) kinds.push_back(IdText(header_.Get("KID")));
    if (kinds.empty()) return {};
    if (!mysql_.Execute("select ID from klb where ID in (" + QuotedList(mysql_, kinds) +
                        ") order by ID for update"))
      return mysql_.error();
    return {};
  }

  std::string CopyOrder() {
    if (!copy_order_) return {};
    const BillSqlHandler::DocumentNumber number = handler_.NextDocumentNumber(mysql_, "[自动]", "1");
    if (!number.error.empty()) return number.error;
    if (number.sequence == 0) return "获取数据排列编号失败。";
    const std::string columns(kCopiedOrderColumns);
    if (!mysql_.Execute(
            "INSERT INTO  wxsj (" + columns + ",ZDYG,ZDRQ,NO,BH,RQ,HHZT,BZ,DQCS) SELECT " + columns + "," +
            QuotedList(mysql_, {header_.Get("ZDYG"), number.stamp, std::to_string(number.sequence),
                                number.number, number.stamp, "待修", "", ""}) +
            " FROM wxsj WHERE ID = '" + IdText(header_.Get("WXID")) + "'"))
      return mysql_.error();
    // An order that does not exist is copied into no row; the last insert id would then name an
    // earlier insert of the connection.
    if (mysql_.affected_rows() != 1) return "获取最新复制新增ID错误";
    const long long id = GetLastInsertId(mysql_);
    if (id == 0) return "获取最新复制新增ID错误";
    header_.Set("XID", std::to_string(id));
    return {};
  }

  std::string NumberNewRecord() {
    return existing_ ? std::string() : handler_.NumberNewDocument(mysql_, header_);
  }

  std::string CheckDuplicateNumber() {
    auto other = mysql_.Query("select * from ts where BH = '" + mysql_.Escape(header_.Get("BH")) +
                              "' and ID <> '" + record_id_ + "' limit 1");
    if (!other) return mysql_.error();
    if (IsPositiveId(other->Get(0, "ID").value_or(""))) return "编号重复了";
    return {};
  }

  std::string WriteRecord() {
    HeadColumns::Pairs pairs;
    if (!existing_) {
      if (std::string failure = columns_.Collect(header_, {"tslist", "B", "copywxd"}, record_id_, pairs);
          !failure.empty())
        return failure;
      return columns_.Insert(mysql_, pairs, record_id_);
    }
    if (std::string failure = columns_.Collect(header_, {"pjlist", "B"}, record_id_, pairs); !failure.empty())
      return failure;
    queue_.push_back("update ts set " + AssignmentList(mysql_, pairs) + " where ID = '" + record_id_ + "'");
    // Only the record's own penalties (complaint and rework): follow-up rewards keep their order's ID
    // and clock-in deductions their clock record's ID in the same column.
    queue_.push_back("delete from ygjlcf where DJID = '" + record_id_ + "' and (TYPE='2' or TYPE='3')");
    return {};
  }

  std::string QueueRewardsAndPenalties() {
    std::vector<JsonObject> items;
    if (std::string failure = ReadListItems(root_, "tslist", "解析奖惩 JS 数据失败", "派工行解析失败", items);
        !failure.empty())
      return failure;
    // A complaint writes only its own penalties: its re-save takes back only those, so a row of another
    // kind would pile up with each save and count in every wage sheet of its date.
    for (const JsonObject& item : items) {
      for (const std::string& member : item.GetMemberNames())
        if (!PeerMemberClass(kVerb, header_.Get("KID"), "tslist", member))
          return UnknownMemberText("tslist", member);
      const std::string type = Trim(item.GetValue("TYPE"));
      if (type != "2" && type != "3") return "奖惩明细的类型【" + type + "】不是投诉或返修的罚款，不能保存！";
    }
    for (const JsonObject& item : items) {
      queue_.push_back(
          "insert into ygjlcf (DJID,RQ,YGID,TYPE,JE,S1,S2,S3,WXID,BZ) values (" +
          QuotedList(mysql_, {record_id_, Now(), item.GetValue("YGID"), item.GetValue("TYPE"),
                              PenaltyAmount(item.GetValue("JE")), "", "", "", header_.Get("WXID"), ""}) +
          ")");
    }
    return {};
  }

  std::string RunQueue() { return RunStatements(mysql_, queue_); }

  BillSqlHandler& handler_;
  MysqlConnection& mysql_;
  std::string now_;
  std::string_view request_;
  JsonObject root_;
  DocumentHeader header_;
  HeadColumns columns_;
  std::string record_id_;
  bool existing_ = false;
  bool copy_order_ = false;
  Row stored_;  // the stored record (a new one's: empty)
  std::vector<std::string> queue_;
};

}  // namespace

std::string BillSqlHandler::SaveComplaint(MysqlConnection& mysql, std::string_view request) {
  StartSave();
  ComplaintSave save(*this, mysql);
  return save.Run(request);
}

}  // namespace vz
