// The partner editor offscreen against the built host and a fresh company database: the categories
// it opens with and writes, the flags of each mode, its refusals, 保存新增, the balance kept by an
// update, the saved partner written back into the lists, a typed customer of a goods document
// corrected in the editor, and the codes of new partners.
#include "client/stock/partner_edit_window.h"

#include <QCheckBox>
#include <QPushButton>

#include <set>

#include "client/data/data_client.h"
#include "client/data/testing/cutting_proxy.h"
#include "client/documents/layout_defaults.h"
#include "client/documents/table_gateway.h"
#include "client/forms/field_panel.h"
#include "client/shell/desk_session.h"
#include "client/shell/module_registry.h"
#include "client/shell/partner_edit_params.h"
#include "client/shell/saved_record_param.h"
#include "client/shell/testing/field_typing.h"
#include "client/stock/goods_document_controller.h"
#include "client/stock/goods_document_window.h"
#include "client/stock/manufacturer_list_window.h"
#include "client/stock/partner_list_window.h"
#include "client/stock/partner_windows_test_fixture.h"
#include "common/json_object.h"
#include "common/testing/refused_numbers.h"
#include "common/text.h"
#include "platform/ui/grid.h"

namespace vz {
namespace {

using ui::kAnswerOk;
using Values = std::set<long long>;

const QString kEditor = QString::fromUtf8(kPartnerEditCaption.data());

class PartnerEditWindowTest : public testing_support::PartnerWindowsTest {
 protected:
  static void SetUpTestSuite() {
    PartnerWindowsTest::SetUpTestSuite();
    const char* const statements[] = {
        "insert into khlbsj (ID, MC, XMBH, FXMBH, PX) values (3, '三类', 3, '-1', 1), (5, '五类', 5, '-1', "
        "2), "
        "(12, '商户', 12, '-1', 3)",
        "insert into khsj (ID, BH, MC, LBBM, LBMC, KFBZ, CJBZ, XS, XT, ZMP, YE, DJ) values "
        "(8101, 'E01', '两类客户', '00000012#000000-6#', '商户#维修自分类#', '真', '假', '假', '假', '', 0, "
        "''), "
        "(8102, 'E02', '有余额客户', '00000012#', '商户#', '真', '假', '假', '假', '', 0, ''), "
        "(8103, 'E03', '列表客户', '00000012#', '商户#', '真', '假', '假', '假', '', 0, ''), "
        "(8104, 'E04', '邻行客户', '00000012#', '商户#', '真', '假', '假', '假', '', 0, ''), "
        "(8105, 'E05', '临时客户', '00000003#', '三类#', '真', '假', '假', '假', '', 0, '临时')",
        // A customer without an address cannot be stored under this name.
        "create trigger khsj_needs_address before insert on khsj for each row begin "
        "if NEW.MC = '缺地址客户' and NEW.LXDZ = '' then "
        "signal sqlstate '45000' set message_text = 'address required'; end if; end",
        "insert into kfsj (ID, BH, MC, SX1, SX2) values (7601, 'K61', '主仓', '0', '0')",
        "insert into ygsj (ID, BH, MC) values (7602, 'Y61', '采购员')",
        "insert into pjsj (ID, BH, MC, JHJ, XSJ) values (7603, 'P61', '电容', '3', '5')",
    };
    SeedCompanyDatabase({std::begin(statements), std::end(statements)});
  }

  // Opens the editor as the other windows do and runs the script on it.
  void Edit(const std::string& id, bool manufacturer, std::function<void(PartnerEditWindow&)> script) {
    dialogs.ModalWindow(kEditor,
                        [script](ui::Window& window) { script(static_cast<PartnerEditWindow&>(window)); });
    SetWindowParam(kPartnerEditIdParam, id);
    SetWindowParam(kPartnerEditManufacturerParam, manufacturer ? "1" : "0");
    SetWindowParam(kPartnerEditCategoryParam, "-1");
    ASSERT_TRUE(OpenMenuWindow(kPartnerEditorItem));
  }

