// The layout editor's work against the built host and a fresh company database: what it offers for a
// key in each mode, the text it stores (only c, w, t and i of each entry; captions kept as typed), the
// row it updates or inserts, and the emptied text that brings the default back.
#include "client/admin/layout_editor_controller.h"

#include "client/documents/layout_defaults.h"
#include "client/documents/layout_text.h"
#include "client/documents/table_gateway.h"
#include "client/shell/testing/desk_host.h"
#include "common/json_object.h"
#include "server/mysql/mysql_connection.h"

namespace vz {
namespace {

class LayoutEditorControllerTest : public testing_support::DeskHostTest<::testing::Test> {
 protected:
  void SetUp() override {
    if (!SetUpAsAdministrator()) return;
    MysqlConnection db;
    ASSERT_TRUE(host_->Connect(db));
    ASSERT_TRUE(db.Execute("delete from sysinfo where BH in ('toolbar', 'pjsj', 'rp_templet_setting')"));
    layouts_ = std::make_unique<LayoutTexts>(GetTableGateway(), [](const std::string&) {});
    editor_holder_ = std::make_unique<LayoutEditorController>(session_->data_service(), GetTableGateway(), *layouts_);
    editor = editor_holder_.get();
  }

  // BH, MC and SZ of the sysinfo row.
  std::vector<std::string> StoredRow(const std::string& id) {
    MysqlConnection db;
    EXPECT_TRUE(host_->Connect(db));
    const std::optional<MysqlResult> found = db.Query("select BH, MC, SZ from sysinfo where ID=" + id);
    if (!found || found->rows.empty()) return {};
    return {found->rows[0][0].value_or(""), found->rows[0][1].value_or(""), found->rows[0][2].value_or("")};
  }
  std::string SaveAs(LayoutEditorController& editor, const std::vector<LayoutEditorRow>& rows,
                     std::string_view name = {}) {
    std::string text;
    EXPECT_EQ(editor.BuildText(rows, name, text), "");
    std::string id;
    EXPECT_EQ(editor.Save(text, name, id), "");
    return id;
  }

  // Made once the session (and with it the table gateway) exists.
  std::unique_ptr<LayoutTexts> layouts_;
  std::unique_ptr<LayoutEditorController> editor_holder_;
  LayoutEditorController* editor = nullptr;
};

TEST_F(LayoutEditorControllerTest, AnEmptyKeyOrOkLoadsNothing) {
  EXPECT_FALSE(editor->Load("", ""));
  EXPECT_FALSE(editor->Load("ok", ""));
  EXPECT_TRUE(editor->rows().empty());
}

TEST_F(LayoutEditorControllerTest, TheFirstToolbarOffersTheDefaultWithoutHiddenEntriesAndEveryKindLast) {
  ASSERT_TRUE(editor->Load("toolbar", ""));
  JsonObject defaults;
  ASSERT_TRUE(ParseLayoutText(BuiltInLayoutText(BuiltInLayout::kToolbar), defaults));
  const std::size_t default_entries = defaults.GetMemberNames("H").size();
  const std::vector<LayoutEditorRow>& rows = editor->rows();
  ASSERT_EQ(rows.size(), default_entries - 2 + 21);
  EXPECT_EQ(rows[0].key, "c1121");
  EXPECT_EQ(rows[0].number, 1);
  EXPECT_EQ(rows[1].number, 2);
  EXPECT_EQ(rows[2].number, 5);  // c1101 and c1111 are not offered but counted
  EXPECT_EQ(rows[0].reference_caption, "");
  EXPECT_TRUE(rows[0].shown);
  EXPECT_EQ(rows.back().key.substr(0, 4), "c913");
  EXPECT_FALSE(rows.back().shown);
  const LayoutEditorRow& repair = rows[default_entries - 2];
  EXPECT_EQ(repair.key, "c913101");
  EXPECT_EQ(repair.caption, "维修单");
  EXPECT_EQ(editor->loaded_row().GetID(), 0);

  const std::string id = SaveAs(*editor, rows);
  const std::vector<std::string> stored = StoredRow(id);
  ASSERT_EQ(stored.size(), 3u);
  EXPECT_EQ(stored[0], "toolbar");
  EXPECT_TRUE(stored[2].starts_with(R"({"c":"toolbar","n":"","H":{"c1121":{"c":"系统设置","w":10,"i":32},)"))
      << stored[2];
  EXPECT_NE(stored[2].find(R"("c913101":{"c":"维修单","w":0,"i":30})"), std::string::npos);
  EXPECT_EQ(stored[2].find("\"f\""), std::string::npos);
  EXPECT_EQ(stored[2].find("c1101"), std::string::npos);

  ASSERT_TRUE(editor->Load("toolbar", ""));
  EXPECT_EQ(std::to_string(editor->loaded_row().GetID()), id);
  EXPECT_EQ(editor->rows().size(), rows.size());
}

TEST_F(LayoutEditorControllerTest, ABaseDataLayoutDropsItsSpansAndKeepsHiddenWidthsAtZero) {
  ASSERT_TRUE(editor->Load("pjsj", "basis"));
  std::vector<LayoutEditorRow> rows = editor->rows();
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows[0].reference_caption, rows[0].caption);
  EXPECT_NE(TableColumnSetLayout("pjsj").find("\"cc\""), std::string::npos);
  rows[0].shown = false;  // switched off: the width text stays, the stored width is 0
  rows[1].caption = R"(名'称"\x)";
  const std::string id = SaveAs(*editor, rows);
  const std::string text = StoredRow(id)[2];
  EXPECT_EQ(text.find("\"cc\""), std::string::npos) << text;
  ASSERT_TRUE(editor->Load("pjsj", "basis"));
  EXPECT_FALSE(editor->rows()[0].shown);
  EXPECT_EQ(editor->rows()[0].width, "0");
  EXPECT_EQ(editor->rows()[1].caption, R"(名'称"\x)");
}

