/*
 * Checks both directions of the SMS codec against fixed hexadecimal texts. On the way out, a phone
 * number and a text go through BuildSubmitParts, and the resulting PDU, its length and the kept
 * number are compared. On the way in, DecodeDeliverPdu turns PDUs, many of them assembled by
 * Deliver, back into sender, text and time, while ParseModemList splits a list answer into the
 * entries that carry such PDUs. The tests share only constants and pure helpers, so they can run
 * in any order.
 */
#include "server/messaging/modem/sms_pdu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vz {
namespace {

// The count is of pieces, not bytes: 70 times "好" is 70 characters but 210 bytes of UTF-8.
std::string Repeat(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

TEST(SemiOctetTest, SwapsPairsAndPadsAnOddDigit) {
  // The number of the published SMS-SUBMIT example of the PDU format.
  EXPECT_EQ(EncodeSemiOctets("46708251358"), "6407281553F8");
  // Pairs 86 13 80 01 00 50 0 become 68 31 08 10 00 05 F0; the filler takes the high half of the
  // last octet.
  EXPECT_EQ(EncodeSemiOctets("8613800100500"), "683108100005F0");
  EXPECT_EQ(EncodeSemiOctets("10086"), "0180F6");
  EXPECT_EQ(EncodeSemiOctets(""), "");
}

// The last three strings are expected results. The length is decimal text and counts the octets
// after the centre part, so "hello" to a mobile number gives 25 with or without a centre.
struct SubmitCase {
  const char* name;
  std::string phone, text, smsc, maker;
  std::string pdu, length, kept_phone;
};

TEST(SubmitPduTest, BuildsOnePduByteForByte) {
  const std::string kCentre = "0891683108100005F0";
  // In the first case, after the centre part, 0D counts 13 digits, 91 marks an international
  // number, 08 selects UCS2 and 0A counts ten octets of text. The short number 10086 gets type 81
  // instead. The number with a plus sign also has 11 digits, yet must not gain "86". The literal
  // holding \x1A is split because the hex escape would otherwise swallow the digits after it; that
  // byte ends PDU entry at the modem, so it must not reach the output.
  const SubmitCase cases[] = {
      {"mobile number with centre", "13800138000", "hello", "8613800100500", "SIMCOM_Ltd",
       kCentre + "11000D91683108108300F00008000A00680065006C006C006F", "25", "8613800138000"},
      {"service number without centre", "10086", "YECX", "", "SIMCOM_Ltd",
       "00110005810180F6000800080059004500430058", "19", "10086"},
      {"wavecom maker leaves the centre out", "8613800138000", "A", "8613800100500", "Wavecom Fastrack",
       "11000D91683108108300F0000800020041", "17", "8613800138000"},
      {"a plus sign marks an international number", "+85291234567", "Hi", "", "",
       "0011000B915892214365F70008000400480069", "18", "85291234567"},
      {"line break as two code units", "10086", "a\r\nb", "", "", "00110005810180F6000800080061000D000A0062",
       "19", "10086"},
      {"only the digits of a number reach the PDU",
       "138\x1A"
       "0013\r\n8000",
       "hello", "", "", "0011000D91683108108300F00008000A00680065006C006C006F", "25", "8613800138000"},
      {"a number of two digits gives no address", "12", "A", "", "", "0011000081000800020041", "10", "12"},
  };
  for (const SubmitCase& c : cases) {
    const SubmitPlan plan = BuildSubmitParts(c.phone, c.text, c.smsc, c.maker);
    // Stops the test before parts[0] is read from an empty vector; the remaining cases are then
    // not run.
    ASSERT_EQ(plan.parts.size(), 1u) << c.name;
    EXPECT_EQ(plan.parts[0].Pdu, c.pdu) << c.name;
    EXPECT_EQ(plan.parts[0].CmgsLength, c.length) << c.name;
    EXPECT_EQ(plan.parts[0].PartText, c.text) << c.name;
    EXPECT_EQ(plan.phone, c.kept_phone) << c.name;
    EXPECT_EQ(plan.split, 0) << c.name;
  }
}

TEST(SubmitPduTest, MatchesThePublishedCentreAndUcs2Fields) {
  // A published UCS2 SMS-SUBMIT: centre part "0891683108705505F0", user data "hello" as
  // "00680065006C006C006F" with length 0A.
  const SubmitPlan plan = BuildSubmitParts("13800138000", "hello", "8613800755500", "");
  ASSERT_EQ(plan.parts.size(), 1u);
  EXPECT_TRUE(plan.parts[0].Pdu.starts_with("0891683108705505F0")) << plan.parts[0].Pdu;
  EXPECT_TRUE(plan.parts[0].Pdu.ends_with("0A00680065006C006C006F")) << plan.parts[0].Pdu;
}

TEST(SubmitPduTest, SeventyCharactersGoAsOneSmsAndSeventyOneAsTwo) {
  const SubmitPlan chinese = BuildSubmitParts("13800138000", Repeat("好", 70), "", "");
  ASSERT_EQ(chinese.parts.size(), 1u);
  EXPECT_EQ(chinese.split, 0);
  // 70 characters take 140 octets, 8C in the length field, and the 15 octets before them make 155.
  EXPECT_EQ(chinese.parts[0].CmgsLength, "155");
  EXPECT_EQ(chinese.parts[0].Pdu, "0011000D91683108108300F00008008C" + Repeat("597D", 70));

  const SubmitPlan latin = BuildSubmitParts("13800138000", Repeat("a", 71), "", "");
  ASSERT_EQ(latin.parts.size(), 2u);
  EXPECT_EQ(latin.split, 1);
  EXPECT_EQ(latin.parts[0].PartText, Repeat("a", 70));
  EXPECT_EQ(latin.parts[0].CmgsLength, "155");
  EXPECT_EQ(latin.parts[1].PartText, "a");
  EXPECT_EQ(latin.parts[1].Pdu,
            "0011000D91683108108300F00008000200"
            "61");
  EXPECT_EQ(latin.parts[1].CmgsLength, "17");
}

TEST(SubmitPduTest, LongTextIsTrimmedBeforeItIsCutAndShortTextKeepsItsBlanks) {
  // Trimming reduces 75 characters to 71, which still need two parts. Cutting first would put the
  // two leading blanks and only 68 letters into the first part.
  const SubmitPlan long_text = BuildSubmitParts("10086", "  " + Repeat("x", 71) + "  ", "", "");
  ASSERT_EQ(long_text.parts.size(), 2u);
  EXPECT_EQ(long_text.parts[0].PartText, Repeat("x", 70));
  EXPECT_EQ(long_text.parts[1].PartText, "x");

  const SubmitPlan short_text = BuildSubmitParts("10086", " hi ", "", "");
  ASSERT_EQ(short_text.parts.size(), 1u);
  EXPECT_EQ(short_text.parts[0].PartText, " hi ");
  EXPECT_TRUE(short_text.parts[0].Pdu.ends_with("080020006800690020")) << short_text.parts[0].Pdu;
}

TEST(SubmitPduTest, LongTextOfMixedCharactersIsCutAtCharactersNotBytes) {
  // 74 characters in all, so the cut falls between "a" and "b" and leaves 70 and 4. The first part
  // is 208 bytes long, which a cut by bytes would get wrong.
  const std::string text = Repeat("维", 69) + "ab" + Repeat("修", 3);
  const SubmitPlan plan = BuildSubmitParts("10086", text, "", "");
  ASSERT_EQ(plan.parts.size(), 2u);
  EXPECT_EQ(plan.parts[0].PartText, Repeat("维", 69) + "a");
  EXPECT_EQ(plan.parts[1].PartText, "b" + Repeat("修", 3));
  EXPECT_EQ(CountSmsChars(plan.parts[0].PartText), 70u);
}

// A DELIVER PDU without centre address: first octet, sender, PID 00, coding, time stamp of
// 2020-11-17 12:39:13 (zone +08:45), user-data length and user data.
std::string Deliver(const std::string& first, const std::string& sender, const std::string& coding,
                    const std::string& length, const std::string& data) {
  // The leading "00" is an empty centre part. The sender argument brings its own digit count and
  // type. The length is passed apart from the data because it counts septets for 7-bit text but
  // octets otherwise, and so that a test can make the two disagree.
  return "00" + first + sender + "00" + coding + "02117121933123" + length + data;
}
// 0B counts 11 digits and 81 is the type without the international mark; the F in the last octet
// is filler.
const std::string kNational = "0B813108108300F0";  // 13800138000

TEST(DeliverPduTest, DecodesThePublishedSevenBitExample) {
  // The first octet, 07, tells how many centre octets to skip. The text length 0A means ten
  // septets, packed into nine octets.
  const ModemSms sms =
      DecodeDeliverPdu("07917283010010F5040BC87238880900F10000993092516195800AE8329BFD4697D9EC37");
  EXPECT_EQ(sms.Phone, "27838890001");
  EXPECT_EQ(sms.Text, "hellohello");
  EXPECT_EQ(sms.Time, "2099-03-29 15:16:59");  // two-digit years are read as 20YY
}

TEST(DeliverPduTest, DecodesUcs2WithCentreAndInternationalSender) {
  const ModemSms sms = DecodeDeliverPdu("0891683108100005F0240D91683110325476F8000802117121933123044F60597D");
  EXPECT_EQ(sms.Phone, "8613012345678");
  EXPECT_EQ(sms.Text, "你好");
  EXPECT_EQ(sms.Time, "2020-11-17 12:39:13");
}

TEST(DeliverPduTest, DecodesByTheAlphabetOfTheCodingScheme) {
  // Lengths follow the alphabet. The extension case has five septets but three characters, since
  // 1B and the septet after it form one bracket. In the 7-bit header case, six header octets are
  // 48 bits, rounded up to seven septets; three of the ten remain, and one fill bit precedes
  // "hi@". In the UCS2 header case, the same six octets leave four of ten, two characters.
  struct Case {
    const char* name;
    std::string pdu, text;
  } cases[] = {
      {"7-bit keeps @ from the default table", Deliver("04", kNational, "00", "03", "618018"), "a@b"},
      {"7-bit extension table", Deliver("04", kNational, "00", "05", "1B5E6CE303"), "[1]"},
      {"7-bit length decides the last septet", Deliver("04", kNational, "00", "05", "E8329BFD06"), "hello"},
      {"7-bit with message class", Deliver("04", kNational, "10", "05", "E8329BFD06"), "hello"},
      {"UCS2 with message class", Deliver("04", kNational, "18", "04", "4F60597D"), "你好"},
      {"UCS2 of the storage group", Deliver("04", kNational, "E0", "02", "4F60"), "你"},
      {"8-bit data", Deliver("04", kNational, "04", "02", "4869"), "Hi"},
      {"8-bit data with class", Deliver("04", kNational, "F4", "02", "4869"), "Hi"},
      {"UCS2 surrogate pair", Deliver("04", kNational, "08", "04", "D83DDE00"), "\U0001F600"},
      {"7-bit header of a concatenated message is skipped",
       Deliver("44", kNational, "00", "0A", "050003CC0201D06900"), "hi@"},
      {"UCS2 header of a concatenated message is skipped",
       Deliver("44", kNational, "08", "0A", "050003CC02014F60597D"), "你好"},
  };
  for (const Case& c : cases) {
    const ModemSms sms = DecodeDeliverPdu(c.pdu);
    EXPECT_EQ(sms.Text, c.text) << c.name;
    EXPECT_EQ(sms.Phone, "13800138000") << c.name;
    EXPECT_EQ(sms.Time, "2020-11-17 12:39:13") << c.name;
  }
}

TEST(DeliverPduTest, DecodesAnAlphanumericSender) {
  // 0B counts half-octets here too: 11 of them are 44 bits, which hold the six septets of
  // "Google".
  EXPECT_EQ(DecodeDeliverPdu(Deliver("04", "0BD0C7F7FBCC2E03", "08", "02", "4F60")).Phone, "Google");
}

TEST(DeliverPduTest, MalformedPdusLeaveFieldsEmpty) {
  // These end inside the centre part or the sender, or are not hexadecimal. Phone is not checked.
  for (const std::string pdu : {"", "0", "07", "0791FF", "ZZZZ", "00040581", "0004058101"}) {
    const ModemSms sms = DecodeDeliverPdu(pdu);
    EXPECT_EQ(sms.Text, "") << pdu;
    EXPECT_EQ(sms.Time, "") << pdu;
  }
  // User data shorter than its length: what is there is decoded.
  EXPECT_EQ(DecodeDeliverPdu(Deliver("04", kNational, "08", "7F", "4F60")).Text, "你");
}

TEST(UserDataTest, DecodesPackedSeptets) {
  EXPECT_EQ(DecodeUserData("E8329BFD06"), "hello");
  // Without a count, nine octets are 72 bits and give ten whole septets.
  EXPECT_EQ(DecodeUserData("E8329BFD4697D9EC37"), "hellohello");
  EXPECT_EQ(DecodeUserData("618018", 3), "a@b");
  EXPECT_EQ(DecodeUserData("E8329BFD0"), "hell");  // an odd last character is dropped
}

TEST(ModemListTest, SplitsAnswerIntoEntries) {
  // The PDU lines are neither hexadecimal nor of the listed length, so splitting must pass them on
  // unchecked.
  const std::string answer =
      "AT+CMGL=4\r\r\n+CMGL: 0,0,,24\r\nPDU0\r\n+CMGL: 12,1,,22\r\nPDU12\r\n\r\nOK\r\n";
  const std::vector<ModemListEntry> entries = ParseModemList(answer);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].index, "0");
  EXPECT_EQ(entries[0].status, "0");
  EXPECT_EQ(entries[0].pdu, "PDU0");
  EXPECT_EQ(entries[1].index, "12");
  EXPECT_EQ(entries[1].status, "1");
  EXPECT_EQ(entries[1].pdu, "PDU12");
}

TEST(ModemListTest, AnswersWithoutEntriesGiveNone) {
  // Covers no answer at all, an empty list that ends in "OK", and two kinds of error.
  for (const std::string answer :
       {"", "AT+CMGL=0\r\r\nOK\r\n", "AT+CMGL=0\r\r\nERROR\r\n", "AT+CMGL=0\r\r\n+CMS ERROR: 321\r\n"}) {
    EXPECT_TRUE(ParseModemList(answer).empty()) << answer;
  }
}

}  // namespace
}  // namespace vz
