// What the replies of the query verbs may hold in the host's memory: one reply at most a stated size,
// and the replies of one company's links together at most a stated share, counted from the first row
// written until the reply has left for the desk. A reply beyond either is refused naming the bound,
// so one company's large selects never take the memory every company shares.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace vz {

class ReplyMemory;

// The room one reply takes, given back when the claim goes (after the reply has been sent).
class ReplyClaim {
 public:
  ReplyClaim(ReplyMemory& memory, std::string company) : memory_(memory), company_(std::move(company)) {}
  ~ReplyClaim();
  ReplyClaim(const ReplyClaim&) = delete;
  ReplyClaim& operator=(const ReplyClaim&) = delete;

  // Holds `bytes` for the reply in all (it only grows). False, with the refusal's message, when that
  // passes the size of one reply or the company's share; what was held stays held.
  [[nodiscard]] bool Hold(std::size_t bytes);
  // Gives back all it holds (a reply refused: only its short refusal is sent).
  void Release();
  const std::string& refusal() const { return refusal_; }
  std::size_t held() const { return held_; }

 private:
  ReplyMemory& memory_;
  const std::string company_;
  std::size_t held_ = 0;
  std::string refusal_;
};

class ReplyMemory {
 public:
  // 0 for either bound: none.
  ReplyMemory(std::size_t reply_bytes, std::size_t company_bytes)
      : reply_bytes_(reply_bytes), company_bytes_(company_bytes) {}
  ReplyMemory(const ReplyMemory&) = delete;
  ReplyMemory& operator=(const ReplyMemory&) = delete;

  // A claim for one reply to a link of `company` (its database name, in any letter case).
  std::shared_ptr<ReplyClaim> Claim(std::string_view company);
  // What the replies of the company hold now.
  std::size_t Held(std::string_view company) const;
  std::size_t reply_bytes() const { return reply_bytes_; }
  std::size_t company_bytes() const { return company_bytes_; }

 private:
  friend class ReplyClaim;
  // Moves the company's count by what a claim takes or gives back; false (nothing taken) when taking
  // `more` would pass the share.
  bool Take(const std::string& company, std::size_t more);
  void Give(const std::string& company, std::size_t bytes);

  const std::size_t reply_bytes_;
  const std::size_t company_bytes_;
  mutable std::mutex mutex_;
  std::map<std::string, std::size_t, std::less<>> held_;
};

// The refusals, with the bound in MB.
std::string ReplyTooLargeText(std::size_t reply_bytes);
std::string CompanyShareFullText(std::size_t company_bytes);

}  // namespace vz
