/*
 * Checks how ModemAnswerSorter turns a modem's byte stream into answers. The cases feed literal
 * transcripts one byte at a time through FeedAll, then compare the slots and texts that come out
 * and what is left in the buffer. The sorter carries its buffer from one call to the next, so a
 * case that reuses a sorter depends on the earlier answer having emptied it.
 */
#include "server/messaging/modem/gsm_answer_sorter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vz {
namespace {

using Slot = SortedAnswer::Slot;

// Feeds the bytes one by one, as the port delivers them, and keeps the answers that were sorted.
std::vector<SortedAnswer> FeedAll(ModemAnswerSorter& sorter, const std::string& bytes,
                                  const std::string& pending_pdu = "") {
  std::vector<SortedAnswer> sorted;
  for (char byte : bytes) {
    SortedAnswer answer = sorter.Feed(byte, pending_pdu);
    // Feed returns an empty answer for a byte that completes nothing. A new-message signal is kept
    // even with slot kNone, because it can arrive before any answer is complete.
    if (answer.slot != Slot::kNone || answer.new_message_signal) sorted.push_back(answer);
  }
  return sorted;
}

// For "+CSQ: 17,99" the reading starts after the colon that follows the echo and stops at the
// comma, so " 17" is trimmed to "17". An answer without "OK" reads as "ERROR", except for commands
// kept whole.
TEST(ModemAnswerSorterTest, SortsQueryAnswersIntoTheirReading) {
  struct Case {
    std::string bytes, command, text;
  } cases[] = {
      {"AT+CSCA?\r\r\n+CSCA: \"+8613800100500\",145\r\n\r\nOK\r\n", "AT+CSCA?", "8613800100500"},
      {"AT+CSCA?\r\r\nERROR\r\n", "AT+CSCA?", "ERROR"},
      {"AT+CGMI\r\r\nWAVECOM MODEM\r\n\r\nOK\r\n", "AT+CGMI", "WAVECOM MODEM"},
      {"AT+CGMM\r\r\n NOKIA 6310i \r\n\r\nOK\r\n", "AT+CGMM", "NOKIA 6310i"},
      {"AT+CGMI\r\r\nERROR\r\n", "AT+CGMI", "ERROR"},
      {"AT+CMGF?\r\r\n+CMGF: 0\r\n\r\nOK\r\n", "AT+CMGF?", "pdu"},
      {"AT+CMGF?\r\r\n+CMGF: 1\r\n\r\nOK\r\n", "AT+CMGF?", "text"},
      {"AT+CSQ\r\r\n+CSQ: 17,99\r\n\r\nOK\r\n", "AT+CSQ", "17"},
      // An unsolicited line before the echo is not read as the answer.
      {"\r\n+CMTI: \"SM\",3\r\nAT+CSQ\r\r\n+CSQ: 17,99\r\n\r\nOK\r\n", "AT+CSQ", "17"},
      {"AT+CNMI?\r\r\n+CNMI: 2,1,0,0,0\r\n\r\nOK\r\n", "AT+CNMI?", "2,1,0,0,0"},
      {"AT+CCLK?\r\r\n+CCLK: \"20/11/17,12:39:13+32\"\r\n\r\nOK\r\n", "AT+CCLK?",
       "AT+CCLK?\r\r\n+CCLK: \"20/11/17,12:39:13+32\"\r\n\r\nOK\r\n"},
  };
  for (const Case& c : cases) {
    ModemAnswerSorter sorter;
    std::vector<SortedAnswer> sorted = FeedAll(sorter, c.bytes);
    // The "+CMTI:" case also yields a signal-only entry at "OK", two bytes before the query answer
    // completes at "OK\r\n".
    std::erase_if(sorted, [](const SortedAnswer& a) { return a.slot == Slot::kNone; });
    ASSERT_EQ(sorted.size(), 1u) << c.bytes;
    EXPECT_EQ(sorted[0].slot, Slot::kQuery) << c.bytes;
    EXPECT_EQ(sorted[0].command, c.command) << c.bytes;
    EXPECT_EQ(sorted[0].text, c.text) << c.bytes;
    EXPECT_EQ(sorter.buffer(), "") << c.bytes;
  }
}

TEST(ModemAnswerSorterTest, SortsSubmitAndListAnswersIntoTheirSlots) {
  const std::string pdu = "0011000581";
  ModemAnswerSorter sorter;
  // The length command's echo and double prompt are dropped, then the PDU's answer is kept whole.
  EXPECT_TRUE(FeedAll(sorter, "AT+CMGS=19\r\r\n> \r\n> ", pdu).empty());
  EXPECT_EQ(sorter.buffer(), "");
  const std::string answer = pdu + "\x1A\r\n+CMGS: 7\r\n\r\nOK\r\n";
  // The prompts are already gone, so the kept text starts at the PDU itself.
  std::vector<SortedAnswer> sorted = FeedAll(sorter, answer, pdu);
  ASSERT_EQ(sorted.size(), 1u);
  EXPECT_EQ(sorted[0].slot, Slot::kSend);
  EXPECT_EQ(sorted[0].text, answer);

  const std::string list = "AT+CMGL=0\r\r\n+CMGL: 1,0,,24\r\n0011\r\n\r\nOK\r\n";
  sorted = FeedAll(sorter, list);
  ASSERT_EQ(sorted.size(), 1u);
  EXPECT_EQ(sorted[0].slot, Slot::kList);
  EXPECT_EQ(sorted[0].text, list);
}

TEST(ModemAnswerSorterTest, DropsAnswersNoOneWaitsFor) {
  // The first three are recognised by their echo; "AT+CSMS?" matches no known command and is
  // cleared by its closing "OK" line.
  for (const std::string bytes :
       {"AT+CMGF=0\r\r\nOK\r\n", "AT+CMGD=3\r\r\nOK\r\n", "AT+CMGR=16\r\r\nERROR\r\n",
        "AT+CSMS?\r\r\n+CSMS: 0,1,1,1\r\n\r\nOK\r\n"}) {
    ModemAnswerSorter sorter;
    EXPECT_TRUE(FeedAll(sorter, bytes).empty()) << bytes;
    EXPECT_EQ(sorter.buffer(), "") << bytes;
  }
  // A refused PDU gives the send slot nothing.
  ModemAnswerSorter sorter;
  EXPECT_TRUE(FeedAll(sorter, "> 0011000581\x1A\r\nERROR\r\n", "0011000581").empty());
  EXPECT_EQ(sorter.buffer(), "");
}

TEST(ModemAnswerSorterTest, NewMessageIndicationBesideOkSignalsOnce) {
  ModemAnswerSorter sorter;
  // The signal comes at "OK"; the line end sorts the same buffer again, and only the sorter's
  // signalled flag prevents a second entry.
  const std::vector<SortedAnswer> sorted = FeedAll(sorter, "\r\n+CMTI: \"SM\",3\r\nAT+CMGF=0\r\r\nOK\r\n");
  ASSERT_EQ(sorted.size(), 1u);
  EXPECT_TRUE(sorted[0].new_message_signal);
  EXPECT_EQ(sorter.buffer(), "");  // emptied by the "OK" line end
}

TEST(ModemAnswerSorterTest, PartialAnswerWaitsInTheBuffer) {
  ModemAnswerSorter sorter;
  // The echo and the comma each trigger a sort, but without a final "OK" or "ERROR" line nothing
  // is complete.
  EXPECT_TRUE(FeedAll(sorter, "AT+CSQ\r\r\n+CSQ: 17,99\r\n").empty());
  EXPECT_EQ(sorter.buffer(), "AT+CSQ\r\r\n+CSQ: 17,99\r\n");
}

}  // namespace
}  // namespace vz
