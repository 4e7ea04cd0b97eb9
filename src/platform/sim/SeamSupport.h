// What the files implementing the seam on the simulated machine share: the bound machine and
// Windows' way of copying text into a caller's buffer.
#pragma once

#include <cstdint>
#include <string>

#include "State.h"

namespace Sim {

// The bound machine's state for a call of `function` of the seam; throws MachineMisuse when none
// is bound. Counts the call: a burst of calls while no time passes means the program spins.
State& Bound(const char* function);
// The same without counting, for the heap functions, which must not throw: null when none is bound.
State* BoundHeap() noexcept;

// Windows' copy into a caller's buffer: at most size - 1 characters, always terminated when there
// is room for the terminator; returns the number of characters copied (0 for size 0 or less).
int CopyBounded(const std::string& text, char* buffer, long long size);

std::string Hex(unsigned long long value);
// Line feeds, carriage returns and tabs as \n, \r and \t: the trace keeps one line per entry.
std::string Escaped(const std::string& text);

}  // namespace Sim
