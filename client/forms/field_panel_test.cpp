#include "client/forms/field_panel.h"

#include <QKeyEvent>
#include <QLineEdit>

#include <string>
#include <vector>

#include "client/forms/date_typing.h"
#include "client/forms/drop_down_hand_over.h"
#include "client/forms/field_captions.h"
#include "client/forms/field_layout.h"
#include "platform/ui/canvas.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/testing/window_test_fixture.h"
#include "platform/ui/window.h"

namespace vz {
namespace {

using ui::ClickAt;
using ui::PressKey;

// A layout text in the relaxed form the built-in defaults use.
constexpr const char* kHeadLayout =
    "{n:\"XS\",c:\"销售单\",H:{"
    "DWID:{c:\"客户名称\",w:260,t:2,n:1,l:0},"
    "RQ:{c:\"日期\",w:150,t:6},"
    "\"-\":{c:\"-\",w:1},"
    "KFID:{c:\"仓库\",w:160,t:0,x:1,g:0,p:\"1\"},"
    "BZ:{c:\"备注\",w:0},"
    "SL:{c:\"数量\",w:100,cc:2.7}},"
    "F:{JE:{c:\"金额\",w:120}}}";

class FieldPanelTest : public ui::WindowTest {
 protected:
  FieldPanelTest() {
    window_ = new ui::Window;
    window_->resize(640, 400);
    canvas_ = window_->Add<ui::Canvas>(QStringLiteral("画板1"), QRect(0, 0, 600, 300));
    edit_ = window_->Add<QLineEdit>(QStringLiteral("编辑框1"), QRect(0, 0, 10, 10));
    window_->Show();
    panel_.Attach(canvas_, edit_);
  }

  ~FieldPanelTest() override { window_->Destroy(); }

  forms::CellRect Cell(int index) const {
    const std::optional<forms::CellRect> cell = forms::ParseCellRect(panel_.GetFieldRect(index));
    EXPECT_TRUE(cell) << "field " << index << " has no cell";
    return cell.value_or(forms::CellRect{});
  }

  // A point inside the cell of a field, and one on its button.
  QPoint InCell(int index) const { return QPoint(Cell(index).left + 5, Cell(index).top + 5); }
  QPoint OnButton(int index) const {
    const forms::CellRect cell = Cell(index);
    return QPoint(cell.left + cell.width + 10, cell.top + 5);
  }
  // A point on no field.
  QPoint Elsewhere() const { return QPoint(2, canvas_->height() - 2); }

  void Click(const QPoint& point) { ClickAt(canvas_, point); }

  // Replaces the edit box's text key by key, as the operator types.
  void TypeText(const QString& text) { ASSERT_TRUE(ui::Type(window_, QStringLiteral("编辑框1"), text)); }

  // Enter in the edit box steps to the next field, as the record edit windows wire it.
  void StepOnEnter() {
    ui::OnEvent(edit_, QEvent::KeyPress, [this](QEvent* event) {
      if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Return) return false;
      panel_.MoveToNextField();
      return true;
    });
  }

  // Counts the first handler's runs.
  void CountValueListOpenings() {
    panel_.AddEventHandler(kOpenValueListEvent, [this] { ++value_lists_opened_; });
  }

