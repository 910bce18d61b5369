/*
 * Converts between SMS texts and the hexadecimal PDUs a modem exchanges. Outgoing,
 * BuildSubmitParts normalises the numbers, cuts the text into parts and has BuildPart encode each
 * one as UCS2. Incoming, ParseModemList splits a list answer into entries, and DecodeDeliverPdu
 * reads a PDU strictly from left to right through PduReader, since the position of a field depends
 * on the lengths read before it. Malformed input raises no error: decoding stops and the fields
 * not reached keep their initial values.
 */
#include "server/messaging/modem/sms_pdu.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "common/text.h"

namespace vz {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr char32_t kReplacement = 0xFFFD;

// The GSM 7-bit default alphabet (TS 23.038, 6.2.1); 0x1B is the escape to the extension table.
constexpr std::array<char32_t, 128> kGsmDefaultAlphabet = {
    U'@', U'£', U'$', U'¥', U'è', U'é', U'ù', U'ì',  U'ò', U'Ç', U'\n', U'Ø', U'ø', U'\r', U'Å', U'å',
    U'Δ', U'_', U'Φ', U'Γ', U'Λ', U'Ω', U'Π', U'Ψ',  U'Σ', U'Θ', U'Ξ',  0,    U'Æ', U'æ',  U'ß', U'É',
    U' ', U'!', U'"', U'#', U'¤', U'%', U'&', U'\'', U'(', U')', U'*',  U'+', U',', U'-',  U'.', U'/',
    U'0', U'1', U'2', U'3', U'4', U'5', U'6', U'7',  U'8', U'9', U':',  U';', U'<', U'=',  U'>', U'?',
    U'¡', U'A', U'B', U'C', U'D', U'E', U'F', U'G',  U'H', U'I', U'J',  U'K', U'L', U'M',  U'N', U'O',
    U'P', U'Q', U'R', U'S', U'T', U'U', U'V', U'W',  U'X', U'Y', U'Z',  U'Ä', U'Ö', U'Ñ',  U'Ü', U'§',
    U'¿', U'a', U'b', U'c', U'd', U'e', U'f', U'g',  U'h', U'i', U'j',  U'k', U'l', U'm',  U'n', U'o',
    U'p', U'q', U'r', U's', U't', U'u', U'v', U'w',  U'x', U'y', U'z',  U'ä', U'ö', U'ñ',  U'ü', U'à',
};
// The table's entry at this code is 0 and never becomes text: GsmText treats the code as an
// escape, and GsmExtension turns a second one into a space.
constexpr std::uint8_t kGsmEscape = 0x1B;

// The extension table reached through the escape; a code it does not hold reads as the default
// table's character of the same code.
char32_t GsmExtension(std::uint8_t code) {
  switch (code) {
    case 0x0A:
      return U'\f';
    case 0x14:
      return U'^';
    case 0x28:
      return U'{';
    case 0x29:
      return U'}';
    case 0x2F:
      return U'\\';
    case 0x3C:
      return U'[';
    case 0x3D:
      return U'~';
    case 0x3E:
      return U']';
    case 0x40:
      return U'|';
    case 0x65:
      return U'€';
    case kGsmEscape:
      return U' ';  // a second escape: no table of ours
    default:
      return kGsmDefaultAlphabet[code & 0x7F];
  }
}

// The characters of a UTF-8 text; a byte that starts no valid character reads as U+FFFD.
std::vector<char32_t> CodePoints(std::string_view text) {
  std::vector<char32_t> out;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    // The lead byte gives the length; 0 marks a byte that cannot start a character. C0 and C1 are
    // left out because they could only begin overlong forms.
    std::size_t length = b0 < 0x80                  ? 1
                         : b0 >= 0xC2 && b0 <= 0xDF ? 2
                         : b0 >= 0xE0 && b0 <= 0xEF ? 3
                         : b0 >= 0xF0 && b0 <= 0xF4 ? 4
                                                    : 0;
    char32_t c = length == 1 ? b0 : length == 2 ? (b0 & 0x1F) : length == 3 ? (b0 & 0x0F) : (b0 & 0x07);
    bool valid = length > 0 && i + length <= text.size();
    for (std::size_t k = 1; valid && k < length; ++k) {
      const auto b = static_cast<unsigned char>(text[i + k]);
      valid = (b & 0xC0) == 0x80;
      // Six bits per following byte: E4 BD A0 starts with 4, becomes 0x13D and then 0x4F60, 你.
      c = (c << 6) | (b & 0x3F);
    }
    // The smallest value that needs this length. A smaller one is an overlong form, such as E0 80
    // 80 for 0, and is refused just like surrogates.
    const char32_t minimum = length == 2 ? 0x80 : length == 3 ? 0x800 : length == 4 ? 0x10000 : 0;
    if (valid && c >= minimum && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF)) {
      out.push_back(c);
      i += length;
    } else {
      out.push_back(kReplacement);
      // Only one byte is passed over, so a valid character right after a broken one is kept: E4 BD
      // followed by "A" gives two U+FFFD and then "A".
      ++i;
    }
  }
  return out;
}

