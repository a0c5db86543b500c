// The processors a process may use are those of its affinity mask (taskset,
// a container's CPU set), not every core of the machine.
#include <gtest/gtest.h>
#include <sched.h>

#include "platform/ProcessorCount.h"

namespace melotar {
namespace {

TEST(ProcessorCount, FollowsTheAffinityMask) {
  cpu_set_t original;
  ASSERT_EQ(::sched_getaffinity(0, sizeof original, &original), 0);
  EXPECT_EQ(UsableProcessorCount(), static_cast<unsigned>(CPU_COUNT(&original)));
  // The first one or two processors the process may use now.
  for (const int wanted : {1, 2}) {
    if (CPU_COUNT(&original) < wanted) continue;
    cpu_set_t fewer;
    CPU_ZERO(&fewer);
    int taken = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE && taken < wanted; ++cpu) {
      if (CPU_ISSET(cpu, &original)) {
        CPU_SET(cpu, &fewer);
        ++taken;
      }
    }
    ASSERT_EQ(::sched_setaffinity(0, sizeof fewer, &fewer), 0);
    EXPECT_EQ(UsableProcessorCount(), static_cast<unsigned>(wanted));
  }
  ASSERT_EQ(::sched_setaffinity(0, sizeof original, &original), 0);
}

}  // namespace
}  // namespace melotar
