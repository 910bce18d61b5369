#include "server/messaging/modem/gsm_answer_sorter.h"

#include <array>

#include "common/text.h"

namespace vz {
namespace {

constexpr std::string_view kOk = "OK\r\n";
constexpr std::string_view kError = "ERROR\r\n";

// Query commands whose answer is sorted into the query slot, in the order they are tested.
enum class Reading { kCentre, kInformation, kMode, kSignal, kAfterColon, kWhole };
struct Query {
  std::string_view command;
  Reading reading;
};
constexpr std::array<Query, 13> kQueries = {{
    {"AT+CSCA?", Reading::kCentre},
    {"AT+CGMI", Reading::kInformation},
    {"AT+CGMM", Reading::kInformation},
    {"AT+CMGF?", Reading::kMode},
    {"AT+CSQ", Reading::kSignal},
    {"AT+CNMI?", Reading::kAfterColon},
    {"AT+CCLK?", Reading::kWhole},
    {"AT+CGSN", Reading::kWhole},
    {"AT+CBC", Reading::kWhole},
    {"AT+CPMS?", Reading::kWhole},
    {"AT+COPS?", Reading::kWhole},
    {"AT+CSCS?", Reading::kWhole},
    {"AT+CCID", Reading::kWhole},
}};

// Texts whose arrival can complete one of the tests below; a byte that ends none of them changes
// nothing, which spares a scan of the whole buffer for every byte.
constexpr std::array<std::string_view, 12> kMarkers = {
    "OK", kOk,        kError,     "CMGS:",  "AT+CMGS=", "> \r\n> ",
    ">",  "AT+CMGL=", "AT+CMGR=", "+CMTI:", ",",        "AT+CMGD="};

bool Holds(std::string_view buffer, std::string_view text) {
  return buffer.find(text) != std::string_view::npos;
}

bool Complete(std::string_view buffer, std::string_view command) {
  return Holds(buffer, command) && (Holds(buffer, kOk) || Holds(buffer, kError));
}

std::string WithoutLineBreaks(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c != '\r' && c != '\n') out += c;
  }
  return out;
}

// The text from `begin` up to before the final "OK" (a model name such as "NOKIA" holds "OK" too).
std::string_view UpToFinalOk(std::string_view buffer, std::size_t begin) {
  const std::size_t ok = buffer.rfind("OK");
  if (begin > buffer.size()) return {};
  return buffer.substr(begin,
                       ok == std::string_view::npos || ok < begin ? std::string_view::npos : ok - begin);
}

// Just after the first ":" that follows the command's echo; an unsolicited line that came before
// the echo (a "+CMTI:" indication) is not part of the answer.
std::size_t AfterColon(std::string_view buffer, std::string_view command) {
  const std::size_t colon = buffer.find(':', buffer.find(command));
  return colon == std::string_view::npos ? buffer.size() : colon + 1;
}

// The centre number's digits from the "+CSCA:" line, up to the comma before its type.
std::string CentreNumber(std::string_view buffer) {
  const std::size_t start = buffer.find("+CSCA:");
  if (start == std::string_view::npos) return {};
  std::string_view field = buffer.substr(start + 6);
  field = field.substr(0, field.find_first_of(",\r\n"));
  std::string digits;
  for (char c : field) {
    if (c >= '0' && c <= '9') digits += c;
  }
  return digits;
}

std::string Read(std::string_view buffer, const Query& query) {
  if (query.reading == Reading::kWhole) return std::string(buffer);
  if (!Holds(buffer, "OK")) return "ERROR";
  switch (query.reading) {
    case Reading::kCentre:
      return CentreNumber(buffer);
    case Reading::kInformation: {
      const std::size_t echo = buffer.find(query.command);
      return Trim(WithoutLineBreaks(UpToFinalOk(buffer, echo + query.command.size() + 1)));
    }
    case Reading::kMode: {
      const std::string mode =
          Trim(WithoutLineBreaks(UpToFinalOk(buffer, AfterColon(buffer, query.command))));
      return LeadingInteger(mode) == 0 ? "pdu" : "text";
    }
    case Reading::kSignal: {
      std::string_view rest = buffer.substr(AfterColon(buffer, query.command));
      return Trim(rest.substr(0, rest.find(',')));
    }
    case Reading::kAfterColon:
      return Trim(WithoutLineBreaks(UpToFinalOk(buffer, AfterColon(buffer, query.command))));
    case Reading::kWhole:
      break;
  }
  return std::string(buffer);
}

}  // namespace

SortedAnswer ModemAnswerSorter::Feed(char byte, std::string_view pending_pdu) {
  buffer_ += byte;
  if (buffer_.size() > kMaxBuffer) buffer_.erase(0, buffer_.size() - kMaxBuffer / 2);
  if (!EndsWithMarker(pending_pdu)) return {};
  return Sort(pending_pdu);
}

bool ModemAnswerSorter::EndsWithMarker(std::string_view pending_pdu) const {
  const std::string_view buffer = buffer_;
  for (std::string_view marker : kMarkers) {
    if (buffer.ends_with(marker)) return true;
  }
  for (const Query& query : kQueries) {
    if (buffer.ends_with(query.command)) return true;
  }
  return !pending_pdu.empty() && buffer.ends_with(pending_pdu);
}

SortedAnswer ModemAnswerSorter::Sort(std::string_view pending_pdu) {
  const std::string_view buffer = buffer_;
  SortedAnswer answer;
  if (Holds(buffer, "CMGS:") && Holds(buffer, kOk)) {
    answer.slot = SortedAnswer::Slot::kSend;
    answer.text = buffer_;
    Empty();
    return answer;
  }
  // The echo of the length command and the double prompt that its extra line end produces.
  if (Holds(buffer, "AT+CMGS=") && Holds(buffer, "> \r\n> ")) {
    Empty();
    return answer;
  }
  // The modem refused the PDU: no answer for the send slot.
  if (!pending_pdu.empty() && Holds(buffer, pending_pdu) && Holds(buffer, kError) && Holds(buffer, ">")) {
    Empty();
    return answer;
  }
  if (Complete(buffer, "AT+CMGL=")) {
    answer.slot = SortedAnswer::Slot::kList;
    answer.text = buffer_;
    Empty();
    return answer;
  }

  if (Complete(buffer_, "AT+CMGR=")) Empty();
  if (!signalled_ && Holds(buffer_, "+CMTI:") && Holds(buffer_, ",") && Holds(buffer_, "OK")) {
    signalled_ = true;
    answer.new_message_signal = true;
  }
  if (Holds(buffer_, "AT+CMGD=") && Holds(buffer_, kOk)) Empty();
  for (const Query& query : kQueries) {
    if (Complete(buffer_, query.command)) {
      answer.slot = SortedAnswer::Slot::kQuery;
      answer.command = std::string(query.command);
      answer.text = Read(buffer_, query);
      Empty();
      break;
    }
  }
  if (Holds(buffer_, kOk) || Holds(buffer_, kError)) Empty();
  return answer;
}

void ModemAnswerSorter::Empty() {
  buffer_.clear();
  signalled_ = false;
}

}  // namespace vz
