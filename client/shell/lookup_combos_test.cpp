// Field lookups and record combo boxes on the offscreen platform against the built host and a fresh
// company database with master data: the drop-down list of a table filtered by the typed text, fixed
// options, the calendar and its key handling, the picker's answer written into the field, record
// combos selected or loaded by ID, and dictionary entries added from the combo's add entry.
#include "client/shell/lookup_combos.h"

#include <QComboBox>
#include <QLineEdit>

#include "client/data/testing/company_host.h"
#include "client/documents/table_gateway.h"
#include "client/forms/drop_down_hand_over.h"
#include "client/forms/field_layout.h"
#include "client/forms/field_panel.h"
#include "platform/ui/canvas.h"
#include "platform/ui/testing/window_test_fixture.h"
#include "platform/ui/window.h"

namespace vz {
namespace {

// The Qt key of a typed ASCII character: a letter's capital, else the character's own code.
int VirtualKeyOf(QChar c) {
  // Qt numbers its letter keys by the capital, so 'x' (120) becomes 88, Qt::Key_X, while '2' stays
  // 50.
  return c.isLetter() ? c.toUpper().unicode() : c.unicode();
}

// The link, the services and the master data are shared by the whole suite, so a row one test
// stores stays for the next. The window, the edit box and the panel belong to a single test.
class LookupCombosTest : public testing_support::CompanyLinkTest<TableGateway, ui::WindowTest> {
 protected:
  static void SetUpTestSuite() {
    // Without a link nothing more is created and data_ stays null, which the delete in
    // TearDownTestSuite accepts.
    if (!OpenLink("lookups")) return;
    data_ = new DataService(*client_);
    login_ =
        data_->LogIn("", testing_support::kAdminCode, testing_support::kAdminPassword, host_->database());
    // An error text reported by the gateway fails the running test but does not stop it.
    service_ = new TableGateway(*client_, [](const std::string& text) { ADD_FAILURE() << text; });
    MysqlConnection db;
    if (!host_->Connect(db)) return;
    // The name 张_x holds an underscore, which LIKE reads as any one character. A filter that did
    // not escape it would match all three brands, and the list for "_" would show that.
    for (const char* sql :
         {"insert into dqpp (BH, MC) values ('01', '张牌'), ('02', '李牌'), ('03', '张_x')",
          "insert into ygsj (BH, MC, YWY, XS, MM) values ('101', '王工', '真', '假', '1')",
          "insert into ygsj (BH, MC, YWY, XS, MM) values ('102', '停用', '真', '真', '1')"}) {
      EXPECT_TRUE(db.Execute(sql)) << sql << ": " << db.error();
    }
  }
  static void TearDownTestSuite() {
    // Deleted before the base class tears down the link, because the service was built on that
    // client.
    delete data_;
    data_ = nullptr;
    CompanyLinkTest::TearDownTestSuite();
  }

  void SetUp() override {
    CompanyLinkTest::SetUp();
    // A fatal failure inside the base SetUp only returns from that function, so it has to be asked
    // for here before the window is built.
    if (HasFatalFailure()) return;
    window_ = new ui::Window;
    window_->resize(640, 300);
    canvas_ = window_->Add<ui::Canvas>(QStringLiteral("画板1"), QRect(0, 0, 600, 200));
    edit_ = window_->Add<QLineEdit>(QStringLiteral("编辑框1"), QRect(0, 0, 10, 10));
    window_->Show();
    panel_.Attach(canvas_, edit_);
    // The first hook counts openings, which lets a test tell a list that dropped down from a
    // lookup that ended earlier.
    SetDropDownPopupHooks({[this] { ++opened_; }, [] {}, [] { return false; }});
  }
  void TearDown() override {
    // The hooks hold a pointer to this fixture, so they are cleared before the object goes away.
    SetDropDownPopupHooks({});
    window_->Destroy();
  }

