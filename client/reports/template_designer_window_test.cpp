// The print template designer offscreen against the built host and a fresh company database: opening,
// the unsaved-changes question, save, rename and delete, the sheet edits, row types and fields, the
// page panel, and a saved template printed by the renderer.
#include "client/reports/template_designer_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "client/reports/document_printing.h"
#include "client/reports/print_fields.h"
#include "client/reports/print_template.h"
#include "client/reports/print_template_store.h"
#include "client/reports/report_windows.h"
#include "client/shell/module_registry.h"
#include "client/shell/testing/desk_window_test.h"
#include "client/shell/testing/save_in_flight.h"
#include "common/hex_literal.h"
#include "common/testing/command_output.h"
#include "common/text.h"
#include "platform/ui/bars.h"
#include "platform/ui/grid.h"
#include "platform/ui/qt_strings.h"

namespace vz {
namespace {

using ui::kAnswerCancel;
using ui::kAnswerNo;
using ui::kAnswerOk;
using ui::kAnswerYes;

// The designer on a stand-in default printer that offers A4, Letter and Legal.
class StandInPrinterDesigner : public PrintTemplateDesignerWindow {
 protected:
  // The order matters: Legal stands at index 2, and the printing test expects it in the paper list
  // with item data 1002. Moving or adding a paper before it changes that number.
  std::vector<QPageSize> PrinterPapers() const override {
    return {QPageSize(QPageSize::A4), QPageSize(QPageSize::Letter), QPageSize(QPageSize::Legal)};
  }
};

// Kind 3 (sales) gets two templates of its own: 501 with a detail row, 502 plain; kind 8 has none.
class TemplateDesignerWindowTest : public testing_support::DeskWindowTest {
 protected:
  static void SetUpTestSuite() { DeskHostTest::SetUpTestSuite(); }

  // RegisterReportWindows runs only after the administrator setup has succeeded; when that setup
  // reports false, the fixture stops here without registering the windows.
  void SetUp() override {
    if (!SetUpAsAdministrator()) return;
    RegisterReportWindows();
  }

  // A template of two rows and three columns: "抬头" in row 1, the line row 2 with a line field.
  std::string Template(const std::string& name, const std::string& kind = "3",
                       const std::string& built_in = "0") {
    // Many tests lean on these exact values: a 2 x 3 sheet, the line field in sheet cell (2,1),
    // paper 2 and a top margin of 20 mm, which the renderer later reports as 200 tenths. Changing
    // one here means changing those expectations too.
    PrintSheet sheet;
    sheet.Resize(2, 3);
    sheet.Cell(1, 1).text = "抬头";
    sheet.Cell(2, 1).text = "%数量_wxmx.SL%";
    const std::string text = WritePrintTemplate(sheet, "{paper:'2',marginTop:'20mm'};");
    // The name goes into the SQL text and into the file name as it stands, so 存样 gives f存样.frf,
    // and it must hold no quote. The template text goes in as a hex literal, because its page
    // setup part contains single quotes that would end an ordinary SQL string.
    EXPECT_TRUE(RunSql("insert into dylb (MC, KID, LBBM, WJM, HLX, XT, BBWB) values ('" + name + "', '" +
                       kind + "', '', 'f" + name + ".frf', '2', '" + built_in + "', " + Utf8HexLiteral(text) +
                       ")"));
    // The new row is found as the highest ID, so this has to run straight after the insert, before
    // another template is added.
    return Value("select max(ID) as v from dylb");
  }

  // Both parameters are written on every call, the unused one as empty text, so that nothing set
  // for an earlier window decides what this one opens. They have to be in place before the window
  // is created and shown.
  PrintTemplateDesignerWindow* Open(const std::string& template_id, const std::string& kind_id = {}) {
    SetWindowParam(kPrintTemplateIdParam, template_id);
    SetWindowParam(kPrintTemplateKindParam, kind_id);
    return ShowKept(new PrintTemplateDesignerWindow());
  }

