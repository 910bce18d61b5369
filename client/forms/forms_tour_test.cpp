#include <QImage>
#include <QTemporaryDir>

#include "platform/ui/testing/window_test_fixture.h"

// Defined by the screenshot tour.
void RunFormsTour(const QString& dir);

namespace vz {
namespace {

using FormsTourTest = ui::WindowTest;

TEST_F(FormsTourTest, WritesTheFieldPanelPicture) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  RunFormsTour(dir.path());
  const QImage picture(dir.filePath(QStringLiteral("field-panel.png")));
  ASSERT_FALSE(picture.isNull());
  EXPECT_EQ(picture.width(), 900);
  EXPECT_GT(picture.height(), 100);
  // Keeps the picture for a look when asked to.
  if (const QByteArray keep = qgetenv("VZ_KEEP_TOUR"); !keep.isEmpty()) {
    picture.save(QString::fromUtf8(keep) + QStringLiteral("/field-panel.png"));
  }
}

}  // namespace
}  // namespace vz
