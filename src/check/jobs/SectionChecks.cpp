// Checks of the job sections as a whole: the fall-back section and the sections no language runs.
#include "SectionChecks.h"

#include <deque>
#include <string_view>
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
    const std::string_view suffix = Facts::JobSectionSuffix;
    const std::deque<IniIndex::Section>& sections = file.index.Sections();
    // A set, not a search of the list: thousands of tags each run a section of their own.
    const std::unordered_set<const IniIndex::Section*> runs(used.begin(), used.end());
    // The names stand far apart in a large file, each in memory of its own: asked for ahead, so
    // that a file of a hundred thousand sections does not wait on each of them in turn.
    constexpr std::size_t Ahead = 16;
    for (std::size_t i = 0; i < sections.size(); ++i) {
        if (i + Ahead < sections.size()) {
            const std::string_view later = sections[i + Ahead].Header().name;
            if (!later.empty()) __builtin_prefetch(later.data() + later.size() - 1);
        }
        const IniIndex::Section& section = sections[i];
        const std::string_view written = section.Header().name;
        const bool looksLikeJobs =
            written.size() >= suffix.size() && Sim::SameName(written.substr(written.size() - suffix.size()), suffix);
        if (!looksLikeJobs || runs.count(&section) != 0) continue;
        const std::string name(written);
        sink.Add(Code::QC123, section.Header().number,
                 "no locale key of [" + std::string(Facts::TagSection) + "] leads to [" + name + "]: its jobs never run",
                 "add a locale key whose tag is " + Quoted(name.substr(0, name.size() - suffix.size())) +
                     ", or remove the section");
    }
}

}  // namespace Check
