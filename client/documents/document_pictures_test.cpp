// A record's pictures against the host: the list with its "新增" item, the bytes fetched once and then
// read from the workstation's copy, the placeholder for a picture that cannot be had, stored paths
// that never leave the picture folder, and the save habit in sys.ini.
#include "client/documents/document_pictures.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QBuffer>
#include <QImage>

#include <filesystem>
#include <fstream>

#include "client/documents/table_gateway.h"
#include "client/documents/testing/document_service_fixture.h"
#include "common/ini_file.h"

namespace vz {
namespace {

// A small picture of one colour, encoded in memory; two colours give different bytes, so a mix-up
// between pictures shows in a comparison.
std::string Png(QColor colour) {
  QImage image(20, 10, QImage::Format_RGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes.toStdString();
}

// A file that cannot be opened reads as an empty string, so comparing with real picture bytes also
// proves that the file exists.
std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Gives each test a picture folder of its own on the workstation's side and collects the messages
// an operator would have seen in shown_.
class DocumentPicturesOnHost : public testing_support::DocumentServiceFixture {
 protected:
  void SetUp() override {
    DocumentServiceFixture::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so it is checked here
    // before client_ is dereferenced.
    if (HasFatalFailure()) return;
    // The process ID keeps test processes running side by side out of each other's folder; what an
    // earlier process with the same ID left is removed next.
    folder_ = std::filesystem::temp_directory_path() / ("vz_pictures_" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    gateway_ = std::make_unique<TableGateway>(*client_);
    pictures_ = std::make_unique<DocumentPictures>(
        *client_, *gateway_, folder_, [this](const std::string& text) { shown_.push_back(text); });
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::filesystem::path folder_;
  // Declared before pictures_, which holds a reference to it: members are destroyed in reverse
  // order, so the gateway outlives its user.
  std::unique_ptr<TableGateway> gateway_;
  std::unique_ptr<DocumentPictures> pictures_;
  std::vector<std::string> shown_;
};

TEST_F(DocumentPicturesOnHost, TwoPicturesGiveThreeItemsAndAreFetchedOnlyOnce) {
  const std::string red = Png(Qt::red);
  const std::string blue = Png(Qt::blue);
  client_->UploadFile(red, "front.png", "7101", "3");
  ASSERT_EQ(client_->GetLastError(), "");
  client_->UploadFile(blue, "back.png", "7101", "3");
  ASSERT_EQ(client_->GetLastError(), "");

  // This first listing finds no local files, so both pictures come from the host and leave their
  // copies behind.
  const std::vector<PictureListItem> items = pictures_->ListPictures("7101", "3");
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].caption, "front.png");
  EXPECT_EQ(items[0].bytes, red);
  EXPECT_EQ(items[1].caption, "back.png");
  EXPECT_EQ(items[1].bytes, blue);
  EXPECT_GT(items[0].value, 0);
  EXPECT_EQ(items[2].caption, "新增");
  EXPECT_EQ(items[2].value, -10);
  EXPECT_EQ(items[2].bytes, AddPictureIcon());
  EXPECT_TRUE(shown_.empty());

  // The copy is kept under the picture's file name and read from then on.
  const std::string stored =
      Value("select LJ from pic where ID='" + std::to_string(items[0].value) + "'", "LJ");
  // The copy carries the row's ID and not the uploaded name: front.png is kept as the ID plus
  // ".png".
  const std::filesystem::path copy = folder_ / "pic" / (std::to_string(items[0].value) + ".png");
  ASSERT_EQ(ReadAll(copy), red);
  // The copy is overwritten with text the host never received, so getting "local" back proves that
  // no download took place. The temporary stream closes at the end of the statement, before the
  // next read.
  std::ofstream(copy, std::ios::binary | std::ios::trunc) << "local";
  EXPECT_EQ(pictures_->LoadPictureBytes(stored), "local");
  EXPECT_EQ(pictures_->ListPictures("7101", "3")[0].bytes, "local");

  // Another kind or an owner not saved yet: only "新增".
  EXPECT_EQ(pictures_->ListPictures("7101", "1").size(), 1u);
  EXPECT_EQ(pictures_->ListPictures("", "3").size(), 1u);
}

TEST_F(DocumentPicturesOnHost, APictureThatCannotBeHadShowsThePlaceholderAndStaysInItsFolder) {
  // This folder stands beside "pic", so "..\secret\x.jpg" followed from there would reach a real
  // file with the bytes "outside".
  std::filesystem::create_directories(folder_ / "secret");
  std::ofstream(folder_ / "secret" / "x.jpg") << "outside";
  // The first path is well formed but has no picture behind it. The others fail the split: two for
  // their ".." parts, "/etc/passwd" for the empty part before its leading slash, and "" for being
  // one empty part.
  for (const std::string path :
       {"wx\\missing-9.jpg", "..\\secret\\x.jpg", "/etc/passwd", "", "wx\\..\\..\\secret\\x.jpg"}) {
    // Cleared for each path, so a count of one below belongs to this path alone.
    shown_.clear();
    EXPECT_EQ(pictures_->LoadPictureBytes(path), MissingPicturePlaceholder()) << path;
    ASSERT_EQ(shown_.size(), 1u) << path;
    EXPECT_TRUE(shown_[0].starts_with("下载图片失败:\r\n\r\n  ")) << path;
  }
  // A refused path must not leave a copy under its bare file name either.
  EXPECT_FALSE(std::filesystem::exists(folder_ / "pic" / "x.jpg"));
  QImage placeholder;
  // Decoding the bytes again shows that they form a readable image, and the size tells the two
  // built-in pictures apart.
  ASSERT_TRUE(placeholder.loadFromData(QByteArray::fromStdString(MissingPicturePlaceholder())));
  EXPECT_EQ(placeholder.size(), QSize(79, 60));
  QImage add;
  ASSERT_TRUE(add.loadFromData(QByteArray::fromStdString(AddPictureIcon())));
  EXPECT_EQ(add.size(), QSize(64, 64));
}

// Needs only an ini file, so it runs without the host fixture.
TEST(SaveHabit, TheTickMovesBetweenTheItemsAndTheCaptionIsStored) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("vz_habit_" + std::to_string(::getpid()) + ".ini");
  std::filesystem::remove(path);
  const IniFile habits(path.string());
  SaveHabitItem close{"习惯:保存后关闭", false};
  // Starts ticked, so the first toggle has to take this tick away as well as set the other.
  SaveHabitItem add{"习惯:保存后新增", true};
  ASSERT_TRUE(ToggleSaveHabit(close, add, "1", habits));
  EXPECT_TRUE(close.ticked);
  EXPECT_FALSE(add.ticked);
  EXPECT_EQ(habits.Read(" 单据：1", "习惯保存后"), "习惯:保存后关闭");
  // The same item again: it was ticked, so now neither is, and the empty text replaces the stored
  // caption.
  ASSERT_TRUE(ToggleSaveHabit(close, add, "1", habits));
  EXPECT_FALSE(close.ticked);
  EXPECT_FALSE(add.ticked);
  // The third argument differs from the empty text, so the check can tell a key stored empty from
  // one that is absent.
  EXPECT_EQ(habits.Read(" 单据：1", "习惯保存后", "unset"), "");
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace vz
