// Reading the simulated machine's trace lines back into what they say.
#pragma once

#include <optional>
#include <string>

#include "Machine.h"

namespace Check {

struct ProcessLine {
    std::string command;
    bool started = false;
    std::string image;  // when started
};

// "CreateProcess [<command>] -> started <image>" or "... -> error <code>".
std::optional<ProcessLine> ReadProcessLine(const Sim::TraceEntry& entry);
// "Wait <image> <ms>|INFINITE -> ...": the time-out in milliseconds; none for INFINITE.
std::optional<std::optional<std::uint64_t>> ReadWaitLimit(const Sim::TraceEntry& entry);

}  // namespace Check
