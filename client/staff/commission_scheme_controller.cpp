/*
 * Loads, saves and deletes commission schemes and supplies the token tree and help text of the
 * scheme window. Writes go through DocumentService as a SaveBatch that carries its checks along
 * with the statement, so a scheme changed, deleted or given to a staff member since the window
 * read it refuses the write; a new scheme is inserted after a check that its name is free. The
 * save and delete calls answer with a text to show, where an empty one means success. Nothing is
 * kept between calls.
 */
#include "client/staff/commission_scheme_controller.h"

#include "client/data/data_client.h"
#include "client/documents/document_service.h"
#include "client/documents/posting_rows.h"
#include "client/documents/save_batch.h"
#include "client/documents/table_gateway.h"
#include "client/staff/commission_formula.h"
#include "common/text.h"

namespace vz {

namespace {

// Ties an LBBM code to the caption of its tree group; the order of the array is the order in the
// tree. A further code must also be added to the condition in LoadTokenGroups, or its group stays
// empty.
struct DictionaryGroup {
  const char* code;
  const char* caption;
};
constexpr DictionaryGroup kDictionaryGroups[] = {
    {"2020", "单据类型"}, {"2015", "信息来源"}, {"3046", "自定义1"}, {"3047", "自定义2"}};

// Leaves keep the order of the rows, each as name and record ID. Without rows the group is still
// returned, with its caption alone.
TokenGroup GroupOf(std::string caption, const RowSet& rows) {
  TokenGroup group{std::move(caption), {}};
  for (int i = 1; i <= rows.GetCount(); ++i) {
    const Row row = rows.GetItem(i);
    group.leaves.emplace_back(row.Get("MC"), row.Get("ID"));
  }
  return group;
}

// The formula is written with plain angle brackets; CommissionHelpText escapes it when it builds
// the balloon.
struct HelpExample {
  const char* line;
  const char* formula;
};
constexpr HelpExample kHelpExamples[] = {
    {"1、比如：保内，保外单据提成收费金额20%",
     "(<保内>+<过保>)*<人员类别:维修员>*<协作人员:1>*<收费金额>*0.2"},
    {"2、比如：保内，安装单提成收费金额30%", "<保内>*<安装>*<人员类别:维修员>*<协作人员:1>*<收费金额>*0.3"},
    {"3、比如：洗衣机，安装直提15元", "<洗衣机>*<安装>*<人员类别:维修员>*<协作人员:1>*<直提金额>*15"},
};

}  // namespace

std::vector<TokenGroup> LoadTokenGroups(TableGateway& gateway) {
  std::vector<TokenGroup> groups;
  groups.push_back({"保修", {{"保内", ""}, {"过保", ""}, {"待查", ""}, {"合约", ""}}});
  groups.push_back(GroupOf("类别", gateway.ListApplianceCategories("")));
  groups.push_back(GroupOf("品牌", gateway.ListBrands("")));
  const RowSet entries =
      gateway.ListDictionaryEntries(" where LBBM ='2020' or LBBM = '2015' or LBBM = '3046' or LBBM = '3047'");
  // One read serves all these groups: each pass picks the rows of its own code, and a code without
  // entries still gives its empty group, which keeps the order fixed.
  for (const DictionaryGroup& dictionary : kDictionaryGroups) {
    TokenGroup group{dictionary.caption, {}};
    for (int i = 1; i <= entries.GetCount(); ++i) {
      const Row row = entries.GetItem(i);
      if (row.Get("LBBM") == dictionary.code) group.leaves.emplace_back(row.Get("MC"), row.Get("ID"));
    }
    groups.push_back(std::move(group));
  }
  return groups;
}

std::optional<Row> LoadScheme(TableGateway& gateway, long long scheme_id, std::string& error) {
  const Row row = gateway.runner().SelectRow("select * from tcgs where ID='" + std::to_string(scheme_id) +
                                             "' ORDER BY ID");
  // Assigned after each read, so a text left over from an earlier call is gone once a read
  // succeeds.
  error = gateway.client().GetLastError();
  if (!error.empty()) return std::nullopt;
  return row;
}

// An ID above 0 means update, anything else insert. `shown` has to be the row as it was read for
// the same scheme, because it decides both what is written and what the database must still hold.
std::string SaveCommissionScheme(DocumentService& documents, Row& scheme, const Row& shown,
                                 const std::function<std::optional<std::string>()>& ask_name) {
  if (const long long id = LeadingInteger(scheme.Get("ID")); id > 0) {
    // Only what differs from the scheme as it was read is written: a name or a mark another desk
    // stored meanwhile stays, and an unchanged formula does not put back an older one.
    const SqlValueBuilder& builder = documents.value_builder();
    // A column that `scheme` does not hold counts as unchanged, not as blank, so a partly filled
    // Row cannot empty the others.
    std::vector<std::string> changed;
    for (const std::string& column : builder.ClauseColumns(&SqlValueBuilder::BuildTcgsClause))
      if (scheme.HasKey(column) && scheme.Get(column) != shown.Get(column)) changed.push_back(column);
    if (!changed.empty()) {
      // Each written column still holds what was read: another desk's change of the same column, or its
      // deletion of the scheme, refuses the save.
      HeldRow held{.table = "tcgs",
                   .id = id,
                   .moved_message = std::string(kRecordChangedText),
                   .gone_message = std::string(kRecordDeletedText)};
      for (const std::string& column : changed) held.shown.push_back({column, shown.Get(column)});
      // The held row goes into the batch ahead of the update it guards.
      SaveBatch batch;
      batch.AddHeld(held);
      batch.Add("update tcgs set " + builder.BuildClause(scheme, changed) + " where ID = '" +
                std::to_string(id) + "'");
      if (std::string error = documents.SendBatch(batch).error; !error.empty()) return error;
    }
    // Read again even when nothing was written, so that the caller ends up with columns another
    // desk changed meanwhile. If the row is gone by now, `scheme` keeps what it had.
    const Row stored = documents.GetCommissionFormulaById(std::to_string(id));
    if (const std::string error = documents.client().GetLastError(); !error.empty()) return error;
    if (stored.GetID() > 0) scheme = stored;
    return {};
  }
  // A missing `ask_name` counts as a cancelled prompt.
  const std::optional<std::string> name = ask_name ? ask_name() : std::nullopt;
  if (!name) return std::string(kCancelledText);
  const std::string trimmed = Trim(*name);
  if (trimmed.empty()) return std::string(kEmptySchemeNameText);
  const Row taken = documents.GetCommissionFormulaWhere(" where MC ='" + EscapeSqlText(trimmed) + "'");
  if (std::string error = documents.client().GetLastError(); !error.empty()) return error;
  if (taken.GetID() > 0) return "\"" + *name + "\"" + std::string(kSchemeNameTakenText);
  scheme.Set("MC", *name);
  return documents.InsertCommissionFormula(scheme);
}

// An early answer, so that the user is not asked to confirm a delete that cannot happen; one staff
// row is enough to refuse. The binding check is the one in DeleteCommissionScheme.
std::string SchemeDeleteRefusal(TableGateway& gateway, long long scheme_id) {
  const Row user = gateway.runner().SelectRow("select ID from ygsj where TCID ='" +
                                              std::to_string(scheme_id) + "' limit 1");
  return LeadingInteger(user.Get("ID")) > 0 ? std::string(kSchemeInUseText) : std::string();
}

std::string DeleteCommissionScheme(DocumentService& documents, long long scheme_id) {
  // The scheme still there and still given to nobody, as its delete was checked.
  SaveBatch batch;
  batch.AddHeld({.table = "tcgs", .id = scheme_id, .gone_message = std::string(kRecordDeletedText)});
  // Asked once more within the batch, since a staff member may be given the scheme while the
  // confirmation is open.
  batch.AddRefusal("select 1 from ygsj where TCID = '" + std::to_string(scheme_id) + "' for update", true,
                   kSchemeInUseText);
  batch.Add("delete from tcgs where ID= '" + std::to_string(scheme_id) + "'");
  return documents.SendBatch(batch).error;
}

// The escaped formula is used twice, as visible text and as the link's command. Unescaped, "<安装>"
// would read as a tag of the hypertext.
std::string CommissionHelpText() {
  std::string text;
  for (const HelpExample& example : kHelpExamples) {
    const std::string escaped = ReplaceEvery(ReplaceEvery(example.formula, "<", "&lt;"), ">", "&gt;");
    text += "<font style=b>" + std::string(example.line) + "</font></br>  " + escaped +
            " <a event = " + escaped + ">引用</a></br></br>";
  }
  return text + " 如果公式中选择的项目存在为1，不存在为0。";
}

// Undoes the escaping of CommissionHelpText: "&lt;安装&gt;" becomes "<安装>" again.
std::string FormulaOfHelpLink(std::string_view command) {
  return ReplaceEvery(ReplaceEvery(std::string(command), "&lt;", "<"), "&gt;", ">");
}

}  // namespace vz
