// The seam (Platform.h) on the simulated machine bound by Sim::ActiveMachine: the binding, and
// processes, waits and the heap. Files, windows and drives are in the Sim*.cpp files beside it.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "CommandLine.h"
#include "Paths.h"
#include "Platform.h"
#include "SeamSupport.h"
#include "WinConstants.h"

namespace Sim {

namespace {

// Set by the constructor of ActiveMachine and cleared by its destructor. The machine is borrowed,
// so it has to outlive the binding.
Machine* bound = nullptr;

// A program that calls Windows this often without the clock moving is spinning: on Windows it
// would burn the processor for ever.
constexpr std::uint64_t MaxCallsWithoutTime = 100000;

// Ends the process instead of throwing, because BoundHeap is noexcept and calls it too. As it does
// not return, callers may dereference the pointer right after their null check.
[[noreturn]] void Unbound(const char* function)
{
    std::fprintf(stderr, "Win::%s called with no simulated machine bound: bind one with Sim::ActiveMachine\n",
                 function);
    std::abort();
}

// Used for the text of trace entries only. Any value other than the two named results reads as
// WAIT_FAILED.
const char* WaitResultName(std::uint32_t result)
{
    switch (result) {
    case Win::WAIT_OBJECT_0: return "WAIT_OBJECT_0";
    case Win::WAIT_TIMEOUT: return "WAIT_TIMEOUT";
    default: return "WAIT_FAILED";
    }
}

}  // namespace

// The entry point of the seam functions outside the heap: it finds the bound state and counts the
// call. The count goes up before the test, so call 100000 still passes and call 100001 reaches
// Hang.
State& Bound(const char* function)
{
    if (bound == nullptr) Unbound(function);
    State& state = StateOf(*bound);
    // Destructors call the seam while Runaway unwinds the program: they must not throw again.
    if (++state.callsSinceTimeMoved > MaxCallsWithoutTime && !state.hung) {
        state.Hang(std::to_string(MaxCallsWithoutTime) + " calls of Windows while no time passed (last: " +
                   function + ")");
    }
    return state;
}

// Leaves the call counter alone, so heap calls neither add to the spin limit nor reach Hang, whose
// exception could not leave a noexcept function.
State& BoundHeap(const char* function) noexcept
{
    if (bound == nullptr) Unbound(function);
    return StateOf(*bound);
}

// The size includes the terminator, and the result is the number of characters copied without it.
// "Notepad" into a buffer of 4 gives "Not" and returns 3; a size of 1 gives an empty string and
// returns 0.
int CopyBounded(const std::string& text, char* buffer, long long size)
{
    if (buffer == nullptr || size <= 0) return 0;
    // The size is at least 1 here, so size - 1 cannot turn into a huge number when cast to
    // unsigned.
    const std::size_t length = text.size() < static_cast<std::size_t>(size - 1) ? text.size() : static_cast<std::size_t>(size - 1);
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
    return static_cast<int>(length);
}

std::string Hex(unsigned long long value)
{
    // A 64-bit value needs at most 19 characters: the prefix, 16 digits and the terminator.
    char text[32];
    std::snprintf(text, sizeof text, "0x%llx", value);
    return text;
}

ActiveMachine::ActiveMachine(Machine& machine)
{
    // Bindings do not nest: the destructor resets to null and not to an earlier machine, so a
    // second binding has to stop here.
    if (bound != nullptr) {
        std::fprintf(stderr, "Sim::ActiveMachine: a machine is bound already; use one machine per test\n");
        std::abort();
    }
    bound = &machine;
}

ActiveMachine::~ActiveMachine() { bound = nullptr; }

}  // namespace Sim

