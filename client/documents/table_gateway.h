// TableGateway: the desk's one gateway for reading and writing master data, document kinds, settings
// rows and record tables, one table at a time. Every table is served by the same dozen generic
// operations; what differs between tables (name, column list, insert checks and their messages,
// select columns) is a row of data in table_gateway_tables.cpp. The named methods callers use are
// generated from the list below. Writes answer "" on success (text inserts: the new id), else the
// message to show; reads answer an empty Row or RowSet when nothing was found or the request failed.
//
// Values of a Row are escaped once, by the SqlValueBuilder; the gateway's own conditions escape what
// they splice; condition, assignment and select texts that callers compose carry their values escaped
// already (ContainsTextCondition builds the usual typed-text search condition).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "client/data/data_service_controls.h"
#include "client/data/query_runner.h"
#include "client/documents/save_batch.h"
#include "common/row.h"
#include "common/sql_value_builder.h"

namespace vz {

class DataClient;
class SystemSettings;

// The tables the gateway serves.
enum class GatewayTable {
  kPjsj,     // parts and goods
  kPjlbsj,   // part category tree
  kKhsj,     // business partners and customers
  kKhlbsj,   // partner category tree
  kKfsj,     // warehouses
  kYgsj,     // staff
  kDqpp,     // appliance brands
  kDqlb,     // appliance categories
  kDqxh,     // appliance models
  kJcxx,     // data dictionary
  kWxxm,     // installation and repair items
  kKlb,      // document kinds
  kFwxm,     // service items
  kPic,      // picture attachments
  kSysinfo,  // settings and layout rows
  kKjkm,     // chart of accounts
  kMdxx,     // stores
  kZtk,      // work-order statuses
  kDylb,     // print templates
  kHfxx,     // follow-up questions
  kHfmx,     // follow-up answers
  kDxsj,     // SMS messages
  kWxzl,     // repair knowledge base
  kQc,       // opening balances
  kLdrz,     // incoming-call log
  kJggl,     // price records
};

inline constexpr std::string_view kNameRequiredText = "您还没有输入名称，此项是必填项！";
inline constexpr std::string_view kCodeTakenText = "编号重复了，请修改！";
inline constexpr std::string_view kNoSelectionText = "没有选择项！";
// A save of a stored record another desk deleted, or changed in a column this save writes, meanwhile.
inline constexpr std::string_view kRecordDeletedText = "此记录已被删除，不能保存！";
inline constexpr std::string_view kRecordChangedText = "此记录已被其他操作员修改，请重新打开后再保存！";
// The refusal of an editor's save because another desk changed one of the columns it writes: the text
// follows "【table.column】", which a message box shows as the field's caption where the window offers
// captions (ui::NameRefusedField).
inline constexpr std::string_view kColumnChangedText = "已被其他操作员修改，请重新打开后再保存！";
std::string ColumnChangedText(std::string_view table, std::string_view column);
// An opening balance whose item another desk gave an opening, or whose balance it moved, meanwhile.
// An opening refused because the item has lines beyond its opening (a document stored meanwhile):
// "配件【压缩机】已使用，不能做期初！"; the kind is 配件, 帐户 or 往来单位.
std::string OpeningInUseText(std::string_view kind, std::string_view name);
inline constexpr std::string_view kOpeningMovedText = "此期初数据已被其他操作员更改，请重新打开后再保存！";
// The refusals of names from outside that are not the gateway's tables or columns.
inline constexpr std::string_view kUnknownTableText = "无效的表名：";
inline constexpr std::string_view kUnknownColumnText = "无效的字段名：";

// The gateway's name of a table ("pjsj"); empty for a value outside the list.
std::string_view GatewayTableName(GatewayTable table);
// The table of that name (case ignored); false when the gateway does not serve it.
bool FindGatewayTable(std::string_view name, GatewayTable& table);
// True when the table has the code column BH.
bool GatewayTableHasCode(GatewayTable table);

// " where " + column + " like '%" + the typed text + "%'", the text matched literally (its % and _
// too); the column must be a plain name, else the condition selects nothing.
std::string ContainsTextCondition(std::string_view column, std::string_view typed);

// One statement's generic shapes; the named methods below are these on one table.
#define VZ_GATEWAY_METHODS(X)                           \
  X(Insert, InsertPart, kPjsj)                          \
  X(UpdateRow, UpdatePart, kPjsj)                       \
  X(DeleteWhere, DeletePartsWhere, kPjsj)               \
  X(Find, FindPart, kPjsj)                              \
  X(GetById, GetPartById, kPjsj)                        \
  X(List, ListParts, kPjsj)                             \
  X(Insert, InsertPartCategory, kPjlbsj)                \
  X(UpdateText, UpdatePartCategories, kPjlbsj)          \
  X(DeleteWhere, DeletePartCategoriesWhere, kPjlbsj)    \
  X(UpdateRow, UpdatePartner, kKhsj)                    \
  X(UpdateText, UpdatePartners, kKhsj)                  \
  X(Find, FindPartner, kKhsj)                           \
  X(GetById, GetPartnerById, kKhsj)                     \
  X(Search, SearchPartners, kKhsj)                      \
  X(Query, QueryPartners, kKhsj)                        \
  X(FillCombo, FillPartnerCombo, kKhsj)                 \
  X(InsertText, InsertPartnerCategoryFromText, kKhlbsj) \
  X(UpdateText, UpdatePartnerCategories, kKhlbsj)       \
  X(DeleteWhere, DeletePartnerCategoriesWhere, kKhlbsj) \
  X(Insert, InsertWarehouse, kKfsj)                     \
  X(UpdateRow, UpdateWarehouse, kKfsj)                  \
  X(DeleteWhere, DeleteWarehousesWhere, kKfsj)          \
  X(Find, FindWarehouse, kKfsj)                         \
  X(GetById, GetWarehouseById, kKfsj)                   \
  X(List, ListWarehouses, kKfsj)                        \
  X(FillCombo, FillWarehouseCombo, kKfsj)               \
  X(Insert, InsertEmployee, kYgsj)                      \
  X(UpdateRow, UpdateEmployee, kYgsj)                   \
  X(UpdateText, UpdateEmployees, kYgsj)                 \
  X(DeleteWhere, DeleteEmployeesWhere, kYgsj)           \
  X(Find, FindEmployee, kYgsj)                          \
  X(GetById, GetEmployeeById, kYgsj)                    \
  X(List, ListEmployees, kYgsj)                         \
  X(Query, QueryEmployees, kYgsj)                       \
  X(FillCombo, FillEmployeeCombo, kYgsj)                \
  X(Insert, InsertBrand, kDqpp)                         \
  X(UpdateRow, UpdateBrand, kDqpp)                      \
  X(DeleteById, DeleteBrandById, kDqpp)                 \
  X(GetById, GetBrandById, kDqpp)                       \
  X(Find, FindBrand, kDqpp)                             \
  X(List, ListBrands, kDqpp)                            \
  X(AddToCombo, FillBrandCombo, kDqpp)                  \
  X(Insert, InsertApplianceCategory, kDqlb)             \
  X(UpdateRow, UpdateApplianceCategory, kDqlb)          \
  X(DeleteById, DeleteApplianceCategoryById, kDqlb)     \
  X(GetById, GetApplianceCategoryById, kDqlb)           \
  X(Find, FindApplianceCategory, kDqlb)                 \
  X(List, ListApplianceCategories, kDqlb)               \
  X(Insert, InsertApplianceModel, kDqxh)                \
  X(UpdateRow, UpdateApplianceModel, kDqxh)             \
  X(DeleteById, DeleteApplianceModelById, kDqxh)        \
  X(GetById, GetApplianceModelById, kDqxh)              \
  X(Find, FindApplianceModel, kDqxh)                    \
  X(List, ListApplianceModels, kDqxh)                   \
  X(Query, QueryApplianceModels, kDqxh)                 \
  X(Insert, InsertDictionaryEntry, kJcxx)               \
  X(InsertText, InsertDictionaryEntryFromText, kJcxx)   \
  X(UpdateRow, UpdateDictionaryEntry, kJcxx)            \
  X(UpdateText, UpdateDictionaryEntries, kJcxx)         \
  X(DeleteWhere, DeleteDictionaryEntriesWhere, kJcxx)   \
  X(GetById, GetDictionaryEntryById, kJcxx)             \
  X(Find, FindDictionaryEntry, kJcxx)                   \
  X(List, ListDictionaryEntries, kJcxx)                 \
  X(FillCombo, FillDictionaryEntryCombo, kJcxx)         \
  X(Insert, InsertRepairItem, kWxxm)                    \
  X(UpdateRow, UpdateRepairItem, kWxxm)                 \
  X(DeleteById, DeleteRepairItemById, kWxxm)            \
  X(GetById, GetRepairItemById, kWxxm)                  \
  X(Find, FindRepairItem, kWxxm)                        \
  X(List, ListRepairItems, kWxxm)                       \
  X(UpdateText, UpdateDocumentKinds, kKlb)              \
  X(GetById, GetDocumentKindById, kKlb)                 \
  X(Find, FindDocumentKind, kKlb)                       \
  X(List, ListDocumentKinds, kKlb)                      \
  X(Insert, InsertServiceItem, kFwxm)                   \
  X(UpdateRow, UpdateServiceItem, kFwxm)                \
  X(UpdateText, UpdateServiceItems, kFwxm)              \
  X(DeleteById, DeleteServiceItemById, kFwxm)           \
  X(GetById, GetServiceItemById, kFwxm)                 \
  X(Find, FindServiceItem, kFwxm)                       \
  X(List, ListServiceItems, kFwxm)                      \
  X(Query, QueryServiceItems, kFwxm)                    \
  X(List, ListPictures, kPic)                           \
  X(Insert, InsertConfigRow, kSysinfo)                  \
  X(InsertText, InsertConfigRowFromText, kSysinfo)      \
  X(UpdateRow, UpdateConfigRow, kSysinfo)               \
  X(UpdateText, UpdateConfigRows, kSysinfo)             \
  X(DeleteById, DeleteConfigRowById, kSysinfo)          \
  X(DeleteWhere, DeleteConfigRowsWhere, kSysinfo)       \
  X(List, ListConfigRows, kSysinfo)                     \
  X(Find, FindConfigRow, kSysinfo)                      \
  X(UpdateRow, UpdateAccount, kKjkm)                    \
  X(DeleteWhere, DeleteAccountsWhere, kKjkm)            \
  X(Find, FindAccount, kKjkm)                           \
  X(GetById, GetAccountById, kKjkm)                     \
  X(List, ListAccounts, kKjkm)                          \
  X(FillCombo, FillAccountCombo, kKjkm)                 \
  X(Insert, InsertStore, kMdxx)                         \
  X(UpdateRow, UpdateStore, kMdxx)                      \
  X(DeleteWhere, DeleteStoresWhere, kMdxx)              \
  X(Find, FindStore, kMdxx)                             \
  X(GetById, GetStoreById, kMdxx)                       \
  X(List, ListStores, kMdxx)                            \
  X(Insert, InsertOrderStatus, kZtk)                    \
  X(UpdateRow, UpdateOrderStatus, kZtk)                 \
  X(UpdateText, UpdateOrderStatuses, kZtk)              \
  X(Find, FindOrderStatus, kZtk)                        \
  X(GetById, GetOrderStatusById, kZtk)                  \
  X(List, ListOrderStatuses, kZtk)                      \
  X(Insert, InsertPrintTemplate, kDylb)                 \
  X(InsertText, InsertPrintTemplateFromText, kDylb)     \
  X(UpdateRow, UpdatePrintTemplate, kDylb)              \
  X(UpdateText, UpdatePrintTemplates, kDylb)            \
  X(DeleteWhere, DeletePrintTemplatesWhere, kDylb)      \
  X(Find, FindPrintTemplate, kDylb)                     \
  X(GetById, GetPrintTemplateById, kDylb)               \
  X(List, ListPrintTemplates, kDylb)                    \
  X(Insert, InsertFollowUpQuestion, kHfxx)              \
  X(UpdateRow, UpdateFollowUpQuestion, kHfxx)           \
  X(Find, FindFollowUpQuestion, kHfxx)                  \
  X(GetById, GetFollowUpQuestionById, kHfxx)            \
  X(List, ListFollowUpQuestions, kHfxx)                 \
  X(DeleteById, DeleteFollowUpQuestionById, kHfxx)      \
  X(Insert, InsertFollowUpAnswer, kHfmx)                \
  X(UpdateRow, UpdateFollowUpAnswer, kHfmx)             \
  X(Find, FindFollowUpAnswer, kHfmx)                    \
  X(GetById, GetFollowUpAnswerById, kHfmx)              \
  X(List, ListFollowUpAnswers, kHfmx)                   \
  X(Insert, InsertSmsMessage, kDxsj)                    \
  X(UpdateRow, UpdateSmsMessage, kDxsj)                 \
  X(UpdateText, UpdateSmsMessages, kDxsj)               \
  X(DeleteWhere, DeleteSmsMessagesWhere, kDxsj)         \
  X(Find, FindSmsMessage, kDxsj)                        \
  X(GetById, GetSmsMessageById, kDxsj)                  \
  X(List, ListSmsMessages, kDxsj)                       \
  X(Insert, InsertKnowledgeArticle, kWxzl)              \
  X(InsertText, InsertKnowledgeArticleFromText, kWxzl)  \
  X(UpdateRow, UpdateKnowledgeArticle, kWxzl)           \
  X(DeleteWhere, DeleteKnowledgeArticlesWhere, kWxzl)   \
  X(Find, FindKnowledgeArticle, kWxzl)                  \
  X(GetById, GetKnowledgeArticleById, kWxzl)            \
  X(List, ListKnowledgeArticles, kWxzl)                 \
  X(Find, FindOpeningBalance, kQc)                      \
  X(InsertText, InsertCallLogEntryFromText, kLdrz)      \
  X(UpdateText, UpdateCallLogEntries, kLdrz)            \
  X(DeleteWhere, DeleteCallLogEntriesWhere, kLdrz)      \
  X(InsertText, InsertPriceRecordFromText, kJggl)       \
  X(UpdateText, UpdatePriceRecords, kJggl)

class TableGateway {
 public:
  explicit TableGateway(DataClient& client, QueryRunner::MessageShower show_message = {});

