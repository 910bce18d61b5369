/*
 * Holds one non-blocking exclusive flock for as long as the object that took it lives.
 */
#include "client/shell/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <string>

namespace vz {

SingleInstanceLock::SingleInstanceLock(std::filesystem::path folder)
    : path_(std::move(folder) / std::string(kInstanceLockName)) {}

SingleInstanceLock::~SingleInstanceLock() {
  if (fd_ >= 0) close(fd_);
}

bool SingleInstanceLock::TryAcquire() {
  // A fresh descriptor's flock would conflict even with the lock this object already holds.
  if (fd_ >= 0) return true;
  const int fd = open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    return false;
  }
  fd_ = fd;
  return true;
}

}  // namespace vz
