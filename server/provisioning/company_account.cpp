#include "server/provisioning/company_account.h"

#include <openssl/rand.h>

#include <string_view>

namespace vz {

std::string NewAccountPassword() {
  static constexpr std::string_view kAlphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  // 248 is the largest multiple of 62 below 256: taking only bytes below it keeps every letter equally
  // likely.
  constexpr unsigned kLimit = 248;
  std::string password;
  while (password.size() < 24) {
    unsigned char bytes[32];
    if (RAND_bytes(bytes, sizeof bytes) != 1) return {};
    for (unsigned char byte : bytes) {
      if (byte < kLimit && password.size() < 24) password += kAlphabet[byte % kAlphabet.size()];
    }
  }
  return password;
}

}  // namespace vz
