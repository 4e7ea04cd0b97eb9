// The checks of a job list, in the order the program reads it: the tags, then each section a
// language runs, its count and every job's command line, title and time.
#include "JobChecks.h"

#include <unordered_set>

#include <algorithm>
#include <set>

#include "CommandLineChecks.h"
#include "IniChecks.h"
#include "JobKeyChecks.h"
#include "NearNames.h"
#include "Paths.h"
#include "ProgramFacts.h"
#include "SectionChecks.h"
#include "TagChecks.h"
#include "TimeChecks.h"
#include "TitleChecks.h"

namespace Check {

namespace {

// The sections Quenmar reads from the file on some machine: the tags, each tag's job section and
// the fall-back one, with what a machine gets when the file lacks one.
std::vector<ReadSection> ReadSections(const CheckedFile& file)
{
    const std::string fallback = JobSectionOf("");
    std::vector<ReadSection> read = {
        {Facts::TagSection, "no language has a tag, and every language runs [" + fallback + "]"},
        {fallback, "a language without a tag runs no job"},
    };
    // Looked up by folded name: a list of thousands of tags is not compared with itself.
    std::unordered_set<std::string> known;
    for (const ReadSection& r : read) known.insert(Sim::Folded(r.name));
    for (const std::string& locale : TaggedLocales(file)) {
        const JobSection target = SectionForLocale(file, locale);
        if (!known.insert(Sim::Folded(target.section)).second) continue;
        read.push_back({target.section, "locale " + locale + " (tag " + target.tag + ") runs no job"});
    }
    return read;
}

}  // namespace

std::vector<Finding> CheckJobList(const CheckedFile& file, const HostImage& image)
{
    std::vector<Finding> findings = CheckIniFile(file);
    if (!IsTextFile(file)) return findings;  // QC122, and nothing made from its bytes
    std::vector<const IniIndex::Section*> sections = CheckTags(file, findings);
    if (const IniIndex::Section* fallback = CheckFallbackSection(file, findings)) {
        if (std::find(sections.begin(), sections.end(), fallback) == sections.end()) sections.push_back(fallback);
    }
    for (const IniIndex::Section* section : sections) {
        const int jobs = CheckJobCount(file, *section, findings);
        const std::set<std::string> misspelt =
            CheckJobKeyNames(file, *section, ReadNumber(file, std::string(section->Header().name), Facts::CountKey, 0), findings);
        for (int i = 1; i <= jobs; ++i) {
            const JobEntry job{file, *section, i, &misspelt};
            // A job without a command line is skipped before its wait and watch: its title and
            // time say nothing.
            if (!CheckCommandLine(job, image, findings)) continue;
            CheckTitle(job, findings);
            CheckTime(job, findings);
        }
    }
    // A section named near one that Quenmar reads is a slip, not a section no language uses.
    std::vector<const IniIndex::Section*> accounted = sections;
    for (const IniIndex::Section* near : CheckNearSections(file, ReadSections(file), findings)) accounted.push_back(near);
    CheckUnusedSections(file, accounted, findings);
    return findings;
}

}  // namespace Check