std::string DigitsOf(std::string_view text) {
  std::string digits;
  for (char c : text) {
    if (c >= '0' && c <= '9') digits += c;
  }
  return digits;
}

// Mobile numbers of 11 digits are national numbers; the PDU carries them with the country code.
std::string WithCountryCode(std::string digits) {
  // 13800138000 becomes 8613800138000, while a short number such as 10086 stays as it is. The test
  // is on the length alone, so callers must keep out numbers that already have a country code.
  return digits.size() == 11 ? "86" + digits : digits;
}

std::string HexByte(unsigned value) {
  return {kHexDigits[(value >> 4) & 0xF], kHexDigits[value & 0xF]};
}

// One character as UCS2 code unit text; UCS2 has no form for characters beyond the BMP.
std::string Ucs2Hex(char32_t c) {
  // The replacement keeps each character at one code unit, or 2 octets. The part limit counts
  // characters and relies on this to bound the octets.
  if (c > 0xFFFF) c = U'?';
  return HexByte(c >> 8) + HexByte(c & 0xFF);
}

std::string Utf8Of(const std::vector<char32_t>& chars, std::size_t begin, std::size_t end) {
  std::string out;
  for (std::size_t i = begin; i < end; ++i) AppendUtf8(out, chars[i]);
  return out;
}

// `digits` is the destination as it goes into the address (empty for none).
PduPart BuildPart(std::string_view part_text, const std::string& digits, bool international,
                  const std::string& smsc_part) {
  std::string user_data;
  for (char32_t c : CodePoints(part_text)) user_data += Ucs2Hex(c);
  const std::string address = EncodeSemiOctets(digits);
  // 14 hex digits are what a 13-digit number takes with its fill "F", so a number given the 86
  // above is marked "91" like one written with "+". Shorter national numbers get "81".
  const std::string type = international || address.size() == 14 ? "91" : "81";
  // The address length counts digits without the fill: 13 gives "0D" although 7 octets follow. The
  // user data length counts octets, and the 08 in "000800" is the coding that AlphabetOf reads as
  // UCS2.
  const std::string tpdu = "1100" + HexByte(static_cast<unsigned>(digits.size())) + type + address +
                           "000800" + HexByte(static_cast<unsigned>(user_data.size() / 2)) + user_data;
  // The first field is the length in octets without the centre part, since the modem's send
  // command counts only what follows the centre. For "hello" to a 13-digit number it is 15 + 10 =
  // 25.
  return PduPart{std::to_string(tpdu.size() / 2), smsc_part + tpdu, std::string(part_text)};
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The octets of hexadecimal text, up to its first pair that is not hex.
std::vector<std::uint8_t> OctetsOf(std::string_view hex) {
  std::vector<std::uint8_t> octets;
  // A single digit left at the end forms no octet and is ignored.
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    const int high = HexValue(hex[i]);
    const int low = HexValue(hex[i + 1]);
    if (high < 0 || low < 0) break;
    octets.push_back(static_cast<std::uint8_t>(high * 16 + low));
  }
  return octets;
}

