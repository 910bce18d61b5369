// The part editor offscreen against the built host and a fresh company database, opened as the goods
// list and the picker open it: where a new part starts filed, its code and counter, the save's checks
// in order, "保存新增", the list's row after a save, and the pictures.
#include "client/stock/part_edit_window.h"

#include <QImage>
#include <QListWidget>
#include <QPointer>
#include <QTabWidget>

#include <fstream>

#include "client/data/data_client.h"
#include "client/data/testing/cutting_proxy.h"
#include "client/forms/field_panel.h"
#include "client/shell/module_registry.h"
#include "client/shell/saved_record_param.h"
#include "client/shell/testing/desk_host.h"
#include "client/shell/testing/field_typing.h"
#include "client/stock/goods_list_window.h"
#include "client/stock/grid_test_helpers.h"
#include "client/stock/stock_windows.h"
#include "common/testing/refused_numbers.h"
#include "common/text.h"
#include "platform/ui/grid.h"
#include "platform/ui/qt_strings.h"
#include "platform/ui/testing/window_test_fixture.h"
#include "platform/ui/tree_view.h"

namespace vz {
namespace {

using ui::kAnswerOk;

// The modal scripts find the editor by this caption.
const QString kPartCaption = QStringLiteral("配件信息编辑");

// Runs the editor modally against the host. A test queues a script with dialogs.ModalWindow first
// and then opens the window; the script plays while the opening call blocks, so the checks after
// that call see the finished save.
class PartEditWindowTest : public testing_support::DeskHostTest<ui::WindowTest> {
 protected:
  // The seed gives the tests their numbers: 501 is out of use but still holds the code OLD-1,
  // while 502 has the highest "PJ" code, the maker number M-1, brand 61 and two categories. Adding
  // a part or raising a code here changes the counts and next codes expected below.
  static void SetUpTestSuite() {
    DeskHostTest::SetUpTestSuite();
    SeedCompanyDatabase({
        "insert into pjlbsj (ID, MC, XMBH, FXMBH, PX) values (301, '空调配件', 301, '-1', 1), "
        "(302, '洗衣机配件', 302, '-1', 2)",
        "insert into dqpp (ID, BH, MC) values (61, 'P61', '格力')",
        "insert into pjsj (ID, BH, MC, PJCB, LBBM, XS, PJFL, PPID) values "
        "(501, 'OLD-1', '旧型号', '', '00000301#', '真', '1', ''), "
        "(502, 'PJ-0007', '压缩机', 'M-1', '00000302#00000301#', '假', '2', '61')",
    });
  }
  void SetUp() override {
    if (!SetUpAsAdministrator()) return;
    RegisterStockWindows();
    // The record outlives each editor, so without this a new part would take over the kind left by
    // the test before.
    PartEditRecord() = Row();
  }
  void TearDown() override {
    // The list is created with a bare new and is destroyed here, before the base class takes down
    // what it works with. The QPointer is null if the window has already gone.
    if (list_ && !list_->IsFinished()) list_->Destroy();
    DeskHostTest::TearDown();
  }

  static PartEditWindow& Editor(ui::Window& window) { return static_cast<PartEditWindow&>(window); }
  // Sets the shown text and not the hidden value, so it doesn't suit the kind, brand or category
  // fields. A missing key fails the test but ends just this helper, not the script calling it.
  static void SetField(ui::Window& window, const char* key, const char* value) {
    FieldPanel& panel = Editor(window).panel();
    const int index = panel.FindField(key);
    ASSERT_GT(index, 0) << key;
    panel.SetFieldValue(index, value);
  }
  static std::string Field(ui::Window& window, const char* key) {
    FieldPanel& panel = Editor(window).panel();
    return panel.GetFieldValue(panel.FindField(key));
  }
  // The values come in tree order, top to bottom, whatever order the part's codes are stored in.
  static std::vector<long long> Ticked(ui::Window& window) {
    std::vector<long long> ticked;
    ui::TreeView& tree = Editor(window).tree();
    for (int i = 0; i < tree.ItemCount(); ++i)
      if (tree.IsChecked(i)) ticked.push_back(tree.Value(i).toLongLong());
    return ticked;
  }
  // Reads one column of the first row from the database, so a check sees what was stored rather
  // than what the window shows.
  std::string Value(const std::string& sql, const char* column) {
    return session_->data_client().SelectFirst(sql).Get(column);
  }
  void OpenList() {
    list_ = new GoodsListWindow();
    list_->Show();
  }
  // Leaves the selection as it was when no item has the value.
  void SelectCategory(long long value) {
    for (int i = 0; i < list_->tree().ItemCount(); ++i)
      if (list_->tree().Value(i).toLongLong() == value) list_->tree().SetCurrent(i);
  }
  // Opens the editor as the picker's "新增" does.
  void OpenFromPicker() {
    // An empty ID asks for a new part. It is set each time because the editor writes its own ID
    // back into this parameter.
    SetWindowParam("g_partEditIdParam", "");
    ASSERT_TRUE(OpenMenuWindow("配件信息编辑"));
  }

