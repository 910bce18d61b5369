// Check boxes of a tree on a real X server (Xvfb), clicked through XTEST as an operator's mouse clicks:
// the box takes the click where it is drawn, at every level of the tree, and a click beside it does not
// tick it.
#include <QImage>
#include <QTreeWidgetItem>

#include "platform/ui/testing/window_test_fixture.h"
#include "platform/ui/testing/x11/x_display.h"
#include "platform/ui/tree_view.h"
#include "platform/ui/window.h"

namespace vz::ui {
namespace {

using testing_support::XDisplay;

class TreeViewClicksTest : public WindowTest {
 protected:
  static void SetUpTestSuite() { display_ = new XDisplay(); }

  void SetUp() override {
    ASSERT_EQ(display_->problem(), "");
    window_ = new Window;
    window_->resize(300, 200);
    tree_ = window_->Add<TreeView>(QStringLiteral("树型框1"), QRect(0, 0, 300, 200));
    tree_->SetCheckBoxes(true);
    tree_->AddItem(QStringLiteral("全部单位"), 0);
    tree_->AddItem(QStringLiteral("厂家"), 1);
    tree_->AddItem(QStringLiteral("网点"), 2);
    tree_->AddItem(QStringLiteral("客户"), 1);
    for (int position = 0; position < tree_->ItemCount(); ++position) tree_->SetExpanded(position, true);
    ASSERT_TRUE(XDisplay::Present(*window_)) << "the window never became active on the display";
  }

  void TearDown() override { window_->Destroy(); }

  // Where the item's check box is drawn: the pixels of its row that a tick changes.
  QRect DrawnBox(int position) {
    const QRect row = tree_->visualItemRect(tree_->topLevelItem(position));
    const bool checked = tree_->IsChecked(position);
    tree_->SetChecked(position, false);
    const QImage off = tree_->viewport()->grab(row).toImage();
    tree_->SetChecked(position, true);
    const QImage on = tree_->viewport()->grab(row).toImage();
    tree_->SetChecked(position, checked);
    QRect changed;
    for (int y = 0; y < off.height(); ++y)
      for (int x = 0; x < off.width(); ++x)
        if (off.pixel(x, y) != on.pixel(x, y)) changed |= QRect(x, y, 1, 1);
    return changed.translated(row.topLeft());
  }

  static inline XDisplay* display_ = nullptr;
  Window* window_ = nullptr;
  TreeView* tree_ = nullptr;
};

TEST_F(TreeViewClicksTest, AClickOnTheDrawnBoxTicksItAtEveryLevelAndAClickBesideItDoesNot) {
  for (int position = 0; position < tree_->ItemCount(); ++position) {
    const QRect box = DrawnBox(position);
    ASSERT_TRUE(box.isValid()) << "no box drawn for item " << position;
    display_->Click(tree_->viewport(), box.center());
    EXPECT_TRUE(tree_->IsChecked(position)) << "item " << position << ": a click on its box";
    display_->Click(tree_->viewport(), box.center());
    EXPECT_FALSE(tree_->IsChecked(position)) << "item " << position << ": a second click on its box";
  }
  // Left of a leaf's box lies its indent (a parent's holds its expand mark): nothing to tick there.
  const QRect leaf_box = DrawnBox(2);
  display_->Click(tree_->viewport(), QPoint(leaf_box.left() - 12, leaf_box.center().y()));
  EXPECT_FALSE(tree_->IsChecked(2)) << "a click beside the box";
}

}  // namespace
}  // namespace vz::ui