  // ---- The generic operations -------------------------------------------------------------------
  // A Row insert: the table's checks in order (required field, unique name, unique code; a check
  // whose query fails answers that error), then the insert. "" on success, the Row's ID then the new
  // id; otherwise the message or the error text, and the Row's ID is 0 when the insert was sent.
  std::string Insert(GatewayTable table, Row& row);
  // "insert into T " + the value clause of an assignment text: the new id as text, or the error.
  std::string InsertText(GatewayTable table, std::string_view assignments);
  // The updates answer "" on success, otherwise the error text.
  // Every listed column of the Row rewritten; the where clause is on the Row's ID as a number.
  std::string UpdateRow(GatewayTable table, const Row& row);
  // An editor's save of a stored record: only the listed columns whose value differs from `shown` (the
  // record as the editor read it) are written, so that what another desk changed meanwhile in any other
  // column stays. "" on success, otherwise the error text (UpdateHeldColumns).
  std::string UpdateChangedRow(GatewayTable table, const Row& row, const Row& shown);
  // The same for a caller's list of columns: those of `columns` whose value differs from `shown` are
  // written, each held at its shown value, and the record's existence is held, all in one batch. A
  // record deleted meanwhile is refused with kRecordDeletedText, a written column another desk changed
  // with kRecordChangedText, and nothing is written then. With nothing changed only the existence is
  // checked, so that a save of a record that is gone never passes for done. A changed column is refused
  // naming it (ColumnChangedText).
  std::string UpdateHeldColumns(GatewayTable table, const Row& row, const Row& shown,
                                const std::vector<std::string>& columns);
  // "update T set " + the caller's assignments and where clause.
  std::string UpdateText(GatewayTable table, std::string_view assignments_and_where);
  // The id is read as the whole number it is; a record already gone is refused with kRecordDeletedText.
  std::string DeleteById(GatewayTable table, std::string_view id);
  // DeleteById that also holds columns of the row at the values the window showed: a row another desk
  // changed in one of them is refused with `moved_message`, and nothing is deleted.
  std::string DeleteShownRow(GatewayTable table, long long id, const std::vector<ShownValue>& shown,
                             std::string_view moved_message);
  // "delete from T where " + the caller's bare condition.
  std::string DeleteWhere(GatewayTable table, std::string_view condition);
  // The first row of the table's select + condition; ID 0 when none.
  Row Find(GatewayTable table, std::string_view condition);
  Row GetById(GatewayTable table, std::string_view id);
  RowSet List(GatewayTable table, std::string_view condition);
  // A list of at most 200 rows.
  RowSet Search(GatewayTable table, std::string_view condition);
  // The caller's whole select (the table only names the method's family).
  RowSet Query(GatewayTable table, std::string_view sql);
  // An empty item (-1), then MC/ID of at most 200 rows; the last row whose ID is `selected_id` is
  // current, otherwise nothing is.
  ComboFill FillCombo(GatewayTable table, std::string_view condition, long long selected_id);
  // An empty item (-1) and MC/ID of at most 200 rows appended to a combo's items, nothing selected.
  void AddToCombo(GatewayTable table, ComboFill& combo, std::string_view condition);

