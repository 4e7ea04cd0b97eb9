// The checks of a job section's count of jobs (its key Num): QC102, QC103, QC124.
#pragma once

#include <vector>

#include "CheckedFile.h"
#include "Finding.h"

namespace Check {

// Checks Num of the job section and returns how many of its jobs Quenmar runs: Num, at most the
// job table's size; 0 when it runs none.
int CheckJobCount(const CheckedFile& file, const IniIndex::Section& section, std::vector<Finding>& findings);

}  // namespace Check