TEST_F(LayoutEditorControllerTest, ANewTemplateIsNamedAndEditingItLaterWritesOnlyItsText) {
  ASSERT_TRUE(editor->Load("rp_templet_setting", "lpzadd"));
  EXPECT_TRUE(editor->NeedsTemplateName());
  std::vector<LayoutEditorRow> rows = editor->rows();
  ASSERT_GT(rows.size(), 2u);
  const std::string id = SaveAs(*editor, rows, " 模板A ");
  EXPECT_EQ(StoredRow(id)[1], " 模板A ");
  EXPECT_TRUE(StoredRow(id)[2].starts_with(R"({"c":"rp_templet_setting","n":" 模板A ",)"));

  ASSERT_TRUE(editor->Load("rp_templet_setting", id));
  EXPECT_FALSE(editor->NeedsTemplateName());
  rows = editor->rows();
  // A caption reading "insert " makes the host answer an id: the save is still no failure.
  rows[0].caption = "改名 insert 1";
  EXPECT_EQ(SaveAs(*editor, rows), id);
  const std::vector<std::string> stored = StoredRow(id);
  EXPECT_EQ(stored[1], " 模板A ");
  EXPECT_TRUE(stored[2].starts_with(R"({"c":"rp_templet_setting","n":"","H":{)")) << stored[2];
  EXPECT_NE(stored[2].find("改名 insert 1"), std::string::npos);
}

// A layout the window found none of, stored at another desk before this save: refused, and the key
// keeps the one row the other desk stored. Without one, the new layout is the key's one row.
TEST_F(LayoutEditorControllerTest, ANewLayoutIsRefusedWhenAnotherDeskStoredTheKeyMeanwhile) {
  ASSERT_TRUE(editor->Load("pjsj", ""));
  std::string text;
  ASSERT_EQ(editor->BuildText(editor->rows(), {}, text), "");
  MysqlConnection db;
  ASSERT_TRUE(host_->Connect(db));
  ASSERT_TRUE(db.Execute("insert into sysinfo (BH, MC, SZ) values ('pjsj', '', '{\"c\":\"别台\"}')"));
  std::string id;
  EXPECT_EQ(editor->Save(text, {}, id), kLayoutMovedText);
  EXPECT_EQ(id, "");
  const std::optional<MysqlResult> rows = db.Query("select SZ from sysinfo where BH='pjsj'");
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->rows.size(), 1u);
  EXPECT_EQ(rows->rows[0][0].value_or(""), "{\"c\":\"别台\"}");

  ASSERT_TRUE(db.Execute("delete from sysinfo where BH='pjsj'"));
  ASSERT_TRUE(editor->Load("pjsj", ""));
  EXPECT_EQ(editor->Save(text, {}, id), "");
  EXPECT_EQ(StoredRow(id)[0], "pjsj");
  EXPECT_EQ(StoredRow(id)[2], text);
}

TEST_F(LayoutEditorControllerTest, NoRowsAreRefusedAndAClearedTextBringsTheDefaultBack) {
  ASSERT_TRUE(editor->Load("toolbar", ""));
  std::string text;
  EXPECT_EQ(editor->BuildText({}, "", text), kNoColumnsChosenText);
  std::vector<LayoutEditorRow> rows = editor->rows();
  rows.resize(1);
  const std::string id = SaveAs(*editor, rows);
  ASSERT_TRUE(editor->Load("toolbar", ""));
  EXPECT_EQ(editor->rows().size(), 1u);
  EXPECT_EQ(editor->Clear(), "");
  EXPECT_EQ(StoredRow(id)[2], "");
  ASSERT_TRUE(editor->Load("toolbar", ""));
  EXPECT_GT(editor->rows().size(), 20u);
  EXPECT_EQ(std::to_string(editor->loaded_row().GetID()), id);
}

}  // namespace
}  // namespace vz
