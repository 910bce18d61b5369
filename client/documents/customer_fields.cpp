#include "client/documents/customer_fields.h"

#include <chrono>
#include <cstdio>
#include <vector>

#include "client/data/data_client.h"
#include "client/documents/document_service.h"
#include "client/documents/save_batch.h"
#include "client/documents/stamp_clock.h"
#include "client/documents/text_sizes.h"
#include "common/json_object.h"
#include "common/pinyin_initials.h"
#include "common/text.h"

namespace vz {
namespace {

bool IsLookupKey(std::string_view key) {
  return key == "KFID" || key == "TOKFID" || key == "DWID" || key == "YGID" || key == "YJYGID";
}

// The ID column that an appliance field's data goes to.
std::string_view ApplianceIdColumn(std::string_view key) {
  if (key == "DQPP") return "PPID";
  if (key == "DQLB") return "LBID";
  if (key == "DQXH") return "XHID";
  return {};
}

// A date as the head's RQ holds it: "YYYY-MM-DD" (or with "/"), a time after it allowed; the day must
// exist in its month.
bool ReadsAsDate(std::string_view text) {
  const std::string trimmed = Trim(text);
  int year = 0, month = 0, day = 0;
  char sep1 = 0, sep2 = 0;
  if (std::sscanf(trimmed.c_str(), "%4d%c%2d%c%2d", &year, &sep1, &month, &sep2, &day) != 5) return false;
  if (sep1 != sep2 || (sep1 != '-' && sep1 != '/')) return false;
  const std::chrono::year_month_day date{std::chrono::year(year), std::chrono::month(month),
                                         std::chrono::day(day)};
  return year >= 1 && date.ok();
}

HeadField* FindField(std::vector<HeadField>& fields, std::string_view key) {
  for (HeadField& field : fields)
    if (field.key == key) return &field;
  return nullptr;
}

const HeadField* FindField(const std::vector<HeadField>& fields, std::string_view key) {
  for (const HeadField& field : fields)
    if (field.key == key) return &field;
  return nullptr;
}

// The table of the record a field's ID names; empty for a field bound to no record.
std::string_view RecordTable(std::string_view key) {
  if (key == "KFID" || key == "TOKFID") return "kfsj";
  if (key == "YGID" || key == "YJYGID") return "ygsj";
  if (key == "DWID" || key == "JSDWID") return "khsj";
  if (key == "ZHID") return "kjkm";
  if (key == "DQPP") return "dqpp";
  if (key == "DQLB") return "dqlb";
  if (key == "DQXH") return "dqxh";
  if (key == "PJID") return "pjsj";
  if (key == "FWID") return "fwxm";
  return {};
}

// A field whose text may stand without a record: a partner typed as a new customer, a brand, category
// or model typed as a name of its own.
bool TakesTypedName(std::string_view key) {
  return key == "DWID" || !ApplianceIdColumn(key).empty();
}

// The IDs of the records exactly named by the text, under the field's list condition (at most two: one
// is the record meant, two mean the name is not enough).
std::vector<long long> RecordsNamed(DocumentService& service, const HeadField& field, std::string_view table,
                                    const std::string& text) {
  const std::string named = "MC ='" + EscapeSqlText(text) + "'";
  const std::string condition =
      Trim(field.lookup_condition).empty() ? " where " + named : field.lookup_condition + " and " + named;
  const RowSet found =
      service.Query("select ID from " + std::string(table) + " " + condition + " order by ID limit 0,2");
  std::vector<long long> ids;
  for (int i = 1; i <= found.GetCount(); ++i) ids.push_back(found.GetItem(i).GetID());
  return ids;
}

// The record of each ID-bound field as its shown text names it (see CollectHeaderFields). Answers the
// refusal, or "" with each field's data settled; `earlier_partner` gets the partner whose name was
// typed over, so that the phones its pick filled in do not bring it back.
std::string SettleShownRecordsOf(DocumentService& service, std::vector<HeadField>& fields,
                                 long long& earlier_partner, bool typed_names) {
  for (HeadField& field : fields) {
    const std::string_view table = field.record_table.empty() ? RecordTable(field.key) : field.record_table;
    if (table.empty() || !field.shown) continue;
    const std::string text = Trim(field.value);
    const bool has_record = LeadingInteger(field.data) != 0;
    const bool typed_over = text != Trim(field.picked_text);
    if (has_record && !typed_over) continue;
    // The record a text typed over it was dropped for already (as the field is left).
    const long long dropped = has_record || !typed_over ? 0 : LeadingInteger(field.picked_data);
    if (field.key == "DWID") earlier_partner = has_record ? LeadingInteger(field.data) : dropped;
    // A warehouse typed over and left empty is not left out: the document names where its goods go.
    if (text.empty() && (has_record || dropped != 0) && (field.key == "KFID" || field.key == "TOKFID"))
      field.required = true;
    // Nothing to settle: no record and either no text or a name typed as such, over no pick.
    const bool typed_name = typed_names && TakesTypedName(field.key);
    if (!has_record && (text.empty() || (typed_name && dropped == 0))) continue;
    field.data.clear();
    if (text.empty()) continue;
    const std::vector<long long> ids = RecordsNamed(service, field, table, text);
    if (!service.client().GetLastError().empty()) return service.client().GetLastError();
    if (ids.size() == 1) {
      field.data = std::to_string(ids.front());
      field.picked_data = field.data;
      field.picked_text = field.value;
      if (field.key == "DWID") earlier_partner = 0;
      continue;
    }
    if (ids.size() > 1)
      return "【" + field.caption + "】 “" + text + "” 有多条同名记录，" + std::string(kPickFromListText);
    if (!typed_name)
      return "【" + field.caption + "】 “" + text + "” 没有对应的记录，" + std::string(kPickFromListText);
  }
  return "";
}

void CopyIntoHead(const HeadField& field, Row& head) {
  if (IsLookupKey(field.key)) {
    head.Set(field.key, field.data);
    if (field.key == "DWID") head.Set("KHXM", field.value);
    return;
  }
  head.Set(field.key, field.value);
  if (const std::string_view id_column = ApplianceIdColumn(field.key); !id_column.empty())
    head.Set(id_column, field.data);
}

// Partners whose fixed or mobile phone is exactly one of the typed numbers, but for the one excluded
// (0: none).
std::string PhoneCondition(const std::vector<std::string>& phones, long long excluded) {
  std::string condition;
  for (const std::string& phone : phones) {
    const std::string escaped = EscapeSqlText(phone);
    condition += " or GDDH ='" + escaped + "' or YDDH ='" + escaped + "'";
  }
  condition = " where (" + condition.substr(4) + ")";
  if (excluded != 0) condition += " and ID <>'" + std::to_string(excluded) + "'";
  return condition;
}

void SettleCustomer(HeadField& customer_field, Row& head, long long id) {
  customer_field.data = std::to_string(id);
  head.Set("DWID", customer_field.data);
}

}  // namespace

std::string SettleShownRecords(DocumentService& service, std::vector<HeadField>& fields, bool typed_names) {
  long long earlier_partner = 0;
  return SettleShownRecordsOf(service, fields, earlier_partner, typed_names);
}

namespace {

// The records (ID, BH, MC) of `table` whose column is exactly the text: at most two.
RowSet RecordsWhere(DocumentService& service, std::string_view table, std::string_view column,
                    const std::string& text) {
  return service.Query("select ID,BH,MC from " + std::string(table) + " where " + std::string(column) +
                       " ='" + EscapeSqlText(text) + "' order by ID limit 0,2");
}

std::string LineCellText(int row, const std::string& title, const std::string& text, std::string_view what) {
  return "第" + std::to_string(row) + "行：" + title + " “" + text + "” " + std::string(what) +
         std::string(kPickFromListText);
}

}  // namespace

std::string SettleShownLineRecord(DocumentService& service, std::string_view table, ShownLineRecord& line) {
  const std::string code = line.code_title.empty() ? std::string() : Trim(line.code);
  const std::string name = line.name_title.empty() ? std::string() : Trim(line.name);
  if (code.empty() && name.empty()) {
    line.id.clear();
    return "";
  }
  Row record;
  if (const long long id = LeadingInteger(line.id); id > 0) {
    record =
        service
            .Query("select ID,BH,MC from " + std::string(table) + " where ID ='" + std::to_string(id) + "'")
            .GetItem(1);
    if (!service.client().GetLastError().empty()) return service.client().GetLastError();
  }
  const bool known = record.GetID() > 0;
  const bool code_typed = !code.empty() && (!known || code != Trim(record.Get("BH")));
  const bool name_typed = !name.empty() && (!known || name != Trim(record.Get("MC")));
  if (!code_typed && !name_typed) return "";
  const std::string& title = code_typed ? line.code_title : line.name_title;
  const std::string& text = code_typed ? code : name;
  const RowSet found = RecordsWhere(service, table, code_typed ? "BH" : "MC", text);
  if (!service.client().GetLastError().empty()) return service.client().GetLastError();
  if (found.GetCount() == 0) return LineCellText(line.row, title, text, "没有对应的记录，");
  if (found.GetCount() > 1) return LineCellText(line.row, title, text, "有多条同名记录，");
  const Row taken = found.GetItem(1);
  // The other cell, typed or not, must show the same record: a line showing one record's code and
  // another's name is refused, not stored as the one the typed cell names.
  if (code_typed && !name.empty() && name != Trim(taken.Get("MC")))
    return LineCellText(line.row, line.name_title, name, "与" + line.code_title + "不是同一记录，");
  if (!code_typed && !code.empty() && code != Trim(taken.Get("BH")))
    return LineCellText(line.row, line.code_title, code, "与" + line.name_title + "不是同一记录，");
  line.id = std::to_string(taken.GetID());
  line.code = taken.Get("BH");
  line.name = taken.Get("MC");
  return "";
}

std::string StoreOrSharedCondition(std::string_view column, long long store) {
  const std::string name(column);
  return " and (" + name + "='" + std::to_string(store) + "' or " + name + "='')";
}

Row BuildNewCustomer(const std::vector<HeadField>& fields, CustomerCaller caller, std::string_view store_id) {
  const auto value = [&](std::string_view key) {
    const HeadField* field = FindField(fields, key);
    return field ? field->value : std::string();
  };
  Row customer;
  customer.SetID(0);
  customer.Set("MC", value("DWID"));
  customer.Set("LXR", value("YZBM"));
  customer.Set("GDDH", value("GDDH"));
  customer.Set("YDDH", value("YDDH"));
  customer.Set("LXDZ", value("LXDZ"));
  // A supplier is marked as one (the supplier lists and pickers ask CJBZ), a customer as a customer.
  const bool supplier = caller == CustomerCaller::kPurchase;
  customer.Set("KFBZ", supplier ? "假" : "真");
  customer.Set("CJBZ", supplier ? "真" : "假");
  customer.Set("PYBM", GetPinyinInitials(customer.Get("MC")));
  customer.Set("LBBM", caller == CustomerCaller::kWorkOrder ? "0000000-6" : "0000000-1");
  customer.Set("JDRQ", StampNow());
  customer.Set("XT", "假");
  customer.Set("MDID", store_id);
  return customer;
}

void AddNewCustomer(SaveBatch& batch, DocumentService& service, const Row& customer) {
  Row row = customer;
  row.SetID(0);
  batch.AddRegisteredInsert(kBaseIdPlaceholder,
                            "insert into khsj " + service.value_builder().BuildKhsjClause(row));
  batch.AddMasterNumbering(kBaseIdPlaceholder, "khsj", "DW");
  // The numbering's day is the customer's entry day, from the same reading of the clock.
  const std::string entered = row.Get("JDRQ");
  const std::string day =
      entered.size() >= 10 ? entered.substr(0, 10) : FormatDateText(std::chrono::system_clock::now(), 0);
  batch.Add("update klb set NO=NO+1,RQ='" + EscapeSqlText(day) + "' where KMC='khsj'");
}

std::string InsertNewCustomer(DocumentService& service, Row& customer) {
  if (customer.Get("MC").empty()) return std::string(kNoCustomerNameText);
  customer.SetID(0);
  SaveBatch batch;
  AddNewCustomer(batch, service, customer);
  const SaveBatchResult result = service.SendBatch(batch);
  if (!result.ok()) return result.error;
  const long long id = LeadingInteger(result.GetId(kBaseIdPlaceholder));
  if (id > 0) customer.SetID(id);
  return "";
}

std::string CollectHeaderFields(DocumentService& service, std::vector<HeadField>& fields, Row& head,
                                CustomerCaller caller, const CustomerQuestions& questions,
                                SaveBatch* new_customer) {
  long long earlier_partner = 0;
  if (std::string refused = SettleShownRecordsOf(service, fields, earlier_partner, true); !refused.empty())
    return refused;
  std::string message;
  std::vector<std::string> phones;
  for (const HeadField& field : fields) {
    CopyIntoHead(field, head);
    if (field.required && field.value.empty()) message += "\r\n 【" + field.caption + "】 不能为空，请输入！";
    if (field.key == "RQ" && !ReadsAsDate(field.value))
      message += "\r\n 【" + field.caption + "】 信息日期格式错误！";
    if ((field.key == "GDDH" || field.key == "YDDH") && !Trim(field.value).empty())
      phones.push_back(Trim(field.value));
  }
  if (!message.empty()) return "数据不完整，请填写完整再保存！\r\n\r\n" + message;

  HeadField* customer_field = FindField(fields, "DWID");
  if (!customer_field || !customer_field->shown || LeadingInteger(customer_field->data) != 0) return "";

  // A phone attaches the document to a partner only when it is that partner's number exactly.
  const bool by_phone = !phones.empty();
  const std::string condition = by_phone ? PhoneCondition(phones, earlier_partner)
                                         : " where MC ='" + EscapeSqlText(customer_field->value) + "'";
  const RowSet found = service.Query("select * from khsj " + condition + " order by ID limit 0,200");
  if (!service.client().GetLastError().empty()) return service.client().GetLastError();

  long long chosen = -1;
  if (by_phone && found.GetCount() == 1) {
    chosen = found.GetItem(1).GetID();
  } else if (found.GetCount() > 0) {
    chosen = questions.choose_customer ? questions.choose_customer(found) : 0;
  }
  if (chosen == 0) return std::string(kCustomerChoiceCancelledText);
  if (chosen > 0) {
    SettleCustomer(*customer_field, head, chosen);
    return "";
  }

  Row customer = BuildNewCustomer(fields, caller, service.GetOperator().store_id);
  if (new_customer != nullptr) {
    if (customer.Get("MC").empty()) return std::string(kNoCustomerNameText);
    AddNewCustomer(*new_customer, service, customer);
    head.Set("DWID", std::string(kBaseIdPlaceholder));
    return "";
  }
  if (const std::string error = InsertNewCustomer(service, customer); !error.empty()) {
    const std::string refusal = "您的单位信息保存时有错误：" + error + ",请修改后保存！";
    const long long corrected =
        questions.correct_customer ? questions.correct_customer(customer, refusal) : 0;
    // Without a saved partner the document is not saved either.
    if (corrected <= 0) return refusal;
    customer.SetID(corrected);
  }
  SettleCustomer(*customer_field, head, customer.GetID());
  return "";
}

std::string FillCustomerContactFields(DocumentService& service, std::vector<HeadField>& fields,
                                      std::size_t field_index) {
  if (field_index >= fields.size()) return "";
  const HeadField& picked = fields[field_index];
  const long long id = LeadingInteger(picked.data);
  if (picked.key != "DWID" || picked.data.empty() || id <= 0) return "";
  const Row partner =
      service.Query(" select * from khsj where ID ='" + std::to_string(id) + "' limit 0,1").GetItem(1);
  if (partner.GetID() <= 0) return "";
  static constexpr std::pair<std::string_view, std::string_view> kContactColumns[] = {
      {"GDDH", "GDDH"}, {"YDDH", "YDDH"}, {"YZBM", "LXR"}, {"LXDZ", "LXDZ"}, {"KHLX", "DJ"}};
  // Copied, not typed: cut to what the order's head column holds (a partner's phones hold more).
  for (HeadField& field : fields)
    for (const auto& [key, column] : kContactColumns)
      if (field.key == key) field.value = CutToColumn("wxsj", key, partner.Get(column));
  return Trim(partner.Get("DJ")) == "黑名单" ? std::string(kBlackListText) : std::string();
}

}  // namespace vz