  // ---- The named methods ------------------------------------------------------------------------
#define VZ_GATEWAY_SHAPE_Insert(name, t) \
  std::string name(Row& row) {           \
    return Insert(GatewayTable::t, row); \
  }
#define VZ_GATEWAY_SHAPE_InsertText(name, t)  \
  std::string name(std::string_view text) {   \
    return InsertText(GatewayTable::t, text); \
  }
#define VZ_GATEWAY_SHAPE_UpdateRow(name, t) \
  std::string name(const Row& row) {        \
    return UpdateRow(GatewayTable::t, row); \
  }
#define VZ_GATEWAY_SHAPE_UpdateText(name, t)  \
  std::string name(std::string_view text) {   \
    return UpdateText(GatewayTable::t, text); \
  }
#define VZ_GATEWAY_SHAPE_DeleteById(name, t) \
  std::string name(std::string_view id) {    \
    return DeleteById(GatewayTable::t, id);  \
  }
#define VZ_GATEWAY_SHAPE_DeleteWhere(name, t)       \
  std::string name(std::string_view condition) {    \
    return DeleteWhere(GatewayTable::t, condition); \
  }
#define VZ_GATEWAY_SHAPE_Find(name, t)       \
  Row name(std::string_view condition) {     \
    return Find(GatewayTable::t, condition); \
  }
#define VZ_GATEWAY_SHAPE_GetById(name, t) \
  Row name(std::string_view id) {         \
    return GetById(GatewayTable::t, id);  \
  }
#define VZ_GATEWAY_SHAPE_List(name, t)       \
  RowSet name(std::string_view condition) {  \
    return List(GatewayTable::t, condition); \
  }
#define VZ_GATEWAY_SHAPE_Search(name, t)       \
  RowSet name(std::string_view condition) {    \
    return Search(GatewayTable::t, condition); \
  }
#define VZ_GATEWAY_SHAPE_Query(name, t) \
  RowSet name(std::string_view sql) {   \
    return Query(GatewayTable::t, sql); \
  }
#define VZ_GATEWAY_SHAPE_FillCombo(name, t)                           \
  ComboFill name(std::string_view condition, long long selected_id) { \
    return FillCombo(GatewayTable::t, condition, selected_id);        \
  }
#define VZ_GATEWAY_SHAPE_AddToCombo(name, t)                \
  void name(ComboFill& combo, std::string_view condition) { \
    AddToCombo(GatewayTable::t, combo, condition);          \
  }
#define VZ_GATEWAY_DECLARE(shape, name, t) VZ_GATEWAY_SHAPE_##shape(name, t)
  VZ_GATEWAY_METHODS(VZ_GATEWAY_DECLARE)
#undef VZ_GATEWAY_DECLARE
#undef VZ_GATEWAY_SHAPE_Insert
#undef VZ_GATEWAY_SHAPE_InsertText
#undef VZ_GATEWAY_SHAPE_UpdateRow
#undef VZ_GATEWAY_SHAPE_UpdateText
#undef VZ_GATEWAY_SHAPE_DeleteById
#undef VZ_GATEWAY_SHAPE_DeleteWhere
#undef VZ_GATEWAY_SHAPE_Find
#undef VZ_GATEWAY_SHAPE_GetById
#undef VZ_GATEWAY_SHAPE_List
#undef VZ_GATEWAY_SHAPE_Search
#undef VZ_GATEWAY_SHAPE_Query
#undef VZ_GATEWAY_SHAPE_FillCombo
#undef VZ_GATEWAY_SHAPE_AddToCombo

