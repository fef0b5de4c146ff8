// The most memory the program held through operator new at once, for tests that bound what an
// operation may cost. Counting replaces the global operator new of the test program.
#pragma once

#include <cstddef>

namespace vorlan::testing {

// Starts a measurement: the peak becomes what is held now.
void ResetAllocationPeak();
// The most held at once since the last reset, less what was held at the reset.
size_t AllocationPeakSinceReset();

}  // namespace vorlan::testing
