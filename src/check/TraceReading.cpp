// Parsing of the trace lines the dry run reads.
#include "TraceReading.h"

namespace Check {

// Both readers find the entry's last arrow and cut the fields out around it, giving nullopt for an
// entry of another kind or shape.
std::optional<ProcessLine> ReadProcessLine(const Sim::TraceEntry& entry)
{
    const std::string head = "CreateProcess [";
    if (entry.kind != Sim::Event::Process || entry.text.compare(0, head.size(), head) != 0) return std::nullopt;
    // The command may hold "] -> " itself; the machine's own part comes last.
    const std::size_t tail = entry.text.rfind("] -> ");
    if (tail == std::string::npos || tail < head.size()) return std::nullopt;
    ProcessLine line;
    line.command = entry.text.substr(head.size(), tail - head.size());
    // The 5 is the length of "] -> ": in "CreateProcess [a.exe] -> started D:\a.exe" tail is 20
    // and the result begins at 25.
    const std::string result = entry.text.substr(tail + 5);
    const std::string started = "started ";
    line.started = result.compare(0, started.size(), started) == 0;
    if (line.started) line.image = result.substr(started.size());
    return line;
}

std::optional<std::optional<std::uint64_t>> ReadWaitLimit(const Sim::TraceEntry& entry)
{
    if (entry.kind != Sim::Event::Wait) return std::nullopt;
    const std::size_t arrow = entry.text.rfind(" -> ");
    if (arrow == std::string::npos) return std::nullopt;
    // Starting at arrow - 1 skips the arrow's own leading blank, so blanks inside the image's path
    // do no harm.
    const std::size_t blank = entry.text.rfind(' ', arrow - 1);
    if (blank == std::string::npos) return std::nullopt;
    const std::string limit = entry.text.substr(blank + 1, arrow - blank - 1);
    // A filled outer optional around an empty one: the line was read, and it has no time-out.
    if (limit == "INFINITE") return std::optional<std::uint64_t>();
    try {
        return std::optional<std::uint64_t>(std::stoull(limit));
    } catch (const std::exception&) {
        // Text without leading digits and a number too large for stoull both end here.
        return std::nullopt;
    }
}

}  // namespace Check
