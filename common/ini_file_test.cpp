#include "common/ini_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/testing/temp_folder.h"
#include "common/text.h"

namespace vz {
namespace {

class IniFileTest : public ::testing::Test {
 protected:
  std::string PathOf(const std::string& name) const { return folder_.File(name); }
  static void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }

  testing_support::TempFolder folder_{"ini"};
  const std::filesystem::path& dir_ = folder_.path();
};

TEST_F(IniFileTest, ReadsSectionsAndKeysLikeTheProfileFunctions) {
  const std::string path = PathOf("sys.ini");
  WriteBytes(path,
             "; settings\r\n"
             "[ODBC]\r\n"
             "Server = 192.168.1.5 \r\n"
             "port=19735\r\n"
             "quoted=\"a b\"\r\n"
             ";name=commented\r\n"
             "[提醒设置]\r\n"
             "工单提醒=真\r\n"
             "[odbc]\r\n"
             "server=second section is ignored\r\n");
  IniFile ini(path);
  struct Case {
    const char* section;
    const char* key;
    const char* value;
  } cases[] = {
      {"odbc", "server", "192.168.1.5"}, {"Odbc", "PORT", "19735"},    {"odbc", "quoted", "a b"},
      {"提醒设置", "工单提醒", "真"},    {"odbc", "name", "fallback"}, {"missing", "server", "fallback"},
      {"odbc", "missing", "fallback"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ini.Read(c.section, c.key, "fallback"), c.value) << c.section << "/" << c.key;
  EXPECT_EQ(IniFile(PathOf("absent.ini")).Read("odbc", "server", "127.0.0.1"), "127.0.0.1");
  // Each section once, in file order, as first spelt; a comment line is none.
  EXPECT_EQ(ini.Sections(), (std::vector<std::string>{"ODBC", "提醒设置"}));
  EXPECT_TRUE(IniFile(PathOf("absent.ini")).Sections().empty());
}

TEST_F(IniFileTest, WritesKeysAndKeepsOtherLines) {
  const std::string path = PathOf("sys.ini");
  WriteBytes(path,
             "; keep me\n"
             "[odbc]\n"
             "server=old\n"
             "Port=1\n"
             "\n"
             "[login]\n"
             "user=7\n");
  IniFile ini(path);
  ASSERT_TRUE(ini.Write("ODBC", "port", "19735"));           // replaced in place
  ASSERT_TRUE(ini.Write("odbc", "database", "wx"));          // added to its section
  ASSERT_TRUE(ini.Write("来电录音", "弹出窗口方式", "真"));  // a new section at the end
  EXPECT_EQ(ReadBytes(path),
            "; keep me\n"
            "[odbc]\n"
            "server=old\n"
            "port=19735\n"
            "database=wx\n"
            "\n"
            "[login]\n"
            "user=7\n"
            "\n"
            "[来电录音]\n"
            "弹出窗口方式=真\n");
  EXPECT_EQ(ini.Read("odbc", "database"), "wx");
}

TEST_F(IniFileTest, ASectionNameWithOuterBlanksFindsItsSection) {
  // Section names are compared without their outer blanks, as they are read from the file.
  const IniFile ini(PathOf("habits.ini"));
  ASSERT_TRUE(ini.Write(" 单据：1", "习惯保存后", "习惯:保存后关闭"));
  EXPECT_EQ(ini.Read(" 单据：1", "习惯保存后"), "习惯:保存后关闭");
  EXPECT_EQ(ini.Read("单据：1", "习惯保存后"), "习惯:保存后关闭");
  ASSERT_TRUE(ini.Write("单据：1", "习惯保存后", ""));
  EXPECT_EQ(ini.Read(" 单据：1", "习惯保存后", "unset"), "");
}

TEST_F(IniFileTest, CreatesANewFileWithItsModeAndKeepsAnExistingMode) {
  const std::string path = PathOf("sys_gsgl.ini");
  IniFile ini(path);
  ini.SetCreateMode(0600);
  ASSERT_TRUE(ini.Write("odbc", "password", "secret"));
  struct stat info {};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(ReadBytes(path), "[odbc]\npassword=secret\n");

  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  ASSERT_TRUE(ini.Write("odbc", "server", "127.0.0.1"));
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  // No temporary file is left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), std::filesystem::directory_iterator()),
            1);
}

TEST_F(IniFileTest, ReadsAnOldGbkFileAndWritesItBackAsUtf8) {
  const std::string path = PathOf("sys_gsgl.ini");
  WriteBytes(path, Utf8ToGbk("[odbc]\r\nname=维修公司\r\n"));
  IniFile ini(path);
  EXPECT_EQ(ini.Read("odbc", "name"), "维修公司");
  ASSERT_TRUE(ini.Write("odbc", "server", "主机"));
  EXPECT_EQ(ReadBytes(path), "[odbc]\r\nname=维修公司\r\nserver=主机\r\n");  // the file's CR LF stays
}

TEST_F(IniFileTest, RefusesTextsThatWouldAddLinesOrKeys) {
  const std::string path = PathOf("sys.ini");
  IniFile ini(path);
  ASSERT_TRUE(ini.Write("odbc", "server", "a"));
  struct Case {
    const char* section;
    const char* key;
    const char* value;
  } cases[] = {
      {"odbc", "server", "x\n[odbc]\npassword=y"},
      {"odbc", "server", "x\rpassword=y"},
      {"od]bc", "server", "x"},
      {"odbc", "pass=word", "x"},
      {"odbc", "", "x"},
      {"odbc", ";server", "x"},
      {"a\nb", "server", "x"},
  };
  for (const Case& c : cases) EXPECT_FALSE(ini.Write(c.section, c.key, c.value)) << c.section << "/" << c.key;
  EXPECT_EQ(ReadBytes(path), "[odbc]\nserver=a\n");
}

TEST_F(IniFileTest, ConcurrentWritersLoseNoKey) {
  const std::string path = PathOf("sys.ini");
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&path, t] {
      IniFile ini(path);
      for (int i = 0; i < 20; ++i) {
        EXPECT_TRUE(ini.Write("s" + std::to_string(t), "k" + std::to_string(i), std::to_string(t * 100 + i)));
      }
    });
  }
  for (auto& thread : threads) thread.join();
  IniFile ini(path);
  for (int t = 0; t < 8; ++t) {
    for (int i = 0; i < 20; ++i) {
      EXPECT_EQ(ini.Read("s" + std::to_string(t), "k" + std::to_string(i)), std::to_string(t * 100 + i));
    }
  }
}

}  // namespace
}  // namespace vz