// Unpacks up to `count` septets, least significant bits first (TS 23.038, 6.1.2.1).
std::vector<std::uint8_t> UnpackSeptets(const std::vector<std::uint8_t>& octets, std::size_t count) {
  // Limits the count to the whole septets present, which also keeps the access to the following
  // octet below within range.
  count = std::min(count, octets.size() * 8 / 7);
  std::vector<std::uint8_t> septets;
  septets.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t bit = i * 7;
    const std::size_t byte = bit / 8;
    const unsigned shift = bit % 8;
    unsigned value = octets[byte] >> shift;
    // From shift 2 on, the septet reaches into the next octet. Septet 1 starts at bit 7: one bit
    // comes from octet 0 and the other six from octet 1.
    if (shift > 1) value |= static_cast<unsigned>(octets[byte + 1]) << (8 - shift);
    septets.push_back(static_cast<std::uint8_t>(value & 0x7F));
  }
  return septets;
}

std::string GsmText(const std::vector<std::uint8_t>& septets, std::size_t from) {
  std::string text;
  for (std::size_t i = from; i < septets.size(); ++i) {
    if (septets[i] != kGsmEscape) {
      AppendUtf8(text, kGsmDefaultAlphabet[septets[i]]);
    } else if (i + 1 < septets.size()) {
      AppendUtf8(text, GsmExtension(septets[++i]));
    }
  }
  return text;
}

enum class Alphabet { kGsm7, kEightBit, kUcs2 };

// The alphabet bits of the data coding scheme (TS 23.038, 4); reserved codings read as GSM 7-bit.
Alphabet AlphabetOf(std::uint8_t dcs) {
  const unsigned group = dcs >> 4;
  if (group <= 0x7) {
    const unsigned bits = (dcs >> 2) & 0x3;
    // 0x08 has the bits 10 and is UCS2, 0x04 has 01 and is 8-bit; the values 00 and 11 both read
    // as GSM 7-bit.
    return bits == 1 ? Alphabet::kEightBit : bits == 2 ? Alphabet::kUcs2 : Alphabet::kGsm7;
  }
  if (group == 0xE) return Alphabet::kUcs2;
  if (group == 0xF) return (dcs & 0x04) ? Alphabet::kEightBit : Alphabet::kGsm7;
  return Alphabet::kGsm7;
}

// Reads a PDU's octets from the left; a read past the end gives nothing and marks the reader spent.
class PduReader {
 public:
  explicit PduReader(std::string_view hex) : octets_(OctetsOf(hex)) {}

  std::optional<std::uint8_t> Octet() {
    if (pos_ >= octets_.size()) return std::nullopt;
    return octets_[pos_++];
  }
  // Up to `count` octets: fewer when the PDU ends sooner.
  std::vector<std::uint8_t> Take(std::size_t count) {
    count = std::min(count, octets_.size() - pos_);
    std::vector<std::uint8_t> out(octets_.begin() + static_cast<std::ptrdiff_t>(pos_),
                                  octets_.begin() + static_cast<std::ptrdiff_t>(pos_ + count));
    pos_ += count;
    return out;
  }
  bool Skip(std::size_t count) {
    // All or nothing, unlike Take: when too few octets are left the position stays where it was.
    if (octets_.size() - pos_ < count) return false;
    pos_ += count;
    return true;
  }
  std::vector<std::uint8_t> Rest() { return Take(octets_.size() - pos_); }

 private:
  std::vector<std::uint8_t> octets_;
  // Never exceeds the number of octets, so the unsigned subtractions above cannot wrap around.
  std::size_t pos_ = 0;
};

// Semi-octets swapped back into their digit order, cut before the first "F".
std::string SwappedSemiOctets(const std::vector<std::uint8_t>& octets) {
  std::string digits;
  for (std::uint8_t octet : octets) {
    // The low half comes first: the octet 0x31 gives "13", and a last 0xF0 gives "0F", of which
    // the "F" is cut off below.
    digits += kHexDigits[octet & 0xF];
    digits += kHexDigits[octet >> 4];
  }
  return digits.substr(0, digits.find('F'));
}

std::string DecodeAddress(PduReader& reader) {
  const auto length = reader.Octet();
  const auto type = reader.Octet();
  if (!length || !type) return {};
  // The length counts digits, two to an octet and rounded up: 11 digits take 6 octets. The address
  // is consumed here in either form, so the reader stands on the next field afterwards.
  const std::vector<std::uint8_t> octets = reader.Take((*length + 1u) / 2);
  if ((*type & 0x70) == 0x50) {  // alphanumeric sender: GSM 7-bit characters
    // Here the length counts half octets of packed text: 13 of them are 52 bits, which hold 7
    // characters.
    return GsmText(UnpackSeptets(octets, *length * 4u / 7), 0);
  }
  std::string digits = SwappedSemiOctets(octets);
  if (digits.size() > *length) digits.resize(*length);
  return digits;
}

