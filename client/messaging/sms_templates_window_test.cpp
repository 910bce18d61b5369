// The SMS window's templates offscreen against the built host and a fresh company database: a template
// applied with and without a work order, the remembered template, and writing, saving and deleting
// templates on the template page.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "client/messaging/sms_send_window.h"
#include "client/messaging/testing/messaging_window_test.h"
#include "common/ini_file.h"
#include "platform/ui/bars.h"
#include "platform/ui/tree_view.h"

namespace vz {
namespace {

using ui::kAnswerNo;
using ui::kAnswerOk;
using ui::kAnswerYes;

class SmsTemplatesWindowTest : public testing_support::MessagingWindowTest {
 protected:
  // Hides the base class's function of the same name, so the base setup has to be called
  // explicitly, and first, because the seeding needs its database.
  static void SetUpTestSuite() {
    MessagingWindowTest::SetUpTestSuite();
    SeedCompanyDatabase({
        "insert into wxsj (ID, KID, BH, KHXM) values (8401, 1, 'TPL8401', '王先生')",
    });
  }

  // A stored template; its ID.
  std::string Stored(const std::string& name, const std::string& text) {
    // Name and text go into the statement unescaped, so callers must pass values without quotes.
    EXPECT_TRUE(RunSql("insert into jcxx (MC, BZ, LBBM) values ('" + name + "', '" + text + "', '3060')"));
    // The highest ID in the group is taken as the row just inserted.
    return Value("select max(ID) as v from jcxx where LBBM='3060'");
  }
  static QString Content(ui::Window& window) { return *ui::TextOf(&window, QStringLiteral("编辑框内容")); }
  static ui::ListView& Templates(ui::Window& window) {
    // The result is dereferenced unchecked, so the window passed in must have this list.
    return *window.Find<ui::ListView>(QStringLiteral("超级列表框2"));
  }
  // The names come in the order the box shows them, which the tests rely on for positions.
  static QStringList Chooser(ui::Window& window) {
    QStringList names;
    auto* box = window.Find<QComboBox>(QStringLiteral("组合框1"));
    for (int i = 0; i < box->count(); ++i) names << box->itemText(i);
    return names;
  }
  std::string Remembered() const {
    // Section and key are spelled out rather than taken from the header's constants, so changing
    // those, which would lose the choices stored on workstations, fails here.
    return IniFile(session_->sys_ini_path().string()).Read("短信模板", "记住", "0");
  }
};

TEST_F(SmsTemplatesWindowTest, AnOrdersValuesFillTheTemplateAndWithoutAnOrderItStaysAsStored) {
  Stored("问候", "尊敬的%客户姓名_wxsj.KHXM%，您好");
  auto* with_order = Open<SmsSendWindow>(QStringLiteral("新增"), "8401");
  // Text already in the box is what tells appending from replacing.
  with_order->Find<QPlainTextEdit>(QStringLiteral("编辑框内容"))->setPlainText(QStringLiteral("前文"));
  ASSERT_TRUE(ui::Choose(with_order, QStringLiteral("组合框1"), QStringLiteral("问候")));
  EXPECT_EQ(Content(*with_order), QStringLiteral("前文尊敬的王先生，您好")) << "appended, not replaced";

  // Opened without an order ID, so there is no row to fill from and the placeholder must survive
  // unchanged.
  auto* without = Open<SmsSendWindow>(QStringLiteral("新增"));
  ASSERT_TRUE(ui::Choose(without, QStringLiteral("组合框1"), QStringLiteral("问候")));
  EXPECT_EQ(Content(*without), QStringLiteral("尊敬的%客户姓名_wxsj.KHXM%，您好"));
}

TEST_F(SmsTemplatesWindowTest, ANumberTokenNamesItsColumnThroughZdylm) {
  // The token's tail "8490" is a number, so this row turns it into column BH, and order 8401 holds
  // "TPL8401" there.
  ASSERT_TRUE(RunSql("insert into zdylm (ID, LM) values (8490, 'BH')"));
  Stored("单号", "单号%单号_8490%");
  auto* window = Open<SmsSendWindow>(QStringLiteral("新增"), "8401");
  ASSERT_TRUE(ui::Choose(window, QStringLiteral("组合框1"), QStringLiteral("单号")));
  EXPECT_EQ(Content(*window), QStringLiteral("单号TPL8401"));
}

TEST_F(SmsTemplatesWindowTest, ARememberedTemplateIsAppliedAtTheNextOpeningUntilItIsDeleted) {
  Stored("记住我", "您好%客户_wxsj.KHXM%");
  auto* first = Open<SmsSendWindow>(QStringLiteral("新增"), "8401");
  ASSERT_TRUE(ui::Choose(first, QStringLiteral("组合框1"), QStringLiteral("记住我")));
  // Ticked after the choice, so that there is a chosen template whose ID can be remembered.
  first->Find<QCheckBox>(QStringLiteral("选择框1"))->click();
  EXPECT_NE(Remembered(), "0");
  // The first window is closed before the next opens, so the text found there can only come from
  // the remembered ID.
  first->Destroy();

  auto* second = Open<SmsSendWindow>(QStringLiteral("新增"), "8401");
  EXPECT_EQ(Content(*second), QStringLiteral("您好王先生"));
  EXPECT_TRUE(second->Find<QCheckBox>(QStringLiteral("选择框1"))->isChecked());
  // The chooser and the list are expected to show the templates in the same order, so an index in
  // one serves as a row in the other.
  Templates(*second).SetCurrent(Chooser(*second).indexOf(QStringLiteral("记住我")));
  // The expected dialog and its answer are set up before the action that raises it.
  dialogs.Message(kAnswerYes, QStringLiteral("确定要删除选择的模板吗？"));
  ASSERT_TRUE(ui::TriggerMenuItem(second, QStringLiteral("右键2"), QStringLiteral("删除")));
  EXPECT_FALSE(Chooser(*second).contains(QStringLiteral("记住我")));
  second->Destroy();

  // Applying an ID whose row is gone gives empty text, so the window must open with an empty box
  // rather than a leftover text.
  auto* third = Open<SmsSendWindow>(QStringLiteral("新增"), "8401");
  EXPECT_EQ(Content(*third), QString()) << "the remembered ID names no template any more";
}

TEST_F(SmsTemplatesWindowTest, ANewTemplateIsAddedOnceThenUpdatedAndDeletedOnlyOnYes) {
  auto* window = Open<SmsSendWindow>(QStringLiteral("新增"));
  // Counts are compared with this starting value, so templates already in the database do not
  // matter.
  const int before = Templates(*window).ItemCount();
  window->Find<ui::ToolBar>(QStringLiteral("工具条_短信快输"))->Press(0);
  // Nothing has been entered yet, so this save must be refused for missing content.
  dialogs.Message(kAnswerOk, QStringLiteral("数据不完整，请输入内容！"));
  ASSERT_TRUE(ui::Click(window, QStringLiteral("超级按钮模板保存")));

  // Quotes, an SQL keyword, a semicolon and an ampersand are what could break or alter the insert
  // statement on its way to the host.
  const QString text = QStringLiteral("It's 'update' time; update jcxx set MC='x' & more");
  ASSERT_TRUE(ui::Type(window, QStringLiteral("编辑框模板名称"), QStringLiteral("O'Neil")));
  window->Find<QPlainTextEdit>(QStringLiteral("编辑框模板"))->setPlainText(text);
  // Choosing a field puts its placeholder into the template, which is why the stored text below
  // ends in "%员工姓名_ygsj.MC%".
  ASSERT_TRUE(ui::Choose(window, QStringLiteral("组合框2"), QStringLiteral("员工姓名")));
  dialogs.Message(kAnswerOk, QStringLiteral("保存成功"));
  ASSERT_TRUE(ui::Click(window, QStringLiteral("超级按钮模板保存")));
  ASSERT_EQ(Templates(*window).ItemCount(), before + 1);
  // Rows count from 0 here, so the old count is the index of the added last row, which must now be
  // the current one.
  EXPECT_EQ(Templates(*window).Current(), before);
  EXPECT_EQ(Chooser(*window).last(), QStringLiteral("O'Neil"));
  // The doubled backslash in C++ sends \' to the database, an escaped quote inside the literal.
  EXPECT_EQ(Value("select BZ as v from jcxx where MC='O\\'Neil'"),
            "It's 'update' time; update jcxx set MC='x' ＆ more%员工姓名_ygsj.MC%")
      << "quotes and words stored as typed, a typed & full-width";

  // No new template is started in between, so this save has to use the ID the first one returned.
  // Without it a second row would be inserted.
  ASSERT_TRUE(ui::Type(window, QStringLiteral("编辑框模板名称"), QStringLiteral("O'Neil 2")));
  dialogs.Message(kAnswerOk, QStringLiteral("保存成功"));
  ASSERT_TRUE(ui::Click(window, QStringLiteral("超级按钮模板保存")));
  EXPECT_EQ(Templates(*window).ItemCount(), before + 1) << "saved again: updated, not added";
  EXPECT_EQ(Chooser(*window).last(), QStringLiteral("O'Neil 2"));
  // The pattern matches the old and the new name alike, so a leftover original would make the
  // count 2.
  EXPECT_EQ(Value("select count(*) as v from jcxx where MC like 'O\\'Neil%'"), "1");

  // Answering no must leave the row in place. The same menu item is then triggered again with yes,
  // which shows that only the answer made the difference.
  dialogs.Message(kAnswerNo, QStringLiteral("确定要删除选择的模板吗？"));
  ASSERT_TRUE(ui::TriggerMenuItem(window, QStringLiteral("右键2"), QStringLiteral("删除")));
  EXPECT_EQ(Templates(*window).ItemCount(), before + 1);
  dialogs.Message(kAnswerYes, QStringLiteral("确定要删除选择的模板吗？"));
  ASSERT_TRUE(ui::TriggerMenuItem(window, QStringLiteral("右键2"), QStringLiteral("删除")));
  EXPECT_EQ(Templates(*window).ItemCount(), before);
  EXPECT_EQ(Value("select count(*) as v from jcxx where MC like 'O\\'Neil%'"), "0");
}

// The template name (jcxx.MC, 200 characters) typed and then pasted one character longer: the box keeps
// what the column holds, and the save stores it as the box shows it, with no refusal.
TEST_F(SmsTemplatesWindowTest, ANameTypedOrPastedLongerThanItsColumnKeepsWhatTheColumnHoldsAndIsStored) {
  auto* window = Open<SmsSendWindow>(QStringLiteral("新增"));
  window->Find<ui::ToolBar>(QStringLiteral("工具条_短信快输"))->Press(0);
  auto* name = window->Find<QLineEdit>(QStringLiteral("编辑框模板名称"));
  ASSERT_NE(name, nullptr);
  // One character over the limit of 200, so the box has to drop exactly the last.
  ASSERT_TRUE(ui::Type(window, QStringLiteral("编辑框模板名称"), QString(201, QChar(0x6A21))));
  EXPECT_EQ(name->text(), QString(200, QChar(0x6A21)));
  name->selectAll();
  // With everything selected, the insert replaces the old name. It uses another character, so the
  // check cannot pass on text left from the typing, and the 201st character is a distinct one that
  // must be missing.
  name->insert(QString(200, QChar(0x677F)) + QStringLiteral("尾"));  // as a paste does
  const QString shown = name->text();
  EXPECT_EQ(shown, QString(200, QChar(0x677F)));
  window->Find<QPlainTextEdit>(QStringLiteral("编辑框模板"))->setPlainText(QStringLiteral("长名模板"));
  dialogs.Message(kAnswerOk, QStringLiteral("保存成功"));
  ASSERT_TRUE(ui::Click(window, QStringLiteral("超级按钮模板保存")));
  // The success message was the only dialog expected, and it must have been used up.
  EXPECT_EQ(dialogs.Pending(), 0);
  // Compares the full 200 characters, so a name cut short by the save would not be found.
  EXPECT_EQ(Value("select count(*) as v from jcxx where LBBM='3060' and MC='" + shown.toStdString() + "'"),
            "1");
}

TEST_F(SmsTemplatesWindowTest, ASavedTemplateKeepsWhatAnotherDeskChangedMeanwhile) {
  const std::string id = Stored("回访提醒", "原来的内容");
  auto* window = Open<SmsSendWindow>(QStringLiteral("新增"));
  ui::ListView& list = Templates(*window);
  int row = -1;
  for (int i = 0; i < list.ItemCount(); ++i)
    if (list.Text(i, 0) == QStringLiteral("回访提醒")) row = i;
  // Stops here when the template is not listed, as row would still be -1 and the selection below
  // would mean nothing.
  ASSERT_GE(row, 0);
  list.SetCurrent(row);
  // Confirms that the page has loaded the original text before the other desk changes it. The save
  // compares against this shown text, so the test depends on that order.
  ASSERT_EQ(window->Find<QPlainTextEdit>(QStringLiteral("编辑框模板"))->toPlainText(),
            QStringLiteral("原来的内容"));

  // Another desk rewrites the text; the operator here renames the template and saves.
  SeedCompanyDatabase({"update jcxx set BZ='别处改的内容' where ID=" + id});
  // Only the name now differs from what was shown. The text box still holds the old text, equal to
  // the shown one, so the update must leave BZ out.
  ASSERT_TRUE(ui::Type(window, QStringLiteral("编辑框模板名称"), QStringLiteral("回访提醒二")));
  dialogs.Message(kAnswerOk, QStringLiteral("保存成功"));
  ASSERT_TRUE(ui::Click(window, QStringLiteral("超级按钮模板保存")));
  EXPECT_EQ(Value("select MC as v from jcxx where ID=" + id), "回访提醒二");
  EXPECT_EQ(Value("select BZ as v from jcxx where ID=" + id), "别处改的内容")
      << "the other desk's text was written over";
  // The row keeps its position, and its second column must take the text read back after the save,
  // not the one in the editor.
  EXPECT_EQ(list.Text(row, 1), QStringLiteral("别处改的内容")) << "the list shows what is stored";
  EXPECT_EQ(window->Find<QPlainTextEdit>(QStringLiteral("编辑框模板"))->toPlainText(),
            QStringLiteral("别处改的内容"));
}

}  // namespace
}  // namespace vz
