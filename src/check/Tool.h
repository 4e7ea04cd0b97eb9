// The command line of quenmar-check: options, the two modes, the report and the exit code.
#pragma once

#include <ostream>

namespace Check {

// 0: no error found; 1: an error (or a warning, with --warnings-as-errors); 2: wrong usage or an
// input that cannot be read, with the reason on err and nothing on out.
int RunTool(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace Check
