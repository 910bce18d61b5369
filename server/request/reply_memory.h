// What the replies of the query verbs may hold in the host's memory: one reply at most a stated size,
// and the replies of one company's links together at most a stated share, counted from the first row
// written until the reply has left for the desk. A reply beyond its size is refused naming the bound; one
// that finds its company's share full waits a while for the company's other replies to leave, and is
// refused naming the share if they do not, or at once when every other reply holding room waits too
// (none of them could move: the last to find the share full gives its room back). One company's large
// selects never take the memory every company shares.
#pragma once

#include <chrono>
#include <condition_variable>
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

  // Holds `bytes` for the reply in all, and `moving` more for a moment (the room a text grows from,
  // while it is copied): false, with the refusal's message, when `bytes` passes the size of one reply
  // or both pass the company's share; what was held stays held. Keep gives back what is held above
  // `bytes` (the old room, once it has been let go).
  [[nodiscard]] bool Hold(std::size_t bytes, std::size_t moving = 0);
  void Keep(std::size_t bytes);
  // The size of one reply; 0 for none.
  std::size_t bound() const;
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
  // How long a reply waits for room in its company's share.
  static constexpr std::chrono::milliseconds kShareWait = std::chrono::seconds(10);

  // 0 for either bound: none.
  ReplyMemory(std::size_t reply_bytes, std::size_t company_bytes,
              std::chrono::milliseconds share_wait = kShareWait)
      : reply_bytes_(reply_bytes), company_bytes_(company_bytes), share_wait_(share_wait) {}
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
  // What a company's replies hold: bytes, the replies holding any, the replies waiting for room (the
  // entry stays while any does) and those of them that hold room already.
  struct Share {
    std::size_t held = 0;
    int holders = 0;
    int waiting = 0;
    int waiting_holders = 0;
  };
  // Moves the company's count by what a claim takes or gives back (`holding`: the claim holds room
  // already; `emptied`: it holds none after); false (nothing taken) when taking `more` would still pass
  // the share after the wait, or the wait could not end.
  bool Take(const std::string& company, std::size_t more, bool holding);
  void Give(const std::string& company, std::size_t bytes, bool emptied);

  const std::size_t reply_bytes_;
  const std::size_t company_bytes_;
  const std::chrono::milliseconds share_wait_;
  mutable std::mutex mutex_;
  std::condition_variable given_back_;
  std::map<std::string, Share, std::less<>> shares_;
};

// A reply text that holds its room in its claim before it grows: its room grows in steps (doubling, up
// to the claim's bound while the text fits in it), each new room held beside the old one while the text
// moves into it. Without a claim it grows unbounded.
class ClaimedText {
 public:
  explicit ClaimedText(ReplyClaim* claim) : claim_(claim) {}

  // Room for `more` bytes after the text; false, the text as it was, when the claim refuses it.
  [[nodiscard]] bool Reserve(std::size_t more);
  // Appends the piece within the claim; false, appending nothing, when the claim refuses its room.
  [[nodiscard]] bool Append(std::string_view piece) {
    if (!Reserve(piece.size())) return false;
    text_ += piece;
    return true;
  }
  const std::string& text() const { return text_; }
  // The text; its room stays held until the claim gives it back (after the reply has left).
  std::string Take() { return std::move(text_); }

 private:
  ReplyClaim* claim_;
  std::string text_;
};

// A bound as the refusals name it: whole MB, rounded up ("256 MB").
std::string MegabytesText(std::size_t bytes);

// The refusals, with the bound in MB.
std::string ReplyTooLargeText(std::size_t reply_bytes);
std::string CompanyShareFullText(std::size_t company_bytes);

}  // namespace vz
