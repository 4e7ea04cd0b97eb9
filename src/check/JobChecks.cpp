// The checks of a job list, in the order the program reads it: the tags, then each section a
// language runs, its count and every job's command line, title and time.
#include "JobChecks.h"

#include <algorithm>

#include "CommandLineChecks.h"
#include "IniChecks.h"
#include "JobKeyChecks.h"
#include "SectionChecks.h"
#include "TagChecks.h"
#include "TimeChecks.h"
#include "TitleChecks.h"

namespace Check {

std::vector<Finding> CheckJobList(const CheckedFile& file, const HostImage& image)
{
    std::vector<Finding> findings = CheckIniFile(file);
    std::vector<const IniIndex::Section*> sections = CheckTags(file, findings);
    if (const IniIndex::Section* fallback = CheckFallbackSection(file, findings)) {
        if (std::find(sections.begin(), sections.end(), fallback) == sections.end()) sections.push_back(fallback);
    }
    for (const IniIndex::Section* section : sections) {
        const int jobs = CheckJobCount(file, *section, findings);
        for (int i = 1; i <= jobs; ++i) {
            const JobEntry job{file, *section, i};
            // A job without a command line is skipped before its wait and watch: its title and
            // time say nothing.
            if (!CheckCommandLine(job, image, findings)) continue;
            CheckTitle(job, findings);
            CheckTime(job, findings);
        }
    }
    CheckUnusedSections(file, sections, findings);
    return findings;
}

}  // namespace Check