  // Widgets are found by their object names and dereferenced at once, so these helpers need a
  // window whose controls are already built and whose names match the text given here.
  static ui::Grid& Grid(ui::Window& window) { return *window.Find<ui::Grid>(QStringLiteral("表格1")); }
  static ui::ToolBar& Bar(ui::Window& window, int n) {
    return *window.Find<ui::ToolBar>(QStringLiteral("工具条%1").arg(n));
  }
  static QComboBox& Combo(ui::Window& window, const char* name) {
    return *window.Find<QComboBox>(QString::fromUtf8(name));
  }
  // Selects grid cells (rows and columns from 0), the cursor on the first.
  static void Select(ui::Window& window, int top, int left, int bottom, int right) {
    // The current cell is set first because moving the cursor can change the selection by itself;
    // ClearAndSelect then replaces whatever is selected with the wanted block. Select(window, 0,
    // 0, 1, 1) covers the sheet cells (1,1) to (2,2).
    ui::Grid& grid = Grid(window);
    grid.SetCurrentCell(top, left);
    grid.selectionModel()->select(
        QItemSelection(grid.model()->index(top, left), grid.model()->index(bottom, right)),
        QItemSelectionModel::ClearAndSelect);
  }
  // Rows and columns count from 1 here, as in the sheet, while Select and ui::EditCell count from
  // 0. An edit at grid (0, 1) is therefore read back as Cell(window, 1, 2). The reference points
  // into the live sheet, not at a copy.
  static const SheetCell& Cell(PrintTemplateDesignerWindow& window, int row, int column) {
    return window.controller().sheet().Cell(row, column);
  }
  std::filesystem::path ReportFolder() const { return session_->program_folder() / "RePort"; }
};

// The three ways of opening are tried in turn: a template ID, a kind alone, and neither. A kind
// without templates still gives a window, which then has nothing to save, while having neither
// parameter ends the designer after one message.
TEST_F(TemplateDesignerWindowTest, OpensTheTemplateTheKindsFirstOrNothingAndRefusesWithoutAKind) {
  const std::string id = Template("开单甲");
  PrintTemplateDesignerWindow* by_id = Open(id);
  EXPECT_EQ(by_id->controller().kind_id(), "3") << "the kind comes from the template";
  EXPECT_EQ(Grid(*by_id).Text(0, 0), QStringLiteral("抬头"));
  EXPECT_EQ(Combo(*by_id, "报表列表组合框").currentText(), QStringLiteral("开单甲"));
  EXPECT_FALSE(by_id->controller().modified());

  // The kind alone opens its first template (the built-in sales form, ID 4).
  PrintTemplateDesignerWindow* by_kind = Open("", "3");
  EXPECT_EQ(by_kind->controller().template_id(), "4");
  EXPECT_EQ(Combo(*by_kind, "报表列表组合框").currentData().toString(), QStringLiteral("4"));
  // The list holds at least the built-in form and 开单甲, which was inserted above for the same kind.
  // It is a lower bound, so further built-in forms of this kind would not break it.
  EXPECT_GE(Combo(*by_kind, "报表列表组合框").count(), 2);

  // A kind without templates opens with nothing to save.
  PrintTemplateDesignerWindow* empty = Open("", "8");
  EXPECT_EQ(Combo(*empty, "报表列表组合框").count(), 0);
  // Answers are queued before the action that opens the box, with the text the box is expected to
  // show, of which a leading part is enough. Pending() being 0 afterwards shows that each queued
  // box really appeared.
  dialogs.Message(kAnswerOk, QStringLiteral("对不起,当前没有打开任何模板,不能进行保存,请打开后再执行"));
  ASSERT_TRUE(ui::TriggerMenuItem(empty, QStringLiteral("文件"), QStringLiteral("保存")));
  EXPECT_EQ(dialogs.ShownBoxes().back().title, QStringLiteral("错误操作"));

  dialogs.Message(kAnswerOk, QStringLiteral("未能获取正确的打印单据ID ，加载失败"));
  // A QPointer is used because the designer may delete itself while closing; the pointer then
  // turns null instead of dangling.
  QPointer<PrintTemplateDesignerWindow> none = Open("", "");
  QCoreApplication::processEvents();
  // processEvents does not carry out a deleteLater requested outside a running event loop, so the
  // deferred deletions are sent explicitly. The check below accepts both outcomes: the window is
  // gone, or it still exists but has finished.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(!none || none->IsFinished()) << "the designer closes";
  EXPECT_EQ(dialogs.Pending(), 0);
}

// An unsaved edit leads to the same question on two paths, switching to another template and
// closing the window. Cancel has to leave sheet, template and list as they were, No drops the
// edit, and Yes saves before going on.
TEST_F(TemplateDesignerWindowTest, ChangesAreAskedAboutWhenSwitchingAndClosing) {
  const std::string first = Template("问甲");
  const std::string second = Template("问乙");
  PrintTemplateDesignerWindow* window = Open(first);
  QComboBox& list = Combo(*window, "报表列表组合框");
  const int second_item = list.findData(Q(second));
  ASSERT_TRUE(ui::EditCell(Grid(*window), 0, 1, QStringLiteral("改过")));
  ASSERT_TRUE(window->controller().modified());

  // Cancel keeps the template and the list's choice.
  dialogs.Message(kAnswerCancel, QStringLiteral("内容被修改，是否保存？"));
  // The list is moved first, as a user's choice would move it, and the handler is then called
  // directly. After Cancel the designer has to set the list back itself, or it would show 问乙 above
  // the sheet of 问甲.
  list.setCurrentIndex(second_item);
  window->OnTemplateChosen(second_item);
  EXPECT_EQ(window->controller().template_id(), first);
  EXPECT_EQ(list.currentData().toString(), Q(first));
  EXPECT_EQ(Cell(*window, 1, 2).text, "改过");

  // No switches without saving.
  dialogs.Message(kAnswerNo, QStringLiteral("内容被修改，是否保存？"));
  window->OnTemplateChosen(second_item);
  EXPECT_EQ(window->controller().template_id(), second);
  // instr gives the position of the text counted from 1, or 0 when it is not found. "0" therefore
  // means the edit was not stored, and any other number means that it was.
  EXPECT_EQ(Value("select instr(BBWB, '改过') as v from dylb where ID=" + first), "0");

  // Closing: Cancel stays, Yes saves and closes.
  ASSERT_TRUE(ui::EditCell(Grid(*window), 0, 2, QStringLiteral("存了")));
  dialogs.Message(kAnswerCancel, QStringLiteral("内容被修改，是否保存？"));
  EXPECT_FALSE(window->Close());
  // On closing, the question about changes leads straight to the saved message. The overwrite
  // question that OnSave asks first does not appear on this path, so it must not be queued here.
  dialogs.Message(kAnswerYes, QStringLiteral("内容被修改，是否保存？"))
      .Message(kAnswerOk, QStringLiteral("数据保存成功！"));
  EXPECT_TRUE(window->Close());
  EXPECT_NE(Value("select instr(BBWB, '存了') as v from dylb where ID=" + second), "0");
  EXPECT_EQ(WindowParam(kPrintTemplateIdParam), "") << "closing empties the parameters";
  EXPECT_EQ(WindowParam(kPrintTemplateKindParam), "");
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(TemplateDesignerWindowTest, SaveAsksBeforeOverwritingAndStoresThePanelsPage) {
  const std::string id = Template("存样");
  PrintTemplateDesignerWindow* window = Open(id);
  ASSERT_TRUE(ui::EditCell(Grid(*window), 0, 1, QStringLiteral("新字")));
  ASSERT_TRUE(ui::Click(window, QStringLiteral("按钮页面设置")));
  // A negative margin is accepted in the field but stored as zero: -5 typed here is expected as
  // marginTop:'0mm' below, while the fraction in 12.5 is kept as it is.
  ASSERT_TRUE(ui::Type(window, QStringLiteral("编辑框上边距"), QStringLiteral("-5")));
  ASSERT_TRUE(ui::Type(window, QStringLiteral("编辑框左边距"), QStringLiteral("12.5")));
  ASSERT_TRUE(ui::Click(window, QStringLiteral("按钮纸张确定")));

  dialogs.Message(kAnswerNo, QStringLiteral("你要复盖"));
  window->OnSave();
  // The warning ends with the name of the file to be overwritten, which is the one Template stored
  // for this row. Answering No must leave the database text untouched, which the instr check below
  // shows.
  EXPECT_TRUE(
      dialogs.ShownBoxes().back().text.endsWith(QStringLiteral("f存样.frf,如果复盖了是不可恢复的。")));
  EXPECT_EQ(dialogs.ShownBoxes().back().title, QStringLiteral("友情提醒"));
  EXPECT_EQ(Value("select instr(BBWB, '新字') as v from dylb where ID=" + id), "0");

  dialogs.Message(kAnswerYes, QStringLiteral("你要复盖"))
      .Message(kAnswerOk, QStringLiteral("数据保存成功！"));
  ASSERT_TRUE(ui::TriggerMenuItem(window, QStringLiteral("文件"), QStringLiteral("保存")));
  EXPECT_FALSE(window->controller().modified());
  // The doubled backslash reaches the server as \', an escaped quote inside the SQL string, so the
  // text searched for is marginTop:'0mm' with its quotes.
  EXPECT_NE(Value("select instr(BBWB, 'marginTop:\\'0mm\\'') as v from dylb where ID=" + id), "0")
      << Value("select BBWB as v from dylb where ID=" + id);
  EXPECT_NE(Value("select instr(BBWB, 'marginLeft:\\'12.5mm\\'') as v from dylb where ID=" + id), "0");
  // A successful save writes two places: the row in dylb and a copy in the RePort folder under the
  // template's file name.
  EXPECT_TRUE(std::filesystem::exists(ReportFolder() / ("f存样.frf")));

  // Without a template ID the save is refused.
  window->controller().CloseTemplate();
  dialogs.Message(kAnswerOk, QStringLiteral("对不起,当前没有打开任何模板"));
  window->OnSave();
  EXPECT_EQ(dialogs.Pending(), 0);
}

// The page panel is part of the template: what it shows is saved, confirmed or not, and an edit in it
// is asked about when the designer closes.
TEST_F(TemplateDesignerWindowTest, ThePagePanelAsShownIsSavedAndItsEditsAreAskedAbout) {
  const std::string id = Template("页存");
  PrintTemplateDesignerWindow* window = Open(id);
  ASSERT_TRUE(ui::Click(window, QStringLiteral("按钮页面设置")));
  ASSERT_TRUE(ui::Type(window, QStringLiteral("编辑框左边距"), QStringLiteral("17")));
  EXPECT_TRUE(window->controller().modified()) << "a margin typed is an edit";
  // 按钮纸张确定 is deliberately not clicked between typing the margin and saving: the save has to read
  // the panel's fields itself.
  dialogs.Message(kAnswerYes, QStringLiteral("你要复盖"))
      .Message(kAnswerOk, QStringLiteral("数据保存成功！"));
  window->OnSave();
  EXPECT_NE(Value("select instr(BBWB, 'marginLeft:\\'17mm\\'') as v from dylb where ID=" + id), "0")
      << "saved without 确定: " << Value("select BBWB as v from dylb where ID=" + id);

  ASSERT_TRUE(ui::Click(window, QStringLiteral("按钮页面设置")));
  ASSERT_TRUE(ui::Choose(window, QStringLiteral("组合框纸张类型"), QStringLiteral("A5")));
  // Here the panel's only change is the paper, again without confirming it. Choosing A5 must count
  // as an edit, or closing would ask nothing and both answers would stay pending; the saved text
  // is then expected to carry paper '3'.
  dialogs.Message(kAnswerYes, QStringLiteral("内容被修改，是否保存？"))
      .Message(kAnswerOk, QStringLiteral("数据保存成功！"));
  EXPECT_TRUE(window->Close());
  EXPECT_EQ(dialogs.Pending(), 0) << "the paper chosen was asked about";
  EXPECT_NE(Value("select instr(BBWB, 'paper:\\'3\\'') as v from dylb where ID=" + id), "0")
      << Value("select BBWB as v from dylb where ID=" + id);
}

// The designer's save holds the template's text as it opened or last saved it: its own saves go on
// (again, and after opening it again). A template another desk saved meanwhile, done or in flight, or
// deleted, is refused with a message: the other desk's row stays, nothing of this desk's is stored, and
// the workstation copy keeps what this desk last saved.
TEST_F(TemplateDesignerWindowTest, ATemplateAnotherDeskSavedMeanwhileIsRefusedNotOverwritten) {
  const std::string id = Template("两处");
  PrintTemplateDesignerWindow* window = Open(id);
  // The overwrite question comes before the store compares the row, so Yes is queued first
  // whatever the outcome. The second box carries the result: saved, changed at another desk, or
  // gone. The text is built from pointer and length because a string_view need not end in a zero
  // byte.
  const auto save = [&](std::string_view answer, const char* what) {
    dialogs.Message(kAnswerYes, QStringLiteral("你要复盖"))
        .Message(kAnswerOk, QString::fromUtf8(answer.data(), answer.size()));
    window->OnSave();
    EXPECT_EQ(dialogs.Pending(), 0) << what;
  };
  const auto stored = [&](const char* text) {
    return Value("select ifnull(instr(BBWB, '" + std::string(text) +
                 "'), 0) as v from dylb where ID=" + id) != "0";
  };
  // An ASSERT inside a lambda returns from the lambda only, so a failed edit is recorded as a
  // failure while the test itself runs on.
  const auto edit = [&](const char* text) {
    ASSERT_TRUE(ui::EditCell(Grid(*window), 0, 1, QString::fromUtf8(text)));
  };
  // Choosing the template that is already open loads it afresh, with the text now stored as the
  // new basis for saving. This helper needs an unsaved edit to be present; without one no question
  // appears and the queued No stays pending.
  const auto reopen = [&] {
    dialogs.Message(kAnswerNo, QStringLiteral("内容被修改，是否保存？"));
    window->OnTemplateChosen(Combo(*window, "报表列表组合框").findData(Q(id)));
    EXPECT_EQ(dialogs.Pending(), 0);
  };
  // The workstation copy is read in binary and converted from GBK to UTF-8, because the strings it
  // is searched for are UTF-8 literals.
  const auto copy = [&] {
    std::ifstream in(ReportFolder() / "f两处.frf", std::ios::binary);
    return GbkToUtf8(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
  };
  edit("一存");
  save(kTemplateSavedText, "own save");
  edit("再存");
  save(kTemplateSavedText, "saved again");
  EXPECT_TRUE(stored("再存"));

  // The other desk's designer: the template as stored when it opened it, a cell changed, saved.
  testing_support::DeskFolder other_folder("other");
  const std::unique_ptr<DeskSession> other = testing_support::LogInSecondDesk(other_folder, *host_);
  ASSERT_NE(other, nullptr);
  PrintTemplateStore theirs(other->data_service(), other_folder.path());
  // The work is split in two: calling this opens the template and changes sheet cell (1,3) at
  // once, and the function it returns does the save later, possibly on another thread. Sheet and
  // open state are shared pointers so that they outlive this call; theirs is captured by reference
  // and has to outlive the returned function.
  const auto their_save = [&](const std::string& text) {
    auto sheet = std::make_shared<PrintSheet>();
    auto open = std::make_shared<OpenTemplate>();
    EXPECT_EQ(theirs.Open(id, *sheet, *open), "");
    sheet->Cell(1, 3).text = text;
    return [&theirs, sheet, open] { return theirs.Save(*sheet, *open, open->page_setup).stored; };
  };

  // The second pair of parentheses runs the save immediately. The stored text now contains 别处一,
  // while this desk still holds the text of its own last save with 再存, so its next save finds a
  // difference and is refused.
  ASSERT_TRUE(their_save("别处一")());
  edit("这里一");
  save(kTemplateMovedText, "saved at another desk");
  EXPECT_TRUE(stored("别处一"));
  EXPECT_FALSE(stored("这里一"));
  EXPECT_TRUE(window->controller().modified()) << "the edit is kept, unsaved";
  EXPECT_NE(copy().find("再存"), std::string::npos) << "the copy keeps what this desk last saved";
  EXPECT_EQ(copy().find("这里一"), std::string::npos);

  reopen();
  {
    // The other desk opens the template before the row is locked, so both desks start from the
    // same stored text and only the order of their saves decides which one is accepted.
    const auto their_second = their_save("别处二");
    // The row is held locked so that both saves have to wait for it. The other desk's save is
    // started first, and the release is arranged for the moment two are waiting, that one and this
    // desk's. It must be arranged before save() is called, because save() blocks this thread until
    // the row is free.
    testing_support::SaveInFlight in_flight(*host_, "dylb", "ID = " + id);
    ASSERT_TRUE(in_flight.locked());
    bool their_result = false;
    ASSERT_TRUE(in_flight.StartOtherDesk([&] { their_result = their_second(); }));
    in_flight.ReleaseOnceWaiting(2);
    edit("这里二");
    save(kTemplateMovedText, "saved at another desk in flight");
    // their_result is written on the other desk's thread, so it may be read only after the join.
    in_flight.JoinOtherDesk();
    EXPECT_TRUE(their_result);
  }
  EXPECT_TRUE(stored("别处二"));
  EXPECT_FALSE(stored("这里二"));

  // Reopening drops 这里二 and takes over the other desk's text. This desk edits grid (0, 1), sheet
  // cell (1,2), while the other desk wrote cell (1,3), so after the next save both texts can be
  // stored side by side.
  reopen();
  edit("这里三");
  save(kTemplateSavedText, "saved after opening it again");
  EXPECT_TRUE(stored("这里三"));
  EXPECT_TRUE(stored("别处二")) << "the other desk's cell, opened here, stays";

  ASSERT_TRUE(RunSql("delete from dylb where ID=" + id));
  edit("这里四");
  save(kTemplateGoneText, "deleted at another desk");
  // Two things are ruled out by one count: that the save brought the deleted row back under its
  // old ID, and that it stored the edit as a new template under another ID.
  EXPECT_EQ(Value("select count(*) as v from dylb where ID=" + id + " or instr(BBWB, '这里四') > 0"), "0");
  other->data_client().Disconnect();
}

// A template's pictures are held as the designer opened or last saved them: pictures another desk saved
// meanwhile refuse this desk's save, its text unchanged or changed, and nothing of it is stored; the
// designer's own picture saves go on, again and after opening the template again.
TEST_F(TemplateDesignerWindowTest, PicturesAnotherDeskSavedMeanwhileAreRefusedNotOverwritten) {
  const std::string id = Template("图两处");
  PrintTemplateDesignerWindow* window = Open(id);
  // The lengths are given explicitly and must follow any change to the bytes: four escaped bytes
  // and the four letters of jpeg make 8, and eight leading bytes with the three letters of png
  // make 11.
  const std::string jpeg("\xFF\xD8\xFF\xE0jpeg", 8);
  const std::string png("\x89PNG\r\n\x1A\npng", 11);
  const std::string gif = "GIF89a-theirs";
  const auto insert = [&](const char* name, const std::string& bytes) {
    const std::filesystem::path file = folder_.path() / name;
    // The stream is a temporary, so it is closed and its bytes are written out at the end of this
    // statement, before the designer opens the file through the queued file choice.
    std::ofstream(file, std::ios::binary) << bytes;
    Select(*window, 0, 1, 0, 1);
    dialogs.OpenFile(QString::fromStdString(file.string()));
    ASSERT_TRUE(ui::TriggerMenuItem(window, QStringLiteral("表格属性"), QStringLiteral("插入图片")));
  };
  const auto save = [&](std::string_view answer, const char* what) {
    dialogs.Message(kAnswerYes, QStringLiteral("你要复盖"))
        .Message(kAnswerOk, QString::fromUtf8(answer.data(), answer.size()));
    window->OnSave();
    EXPECT_EQ(dialogs.Pending(), 0) << what;
  };
  // The comparison is made inside SQL, so the raw bytes never have to come back as text. With a
  // single picture cell the column holds exactly that picture's bytes, with no separator.
  const auto stored_is = [&](const std::string& bytes) {
    return Value("select ifnull(BZ,'') = " + BinaryHexLiteral(bytes) + " as v from dylb where ID=" + id) == "1";
  };
  insert("own.jpg", jpeg);
  save(kTemplateSavedText, "own picture");
  EXPECT_TRUE(stored_is(jpeg));
  insert("again.png", png);
  save(kTemplateSavedText, "own picture changed again");
  EXPECT_TRUE(stored_is(png));

  // The other desk opens the template and changes only its picture.
  testing_support::DeskFolder other_folder("other");
  const std::unique_ptr<DeskSession> other = testing_support::LogInSecondDesk(other_folder, *host_);
  ASSERT_NE(other, nullptr);
  PrintTemplateStore theirs(other->data_service(), other_folder.path());
  PrintSheet their_sheet;
  OpenTemplate their_open;
  ASSERT_EQ(theirs.Open(id, their_sheet, their_open), "");
  their_sheet.Cell(1, 2).picture_bytes = gif;
  ASSERT_TRUE(theirs.Save(their_sheet, their_open, their_open.page_setup).stored);
  ASSERT_TRUE(stored_is(gif));
  const std::string their_text = Value("select BBWB as v from dylb where ID=" + id);

  // Nothing has changed in the text on either side here, so comparing the text alone would let
  // this save through and replace the GIF with the PNG. The refusal has to come from comparing the
  // pictures.
  save(kTemplateMovedText, "text unchanged, the pictures changed at another desk");
  insert("mine.jpg", jpeg);
  ASSERT_TRUE(ui::EditCell(Grid(*window), 0, 0, QStringLiteral("这里改")));
  save(kTemplateMovedText, "a picture and the text changed here too");
  EXPECT_TRUE(stored_is(gif)) << "the other desk's picture stays";
  // The whole text is compared, not just searched for the edit, so that even a partial store of
  // this desk's template would show.
  EXPECT_EQ(Value("select BBWB as v from dylb where ID=" + id), their_text) << "nothing of this desk's stored";

  dialogs.Message(kAnswerNo, QStringLiteral("内容被修改，是否保存？"));
  window->OnTemplateChosen(Combo(*window, "报表列表组合框").findData(Q(id)));
  EXPECT_EQ(Cell(*window, 1, 2).picture_bytes, gif) << "opened again, it shows the other desk's picture";
  // Only text changes in this save. The pictures written along with it are the ones loaded on
  // reopening, so the other desk's GIF must still be there afterwards.
  ASSERT_TRUE(ui::EditCell(Grid(*window), 0, 0, QStringLiteral("再开后")));
  save(kTemplateSavedText, "saved after opening it again");
  EXPECT_TRUE(stored_is(gif));
  insert("last.jpg", jpeg);
  save(kTemplateSavedText, "its own picture after opening it again");
  EXPECT_TRUE(stored_is(jpeg));
  other->data_client().Disconnect();
}

TEST_F(TemplateDesignerWindowTest, ASavedTemplatePrintsWithItsEdits) {
  const std::string id = Template("印样");
  ASSERT_TRUE(RunSql("insert into wxsj (ID, KID, BH) values (5301, '3', 'XS5301')"));
  // Two lines belong to document 5301, so the two-row template prints as three rows: the head row
  // once and the detail row twice.
  ASSERT_TRUE(
      RunSql("insert into wxmx (DJID, PJID, SL, DJ, JE, ZT) values ('5301', '0', 7, 1, 7, ''), "
             "('5301', '0', 8, 1, 8, '')"));
  PrintTemplateDesignerWindow* window = Open(id);
  // Only the part between the percent signs is replaced when printing; 单号 in front of it stays,
  // which gives 单号XS5301 for this document.
  ASSERT_TRUE(ui::EditCell(Grid(*window), 0, 2, QStringLiteral("单号%单号_wxsj.BH%")));
  Select(*window, 0, 0, 0, 2);
  Bar(*window, 1).Press(20);  // bold
  dialogs.Message(kAnswerYes, QStringLiteral("你要复盖"))
      .Message(kAnswerOk, QStringLiteral("数据保存成功！"));
  window->OnSave();

  PrintSheet printed;
  PrintFields fields(session_->data_service(), session_->settings());
  // Render reads the template from the database by its ID, not from the open designer, so the
  // text, the bold print and the margin checked below have all gone through the save.
  ASSERT_EQ(fields.Render(printed, id, "5301", "2024-1-2"), "");
  EXPECT_EQ(printed.Cell(1, 3).text, "单号XS5301");
  EXPECT_EQ(printed.Cell(1, 1).font_attributes, kSheetBold);
  EXPECT_EQ(printed.Rows(), 3) << "the detail row once per line";
  EXPECT_EQ(printed.settings().margin_top, 200);
}

TEST_F(TemplateDesignerWindowTest, RenameTakesPinyinInitialsAndReloadsDroppingEdits) {
  const std::string id = Template("改名样");
  std::filesystem::create_directories(ReportFolder());
  // The file to be renamed is placed under the initials of the old name, 改名样 giving gmy, and not
  // under the f改名样.frf that Template stored. After the rename it has to be found as xmz.frf, from
  // 新名字.
  std::ofstream(ReportFolder() / "gmy.frf") << "old";
  PrintTemplateDesignerWindow* window = Open(id);
  ASSERT_TRUE(ui::EditCell(Grid(*window), 0, 1, QStringLiteral("丢掉")));
  dialogs.Input(QStringLiteral("新名字"));
  ASSERT_TRUE(ui::TriggerMenuItem(window, QStringLiteral("编辑报表"), QStringLiteral("修改名称")));
  EXPECT_EQ(Value("select concat(MC, '|', WJM) as v from dylb where ID=" + id), "新名字|xmz.frf");
  EXPECT_TRUE(std::filesystem::exists(ReportFolder() / "xmz.frf")) << "the file follows";
  EXPECT_FALSE(std::filesystem::exists(ReportFolder() / "gmy.frf"));
  // Renaming loads the template again and drops the unsaved cell edit. No answer about changes is
  // queued, so the reload has to happen without asking.
  EXPECT_FALSE(window->controller().modified()) << "reloaded without a question";
  EXPECT_EQ(Cell(*window, 1, 2).text, "");
  EXPECT_EQ(Combo(*window, "报表列表组合框").currentText(), QStringLiteral("新名字"));

  // A name with separators and a quote stays one file inside RePort; built-ins can be renamed.
  dialogs.Input(QStringLiteral("../a/b'c"));
  ASSERT_TRUE(ui::TriggerMenuItem(window, QStringLiteral("编辑报表"), QStringLiteral("修改名称")));
  EXPECT_EQ(Value("select MC as v from dylb where ID=" + id), "../a/b'c");
  // The name is stored whole, but only what follows the last slash goes into the file name:
  // ../a/b'c gives b'c.frf directly in RePort. The quote also has to survive the SQL update, which
  // the stored MC shows.
  EXPECT_EQ(window->controller().ReportFilePath(), (ReportFolder() / "b'c.frf").string());
  PrintTemplateDesignerWindow* built_in = Open("13");
  dialogs.Input(QStringLiteral("应收单二"));
  ASSERT_TRUE(ui::TriggerMenuItem(built_in, QStringLiteral("编辑报表"), QStringLiteral("修改名称")));
  EXPECT_EQ(Value("select WJM as v from dylb where ID=13"), "ysde.frf");
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(TemplateDesignerWindowTest, DeleteRefusesBuiltInsAndAsksAboutTheFile) {
  PrintTemplateDesignerWindow* built_in = Open("12");
  // The deletion is confirmed first and refused only afterwards, so a built-in template needs both
  // boxes queued in this order.
  dialogs.Message(kAnswerYes, QStringLiteral("此操作将删除一条记录"))
      .Message(kAnswerOk, QStringLiteral("系统设定，不能删除！"));
  built_in->DeleteTemplate();
  EXPECT_EQ(Value("select count(*) as v from dylb where ID=12"), "1");

  // Both templates get kind 42, whose list is expected to hold nothing else. The counts below, 1
  // after the first deletion and 0 after the second, depend on that.
  const std::string first = Template("删甲", "42");
  const std::string second = Template("删乙", "42");
  std::filesystem::create_directories(ReportFolder());
  std::ofstream(ReportFolder() / "f删甲.frf") << "x";
  PrintTemplateDesignerWindow* window = Open(first);
  dialogs.Message(kAnswerNo, QStringLiteral("此操作将删除一条记录"));
  window->DeleteTemplate();
  EXPECT_EQ(Value("select count(*) as v from dylb where ID=" + first), "1");

  // Two separate questions are asked, one about the record and one about its file. Here the file
  // goes under the stored name f删甲.frf, and its success is not reported by a box of its own.
  dialogs.Message(kAnswerYes, QStringLiteral("此操作将删除一条记录"))
      .Message(kAnswerYes, QStringLiteral("是否删除相关文件报表！"));
  window->DeleteTemplate();
  EXPECT_EQ(Value("select count(*) as v from dylb where ID=" + first), "0");
  EXPECT_FALSE(std::filesystem::exists(ReportFolder() / "f删甲.frf"));
  EXPECT_EQ(window->controller().template_id(), second) << "the next template opens";
  EXPECT_EQ(Combo(*window, "报表列表组合框").count(), 1);

  // A file that cannot be deleted: the template is gone all the same.
  dialogs.Message(kAnswerYes, QStringLiteral("此操作将删除一条记录"))
      .Message(kAnswerYes, QStringLiteral("是否删除相关文件报表！"))
      .Message(kAnswerOk, QStringLiteral("文件删除失败！"));
  // No file was put in place for 删乙, so deleting it fails. The record must still be removed, and
  // as it was the last template of the kind, the list ends up empty.
  window->DeleteTemplate();
  EXPECT_EQ(Value("select count(*) as v from dylb where ID=" + second), "0");
  EXPECT_EQ(Combo(*window, "报表列表组合框").count(), 0);
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(TemplateDesignerWindowTest, TableEditsMergeSplitRefuseTheLastRowAndColumnAndSizeInTenths) {
  PrintTemplateDesignerWindow* window = Open(Template("编样"));
  // The block from (1,1) to (2,2) is merged. A cell covered by the merge answers with the area it
  // belongs to, so cell (2,2) reports top row 1, while the grid reports the same area from 0 as
  // two columns by two rows.
  Select(*window, 0, 0, 1, 1);
  Bar(*window, 2).Press(1);
  EXPECT_EQ(window->controller().sheet().AreaOf(2, 2).top, 1);
  EXPECT_TRUE(window->controller().modified());
  EXPECT_EQ(Grid(*window).MergedArea(1, 1), QRect(0, 0, 2, 2));
  ASSERT_TRUE(ui::TriggerMenuItem(window, QStringLiteral("表格属性"), QStringLiteral("拆分")));
  EXPECT_FALSE(window->controller().sheet().IsCovered(2, 2));

  // Row heights and widths in tenths of a millimetre; 0 or cancel keep them.
  Select(*window, 0, 0, 1, 0);
  // The value is applied to both selected rows: 123 means 12.3 mm for each. The two width
  // questions after it are answered with 0 and with a cancelled box, and both must leave column 1
  // at its default.
  dialogs.Input(QStringLiteral("123"), QStringLiteral("请输入新行高（单位0.1毫米）"));
  ASSERT_TRUE(ui::TriggerMenuItem(window, QStringLiteral("表格属性"), QStringLiteral("行高")));
  dialogs.Input(QStringLiteral("0"), QStringLiteral("请输入新列宽（单位0.1毫米）"));
  ASSERT_TRUE(ui::TriggerMenuItem(window, QStringLiteral("表格属性"), QStringLiteral("列宽")));
  dialogs.Input(std::nullopt, QStringLiteral("请输入新列宽（单位0.1毫米）"));
  ASSERT_TRUE(ui::TriggerMenuItem(window, QStringLiteral("表格属性"), QStringLiteral("列宽")));
  EXPECT_EQ(window->controller().sheet().RowHeight(1), 123);
  EXPECT_EQ(window->controller().sheet().RowHeight(2), 123);
  EXPECT_EQ(window->controller().sheet().ColumnWidth(1), PrintSheet::kDefaultColumnWidth);

  // Rows and columns down to one, then the four refusals leave the sheet as it is.
  Select(*window, 0, 0, 0, 0);
  // With the cursor in row 1, two rows are added above the detail row: the sheet grows from 2 to 4
  // rows, and the detail row moves from 2 to 4. A detail row that stayed at 2 would repeat an
  // empty row in print.
  dialogs.Input(QStringLiteral("2"), QStringLiteral("请输入要添加的行数"));
  ASSERT_TRUE(ui::TriggerMenuItem(window, QStringLiteral("表格属性"), QStringLiteral("添加行")));
  EXPECT_EQ(window->controller().sheet().Rows(), 4);
  EXPECT_EQ(window->controller().detail_row(), 4) << "the detail row moves down";
  // All four rows are selected, yet the deletion stops at one instead of refusing the whole
  // request. The refusals below appear only when a single row or column is left to begin with.
  Select(*window, 0, 0, 3, 2);
  ASSERT_TRUE(ui::TriggerMenuItem(window, QStringLiteral("表格属性"), QStringLiteral("删除行")));
  EXPECT_EQ(window->controller().sheet().Rows(), 1) << "the last row stays";
  Select(*window, 0, 0, 0, 2);
  Bar(*window, 2).Press(5);
  EXPECT_EQ(window->controller().sheet().Columns(), 1);
  // The toolbar and the menu refuse the same thing with different texts and titles, so each path
  // has its own entry. An entry uses either button or item, depending on menu; the other one is a
  // filler.
  struct Refusal {
    bool menu;
    int button;
    const char* item;
    const char* text;
    const char* title;
  };
  const Refusal refusals[] = {{false, 4, "", "只有一行了，不能再删除行了", "操作失败"},
                              {false, 5, "", "只有一列了，不能再删除列了", "操作失败"},
                              {true, 0, "删除行", "最少保留一行", "出错"},
                              {true, 0, "删除列", "最少保留一列", "出错了"}};
  for (const Refusal& refusal : refusals) {
    dialogs.Message(kAnswerOk, QString::fromUtf8(refusal.text));
    if (refusal.menu)
      ASSERT_TRUE(ui::TriggerMenuItem(window, QStringLiteral("表格属性"), QString::fromUtf8(refusal.item)));
    else
      Bar(*window, 2).Press(refusal.button);
    EXPECT_EQ(dialogs.ShownBoxes().back().title, QString::fromUtf8(refusal.title));
  }
  EXPECT_EQ(window->controller().sheet().Rows(), 1);
  EXPECT_EQ(window->controller().sheet().Columns(), 1);
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(TemplateDesignerWindowTest, BordersFontsAndZoom) {
  PrintTemplateDesignerWindow* window = Open(Template("格式样"));
  ui::ToolBar& format = Bar(*window, 1);
  // A left line beyond the first column is kept as the right line of the cell before it.
  Select(*window, 0, 1, 1, 2);
  // The selection starts in the second column, so its left line lies between columns 1 and 2. It
  // is stored on cell (1,1), outside the selection, as that cell's right edge.
  Bar(*window, 2).Press(13);
  EXPECT_EQ(Cell(*window, 1, 1).borders & kEdgeRight, kEdgeRight);
  // All four edge bits together make 15. Clearing with button 12 must bring this to 0 and also
  // take away the shared line stored on cell (1,1), or a line would remain at the left of the
  // cleared block.
  Bar(*window, 2).Press(10);
  EXPECT_EQ(Cell(*window, 2, 3).borders, 15);
  Bar(*window, 2).Press(12);
  EXPECT_EQ(Cell(*window, 2, 3).borders, 0);
  EXPECT_EQ(Cell(*window, 1, 1).borders & kEdgeRight, 0);

  // Bold pressed on an italic cell gives both; releasing all three leaves it plain.
  Select(*window, 0, 0, 0, 0);
  format.Press(21);
  EXPECT_EQ(Cell(*window, 1, 1).font_attributes, kSheetItalic);
  format.Press(20);
  EXPECT_EQ(Cell(*window, 1, 1).font_attributes, kSheetBold | kSheetItalic);
  format.Press(22);
  // Moving to another cell and back makes the toolbar read the attributes from the sheet again, so
  // the checks below show what the cell holds and not merely which buttons were pressed last.
  Select(*window, 1, 0, 1, 0);
  Select(*window, 0, 0, 0, 0);
  EXPECT_TRUE(format.IsChecked(20) && format.IsChecked(21) && format.IsChecked(22))
      << "the cell's buttons show";
  // Each press toggles one attribute, and all three are on at this point, so pressing each once
  // more brings the attributes back to 0.
  for (int button : {20, 21, 22}) format.Press(button);
  EXPECT_EQ(Cell(*window, 1, 1).font_attributes, 0);
  format.Press(17);
  EXPECT_EQ(Cell(*window, 1, 1).alignment, SheetAlignment::kCentre);

  // The font size list sets the size and shows the first item for one not listed.
  ASSERT_TRUE(ui::Choose(window, QStringLiteral("字号组合框"), QStringLiteral("36")));
  EXPECT_EQ(Cell(*window, 1, 1).font_size, 36);
  // The size is set straight in the sheet because 23 is not in the list and could not be chosen
  // there. The list catches up when the cursor moves to the cell on the next line.
  window->controller().sheet().Cell(2, 1).font_size = 23;
  Select(*window, 1, 0, 1, 0);
  EXPECT_EQ(Combo(*window, "字号组合框").currentIndex(), 0);

  // Zoom changes the view only.
  PrintTemplateDesignerWindow* fresh = Open(Template("缩放样"));
  const int width = Grid(*fresh).ColumnWidth(0);
  ASSERT_TRUE(ui::Choose(fresh, QStringLiteral("缩放组合框"), QStringLiteral("200%")));
  EXPECT_GT(Grid(*fresh).ColumnWidth(0), width);
  EXPECT_FALSE(fresh->controller().modified());
  EXPECT_EQ(fresh->controller().sheet().ColumnWidth(1), PrintSheet::kDefaultColumnWidth);
}

TEST_F(TemplateDesignerWindowTest, PicturesOfTheThreeKindsAndDeleteTurnsThemBackToText) {
  PrintTemplateDesignerWindow* window = Open(Template("图样"));
  const std::pair<const char*, std::string> pictures[] = {
      {"p.jpg", std::string("\xFF\xD8\xFF\xE0jpeg", 8)}, {"p.gif", "GIF89a-gif"}, {"p.bmp", "BM-bitmap"}};
  int column = 0;
  for (const auto& [name, bytes] : pictures) {
    const std::filesystem::path file = folder_.path() / name;
    std::ofstream(file, std::ios::binary) << bytes;
    // Both rows of the column are selected, with the cursor on the first. Both cells become
    // picture cells, but only the cursor's cell is expected to hold the bytes of the file.
    Select(*window, 0, column, 1, column);
    dialogs.OpenFile(QString::fromStdString(file.string()));
    ASSERT_TRUE(ui::TriggerMenuItem(window, QStringLiteral("表格属性"), QStringLiteral("插入图片")));
    EXPECT_TRUE(Cell(*window, 1, column + 1).picture) << name;
    EXPECT_TRUE(Cell(*window, 2, column + 1).picture) << "the whole selection";
    EXPECT_EQ(Cell(*window, 1, column + 1).picture_bytes, bytes) << "the cursor cell's picture";
    ++column;
  }
  Select(*window, 0, 0, 1, 0);
  // Delete works on the whole selection: both cells of the first column stop being pictures, while
  // the second column keeps its own.
  ui::PressKey(&Grid(*window), Qt::Key_Delete);
  EXPECT_FALSE(Cell(*window, 1, 1).picture);
  EXPECT_FALSE(Cell(*window, 2, 1).picture);
  EXPECT_TRUE(Cell(*window, 1, 2).picture) << "outside the selection";
}

// A picture put into two cells at once leaves the second one empty: after saving and opening again
// every picture is in its own cell and the empty cells stay empty, in the middle and at the end.
TEST_F(TemplateDesignerWindowTest, EmptyPictureCellsKeepEveryPictureInItsCellWhenOpenedAgain) {
  const std::string id = Template("空图");
  PrintTemplateDesignerWindow* window = Open(id);
  const std::string jpeg = std::string("\xFF\xD8\xFF\xE0jpeg", 8);
  const std::string png = std::string("\x89PNG\r\n\x1A\npng", 11);
  const std::string gif = "GIF89a-gif";
  // (row, first column, last column) from 0, and the picture for the cursor cell.
  const std::tuple<int, int, int, const char*, const std::string*> inserts[] = {
      {0, 0, 1, "a.jpg", &jpeg}, {0, 2, 2, "b.png", &png}, {1, 0, 1, "c.gif", &gif}};
  for (const auto& [row, left, right, name, bytes] : inserts) {
    const std::filesystem::path file = folder_.path() / name;
    std::ofstream(file, std::ios::binary) << *bytes;
    Select(*window, row, left, row, right);
    dialogs.OpenFile(QString::fromStdString(file.string()));
    ASSERT_TRUE(ui::TriggerMenuItem(window, QStringLiteral("表格属性"), QStringLiteral("插入图片")));
  }
  dialogs.Message(kAnswerYes, QStringLiteral("你要复盖"))
      .Message(kAnswerOk, QStringLiteral("数据保存成功！"));
  window->OnSave();
  // Five picture cells, read row by row, give five pieces and four separators. The two separators
  // in a row after the JPEG mark the empty second cell, and the one at the end marks the empty
  // last cell. Dropping empty pieces would shift the PNG and the GIF into the wrong cells when the
  // list is read back.
  const std::string stored = jpeg + "\xA1\xF4\xA1\xF4" + png + "\xA1\xF4" + gif + "\xA1\xF4";
  EXPECT_EQ(Value("select BZ = " + BinaryHexLiteral(stored) + " as v from dylb where ID=" + id), "1")
      << "the stored list: pieces joined by A1 F4, nothing for an empty cell";

  PrintTemplateDesignerWindow* again = Open(id);
  const std::tuple<int, int, std::string> cells[] = {
      {1, 1, jpeg}, {1, 2, ""}, {1, 3, png}, {2, 1, gif}, {2, 2, ""}};
  for (const auto& [row, column, bytes] : cells) {
    EXPECT_TRUE(Cell(*again, row, column).picture) << row << "," << column;
    EXPECT_EQ(Cell(*again, row, column).picture_bytes, bytes) << row << "," << column;
  }
}

// A paper of the printer's own beyond the standard names prints on that paper, not on A4.
TEST_F(TemplateDesignerWindowTest, APrinterPaperChosenInTheDesignerIsThePaperPrinted) {
  const std::string id = Template("法律纸");
  ASSERT_TRUE(RunSql("insert into wxsj (ID, KID, BH) values (5311, '3', 'XS5311')"));
  // The parameters are set by hand because Open creates the ordinary designer, whose paper list
  // depends on the default printer of the machine running the test.
  SetWindowParam(kPrintTemplateIdParam, id);
  SetWindowParam(kPrintTemplateKindParam, "");
  PrintTemplateDesignerWindow* window = ShowKept(new StandInPrinterDesigner());
  QComboBox& papers = Combo(*window, "组合框纸张类型");
  // The item data is 1000 plus the paper's index in PrinterPapers(), so Legal at index 2 gives
  // 1002. This is an ASSERT because the choice of Legal further down needs the item to be there.
  ASSERT_EQ(papers.itemData(papers.findText(QStringLiteral("Legal"))).toInt(), 1002)
      << "the printer's third paper, outside the standard names";
  ASSERT_TRUE(ui::Click(window, QStringLiteral("按钮页面设置")));
  ASSERT_TRUE(ui::Choose(window, QStringLiteral("组合框纸张类型"), QStringLiteral("Legal")));
  ASSERT_TRUE(ui::Click(window, QStringLiteral("按钮纸张确定")));
  dialogs.Message(kAnswerYes, QStringLiteral("你要复盖"))
      .Message(kAnswerOk, QStringLiteral("数据保存成功！"));
  window->OnSave();

  const std::string pdf = (folder_.path() / "legal.pdf").string();
  // The queued preview is given a PDF path, and that file is what pdfinfo measures afterwards. The
  // expected size is in points, 72 to the inch: 8.5 x 72 = 612 and 14 x 72 = 1008.
  dialogs.Preview(false, QString::fromStdString(pdf));
  EXPECT_TRUE(PrintWithTemplate(id, "5311"));
  EXPECT_EQ(dialogs.Pending(), 0);
  const std::string info = testing_support::CommandOutput("pdfinfo '" + pdf + "'");
  EXPECT_NE(info.find("612 x 1008 pts"), std::string::npos) << "Legal, 8.5 x 14 inches:\n" << info;
}

TEST_F(TemplateDesignerWindowTest, RowTypesFollowTheFieldsTheirRowsHold) {
  PrintTemplateDesignerWindow* window = Open(Template("行样"));  // row 2 is the detail row
  const TemplateCatalogue& catalogue = window->controller().catalogue();
  // Both lists must have entries, since back() and front() are called on them below and have no
  // defined result on an empty vector.
  ASSERT_FALSE(catalogue.lines.empty() || catalogue.head.empty());
  const auto token = [](const TemplateCatalogueField& field) {
    return "%" + field.caption + "_" + field.reference + "%";
  };
  // The text is written straight into the sheet, so the row type is judged by a field known to be
  // in the catalogue. A token has the form %caption_reference%, like %数量_wxmx.SL%.
  window->controller().sheet().Cell(2, 1).text = token(catalogue.lines.back());
  QComboBox& row_type = Combo(*window, "行类型组合框");
  Select(*window, 1, 0, 1, 0);
  EXPECT_EQ(row_type.currentText(), QStringLiteral("表体行"));

  // A detail field keeps the row a detail row; the cursor goes to it.
  Select(*window, 1, 2, 1, 2);
  dialogs.Message(kAnswerOk, QStringLiteral("此行已有明细字段，不能设置为自由行"));
  // Item 0 of the list is the free row and item 1 the detail row. After a refusal the list must
  // show the old type again, or it would contradict detail_row().
  window->OnRowTypeChosen(0);
  EXPECT_EQ(window->controller().detail_row(), 2);
  EXPECT_EQ(row_type.currentText(), QStringLiteral("表体行"));
  EXPECT_EQ(Grid(*window).CurrentColumn(), 0);

  // A head field keeps row 1 free; a system field does not count.
  window->controller().sheet().Cell(1, 2).text = "%单位名称%";
  window->controller().sheet().Cell(1, 3).text = token(catalogue.head.front());
  Select(*window, 0, 0, 0, 0);
  dialogs.Message(kAnswerOk, QStringLiteral("此行已有表头字段，不能设置为表体行"));
  window->OnRowTypeChosen(1);
  EXPECT_EQ(window->controller().detail_row(), 2);
  EXPECT_EQ(row_type.currentText(), QStringLiteral("自由行"));
  EXPECT_EQ(Grid(*window).CurrentColumn(), 2);
  window->controller().sheet().Cell(1, 3).text = "";
  // With the head field cleared only the system field is left, so row 1 may become the detail row.
  // There is one detail row at a time, so row 2 loses the role; choosing the free type afterwards
  // leaves 0, which means none.
  window->OnRowTypeChosen(1);
  EXPECT_EQ(window->controller().detail_row(), 1) << "a second detail row moves it";
  EXPECT_TRUE(window->controller().modified());

  // A system field does not keep row 1 from becoming free again.
  window->OnRowTypeChosen(0);
  EXPECT_EQ(window->controller().detail_row(), 0);
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(TemplateDesignerWindowTest, FieldsArePlacedWithTheirQuestions) {
  PrintTemplateDesignerWindow* window = Open(Template("字段样"));
  auto* chooser = window->Find<QFrame>(QStringLiteral("画板1"));
  auto& heads = *window->Find<QTreeWidget>(QStringLiteral("超级列表框表头"));
  auto& lines = *window->Find<QTreeWidget>(QStringLiteral("超级列表框表体"));
  ASSERT_GT(heads.topLevelItemCount(), 0);
  ASSERT_GT(lines.topLevelItemCount(), 0);
  int staff = -1;
  // The staff field is looked up by its reference wxsj.YGID, because its place in the list is not
  // fixed. It is a special case: what goes into the cell is not that reference but ygsj.MC after
  // the field's caption.
  for (int i = 0; i < heads.topLevelItemCount(); ++i)
    if (heads.topLevelItem(i)->text(1) == QStringLiteral("wxsj.YGID")) staff = i;
  ASSERT_GE(staff, 0);

  // On a free row: the head field replaces the text, and the chooser closes.
  Select(*window, 0, 0, 0, 0);
  ASSERT_TRUE(ui::Click(window, QStringLiteral("超级按钮选择字段")));
  EXPECT_TRUE(chooser->isVisible());
  auto* tabs = window->Find<QTabWidget>(QStringLiteral("高级选择夹1"));
  EXPECT_FALSE(tabs->isTabEnabled(1));
  window->InsertField(DesignerFieldTab::kHead, staff);
  EXPECT_EQ(Cell(*window, 1, 1).text, "%" + heads.topLevelItem(staff)->text(0).toStdString() + "_ygsj.MC%");
  EXPECT_FALSE(chooser->isVisible());

  // A line field on a free row is refused.
  dialogs.Message(kAnswerOk, QStringLiteral("此行是【自由行】不能选择此项目！"));
  // Calling InsertField directly goes round the disabled tab, so the method itself has to refuse a
  // line field on a free row and leave the cell's text alone.
  window->InsertField(DesignerFieldTab::kLines, 0);
  EXPECT_EQ(Cell(*window, 1, 1).text, "%" + heads.topLevelItem(staff)->text(0).toStdString() + "_ygsj.MC%");

  // On the detail row a field of another list asks: No keeps the cell, Yes places it; 保留 keeps the
  // chooser open; a system item has no reference.
  Select(*window, 1, 1, 1, 1);
  // With this box ticked the chooser stays open after a field is placed. Before, with the box
  // unticked, the first insertion closed it.
  window->Find<QCheckBox>(QStringLiteral("选择框1"))->setChecked(true);
  ASSERT_TRUE(ui::Click(window, QStringLiteral("超级按钮选择字段")));
  EXPECT_TRUE(tabs->isTabEnabled(1) && !tabs->isTabEnabled(0));
  dialogs.Message(kAnswerNo, QStringLiteral("此行是【表体行】，是否确定要选择不是表体行字段？"));
  window->InsertField(DesignerFieldTab::kSystem, 0);
  EXPECT_EQ(Cell(*window, 2, 2).text, "");
  dialogs.Message(kAnswerYes, QStringLiteral("此行是【表体行】"));
  window->InsertField(DesignerFieldTab::kSystem, 0);
  EXPECT_EQ(Cell(*window, 2, 2).text, "%单位名称%");
  EXPECT_TRUE(chooser->isVisible());
  // A line field belongs on the detail row, so no question is queued for it. It replaces the
  // system field already in the cell instead of being added to it.
  window->InsertField(DesignerFieldTab::kLines, 0);
  EXPECT_EQ(Cell(*window, 2, 2).text, "%" + lines.topLevelItem(0)->text(0).toStdString() + "_" +
                                          lines.topLevelItem(0)->text(1).toStdString() + "%");
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(TemplateDesignerWindowTest, ThePagePanelBuildsTheTextThePreviewShows) {
  PrintTemplateDesignerWindow* window = Open(Template("页样"));
  QComboBox& papers = Combo(*window, "组合框纸张类型");
  // The last entry of the paper list carries -1 and stands for 自定义纸张, the entry that opens the
  // fields for a paper of the user's own.
  EXPECT_EQ(papers.itemData(papers.count() - 1).toInt(), -1);
  EXPECT_EQ(papers.currentData().toInt(), 2) << "the template's paper";

  // The custom paper: its fields empty when chosen, an existing name asks first.
  ASSERT_TRUE(ui::Click(window, QStringLiteral("按钮页面设置")));
  // Old text is put into the name field first; without it, the check that choosing the custom
  // entry empties the field would pass even if nothing were cleared.
  window->Find<QLineEdit>(QStringLiteral("编辑框1"))->setText(QStringLiteral("旧"));
  ASSERT_TRUE(ui::Choose(window, QStringLiteral("组合框纸张类型"), QStringLiteral("自定义纸张")));
  EXPECT_TRUE(window->Find<QGroupBox>(QStringLiteral("外形框1"))->isVisibleTo(window));
  EXPECT_EQ(*ui::TextOf(window, QStringLiteral("编辑框1")), QString());
  ASSERT_TRUE(ui::Type(window, QStringLiteral("编辑框1"), QStringLiteral("票据")));
  ASSERT_TRUE(ui::Type(window, QStringLiteral("编辑框2"), QStringLiteral("21")));
  ASSERT_TRUE(ui::Type(window, QStringLiteral("编辑框3"), QStringLiteral("9.3")));
  ASSERT_TRUE(ui::Click(window, QStringLiteral("按钮_增加自定义纸")));
  EXPECT_EQ(papers.currentText(), QStringLiteral("票据"));
  // Adding a paper makes it the current choice, and choosing the custom entry again empties the
  // fields, so all three values have to be typed anew to reach the question about the existing
  // name.
  ASSERT_TRUE(ui::Choose(window, QStringLiteral("组合框纸张类型"), QStringLiteral("自定义纸张")));
  ASSERT_TRUE(ui::Type(window, QStringLiteral("编辑框1"), QStringLiteral("票据")));
  ASSERT_TRUE(ui::Type(window, QStringLiteral("编辑框2"), QStringLiteral("24")));
  ASSERT_TRUE(ui::Type(window, QStringLiteral("编辑框3"), QStringLiteral("9.3")));
  dialogs.Message(kAnswerNo, QStringLiteral("自定义的纸张名称已存在，是否复盖原来的纸张信息？"));
  ASSERT_TRUE(ui::Click(window, QStringLiteral("按钮_增加自定义纸")));
  // The file is read back instead of the list, to show that No leaves the stored width at 21 and
  // that Yes then replaces it with 24.
  EXPECT_EQ(ReadDesignerCustomPapers(session_->sys_ini_path()).front().width, "21");
  dialogs.Message(kAnswerYes, QStringLiteral("自定义的纸张名称已存在"));
  ASSERT_TRUE(ui::Click(window, QStringLiteral("按钮_增加自定义纸")));
  EXPECT_EQ(ReadDesignerCustomPapers(session_->sys_ini_path()).front().width, "24");
  // The name 坏 is entered without a width or height, since choosing the custom entry has just
  // emptied both fields, and adding such a paper has to fail with this message.
  dialogs.Message(kAnswerOk, QStringLiteral("自定义纸张 【坏】失败！"));
  ASSERT_TRUE(ui::Choose(window, QStringLiteral("组合框纸张类型"), QStringLiteral("自定义纸张")));
  ASSERT_TRUE(ui::Type(window, QStringLiteral("编辑框1"), QStringLiteral("坏")));
  ASSERT_TRUE(ui::Click(window, QStringLiteral("按钮_增加自定义纸")));

  // Neither orientation, the custom paper chosen: the text carries its size and no orientation.
  ASSERT_TRUE(ui::Choose(window, QStringLiteral("组合框纸张类型"), QStringLiteral("票据")));
  // Qt keeps one button of an exclusive group checked and ignores setChecked(false) on it, so the
  // exclusivity has to be switched off before the panel can be brought to a state with no
  // orientation.
  window->Find<QRadioButton>(QStringLiteral("单选框纵"))->setAutoExclusive(false);
  window->Find<QRadioButton>(QStringLiteral("单选框纵"))->setChecked(false);
  ASSERT_TRUE(ui::Type(window, QStringLiteral("编辑框下边距"), QString()));
  ASSERT_TRUE(ui::Click(window, QStringLiteral("按钮纸张确定")));
  const std::string text = window->controller().PageSetupText();
  EXPECT_NE(text.find("papername:'票据',width:'24',height:'9.3'"), std::string::npos) << text;
  EXPECT_EQ(text.find("orientation"), std::string::npos) << text;
  // An emptied margin is written as the bare unit, with no number in front of it, and not as 0mm.
  EXPECT_NE(text.find("marginBottom:'mm'"), std::string::npos) << text;

  // 打印设置 fills the panel; the preview shows the panel's settings on the custom paper.
  dialogs.PageSetup(true);
  ASSERT_TRUE(ui::TriggerMenuItem(window, QStringLiteral("文件"), QStringLiteral("打印设置")));
  // The margin is typed after 打印设置 has filled the panel, as that could overwrite it, and is not
  // confirmed. The preview has to take it from the panel all the same: 33 mm becomes 330 tenths,
  // and the paper width of 24 becomes 2400.
  ASSERT_TRUE(ui::Type(window, QStringLiteral("编辑框上边距"), QStringLiteral("33")));
  dialogs.Preview(false);
  ASSERT_TRUE(ui::TriggerMenuItem(window, QStringLiteral("文件"), QStringLiteral("打印预览")));
  EXPECT_EQ(window->controller().sheet().settings().margin_top, 330);
  EXPECT_EQ(window->controller().sheet().settings().custom_width, 2400);
  EXPECT_EQ(dialogs.Pending(), 0);
}

}  // namespace
}  // namespace vz
