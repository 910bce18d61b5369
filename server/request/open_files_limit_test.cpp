#include "server/request/open_files_limit.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

namespace vz {
namespace {

// The process's own limit is lowered, raised again by the routine, and put back as it was.
TEST(OpenFilesLimitTest, RaisesTheSoftLimitToTheHardLimitAndSaysFromWhat) {
  rlimit original{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &original), 0);
  ASSERT_GT(original.rlim_max, 256u) << "the hard limit leaves no room to lower the soft one";
  rlimit lowered = original;
  lowered.rlim_cur = 256;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &lowered), 0);

  const OpenFilesLimit limit = RaiseOpenFilesLimit();
  rlimit now{};
  getrlimit(RLIMIT_NOFILE, &now);
  // Already at the hard limit: nothing to raise, and the line says only the limit.
  const OpenFilesLimit again = RaiseOpenFilesLimit();
  setrlimit(RLIMIT_NOFILE, &original);

  EXPECT_EQ(now.rlim_cur, original.rlim_max);
  EXPECT_EQ(limit.before, 256u);
  EXPECT_EQ(limit.after, original.rlim_max);
  EXPECT_EQ(DescribeOpenFilesLimit(limit), "$ open files limit --> " + std::to_string(original.rlim_max) +
                                               " (raised from 256)");
  EXPECT_EQ(DescribeOpenFilesLimit(again), "$ open files limit --> " + std::to_string(original.rlim_max));
}

}  // namespace
}  // namespace vz
