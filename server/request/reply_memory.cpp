#include "server/request/reply_memory.h"

#include <algorithm>
#include <cctype>

namespace vz {

namespace {

std::string Megabytes(std::size_t bytes) {
  return std::to_string((bytes + (1u << 20) - 1) >> 20) + " MB";
}

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

}  // namespace

std::string ReplyTooLargeText(std::size_t reply_bytes) {
  return "查询结果超过主机一次答复的上限 " + Megabytes(reply_bytes) +
         "（sys_gsgl.ini [host] max_reply_bytes），没有返回；请缩小查询范围或分页查询！";
}

std::string CompanyShareFullText(std::size_t company_bytes) {
  return "本公司正在返回的查询结果已达主机给每个公司的内存上限 " + Megabytes(company_bytes) +
         "（sys_gsgl.ini [host] company_reply_bytes），这次查询没有返回；请稍后再试或缩小查询范围！";
}

ReplyClaim::~ReplyClaim() {
  Release();
}

void ReplyClaim::Release() {
  if (held_ > 0) memory_.Give(company_, held_);
  held_ = 0;
}

bool ReplyClaim::Hold(std::size_t bytes) {
  if (bytes <= held_) return true;
  if (memory_.reply_bytes_ > 0 && bytes > memory_.reply_bytes_) {
    refusal_ = ReplyTooLargeText(memory_.reply_bytes_);
    return false;
  }
  if (!memory_.Take(company_, bytes - held_)) {
    refusal_ = CompanyShareFullText(memory_.company_bytes_);
    return false;
  }
  held_ = bytes;
  return true;
}

std::shared_ptr<ReplyClaim> ReplyMemory::Claim(std::string_view company) {
  return std::make_shared<ReplyClaim>(*this, Lower(company));
}

std::size_t ReplyMemory::Held(std::string_view company) const {
  std::lock_guard lock(mutex_);
  const auto it = held_.find(Lower(company));
  return it == held_.end() ? 0 : it->second;
}

bool ReplyMemory::Take(const std::string& company, std::size_t more) {
  std::lock_guard lock(mutex_);
  std::size_t& held = held_[company];
  if (company_bytes_ > 0 && more > company_bytes_ - std::min(held, company_bytes_)) {
    if (held == 0) held_.erase(company);
    return false;
  }
  held += more;
  return true;
}

void ReplyMemory::Give(const std::string& company, std::size_t bytes) {
  std::lock_guard lock(mutex_);
  const auto it = held_.find(company);
  if (it == held_.end()) return;
  it->second -= std::min(bytes, it->second);
  if (it->second == 0) held_.erase(it);
}

}  // namespace vz
