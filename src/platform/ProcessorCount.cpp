/*
 * Counts the processors in the caller's affinity mask, falling back on the hardware's count.
 */
#include "platform/ProcessorCount.h"

#include <sched.h>

#include <algorithm>
#include <thread>

namespace melotar {

unsigned UsableProcessorCount() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<unsigned>(std::max(CPU_COUNT(&set), 1));
  // hardware_concurrency() may return 0 for unknown.
  return std::max(std::thread::hardware_concurrency(), 1u);
}

}  // namespace melotar
