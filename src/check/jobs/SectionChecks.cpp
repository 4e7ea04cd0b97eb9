// Checks of the job sections as a whole: the fall-back section and the sections no language runs.
#include "SectionChecks.h"

#include <unordered_set>

#include "FindingSink.h"
#include "Paths.h"
#include "ProgramFacts.h"

namespace Check {

const IniIndex::Section* CheckFallbackSection(const CheckedFile& file, std::vector<Finding>& findings)
{
    const std::string name = JobSectionOf("");
    const IniIndex::Section* fallback = file.index.Find(name);
    if (fallback == nullptr) {
        FindingSink(findings, file.name)
            .Add(Code::QC114, 0,
                 "there is no [" + name + "] section: on a machine whose language has no tag, Quenmar runs no job",
                 "add a [" + name + "] section with the jobs for every other language");
    }
    return fallback;
}

void CheckUnusedSections(const CheckedFile& file, const std::vector<const IniIndex::Section*>& used,
                         std::vector<Finding>& findings)
{
    FindingSink sink(findings, file.name);
    const std::string suffix = Facts::JobSectionSuffix;
    // A set, not a search of the list: thousands of tags each run a section of their own.
    const std::unordered_set<const IniIndex::Section*> runs(used.begin(), used.end());
    for (const IniIndex::Section& section : file.index.Sections()) {
        const std::string name(section.Header().name);
        const bool looksLikeJobs =
            name.size() >= suffix.size() && Sim::SameName(name.substr(name.size() - suffix.size()), suffix);
        if (!looksLikeJobs || runs.count(&section) != 0) continue;
        sink.Add(Code::QC123, section.Header().number,
                 "no locale key of [" + std::string(Facts::TagSection) + "] leads to [" + name + "]: its jobs never run",
                 "add a locale key whose tag is " + Quoted(name.substr(0, name.size() - suffix.size())) +
                     ", or remove the section");
    }
}

}  // namespace Check
