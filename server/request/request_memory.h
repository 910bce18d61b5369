// What the requests of one company's links may hold in the host's memory as they come in: each data
// frame is counted from its header, before its payload is read, until its request has been answered
// (or dropped, or its link has ended), and the requests of one company's links together stay within a
// stated share. A frame that finds the share full waits a while for the company's other requests to
// be answered, and its request is refused naming the share if they are not (the same accounting as the
// replies' share, ReplyMemory). Relay peers count together as one more company; links that have not
// logged in are bounded by their own caps and not counted here.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "server/request/reply_memory.h"

namespace vz {

class RequestMemory {
 public:
  // 0: no share.
  explicit RequestMemory(std::size_t company_bytes,
                         std::chrono::milliseconds share_wait = ReplyMemory::kShareWait)
      : shares_(0, company_bytes, share_wait), company_bytes_(company_bytes) {}
  RequestMemory(const RequestMemory&) = delete;
  RequestMemory& operator=(const RequestMemory&) = delete;

  // Holds `bytes` more for the request the connection is sending, in the share of `company` (its
  // database name, any letter case; "" for the relay peers). False, holding no more, when the share
  // stays full for the wait.
  [[nodiscard]] bool Hold(std::uint32_t connection_id, std::string_view company, std::size_t bytes);
  // Gives back all the connection holds: its request answered or dropped, or its link ended.
  void Release(std::uint32_t connection_id);
  // What the requests of the company hold now.
  std::size_t Held(std::string_view company) const { return shares_.Held(company); }
  std::size_t company_bytes() const { return company_bytes_; }

 private:
  ReplyMemory shares_;
  const std::size_t company_bytes_;
  std::mutex mutex_;  // guards the claims; a claim itself is used by its connection's thread alone
  std::map<std::uint32_t, std::shared_ptr<ReplyClaim>> claims_;
};

// The refusal of a request whose company's share stayed full, with the share in MB.
std::string RequestShareFullText(std::size_t company_bytes);

}  // namespace vz