namespace Win {

using Sim::Bound;
using Sim::Event;
using Sim::HandleRecord;
using Sim::State;

void CloseHandle(RawHandle handle)
{
    State& state = Bound("CloseHandle");
    const auto it = state.handles.find(handle);
    // Unknown handles and registry keys both go to the handle check, which is asked for a process;
    // its result is not needed, and the table stays as it is.
    if (it == state.handles.end() || it->second.kind == HandleRecord::Kind::Key) {
        state.Handle(handle, HandleRecord::Kind::Process, "CloseHandle");
        return;
    }
    // The description reads the table entry, so it has to be built before erase invalidates the
    // iterator.
    state.Record(Event::CloseHandle, "CloseHandle " + state.Describe(it->second));
    state.handles.erase(it);
}

// ---- Processes --------------------------------------------------------------------------------

bool CreateProcessA(char* commandLine, ProcessHandle& process)
{
    State& state = Bound("CreateProcessA");
    // Emptied before any check, so that each failing return below leaves the caller with no handle
    // from an earlier start.
    process.Reset();
    if (commandLine == nullptr) {
        state.Fault("CreateProcessA without a command line");
        return false;
    }
    const std::string line = commandLine;
    // The lambda lets the search ask what lies at a path on the simulated disk, not on the host's.
    const Sim::ProgramLookup found = Sim::FindProgram(line, state.ProgramSearch(),
                                                      [&state](const std::string& path) { return state.KindOf(path); });
    if (found.error != 0) {
        state.Record(Event::Process, "CreateProcess [" + line + "] -> error " + std::to_string(found.error));
        return false;
    }
    // Taken as a copy, because the whileRunning hook gets the whole machine and may change the
    // files this entry belongs to. The lookup relies on error 0 meaning that the path names a
    // program.
    const Sim::Program program = *state.Lookup(found.path)->program;
    const ProcessId pid = state.StartProcess(found.path, line, program, state.now, true);
    state.startedByProgram.push_back(pid);
    state.Record(Event::Process, "CreateProcess [" + line + "] -> started " + found.path);
    HandleRecord record;
    record.kind = HandleRecord::Kind::Process;
    record.pid = pid;
    process.Reset(state.OpenHandle(record));
    // Runs last, when the process, its trace entry and the caller's handle are all in place for
    // the hook to find.
    if (program.whileRunning) program.whileRunning(state.machine);
    return true;
}

// Nothing really waits: the result follows from comparing the target's end time with the simulated
// clock, which then jumps. At 1000 with an end at 1500, a limit of 300 times out at 1300, while a
// limit of 500 is signalled at 1500.
std::uint32_t WaitForSingleObject(const ProcessHandle& process, std::uint32_t timeoutMs)
{
    State& state = Bound("WaitForSingleObject");
    const std::string limit = timeoutMs == INFINITE ? "INFINITE" : std::to_string(timeoutMs);
    const HandleRecord* handle = state.Handle(process.Get(), HandleRecord::Kind::Process, "WaitForSingleObject");
    if (handle == nullptr) {
        state.Record(Event::Wait, "Wait <bad handle> " + limit + " -> WAIT_FAILED");
        return WAIT_FAILED;
    }
    const Sim::ProcessRecord& target = state.processes.at(handle->pid);
    const std::string what = "Wait " + target.image + " " + limit + " -> ";

    // Tested before the end time, so such a process fails the wait even after it has ended. The
    // clock stays put.
    if (target.waitsFail) {
        state.Record(Event::Wait, what + Sim::WaitResultName(WAIT_FAILED));
        return WAIT_FAILED;
    }
    const bool ends = target.endMs.has_value();
    // Covers a poll with a limit of 0 as well: an ended process is signalled without moving the
    // clock.
    if (ends && *target.endMs <= state.now) {
        state.Record(Event::Wait, what + Sim::WaitResultName(WAIT_OBJECT_0));
        return WAIT_OBJECT_0;
    }
    // There is no moment to move the clock to. The code below counts on Hang not returning, or
    // INFINITE would be used as a number of milliseconds.
    if (timeoutMs == INFINITE && !ends) {
        state.Record(Event::Wait, what + "never returns");
        state.Hang("it waits with no limit for " + target.image + ", which never ends");
    }
    // The end lies in the future here, so the difference is positive. An end exactly at the limit
    // counts as signalled.
    if (ends && (timeoutMs == INFINITE || *target.endMs - state.now <= timeoutMs)) {
        state.Record(Event::Wait, what + Sim::WaitResultName(WAIT_OBJECT_0));
        state.AdvanceTo(*target.endMs);
        return WAIT_OBJECT_0;
    }
    state.Record(Event::Wait, what + Sim::WaitResultName(WAIT_TIMEOUT));
    state.Advance(timeoutMs);
    return WAIT_TIMEOUT;
}

bool OpenProcess(ProcessId processId, ProcessHandle& process)
{
    State& state = Bound("OpenProcess");
    process.Reset();
    const auto it = state.processes.find(processId);
    // The iterator is compared with end() before it is used, so the order of these tests matters.
    // Id 0 is refused even if the table held it.
    const bool opened = processId != 0 && it != state.processes.end() && it->second.RunningAt(state.now) &&
                        !it->second.cannotBeOpened;
    state.Record(Event::OpenProcess, "OpenProcess " + state.Label(processId) + (opened ? " -> ok" : " -> failed"));
    if (!opened) return false;
    HandleRecord record;
    record.kind = HandleRecord::Kind::Process;
    record.pid = processId;
    process.Reset(state.OpenHandle(record));
    return true;
}

void WinExec(const char* commandLine)
{
    State& state = Bound("WinExec");
    if (commandLine == nullptr) {
        state.Fault("WinExec without a command line");
        return;
    }
    // The command is only written to the trace: no process is started and the clock does not move.
    state.Record(Event::WinExec, std::string("WinExec ") + commandLine);
}

void Sleep(std::uint32_t milliseconds)
{
    State& state = Bound("Sleep");
    state.Record(Event::Sleep, "Sleep " + std::to_string(milliseconds));
    state.Advance(milliseconds);
}

// ---- Memory -----------------------------------------------------------------------------------

void* AllocateMemory(std::size_t bytes) noexcept
{
    State& state = Sim::BoundHeap("AllocateMemory");
    // An unset budget means no limit. With 2 left, two calls succeed and the third returns null,
    // as do later ones, because the count stays at 0.
    if (state.allocationsLeft) {
        if (*state.allocationsLeft == 0) return nullptr;
        --*state.allocationsLeft;
    }
    // malloc(0) may return null, which the caller would take for a failure, so an empty request
    // gets one byte.
    void* block = std::malloc(bytes != 0 ? bytes : 1);
    if (block != nullptr) state.liveBlocks.insert(block);
    return block;
}

void FreeMemory(void* block) noexcept
{
    if (block == nullptr) return;
    State& state = Sim::BoundHeap("FreeMemory");
    // Erasing doubles as the check: 0 means the block is not live, and it must not reach free,
    // where a second release would be undefined behaviour.
    if (state.liveBlocks.erase(block) == 0) {
        state.Fault("FreeMemory on a block that was not allocated, or is freed already");
        return;
    }
    std::free(block);
}

}  // namespace Win
