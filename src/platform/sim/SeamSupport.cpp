// The binding of one simulated machine to the seam, and the helpers that the files implementing
// the seam share.
#include "SeamSupport.h"

#include <cstdio>
#include <cstring>

namespace Sim {

namespace {

Machine* bound = nullptr;

// A program that calls Windows this often without the clock moving is spinning: on Windows it
// would burn the processor for ever.
constexpr std::uint64_t MaxCallsWithoutTime = 100000;

[[noreturn]] void Unbound(const char* function)
{
    throw MachineMisuse(std::string("Win::") + function + " was called with no simulated machine bound to the seam");
}

}  // namespace

State& Bound(const char* function)
{
    if (bound == nullptr) Unbound(function);
    State& state = StateOf(*bound);
    ++state.calls[function];
    // Destructors call the seam while Runaway unwinds the program: they must not throw again.
    if (++state.callsSinceTimeMoved > MaxCallsWithoutTime && !state.hung && !state.processEnded) {
        state.Hang(std::to_string(MaxCallsWithoutTime) + " calls of Windows while no time passed (last: " +
                   function + ")");
    }
    return state;
}

State* BoundHeap() noexcept { return bound != nullptr ? &StateOf(*bound) : nullptr; }

int CopyBounded(const std::string& text, char* buffer, long long size)
{
    if (buffer == nullptr || size <= 0) return 0;
    const std::size_t length = text.size() < static_cast<std::size_t>(size - 1) ? text.size() : static_cast<std::size_t>(size - 1);
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
    return static_cast<int>(length);
}

std::string Hex(unsigned long long value)
{
    char text[32];
    std::snprintf(text, sizeof text, "0x%llx", value);
    return text;
}

std::string Escaped(const std::string& text)
{
    std::string escaped;
    for (char c : text) {
        if (c == '\n') escaped += "\\n";
        else if (c == '\r') escaped += "\\r";
        else if (c == '\t') escaped += "\\t";
        else escaped += c;
    }
    return escaped;
}

ActiveMachine::ActiveMachine(Machine& machine)
{
    if (bound != nullptr) {
        throw MachineMisuse("a simulated machine is bound to the seam already: only one runs the program at a time");
    }
    bound = &machine;
}

ActiveMachine::~ActiveMachine() { bound = nullptr; }

}  // namespace Sim

