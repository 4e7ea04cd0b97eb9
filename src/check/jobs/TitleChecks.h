// The checks of a job's title fragment (its key TitleN): QC101, QC106, QC119.
#pragma once

#include <vector>

#include "Finding.h"
#include "JobEntry.h"

namespace Check {

void CheckTitle(const JobEntry& job, std::vector<Finding>& findings);

}  // namespace Check
