#include "server/request/open_files_limit.h"

#include <sys/resource.h>

namespace vz {

namespace {

std::string LimitText(rlim_t value) {
  return value == RLIM_INFINITY ? std::string("unlimited") : std::to_string(value);
}

}  // namespace

OpenFilesLimit RaiseOpenFilesLimit() {
  OpenFilesLimit result;
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return result;
  result.before = result.after = limit.rlim_cur;
  result.hard = limit.rlim_max;
  if (limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    if (setrlimit(RLIMIT_NOFILE, &limit) == 0) result.after = limit.rlim_cur;
  }
  return result;
}

std::string DescribeOpenFilesLimit(const OpenFilesLimit& limit) {
  std::string line = "$ open files limit --> " + LimitText(limit.after);
  if (limit.after != limit.before) {
    line += " (raised from " + LimitText(limit.before) + ")";
  } else if (limit.after < limit.hard) {
    line += " (could not be raised to " + LimitText(limit.hard) + ")";
  }
  return line;
}

}  // namespace vz