  // A panel of one field of that key and type, made active as a click on its cell does.
  void OneField(const char* key, const char* type) {
    // Tests call this helper several times. The index 1 used below counts on the panel holding no
    // field from an earlier call.
    panel_.Attach(canvas_, edit_);
    panel_.AddField("字段", key, 200);
    panel_.SetFieldInputType(1, type);
    panel_.Layout();
    const std::optional<forms::CellRect> cell = forms::ParseCellRect(panel_.GetFieldRect(1));
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_TRUE(cell);
    // The point lies five pixels inside the cell's corner. The hit makes the field active, and
    // without an active field OpenFieldLookup returns at once and lists nothing.
    ASSERT_EQ(panel_.HitTest(cell->left + 5, cell->top + 5), 1);
  }
  // The texts of the options handed to the drop-down when it opened last.
  static std::vector<std::string> Offered() {
    std::vector<std::string> texts;
    for (const FieldOption& option : PopupHandOver().options) texts.push_back(option.text);
    return texts;
  }
  static TableGateway& gateway() { return *service_; }
  static std::string Value(const std::string& sql, const char* column) {
    return client_->SelectFirst(sql).Get(column);
  }

  static inline DataService* data_ = nullptr;
  ui::Window* window_ = nullptr;
  ui::Canvas* canvas_ = nullptr;
  QLineEdit* edit_ = nullptr;
  FieldPanel panel_;
  int opened_ = 0;
};

TEST_F(LookupCombosTest, TypingIntoABrandFieldListsTheBrandsWhoseNameHoldsTheTextLiterally) {
  OneField("DQPP", "0");
  // Type "0" is not one of the picker types, so key code 0 leads to the drop-down list and its
  // table query.
  EXPECT_EQ(OpenFieldLookup(panel_, "张", 0, edit_, "", *data_), "");
  EXPECT_EQ(opened_, 1);
  EXPECT_EQ(Offered(), (std::vector<std::string>{"", "张牌", "张_x"}));
  // Entry 0 is the empty option with value "0" that the lookup adds first, so the first record
  // stands at 1 and carries its ID as value.
  EXPECT_EQ(PopupHandOver().options[1].value, Value("select ID from dqpp where MC='张牌'", "ID"));

  OneField("DQPP", "0");
  ASSERT_EQ(OpenFieldLookup(panel_, "_", 0, edit_, "", *data_), "");
  EXPECT_EQ(Offered(), (std::vector<std::string>{"", "张_x"})) << "_ matches itself only";
  OneField("DQPP", "0");
  // The list still opens with no match, because only Enter steps on from a text that no entry
  // holds.
  ASSERT_EQ(OpenFieldLookup(panel_, "%'", 0, edit_, "", *data_), "");
  EXPECT_EQ(Offered(), (std::vector<std::string>{""}))
      << "a quote and % typed find nothing and break nothing";
}

TEST_F(LookupCombosTest, FixedAndEmptyListsAndTheStatusListWithoutItsEmptyOption) {
  OneField("YHYJ", "0");
  OpenFieldLookup(panel_, "", 0, edit_, "", *data_);
  EXPECT_EQ(Offered(), (std::vector<std::string>{"", "非常满意", "满意", "不满意", "一般", "差"}));
  OneField("NOSUCH", "0");
  OpenFieldLookup(panel_, "", 0, edit_, "", *data_);
  // A key with neither fixed options nor a table still drops down, showing just the empty row.
  EXPECT_EQ(Offered(), (std::vector<std::string>{""}));
  OneField("HHZT", "0");
  OpenFieldLookup(panel_, "", 0, edit_, "", *data_);
  // Stops the test before front() is called on an empty vector, which would be undefined.
  ASSERT_FALSE(Offered().empty());
  EXPECT_EQ(Offered().front(), "待修");
}

TEST_F(LookupCombosTest, DateFieldsTakeKeysThemselvesAndOpenTheCalendarOnAClick) {
  OneField("RQ", "6");
  edit_->setText(QStringLiteral("2024-03-05"));
  edit_->setCursorPosition(4);
  // Any key code other than 0 and Enter goes to HandleDateEditKey, and the returned text tells the
  // caller so. The caret at 4 stands before the first '-', so the selection lands on 5, the
  // month's first digit.
  EXPECT_EQ(OpenFieldLookup(panel_, "", '7', edit_, "", *data_), "处理时间");
  EXPECT_EQ(edit_->selectionStart(), 5) << "the separator is stepped over";
  EXPECT_EQ(opened_, 0);
  EXPECT_EQ(OpenFieldLookup(panel_, "", 0, edit_, "", *data_), "");
  EXPECT_EQ(opened_, 1);
  EXPECT_EQ(PopupHandOver().input_type, "6");
}

TEST_F(LookupCombosTest, TheDateBoxOverwritesDigitsInPlaceAndRefusesDeletion) {
  QLineEdit box(QStringLiteral("2024-03-05 09:07"));
  struct Case {
    int caret;
    int key;
    int answer;
    int selected_at;  // -1: no selection checked
  };
  // The text has 16 characters. Carets 4, 10 and 13 stand before '-', the space and ':', so the
  // selection moves one further; caret 16 has nothing left to overwrite and the digit is refused.
  const Case cases[] = {
      {0, 8, 0, -1},  {0, 46, 0, -1}, {0, 189, 0, -1},  {3, 37, 1, -1},   {16, '1', 0, -1},
      {0, '1', 1, 0}, {4, '1', 1, 5}, {10, '1', 1, 11}, {13, '1', 1, 14},
  };
  for (const Case& c : cases) {
    box.setCursorPosition(c.caret);
    EXPECT_EQ(HandleDateEditKey(box, c.key), c.answer) << c.caret << "/" << c.key;
    if (c.selected_at >= 0) {
      EXPECT_EQ(box.selectionStart(), c.selected_at) << c.caret;
      EXPECT_EQ(box.selectedText().size(), 1);
    }
  }
  // This selects "24-0" and leaves the caret at 6, so the expected start of 2 cannot come from the
  // caret.
  box.setSelection(2, 4);
  EXPECT_EQ(HandleDateEditKey(box, '9'), 1);
  EXPECT_EQ(box.selectionStart(), 2) << "a wider selection collapses to its start first";
  // The selected character is still the old one: the call marks what the digit will replace and
  // leaves the typing to the edit box.
  EXPECT_EQ(box.selectedText(), QStringLiteral("2"));
}

TEST_F(LookupCombosTest, KeysTypedIntoAPanelsDateFieldOverwriteInPlaceAndNeverDelete) {
  OneField("RQ", "7");
  edit_->setText(QStringLiteral("0000-00-00 00:00"));
  edit_->setCursorPosition(0);
  for (const auto& [key, text] :
       {std::pair{int(Qt::Key_Backspace), QString()}, std::pair{int(Qt::Key_Delete), QString()},
        std::pair{int(Qt::Key_Minus), QStringLiteral("-")}}) {
    ui::PressKey(edit_, key, text);
    EXPECT_EQ(edit_->text(), QStringLiteral("0000-00-00 00:00")) << "key " << key << " is refused";
  }
  // Twelve digits plus the four separators stepped over cover all 16 positions, so the caret ends
  // behind the last one.
  for (const QChar digit : QStringLiteral("202612201030"))
    ui::PressKey(edit_, digit.unicode(), QString(digit));
  EXPECT_EQ(edit_->text(), QStringLiteral("2026-12-20 10:30"));
  ui::PressKey(edit_, '9', QStringLiteral("9"));
  EXPECT_EQ(edit_->text(), QStringLiteral("2026-12-20 10:30")) << "at the end nothing is typed";

  // Typed over the whole text, with its separators or without, a date gives that date; an empty box
  // starts from the empty date.
  const struct {
    // Each case starts with the whole text selected. In "2026-1x2-14" only the eight date digits
    // are overwritten, so the time 10:30 stays from the start text.
    const char* start;
    const char* typed;
    const char* shown;
  } typings[] = {
      {"2026-12-20 10:30", "2026-12-14 16:17", "2026-12-14 16:17"},
      {"2026-12-20 10:30", "2026/12/14 16:17", "2026-12-14 16:17"},
      {"2026-12-20 10:30", "202612141617", "2026-12-14 16:17"},
      {"2026-12-20 10:30", "2026-1x2-14", "2026-12-14 10:30"},  // a letter is refused
      {"", "202612", "2026-12-00 00:00"},
  };
  for (const auto& typing : typings) {
    edit_->setText(QString::fromUtf8(typing.start));
    edit_->selectAll();
    for (const QChar c : QString::fromUtf8(typing.typed)) ui::PressKey(edit_, VirtualKeyOf(c), QString(c));
    EXPECT_EQ(edit_->text().toStdString(), typing.shown) << typing.typed;
  }

  // Outside a date field the keys are the edit box's own.
  OneField("BZ", "");
  edit_->setText(QStringLiteral("ab"));
  ui::PressKey(edit_, Qt::Key_Backspace);
  EXPECT_EQ(edit_->text(), QStringLiteral("a"));
}

TEST_F(LookupCombosTest, TheStaffPickerGetsItsModeAndConditionAndItsAnswerFillsTheField) {
  OneField("YGID", "2");
  std::string mode, condition;
  const std::string worker = Value("select ID from ygsj where BH='101'", "ID");
  FieldLookupWindows windows;
  // Stands in for the modal picker, which would wait for a user. The views are copied into strings
  // because they need not outlive the call.
  windows.picker = [&](std::string_view m, std::string_view c) {
    mode = m;
    condition = c;
    return worker;
  };
  EXPECT_EQ(OpenFieldLookup(panel_, "", 0, edit_, "", *data_, windows), "");
  EXPECT_EQ(mode, "ygsj");
  EXPECT_EQ(condition, " and XS <>'真' and YWY ='真' ");
  // The picker answers with an ID alone; the lookup then reads the record and writes its MC as
  // value and its ID as data.
  EXPECT_EQ(panel_.GetFieldValue(1), "王工");
  EXPECT_EQ(panel_.GetFieldData(1), worker);
  EXPECT_EQ(edit_->text(), QStringLiteral("王工"));
  // The picker branch returns before the drop-down would open.
  EXPECT_EQ(opened_, 0);

  OneField("LXDZ", "3");
  windows.address = [] { return std::string("北京路1号"); };
  OpenFieldLookup(panel_, "", 0, edit_, "", *data_, windows);
  EXPECT_EQ(edit_->text(), QStringLiteral("北京路1号"));
}

TEST_F(LookupCombosTest, RecordCombosSelectByIdOrNameAddMissingItemsAndClearForMissingRecords) {
  const QString brand = QStringLiteral("李牌");
  const long long id = std::stoll(Value("select ID from dqpp where MC='李牌'", "ID"));
  QComboBox combo;
  combo.addItem(QString(), -1);
  // The brand's item carries 999 instead of the record's ID, so selecting by name and selecting by
  // ID must end on different items.
  combo.addItem(brand, 999);
  SelectComboItemByName(*data_, "dqpp", combo, std::to_string(id));
  EXPECT_EQ(combo.currentIndex(), 1) << "found by its name";
  SelectComboItemById(*data_, "dqpp", combo, std::to_string(id));
  ASSERT_EQ(combo.count(), 3) << "no item carries the id: one is added";
  EXPECT_EQ(combo.currentIndex(), 2);
  EXPECT_EQ(combo.currentData().toLongLong(), id);
  // No such record exists, so the selection is cleared and no item is added.
  SelectComboItemById(*data_, "dqpp", combo, "987654");
  EXPECT_EQ(combo.currentIndex(), -1);
  const std::string first = Value("select min(ID) as ID from dqpp", "ID");
  SelectComboItemById(*data_, "dqpp", combo, first + "' or '1'='1");
  EXPECT_EQ(combo.currentData().toLongLong(), std::stoll(first))
      << "an id is read as the number it starts with";

  QComboBox loaded;
  EXPECT_EQ(SelectOrLoadComboItem(loaded, id, "dqpp", gateway()), 0);
  EXPECT_EQ(loaded.currentText(), brand);
  EXPECT_EQ(SelectOrLoadComboItem(loaded, id, "dqpp", gateway()), 0) << "found, not added twice";
  // The items are searched before the table name is looked at, so a table that cannot be loaded
  // still gives the item already there.
  EXPECT_EQ(SelectOrLoadComboItem(loaded, id, "pjsj", gateway()), 0);
  EXPECT_EQ(SelectOrLoadComboItem(loaded, 0, "dqpp", gateway()), -1);
  // A failed load adds nothing and, unlike SelectComboItemById, leaves the current selection as it
  // was.
  EXPECT_EQ(SelectOrLoadComboItem(loaded, 987654, "dqpp", gateway()), -1);
  EXPECT_EQ(loaded.count(), 1);
}

TEST_F(LookupCombosTest, TheAddEntryStoresANewDictionaryEntryAndAnEmptyNameIsRefused) {
  QComboBox combo;
  combo.addItem(QStringLiteral("老客户"), 5);
  AppendComboAddEntries(combo);
  ASSERT_EQ(combo.count(), 3);
  EXPECT_EQ(combo.itemText(1), QStringLiteral("--------"));
  EXPECT_EQ(combo.itemData(2).toLongLong(), -2);

  combo.setCurrentIndex(0);
  // Item data 5 is neither -1 nor -2, so the call answers 0 and opens no box.
  EXPECT_EQ(HandleComboAddEntry("2010", combo, "客户类型", gateway()), 0);
  combo.setCurrentIndex(1);
  EXPECT_EQ(HandleComboAddEntry("2010", combo, "客户类型", gateway()), -1);
  EXPECT_EQ(combo.currentIndex(), -1);

  combo.setCurrentIndex(2);
  // The answers are set before the call, since the boxes open while it runs: an empty input first,
  // then the message it causes.
  dialogs.Input(QString(), QStringLiteral("请输入...")).Message(ui::kAnswerOk, QStringLiteral("保存失败！"));
  EXPECT_EQ(HandleComboAddEntry("2010", combo, "客户类型", gateway()), -1);
  // The previous call cleared the selection, so the add entry has to be chosen again.
  combo.setCurrentIndex(2);
  dialogs.Input(std::nullopt);
  EXPECT_EQ(HandleComboAddEntry("2010", combo, "客户类型", gateway()), -1);
  EXPECT_EQ(combo.count(), 3);

  combo.setCurrentIndex(2);
  dialogs.Input(QStringLiteral("大客户'_%"));
  const long long id = HandleComboAddEntry("2010", combo, "客户类型", gateway());
  ASSERT_GT(id, 0);
  // The new item goes in at the top, which keeps the separator and the add entry at the end.
  EXPECT_EQ(combo.itemText(0), QStringLiteral("大客户'_%"));
  EXPECT_EQ(combo.currentIndex(), 0);
  // Read back from the database, the quote, underscore and percent sign must have been stored as
  // typed.
  EXPECT_EQ(Value("select MC, LBBM from jcxx where ID=" + std::to_string(id), "MC"), "大客户'_%");
  EXPECT_EQ(Value("select MC, LBBM from jcxx where ID=" + std::to_string(id), "LBBM"), "2010");
  // The empty name showed an input and a message, the cancelled and the accepted name one input
  // each, which makes four.
  EXPECT_EQ(dialogs.ShownBoxes().size(), 4u);
  EXPECT_EQ(dialogs.ShownBoxes()[0].title, QStringLiteral("增加:客户类型"));
}

}  // namespace
}  // namespace vz
