// Balloons as the screen shows them: the "saved" and "audited" balloons of a purchase opened as the desk
// opens it (in its own modal loop, not the scripted dialogs' plain showing) and the stock-take's balloons
// show their pale ground with their text on the real display, read back from the X server's pixels once
// the work after them (the reload, its busy overlay) is over, not only the first time they show.
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>

#include <functional>

#include "apps/journeys/journey_display.h"
#include "client/shell/busy_indicator.h"
#include "client/shell/document_router.h"
#include "client/shell/module_registry.h"
#include "client/stock/goods_document_window.h"
#include "client/stock/stock_take_window.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/window.h"

namespace vz {
namespace {

using testing_support::XDisplay;

class BalloonPaintJourney : public testing_support::JourneyTest {
 protected:
  static void SetUpTestSuite() {
    JourneyTest::SetUpTestSuite();
    SeedCompanyDatabase(
        {"insert into kfsj (ID, BH, MC, SX1, SX2, XS) values (8401, 'K01', 'Main store', '0', '0', '假')",
         "insert into khsj (ID, BH, MC, KFBZ, XS, LBBM) values (8402, 'DW-0001', 'Acme Parts', '真', '假', "
         "'')",
         "insert into pjsj (ID, BH, MC, JHJ, XS) values (8403, 'FAN-7', 'Fan motor', '12.5', '假')",
         "insert into ygsj (ID, BH, MC, XS, YWY, MM) values (8404, '301', 'Li Si', '假', '真', '1')",
         "insert into wxsj (ID, KID, BH, NO, RQ, DWID, KFID, YGID, HJJE, SH) values (8410, '2', 'JH-8410', "
         "1, "
         "'2026-12-14 09:00', 8402, 8401, 8404, -50, '1')",
         "insert into wxmx (DJID, KID, PJID, SL, DJ, JE, KFID, DWID, RQ) values (8410, '2', 8403, 4, 12.5, "
         "50, "
         "8401, 8402, '2026-12-14 09:00')",
         "insert into pjkc (PJID, KFID, Qty, JJSL, Price) values (8403, 8401, 4, 0, 12.5)"});
  }

  // The balloon's pixels on the screen: mostly its pale ground, with darker text on it; a balloon the
  // program never painted shows as a black box.
  static bool ShowsItsText(ui::BalloonTip& balloon) {
    if (!balloon.isVisible()) return false;
    const QImage shot = balloon.screen()
                            ->grabWindow(0, balloon.x(), balloon.y(), balloon.width(), balloon.height())
                            .toImage();
    long ground = 0;
    long dark = 0;
    for (int y = 0; y < shot.height(); ++y) {
      for (int x = 0; x < shot.width(); ++x) {
        const QColor colour = shot.pixelColor(x, y);
        if (std::abs(colour.red() - 255) <= 8 && std::abs(colour.green() - 255) <= 8 &&
            std::abs(colour.blue() - 225) <= 8) {
          ++ground;
        } else if (qGray(colour.rgb()) < 96) {
          ++dark;
        }
      }
    }
    const long all = long(shot.width()) * shot.height();
    return all > 0 && ground > all / 2 && dark > 0 && dark < all / 4;
  }

  // Whether the balloon shows its text once the program is idle again: no busy overlay, the events of
  // the work after the balloon served, and a moment more for the X server to show what was drawn.
  static bool ShowsItsTextWhenSettled(ui::BalloonTip& balloon) {
    if (!XDisplay::WaitUntil([] { return BusyIndicatorWindow() == nullptr; })) return false;
    XDisplay::WaitUntil([] { return false; }, 1);
    return ShowsItsText(balloon);
  }

