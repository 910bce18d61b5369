#include "platform/ui/hypertext.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTextTable>

#include "platform/ui/testing/window_test_fixture.h"
#include "platform/ui/window.h"

namespace vz::ui {
namespace {

TEST(HypertextToHtmlTest, TheHypertextSubsetBecomesQtRichText) {
  struct Case {
    QString hypertext;
    QString html;
    QStringList commands;
  };
  const Case cases[] = {
      {"<a event=page:2>下一页</a>", "<a href=\"vzlink:0\">下一页</a>", {"page:2"}},
      {"<a event =wxmx_入库>申请</a></br><hr></br>",
       "<a href=\"vzlink:0\">申请</a><br><hr><br>",
       {"wxmx_入库"}},
      {"<a event = A + B>引用</a>", "<a href=\"vzlink:0\">引用</a>", {"A + B"}},
      {"<a event=>x</a><a msg=10701><image index=3 hotstyle=ls alt=vu></a>",
       "<a href=\"vzlink:0\">x</a><a href=\"vzlink:1\"><img src=\"vzimage:3\"></a>",
       {"", "10701"}},
      {"<table border=1 align=center bordercolor=12632256><tr hight=30px><td bgcolor=16777215 "
       "colspan=6>x</td></tr></table>",
       "<table border=\"1\" align=\"center\" bordercolor=\"#c0c0c0\" style=\"border-collapse:collapse\"><tr>"
       "<td bgcolor=\"#ffffff\" colspan=\"6\">x</td></tr></table>",
       {}},
      {"<font size=9pt color=silver style=b>共</font>",
       "<span style=\"font-size:9pt;color:silver;font-weight:bold\">共</span>",
       {}},
      {"<hr color=#C0C0C0><h5>主机</h5><hr>", "<hr style=\"background-color:#C0C0C0\"><h5>主机</h5><hr>", {}},
      {"<id=12>【有新来电】</id>\r\n号码:1\n", "【有新来电】<br>号码:1<br>", {}},
      {"   共[1]条 a < b", "&nbsp;&nbsp;&nbsp;共[1]条 a &lt; b", {}},
      {"<middle><image index=1>  正在连接</middle>", "<img src=\"vzimage:1\">&nbsp;&nbsp;正在连接", {}},
  };
  for (const Case& c : cases) {
    QStringList commands;
    EXPECT_EQ(HypertextToHtml(c.hypertext, &commands), c.html) << c.hypertext.toStdString();
    EXPECT_EQ(commands, c.commands) << c.hypertext.toStdString();
  }
}

class HypertextTest : public WindowTest {
 protected:
  HypertextTest() {
    window = new Window;
    window->resize(600, 300);
    box = window->Add<HypertextBox>(QStringLiteral("简单超文本框1"), QRect(0, 0, 600, 150));
    balloon = window->Add<BalloonTip>(QStringLiteral("气球提示框1"));
    window->Show();
    QObject::connect(box, &HypertextBox::LinkClicked, [this](const QString& command) { links << command; });
    QObject::connect(balloon, &BalloonTip::LinkClicked, [this](const QString& command) { links << command; });
  }
  ~HypertextTest() override { window->Destroy(); }