std::string DecodeTimeStamp(PduReader& reader) {
  const std::vector<std::uint8_t> octets = reader.Take(7);
  // The seventh octet, the time zone, must be present but is not shown; the time stays as the
  // message states it.
  if (octets.size() < 7) return {};
  std::string fields[6];
  for (int i = 0; i < 6; ++i) fields[i] = SwappedSemiOctets({octets[i]});
  // A field cut short by an "F" is filled up with zeros, so the result keeps its fixed width.
  for (std::string& field : fields) field.resize(2, '0');
  return "20" + fields[0] + "-" + fields[1] + "-" + fields[2] + " " + fields[3] + ":" + fields[4] + ":" +
         fields[5];
}

std::string DecodeText(std::vector<std::uint8_t> data, std::uint8_t length, Alphabet alphabet,
                       bool has_header) {
  // The header's first octet gives the length of the rest, so one is added for the octet itself: a
  // value of 5 makes a header of 6 octets.
  const std::size_t header = has_header && !data.empty() ? data[0] + 1u : 0;
  if (alphabet == Alphabet::kGsm7) {
    // The header and its fill bits take whole septets before the text.
    return GsmText(UnpackSeptets(data, length), (header * 8 + 6) / 7);
  }
  if (data.size() > length) data.resize(length);
  std::string text;
  if (alphabet == Alphabet::kEightBit) {
    for (std::size_t i = header; i < data.size(); ++i) AppendUtf8(text, data[i]);
    return text;
  }
  for (std::size_t i = header; i + 1 < data.size(); i += 2) {
    char32_t unit = (static_cast<char32_t>(data[i]) << 8) | data[i + 1];
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 3 < data.size()) {
      const char32_t low = (static_cast<char32_t>(data[i + 2]) << 8) | data[i + 3];
      if (low >= 0xDC00 && low <= 0xDFFF) {
        // Joins a surrogate pair into one character: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
        // 0x1F600. The extra step of 2 skips the low half.
        unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        i += 2;
      }
    }
    AppendUtf8(text, unit);
  }
  return text;
}

std::string TrimmedField(std::string_view text) {
  const std::size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string_view::npos) return {};
  const std::size_t end = text.find_last_not_of(" \t");
  return std::string(text.substr(begin, end - begin + 1));
}

}  // namespace

std::string EncodeSemiOctets(std::string_view digits) {
  std::string out;
  for (std::size_t i = 0; i < digits.size(); i += 2) {
    // Swaps each pair and fills an odd last digit with "F": 8613800138000 becomes 683108108300F0.
    out += i + 1 < digits.size() ? digits[i + 1] : 'F';
    out += digits[i];
  }
  return out;
}

SubmitPlan BuildSubmitParts(std::string_view phone, std::string_view text, std::string_view smsc,
                            std::string_view maker) {
  SubmitPlan plan;
  // A number written with "+" already carries its country code.
  const bool international = Trim(phone).starts_with('+');
  plan.phone = international ? DigitsOf(phone) : WithCountryCode(DigitsOf(phone));
  // A number of two digits or fewer is sent as an empty address, while plan.phone still reports
  // the digits.
  const std::string destination = plan.phone.size() <= 2 ? std::string() : plan.phone;

  // "00" announces a centre field of no octets and leaves the choice of the centre to the modem.
  std::string smsc_part = "00";
  const std::string centre = WithCountryCode(DigitsOf(smsc));
  if (!centre.empty()) {
    std::string upper_maker(maker);
    for (char& c : upper_maker) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::string encoded = EncodeSemiOctets(centre);
    // For a maker whose name contains WAVECOM, in any letter case, the field is left out
    // altogether, without even its length. Otherwise the length counts the type octet too: 13
    // digits take 7 octets and give "08".
    smsc_part = upper_maker.find("WAVECOM") != std::string::npos
                    ? std::string()
                    : HexByte(static_cast<unsigned>(1 + encoded.size() / 2)) + "91" + encoded;
  }

  std::vector<char32_t> chars = CodePoints(text);
  // Counted in characters, not bytes, so Chinese text has the same limit as Latin text. A text
  // that fits goes out untrimmed as a single part, and an empty one still makes a part.
  if (chars.size() <= kSmsPartChars) {
    plan.parts.push_back(BuildPart(text, destination, international, smsc_part));
    return plan;
  }
  plan.split = 1;
  chars = CodePoints(Trim(text));
  for (std::size_t begin = 0; begin < chars.size(); begin += kSmsPartChars) {
    const std::size_t end = std::min(chars.size(), begin + kSmsPartChars);
    // The cut falls between characters, so no UTF-8 sequence is torn; 71 characters give parts of
    // 70 and 1. The parts carry no header that numbers them.
    plan.parts.push_back(BuildPart(Utf8Of(chars, begin, end), destination, international, smsc_part));
  }
  return plan;
}

