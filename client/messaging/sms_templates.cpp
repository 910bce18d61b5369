/*
 * Lists, saves and deletes SMS templates through the table gateway, and turns a chosen template
 * into message text. To apply one, the store reads its text, selects the order joined with its
 * staff, and hands both to the placeholder filler, which calls back into the database when a token
 * names its column by number. The tokens the filler parses have the shape that the insertable
 * fields produce, so a change to either side must be matched on the other. Failures are mostly
 * read from the session's last error straight after the call concerned, and an empty message means
 * success until the very end of a save.
 */
#include "client/messaging/sms_templates.h"

#include <QString>

#include <cmath>

#include "client/data/data_client.h"
#include "client/data/data_service.h"
#include "client/documents/layout_text.h"
#include "client/documents/table_gateway.h"
#include "client/shell/desk_session.h"
#include "common/ini_file.h"
#include "common/json_object.h"
#include "common/row.h"
#include "common/text.h"

namespace vz {

namespace {

constexpr std::string_view kTemplateGroup = "3060";

const OrderField kStaffFields[] = {
    {"员工电话", "ygsj.dh"},
    {"员工手机", "ygsj.sj"},
    {"员工姓名", "ygsj.MC"},
};

std::string Upper(std::string_view text) {
  return QString::fromUtf8(text.data(), qsizetype(text.size())).toUpper().toStdString();
}

// Replaces the first two occurrences of the token, the second looked for after the first value.
void ReplaceTwice(std::string& text, const std::string& token, const std::string& value) {
  // Moving past the inserted value keeps the second search from matching inside it, should the
  // value itself contain the token.
  std::size_t from = 0;
  for (int i = 0; i < 2; ++i) {
    const std::size_t at = text.find(token, from);
    if (at == std::string::npos) return;
    text.replace(at, token.size(), value);
    from = at + value.size();
  }
}

// Both texts land between single quotes, so they must be escaped here: the quote in O'Neil would
// otherwise end the literal early.
std::string Assignments(std::string_view name, std::string_view text) {
  return "BZ='" + EscapeSqlText(text) + "',MC='" + EscapeSqlText(name) + "'";
}

}  // namespace

std::vector<OrderField> OrderFieldsOfLayout(std::string_view layout_text) {
  std::vector<OrderField> fields;
  JsonObject layout;
  if (ParseLayoutText(layout_text, layout)) {
    for (const std::string& name : layout.GetMemberNames("H")) {
      const std::string caption = layout.GetValue(LayoutPath({"H", name, "c"}));
      fields.push_back({caption, name == "DWID" ? "wxsj.KHXM" : "wxsj." + name});
    }
  }
  for (const OrderField& staff : kStaffFields) fields.push_back(staff);
  return fields;
}

std::string PlaceholderOf(const OrderField& field) {
  return "%" + field.caption + "_" + field.expression + "%";
}

std::string FillOrderPlaceholders(
    std::string text, const Row& order,
    const std::function<std::string(const std::string& number)>& column_of_number) {
  // Each pass searches from the start again, because the tokens filled before are gone from the
  // text. The bound also ends the loop when filled-in values keep bringing in new tokens.
  for (int pass = 0; pass < kPlaceholderPasses; ++pass) {
    const std::size_t left = text.find('%');
    if (left == std::string::npos) break;
    const std::size_t right = text.find('%', left + 1);
    if (right == std::string::npos) break;
    const std::string token = text.substr(left, right - left + 1);
    const std::size_t underscore = token.find('_');
    // For "%客户姓名_wxsj.KHXM%" the tail is "wxsj.KHXM%", and dropping the closing % leaves
    // "wxsj.KHXM". The tail always ends in that %, so there is a character to drop.
    std::string tail = underscore == std::string::npos ? token : token.substr(underscore + 1);
    tail.pop_back();
    std::string column;
    const double number = LeadingNumber(tail);
    if (number >= 1 - kNumberTolerance) {
      column = column_of_number(FormatNumber(std::trunc(number)));
    } else if (const std::size_t dot = tail.find('.'); dot == std::string::npos) {
      // Going on would be useless: the next pass would find this same token first. It stays in the
      // text with everything after it.
      break;
    } else {
      // The table name is dropped and the column upper-cased, so "ygsj.dh" reads the row's "DH".
      column = Upper(tail.substr(dot + 1));
    }
    // A number without a column gives an empty name, and its token is then removed rather than
    // left in the message.
    ReplaceTwice(text, token, column.empty() ? std::string() : order.Get(column));
  }
  return text;
}

std::vector<SmsTemplate> SmsTemplateStore::Load() {
  std::vector<SmsTemplate> templates;
  const RowSet rows = GetTableGateway().ListDictionaryEntries(" where LBBM='" + std::string(kTemplateGroup) +
                                                              "' order by ID");
  // Row sets count from 1, so the last row is at GetCount() itself.
  for (int i = 1; i <= rows.GetCount(); ++i) {
    const Row row = rows.GetItem(i);
    templates.push_back({row.GetID(), row.Get("MC"), row.Get("BZ")});
  }
  return templates;
}

std::vector<OrderField> SmsTemplateStore::LoadOrderFields() {
  return OrderFieldsOfLayout(session_.layouts().GetLayoutText("wxsj"));
}

std::string SmsTemplateStore::TextToApply(long long template_id, std::string_view order_id) {
  DataService& data = session_.data_service();
  std::string condition = "ID ='" + std::to_string(template_id) + "'";
  const std::string text = data.LookupValue("jcxx", "BZ", condition);
  // The order ID reaches the query only as the number parsed here, not as the text passed in.
  const double order = LeadingNumber(order_id);
  if (order <= kNumberTolerance) return text;
  // wxsj's ID last, so that an order without a technician is found too (the staff table's ID of the
  // join is empty then).
  const Row row = data.SelectRow(
      "SELECT *, wxsj.ID as ID FROM ((wxsj left JOIN wxyg ON wxsj.id = wxyg.djid) left JOIN ygsj ON "
      "wxyg.ygid = ygsj.id) WHERE wxsj.id= '" +
          FormatNumber(order) + "'",
      0);
  if (row.GetID() <= 0) return text;
  return FillOrderPlaceholders(text, row, [&data](const std::string& number) {
    std::string where = "ID ='" + number + "'";
    return data.LookupValue("zdylm", "LM", where);
  });
}

TemplateSave SmsTemplateStore::Save(long long id, std::string_view name, std::string_view text,
                                    const SmsTemplate& shown) {
  TemplateSave result;
  if (name.empty() || text.empty()) {
    result.message = kTemplateIncompleteText;
    return result;
  }
  TableGateway& gateway = GetTableGateway();
  if (id != 0) {
    Row entry;
    entry.SetID(id);
    entry.Set("MC", name);
    entry.Set("BZ", text);
    // The copy carries the same ID and differs at most in name and text, so the gateway can tell
    // which of the two the operator changed.
    Row as_shown = entry;
    as_shown.Set("MC", shown.name);
    as_shown.Set("BZ", shown.text);
    result.message = gateway.UpdateChangedRow(GatewayTable::kJcxx, entry, as_shown);
    result.id = id;
    if (result.message.empty()) {
      // Read back because the column left unwritten may hold another desk's newer value. An error
      // in this read also makes the save count as failed.
      const Row stored = gateway.GetDictionaryEntryById(std::to_string(id));
      result.message = session_.data_client().GetLastError();
      result.stored = {id, stored.Get("MC"), stored.Get("BZ")};
    }
  } else {
    const std::string answer = gateway.InsertDictionaryEntryFromText(Assignments(name, text) + ",LBBM='" +
                                                                     std::string(kTemplateGroup) + "';");
    // The insert's answer serves two purposes: it is the message when the client reports an error,
    // and otherwise the text the new ID is parsed from.
    result.message = session_.data_client().GetLastError().empty() ? std::string() : answer;
    const double new_id = LeadingNumber(answer);
    result.id = result.message.empty() && new_id > kNumberTolerance ? static_cast<long long>(new_id) : 0;
  }
  // Must be settled before the success text is set, since that text fills the message whose
  // emptiness is tested here.
  result.saved = result.message.empty();
  if (result.saved) result.message = kSmsTemplateSavedText;
  return result;
}

std::string SmsTemplateStore::Delete(long long id) {
  return GetTableGateway().DeleteById(GatewayTable::kJcxx, std::to_string(id));
}

long long SmsTemplateStore::RememberedId() {
  const double id = LeadingNumber(
      IniFile(session_.sys_ini_path().string()).Read(kTemplateIniSection, kTemplateIniKey, "0"));
  return id > kNumberTolerance ? static_cast<long long>(std::llround(id)) : 0;
}

// A failed write is not reported. Storing 0 clears the choice, as it reads back as no template.
void SmsTemplateStore::Remember(long long id) {
  (void)IniFile(session_.sys_ini_path().string())
      .Write(kTemplateIniSection, kTemplateIniKey, std::to_string(id));
}

}  // namespace vz
