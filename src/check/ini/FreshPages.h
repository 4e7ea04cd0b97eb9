// Memory just allocated, not yet written: its pages asked of the host in one call.
#pragma once

#include <cstddef>

namespace Check {

// Has the host give the whole pages of [data, data + bytes) in one call rather than a page fault
// for each as they are first written: a buffer of 32 MiB takes 8,192 pages, and on Linux their
// faults cost more than filling them. Where it cannot be asked (another host, an older kernel),
// the pages come one at a time as before. The memory must be the caller's own and not yet hold
// anything it needs: the pages come zeroed if they were never touched, unchanged if they were.
void FaultInAtOnce(void* data, std::size_t bytes);

}  // namespace Check
