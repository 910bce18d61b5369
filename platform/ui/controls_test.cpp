#include "platform/ui/controls.h"

#include <QBuffer>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextCursor>

#include "platform/ui/bars.h"
#include "platform/ui/testing/window_test_fixture.h"
#include "platform/ui/tree_view.h"
#include "platform/ui/window.h"

namespace vz::ui {
namespace {

class ControlsTest : public WindowTest {
 protected:
  ControlsTest() {
    window = new Window;
    window->setWindowTitle(QStringLiteral("来电显示"));
    window->resize(500, 400);
  }
  ~ControlsTest() override { window->Destroy(); }

  Window* window;
};

QByteArray Encoded(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes;
}

TEST_F(ControlsTest, StatusBarPanelsAreNumberedFromTheLeft) {
  auto* bar = window->Add<StatusBar>(QStringLiteral("状态条1"), QRect(0, 370, 500, 30));
  bar->SetPanels({120, 200, 40, -1});
  window->Show();
  bar->SetPanelText(1, QStringLiteral("    操作员：张三"));
  bar->SetPanelText(3, QStringLiteral("0.5,"));
  bar->SetPanelText(9, QStringLiteral("ignored"));
  QPixmap link(16, 16);
  link.fill(Qt::green);
  bar->SetPanelPicture(2, link);

  EXPECT_EQ(bar->PanelCount(), 4);
  EXPECT_EQ(bar->PanelText(1), QStringLiteral("    操作员：张三"));
  EXPECT_EQ(bar->PanelText(3), QStringLiteral("0.5,"));
  EXPECT_EQ(bar->PanelText(9), QString());
  EXPECT_EQ(bar->PanelWidth(0), 120);
  EXPECT_GT(bar->PanelWidth(3), 0) << "the last panel takes the rest";
}

TEST_F(ControlsTest, ToolBarNumbersButtonsAndSeparatorsByPosition) {
  auto* bar = window->Add<ToolBar>(QStringLiteral("工具条_留言"), QRect(0, 0, 400, 30));
  EXPECT_EQ(bar->AddSeparator(), 0);
  EXPECT_EQ(bar->AddButton(QStringLiteral("此次留言")), 1);
  bar->AddSeparator();
  EXPECT_EQ(bar->AddButton(QStringLiteral(" 删 除")), 3);
  bar->AddSeparator();
  EXPECT_EQ(bar->AddButton(QStringLiteral(" 保 存"), -1, QStringLiteral("保存数据"), true), 5);
  QList<int> clicked;
  QObject::connect(bar, &ToolBar::ButtonClicked, [&](int position) { clicked << position; });
  window->Show();

  bar->Press(3);
  bar->Press(2);  // a separator
  bar->Press(5);
  bar->SetButtonEnabled(1, false);
  bar->Press(1);
  EXPECT_EQ(clicked, QList<int>({3, 5}));
  EXPECT_TRUE(bar->IsChecked(5)) << "a check button stays pressed";
  EXPECT_EQ(bar->Button(5)->toolTip(), QStringLiteral("保存数据"));
}

TEST_F(ControlsTest, TreeItemsAreAFlatListWithLevelsValuesAndCollapsing) {
  auto* tree = window->Add<TreeView>(QStringLiteral("树型框1"), QRect(0, 0, 300, 300));
  tree->SetCheckBoxes(true);
  tree->AddItem(QStringLiteral("全部类别"), 0, 0, 1);
  tree->AddItem(QStringLiteral("空调"), 1, 0, 11);
  tree->AddItem(QStringLiteral("挂机"), 2, 1, 111);
  tree->AddItem(QStringLiteral("冰箱"), 1, 1, 12);
  QList<std::pair<int, bool>> ticks;
  QObject::connect(tree, &TreeView::ItemChecked, [&](int item, bool on) { ticks.push_back({item, on}); });
  window->Show();

  EXPECT_EQ(tree->InsertItem(3, QStringLiteral("柜机"), 2, 1, 112), 3);
  EXPECT_EQ(tree->ItemCount(), 5);
  EXPECT_EQ(tree->Text(4), QStringLiteral("冰箱"));
  EXPECT_EQ(tree->Value(3).toInt(), 112);
  EXPECT_EQ(tree->Level(3), 2);
  EXPECT_TRUE(tree->HasChildren(1));
  EXPECT_FALSE(tree->HasChildren(4));

  tree->SetExpanded(1, false);
  EXPECT_TRUE(tree->topLevelItem(2)->isHidden());
  EXPECT_TRUE(tree->topLevelItem(3)->isHidden());
  EXPECT_FALSE(tree->topLevelItem(4)->isHidden());
  tree->SetExpanded(0, false);
  tree->SetExpanded(0, true);
  EXPECT_TRUE(tree->topLevelItem(2)->isHidden()) << "a collapsed item keeps its items hidden";

  QRect mark = tree->visualItemRect(tree->topLevelItem(1));
  ClickAt(tree->viewport(), QPoint(mark.left() + 16 + 8, mark.center().y()));
  EXPECT_TRUE(tree->IsExpanded(1)) << "a click on the mark expands";

  tree->SetChecked(4, true);
  tree->topLevelItem(2)->setCheckState(0, Qt::Checked);  // as the operator's click does
  EXPECT_TRUE(tree->IsChecked(4));
  EXPECT_EQ(ticks, (QList<std::pair<int, bool>>{{2, true}})) << "only the operator's ticks are reported";

  tree->RemoveItem(1);
  EXPECT_EQ(tree->Text(1), QStringLiteral("挂机"));
  EXPECT_EQ(tree->Level(1), 2) << "the items below keep their levels";
}

TEST_F(ControlsTest, ListViewShowsColumnsAndIndentedItems) {
  auto* list = window->Add<ListView>(QStringLiteral("超级列表框1"), QRect(0, 0, 400, 200));
  list->SetColumns({"序号", "日期", "留言"}, {40, 120, 200});
  int item = list->AddItem(QStringLiteral("1"), 0, -1, 57);
  list->SetText(item, QStringLiteral("2024-03-05 09:07"), 1);
  list->AddItem(QStringLiteral("回访"), 1);
  window->Show();
  EXPECT_FALSE(list->isHeaderHidden());
  EXPECT_EQ(list->headerItem()->text(2), QStringLiteral("留言"));
  EXPECT_EQ(list->Text(0, 1), QStringLiteral("2024-03-05 09:07"));
  EXPECT_EQ(list->Value(0).toInt(), 57);
  ClickAt(list->viewport(), list->visualItemRect(list->topLevelItem(1)).center());
  EXPECT_EQ(list->Current(), 1);
}

TEST_F(ControlsTest, PictureBoxShowsJpegAndPngAndKeepsTheirBytes) {
  auto* box = window->Add<PictureBox>(QStringLiteral("图片框1"), QRect(0, 0, 100, 80));
  QImage picture(40, 30, QImage::Format_RGB32);
  picture.fill(Qt::blue);
  for (const char* format : {"JPEG", "PNG"}) {
    QByteArray bytes = Encoded(picture, format);
    ASSERT_TRUE(box->SetPictureBytes(bytes)) << format;
    EXPECT_EQ(box->PictureBytes(), bytes);
    EXPECT_EQ(box->Picture().size(), QSize(40, 30));
  }
  box->SetStretch(true);
  EXPECT_EQ(box->pixmap().size(), QSize(100, 80));
  EXPECT_FALSE(box->SetPictureBytes("not a picture"));
  EXPECT_TRUE(box->PictureBytes().isEmpty());
  EXPECT_TRUE(box->pixmap().isNull());
}

TEST_F(ControlsTest, HyperlinkBoxOpensItsAddressThroughTheDialogHost) {
  auto* link = window->Add<HyperlinkBox>(QStringLiteral("超级链接框1"), QRect(0, 0, 200, 20));
  link->setText(QStringLiteral("维修服务公司"));
  link->SetAddress(QStringLiteral("https://example.com/"));
  int clicks = 0;
  QObject::connect(link, &HyperlinkBox::Clicked, [&] { ++clicks; });
  window->Show();
  ASSERT_TRUE(Click(window, QStringLiteral("超级链接框1")));
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(dialogs.Opened(), QStringList({"https://example.com/"}));
}

TEST_F(ControlsTest, TimerPeriodZeroStopsItAndTestsFireItAtWill) {
  auto* timer = window->Add<Timer>(QStringLiteral("时钟1"));
  int ticks = 0;
  QObject::connect(timer, &Timer::Tick, [&] { ++ticks; });
  timer->SetPeriod(500);
  EXPECT_TRUE(timer->IsRunning());
  ASSERT_TRUE(FireTimer(window, QStringLiteral("时钟1")));
  timer->SetPeriod(0);
  EXPECT_FALSE(timer->IsRunning());
  EXPECT_EQ(ticks, 1);
  EXPECT_FALSE(FireTimer(window, QStringLiteral("时钟2")));
}

// Typed or pasted anywhere in the text, a multi-line edit keeps what fits and drops the rest of the
// insertion; a line break counts one, as does a character beyond the 16-bit range.
TEST_F(ControlsTest, AMultiLineEditKeepsToItsCharacterLimitWhileTypingAndPasting) {
  auto* edit = window->Add<QPlainTextEdit>(QStringLiteral("编辑框备注"), QRect(10, 10, 200, 60));
  LimitCharacters(*edit, 5);
  window->Show();

  ASSERT_TRUE(Type(window, QStringLiteral("编辑框备注"), QStringLiteral("第一行\n第二行")));
  EXPECT_EQ(edit->toPlainText(), QStringLiteral("第一行\n第"));

  edit->setPlainText(QStringLiteral("abc"));
  QTextCursor caret = edit->textCursor();
  caret.setPosition(1);
  edit->setTextCursor(caret);
  edit->insertPlainText(QStringLiteral("XYZW"));  // as a paste does
  EXPECT_EQ(edit->toPlainText(), QStringLiteral("aXYbc"));
  EXPECT_EQ(edit->textCursor().position(), 3) << "the caret stays after what was kept";

  edit->setPlainText(QStringLiteral("ab"));
  edit->moveCursor(QTextCursor::End);
  const QString face = QString::fromUcs4(U"\U0001F600");
  edit->insertPlainText(face + face + face + face);
  EXPECT_EQ(edit->toPlainText(), QStringLiteral("ab") + face + face + face);

  LimitCharacters(*edit, 2);  // a new limit holds for the text there
  EXPECT_EQ(edit->toPlainText(), QStringLiteral("ab"));
  LimitCharacters(*edit, 0);
  edit->insertPlainText(QStringLiteral("cdef"));
  EXPECT_EQ(edit->toPlainText(), QStringLiteral("abcdef"));
}

TEST_F(ControlsTest, HelpersDriveControlsByName) {
  auto* number = window->Add<QLineEdit>(QStringLiteral("编辑框_单号"), QRect(10, 10, 150, 24));
  number->setValidator(new QIntValidator(0, 99999, number));
  auto* password = window->Add<QLineEdit>(QStringLiteral("编辑框口令"), QRect(10, 40, 150, 24));
  password->setEchoMode(QLineEdit::Password);
  window->Add<QPlainTextEdit>(QStringLiteral("编辑框1"), QRect(10, 70, 200, 60));
  auto* kind = window->Add<QComboBox>(QStringLiteral("组合框_审核"), QRect(10, 140, 150, 24));
  kind->addItem(QString(), 0);
  kind->addItem(QStringLiteral("已审核"), 3);
  kind->addItem(QStringLiteral("未审核"), 1);
  auto* date = window->Add<DateBox>(QStringLiteral("日期框1"), QRect(10, 170, 150, 24));
  auto* menu = window->Add<QMenu>(QStringLiteral("保存"));
  QAction* habit = menu->addMenu(QStringLiteral("习惯"))->addAction(QStringLiteral("习惯:保存后新增"));
  habit->setCheckable(true);
  int chosen = -1;
  QObject::connect(kind, &QComboBox::activated, [&](int index) { chosen = kind->itemData(index).toInt(); });
  window->Show();

  ASSERT_TRUE(Type(window, QStringLiteral("编辑框_单号"), QStringLiteral("12a34")));
  EXPECT_EQ(TextOf(window, QStringLiteral("编辑框_单号")), QStringLiteral("1234"))
      << "the validator refuses the letter";
  ASSERT_TRUE(Type(window, QStringLiteral("编辑框口令"), QStringLiteral("kxtq")));
  EXPECT_EQ(password->text(), QStringLiteral("kxtq"));
  EXPECT_NE(password->displayText(), QStringLiteral("kxtq"));
  ASSERT_TRUE(Type(window, QStringLiteral("编辑框1"), QStringLiteral("第一行\n第二行")));
  EXPECT_EQ(TextOf(window, QStringLiteral("编辑框1")), QStringLiteral("第一行\n第二行"));
  ASSERT_TRUE(Choose(window, QStringLiteral("组合框_审核"), QStringLiteral("未审核")));
  EXPECT_EQ(chosen, 1);
  EXPECT_FALSE(Choose(window, QStringLiteral("组合框_审核"), QStringLiteral("作废")));
  ASSERT_TRUE(Type(window, QStringLiteral("日期框1"), QStringLiteral("2024-03-05")));
  EXPECT_EQ(date->date(), QDate(2024, 3, 5));
  EXPECT_EQ(TextOf(window, QStringLiteral("日期框1")), QStringLiteral("2024-03-05"));
  ASSERT_TRUE(TriggerMenuItem(window, QStringLiteral("保存"), QStringLiteral("习惯:保存后新增")));
  EXPECT_TRUE(habit->isChecked());
  EXPECT_FALSE(Click(window, QStringLiteral("按钮_不存在")));

  QTemporaryDir folder;
  QString png = folder.filePath(QStringLiteral("window.png"));
  ASSERT_TRUE(GrabPng(*window, png));
  EXPECT_EQ(QImage(png).size(), window->size());
}

}  // namespace
}  // namespace vz::ui
