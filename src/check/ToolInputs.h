// What a run of quenmar-check checks: the inputs that its options name, read, checked and dry-run
// into one report, before the report is written in its format.
#pragma once

#include "KeptPlans.h"
#include "Report.h"
#include "ToolOptions.h"

namespace Check {

// The findings and plans of the job list, or of the disc set, that the options name, each job
// plan kept as `kept` keeps it. Throws UnreadableInput (or std::filesystem::filesystem_error) for
// an input that cannot be read.
Report CheckInputs(const Options& options, KeptPlans& kept);

}  // namespace Check
