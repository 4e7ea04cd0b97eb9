// The checks of a job list (C:\sysprep\path.ini), QC101 to QC128: the checks of any INI file and
// each family's checks, on every section that some language runs.
#pragma once

#include <vector>

#include "CheckedFile.h"
#include "Finding.h"
#include "HostFiles.h"

namespace Check {

std::vector<Finding> CheckJobList(const CheckedFile& file, const HostImage& image);

}  // namespace Check
