/*
 * Gathers the people an SMS can go to, builds the send request and reads the account balance.
 * Recipients come from a work order, unticked, or from picked partners, ticked; Send uses only the
 * ticked ones and returns a text for the operator in every case. IDs from outside pass through
 * IdNumber before they reach a query or a request. Nothing is kept between calls except the
 * session, which supplies the settings, the staff and the data service.
 */
#include "client/messaging/sms_send_controller.h"

#include <cmath>

#include "client/data/data_client.h"
#include "client/data/data_service.h"
#include "client/data/system_settings.h"
#include "client/documents/table_gateway.h"
#include "client/shell/desk_session.h"
#include "client/shell/local_address.h"
#include "common/ini_file.h"
#include "common/json_object.h"
#include "common/row.h"
#include "common/sms_chars.h"
#include "common/text.h"

namespace vz {

namespace {

constexpr std::size_t kMessageChars = 70;
constexpr double kFewMessages = 10;

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

bool AllDigits(std::string_view text) {
  // Empty text passes, so callers check the length first.
  for (char c : text)
    if (!IsDigit(c)) return false;
  return true;
}

std::size_t CharacterCount(std::string_view utf8) {
  std::size_t count = 0;
  // UTF-8 continuation bytes have the top bits 10 and are skipped, so a Chinese character of three
  // bytes counts once.
  for (const unsigned char c : utf8) count += (c & 0xC0) != 0x80 ? 1 : 0;
  return count;
}

// A number above 0 for a window parameter or a picked ID, "" for anything else.
std::string IdNumber(std::string_view text) {
  const double id = LeadingNumber(text);
  // The result is the number formatted anew, not the incoming text; zero and negative values give
  // an empty string, which callers treat as no ID.
  return id > kNumberTolerance ? FormatNumber(id) : std::string();
}

void AddIfLong(std::vector<SmsRecipient>& out, const std::string& number, const std::string& name,
               bool ticked) {
  // This is a filter by length, not a check of the number: 0571-8888666 has twelve characters and
  // gets in, though IsValidSmsNumber refuses it. Ten characters or fewer, including an empty
  // field, are left out.
  if (CharacterCount(number) > 10) out.push_back({number, name, ticked});
}

std::string RechargeLink(std::string_view address) {
  if (address.empty()) return std::string(kRechargeCaption);
  return "<a event=" + std::string(address) + ">" + std::string(kRechargeCaption) + "</a>";
}

bool HoldsComma(std::string_view text) {
  return text.find(',') != std::string_view::npos;
}

}  // namespace

bool IsValidSmsNumber(std::string_view number) {
  // The length decides which rule applies and also guards the two index reads. A number of eleven
  // bytes never falls through to the five-digit rule.
  if (number.size() == 11)
    return number[0] == '1' && number[1] >= '3' && number[1] <= '9' && AllDigits(number);
  return number.size() == 5 && AllDigits(number);
}

std::string SmsLengthText(std::string_view content) {
  const std::size_t chars = CountSmsChars(content);
  // Rounds up: 70 characters give 69 / 70 + 1 = 1 message, 71 give 70 / 70 + 1 = 2. Zero needs its
  // own case, because the count is unsigned and 0 - 1 would wrap to a huge value.
  const std::size_t messages = chars == 0 ? 0 : (chars - 1) / kMessageChars + 1;
  return " " + std::to_string(chars) + "个字符   " + std::to_string(messages) + "条短信";
}

SmsBalanceView ReadSmsBalance(std::string_view reply, std::string_view recharge_address) {
  SmsBalanceView view;
  JsonObject json;
  InitJsonObject(json);
  // A reply that cannot be parsed and one with another code end alike, with sending off and no
  // notice. The caption then carries the reply's message, which is empty for text that is not
  // JSON.
  if (!json.Parse(reply) || json.GetValue("code") != "200") {
    view.caption_tail = json.GetValue("message");
    view.send_enabled = false;
    return view;
  }
  const std::string balance = json.GetValue("data[0]");
  const double b = LeadingNumber(balance);
  view.caption_tail = "    您还可以发短信条数：" + balance + " 条";
  // The tolerance keeps a balance of exactly 10 on the plenty side despite rounding; 9 gets the
  // recharge notice and can still send, 0 turns sending off.
  if (b >= kFewMessages - kNumberTolerance) {
    view.notice = "还可以发 " + balance + " 条。";
  } else if (std::fabs(b) > kNumberTolerance) {
    view.notice = " 您的可发短信数量不多了，请尽快" + RechargeLink(recharge_address) + "！";
  } else {
    view.notice = "您的短信数量用尽，不能发短信了，请尽快" + RechargeLink(recharge_address) + "！";
    view.send_enabled = false;
  }
  return view;
}

std::vector<SmsRecipient> SmsSendController::RecipientsOfOrder(std::string_view order_id) {
  std::vector<SmsRecipient> out;
  const std::string id = IdNumber(order_id);
  if (id.empty()) return out;
  const RowSet rows = session_.data_service().SelectRows(
      "select wxsj.KHXM ,wxsj.GDDH,wxsj.YDDH,ygsj.DH,ygsj.SJ,ygsj.MC as ygmc from ((wxsj left join wxyg on "
      "wxsj.ID=wxyg.DJID) left join ygsj on wxyg.YGID=ygsj.ID) where KID = '1' and wxsj.ID = '" +
          id + "'",
      0);
  for (int i = 1; i <= rows.GetCount(); ++i) {
    const Row row = rows.GetItem(i);
    // The join repeats the customer's columns on every technician's row, so they are taken from
    // the first row only; otherwise an order with three technicians would list the customer three
    // times.
    if (i == 1) {
      const std::string customer = row.Get("KHXM") + "(客户)";
      AddIfLong(out, row.Get("GDDH"), customer, false);
      AddIfLong(out, row.Get("YDDH"), customer, false);
    }
    const std::string technician = row.Get("ygmc") + "(维修员)";
    AddIfLong(out, row.Get("DH"), technician, false);
    AddIfLong(out, row.Get("SJ"), technician, false);
  }
  return out;
}

std::vector<SmsRecipient> SmsSendController::RecipientsOfPartners(std::string_view picked) {
  std::vector<SmsRecipient> out;
  std::string condition;
  std::size_t start = 0;
  // The text "|3||5|" splits into empty, 3, empty, 5 and empty; the empty pieces add nothing and
  // the condition becomes where ID = '3' or ID = '5'. When no further bar is found, end is the
  // text's length, so start moves one past it and the loop stops.
  while (start <= picked.size()) {
    std::size_t end = picked.find('|', start);
    if (end == std::string_view::npos) end = picked.size();
    const std::string id = IdNumber(picked.substr(start, end - start));
    if (!id.empty()) condition += (condition.empty() ? " where ID = '" : " or ID = '") + id + "'";
    start = end + 1;
  }
  // With no usable ID there is no where clause to send, so the search is left out altogether.
  if (condition.empty()) return out;
  const RowSet partners = GetTableGateway().SearchPartners(condition);
  for (int i = 1; i <= partners.GetCount(); ++i) {
    const Row partner = partners.GetItem(i);
    const std::string name = partner.Get("MC") + "(往来单位)";
    // Partners arrive ticked, unlike the people of an order, because the operator has already
    // picked them.
    AddIfLong(out, partner.Get("GDDH"), name, true);
    AddIfLong(out, partner.Get("YDDH"), name, true);
  }
  return out;
}

StoredSms SmsSendController::ReadStored(std::string_view record_id) {
  StoredSms stored;
  const std::string id = IdNumber(record_id);
  // An unusable ID returns with found still false, the same result as a record that no longer
  // exists.
  if (id.empty()) return stored;
  const RowSet rows = GetTableGateway().ListSmsMessages(" where ID = '" + id + "'");
  for (int i = 1; i <= rows.GetCount(); ++i) {
    const Row row = rows.GetItem(i);
    stored.found = true;
    stored.numbers.push_back(row.Get("HM"));
    stored.content = row.Get("NR");
    if (row.Get("SF") == "1") stored.received = true;
  }
  return stored;
}

std::string SmsSendController::Send(const std::vector<SmsRecipient>& recipients, std::string_view content,
                                    std::string_view order_id) {
  // The blank-free copy serves only to test for emptiness; the content is sent with its spaces as
  // typed.
  std::string bare;
  for (char c : content)
    if (c != ' ') bare += c;
  if (Trim(bare).empty()) return std::string(kNoSmsContentText);
  std::string phones;
  std::string names;
  // A flag decides on the comma instead of the length of the lists. If the first ticked name is
  // empty, the second still gets its separator, and numbers and names keep the same positions.
  bool any = false;
  for (const SmsRecipient& recipient : recipients) {
    if (!recipient.ticked) continue;
    // Only ticked entries are checked, and the first bad one ends the call before any request goes
    // out, naming the entry to correct.
    if (HoldsComma(recipient.number) || HoldsComma(recipient.name))
      return std::string(kCommaInRecipientText) + recipient.number + " " + recipient.name;
    phones += (any ? "," : "") + recipient.number;
    // An ampersand separates the request's fields, so one inside a name would cut the field short;
    // the full-width form reads the same and does not split. The content and the staff name are
    // treated likewise.
    names += (any ? "," : "") + WithFullWidthAmpersands(recipient.name);
    any = true;
  }
  if (!any) return std::string(kNoSmsNumberText);
  const SystemSettings& settings = session_.settings();
  const std::string fields =
      "comid=" + settings.GetSmsCompanyId() + "&phone=" + phones +
      "&msg=" + WithFullWidthAmpersands(content) + "&smsname=" + names +
      "&smsuid=" + settings.GetCloudAccount() + "&smspass=" + settings.GetCloudPassword() +
      "&depname=" + WithFullWidthAmpersands(session_.staff_name) + "&invoiceid=" + IdNumber(order_id) +
      "&ip=" + FirstLocalAddress() + "&depid=" + IdNumber(session_.staff_id) +
      // Queued once: the sender finishes a send whose reply the link lost with the same key.
      "&savekey=" + NewSaveKey();
  (void)session_.data_service().CallService("sendsms", fields);
  // The call's own result is dropped and success is judged by the last error, so no other service
  // call may come between the two.
  const std::string error = session_.data_service().GetLastError();
  return error.empty() ? std::string(kSmsQueuedText) : error;
}

std::optional<SmsBalanceView> SmsSendController::AskBalance() {
  const SystemSettings& settings = session_.settings();
  // No value means that the balance was not asked for, which differs from a failed reply: that
  // gives a view with sending turned off.
  if (settings.GetCloudAccount().empty() || settings.GetCloudPassword().empty()) return std::nullopt;
  const std::string reply = session_.data_service().PostServiceRequest(
      "smsye", "comid=" + settings.GetSmsCompanyId() + "&smsuid=" + settings.GetCloudAccount() +
                   "&smspass=" + settings.GetCloudPassword());
  // The recharge address is read from the ini file on every call, so an edit counts at the next
  // balance query.
  const std::string recharge = IniFile(session_.connection_ini_path().string()).Read("sms", "recharge");
  return ReadSmsBalance(reply, recharge);
}

}  // namespace vz
