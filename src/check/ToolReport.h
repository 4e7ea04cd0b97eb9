// How a run of quenmar-check ends: its report in the format asked for, and the exit code.
#pragma once

#include <ostream>

#include "KeptPlans.h"
#include "Report.h"
#include "ToolOptions.h"

namespace Check {

// What the report in the options' format needs of each job plan: the JSON form and the timeline
// show the plans whole, the text form as it writes them, MSBuild and SARIF none.
KeptPlans::Need PlansNeeded(const Options& options);

// Writes the report, less the codes excluded, in the options' format and the style's paths, and
// returns the exit code: 1 for an error (or a warning, with --warnings-as-errors), else 0. With
// --timeline the picture is written first; when it cannot be, 2, with the reason on err and
// nothing on out.
int WriteReport(const ToolStyle& style, const Options& options, Report report, std::ostream& out, std::ostream& err);

}  // namespace Check
