// One running desk per program folder: each desk tries to hold a lock file in its folder for as long
// as it runs. The lock is an advisory file lock, so it goes with the process however that ends.
#pragma once

#include <filesystem>

namespace vz {

inline constexpr std::string_view kInstanceLockName = "vidazuro-desk.lock";

class SingleInstanceLock {
 public:
  explicit SingleInstanceLock(std::filesystem::path folder);
  ~SingleInstanceLock();
  SingleInstanceLock(const SingleInstanceLock&) = delete;
  SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

  // Takes the lock unless another desk of the folder holds it; true when this desk holds it now.
  bool TryAcquire();
  bool Holds() const { return fd_ >= 0; }

 private:
  std::filesystem::path path_;
  int fd_ = -1;
};

}  // namespace vz
