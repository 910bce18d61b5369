#include "server/request/reply_memory.h"

#include <algorithm>
#include <cctype>

namespace vz {

namespace {

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

}  // namespace

std::string MegabytesText(std::size_t bytes) {
  return std::to_string((bytes + (1u << 20) - 1) >> 20) + " MB";
}

std::string ReplyTooLargeText(std::size_t reply_bytes) {
  return "查询结果超过主机一次答复的上限 " + MegabytesText(reply_bytes) +
         "（sys_gsgl.ini [host] max_reply_bytes），没有返回；请缩小查询范围或分页查询！";
}

std::string CompanyShareFullText(std::size_t company_bytes) {
  return "本公司正在返回的查询结果已达主机给每个公司的内存上限 " + MegabytesText(company_bytes) +
         "（sys_gsgl.ini [host] company_reply_bytes），这次查询没有返回；请稍后再试或缩小查询范围！";
}

ReplyClaim::~ReplyClaim() {
  Release();
}

void ReplyClaim::Release() {
  if (held_ > 0) memory_.Give(company_, held_, true);
  held_ = 0;
}

bool ReplyClaim::Hold(std::size_t bytes, std::size_t moving) {
  if (memory_.reply_bytes_ > 0 && bytes > memory_.reply_bytes_) {
    refusal_ = ReplyTooLargeText(memory_.reply_bytes_);
    return false;
  }
  const std::size_t total = bytes + moving;
  if (total <= held_) return true;
  if (!memory_.Take(company_, total - held_, held_ > 0)) {
    refusal_ = CompanyShareFullText(memory_.company_bytes_);
    return false;
  }
  held_ = total;
  return true;
}

void ReplyClaim::Keep(std::size_t bytes) {
  if (bytes >= held_) return;
  memory_.Give(company_, held_ - bytes, bytes == 0);
  held_ = bytes;
}

std::size_t ReplyClaim::bound() const {
  return memory_.reply_bytes_;
}

bool ClaimedText::Reserve(std::size_t more) {
  const std::size_t needed = text_.size() + more;
  if (needed <= text_.capacity()) return true;
  std::size_t room = std::max<std::size_t>({needed, 2 * text_.capacity(), 4096});
  const std::size_t bound = claim_ != nullptr ? claim_->bound() : 0;
  if (bound > 0 && room > bound && needed <= bound) room = bound;
  if (claim_ != nullptr && !claim_->Hold(room, text_.capacity())) return false;
  // A fresh text takes exactly the room asked for; the old one goes once the text has moved.
  std::string moved;
  moved.reserve(room);
  moved += text_;
  text_.swap(moved);
  moved = std::string();
  if (claim_ != nullptr) claim_->Keep(text_.capacity());
  return true;
}

std::shared_ptr<ReplyClaim> ReplyMemory::Claim(std::string_view company) {
  return std::make_shared<ReplyClaim>(*this, Lower(company));
}

std::size_t ReplyMemory::Held(std::string_view company) const {
  std::lock_guard lock(mutex_);
  const auto it = shares_.find(Lower(company));
  return it == shares_.end() ? 0 : it->second.held;
}

bool ReplyMemory::Take(const std::string& company, std::size_t more, bool holding) {
  // A reply larger than the whole share never fits: it is refused without a wait.
  if (company_bytes_ > 0 && more > company_bytes_) return false;
  std::unique_lock lock(mutex_);
  Share& share = shares_[company];  // a map's entries stay where they are
  const auto fits = [&] {
    return company_bytes_ == 0 || more <= company_bytes_ - std::min(share.held, company_bytes_);
  };
  const auto forget_if_unused = [&] {
    if (share.held == 0 && share.holders == 0 && share.waiting == 0) shares_.erase(company);
  };
  if (!fits()) {
    // With every reply that holds room waiting, nothing would ever be given back: one of them gives way
    // (this one when it would be the last to wait), and the others wait on for what it gives back.
    if (holding && share.waiting_holders >= share.holders - 1) return false;
    const auto stuck = [&] { return holding && share.waiting_holders >= share.holders; };
    ++share.waiting;
    if (holding) ++share.waiting_holders;
    given_back_.wait_for(lock, share_wait_, [&] { return fits() || stuck(); });
    const bool room = fits();
    --share.waiting;
    if (holding) --share.waiting_holders;
    if (!room) {
      forget_if_unused();
      return false;
    }
  }
  if (!holding) ++share.holders;
  share.held += more;
  return true;
}

void ReplyMemory::Give(const std::string& company, std::size_t bytes, bool emptied) {
  std::lock_guard lock(mutex_);
  const auto it = shares_.find(company);
  if (it == shares_.end()) return;
  Share& share = it->second;
  share.held -= std::min(bytes, share.held);
  if (emptied && share.holders > 0) --share.holders;
  if (share.held == 0 && share.holders == 0 && share.waiting == 0) shares_.erase(it);
  given_back_.notify_all();
}

}  // namespace vz
