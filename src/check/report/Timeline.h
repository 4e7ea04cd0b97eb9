// The plans of a report drawn as one timeline, a self-contained SVG file (--timeline).
#pragma once

#include <string>

#include "Report.h"

namespace Check {

// One lane per plan (per locale for the jobs, one for the discs) on a shared axis. For the jobs
// the axis is the worst-case time from Quenmar's start: each job's wait up to its limit, then its
// installer watch; a job without a limit runs open-ended, and the jobs after it go on in a row of
// their own that counts from its end. For the discs, where every wait has no limit, the axis is
// the order of the steps. The registry scripts are marks at the start and the end, and each error
// finding is marked on the job, disc or script it is about. Texts are decoded from the report's
// code page as in the other formats; nothing is read from the platform (no script, no external
// file, a generic font family), so every build writes the same bytes for the same report.
std::string TimelineSvg(const Report& report);

// Writes the timeline to a host file (a UTF-8 name), replacing it; empty, or why it could not.
std::string WriteTimeline(const std::string& hostPath, const Report& report);

}  // namespace Check
