// The checks of which job sections a job list has and which of them run: QC114, QC123.
#pragma once

#include <vector>

#include "CheckedFile.h"
#include "Finding.h"

namespace Check {

// The section of every language without a tag, [Path]; null, with QC114, when there is none.
const IniIndex::Section* CheckFallbackSection(const CheckedFile& file, std::vector<Finding>& findings);

// The sections named like job sections ("...Path") that no language runs: `used` are those that
// a tag or the fall-back leads to.
void CheckUnusedSections(const CheckedFile& file, const std::vector<const IniIndex::Section*>& used,
                         std::vector<Finding>& findings);

}  // namespace Check
