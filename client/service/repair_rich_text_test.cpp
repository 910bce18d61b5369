// The knowledge base's RTF subset alone: what the writer stores comes back run for run, and RTF that
// another editor wrote (GBK bytes, tables, skipped destinations) reads as its text and formats.
#include "client/service/repair_rich_text.h"

#include <gtest/gtest.h>

namespace vz {
namespace {

RepairRichRun MakeRun(std::string text, std::string font = {}, int half_points = 0, int style = 0, int color = -1) {
  RepairRichRun run;
  run.text = std::move(text);
  run.font = std::move(font);
  run.half_points = half_points;
  run.style = style;
  if (color >= 0) {
    run.has_color = true;
    run.color = std::uint32_t(color);
  }
  return run;
}

TEST(RepairRichTextTest, WrittenTextReadsBackWithEveryFormat) {
  const RepairRichText text = {
      {1, {MakeRun("主板", "宋体", 24, kRepairRichBold), MakeRun(" 电源 ", "", 0, 0, 0xFF0000)}},
      {2, {MakeRun("Centered {x} \\ y", "Arial", 36, kRepairRichItalic | kRepairRichUnderline, 0x0000FF)}},
      {3, {MakeRun("右", "", 0, kRepairRichBold | kRepairRichItalic | kRepairRichUnderline)}},
      {1, {}},  // an empty paragraph stays
      {1, {MakeRun("a\tb\nc 𝄞 '引号' delete", "宋体", 20, 0, 0x00FF00)}},
      {1, {MakeRun("C:\\new & more")}},
  };
  const std::string rtf = WriteRepairRtf(text);
  for (const char c : rtf) ASSERT_LT(static_cast<unsigned char>(c), 0x80) << "the RTF text is ASCII";
  // What a desk reads back differently is never written: a bare line break, a backslash before "n",
  // an "&".
  for (std::size_t i = 0; i < rtf.size(); ++i) {
    EXPECT_FALSE(rtf[i] == '\n' && (i == 0 || rtf[i - 1] != '\r')) << i;
    EXPECT_FALSE(rtf[i] == '\\' && i + 1 < rtf.size() && rtf[i + 1] == 'n') << i;
    EXPECT_NE(rtf[i], '&') << i;
  }
  RepairRichText read;
  ASSERT_TRUE(ReadRepairRtf(rtf, read));
  EXPECT_EQ(read, text) << rtf;
}

TEST(RepairRichTextTest, ForeignRtfReadsGbkBytesTablesAndSkipsWhatIsNotText) {
  const std::string rtf =
      "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}{\\f1\\fswiss Arial;}}"
      "{\\colortbl ;\\red255\\green0\\blue0;}{\\*\\generator Riched20 10.0;}"
      "\\viewkind4\\uc1\\pard\\qc\\f0\\fs24\\'d6\\'f7\\'b0\\'e5\\cf1\\b  bold\\b0\\par"
      "\\pard\\f1\\fs20\\i x\\i0\\u8364?{\\pict\\wmetafile8 0102ff}\\par}";
  RepairRichText read;
  ASSERT_TRUE(ReadRepairRtf(rtf, read));
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0].alignment, 2);
  ASSERT_EQ(read[0].runs.size(), 2u);
  EXPECT_EQ(read[0].runs[0], MakeRun("主板", "宋体", 24));
  EXPECT_EQ(read[0].runs[1], MakeRun(" bold", "宋体", 24, kRepairRichBold, 0xFF0000));
  EXPECT_EQ(read[1].alignment, 1) << "\\pard resets the alignment";
  ASSERT_EQ(read[1].runs.size(), 2u);
  EXPECT_EQ(read[1].runs[0], MakeRun("x", "Arial", 20, kRepairRichItalic, 0xFF0000));
  EXPECT_EQ(read[1].runs[1].text, "€") << "the fallback after \\u and the picture are skipped";
}

TEST(RepairRichTextTest, PlainTextIsNotRtf) {
  RepairRichText read;
  EXPECT_FALSE(ReadRepairRtf("普通文本 {\\rtf1 inside}", read));
  EXPECT_FALSE(LooksLikeRepairRtf(""));
  EXPECT_TRUE(LooksLikeRepairRtf("  {\\rtf1}"));
}

}  // namespace
}  // namespace vz
