// What a simulated executable does when it is started: how long it runs, which top-level windows
// it opens, and which further processes it spawns (an installer engine that outlives its launcher).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Sim {

class Machine;

using Ms = std::uint64_t;  // simulated milliseconds

// A top-level window that a process opens. Times count from the start of the owning process; a
// window never outlives its process.
struct WindowSpec {
    std::string className;
    std::string title;
    Ms appearAfterMs = 0;
    std::optional<Ms> vanishAfterMs;  // none: it stays while its process runs
};

struct Program {
    std::optional<Ms> runMs;         // none: it never ends by itself
    std::vector<WindowSpec> windows;
    std::vector<Program> spawns;     // processes this one starts on its own
    Ms startAfterMs = 0;             // for a spawned process: how long after its parent started
    std::string name;                // for a spawned process: how the trace names it
    bool waitsFail = false;          // WaitForSingleObject on it returns WAIT_FAILED
    bool cannotBeOpened = false;     // OpenProcess on it fails
    // Runs each time CreateProcessA starts this program, before the call returns: what a person
    // or the program itself does to the machine while it runs (a disc taken out, say).
    std::function<void(Machine&)> whileRunning;

    static Program EndsAfter(Ms ms)
    {
        Program program;
        program.runMs = ms;
        return program;
    }
    static Program NeverEnds() { return Program(); }

    Program& Opens(std::string className, std::string title, Ms appearAfterMs = 0,
                   std::optional<Ms> vanishAfterMs = std::nullopt)
    {
        windows.push_back({std::move(className), std::move(title), appearAfterMs, vanishAfterMs});
        return *this;
    }
    // The child starts afterMs after this program; `name` is how the trace shows it.
    Program& Spawns(std::string childName, Program child, Ms afterMs = 0)
    {
        child.name = std::move(childName);
        child.startAfterMs = afterMs;
        spawns.push_back(std::move(child));
        return *this;
    }
    Program& WhileRunning(std::function<void(Machine&)> hook)
    {
        whileRunning = std::move(hook);
        return *this;
    }
    Program& WaitsFail()
    {
        waitsFail = true;
        return *this;
    }
    Program& CannotBeOpened()
    {
        cannotBeOpened = true;
        return *this;
    }
};

}  // namespace Sim