  static Values Checked(PartnerEditWindow& editor) {
    Values values;
    for (int i = 0; i < editor.Tree().ItemCount(); ++i)
      if (editor.Tree().IsChecked(i)) values.insert(editor.Tree().Value(i).toLongLong());
    return values;
  }
  static void Check(PartnerEditWindow& editor, long long value, bool on) {
    for (int i = 0; i < editor.Tree().ItemCount(); ++i)
      if (editor.Tree().Value(i).toLongLong() == value) editor.Tree().SetChecked(i, on);
  }
  static void SetField(PartnerEditWindow& editor, std::string_view key, std::string_view value) {
    const int index = editor.Panel().FindField(key);
    ASSERT_GT(index, 0) << key;
    editor.Panel().SetFieldValue(index, value);
  }
  static std::string Field(PartnerEditWindow& editor, std::string_view key) {
    return editor.Panel().GetFieldValue(editor.Panel().FindField(key));
  }
  static void Press(ui::Window& window, const char* button) {
    window.Find<QPushButton>(QString::fromUtf8(button))->click();
  }
  static QCheckBox& Box(ui::Window& window, const char* name) {
    return *window.Find<QCheckBox>(QString::fromUtf8(name));
  }
  Row Partner(const std::string& condition) {
    return session_->data_service().SelectRow("select * from khsj where " + condition);
  }
};

TEST_F(PartnerEditWindowTest, ANewPartnerStartsInTheListsCategoryOrInAllCategories) {
  PartnerListWindow* list = Open<PartnerListWindow>();
  Select(*list, 12);
  dialogs.ModalWindow(kEditor, [](ui::Window& window) {
    EXPECT_EQ(Checked(static_cast<PartnerEditWindow&>(window)), (Values{12}));
    window.Close();
  });
  list->HandleToolbar(1);

  auto* makers = Open<ManufacturerListWindow>();
  dialogs.ModalWindow(kEditor, [](ui::Window& window) {
    auto& editor = static_cast<PartnerEditWindow&>(window);
    EXPECT_EQ(Checked(editor), (Values{-1}));
    EXPECT_EQ(Box(editor, "选择框厂家").text(), QStringLiteral("客户标志"));
    window.Close();
  });
  makers->HandleToolbar(1);
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(PartnerEditWindowTest, APartnerOpensWithItsCategoriesAndSavesTheTickedOnesLastFirst) {
  Edit("8101", false, [](PartnerEditWindow& editor) {
    EXPECT_EQ(Checked(editor), (Values{12, -6}));
    Check(editor, -6, false);
    Check(editor, -1, true);
    Press(editor, "单位保存按钮");
  });
  const Row saved = Partner("ID=8101");
  EXPECT_EQ(saved.Get("LBBM"), "00000012#000000-1#");
  EXPECT_EQ(saved.Get("LBMC"), "商户#所有分类#");
  EXPECT_EQ(WindowParam(kPartnerEditSavedParam), "1");
}

TEST_F(PartnerEditWindowTest, EachModeSetsItsOwnFlagAndTheBoxTheOther) {
  const struct {
    bool manufacturer;
    bool box;
    const char* name;
    const char* cjbz;
    const char* kfbz;
  } cases[] = {
      {true, true, "厂家甲", "真", "真"},
      {true, false, "厂家乙", "真", "假"},
      {false, true, "客户甲", "真", "真"},
      {false, false, "客户乙", "假", "真"},
  };
  for (const auto& c : cases) {
    Edit("", c.manufacturer, [&c](PartnerEditWindow& editor) {
      SetField(editor, "MC", c.name);
      Box(editor, "选择框厂家").setChecked(c.box);
      Press(editor, "单位保存按钮");
    });
    const Row saved = Partner("MC='" + std::string(c.name) + "'");
    EXPECT_EQ(saved.Get("CJBZ"), c.cjbz) << c.name;
    EXPECT_EQ(saved.Get("KFBZ"), c.kfbz) << c.name;
  }
}

TEST_F(PartnerEditWindowTest, SavesAreRefusedWithoutCategoryForATakenCodeAndForASecondTemporaryPartner) {
  Edit("", false, [this](PartnerEditWindow& editor) {
    SetField(editor, "MC", "被拒客户");
    Check(editor, -1, false);
    dialogs.Message(kAnswerOk, QString::fromUtf8(kPartnerCategoryRequiredText.data()));
    Press(editor, "单位保存按钮");
    Check(editor, -1, true);
    SetField(editor, "BH", "E01");
    dialogs.Message(kAnswerOk, QStringLiteral("往来单位编号重复了，请修改！"));
    Press(editor, "单位保存按钮");
    SetField(editor, "BH", "E99");
    SetField(editor, "DJ", "临时");
    dialogs.Message(kAnswerOk, QString::fromUtf8(kTemporaryPartnerExistsText.data()));
    Press(editor, "单位保存按钮");
    EXPECT_FALSE(editor.IsFinished());
    editor.Close();
  });
  EXPECT_EQ(Partner("MC='被拒客户'").GetID(), 0);
  // The temporary partner itself saves.
  Edit("8105", false, [](PartnerEditWindow& editor) { Press(editor, "单位保存按钮"); });
  const Row kept = Partner("ID=8105");
  EXPECT_EQ(kept.Get("DJ"), "临时");
  EXPECT_EQ(kept.Get("KFBZ"), "真");
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(PartnerEditWindowTest, SaveAndNewOffersABlankPartnerWithANewCodeInTheSameCategories) {
  Edit("", false, [](PartnerEditWindow& editor) {
    Check(editor, -1, false);
    Check(editor, 3, true);
    Check(editor, 5, true);
    SetField(editor, "MC", "连续客户一");
    const std::string first_code = Field(editor, "BH");
    Press(editor, "单位保存新增按钮");
    EXPECT_FALSE(editor.IsFinished());
    EXPECT_EQ(Field(editor, "MC"), "");
    EXPECT_NE(Field(editor, "BH"), first_code);
    const Values checked = Checked(editor);
    EXPECT_TRUE(checked.count(3) && checked.count(5));
    editor.Close();
  });
  EXPECT_EQ(Partner("MC='连续客户一'").Get("LBBM"), "00000005#00000003#");
}

// A date field a company gave the partner record takes typed dates by the panels' rule: one it cannot
// read is refused at save, naming the field, and nothing of the partner is stored; read, it saves.
TEST_F(PartnerEditWindowTest, ADateTypedThatCannotBeReadIsRefusedAndNothingIsStored) {
  JsonObject layout;
  ASSERT_TRUE(layout.Parse(TableColumnSetLayout("khsj")));
  layout.SetJson("H.JDRQ", "{c:\"建档日期\",w:120,t:6}");
  MysqlConnection db;
  ASSERT_TRUE(host_->Connect(db));
  ASSERT_TRUE(db.Execute("insert into sysinfo (BH, MC, SZ) values ('khsj', '', '" + EscapeSqlText(layout.ToJson()) +
                         "')"))
      << db.error();
  Edit("8104", false, [this](PartnerEditWindow& editor) {
    SetField(editor, "MC", "日期客户");
    const int date = editor.Panel().FindField("JDRQ");
    ASSERT_GT(date, 0);
    testing_support::TypeIntoDateField(editor.Panel(), date, "20261340");
    dialogs.Message(kAnswerOk, QStringLiteral("【建档日期】 信息日期格式错误！"));
    Press(editor, "单位保存按钮");
    EXPECT_EQ(Partner("ID=8104").Get("MC"), "邻行客户");
    ASSERT_FALSE(editor.IsFinished());
    testing_support::TypeIntoDateField(editor.Panel(), date, "20261220");
    Press(editor, "单位保存按钮");
    EXPECT_TRUE(editor.IsFinished());
  });
  ASSERT_TRUE(db.Execute("delete from sysinfo where BH = 'khsj'"));
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(Partner("ID=8104").Get("MC"), "日期客户");
  ASSERT_TRUE(db.Execute("update khsj set MC = '邻行客户' where ID = 8104"));
}

TEST_F(PartnerEditWindowTest, ABalancePostedWhileTheEditorIsOpenSurvivesItsSave) {
  Edit("8102", false, [](PartnerEditWindow& editor) {
    MysqlConnection db;
    ASSERT_TRUE(host_->Connect(db));
    ASSERT_TRUE(db.Execute("update khsj set YE = 500 where ID = 8102"));
    // A contact reading "insert " makes the host answer an id: the save is still no failure.
    SetField(editor, "LXR", "新联系人 insert 1");
    Press(editor, "单位保存按钮");
    EXPECT_TRUE(editor.IsFinished());
  });
  EXPECT_EQ(dialogs.Pending(), 0);
  const Row saved = Partner("ID=8102");
  EXPECT_EQ(LeadingNumber(saved.Get("YE")), 500);
  EXPECT_EQ(saved.Get("LXR"), "新联系人 insert 1");
}

// The contact (a column of 50 characters) typed and then pasted one character longer: the field keeps
// what the column holds, and the save stores it as the field shows it, with no refusal.
TEST_F(PartnerEditWindowTest, AFieldTypedOrPastedLongerThanItsColumnKeepsWhatTheColumnHoldsAndIsStored) {
  std::string shown;
  Edit("8104", false, [&shown](PartnerEditWindow& editor) {
    FieldPanel& panel = editor.Panel();
    const int contact = panel.FindField("LXR");
    ASSERT_GT(contact, 0);
    EXPECT_EQ(testing_support::TypeIntoField(panel, contact, QString(51, QChar(0x8054))),
              QString(50, QChar(0x8054)).toStdString());
    shown = testing_support::PasteIntoField(panel, contact, QString(51, QChar(0x7CFB)));
    EXPECT_EQ(shown, QString(50, QChar(0x7CFB)).toStdString());
    Press(editor, "单位保存按钮");
    EXPECT_TRUE(editor.IsFinished());
  });
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(Partner("ID=8104").Get("LXR"), shown);
}

// A refusal of the host naming a column (here a character the company database cannot hold) is shown
// with the caption of its field, nothing is stored, and the typed text stays in the window until the
// operator corrects it.
TEST_F(PartnerEditWindowTest, AHostRefusalNamesTheFieldAndTheTypedTextStaysInTheWindow) {
  const std::string face = QString::fromUcs4(U"\U0001F600").toStdString();
  Edit("8103", false, [this, &face](PartnerEditWindow& editor) {
    SetField(editor, "LXR", "联系人" + face);
    dialogs.Message(kAnswerOk, QStringLiteral("【联系人】有数据库不能保存的字符（如表情符号），不能保存！"));
    Press(editor, "单位保存按钮");
    EXPECT_EQ(dialogs.Pending(), 0);
    ASSERT_FALSE(editor.IsFinished());
    EXPECT_EQ(Field(editor, "LXR"), "联系人" + face);
    EXPECT_EQ(Partner("ID=8103").Get("LXR"), "");
    SetField(editor, "LXR", "联系人丙");
    Press(editor, "单位保存按钮");
    EXPECT_TRUE(editor.IsFinished());
  });
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(Partner("ID=8103").Get("LXR"), "联系人丙");
}

TEST_F(PartnerEditWindowTest, TheSavedPartnerIsWrittenIntoItsOwnRowAndANewOneIntoRowOne) {
  PartnerListWindow* list = Open<PartnerListWindow>();
  Select(*list, 12);
  ui::Grid& grid = list->Grid();
  auto row_of = [&grid](long long id) { return RowOf(grid, id); };
  ASSERT_GT(row_of(8103), 0);
  ASSERT_GT(row_of(8104), 0);
  // The cursor stands on another partner than the one edited elsewhere.
  grid.SetCurrentCell(row_of(8104), 1);
  Edit("8103", false, [](PartnerEditWindow& editor) {
    SetField(editor, "MC", "列表客户改");
    Press(editor, "单位保存按钮");
  });
  EXPECT_EQ(grid.Text(row_of(8103), 2), QStringLiteral("列表客户改"));
  EXPECT_EQ(grid.Text(row_of(8104), 2), QStringLiteral("邻行客户"));

  Edit("", false, [](PartnerEditWindow& editor) {
    Check(editor, -1, false);
    Check(editor, 5, true);
    SetField(editor, "MC", "别类新客户");
    Press(editor, "单位保存按钮");
  });
  EXPECT_EQ(grid.Text(1, 2), QStringLiteral("别类新客户")) << "a new partner shows as row 1";
  EXPECT_EQ(IdAt(grid, 1), Partner("MC='别类新客户'").GetID());
}

TEST_F(PartnerEditWindowTest, ATypedCustomerThatCannotBeStoredIsCorrectedInTheEditorAndTheDocumentSaves) {
  SetWindowParam(kGoodsKindParam, "2");
  SetWindowParam(kGoodsIdParam, "");
  SetWindowParam(kGoodsPrefillParam, "");
  auto* document = Open<GoodsDocumentWindow>();
  ASSERT_FALSE(document->IsFinished());
  FieldPanel& head = document->HeadPanel();
  head.SetFieldRecord(head.FindField("KFID"), "主仓", "7601");
  head.SetFieldRecord(head.FindField("YGID"), "采购员", "7602");
  head.SetFieldValue(head.FindField("DWID"), "缺地址客户");
  ui::Grid& lines = *document->Find<ui::Grid>(QStringLiteral("高级表格配件"));
  auto column = [&lines](const char* caption) {
    for (int c = 0; c < lines.ColumnCount(); ++c)
      if (lines.Text(0, c) == QString::fromUtf8(caption)) return c;
    return -1;
  };
  ASSERT_TRUE(ui::EditCell(lines, 1, column("编号"), QStringLiteral("P61")));
  ASSERT_TRUE(ui::EditCell(lines, 1, column("数量"), QStringLiteral("2")));
  ASSERT_TRUE(ui::EditCell(lines, 1, column("单价"), QStringLiteral("3")));

  dialogs.Message(kAnswerOk);  // why the customer could not be stored
  dialogs.ModalWindow(kEditor, [](ui::Window& window) {
    auto& editor = static_cast<PartnerEditWindow&>(window);
    EXPECT_EQ(Field(editor, "MC"), "缺地址客户");
    SetField(editor, "LXDZ", "东路1号");
    Press(editor, "单位保存按钮");
  });
  EXPECT_EQ(document->SaveDocument(), "");
  EXPECT_EQ(dialogs.Pending(), 0);
  const long long customer = Partner("MC='缺地址客户'").GetID();
  ASSERT_GT(customer, 0);
  EXPECT_EQ(Partner("MC='缺地址客户'").Get("LXDZ"), "东路1号");
  EXPECT_EQ(LeadingInteger(session_->data_service()
                               .SelectRow("select DWID from wxsj where ID='" + document->DocumentId() + "'")
                               .Get("DWID")),
            customer);
}

// The link goes after the host stored a new partner and before its reply: the one press of 保存 is
// finished by the desk's sender (linked and logged in again, the same save with its key), and the editor
// goes on with the stored partner, which the list shows; one partner is stored, its code counted once.
TEST_F(PartnerEditWindowTest, ANewPartnerWhoseReplyWasLostIsStoredOnceAndShownAsStored) {
  testing_support::CuttingProxy proxy(host_->port());
  ASSERT_NE(proxy.port(), 0);
  folder_.NameHost(proxy.port());
  LogInAsAdministrator();
  if (HasFatalFailure()) return;
  PartnerListWindow* list = Open<PartnerListWindow>();
  const std::string counted = Value("select NO from klb where KMC = 'khsj'", "NO");
  std::string code;
  Edit("", false, [&](PartnerEditWindow& editor) {
    SetField(editor, "MC", "断线客户");
    SetField(editor, "LXR", "联系人甲");
    code = Field(editor, "BH");
    proxy.CutReplyTo("sign=begin");
    Press(editor, "单位保存按钮");
    EXPECT_EQ(proxy.cuts(), 1);
    EXPECT_TRUE(editor.IsFinished()) << "the editor did not go on as after a save";
  });
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(Value("select count(*) as n from khsj where MC = '断线客户'", "n"), "1");
  const Row stored = Partner("MC='断线客户'");
  EXPECT_EQ(stored.Get("BH"), code);
  EXPECT_EQ(WindowParam(kSavedRecordIdParam), std::to_string(stored.GetID()));
  EXPECT_EQ(IdAt(list->Grid(), 1), stored.GetID()) << "the list shows the stored partner";
  EXPECT_EQ(LeadingInteger(Value("select NO from klb where KMC = 'khsj'", "NO")),
            LeadingInteger(counted) + 1);

  // The stored partner opened again saves as an update of that record.
  Edit(std::to_string(stored.GetID()), false, [](PartnerEditWindow& editor) {
    SetField(editor, "LXR", "联系人乙");
    Press(editor, "单位保存按钮");
  });
  EXPECT_EQ(Value("select count(*) as n from khsj where MC = '断线客户'", "n"), "1");
  EXPECT_EQ(Partner("MC='断线客户'").Get("LXR"), "联系人乙");
}

// The codes of new partners, from an empty table on.
class PartnerCodeTest : public testing_support::DeskHostTest<::testing::Test> {
 protected:
  void SetUp() override { SetUpAsAdministrator(); }
};

TEST_F(PartnerCodeTest, NewPartnersContinueTheLastCodeAtItsWidthAndCountInTheKinds) {
  PartnerEditController editor(session_->data_service(), GetTableGateway(), session_->store_id);
  auto counter = [this] {
    return LeadingInteger(
        session_->data_service().SelectRow("select NO from klb where KMC='khsj'").Get("NO"));
  };
  const long long counted = counter();
  EXPECT_EQ(editor.OpeningRecord("", Row()).GetBH(), "DW-0001");
  const struct {
    const char* last;
    const char* next;
  } cases[] = {{"DW-0099", "DW-0100"}, {"DW-9999", "DW-10000"}};
  for (const auto& c : cases) {
    Row partner = editor.OpeningRecord("", Row());
    partner.SetBH(c.last);
    partner.Set("MC", std::string("客户") + c.last);
    ASSERT_EQ(editor.Save(partner, "", Row()), "");
    EXPECT_EQ(editor.OpeningRecord("", Row()).GetBH(), c.next);
  }
  EXPECT_EQ(counter(), counted + 2) << "each insert counts once";
}

// An amount field a company gave the partner record is read as a whole number text: one typed that is
// no number is refused naming the field and nothing of the partner is stored; read, it saves.
TEST_F(PartnerEditWindowTest, AnAmountTypedThatIsNoNumberIsRefusedAndNothingIsStored) {
  JsonObject layout;
  ASSERT_TRUE(layout.Parse(TableColumnSetLayout("khsj")));
  layout.SetJson("H.CSJE", "{c:\"初始金额\",w:120}");
  MysqlConnection db;
  ASSERT_TRUE(host_->Connect(db));
  ASSERT_TRUE(db.Execute("insert into sysinfo (BH, MC, SZ) values ('khsj', '', '" + EscapeSqlText(layout.ToJson()) +
                         "')"))
      << db.error();
  Edit("8104", false, [this](PartnerEditWindow& editor) {
    SetField(editor, "MC", "金额客户");
    for (const char* typed : testing_support::kRefusedNumberTexts) {
      SetField(editor, "CSJE", typed);
      dialogs.Message(kAnswerOk, QStringLiteral("初始金额要为数字！"));
      Press(editor, "单位保存按钮");
      EXPECT_EQ(dialogs.Pending(), 0) << typed;
      EXPECT_EQ(Partner("ID=8104").Get("MC"), "邻行客户") << typed;
      ASSERT_FALSE(editor.IsFinished()) << typed;
    }
    SetField(editor, "CSJE", "-20.5");
    Press(editor, "单位保存按钮");
    EXPECT_TRUE(editor.IsFinished());
  });
  ASSERT_TRUE(db.Execute("delete from sysinfo where BH = 'khsj'"));
  EXPECT_EQ(dialogs.Pending(), 0);
  const Row stored = Partner("ID=8104");
  EXPECT_EQ(stored.Get("MC") + "/" + stored.Get("CSJE"), "金额客户/-20.5");
  ASSERT_TRUE(db.Execute("update khsj set MC = '邻行客户', CSJE = NULL where ID = 8104"));
}

}  // namespace
}  // namespace vz
