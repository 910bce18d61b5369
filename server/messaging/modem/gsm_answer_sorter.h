// Sorts the characters that a GSM modem sends into its answers: the answer to an SMS-SUBMIT, the
// message list, and the sorted answer of a query command ("AT+CSQ" gives the signal figure). The
// modem must echo its commands, as it does by default: an answer is recognised by the echo of its
// command and the final "OK" or "ERROR".
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vz {

struct SortedAnswer {
  enum class Slot { kNone, kSend, kList, kQuery };
  Slot slot = Slot::kNone;
  std::string command;  // kQuery: the command whose answer `text` is
  std::string text;
  // Set once when an unsolicited new-message indication ("+CMTI:") stands beside an "OK".
  bool new_message_signal = false;
};

class ModemAnswerSorter {
 public:
  // A buffer that grows past this without ever completing an answer (a device that is no modem)
  // loses its older half.
  static constexpr std::size_t kMaxBuffer = 256 * 1024;

  // Appends one received byte and sorts the buffer. `pending_pdu` is the PDU written after the last
  // "AT+CMGS=" while its answer is awaited, empty otherwise.
  SortedAnswer Feed(char byte, std::string_view pending_pdu);

  const std::string& buffer() const { return buffer_; }

 private:
  bool EndsWithMarker(std::string_view pending_pdu) const;
  SortedAnswer Sort(std::string_view pending_pdu);
  void Empty();

  std::string buffer_;
  bool signalled_ = false;
};

}  // namespace vz
