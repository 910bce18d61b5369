// The SMS verbs of a logged-in connection. The server messaging supplies them by deriving from this
// class; a fresh instance serves one dispatch.
#pragma once

#include <string>
#include <string_view>

#include "server/request/connection_table.h"

namespace vz {

class SmsRequestHandler {
 public:
  virtual ~SmsRequestHandler() = default;

  virtual std::string SendSms(const ConnectionRecord& record, std::string_view request);
  virtual std::string GetBalance(std::string_view request);
};

}  // namespace vz