  Window* window;
  HypertextBox* box;
  BalloonTip* balloon;
  QStringList links;
};

TEST_F(HypertextTest, PagingFooterShowsAsATableAndReportsTheClickedPage) {
  const QString cell = QStringLiteral("<td bgcolor=16777215><font size=9pt>");
  box->SetHypertext(QStringLiteral("<table border=1 align=center bordercolor=12632256><tr>") + cell +
                    QStringLiteral("   共[250]条记录，每页[100]条,共[3]页，当前第[1]页   </font></td> ") +
                    cell + QStringLiteral("上一页</font></td> ") + cell +
                    QStringLiteral(" <a event=page:2>下一页</a> </font></td> ") + cell +
                    QStringLiteral("  1  </font></td> ") + cell +
                    QStringLiteral("<a event=page:2>  2  </a></font></td> ") + cell +
                    QStringLiteral("<a event=page:3>  3  </a></font></td> </tr></table>"));

  EXPECT_EQ(box->LinkCommands(), QStringList({"page:2", "page:2", "page:3"}));
  EXPECT_TRUE(box->toPlainText().contains(QStringLiteral("共[250]条记录")));
  QTextCursor start(box->document());
  start.movePosition(QTextCursor::NextBlock);
  ASSERT_NE(start.currentTable(), nullptr);
  EXPECT_EQ(start.currentTable()->columns(), 6);

  ASSERT_TRUE(ClickLink(*box, QStringLiteral("page:3")));
  ASSERT_TRUE(ClickLink(*box, QStringLiteral("page:2")));
  EXPECT_EQ(links, QStringList({"page:3", "page:2"}));
  EXPECT_FALSE(ClickLink(*box, QStringLiteral("page:4")));
}

TEST_F(HypertextTest, PicturesComeFromTheImageList) {
  ImageList images;
  QPixmap red(12, 12);
  red.fill(Qt::red);
  QPixmap green(12, 12);
  green.fill(Qt::green);
  images.Add(red);
  images.Add(green);
  box->SetImageList(images);
  box->SetHypertext(QStringLiteral("<image index=1> 连接服务器成功！"));

  QImage shown = box->viewport()->grab().toImage();
  bool found = false;
  for (int y = 0; y < 30 && !found; ++y) {
    for (int x = 0; x < 40 && !found; ++x) found = shown.pixelColor(x, y) == QColor(Qt::green);
  }
  EXPECT_TRUE(found) << "picture 1 is drawn";
}

TEST_F(HypertextTest, BalloonPopsUpWhereAskedReportsLinksAndHidesOnAClickElsewhere) {
  balloon->ShowAt(QPoint(50, 60),
                  QStringLiteral("日期选择：<br><br><hr color=red><br><a event=RQ>→  接机日期</a><br><br>"
                                 "<a event=PGRQ>→  派工日期</a><br><br>"));
  EXPECT_TRUE(balloon->isVisible());
  EXPECT_TRUE(balloon->isWindow());
  EXPECT_EQ(balloon->pos(), QPoint(50, 60));
  EXPECT_GE(balloon->width(), QFontMetrics(balloon->font()).horizontalAdvance(QStringLiteral("→  接机日期")));

  ASSERT_TRUE(ClickLink(*balloon->Box(), QStringLiteral("PGRQ")));
  EXPECT_EQ(links, QStringList({"PGRQ"}));
  EXPECT_TRUE(balloon->isVisible()) << "the window decides when a pick hides the balloon";

  ClickAt(box->viewport(), QPoint(5, 5));
  EXPECT_FALSE(balloon->isVisible());
}

// A balloon asked for near the screen's bottom right corner (a list's last row) stays whole on the
// screen: it opens above the point and moves left, as a menu does; one that fits stays where asked.
TEST_F(HypertextTest, ABalloonNearTheScreensEdgeStaysOnTheScreen) {
  const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
  const QString menu = QStringLiteral(
      "<a event=a>→  退旧</a><br><br><a event=b>→  核销</a><br><br>"
      "<a event=c>→  删除</a><br><br><a event=d>→  备注</a>");
  const QPoint corner(free.right() - 5, free.bottom() - 5);
  balloon->ShowAt(corner, menu);
  EXPECT_TRUE(free.contains(balloon->geometry()))
      << "balloon at " << balloon->x() << "," << balloon->y() << " size " << balloon->width() << "x"
      << balloon->height() << " on " << free.x() << "," << free.y() << " " << free.width() << "x"
      << free.height();
  EXPECT_EQ(balloon->y() + balloon->height(), corner.y()) << "it opens above the point";
  balloon->ShowAt(QPoint(50, 60), menu);
  EXPECT_EQ(balloon->pos(), QPoint(50, 60));
}

}  // namespace
}  // namespace vz::ui
