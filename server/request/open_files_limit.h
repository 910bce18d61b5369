// The host's limit of open descriptors: every connection holds one (a logged-in client a second for
// its MySQL connection), and the soft limit most systems start a process with (1024) is far below
// the connections of a large company.
#pragma once

#include <cstdint>
#include <string>

namespace vz {

struct OpenFilesLimit {
  std::uint64_t before = 0;  // the soft limit the process started with
  std::uint64_t after = 0;   // the soft limit it runs with
  std::uint64_t hard = 0;
};

// Raises the soft limit of open files to the hard limit (the most a process may give itself).
OpenFilesLimit RaiseOpenFilesLimit();

// The log line that tells the limit.
std::string DescribeOpenFilesLimit(const OpenFilesLimit& limit);

}  // namespace vz
