// The picture window's arithmetic and file names without a host: the size a picture is fitted and
// zoomed to, names reduced to plain file names, and exports written in the format their extension
// names.
#include "client/shell/picture_dialog_controller.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QImage>

#include <filesystem>
#include <fstream>

#include "platform/ui/testing/ui_testing.h"

namespace vz {
namespace {

TEST(PictureSizes, ABigPictureShrinksByOneFactorAndASmallOneKeepsItsSize) {
  struct Case {
    QSize picture, frame, shown;
  };
  // The first case is bound by height (1200/500 = 2.4 against 1600/800 = 2) and pins the cut from
  // 666.67 to 666. The third is bound by width, 1000/500 = 2. The last checks that an empty
  // picture gives 0x0 without any division.
  for (const Case& c : {Case{{1600, 1200}, {800, 500}, {666, 500}}, Case{{400, 300}, {800, 500}, {400, 300}},
                        Case{{1000, 200}, {500, 500}, {500, 100}}, Case{{0, 0}, {800, 500}, {0, 0}}}) {
    EXPECT_EQ(FitPictureSize(c.picture, c.frame), c.shown) << c.picture.width() << "x" << c.picture.height();
  }
  EXPECT_EQ(ZoomPictureSize({400, 300}, 3), QSize(490, 390));
  EXPECT_EQ(ZoomPictureSize({300, 400}, 1), QSize(330, 430));
  // Two steps back would give -20 and -30, so both sides stop at one pixel.
  EXPECT_EQ(ZoomPictureSize({40, 30}, -2), QSize(1, 1));
}

TEST(PictureNames, NamesFromOutsideBecomePlainFileNamesOrNothing) {
  struct Case {
    const char* name;
    const char* plain;  // nullptr: refused
  };
  // Backslashes must cut on every platform, which std::filesystem would not do on Linux. "a/.."
  // and "dir\" look harmless as a whole and are refused only for what remains after the cut.
  for (const Case& c : {Case{"x", "x"}, Case{"..\\..\\etc\\passwd", "passwd"}, Case{"/tmp/a.jpg", "a.jpg"},
                        Case{"c:\\qvpic\\b.png", "b.png"}, Case{"..", nullptr}, Case{"a/..", nullptr},
                        Case{"", nullptr}, Case{"dir\\", nullptr}, Case{"  ", nullptr}}) {
    const std::optional<std::string> plain = PlainFileName(c.name);
    if (c.plain) {
      EXPECT_EQ(plain.value_or("<refused>"), c.plain) << c.name;
    } else {
      EXPECT_FALSE(plain) << c.name;
    }
  }
  // Only the last dot counts, and the case of the letters is kept.
  EXPECT_EQ(CaptionExtension("front.view.PNG"), "PNG");
  EXPECT_EQ(CaptionExtension("noext"), "");
  EXPECT_TRUE(IsPictureExtension("JPG"));
  EXPECT_TRUE(IsPictureExtension("gif"));
  EXPECT_FALSE(IsPictureExtension("exe"));
  EXPECT_FALSE(IsPictureExtension(""));
}

TEST(PictureExport, TheExtensionChoosesTheFormat) {
  ui::EnsureApplication();
  // The process ID in the name keeps test runs going on at the same time out of each other's
  // files.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("vz_picture_export_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  QImage picture(30, 20, QImage::Format_ARGB32);
  // Alpha 128 makes the picture half transparent, so the JPEG and BMP cases go through the
  // flattening step.
  picture.fill(QColor(200, 30, 30, 128));
  struct Case {
    const char* file;
    std::string head;  // the first bytes of the format; empty: nothing written
  };
  // "a.JPG" checks that the extension is matched without regard to case; "a.txt" and "a" must be
  // refused before a file is created.
  for (const Case& c : {Case{"a.png", "\x89PNG"}, Case{"a.JPG", "\xFF\xD8"}, Case{"a.jpeg", "\xFF\xD8"},
                        Case{"a.bmp", "BM"}, Case{"a.txt", ""}, Case{"a", ""}}) {
    const std::filesystem::path path = folder / c.file;
    EXPECT_EQ(WritePictureFile(picture, path), !c.head.empty()) << c.file;
    std::ifstream in(path, std::ios::binary);
    std::string bytes(std::istreambuf_iterator<char>(in), {});
    // Every string starts with an empty head, so the second comparison is what proves that refused
    // cases left no bytes. A file that does not exist also reads as empty.
    EXPECT_TRUE(bytes.starts_with(c.head) && bytes.empty() == c.head.empty()) << c.file;
  }
  // A null picture fails despite its valid extension, and a valid picture fails when its folder
  // does not exist.
  EXPECT_FALSE(WritePictureFile(QImage(), folder / "b.png"));
  EXPECT_FALSE(WritePictureFile(picture, folder / "missing" / "c.png"));
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace vz
