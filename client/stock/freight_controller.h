// The freight list's and the shipping dialogs' SQL, rules and writes without widgets: the search over
// audited documents with freight lines, what a row shows (state word, handling hours), which toolbar
// commands a document's freight state allows, and the writes of shipping, booking and sign-off.
#pragma once

#include <string>
#include <string_view>

#include "client/shell/date_texts.h"
#include "common/row.h"

namespace vz {

class DataService;
class DocumentService;

// The document the logistics settlement window "财务结算" loads, set by the freight list before it
// opens the window.
inline constexpr std::string_view kLogisticsOrderIdParam = "g_logisticsOrderId";
inline constexpr std::string_view kLogisticsSettlementEntry = "财务结算";

inline constexpr std::string_view kShipNoWaybillText = "货运单号必须输入";
// The start of the refusal of a shipment whose document left the waiting state meanwhile; the state
// word and "】，不能再发货！" follow.
inline constexpr std::string_view kShipMovedOnText = "此单已是【";
// The document's shipping fields changed at another desk after the dialog read them.
inline constexpr std::string_view kShipStateMovedText = "此单的发货状态已被他人更改，不能再发货！";
// The document's audit was taken back at another desk after the dialog read it.
inline constexpr std::string_view kShipUnauditedText = "此单的审核状态已被他人更改，不能发货！";
inline constexpr std::string_view kShipPastBookingText = "预约时间必须大于当前时间：";
inline constexpr std::string_view kSignNoSignerText = "请选择签收员工！";
inline constexpr std::string_view kSignBadTimeText = "请输入正确的签收时间！";
inline constexpr std::string_view kSignAgainQuestion = "此单已签收，是否重新签收？";
// The document's sign-off or booking changed at another desk after the dialog read it.
inline constexpr std::string_view kSignMovedText = "此单的签收已被他人更改，请重新打开后再签收！";
inline constexpr std::string_view kBookMovedText =
    "此单的发货状态或预约时间已被他人更改，请重新打开后再预约！";

// The state items of the search: none (-1), "等待发货" 0, "已发货,未签收" 2, "回单已签收" 3.
struct FreightSearch {
  std::string start;  // "YYYY-MM-DD"
  std::string end;    // "YYYY-MM-DD"
  int state = -1;
  long long partner_id = 0;
  long long carrier_id = 0;
  std::string waybill;
  std::string plate;
  std::string remark;
};
// The paged list SQL: one row per document (the head's fields).
std::string FreightListQuery(const FreightSearch& search);

// "2" 已发货, "3" 已签收, anything else 等待发货.
std::string FreightStateWord(std::string_view state);
// Whole hours from the document date to the sign-off (to now while it is empty), then "小时".
std::string HandlingHours(std::string_view date, std::string_view signed_off, const DateTime& now);

// What button 1 ("收发货"/"回单签收") and button 4 ("预约时间") allow for a document head (ID 0: none).
struct FreightCommands {
  std::string caption = "收发货";
  bool ship_or_sign = false;
  bool book = false;
};
FreightCommands FreightCommandsOf(const Row& head);

// What the operator entered on the shipping page.
struct ShipInput {
  std::string document_id;
  std::string way;
  std::string remark;
  std::string waybill;
  long long carrier_id = -1;  // -1 when none is chosen
  std::string plate;
  std::string shipped_at;  // "YYYY-MM-DD HH:MM"
};

class FreightController {
 public:
  FreightController(DataService& data, DocumentService& documents) : data_(data), documents_(documents) {}

  // Whether the work order's kind posts the stock leaving an outgoing order to the books: a shipment of
  // a work order audited before it then posts what its pieces cost.
  void SetWorkOrderPostsCost(bool posts) { work_order_posts_cost_ = posts; }

  // The lines of a document that wait for its shipment, by the part line's rule (AwaitsShipmentSql),
  // with their parts (pjsj fields, pjid, XSL, mxsl, TYDID, mxkfid, mxid).
  RowSet ShippingLines(std::string_view document_id);
  // The lines the sign-off shows (ID, BH, MC, XH, JLDW, XSL).
  RowSet SignOffLines(std::string_view document_id);
  // The customer of the document (khsj fields).
  Row Customer(std::string_view document_id);
  // The document's freight state from its home (a work order's shipment row, a goods document's head).
  std::string FreightState(std::string_view document_id);
  // The head's freight columns a dialog shows and its saves hold (ID, SH, KID, HFJG, HFRY, WGRQ, YYRQ and
  // the shipping fields HFXS, HFSM, FJPH, BFHR, FJRQ, HFNR) and the shipment's facts from their home
  // (FreightFactsSql); ID 0 when there is no such document.
  Row FreightHead(std::string_view document_id);

  // Moves the lines' pending quantities and marks the document shipped, all in one batch; "" or the
  // message (the waybill's own check first). `lines` are ShippingLines and `shown` FreightHead as the
  // dialog read them: the batch holds the waiting state, the audit state, every line as read and the
  // head's shipping fields it writes at their shown values, so a document another desk shipped, signed,
  // un-audited, changed or deleted since is refused and nothing is stored, no stock moved.
  std::string Ship(const RowSet& lines, const ShipInput& input, const Row& shown);
  // Books the shipping date; a day before today is refused. `shown` is FreightHead as the dialog read
  // it: a document another desk shipped, booked or deleted since is refused (kBookMovedText,
  // kRecordGoneText) and nothing is written.
  std::string Book(std::string_view document_id, const Row& shown, const DateTime& date, const DateTime& now);
  // Records the signer and the sign-off time: the entered day with the given clock time "HH:MM". Only
  // what differs from `shown` (FreightHead as the dialog read it) is written, held as shown: a sign-off
  // another desk made or a document it deleted since is refused (kSignMovedText, kRecordGoneText).
  std::string SignOff(std::string_view document_id, const Row& shown, long long signer_id,
                      std::string_view signer_name, std::string_view entered, std::string_view clock);

 private:
  DataService& data_;
  DocumentService& documents_;
  bool work_order_posts_cost_ = false;
};

}  // namespace vz
