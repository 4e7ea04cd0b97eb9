// The checks of a job's command line (its key PathN): QC104, QC105, QC107, QC108, QC109, QC121,
// QC127, QC128.
#pragma once

#include <vector>

#include "Finding.h"
#include "HostFiles.h"
#include "JobEntry.h"

namespace Check {

// False when the job has no command line at all: Quenmar skips it before its wait and watch.
bool CheckCommandLine(const JobEntry& job, const HostImage& image, std::vector<Finding>& findings);

}  // namespace Check
