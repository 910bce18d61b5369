#include "platform/ui/canvas.h"

#include <QMouseEvent>

#include "platform/ui/testing/window_test_fixture.h"
#include "platform/ui/window.h"

namespace vz::ui {
namespace {

class CanvasTest : public WindowTest {
 protected:
  CanvasTest() {
    window = new Window;
    window->resize(300, 200);
    canvas = window->Add<Canvas>(QStringLiteral("画板选项卡"), QRect(0, 0, 300, 200));
    window->Show();
  }
  ~CanvasTest() override { window->Destroy(); }

  Window* window;
  Canvas* canvas;
};

TEST_F(CanvasTest, HitTestingFindsTheTopmostItemUnderThePoint) {
  canvas->SetBrush(Qt::red);
  int tab = canvas->DrawRect(QRect(10, 10, 100, 40));
  int close = canvas->DrawRect(QRect(80, 20, 16, 16));  // drawn later, on top of the tab
  canvas->SetBrush(QColor());
  int line = canvas->DrawLine(0, 100, 200, 100);
  int caption = canvas->DrawText(130, 10, QStringLiteral("维修安装工单"));
  int triangle = canvas->DrawPolygon(QPolygon({QPoint(200, 150), QPoint(280, 150), QPoint(240, 190)}));
  int dot = canvas->DrawPoint(20, 180);

  struct Case {
    QPoint point;
    int item;
  };
  const Case cases[] = {
      {{15, 15}, tab},   {{85, 25}, close}, {{110, 50}, tab},     {{111, 51}, -1},
      {{50, 101}, line}, {{50, 105}, -1},   {{135, 15}, caption}, {{240, 160}, triangle},
      {{205, 185}, -1},  {{21, 181}, dot},  {{299, 199}, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(canvas->ItemAt(c.point), c.item) << c.point.x() << "," << c.point.y();
  }
  EXPECT_EQ(canvas->ItemBounds(caption).size(), QSize(canvas->TextWidth(QStringLiteral("维修安装工单")),
                                                      QFontMetrics(canvas->TextFont()).height()));
  canvas->Clear();
  EXPECT_EQ(canvas->ItemAt(QPoint(15, 15)), -1);
}

TEST_F(CanvasTest, ItemsAreRepaintedUntilClearedOverTheBackground) {
  canvas->SetBackground(Qt::white);
  canvas->SetPen(Qt::blue);
  canvas->SetBrush(Qt::red);
  canvas->DrawRect(QRect(10, 10, 50, 50));
  QImage face(8, 8, QImage::Format_RGB32);
  face.fill(Qt::white);
  face.setPixelColor(4, 4, Qt::green);
  canvas->DrawPicture(100, 100, face, Qt::white);

  QImage shown = canvas->ToImage();
  EXPECT_EQ(shown.pixelColor(30, 30), QColor(Qt::red));
  EXPECT_EQ(shown.pixelColor(10, 30), QColor(Qt::blue)) << "the outline takes the pen";
  EXPECT_EQ(shown.pixelColor(104, 104), QColor(Qt::green));
  EXPECT_EQ(shown.pixelColor(101, 101), QColor(Qt::white)) << "the transparent colour shows the background";

  Canvas other;
  other.resize(300, 200);
  other.SetBackgroundPicture(shown);
  EXPECT_EQ(other.ToImage().pixelColor(30, 30), QColor(Qt::red)) << "a canvas as another's background";

  canvas->Clear();
  EXPECT_EQ(canvas->ToImage().pixelColor(30, 30), QColor(Qt::white));
}

TEST_F(CanvasTest, MouseSignalsCarryCanvasPositions) {
  int tab = canvas->DrawRect(QRect(0, 0, 150, 30));
  QStringList heard;
  QObject::connect(canvas, &Canvas::MousePressed, [&](const QPoint& p, Qt::MouseButton button) {
    heard << QStringLiteral("press %1,%2 %3 item %4")
                 .arg(p.x())
                 .arg(p.y())
                 .arg(int(button))
                 .arg(canvas->ItemAt(p));
  });
  QObject::connect(canvas, &Canvas::MouseReleased, [&](const QPoint& p, Qt::MouseButton) {
    heard << QStringLiteral("release %1,%2").arg(p.x()).arg(p.y());
  });
  QObject::connect(canvas, &Canvas::DoubleClicked,
                   [&](const QPoint& p) { heard << QStringLiteral("double %1,%2").arg(p.x()).arg(p.y()); });
  QObject::connect(canvas, &Canvas::MouseMoved,
                   [&](const QPoint& p) { heard << QStringLiteral("move %1,%2").arg(p.x()).arg(p.y()); });
  QObject::connect(canvas, &Canvas::MouseLeft, [&] { heard << QStringLiteral("left"); });

  ClickAt(canvas, QPoint(40, 12), Qt::RightButton);
  QMouseEvent move(QEvent::MouseMove, QPointF(60, 70), QPointF(canvas->mapToGlobal(QPoint(60, 70))),
                   Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(canvas, &move);
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(canvas, &leave);
  DoubleClickAt(canvas, QPoint(5, 6));

  EXPECT_EQ(heard, QStringList({QStringLiteral("press 40,12 %1 item %2").arg(int(Qt::RightButton)).arg(tab),
                                "release 40,12", "move 60,70", "left",
                                QStringLiteral("press 5,6 %1 item %2").arg(int(Qt::LeftButton)).arg(tab),
                                "release 5,6", "double 5,6", "release 5,6"}));
}

}  // namespace
}  // namespace vz::ui
