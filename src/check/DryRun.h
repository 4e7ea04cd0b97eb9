// The dry run: the program's own entry sequence (RunQuenmar) on a simulated machine loaded with
// the files under check, its plan read off the machine's trace.
#pragma once

#include <string>
#include <vector>

#include "CheckedFile.h"
#include "HostFiles.h"
#include "Plan.h"

namespace Check {

// The job-list mode for one locale (4 or 8 hex digits, as the Locale value). Every job program
// that exists ends at once and opens no installer window: the watch's worst case.
JobPlan DryRunJobs(const CheckedFile& jobList, const HostImage& image, const std::string& locale);

// The disc recovery mode: one optical drive holding disc 1; at each prompt the person puts in
// the disc it asks for, and answers Cancel when that disc was not given or was put in already.
// discSet is disc 1's disc-set file (null when it is missing); discs are the host folders.
DiscPlan DryRunDiscs(const CheckedFile* discSet, const std::vector<std::string>& discs);

}  // namespace Check
