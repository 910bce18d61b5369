// The unfinished requests of the connections: the payload each connection has sent since its last
// complete request, kept until it ends with the end marker. Guarded by the connection lock.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "server/request/connection_table.h"

namespace vz {

class MessageBufferTable {
 public:
  // `max_bytes` caps what one connection may have buffered.
  MessageBufferTable(ConnectionLock& lock, std::size_t max_bytes) : lock_(lock), max_bytes_(max_bytes) {}
  MessageBufferTable(const MessageBufferTable&) = delete;
  MessageBufferTable& operator=(const MessageBufferTable&) = delete;

  // Adds payload to the connection's buffer. False, and the buffer dropped, when the buffer would
  // grow beyond the cap.
  [[nodiscard]] bool Append(std::uint32_t connection_id, std::string_view data);
  // When the connection's buffer holds a complete request, removes the buffer and answers the
  // request text; otherwise leaves it as it is and answers nothing.
  std::optional<std::string> TakeComplete(std::uint32_t connection_id);
  // Drops the connection's buffer (its connection has closed).
  void Discard(std::uint32_t connection_id);
  std::size_t Count() const;
  std::size_t max_bytes() const { return max_bytes_; }

 private:
  ConnectionLock& lock_;
  std::size_t max_bytes_;
  struct Entry {
    std::string bytes;
    // Where the first zero byte is: the request text ends there. Kept so that a request sent in
    // many small parts is not scanned again for every part.
    std::size_t zero = std::string::npos;
  };
  std::unordered_map<std::uint32_t, Entry> buffers_;
};

}  // namespace vz