  // Opens a modal window as the desk does, through the widgets' own modal loop, and runs the script in
  // it once a window of the class W is on the screen; the script leaves the window open, which is closed
  // afterwards.
  template <class W>
  void InRealModalLoop(const std::function<void()>& open, const QString& caption,
                       const std::function<void(ui::Window&)>& script) {
    ui::DialogHost* scripted = ui::SetDialogHost(nullptr);
    bool ran = false;
    QTimer poll;
    int polls = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (ran) return;
      // A window that never shows as expected must not hold the test in its loop.
      if (++polls > 600) {
        if (auto* modal = qobject_cast<ui::Window*>(QApplication::activeModalWidget())) modal->Destroy();
        return;
      }
      for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* window = qobject_cast<ui::Window*>(top);
        if (!window || window->IsFinished() || !window->isVisible() || !dynamic_cast<W*>(window)) continue;
        ran = true;
        poll.stop();
        ui::SetDialogHost(scripted);
        EXPECT_EQ(QApplication::activeModalWidget(), window) << "the window is not modal";
        script(*window);
        window->Destroy();
        return;
      }
    });
    poll.start(50);
    open();
    ui::SetDialogHost(scripted);
    EXPECT_TRUE(ran) << caption.toStdString() << " never showed";
  }
};

TEST_F(BalloonPaintJourney, TheSavedAndAuditedBalloonsOfAModalPurchaseShowTheirText) {
  InRealModalLoop<GoodsDocumentWindow>(
      [] { OpenDocumentByKind("2", "8410", 0); }, QStringLiteral("单据"),
      [](ui::Window& window) {
        auto& purchase = static_cast<GoodsDocumentWindow&>(window);
        Present(purchase);
        ASSERT_EQ(purchase.DocumentId(), "8410");
        auto& balloon = *purchase.Find<ui::BalloonTip>(QStringLiteral("气球提示框1"));
        for (const auto& [command, text] :
             {std::pair{"save", "数据保存成功"}, std::pair{"sh", "数据审核成功"}}) {
          SCOPED_TRACE(command);
          balloon.Hide();
          ClickCommandButton(purchase, QString::fromUtf8(command));
          ASSERT_TRUE(XDisplay::WaitUntil([&] { return balloon.isVisible(); })) << "no balloon";
          EXPECT_NE(balloon.Box()->Hypertext().indexOf(QString::fromUtf8(text)), -1);
          EXPECT_TRUE(ShowsItsTextWhenSettled(balloon)) << "the balloon is unpainted on the screen";
        }
        EXPECT_EQ(Stored("select SH from wxsj where ID = 8410"), "3");
      });
}

TEST_F(BalloonPaintJourney, TheStockTakesBalloonsShowTheirTextOverItsGrid) {
  ui::Window* window = OpenEntry(*FindModule("4181"));
  ASSERT_NE(window, nullptr);
  Present(*window);
  auto& balloon = *window->Find<ui::BalloonTip>(QStringLiteral("汽球提示框1"));
  ClickNamed(*window, QStringLiteral("超级按钮2"));  // "?"
  ASSERT_TRUE(XDisplay::WaitUntil([&] { return balloon.isVisible(); })) << "no balloon for the help button";
  EXPECT_TRUE(ShowsItsTextWhenSettled(balloon)) << "the help balloon is unpainted on the screen";
  balloon.Hide();

  // The part counted as booked: the balloon says there is nothing to adjust, over the grid.
  ClickNamed(*window, QStringLiteral("选项按钮4"));
  ChooseComboItem(*window->Find<QComboBox>(QStringLiteral("库房组合框")), QStringLiteral("Main store"));
  ClickNamed(*window, QStringLiteral("确定按钮2"));
  window->Find<QTabWidget>(QStringLiteral("高级选择夹1"))->setCurrentIndex(0);
  auto& grid = *window->Find<ui::Grid>(QStringLiteral("高级表格1"));
  const int code = ColumnTitled(grid, QStringLiteral("配件编号"));
  ASSERT_TRUE(XDisplay::WaitUntil([&] { return RowHolding(grid, code, QStringLiteral("FAN-7")) > 0; }));
  TypeIntoCell(grid, RowHolding(grid, code, QStringLiteral("FAN-7")),
               ColumnTitled(grid, QStringLiteral("盘点数量")), "4");
  ASSERT_TRUE(XDisplay::WaitUntil([&] { return balloon.isVisible(); })) << "no balloon for the count";
  EXPECT_NE(balloon.Box()->Hypertext().indexOf(QStringLiteral("您输入的信息无需调整")), -1);
  EXPECT_TRUE(ShowsItsTextWhenSettled(balloon)) << "the count's balloon is unpainted on the screen";
}

}  // namespace
}  // namespace vz