  // Every appliance category (no row limit), appended after an empty item.
  void FillApplianceCategoryCombo(ComboFill& combo);

  // ---- The operations with logic of their own ---------------------------------------------------
  // The partner, then the partner counter of the document kinds, as one save batch.
  std::string InsertPartner(Row& row);
  // The MC of the first row whose ID is the id; "" when none. Sends nothing.
  static std::string LookupNameInRows(const RowSet& rows, long long id);
  // The cash (1001...) and bank (1002...) accounts in use, by code, at most `page_size` rows
  // (200 for 0).
  RowSet ListCashAndBankAccounts(int page_size);
  // The company settings the login hands to the whole client; the caller owns them. A failed read
  // leaves every setting at its initial value.
  std::unique_ptr<SystemSettings> LoadSettings();
  // The settings text for SZ of sysinfo row 1.
  std::string BuildSettingsJson(SystemSettings& settings);
  // An account placed in the chart: parent, direction and order worked out, then the insert and its
  // node code as one save batch. "" on success (ID, XMBH, FXMBH, FX and PX then set).
  std::string InsertAccount(Row& row);
  // The opening balance of a part in a warehouse, an account or a partner (the first of PJID, ZHID,
  // DWID above 0), replacing an earlier one of the same, with its stock or posting lines as one save
  // batch. "" on success; kNoSelectionText when none is given; otherwise the error text. `shown` is the
  // item's opening as the editor read it (ID 0 when it had none): another desk's opening of the same
  // item since, or a balance or stock row its save moved meanwhile, refuses with kOpeningMovedText.
  // `shown_lines` are the item's opening lines as the editor read them (ReadOpeningLines): the lines
  // the save replaces are those, so another desk's line added, changed or removed since refuses too.
  // None: the lines as stored when the save starts.
  std::string SaveOpeningBalance(Row& row, const Row& shown, const RowSet* shown_lines = nullptr);
  // The opening lines of the item (the first of PJID with KFID, ZHID, DWID above 0) with their ID and
  // figure; "" or the error text (kNoSelectionText for no item).
  std::string ReadOpeningLines(const Row& item, RowSet& lines);

