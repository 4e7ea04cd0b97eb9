// The checks of a job section's count of jobs (its key Num): QC102, QC103, QC124; and of the names
// of its jobs' keys: QC126.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "CheckedFile.h"
#include "Finding.h"

namespace Check {

// Checks Num of the job section and returns how many of its jobs Quenmar runs: Num, at most the
// job table's size; 0 when it runs none.
int CheckJobCount(const CheckedFile& file, const IniIndex::Section& section, std::vector<Finding>& findings);

// QC126 for every key of the section that is written as a job's key, or near one, and that Quenmar
// never reads: PathN, TitleN or TimeN past `count` (Num as read), or a name it never builds
// (Path01, Time 3, Titel1). Returns the keys, folded, of jobs that run but lack them, for which such
// a misspelt key stands ("title2" for Title02): its finding says what the job goes without.
std::set<std::string> CheckJobKeyNames(const CheckedFile& file, const IniIndex::Section& section, int count,
                                       std::vector<Finding>& findings);

}  // namespace Check
