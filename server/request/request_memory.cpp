#include "server/request/request_memory.h"

namespace vz {

std::string RequestShareFullText(std::size_t company_bytes) {
  return "本公司正在发往主机的请求已达主机给每个公司的内存上限 " + MegabytesText(company_bytes) +
         "（sys_gsgl.ini [host] company_request_bytes），这次请求没有执行；请稍后再试！";
}

bool RequestMemory::Hold(std::uint32_t connection_id, std::string_view company, std::size_t bytes) {
  if (company_bytes_ == 0 || bytes == 0) return true;
  std::shared_ptr<ReplyClaim> claim;
  {
    std::lock_guard lock(mutex_);
    auto& held = claims_[connection_id];
    if (!held) held = shares_.Claim(company);
    claim = held;
  }
  // The wait for room runs outside the lock: other links go on holding and giving back meanwhile.
  return claim->Hold(claim->held() + bytes);
}

void RequestMemory::Release(std::uint32_t connection_id) {
  std::shared_ptr<ReplyClaim> claim;
  {
    std::lock_guard lock(mutex_);
    const auto it = claims_.find(connection_id);
    if (it == claims_.end()) return;
    claim = std::move(it->second);
    claims_.erase(it);
  }
  claim->Release();
}

}  // namespace vz
