#include "server/request/message_buffer_table.h"

#include <algorithm>
#include <mutex>

#include "server/request/request_message.h"

namespace vz {

bool MessageBufferTable::Append(std::uint32_t connection_id, std::string_view data) {
  std::lock_guard guard(lock_);
  auto it = buffers_.find(connection_id);
  std::size_t held = it == buffers_.end() ? 0 : it->second.bytes.size();
  if (data.size() > max_bytes_ || held > max_bytes_ - data.size()) {
    if (it != buffers_.end()) buffers_.erase(it);
    return false;
  }
  if (it == buffers_.end()) it = buffers_.emplace(connection_id, Entry{}).first;
  Entry& entry = it->second;
  if (entry.zero == std::string::npos) {
    std::size_t zero = data.find('\0');
    if (zero != std::string_view::npos) entry.zero = held + zero;
  }
  entry.bytes.append(data);
  return true;
}

std::optional<std::string> MessageBufferTable::TakeComplete(std::uint32_t connection_id) {
  std::string bytes;
  {
    std::lock_guard guard(lock_);
    auto it = buffers_.find(connection_id);
    if (it == buffers_.end()) return std::nullopt;
    Entry& entry = it->second;
    std::size_t text_size = std::min(entry.zero, entry.bytes.size());
    if (!std::string_view(entry.bytes).substr(0, text_size).ends_with(kRequestEndMarker)) return std::nullopt;
    bytes = std::move(entry.bytes);
    bytes.resize(text_size);
    buffers_.erase(it);
  }
  return bytes;
}

void MessageBufferTable::Discard(std::uint32_t connection_id) {
  std::lock_guard guard(lock_);
  buffers_.erase(connection_id);
}

std::size_t MessageBufferTable::Count() const {
  std::lock_guard guard(lock_);
  return buffers_.size();
}

}  // namespace vz
