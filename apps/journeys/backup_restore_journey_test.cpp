// A backup taken from the system menu and restored from it, on a real display: a print template holds
// a picture; the backup is written through the save dialog, the template's picture is changed
// afterwards, and the restore (its code typed, the archive chosen) gives the picture back byte for
// byte and ends the program.
#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include "apps/journeys/journey_display.h"
#include "client/shell/main_window.h"

namespace vz {
namespace {

// A drawn picture as PNG bytes, in hex.
std::string PictureHex() {
  QImage picture(48, 32, QImage::Format_RGB32);
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) picture.setPixel(x, y, qRgb(x * 5, y * 7, (x * y * 31) % 256));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "PNG");
  // Bytes a text reading of the archive would break: a lead byte before a NUL, a tab and a backslash.
  bytes.append(QByteArray("\x81\x00\x81\x09\x81\x5C", 6));
  return bytes.toHex().toUpper().toStdString();
}

class BackupRestoreJourney : public testing_support::JourneyTest {};

TEST_F(BackupRestoreJourney, ATemplatesPictureChangedAfterABackupComesBackWithTheRestore) {
  const std::string picture = PictureHex();
  SeedCompanyDatabase(
      {"insert into dylb (ID, MC, KID, LBBM, BZ) values (7501, 'Receipt with logo', '1', '110', X'" +
       picture + "')"});

  const std::string archive = (folder_.path() / "before-change.qvk").string();
  dialogs.SaveFile(QString::fromStdString(archive));
  dialogs.Message(ui::kAnswerOk, QStringLiteral("备份成功"));
  ChooseMenuItem(QStringLiteral("&F 系统管理 "), QStringLiteral("系统数据备份"));
  EXPECT_EQ(dialogs.Pending(), 0);

  SeedCompanyDatabase({"update dylb set BZ = X'89504E47', MC = 'Receipt changed' where ID = 7501"});
  ASSERT_NE(Stored("select hex(BZ) from dylb where ID = 7501"), picture);

  dialogs.Input(QStringLiteral("946"), QStringLiteral("请输入恢复密码：946"));
  dialogs.OpenFile(QString::fromStdString(archive));
  dialogs.Message(ui::kAnswerOk, QStringLiteral("恢复成功！系统将自动关闭。"));
  ChooseMenuItem(QStringLiteral("&F 系统管理 "), QStringLiteral("系统数据恢复"));
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(Stored("select hex(BZ) from dylb where ID = 7501"), picture) << "the picture came back altered";
  EXPECT_EQ(Stored("select MC from dylb where ID = 7501"), "Receipt with logo");
  EXPECT_EQ(ended_, -1) << "the restore ends the program";
}

}  // namespace
}  // namespace vz
