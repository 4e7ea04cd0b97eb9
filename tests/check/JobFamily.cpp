// Running one family of job checks on the jobs of a small job list.
#include "JobFamily.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "ProgramFacts.h"

// Calls the check once per job number, from 1 up, with all calls appending to one vector, so
// findings come back in job order; without a [Path] section the test fails and the result is
// empty.
std::vector<Check::Finding> CheckEachJob(const Check::CheckedFile& file, const JobCheck& check)
{
    std::vector<Check::Finding> findings;
    const Check::IniIndex::Section* section = file.index.Find("Path");
    if (section == nullptr) {
        ADD_FAILURE() << "the job list of the row has no [Path]";
        return findings;
    }
    // A Num of 0 or less runs no job.
    const int jobs = std::min(Check::ReadNumber(file, "Path", "Num", 0), Check::MaxJobs);
    for (int i = 1; i <= jobs; ++i) check(Check::JobEntry{file, *section, i}, findings);
    for (const Check::Finding& finding : findings) {
        EXPECT_FALSE(finding.message.empty()) << Check::CodeName(finding.code);
        EXPECT_FALSE(finding.hint.empty()) << Check::CodeName(finding.code);
    }
    return findings;
}
