// The seam's processes, waits and heap on the simulated machine. The waits serve the thread's
// messages (SimMessages.cpp) while the clock moves, as the Win32 waits do.
#include <cstdlib>
#include <new>
#include <string>

#include "CommandLine.h"
#include "Paths.h"
#include "Platform.h"
#include "SeamSupport.h"
#include "WinConstants.h"

namespace Win {

using Sim::Bound;
using Sim::Event;
using Sim::HandleRecord;
using Sim::Ms;
using Sim::State;

void CloseHandle(RawHandle handle)
{
    State& state = Bound("CloseHandle");
    const auto it = state.handles.find(handle);
    // A key is treated like a handle that is not in the table: the handle check gets it with the
    // wrong kind, and nothing is erased.
    if (it == state.handles.end() || it->second.kind == HandleRecord::Kind::Key) {
        state.Handle(handle, HandleRecord::Kind::Process, "CloseHandle");
        return;
    }
    // Closing reads the entry, so the record has to be made while the iterator is still valid.
    state.Record(state.Closing(it->second));
    state.handles.erase(it);
}

// ---- Processes --------------------------------------------------------------------------------

bool CreateProcessA(char* commandLine, ProcessHandle& process)
{
    State& state = Bound("CreateProcessA");
    // Comes before the checks, so a failed start cannot leave the caller holding the handle of a
    // previous process.
    process.Reset();
    if (commandLine == nullptr) {
        state.Fault("CreateProcessA without a command line");
        return false;
    }
    const std::string line = commandLine;
    const Sim::ProgramLookup found = Sim::FindProgram(line, state.ProgramSearch(),
                                                      [&state](const std::string& path) { return state.KindOf(path); });
    if (found.error != 0) {
        // The last path tried goes into the trace entry of a failed start. The empty test is
        // needed because back() on an empty list is undefined.
        const std::string sought = found.candidates.empty() ? std::string() : found.candidates.back();
        state.Record(Sim::ProcessStart{line, false, std::string(), found.error, sought});
        return false;
    }
    // A copy, since the hook called at the end may alter the file tree that holds the original.
    const Sim::Program program = *state.Lookup(found.path)->program;
    const ProcessId pid = state.StartProcess(found.path, line, program, state.now, true);
    state.startedByProgram.push_back(pid);
    state.Record(Sim::ProcessStart{line, true, found.path, 0, std::string()});
    HandleRecord record;
    record.kind = HandleRecord::Kind::Process;
    record.pid = pid;
    process.Reset(state.OpenHandle(record));
    // The hook comes after the handle is opened and the start recorded, so whatever it adds to the
    // trace follows the start.
    if (program.whileRunning) program.whileRunning(state.machine);
    return true;
}

// Decides the outcome first, records it, then serves messages up to the moment the wait ends. The
// outcome is fixed from the clock at the call, so a message handled meanwhile does not change the
// result, unless the session ends and the exception passes through.
std::uint32_t WaitForSingleObject(const ProcessHandle& process, std::uint32_t timeoutMs)
{
    State& state = Bound("WaitForSingleObject");
    Sim::WaitCall wait;
    // An unset limit stands for INFINITE in the trace entry.
    if (timeoutMs != INFINITE) wait.limitMs = timeoutMs;
    // Captures the call by reference, so the process name filled in later is part of the entry.
    // Each path calls it once, before serving.
    const auto record = [&state, &wait](Sim::WaitOutcome outcome) {
        wait.outcome = outcome;
        state.Record(wait);
    };
    const HandleRecord* handle = state.Handle(process.Get(), HandleRecord::Kind::Process, "WaitForSingleObject");
    if (handle == nullptr) {
        wait.process = "<bad handle>";
        record(Sim::WaitOutcome::Failed);
        return WAIT_FAILED;
    }
    const Sim::ProcessRecord& target = state.processes.at(handle->pid);
    wait.process = target.image;
    // The wait is recorded with its outcome before it serves the queue; when the session ends
    // meanwhile, the wait never returns.
    const auto serveUntil = [&state](Ms until) {
        // Has to run straight after record, while the wait is still the last entry. An index is
        // kept because serving messages can add entries, and a reference might not survive that
        // growth.
        const std::size_t line = state.trace.size() - 1;
        try {
            state.ServeMessagesUntil(until);
        } catch (const Sim::ProcessEnded&) {
            // The entry already holds the planned outcome, such as Signalled, so it is corrected
            // before the exception goes on to unwind the program.
            std::get<Sim::WaitCall>(state.trace[line].fields).outcome = Sim::WaitOutcome::NeverReturns;
            throw;
        }
    };

    // Whatever the result, the wait first serves the messages waiting already.
    if (target.waitsFail) {
        // The failure flag wins over the end time, so an ended process with this flag still gives
        // WAIT_FAILED.
        record(Sim::WaitOutcome::Failed);
        serveUntil(state.now);
        return WAIT_FAILED;
    }
    const bool ends = target.endMs.has_value();
    // An end equal to the current time counts as ended, so even a limit of 0 is signalled.
    if (ends && *target.endMs <= state.now) {
        record(Sim::WaitOutcome::Signalled);
        serveUntil(state.now);
        return WAIT_OBJECT_0;
    }
    if (timeoutMs == INFINITE && !ends) {
        record(Sim::WaitOutcome::NeverReturns);
        // With no end to aim for, messages are served up to the machine's time limit, which gives
        // the session a chance to end first. Only when that has passed is the wait reported as a
        // hang.
        serveUntil(state.timeLimitMs);
        state.Hang("it waits with no limit for " + target.image + ", which never ends");
    }
    // Read once before serving, because the clock may move during it and the limit counts from the
    // call.
    const Ms start = state.now;
    // From 2000, a process ending at 2600 is signalled at 2600 with a limit of 600, but times out
    // at 2500 with a limit of 500. INFINITE gets here only with a known end, so it is not added to
    // start.
    const bool endsFirst = ends && (timeoutMs == INFINITE || *target.endMs - start <= timeoutMs);
    const Ms end = endsFirst ? *target.endMs : start + timeoutMs;
    record(endsFirst ? Sim::WaitOutcome::Signalled : Sim::WaitOutcome::TimedOut);
    serveUntil(end);
    // Brings the clock to the exact end of the wait if serving the queue stopped short of it.
    state.AdvanceTo(end);
    return endsFirst ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

bool OpenProcess(ProcessId processId, ProcessHandle& process)
{
    State& state = Bound("OpenProcess");
    process.Reset();
    const auto it = state.processes.find(processId);
    // The process has to be running at the current time, so one that has ended cannot be opened
    // although its record is still in the table. The end() test must stay ahead of the uses of the
    // iterator.
    const bool opened = processId != 0 && it != state.processes.end() && it->second.RunningAt(state.now) &&
                        !it->second.cannotBeOpened;
    state.Record(Sim::OpenProcessCall{state.Label(processId), opened});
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
    // Recorded before the search, so a command whose program is not found still shows in the
    // trace.
    state.Record(Sim::WinExecCall{commandLine});
    // The registry editor is the one program the program starts this way.
    const std::string line = commandLine;
    const Sim::ProgramLookup found = Sim::FindProgram(line, state.ProgramSearch(),
                                                      [&state](const std::string& path) { return state.KindOf(path); });
    // Keeps what follows the last backslash: C:\Tools\regedit.exe gives regedit.exe. Without a
    // backslash, npos + 1 wraps to 0 and the whole path stays.
    const std::string image = found.path.substr(found.path.find_last_of('\\') + 1);
    // The full command line is passed on, since the editor reads its switches and files from it.
    // Other programs leave only the trace entry.
    if (found.error == 0 && Sim::SameName(image, "regedit.exe")) state.RunRegistryEditor(line);
}

void Sleep(std::uint32_t milliseconds)
{
    State& state = Bound("Sleep");
    state.Record(Sim::SleepCall{milliseconds});
    // Fixed before messages are served, so time spent on them counts as part of the sleep: 200
    // from 1000 ends at 1200 whatever is delivered meanwhile.
    const Ms end = state.now + milliseconds;
    state.ServeMessagesUntil(end);
    state.AdvanceTo(end);
}

// ---- Memory -----------------------------------------------------------------------------------

void* AllocateMemory(std::size_t bytes)
{
    State* bound = Sim::BoundHeap();
    // With no machine to take it, the allocation fails.
    if (bound == nullptr) return nullptr;
    State& state = *bound;
    // The budget is used up before the host is asked for memory. At 0 it stays there, so later
    // calls fail too.
    if (state.allocationsLeft) {
        if (*state.allocationsLeft == 0) return nullptr;
        --*state.allocationsLeft;
    }
    // Only the failures the machine was told to give are the program's to see. The host's own
    // shortage is its failure: it goes to whoever runs the machine, past the program.
    void* block = std::malloc(bytes != 0 ? bytes : 1);
    if (block == nullptr) throw std::bad_alloc();
    try {
        // The insert allocates and may throw. The block is then in no table and the caller has no
        // pointer to it, so it is released here before the exception goes on.
        state.liveBlocks.insert(block);
    } catch (...) {
        std::free(block);
        throw;
    }
    return block;
}

void FreeMemory(void* block) noexcept
{
    if (block == nullptr) return;
    State* bound = Sim::BoundHeap();
    // With no machine to account for it, the block is only given back.
    if (bound == nullptr) {
        std::free(block);
        return;
    }
    State& state = *bound;
    // Only a block found in the live set goes on to free; an unknown one is reported and left
    // alone, because releasing it twice would damage the host's heap.
    if (state.liveBlocks.erase(block) == 0) {
        state.Fault("FreeMemory on a block that was not allocated, or is freed already");
        return;
    }
    std::free(block);
}

}  // namespace Win