  // The members the other services of this folder build on.
  QueryRunner& runner() {
    return runner_;
  }
  DataClient& client() {
    return client_;
  }
  const SqlValueBuilder& value_builder() const {
    return value_builder_;
  }
  void ShowMessage(const std::string& text) const;

 private:
  std::string ExecuteWrite(const std::string& statement);
  // An update's answer as the caller reads it: "" when the host took it, otherwise the error text.
  std::string UpdateAnswer(const std::string& answer);
  // The table's column-and-value clause of a Row (an insert clause for ID 0 or less).
  std::string Clause(GatewayTable table, const Row& row) const;
  // The first failed insert check's message (or the error of its query); "" when all pass.
  std::string RunInsertChecks(GatewayTable table, const Row& row);
  std::string InsertStatement(GatewayTable table, const Row& row) const;
  // The row's ID becomes the new id when the answer of an insert holds one; else the error text.
  std::string TakeInsertAnswer(const std::string& answer, Row& row);
  static void AppendComboRows(const RowSet& rows, ComboFill& combo);

  DataClient& client_;
  QueryRunner::MessageShower show_message_;
  SqlValueBuilder value_builder_;
  QueryRunner runner_;
};

// The program's one gateway (g_tableGateway): made at start-up with the program's DataClient and the
// message box, replaced by a later call.
void SetUpTableGateway(DataClient& client, QueryRunner::MessageShower show_message);
// The gateway SetUpTableGateway made; it must have been called.
TableGateway& GetTableGateway();

}  // namespace vz
