// Decodes arbitrary input as SMS-DELIVER PDUs: once as the hexadecimal text it may be, once with its
// bytes written as hexadecimal octets (which reaches every field), and as a message-list answer.
// The decoded texts must be valid UTF-8 and a time stamp has its fixed form.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/text.h"
#include "server/messaging/modem/sms_pdu.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

void Decode(std::string_view pdu) {
  const vz::ModemSms sms = vz::DecodeDeliverPdu(pdu);
  Check(vz::IsValidUtf8(sms.Text));
  Check(vz::IsValidUtf8(sms.Phone));
  Check(sms.Time.empty() || (sms.Time.size() == 19 && sms.Time.starts_with("20")));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(bytes), size);
  Decode(input);

  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string hex;
  hex.reserve(size * 2);
  for (std::size_t i = 0; i < size; ++i) {
    hex += kHex[bytes[i] >> 4];
    hex += kHex[bytes[i] & 0xF];
  }
  Decode(hex);

  for (const vz::ModemListEntry& entry : vz::ParseModemList(input)) Decode(entry.pdu);
  Check(vz::IsValidUtf8(vz::DecodeUserData(hex)));
  return 0;
}
