// SMS in PDU form (3GPP TS 23.040, alphabets of TS 23.038): the SMS-SUBMIT PDUs that the GSM modem
// sends (always UCS2 text, one PDU per 70 characters) and the SMS-DELIVER PDUs that it lists.
// Pure functions on texts; the modem itself lives in server/messaging/modem/gsm_modem.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/sms_chars.h"

namespace vz {

// The record of every GSM-modem list: the send queue, the send results and the received messages.
// Texts are UTF-8.
struct ModemSms {
  std::string Index;       // received: the storage index in the modem, as listed
  std::string Phone;       // destination (an 11-digit number gains "86" once built) or sender
  std::string Text;        // the whole text, also when it goes out in parts
  std::string Time;        // received: the centre's time stamp "YYYY-MM-DD HH:MM:SS"
  std::string Result;      // send result: "Succeed" or "Fail"
  std::int32_t Split = 0;  // 1 when the text went out in parts of 70 characters
  std::string Ref;         // the caller's reference (the id of the dxsj row of `sendsms`)
  std::string Status;      // received: the list status of the entry ("0" unread)
  // The company database that queued the message; its result belongs there only. Empty for
  // received messages and for test messages of the SMS console.
  std::string Database;

  bool operator==(const ModemSms&) const = default;
};

// One SMS-SUBMIT of a message: the length for "AT+CMGS=", the PDU as upper-case hexadecimal text
// and the part's own text.
struct PduPart {
  std::string CmgsLength;
  std::string Pdu;
  std::string PartText;

  bool operator==(const PduPart&) const = default;
};

inline constexpr std::size_t kSmsPartChars = 70;

// Digits as semi-octets, each pair swapped, "F" after an odd last digit: "46708251358" gives
// "6407281553F8".
std::string EncodeSemiOctets(std::string_view digits);

// The PDUs of one message, and the destination as the message keeps it once built.
struct SubmitPlan {
  std::string phone;
  std::int32_t split = 0;
  std::vector<PduPart> parts;
};

// Builds the SMS-SUBMIT PDUs of a message. Only the digits of the phone and of the centre number
// reach a PDU; an 11-digit number gains "86" in front. A text of more than 70 characters is trimmed
// and cut into parts of 70, each sent as an SMS of its own. `smsc` empty: the PDU begins "00" (the
// modem's own centre); a maker containing "WAVECOM" gets the TPDU without the centre part.
SubmitPlan BuildSubmitParts(std::string_view phone, std::string_view text, std::string_view smsc,
                            std::string_view maker);

// Decodes packed 7-bit user data (GSM default alphabet with its extension table). `septets` is the
// count to decode; without it every whole septet present is decoded. Hex that is not hex ends the
// data.
std::string DecodeUserData(std::string_view hex, std::optional<std::size_t> septets = std::nullopt);

// Decodes one SMS-DELIVER PDU (hexadecimal text) into `Phone`, `Text` and `Time`. The alphabet
// comes from the data coding scheme; a user-data header is skipped. Whatever cannot be read stays
// empty; never fails on malformed input.
ModemSms DecodeDeliverPdu(std::string_view pdu);

// One entry of an "AT+CMGL=" answer: the header's index and status and the PDU line after it.
struct ModemListEntry {
  std::string index;
  std::string status;
  std::string pdu;
};

// The entries of a list answer, in list order; none when the answer holds no "OK" after its echo.
// An index that is not a plain decimal number is kept as listed (the caller deletes only numbers).
std::vector<ModemListEntry> ParseModemList(std::string_view answer);

}  // namespace vz
