// quenmar-check as a function of its arguments and streams: its style, what a test may change, and
// the exit codes.
#pragma once

#include <functional>
#include <ostream>

// Declared only: QuenmarCheck.exe's entry includes this header after <windows.h>, whose macros
// the simulated machine's names would meet.
namespace Sim {
class Machine;
}

namespace Check {

// What a test may change in a run of the tool.
struct ToolSeams {
    // Given each dry run's machine once it is set up, before the program runs.
    std::function<void(Sim::Machine& machine)> beforeDryRun;
};

// How the tool presents itself. On Linux it is quenmar-check. On Windows it is QuenmarCheck.exe:
// it takes "/?" for its help and shows paths as Windows writes them, with backslashes, and a
// folder it chose itself (the current one) as an absolute path.
struct ToolStyle {
    const char* name;
    bool windows;
};

// The style of the build: QuenmarCheck.exe in a Windows build, quenmar-check otherwise.
ToolStyle BuildStyle();

// 0: no error found; 1: an error (or a warning, with --warnings-as-errors); 2: wrong usage or an
// input that cannot be read; 3 (InternalErrorExit): a fault of the tool itself ("internal error:
// ..."). With 2 and 3 the reason goes to err and nothing to out.
constexpr int InternalErrorExit = 3;
int RunTool(int argc, const char* const* argv, std::ostream& out, std::ostream& err);
int RunTool(const ToolStyle& style, int argc, const char* const* argv, std::ostream& out, std::ostream& err,
            const ToolSeams& seams = ToolSeams());

}  // namespace Check