  QPointer<GoodsListWindow> list_;
};

// The category selected in the list must be the one tick a new part starts with. The rows cover an
// ordinary category, the root (-1, stored as "000000-1#") and a part whose ticks are all removed,
// which is stored with empty codes rather than falling back to a category.
TEST_F(PartEditWindowTest, NewPartsStartFiledWhereTheyWereOpenedAndShowFirstInTheList) {
  OpenList();
  const struct {
    long long category;
    bool untick_all;
    const char* name;
    const char* saved;
  } cases[] = {
      {301, false, "冷凝器", "00000301#"},
      {-1, false, "遥控器", "000000-1#"},
      {302, true, "螺丝", ""},
  };
  for (const auto& c : cases) {
    SelectCategory(c.category);
    // Queued before AddPart, which opens the editor; by the time AddPart returns the part has been
    // saved.
    dialogs.ModalWindow(kPartCaption, [&c](ui::Window& window) {
      EXPECT_EQ(Ticked(window), std::vector<long long>{c.category}) << c.name;
      if (c.untick_all) {
        ui::TreeView& tree = Editor(window).tree();
        for (int i = 0; i < tree.ItemCount(); ++i) tree.SetChecked(i, false);
      }
      SetField(window, "MC", c.name);
      Editor(window).OnSave();
    });
    list_->AddPart();
    EXPECT_EQ(Value("select LBBM from pjsj where MC='" + std::string(c.name) + "'", "LBBM"), c.saved);
    EXPECT_EQ(list_->grid().Text(1, 3), QString::fromUtf8(c.name)) << "a new part shows as the first row";
    EXPECT_EQ(list_->grid().Text(1, 0), QString()) << "with no running number";
  }
}

// With no parts left there is no code to continue from, so numbering starts at PJ-0001. The
// counter is compared with its own earlier value, since its starting number isn't part of the
// seed.
TEST_F(PartEditWindowTest, TheFirstPartGetsTheFirstCodeAndRaisesTheCounter) {
  SeedCompanyDatabase({"delete from pjsj"});
  const long long before = LeadingInteger(Value("select NO from klb where KMC='pjsj'", "NO"));
  dialogs.ModalWindow(kPartCaption, [](ui::Window& window) {
    EXPECT_EQ(Field(window, "BH"), "PJ-0001");
    SetField(window, "MC", "过滤网");
    Editor(window).OnSave();
  });
  OpenFromPicker();
  EXPECT_EQ(Value("select BH from pjsj where MC='过滤网'", "BH"), "PJ-0001");
  EXPECT_EQ(LeadingInteger(Value("select NO from klb where KMC='pjsj'", "NO")), before + 1);
}

// Each save breaks one rule fewer than the one before, so the message shown tells which check ran
// first. The first has both a repeated maker number and no name, and must complain of the number.
TEST_F(PartEditWindowTest, TheSaveRefusesInOrderAndKeepsTheWindowOpen) {
  // The check for repeated maker numbers is a company setting and has to be turned on for the
  // first refusal.
  SeedCompanyDatabase({"update sysinfo set SZ='真' where BH='9997_70'"});
  dialogs.ModalWindow(kPartCaption, [this](ui::Window& window) {
    SetField(window, "PJCB", "M-1");
    Editor(window).OnSave();  // before the name is even looked at
    SetField(window, "PJCB", "");
    Editor(window).OnSave();
    SetField(window, "MC", "新配件");
    SetField(window, "BH", "OLD-1");  // an out-of-use part's code
    Editor(window).OnSave();
    EXPECT_FALSE(window.IsFinished());
    // Still the two seeded parts: none of the three refused saves stored anything.
    EXPECT_EQ(Value("select count(*) as n from pjsj", "n"), "2");
    SetField(window, "BH", "PJ-0100");
    Editor(window).OnSave();
  });
  // These answers are queued after the script but are used during it, since nothing runs until
  // OpenFromPicker. No pending entries afterwards proves that all three messages appeared, in this
  // order.
  dialogs.Message(kAnswerOk, QStringLiteral("[厂家编号] 发现有重复信息，请检查后修改！"))
      .Message(kAnswerOk, Q(kPartNameRequiredText))
      .Message(kAnswerOk, Q(kPartCodeTakenText));
  OpenFromPicker();
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(Value("select MC from pjsj where BH='PJ-0100'", "MC"), "新配件");
}

// The link goes after the host stored a new part and before its reply: the one 保存 is finished by the
// desk's sender, and the editor goes on with the stored part; one part, its code counted once.
TEST_F(PartEditWindowTest, ANewPartWhoseReplyWasLostIsStoredOnceAndCountedOnce) {
  testing_support::CuttingProxy proxy(host_->port());
  ASSERT_NE(proxy.port(), 0);
  // The desk has to be pointed at the proxy before it logs in, so that the session's requests pass
  // through it.
  folder_.NameHost(proxy.port());
  LogInAsAdministrator();
  // A failed assertion inside the login helper returns from the helper alone, so the test has to
  // stop itself.
  if (HasFatalFailure()) return;
  const long long counted = LeadingInteger(Value("select NO from klb where KMC='pjsj'", "NO"));
  dialogs.ModalWindow(kPartCaption, [&](ui::Window& window) {
    SetField(window, "MC", "断线配件");
    SetField(window, "BH", "PJ-0200");
    // Armed right before the save, so that the requests made while opening the editor get their
    // replies.
    proxy.CutReplyTo("sign=upd");
    Editor(window).OnSave();
    // Without this the test could pass with no reply lost at all.
    EXPECT_EQ(proxy.cuts(), 1);
    EXPECT_TRUE(window.IsFinished()) << "the editor did not go on as after a save";
  });
  OpenFromPicker();
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(Value("select count(*) as n from pjsj where BH='PJ-0200'", "n"), "1");
  // The saved ID must be that of the one stored row, even though the first reply never arrived.
  EXPECT_EQ(WindowParam(kSavedRecordIdParam), Value("select ID from pjsj where BH='PJ-0200'", "ID"));
  EXPECT_EQ(LeadingInteger(Value("select NO from klb where KMC='pjsj'", "NO")), counted + 1);
}

// The counterpart of the refusal test: with the setting left as it is, a second part with the M-1
// of part 502 is stored, giving a count of 2.
TEST_F(PartEditWindowTest, ARepeatedMakerNumberPassesWhileTheCheckIsOff) {
  dialogs.ModalWindow(kPartCaption, [](ui::Window& window) {
    SetField(window, "PJCB", "M-1");
    SetField(window, "MC", "压缩机二");
    Editor(window).OnSave();
  });
  OpenFromPicker();
  EXPECT_EQ(Value("select count(*) as n from pjsj where PJCB='M-1'", "n"), "2");
}

TEST_F(PartEditWindowTest, SaveAndNewKeepsTheKindAndTheCategoriesForTheNextCode) {
  SetWindowParam("g_newPartCategory", "302");
  dialogs.ModalWindow(kPartCaption, [this](ui::Window& window) {
    FieldPanel& panel = Editor(window).panel();
    // The kind is saved from its hidden value, so setting the shown text would not change what is
    // stored.
    panel.SetFieldData(panel.FindField("PJFL"), "3");
    SetField(window, "MC", "扳手");
    // Clicks the real button instead of calling the slot, so the button's connection is covered
    // too.
    ASSERT_TRUE(ui::Click(&window, QStringLiteral("配件保存新增按钮")));
    ASSERT_FALSE(window.IsFinished());
    EXPECT_EQ(Value("select PJFL from pjsj where MC='扳手'", "PJFL"), "3");
    // The highest seeded code is PJ-0007, so this part gets PJ-0008, and once it is stored the
    // same window offers PJ-0009.
    EXPECT_EQ(Value("select BH from pjsj where MC='扳手'", "BH"), "PJ-0008");
    EXPECT_EQ(Field(window, "BH"), "PJ-0009");
    EXPECT_EQ(Field(window, "MC"), "");
    EXPECT_EQ(Field(window, "PJFL"), "工具");
    // The carried-over kind needs both halves: the name for the operator and the "3" that the next
    // save writes.
    EXPECT_EQ(panel.GetFieldData(panel.FindField("PJFL")), "3");
    EXPECT_EQ(Ticked(window), std::vector<long long>{302});
    // Neither kind nor category is set for the second part, so the values checked below can come
    // just from what the window kept.
    SetField(window, "MC", "钳子");
    Editor(window).OnSave();
  });
  OpenFromPicker();
  EXPECT_EQ(Value("select PJFL from pjsj where MC='钳子'", "PJFL"), "3");
  EXPECT_EQ(Value("select LBBM from pjsj where MC='钳子'", "LBBM"), "00000302#");
}

TEST_F(PartEditWindowTest, AnEditedPartShowsItsNamesAndRewritesItsListRow) {
  OpenList();
  SelectCategory(301);
  const int row = testing_support::RowShowing(list_->grid(), 1, "PJ-0007");
  ASSERT_GT(row, 0);
  // EditPart works on the list's selected row, so the row has to be clicked first.
  ASSERT_TRUE(ui::ClickCell(list_->grid(), row, 1));
  EXPECT_EQ(list_->grid().Text(row, 15), QStringLiteral("货品"));
  dialogs.ModalWindow(kPartCaption, [](ui::Window& window) {
    EXPECT_EQ(Field(window, "PPID"), "格力");
    EXPECT_EQ(Field(window, "PJFL"), "货品");
    // Tree order, although the part stores 302 before 301.
    EXPECT_EQ(Ticked(window), (std::vector<long long>{301, 302}));
    SetField(window, "GG", "1.5匹");
    Editor(window).OnSave();
  });
  list_->EditPart();
  EXPECT_EQ(Value("select GG from pjsj where ID='502'", "GG"), "1.5匹");
  // The field shows 格力 but the ID must be what is stored.
  EXPECT_EQ(Value("select PPID from pjsj where ID='502'", "PPID"), "61");
  // Unchanged ticks leave the stored text alone; codes rebuilt in tree order would read
  // "00000301#00000302#".
  EXPECT_EQ(Value("select LBBM from pjsj where ID='502'", "LBBM"), "00000302#00000301#");
  EXPECT_EQ(list_->grid().Text(row, 5), QStringLiteral("1.5匹"));
  // The row is rewritten from the saved record, which holds the kind's code, while a load of the
  // list shows its name, as checked before the edit.
  EXPECT_EQ(list_->grid().Text(row, 15), QStringLiteral("2")) << "the stored code until the next load";
}

// The editor still shows category 301 and price 5 when it saves, but the operator touched neither,
// so the other desk's 302 and 8 must survive. Writing the whole record would put the old values
// back.
TEST_F(PartEditWindowTest, ASaveWritesWhatTheOperatorChangedAndKeepsAnotherDesksChangeToTheRest) {
  SeedCompanyDatabase(
      {"insert into pjsj (ID, BH, MC, LBBM, XS, PJFL, JHJ) values "
       "(503, 'PJ-0030', '电容', '00000301#', '假', '2', 5)"});
  SetWindowParam("g_partEditIdParam", "503");
  dialogs.ModalWindow(kPartCaption, [](ui::Window& window) {
    // While this editor shows the part, the goods list files it elsewhere and another desk sets a price.
    SeedCompanyDatabase({"update pjsj set LBBM='00000302#', JHJ=8 where ID=503"});
    SetField(window, "MC", "电容改");
    // A refused save first: the name typed then is still written by the save that follows.
    SetField(window, "BH", "PJ-0007");
    Editor(window).OnSave();
    // Putting the code back makes it equal to the stored one, so the name is the one difference
    // left to write.
    SetField(window, "BH", "PJ-0030");
    Editor(window).OnSave();
    EXPECT_TRUE(window.IsFinished());
  });
  dialogs.Message(kAnswerOk, Q(kPartCodeTakenText));
  ASSERT_TRUE(OpenMenuWindow("配件信息编辑"));
  EXPECT_EQ(dialogs.Pending(), 0);
  const std::string row = "select * from pjsj where ID=503";
  EXPECT_EQ(Value(row, "MC"), "电容改");
  EXPECT_EQ(Value(row, "LBBM"), "00000302#");
  // Compared as a number, so the check doesn't depend on how many decimals the database returns.
  EXPECT_EQ(LeadingNumber(Value(row, "JHJ")), 8);
  EXPECT_EQ(PartEditRecord().Get("LBBM"), "00000302#") << "the editor's record is the stored one";
  EXPECT_EQ(LeadingNumber(PartEditRecord().Get("JHJ")), 8);
}

TEST_F(PartEditWindowTest, PicturesNeedASavedPartAndAnUploadRefillsTheList) {
  dialogs.ModalWindow(kPartCaption, [this](ui::Window& window) {
    // Switching to page 1 triggers the first filling of the list.
    window.Find<QTabWidget>(QStringLiteral("高级选择夹2"))->setCurrentIndex(1);
    auto* pictures = window.Find<QListWidget>(QStringLiteral("超级列表框图"));
    // A part that isn't stored has no pictures, which leaves the add entry alone in row 0.
    ASSERT_EQ(pictures->count(), 1);
    EXPECT_EQ(pictures->item(0)->text(), QStringLiteral("新增"));
    dialogs.Message(kAnswerOk, QStringLiteral("请先保存数据！"));
    Editor(window).OnPictureClicked(0);
    window.Close();
  });
  OpenFromPicker();

  const std::string file = folder_.File("压缩机.jpg").string();
  QImage image(40, 30, QImage::Format_RGB32);
  image.fill(Qt::blue);
  ASSERT_TRUE(image.save(QString::fromStdString(file), "JPG"));
  dialogs.ModalWindow(kPartCaption, [this, &file](ui::Window& window) {
    window.Find<QTabWidget>(QStringLiteral("高级选择夹2"))->setCurrentIndex(1);
    auto* pictures = window.Find<QListWidget>(QStringLiteral("超级列表框图"));
    dialogs.OpenFile(QString::fromStdString(file));
    // Part 502 has no picture yet, so the add entry is in row 0. After the upload the picture
    // comes first and the add entry moves to row 1, which the later clicks use.
    Editor(window).OnPictureClicked(0);
    EXPECT_EQ(pictures->count(), 2);
    // A picture the host refuses is told with the host's text.
    const std::string blank = folder_.File("  ").string();
    QImage(8, 8, QImage::Format_RGB32).save(QString::fromStdString(blank), "JPG");
    dialogs.OpenFile(QString::fromStdString(blank)).Message(kAnswerOk, QStringLiteral("获取上传的数据失败"));
    Editor(window).OnPictureClicked(1);
    EXPECT_EQ(pictures->count(), 2);
    // An empty file and one that cannot be read have no picture data, and the editor says so.
    const std::string empty = folder_.File("空.jpg").string();
    std::ofstream(empty).close();
    // One file exists with no bytes and the other was never created; both must give the same
    // message and leave the list at two entries.
    for (const std::string& chosen : {empty, folder_.File("不在.jpg").string()}) {
      dialogs.OpenFile(QString::fromStdString(chosen)).Message(kAnswerOk, QStringLiteral("无图片数据"));
      Editor(window).OnPictureClicked(1);
      EXPECT_EQ(pictures->count(), 2) << chosen;
    }
    window.Close();
  });
  SetWindowParam("g_partEditIdParam", "502");
  ASSERT_TRUE(OpenMenuWindow("配件信息编辑"));
  EXPECT_EQ(dialogs.Pending(), 0);
  // One row in all: the refused and the empty uploads left nothing behind.
  EXPECT_EQ(Value("select count(*) as n from pic where TYPE='3' and DJID='502'", "n"), "1");
}

// Prices typed into the part's panel are read as whole number texts: one that is no number is refused
// naming its field and nothing is stored; read, it is stored as typed.
TEST_F(PartEditWindowTest, APriceThatIsNoNumberIsRefusedAndNothingIsStored) {
  // Taken before the editor opens, so each refused save can be checked against it.
  const std::string parts = Value("select count(*) as n from pjsj", "n");
  dialogs.ModalWindow(kPartCaption, [&](ui::Window& window) {
    SetField(window, "MC", "价格件");
    const struct {
      const char* key;
      const char* refusal;
    } fields[] = {{"JHJ", "进货价要为数字！"}, {"XSJ", "销售价要为数字！"}};
    for (const auto& field : fields) {
      for (const char* typed : testing_support::kRefusedNumberTexts) {
        SetField(window, field.key, typed);
        dialogs.Message(kAnswerOk, QString::fromUtf8(field.refusal));
        Editor(window).OnSave();
        EXPECT_EQ(dialogs.Pending(), 0) << field.key << " " << typed;
        // Noted before the count is checked, so a save that wrongly went through is reported by
        // both the count and the assertion below.
        const bool finished = window.IsFinished();
        EXPECT_EQ(Value("select count(*) as n from pjsj", "n"), parts) << field.key << " " << typed;
        // A save that went through closed the window: the script ends before it touches it again.
        ASSERT_FALSE(finished) << field.key << " " << typed;
      }
      // A valid price goes in before the next field's turn; otherwise the refusals would go on
      // naming the first field. After both turns the two prices are 12.5 and the last save
      // succeeds.
      SetField(window, field.key, "12.5");
    }
    Editor(window).OnSave();
    EXPECT_TRUE(window.IsFinished());
  });
  OpenFromPicker();
  EXPECT_EQ(Value("select concat_ws('/', JHJ, XSJ) as v from pjsj where MC='价格件'", "v"), "12.5/12.5");
}

// The part's unit (a column of 50 characters) typed and then pasted one character longer: the field
// keeps what the column holds, and the save stores it as the field shows it, with no refusal.
TEST_F(PartEditWindowTest, AFieldTypedOrPastedLongerThanItsColumnKeepsWhatTheColumnHoldsAndIsStored) {
  // Kept outside the script because the window is closed by the time the stored value is compared
  // with it.
  std::string shown;
  dialogs.ModalWindow(kPartCaption, [&](ui::Window& window) {
    SetField(window, "MC", "长单位件");
    FieldPanel& panel = Editor(window).panel();
    const int unit = panel.FindField("JLDW");
    ASSERT_GT(unit, 0);
    // The character takes three bytes in UTF-8, so 50 of them are 150 bytes: the limit must count
    // characters and not bytes.
    EXPECT_EQ(testing_support::TypeIntoField(panel, unit, QString(51, QChar(0x4E2A))),
              QString(50, QChar(0x4E2A)).toStdString());
    // A different character is pasted, so text left from the typing can't pass for the pasted
    // text.
    shown = testing_support::PasteIntoField(panel, unit, QString(51, QChar(0x53F0)));
    EXPECT_EQ(shown, QString(50, QChar(0x53F0)).toStdString());
    Editor(window).OnSave();
    EXPECT_TRUE(window.IsFinished());
  });
  OpenFromPicker();
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(Value("select JLDW from pjsj where MC='长单位件'", "JLDW"), shown);
}

}  // namespace
}  // namespace vz
