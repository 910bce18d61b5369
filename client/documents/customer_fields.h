// The customer of a document head: the head's fields copied into its Row and checked, a customer the
// operator only typed settled as a partner (found by phone or name, or created with its code), and
// the contact fields filled from a picked partner.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/row.h"

namespace vz {

class DocumentService;
class SaveBatch;

inline constexpr std::string_view kCustomerChoiceCancelledText = "取消";
inline constexpr std::string_view kNoCustomerNameText = "您还没有输入客户名称，此项是必填项！";
inline constexpr std::string_view kBlackListText = "  您当前选择的客户信息类型为【黑名单】！      ";

// One field of a head panel as the document window holds it: value is the shown text, data the
// hidden ID of a picked record.
struct HeadField {
  std::string key;
  std::string caption;
  std::string value;
  std::string data;
  bool required = false;
  bool shown = true;  // false for a field whose width is below 1
  // The text and ID the field held when its record was last picked or loaded: the ID stands for the
  // text shown only while the text is still this one.
  std::string picked_text;
  std::string picked_data;
  // The condition (" where ...") the field's list offers its records under; empty: every record.
  std::string lookup_condition;
  // The table of the field's records where its key does not name one (a search panel's parts
  // category); empty: the key's own.
  std::string record_table;
};

inline constexpr std::string_view kPickFromListText = "请从列表中选择！";

// Which editor owns the head: each gives a new customer its own default partner category. A purchase
// (or its return) is a goods document whose partner is a supplier: a partner made there is one.
enum class CustomerCaller { kGoodsDocument = 0, kWorkOrder = 1, kPurchase = 2 };

// The window's answers to the two questions a typed customer can raise.
struct CustomerQuestions {
  // Several partners match: the chosen ID, -1 for a new customer, 0 for cancelled.
  std::function<long long(const RowSet& candidates)> choose_customer;
  // A new customer could not be inserted (the message says why): the operator corrects and saves
  // the partner; the ID it was saved under, 0 when the operator gave up.
  std::function<long long(const Row& customer, const std::string& message)> correct_customer;
};

// Copies the fields into the head Row, checks required fields and the date, and settles a typed
// customer. A field bound to a record (warehouse, staff, partner, appliance) keeps its ID only while
// it shows the text that record was picked or loaded with; a text changed since takes the one record
// of exactly that name. Several records of that name refuse the save asking for a pick from the
// list; none leaves a typed partner or appliance name as typed (a partner is then found by phone or
// created, though never the partner picked before through the phones its pick filled in), and
// refuses the save naming a warehouse or staff field.
// "" when the head is complete and its customer settled (the DWID field's data and the Row's DWID
// then hold the partner), "取消" when the operator cancelled the choice, otherwise the message to
// show; a customer that could not be created refuses the save.
// With `new_customer` given, a customer to be created is not stored by a batch of its own: its
// statements go into *new_customer, to lead the document's own batch, and the head's DWID (not the
// field's data) refers to it by kBaseIdPlaceholder, so that a refused document save stores no customer
// either.
[[nodiscard]] std::string CollectHeaderFields(DocumentService& service, std::vector<HeadField>& fields,
                                              Row& head, CustomerCaller caller,
                                              const CustomerQuestions& questions,
                                              SaveBatch* new_customer = nullptr);

// The same check of the fields bound to a record (an account, a settling unit, a part or service item,
// besides those above) for a panel whose save collects no head: "" with each field's data settled, or
// the refusal. Without `typed_names` (a search that filters by the record) a partner's or appliance's
// name naming no record is refused like any other.
[[nodiscard]] std::string SettleShownRecords(DocumentService& service, std::vector<HeadField>& fields,
                                             bool typed_names = true);

// A grid line bound to a record (a staff member, a partner) as it shows it: the hidden ID it holds and
// the code and name cells shown beside it, each with its column's title ("" for a cell the grid does
// not show).
struct ShownLineRecord {
  int row = 0;
  std::string id;
  std::string code;
  std::string name;
  std::string code_title;
  std::string name_title;
};

// The same check for a line: its ID stands while the cells show its record's code and name. A cell
// typed over takes the one record of exactly that code or name in `table` (columns BH and MC), and the
// other cell, unless empty, must show that record too, whichever was typed: a line showing one record's
// code and another's name is refused. Settled, the line holds that record's ID, code and name; emptied,
// it holds none. "" or the refusal naming the line, the cell and the text.
[[nodiscard]] std::string SettleShownLineRecord(DocumentService& service, std::string_view table,
                                                ShownLineRecord& line);

// " and (column='3' or column='')": the records (partners, technicians) a list bound to store 3 shows.
// A record stored with no store is shared by every store, so an operator bound to a store still finds
// those entered before stores were kept and those the administrator entered for everyone.
std::string StoreOrSharedCondition(std::string_view column, long long store);

// The partner Row that a typed customer becomes (ID 0).
Row BuildNewCustomer(const std::vector<HeadField>& fields, CustomerCaller caller, std::string_view store_id);

// Inserts the partner with the code the host gives it, in one batch; the Row's ID becomes the new
// id. "" or the error text.
[[nodiscard]] std::string InsertNewCustomer(DocumentService& service, Row& customer);
// The statements of that insert, the new partner's id registered under kBaseIdPlaceholder.
void AddNewCustomer(SaveBatch& batch, DocumentService& service, const Row& customer);

// After a partner was picked into the DWID field (the given index, or the active one): its contact
// fields are filled from the partner. Returns the balloon text to show ("" when none): a black-listed
// partner is named so, and the save is not refused.
std::string FillCustomerContactFields(DocumentService& service, std::vector<HeadField>& fields,
                                      std::size_t field_index);

}  // namespace vz
