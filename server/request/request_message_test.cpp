#include "server/request/request_message.h"

#include <gtest/gtest.h>

#include "server/request/message_buffer_table.h"

namespace vz {
namespace {

struct FieldCase {
  std::string_view text;
  std::string_view name;
  std::string_view separator;
  std::string_view value;
};

TEST(ExtractField, FindsTheWholeNameAtAFieldStart) {
  constexpr std::string_view kUpload =
      "sign=upload&name=img_2.jpg&djid=57&type=wx&length=4&img=QUJDRA==&0xfe=1";
  const FieldCase cases[] = {
      {kUpload, "type", "&", "wx"},
      {kUpload, "id", "&", ""},           // only inside `djid`
      {kUpload, "img", "&", "QUJDRA=="},  // not the "img" inside the value of `name`
      {kUpload, "name", "&", "img_2.jpg"},
      {kUpload, "sign", "&", "upload"},
      {kUpload, "0xfe", "&", "1"},
      {"sign=select&sql=select * from a where b='1'&0xfe=1", "sql", "&", "select * from a where b='1'"},
      {"sql=a=b&c&0xfe=1", "sql", "&", "a=b"},  // "=" inside, cut at "&"
      {"sign=x&0xfe=1", "absent", "&", ""},
      {"sign&sql=1&0xfe=1", "sign", "&", ""},  // a field without "="
      {"Sign=x&sign=y", "sign", "&", "y"},     // names are case-sensitive
      {"a=1,b=2", "b", "", "2"},               // an empty separator means ","
      {"sign=", "sign", "&", ""},
      {"sign", "sign", "&", ""},
      {"", "sign", "&", ""},
      {"sign=x", "", "&", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ExtractField(c.text, c.name, c.separator), c.value) << c.text << " / " << c.name;
  }
}

TEST(RequestMessage, IsCompleteOnlyWhenTheTextEndsWithTheMarker) {
  using namespace std::string_literals;
  EXPECT_TRUE(IsCompleteRequest("sign=HeartBeat&0xfe=1"));
  EXPECT_FALSE(IsCompleteRequest("sign=HeartBeat&0xfe=1 "));
  EXPECT_FALSE(IsCompleteRequest("sign=HeartBeat"));
  EXPECT_FALSE(IsCompleteRequest(""));
  EXPECT_FALSE(IsCompleteRequest("sign=a\0b&0xfe=1"s));  // the text ends at the zero byte
  EXPECT_TRUE(IsCompleteRequest("sign=a&0xfe=1\0tail"s));
}

class MessageBufferTableTest : public ::testing::Test {
 protected:
  ConnectionLock lock_;
  MessageBufferTable table_{lock_, 64};
};

TEST_F(MessageBufferTableTest, AssemblesARequestSentInParts) {
  ASSERT_TRUE(table_.Append(7, "sign=Heart"));
  EXPECT_FALSE(table_.TakeComplete(7));
  ASSERT_TRUE(table_.Append(9, "sign=other&0xfe=1"));  // another connection's request stays apart
  ASSERT_TRUE(table_.Append(7, "Beat&0xfe=1"));
  EXPECT_EQ(table_.TakeComplete(7), "sign=HeartBeat&0xfe=1");
  EXPECT_FALSE(table_.TakeComplete(7));  // taken: nothing left for the next message
  EXPECT_EQ(table_.TakeComplete(9), "sign=other&0xfe=1");
  EXPECT_EQ(table_.Count(), 0u);
}

TEST_F(MessageBufferTableTest, AZeroByteInAnEarlierPartKeepsTheRequestFromCompleting) {
  using namespace std::string_literals;
  ASSERT_TRUE(table_.Append(1, "sign=a\0"s));
  ASSERT_TRUE(table_.Append(1, "&0xfe=1"));
  EXPECT_FALSE(table_.TakeComplete(1));
  ASSERT_TRUE(table_.Append(2, "sign=a&0xfe=1"));
  ASSERT_TRUE(table_.Append(2, "\0rest"s));
  EXPECT_EQ(table_.TakeComplete(2), "sign=a&0xfe=1");
}

TEST_F(MessageBufferTableTest, DropsABufferThatWouldPassTheCap) {
  ASSERT_TRUE(table_.Append(1, std::string(60, 'a')));
  EXPECT_TRUE(table_.Append(1, "bcd"));  // 63
  EXPECT_FALSE(table_.Append(1, "ef"));  // 65 > 64: refused and dropped
  EXPECT_EQ(table_.Count(), 0u);
  EXPECT_FALSE(table_.Append(2, std::string(65, 'a')));
  EXPECT_TRUE(table_.Append(3, std::string(64, 'a')));
  table_.Discard(3);
  EXPECT_EQ(table_.Count(), 0u);
}

}  // namespace
}  // namespace vz