std::string DecodeUserData(std::string_view hex, std::optional<std::size_t> septets) {
  const std::vector<std::uint8_t> octets = OctetsOf(hex);
  // Without a count, each whole septet the octets can hold is read. 7 octets give 8, so for a text
  // of 7 characters the count is needed to keep the fill bits out.
  return GsmText(UnpackSeptets(octets, septets.value_or(octets.size() * 8 / 7)), 0);
}

ModemSms DecodeDeliverPdu(std::string_view pdu) {
  ModemSms sms;
  PduReader reader(pdu);
  const auto centre_length = reader.Octet();
  // The first octet is the length of the centre field, so 08 skips eight octets and 00 none. The
  // centre's number is not kept.
  if (!centre_length || !reader.Skip(*centre_length)) return sms;
  const auto first_octet = reader.Octet();
  if (!first_octet) return sms;
  sms.Phone = DecodeAddress(reader);
  const auto protocol = reader.Octet();
  const auto coding = reader.Octet();
  if (!protocol || !coding) return sms;
  sms.Time = DecodeTimeStamp(reader);
  const auto length = reader.Octet();
  if (sms.Time.empty() || !length) return sms;
  // Bit 0x40 of the first octet says that the user data begins with a header. The text comes last,
  // so a PDU cut short there still gives sender, time and the characters that arrived.
  sms.Text = DecodeText(reader.Rest(), *length, AlphabetOf(*coding), (*first_octet & 0x40) != 0);
  return sms;
}

std::vector<ModemListEntry> ParseModemList(std::string_view answer) {
  // An answer whose "OK" stands right after the echo lists nothing.
  const std::size_t ok = answer.find("OK");
  // The echo "AT+CMGL=0" and its line ends take 12 characters, so in an empty list "OK" stands at
  // 12. An answer without "OK" is incomplete and lists nothing either.
  if (ok == std::string_view::npos || ok <= 13) return {};
  const std::size_t start = answer.find("+CMGL:");
  if (start == std::string_view::npos) return {};

  std::vector<std::string_view> lines;
  for (std::string_view rest = answer.substr(start); !rest.empty();) {
    const std::size_t end = rest.find("\r\n");
    lines.push_back(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 2);
  }

  std::vector<ModemListEntry> entries;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!lines[i].starts_with("+CMGL:")) continue;
    const std::string_view header = lines[i].substr(6);
    const std::size_t comma = header.find(',');
    if (comma == std::string_view::npos) continue;
    const std::size_t next = header.find(',', comma + 1);
    // From "+CMGL: 3,0,,22" this takes index "3" and status "0"; what follows the second comma is
    // not used.
    ModemListEntry entry{
        TrimmedField(header.substr(0, comma)),
        TrimmedField(header.substr(
            comma + 1, next == std::string_view::npos ? std::string_view::npos : next - comma - 1)),
        {}};
    // The PDU is the line after its header. When another header stands there instead, the entry
    // keeps an empty PDU and that header is still read as an entry of its own.
    if (i + 1 < lines.size() && !lines[i + 1].starts_with("+CMGL:")) entry.pdu = TrimmedField(lines[++i]);
    entries.push_back(std::move(entry));
  }
  return entries;
}

}  // namespace vz