  ui::Window* window_ = nullptr;
  ui::Canvas* canvas_ = nullptr;
  QLineEdit* edit_ = nullptr;
  FieldPanel panel_;
  int value_lists_opened_ = 0;
};

TEST_F(FieldPanelTest, LayoutTextEntriesBecomeFieldsWithTheirSettings) {
  panel_.Attach(canvas_, edit_, kHeadLayout);
  ASSERT_EQ(panel_.GetFieldCount(), 5);  // BZ has no width
  EXPECT_EQ(edit_->parentWidget(), canvas_);
  EXPECT_FALSE(edit_->isVisible());

  EXPECT_EQ(panel_.GetFieldKey(1), "DWID");
  EXPECT_EQ(panel_.GetFieldCaption(1), "客户名称");
  EXPECT_EQ(panel_.GetFieldWidth(1), 260);
  EXPECT_EQ(panel_.GetFieldInputType(1), "2");
  EXPECT_EQ(panel_.GetFieldRequired(1), "1");
  EXPECT_EQ(panel_.GetFieldPartnerType(1), "0");
  EXPECT_EQ(panel_.GetFieldKey(3), "-");
  EXPECT_EQ(panel_.GetFieldInputType(4), "0");
  EXPECT_EQ(panel_.GetFieldAttribute1(4), "1");
  EXPECT_EQ(panel_.GetFieldAttribute2(4), "0");
  EXPECT_EQ(panel_.GetFieldReadOnly(4), 1);
  EXPECT_EQ(panel_.GetFieldReadOnly(1), 0);
  EXPECT_EQ(panel_.GetFieldRequired(2), "");
  EXPECT_EQ(panel_.GetFieldExtraNumber(1), 0);

  panel_.LoadFields(kHeadLayout, "F", 0, 1);
  ASSERT_EQ(panel_.GetFieldCount(), 1);
  EXPECT_EQ(panel_.GetFieldKey(1), "JE");

  panel_.LoadFields(kHeadLayout, "", 1, 1);  // every key, widths of 0 included
  EXPECT_EQ(panel_.GetFieldCount(), 6);
  EXPECT_EQ(panel_.FindField("BZ"), 5);

  panel_.LoadFields("not a layout", "H", 0, 1);
  EXPECT_EQ(panel_.GetFieldCount(), 0);
}

TEST_F(FieldPanelTest, AccessorsCheckTheIndexAndKeysMatchAsDocumented) {
  panel_.AddField("单位", "DWID", 200, 0, "0");
  panel_.AddField("密码", "MM", 200, 1, "2.7");
  EXPECT_EQ(panel_.GetFieldInputType(1), "");
  EXPECT_EQ(panel_.GetFieldInputType(2), "-1");
  EXPECT_EQ(panel_.GetFieldWidth(2), 200);

  EXPECT_EQ(panel_.GetFieldKey(0), "");
  EXPECT_EQ(panel_.GetFieldValue(3), "");
  EXPECT_EQ(panel_.GetFieldWidth(3), -1);
  EXPECT_EQ(panel_.GetFieldExtraNumber(-1), -1);
  EXPECT_EQ(panel_.GetFieldReadOnly(9), 0);
  EXPECT_EQ(panel_.SetFieldInputType(3, "1"), 0);
  EXPECT_EQ(panel_.RemoveField(3), 0);
  panel_.SetFieldValue(3, "x");
  panel_.ClearFieldOptions(3);
  EXPECT_EQ(panel_.FindField("dwid"), -1);
  EXPECT_EQ(panel_.FindField("DWID"), 1);

  // Only the field's key is lower-cased, so the caller passes the key in lower case.
  EXPECT_EQ(panel_.SetFieldDataByKey("DWID", "7"), 0);
  EXPECT_EQ(panel_.SetFieldDataByKey("dwid", "7"), 1);
  EXPECT_EQ(panel_.GetFieldData(1), "7");

  EXPECT_EQ(panel_.RemoveField(1), 1);
  EXPECT_EQ(panel_.GetFieldKey(1), "MM");
}

TEST_F(FieldPanelTest, LayoutPlacesFieldsAfterTheLabelColumnAndSizesTheCanvas) {
  panel_.AddField("号", "A", 250);
  panel_.AddField("操作员号", "B", 250);
  panel_.SetFieldInputType(2, "1");
  panel_.Layout(70, 30, 26, 0);
  const int label = canvas_->TextWidth(QStringLiteral("操作员号")) + 8;
  EXPECT_EQ(panel_.GetFieldRect(1), forms::FormatCellRect({70 + label, 30, 250, 26}));
  // 600 pixels do not hold both: the second wraps below, its cell 20 short for the button.
  EXPECT_EQ(panel_.GetFieldRect(2), forms::FormatCellRect({70 + label, 30 + 26 + 3, 230, 26}));
  EXPECT_EQ(canvas_->height(), 30 + 26 + 3 + 26 + 6);
  EXPECT_FALSE(edit_->hasFrame());

  panel_.Layout(std::nullopt, std::nullopt, 10);
  EXPECT_EQ(Cell(1).height, 22);
  panel_.Layout(std::nullopt, std::nullopt, 11);
  EXPECT_EQ(Cell(1).height, 11);
  EXPECT_EQ(Cell(1).left, 70 + label);  // the margins given before stay
}

TEST_F(FieldPanelTest, PlaceFieldWrapsTheThirdOfThreeWideFields) {
  panel_.AddField("甲", "A", 200);
  panel_.AddField("乙", "B", 200);
  panel_.AddField("丙", "C", 200);
  panel_.Layout(10, 10);  // margins; rects are replaced below
  int x = 10;
  int y = 10;
  EXPECT_EQ(panel_.PlaceField(x, y, 0, 1, 40), 254);
  EXPECT_EQ(panel_.PlaceField(x, y, 0, 2, 40), 498);
  EXPECT_EQ(panel_.PlaceField(x, y, 0, 3, 40), 254);
  EXPECT_EQ(y, 10 + 22 + 3);
  EXPECT_EQ(panel_.GetFieldRect(2), "294,10,200,22");
  EXPECT_EQ(panel_.GetFieldRect(3), "50,35,200,22");
  // A bad index leaves the flow where it was.
  EXPECT_EQ(panel_.PlaceField(x, y, 0, 4, 40), 254);
  EXPECT_EQ(y, 35);
}

TEST_F(FieldPanelTest, ColumnCountGivesEqualColumnsAndSpansCoverLabels) {
  canvas_->resize(800, 300);
  panel_.AddField("名称", "MC", 0);
  panel_.AddField("地址", "DZ", 0, 0, "2");
  panel_.AddField("备注", "BZ", 0);
  panel_.SetColumnCount(5);
  panel_.Layout(10, 10, 26);
  const int label = canvas_->TextWidth(QStringLiteral("名称")) + 8;
  const int unit = forms::ColumnUnitWidth(800, 10, 5, label);
  EXPECT_EQ(Cell(1).width, unit);
  EXPECT_EQ(Cell(2).width, 2 * unit + label + 4);
  EXPECT_EQ(Cell(2).left, 10 + label + unit + 4 + label);
  EXPECT_EQ(Cell(3).top, 10);  // 1 + 2 + 1 columns share the row
}

TEST_F(FieldPanelTest, SeparatorsStartANewRowAtTheLeftMargin) {
  panel_.AddField("甲", "A", 100);
  panel_.AddField("-", "-", 1);
  panel_.AddField("乙", "B", 100);
  panel_.AddField("收款", "-", 1);
  panel_.AddField("丙", "C", 100);
  panel_.Layout(10, 10, 22);
  EXPECT_EQ(panel_.GetFieldRect(2), "");
  EXPECT_EQ(panel_.GetFieldRect(4), "");
  const int label = Cell(1).left - 10;
  EXPECT_EQ(Cell(3).left, 10 + label);
  EXPECT_EQ(Cell(3).top, 10 + 12 + 22 + 1);
  EXPECT_EQ(Cell(5).left, 10 + label);
  EXPECT_EQ(Cell(5).top, Cell(3).top + 22 + 22 + 1);
}

TEST_F(FieldPanelTest, AValueIsDrawnCutToItsCellAndKeepsItsLineBreaks) {
  panel_.AddField("备注", "BZ", 120);
  panel_.Layout(10, 10);
  const std::string long_value = "上门检修空调外机压缩机不启动需更换电容";
  panel_.SetFieldValue(1, long_value);
  const QRect drawn = canvas_->ItemBounds(canvas_->ItemCount() - 1);
  EXPECT_GT(drawn.width(), 0);
  EXPECT_LT(drawn.width(), Cell(1).width);
  EXPECT_GT(drawn.width(), Cell(1).width - 2 * canvas_->TextWidth(QStringLiteral("号")));
  EXPECT_EQ(panel_.GetFieldValue(1), long_value);

  // The stored value keeps its line breaks through repaints and an edit that changes nothing.
  const std::string two_lines = "第一行\r\n第二行";
  panel_.SetFieldValue(1, two_lines);
  panel_.Layout();
  EXPECT_EQ(panel_.GetFieldValue(1), two_lines);
  panel_.StoreFieldValue(1, two_lines, 1);
  EXPECT_EQ(panel_.GetFieldValue(1), two_lines);
  Click(InCell(1));
  Click(Elsewhere());
  EXPECT_EQ(panel_.GetFieldValue(1), two_lines);
}

TEST_F(FieldPanelTest, AClickPutsTheEditBoxOnTheFieldAndTheNextClickCommitsIt) {
  panel_.AddField("名称", "MC", 200);
  panel_.AddField("地址", "DZ", 200);
  panel_.Layout(10, 10, 26);
  panel_.SetFieldValue(1, "张三");

  Click(InCell(1));
  const forms::CellRect cell = Cell(1);
  EXPECT_EQ(panel_.GetActiveFieldIndex(), 1);
  EXPECT_EQ(panel_.GetActiveFieldKey(), "MC");
  EXPECT_TRUE(edit_->isVisible());
  EXPECT_EQ(edit_->geometry(), QRect(cell.left + 1, cell.top + 1, cell.width - 2, cell.height - 2));
  EXPECT_EQ(edit_->text(), QStringLiteral("张三"));
  EXPECT_EQ(edit_->echoMode(), QLineEdit::Normal);
  TypeText(QStringLiteral("李四"));
  EXPECT_EQ(panel_.GetFieldValue(1), "张三");  // not yet committed

  Click(InCell(2));
  EXPECT_EQ(panel_.GetFieldValue(1), "李四");
  EXPECT_EQ(panel_.GetActiveFieldIndex(), 2);

  // Outside every field: the edit box goes out of sight and nothing stays active.
  Click(Elsewhere());
  EXPECT_EQ(panel_.GetActiveFieldIndex(), -1);
  EXPECT_LT(edit_->geometry().right(), 0);
  EXPECT_EQ(panel_.HitTest(0, 0), 0);
}

TEST_F(FieldPanelTest, LeavingTheCanvasCommitsTheActiveField) {
  panel_.AddField("名称", "MC", 200);
  panel_.Layout(10, 10);
  Click(InCell(1));
  TypeText(QStringLiteral("王五"));
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(canvas_, &leave);
  EXPECT_EQ(panel_.GetFieldValue(1), "王五");
  EXPECT_EQ(panel_.GetActiveFieldIndex(), 1);  // the field stays active

  TypeText(QStringLiteral("赵六"));
  QEvent enter(QEvent::Enter);
  QCoreApplication::sendEvent(edit_, &enter);  // the pointer onto the edit box
  EXPECT_EQ(panel_.GetFieldValue(1), "赵六");
}

// A save shows the stored values while a field may still hold the edit box: the next commit (the pointer
// leaving, a second save) keeps what the program set, never the edit box's older text.
TEST_F(FieldPanelTest, AValueSetOnTheFieldBeingEditedIsWhatTheNextCommitKeeps) {
  panel_.AddField("单号", "BH", 200);
  panel_.AddField("预约时间", "YYSJ", 200);
  panel_.SetFieldInputType(2, "7");
  panel_.Layout(10, 10, 26);
  const struct {
    int field;
    const char* before;
    const char* set;
    QString shown;
  } cases[] = {{1, "[自动]", "WX-0001", QStringLiteral("WX-0001")},
               {2, "2026-12-01 09:00", "2026-12-15 10:30", QStringLiteral("2026-12-15 10:30")}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    panel_.SetFieldValue(c.field, c.before);
    Click(InCell(c.field));
    ASSERT_EQ(panel_.GetActiveFieldIndex(), c.field);
    panel_.CommitEdit();
    panel_.SetFieldValue(c.field, c.set);
    EXPECT_EQ(edit_->text(), c.shown);
    panel_.CommitEdit();
    EXPECT_EQ(panel_.GetFieldValue(c.field), c.set);
    Click(Elsewhere());
  }
}

TEST_F(FieldPanelTest, ButtonZonesOpenTheValueList) {
  panel_.AddField("日期", "RQ", 150);
  panel_.SetFieldInputType(1, "6");
  panel_.AddField("类别", "LB", 150);
  panel_.SetFieldInputType(1 + 1, "0");
  panel_.AddField("名称", "MC", 150);
  panel_.AddField("客户", "DWID", 150);
  panel_.SetFieldInputType(4, "3");
  panel_.Layout(10, 10, 26);
  CountValueListOpenings();

  Click(InCell(1));  // inside an editable cell
  EXPECT_EQ(value_lists_opened_, 0);
  Click(OnButton(1));  // the calendar picture
  EXPECT_EQ(value_lists_opened_, 1);
  EXPECT_EQ(panel_.GetActiveFieldIndex(), 1);

  Click(InCell(2));  // a drop-down without typing: anywhere
  EXPECT_EQ(value_lists_opened_, 2);
  EXPECT_FALSE(edit_->isEnabled());

  Click(QPoint(Cell(3).left + Cell(3).width + 10, Cell(3).top + 5));  // plain: no zone past the cell
  EXPECT_EQ(value_lists_opened_, 2);
  EXPECT_NE(panel_.GetActiveFieldIndex(), 3);

  Click(InCell(4));
  EXPECT_EQ(value_lists_opened_, 2);
  EXPECT_TRUE(edit_->isEnabled());
  Click(OnButton(4));
  EXPECT_EQ(value_lists_opened_, 3);
}

TEST_F(FieldPanelTest, ReadOnlyFieldsRefuseEdits) {
  panel_.AddField("仓库", "KFID", 160);
  panel_.SetFieldInputType(1, "0");
  panel_.AddField("日期", "RQ", 150);
  panel_.SetFieldInputType(2, "6");
  panel_.AddField("名称", "MC", 160);
  for (int i = 1; i <= 3; ++i) panel_.SetFieldReadOnly(i, 1);
  panel_.Layout(10, 10, 26);
  panel_.SetFieldValue(1, "总仓");
  panel_.SetFieldData(1, "3");
  panel_.SetFieldValue(2, "2024-13-01");
  panel_.SetFieldValue(3, "固定名称");
  CountValueListOpenings();

  const int items_before = canvas_->ItemCount();
  Click(InCell(1));
  EXPECT_EQ(canvas_->ItemCount(), items_before);  // no highlight frame
  EXPECT_FALSE(edit_->isEnabled());
  Click(OnButton(2));
  Click(InCell(3));
  EXPECT_FALSE(edit_->isEnabled());
  for (const QChar c : QStringLiteral("xyz")) PressKey(edit_, c.unicode(), c);
  Click(Elsewhere());

  EXPECT_EQ(value_lists_opened_, 0);
  EXPECT_EQ(panel_.GetFieldValue(1), "总仓");
  EXPECT_EQ(panel_.GetFieldData(1), "3");
  EXPECT_EQ(panel_.GetFieldValue(2), "2024-13-01");  // a click does not rewrite a read-only date
  EXPECT_EQ(panel_.GetFieldValue(3), "固定名称");
}

TEST_F(FieldPanelTest, MaskedFieldsKeepTheClearTextAsData) {
  panel_.AddField("操作员号", "YGID", 200);
  panel_.AddField("密码", "MM", 200, 1);
  panel_.Layout(70, 30, 26);
  Click(InCell(2));
  EXPECT_EQ(edit_->echoMode(), QLineEdit::Password);
  const QString typed = QStringLiteral("abcdefghij0123456789");  // 20 characters
  TypeText(typed);
  Click(InCell(1));
  EXPECT_EQ(panel_.GetFieldValue(2), "******************");
  EXPECT_EQ(panel_.GetFieldData(2), typed.toStdString());
  EXPECT_EQ(edit_->echoMode(), QLineEdit::Normal);

  Click(InCell(2));  // editing again shows the clear text, in password entry
  EXPECT_EQ(edit_->text(), typed);
  EXPECT_EQ(edit_->echoMode(), QLineEdit::Password);

  // A click in the 20 pixels right of the cell still reaches the field; nothing is drawn there.
  Click(Elsewhere());
  Click(OnButton(2));
  EXPECT_EQ(panel_.GetActiveFieldIndex(), 2);
}

TEST_F(FieldPanelTest, DateFieldsStartAndCommitOnlyPossibleDates) {
  panel_.AddField("日期", "RQ", 150);
  panel_.SetFieldInputType(1, "6");
  panel_.AddField("预约时间", "YYSJ", 180);
  panel_.SetFieldInputType(2, "7");
  panel_.AddField("交货日期", "JHRQ", 150);
  panel_.SetFieldInputType(3, "6");
  panel_.Layout(10, 10, 26);
  panel_.SetFieldValue(1, "2024-13-05");
  panel_.SetFieldValue(2, "2024-13-05 10:00");

  Click(InCell(1));
  EXPECT_EQ(edit_->text(), QStringLiteral("0000-00-00"));
  EXPECT_EQ(edit_->maxLength(), 10);
  Click(InCell(2));
  EXPECT_EQ(panel_.GetFieldValue(1), "0000-00-00");
  EXPECT_EQ(edit_->text(), QStringLiteral("0000-00-00 00:00"));
  EXPECT_EQ(edit_->maxLength(), 16);
  TypeText(QStringLiteral("2024-02-20 09:05"));
  Click(InCell(3));
  EXPECT_EQ(panel_.GetFieldValue(2), "2024-02-20 09:05");
  EXPECT_EQ(edit_->text(), QString());  // an empty date starts empty

  Click(Elsewhere());
  EXPECT_EQ(panel_.GetFieldValue(3), "");  // and stays empty
  Click(InCell(3));
  TypeText(QStringLiteral("2024-13-01"));
  Click(Elsewhere());
  EXPECT_EQ(panel_.GetFieldValue(3), "2024-13-01");  // kept as typed, for the save to refuse
  Click(InCell(3));
  EXPECT_EQ(edit_->text(), QStringLiteral("2024-13-01")) << "back in the field, the typed date is corrected";
  TypeText(QStringLiteral("2024-02-29"));
  Click(Elsewhere());
  EXPECT_EQ(panel_.GetFieldValue(3), "2024-02-29");

  // A stored date-time shows as far as the field's length.
  panel_.SetFieldValue(1, "2024-02-15 10:30:00");
  Click(InCell(1));
  EXPECT_EQ(edit_->text(), QStringLiteral("2024-02-15"));
}

// The save's check: a date typed that the panel could not read is refused, naming its field, until the
// field holds a date again; the empty date of an older record, or an empty field, is none.
TEST_F(FieldPanelTest, ADateTypedThatCannotBeReadIsRefusedAtSaveUntilTheFieldHoldsADateAgain) {
  panel_.AddField("日期", "RQ", 150);
  panel_.SetFieldInputType(1, "6");
  panel_.AddField("预约时间", "YYSJ", 180);
  panel_.SetFieldInputType(2, "7");
  panel_.AddField("电话", "DH", 150);
  panel_.Layout(10, 10, 26);
  panel_.SetFieldValue(1, "0000-00-00");
  StepOnEnter();
  const auto refusal = [this] { return UnreadableDateMessage({&panel_}); };

  Click(InCell(1));
  Click(InCell(2));  // the older record's empty date committed as it shows
  Click(Elsewhere());
  EXPECT_EQ(panel_.GetFieldValue(1), "0000-00-00");
  EXPECT_EQ(panel_.GetFieldValue(2), "");
  EXPECT_EQ(refusal(), "");

  Click(InCell(2));
  TypeText(QStringLiteral("2024-13-05 10:00"));
  Click(Elsewhere());
  EXPECT_EQ(panel_.GetFieldValue(2), "2024-13-05 10:00");
  EXPECT_EQ(refusal(), "【预约时间】 信息日期格式错误！");
  panel_.CommitEdit();  // the save commits again: the field stays refused
  EXPECT_EQ(refusal(), "【预约时间】 信息日期格式错误！");

  // Stepped past with Enter, the typed text stays as it is: refused too, the first such field named.
  Click(InCell(1));
  TypeText(QStringLiteral("2024-02-30"));
  PressKey(edit_, Qt::Key_Return);
  EXPECT_EQ(panel_.GetFieldValue(1), "2024-02-30");
  EXPECT_EQ(refusal(), "【日期】 信息日期格式错误！");

  // Enter brought the box onto the refused field; leaving it untouched keeps the refusal. A readable
  // date typed, picked or given by the window ends it.
  Click(InCell(1));
  TypeText(QStringLiteral("2024-02-29"));
  Click(Elsewhere());
  EXPECT_EQ(refusal(), "【预约时间】 信息日期格式错误！");
  panel_.SetFieldValue(2, "");
  EXPECT_EQ(refusal(), "");
  panel_.SetFieldValue(3, "gestern");
  EXPECT_EQ(refusal(), "") << "only date fields are read as dates";
}

// A lookup field shows what was typed, whether a record was picked or not: the record stays only while
// its name is shown, and a text without one is left for the save to settle or refuse (an exact name
// typed into an empty field is no blank).
TEST_F(FieldPanelTest, LookupFieldsKeepTheTypedTextAndTheirRecordOnlyUnderItsName) {
  panel_.AddField("仓库", "KFID", 160);
  panel_.SetFieldInputType(1, "1");
  panel_.AddField("经手人", "YGID", 160);
  panel_.SetFieldInputType(2, "3");
  panel_.SetLookupKeys("'YGID','KFID','TOKFID','YJYGID'");
  panel_.Layout(10, 10, 26);
  struct Case {
    const char* what;
    int field;
    QString typed;
    std::string value, data;
  } const cases[] = {
      {"the picked name typed again", 1, QStringLiteral("总仓"), "总仓", "12"},
      {"another name over the pick", 1, QStringLiteral("二号"), "二号", ""},
      {"emptied", 1, QString(), "", ""},
      {"a name typed into an empty field", 2, QStringLiteral("Zhao赵"), "Zhao赵", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    panel_.SetFieldRecord(1, "总仓", "12");
    panel_.SetFieldValue(2, "");
    panel_.SetFieldData(2, "");
    Click(InCell(c.field));
    TypeText(c.typed);
    Click(Elsewhere());
    EXPECT_EQ(panel_.GetFieldValue(c.field), c.value);
    EXPECT_EQ(panel_.GetFieldData(c.field), c.data);
  }
}

// Any field whose hidden value came with a pick keeps it only while the pick's text is shown: a text
// typed over it takes the value of the listed entry it names, or none, whether the field is left by
// Enter or by a click.
TEST_F(FieldPanelTest, APickedValueFollowsTheTextTypedOverIt) {
  panel_.AddField("往来单位", "DWID", 200);
  panel_.AddField("备注", "BZ", 200);
  panel_.SetFieldInputType(1, "3");
  panel_.Layout(10, 10, 26);
  struct Case {
    const char* what;
    QString typed;
    bool by_enter;
    std::string value, data;
    std::string picked_text, picked_data;  // what the save compares the shown text with
  } const cases[] = {
      {"the picked name, left by Enter", QStringLiteral("Acme"), true, "Acme", "5", "Acme", "5"},
      {"another text, left by Enter", QStringLiteral("zz"), true, "zz", "", "Acme", "5"},
      {"another text, left by a click", QStringLiteral("zz"), false, "zz", "", "Acme", "5"},
      {"a listed entry's name", QStringLiteral("Bolt"), true, "Bolt", "7", "Bolt", "7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    panel_.ClearFieldOptions(1);
    panel_.AddFieldOption(1, "Bolt", "7");
    // Loaded as a stored document loads it: the ID set before the name.
    panel_.SetFieldValue(1, "");
    panel_.SetFieldRecord(1, "Acme", "5");
    Click(InCell(1));
    TypeText(c.typed);
    if (c.by_enter) {
      panel_.MoveToNextField();
    } else {
      Click(InCell(2));
    }
    EXPECT_EQ(panel_.GetFieldValue(1), c.value);
    EXPECT_EQ(panel_.GetFieldData(1), c.data);
    EXPECT_EQ(panel_.GetFieldPickedText(1), c.picked_text);
    EXPECT_EQ(panel_.GetFieldPickedData(1), c.picked_data);
  }
  // A text the window puts into the field alone pairs with no record; an ID set alone pairs with the
  // text shown when it is set.
  panel_.SetFieldValue(1, "other");
  EXPECT_EQ(panel_.GetFieldPickedText(1), "Bolt");
  panel_.SetFieldData(1, "9");
  EXPECT_EQ(panel_.GetFieldPickedText(1), "other");
  EXPECT_EQ(panel_.GetFieldPickedData(1), "9");
}

TEST_F(FieldPanelTest, EnterStepsToTheNextFieldAndFromTheLastToTheFirst) {
  panel_.AddField("名称", "MC", 200);
  panel_.AddField("分类", "LB", 200);
  panel_.SetFieldInputType(2, "2");
  panel_.AddField("电话", "DH", 200);
  panel_.Layout(10, 10, 26);
  panel_.SetFieldValue(3, "13800000000");
  StepOnEnter();
  CountValueListOpenings();

  Click(InCell(1));
  TypeText(QStringLiteral("格力空调"));
  PressKey(edit_, Qt::Key_Return);
  EXPECT_EQ(panel_.GetFieldValue(1), "格力空调");
  EXPECT_EQ(panel_.GetActiveFieldIndex(), 2);
  EXPECT_FALSE(edit_->isEnabled());  // a browse field without typing opens its picker
  EXPECT_EQ(value_lists_opened_, 1);

  PressKey(edit_, Qt::Key_Return);
  EXPECT_EQ(panel_.GetActiveFieldIndex(), 3);
  EXPECT_TRUE(edit_->isEnabled());
  EXPECT_EQ(edit_->text(), QStringLiteral("13800000000"));
  EXPECT_EQ(edit_->geometry().topLeft(), QPoint(Cell(3).left + 1, Cell(3).top + 1));

  PressKey(edit_, Qt::Key_Return);
  EXPECT_EQ(panel_.GetActiveFieldIndex(), 1);
  EXPECT_EQ(edit_->text(), QStringLiteral("格力空调"));

  // With no active field the step does nothing.
  Click(Elsewhere());
  panel_.MoveToNextField();
  EXPECT_EQ(panel_.GetActiveFieldIndex(), -1);
}

TEST_F(FieldPanelTest, EnterKeepsPasswordsHiddenAndReadOnlyFieldsUnchanged) {
  panel_.AddField("名称", "MC", 200);
  panel_.AddField("密码", "MM", 200, 1);
  panel_.AddField("工号", "BH", 200);
  panel_.SetFieldReadOnly(3, 1);
  panel_.AddField("日期", "RQ", 150);
  panel_.SetFieldInputType(4, "6");
  panel_.AddField("备注", "BZ", 200);
  panel_.Layout(10, 10, 26);
  panel_.SetFieldValue(2, "******");
  panel_.SetFieldData(2, "secret");
  panel_.SetFieldValue(3, "007");
  panel_.SetFieldValue(5, "一二三四五六七八九十一二三四五六七八九十");
  StepOnEnter();
  CountValueListOpenings();

  Click(InCell(1));
  PressKey(edit_, Qt::Key_Return);  // into the password field: its clear text, hidden
  EXPECT_EQ(edit_->echoMode(), QLineEdit::Password);
  EXPECT_EQ(edit_->text(), QStringLiteral("secret"));
  TypeText(QStringLiteral("n3w-pass"));
  PressKey(edit_, Qt::Key_Return);
  EXPECT_EQ(panel_.GetFieldData(2), "n3w-pass");
  EXPECT_EQ(panel_.GetFieldValue(2), "********");
  // The read-only field is passed over and keeps its value.
  EXPECT_EQ(panel_.GetActiveFieldIndex(), 4);
  EXPECT_EQ(edit_->echoMode(), QLineEdit::Normal);
  EXPECT_TRUE(edit_->isEnabled());
  EXPECT_EQ(panel_.GetFieldValue(3), "007");
  EXPECT_EQ(edit_->maxLength(), 10);
  PressKey(edit_, Qt::Key_Return);
  // A long value is not cut to the length of the date field stepped from.
  EXPECT_EQ(edit_->text().toStdString(), panel_.GetFieldValue(5));
  EXPECT_EQ(value_lists_opened_, 0);
}

class PopupTest : public FieldPanelTest {
 protected:
  PopupTest() {
    SetDropDownPopupHooks(
        {[this] { ++opened_, open_ = true; }, [this] { open_ = false; }, [this] { return open_; }});
  }
  ~PopupTest() override { SetDropDownPopupHooks({}); }

  int opened_ = 0;
  bool open_ = false;
};

TEST_F(PopupTest, ShowOptionPopupHandsTheActiveFieldOverAndTogglesTheDropDown) {
  panel_.AddField("操作员号", "YGID", 200);
  panel_.SetFieldInputType(1, "1");
  panel_.AddField("日期", "RQ", 150);
  panel_.SetFieldInputType(2, "6");
  panel_.Layout(70, 30, 26);
  panel_.AddFieldOption(1, "003", "12");
  panel_.AddFieldOption(1, "000", "1");
  // The login window's first handler toggles the option list.
  panel_.AddEventHandler(kOpenValueListEvent, [this] { panel_.ShowOptionPopup(1); });

  panel_.ShowOptionPopup(1);  // no active field
  EXPECT_EQ(opened_, 0);

  ui::SetTag(edit_, QStringLiteral("old"));
  Click(OnButton(1));
  EXPECT_TRUE(panel_.IsPopupOpen());
  const DropDownHandOver& hand_over = PopupHandOver();
  ASSERT_EQ(hand_over.options.size(), 2u);
  EXPECT_EQ(hand_over.options[0].text, "003");
  EXPECT_EQ(hand_over.options[0].value, "12");
  EXPECT_EQ(hand_over.input_type, "1");
  EXPECT_EQ(hand_over.target_edit.data(), edit_);
  EXPECT_EQ(ui::Tag(edit_), QString());
  EXPECT_TRUE(canvas_->isEnabled());

  Click(OnButton(1));  // a second press closes it
  EXPECT_FALSE(panel_.IsPopupOpen());
  EXPECT_EQ(opened_, 1);

  Click(OnButton(1));
  panel_.ShowOptionPopup(0);
  EXPECT_FALSE(panel_.IsPopupOpen());

  Click(OnButton(2));
  EXPECT_EQ(PopupHandOver().input_type, "6");
  EXPECT_TRUE(PopupHandOver().options.empty());
}

TEST_F(PopupTest, APickIsStoredThroughTheCallbackAndRunsTheSecondHandler) {
  panel_.AddField("操作员号", "YGID", 200);
  panel_.SetFieldInputType(1, "1");
  panel_.Layout(70, 30, 26);
  panel_.AddFieldOption(1, "003", "12");
  int picks = 0;
  panel_.AddEventHandler(kOpenValueListEvent, [this] { panel_.ShowOptionPopup(1); });
  panel_.AddEventHandler(kDropDownPickedEvent, [&picks] { ++picks; });
  Click(OnButton(1));
  ASSERT_TRUE(PopupHandOver().callback);

  // Closed without a pick: the tag stays empty and nothing changes.
  edit_->setText(QStringLiteral("003"));
  PopupHandOver().callback();
  EXPECT_EQ(panel_.GetFieldValue(1), "");
  EXPECT_EQ(picks, 0);

  // The drop-down writes the pick into the edit box and its tag, then calls back.
  ui::SetTag(edit_, QStringLiteral("12"));
  PopupHandOver().callback();
  EXPECT_EQ(panel_.GetFieldValue(1), "003");
  EXPECT_EQ(panel_.GetFieldData(1), "12");
  EXPECT_EQ(picks, 1);
}

// A pick on the panel's last field, whose handler steps on out of the panel as a document's head does,
// is drawn at once: the field's cell shows the picked name, not an empty box.
TEST_F(PopupTest, APickOnTheLastFieldSteppingOutIsDrawnAtOnce) {
  panel_.AddField("客户名称", "DWID", 200);
  panel_.AddField("业务员", "YGID", 200);
  panel_.SetFieldInputType(2, "1");
  panel_.Layout(70, 30, 26);
  panel_.AddFieldOption(2, "李四", "12");
  int stepped_out = 0;
  panel_.SetStepOut([&stepped_out] { ++stepped_out; });
  panel_.AddEventHandler(kOpenValueListEvent, [this] { panel_.ShowOptionPopup(1); });
  panel_.AddEventHandler(kDropDownPickedEvent, [this] { panel_.MoveToNextField(); });
  // The dark pixels inside a field's cell: its drawn text.
  const auto drawn = [this](int index) {
    const QImage image = canvas_->ToImage();
    const forms::CellRect cell = Cell(index);
    int dark = 0;
    for (int y = cell.top + 2; y < cell.top + cell.height - 2; ++y)
      for (int x = cell.left + 2; x < cell.left + cell.width - 2; ++x) dark += qGray(image.pixel(x, y)) < 128;
    return dark;
  };
  EXPECT_EQ(drawn(2), 0);
  Click(OnButton(2));
  ASSERT_TRUE(PopupHandOver().callback);
  edit_->setText(QStringLiteral("李四"));
  ui::SetTag(edit_, QStringLiteral("12"));
  PopupHandOver().callback();
  EXPECT_EQ(stepped_out, 1);
  EXPECT_EQ(panel_.GetFieldValue(2), "李四");
  EXPECT_EQ(panel_.GetFieldData(2), "12");
  EXPECT_GT(drawn(2), 0) << "the picked name is not drawn";
}

TEST_F(PopupTest, APanelGoingAwayClosesTheDropDownAndItsCallbackDoesNothing) {
  std::function<void()> callback;
  {
    FieldPanel other;
    other.Attach(canvas_, edit_);
    other.AddField("类别", "LB", 200);
    other.SetFieldInputType(1, "0");
    other.Layout(10, 10);
    other.AddEventHandler(kOpenValueListEvent, [&other] { other.ShowOptionPopup(1); });
    const forms::CellRect cell = forms::ParseCellRect(other.GetFieldRect(1)).value_or(forms::CellRect{});
    Click(QPoint(cell.left + 5, cell.top + 5));
    ASSERT_TRUE(other.IsPopupOpen());
    callback = PopupHandOver().callback;
  }
  EXPECT_FALSE(open_);
  ui::SetTag(edit_, QStringLiteral("5"));
  callback();             // must not touch the destroyed panel
  Click(QPoint(60, 15));  // nor does the canvas reach it any more
}

TEST_F(FieldPanelTest, AttachingAgainDropsTheFieldsAndThePreviousCanvas) {
  panel_.AddField("名称", "MC", 200);
  panel_.Layout(10, 10);
  auto* second_canvas = window_->Add<ui::Canvas>(QStringLiteral("画板2"), QRect(0, 300, 600, 100));
  auto* second_edit = window_->Add<QLineEdit>(QStringLiteral("编辑框2"));
  panel_.Attach(second_canvas, second_edit, kHeadLayout);
  EXPECT_EQ(panel_.GetFieldCount(), 5);
  EXPECT_EQ(panel_.Canvas(), second_canvas);
  EXPECT_EQ(second_edit->parentWidget(), second_canvas);
  panel_.Layout(10, 10);
  Click(InCell(2));  // the first canvas no longer drives the panel
  EXPECT_EQ(panel_.GetActiveFieldIndex(), -1);
  ClickAt(second_canvas, InCell(2));
  EXPECT_EQ(panel_.GetActiveFieldIndex(), 2);

  FieldPanel copy(panel_);
  EXPECT_EQ(copy.GetFieldCount(), 5);
  EXPECT_EQ(copy.Canvas(), nullptr);
}

}  // namespace
// The host refuses a value by table and column; the message shows the caption of the field that holds
// the column, in the window that saved when another open window holds the same column.
TEST_F(FieldPanelTest, AHostRefusalOfAStoredColumnNamesTheFieldsCaption) {
  panel_.AddField("交付说明", "JFSM", 200);
  panel_.AddField("备注", "BZ", 200);
  panel_.AddField("客户名称", "DWID", 200);
  BindStoredColumns(panel_, "wxsj");
  auto* other = new ui::Window;
  auto* other_canvas = other->Add<ui::Canvas>(QStringLiteral("画板1"), QRect(0, 0, 300, 100));
  auto* other_edit = other->Add<QLineEdit>(QStringLiteral("编辑框1"), QRect(0, 0, 10, 10));
  FieldPanel other_panel;
  other_panel.Attach(other_canvas, other_edit);
  other_panel.AddField("说明", "JFSM", 200);
  other_panel.AddField("服务进度", "KF", 200);
  BindStoredColumns(other_panel, "wxsj");
  other->Show();

  struct Case {
    QWidget* owner;
    QString message, shown;
  } const cases[] = {
      {canvas_, "【wxsj.JFSM】最多 150 个字符，不能保存！", "【交付说明】最多 150 个字符，不能保存！"},
      {other_canvas, "【WXSJ.jfsm】最多 150 个字符，不能保存！", "【说明】最多 150 个字符，不能保存！"},
      {canvas_, "【wxsj.BZ】不是数字，不能保存！", "【备注】不是数字，不能保存！"},
      // The customer field keeps the customer's ID under its key and stores the typed name in KHXM.
      {canvas_, "【wxsj.KHXM】第 2 行，最多 100 个字符，不能保存！",
       "【客户名称】第 2 行，最多 100 个字符，不能保存！"},
      // No field of the window holds it, only one of another window, or none at all: the value is named
      // as the one refused, never by another window's caption nor by the table and column.
      {canvas_, "【wxsj.KF】最多 100 个字符，不能保存！", "该项内容最多 100 个字符，不能保存！"},
      {canvas_, "【wxmx.JE】不是数字，不能保存！", "该项内容不是数字，不能保存！"},
      {canvas_, "【ts.JFSM】第 3 行，最多 150 个字符，不能保存！",
       "第 3 行，该项内容最多 150 个字符，不能保存！"},
      {nullptr, "【gzmx.BZ】第 2 行（张三），有数据库不能保存的字符（如表情符号），不能保存！",
       "第 2 行（张三），该项内容有数据库不能保存的字符（如表情符号），不能保存！"},
      // A message that names no column is shown as it is.
      {canvas_, "【提醒】明天回访", "【提醒】明天回访"},
  };
  for (const Case& c : cases) {
    dialogs.Message(ui::kAnswerOk);
    ui::MessageBox(c.message, 0, QString(), c.owner);
    ASSERT_FALSE(dialogs.ShownBoxes().empty());
    EXPECT_EQ(dialogs.ShownBoxes().back().text, c.shown) << c.message.toStdString();
  }
  other->Destroy();
}

// The customer field of an order takes as many characters as the customer's name it stores (KHXM, 100),
// not the 25 of the ID kept under its key.
TEST_F(FieldPanelTest, AStoredFieldTakesTheSizeOfTheColumnItsTextIsStoredIn) {
  panel_.AddField("客户名称", "DWID", 200);
  panel_.AddField("交付说明", "JFSM", 200);
  BindStoredColumns(panel_, "wxsj");
  panel_.Layout(10, 10);
  Click(InCell(1));
  EXPECT_EQ(edit_->maxLength(), 100);
  Click(InCell(2));
  EXPECT_EQ(edit_->maxLength(), 150);
}

}  // namespace vz
