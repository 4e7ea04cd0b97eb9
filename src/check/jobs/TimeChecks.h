// The checks of a job's expected run time (its key TimeN): QC110, QC111, QC112.
#pragma once

#include <vector>

#include "Finding.h"
#include "JobEntry.h"

namespace Check {

void CheckTime(const JobEntry& job, std::vector<Finding>& findings);

}  // namespace Check
