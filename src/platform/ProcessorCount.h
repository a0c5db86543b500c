#pragma once
// How many processors this process may run on: the affinity mask (taskset,
// a container's CPU set), not every core of the machine.

namespace melotar {

// At least 1.
unsigned UsableProcessorCount();

}  // namespace melotar
