// Names near those the program reads.
#include "NearNames.h"

#include <unordered_set>

#include <algorithm>
#include <array>

#include "FindingSink.h"
#include "Paths.h"

namespace Check {

namespace {

std::string Squeezed(const std::string& name)
{
    std::string squeezed;
    for (char c : Sim::Folded(name)) {
        if (c != ' ' && c != '\t' && c != '_') squeezed += c;
    }
    if (!squeezed.empty() && squeezed.back() == 's') squeezed.pop_back();
    return squeezed;
}

// Edits from a to b: insertions, deletions, changes, and swaps of two neighbours. For names of at
// most MaxName characters (the callers pass no longer ones: their lengths differ too much).
constexpr std::size_t MaxName = 63;

std::size_t Edits(const std::string& a, const std::string& b)
{
    if (a.size() > MaxName || b.size() > MaxName) return MaxName;
    // Three rows of the table are enough for the swap: the row before the last, the last, this one.
    std::array<std::array<std::size_t, MaxName + 1>, 3> rows{};
    for (std::size_t j = 0; j <= b.size(); ++j) rows[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::array<std::size_t, MaxName + 1>& row = rows[i % 3];
        const std::array<std::size_t, MaxName + 1>& last = rows[(i - 1) % 3];
        const std::array<std::size_t, MaxName + 1>& before = rows[(i + 1) % 3];  // i - 2
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
            row[j] = std::min({last[j] + 1, row[j - 1] + 1, last[j - 1] + change});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) row[j] = std::min(row[j], before[j - 2] + 1);
        }
    }
    return rows[a.size() % 3][b.size()];
}

// A name as IsNearName compares it: folded, and folded and squeezed. Made once for a name that is
// compared with many others (every section of a file with every section read).
struct NearForm {
    explicit NearForm(const std::string& name) : folded(Sim::Folded(name)), squeezed(Squeezed(folded)) {}
    std::string folded;
    std::string squeezed;
};

bool IsNear(const NearForm& a, const NearForm& b)
{
    if (a.folded == b.folded || b.folded.empty()) return false;
    if (a.squeezed == b.squeezed) return true;
    // Names far apart in length are never near: no table of edits for them.
    const std::size_t most = b.folded.size() >= 8 ? 2 : 1;
    const std::size_t apart = a.folded.size() > b.folded.size() ? a.folded.size() - b.folded.size()
                                                                : b.folded.size() - a.folded.size();
    return apart <= most && Edits(a.folded, b.folded) <= most;
}

}  // namespace

bool IsNearName(const std::string& written, const std::string& read) { return IsNear(NearForm(written), NearForm(read)); }

std::vector<const IniIndex::Section*> CheckNearSections(const CheckedFile& file, const std::vector<ReadSection>& read,
                                                        std::vector<Finding>& findings)
{
    FindingSink sink(findings, file.name);
    std::vector<const IniIndex::Section*> near;
    std::unordered_set<std::string> readNames;
    std::vector<NearForm> readForms;
    for (const ReadSection& r : read) {
        readNames.insert(Sim::Folded(r.name));
        readForms.emplace_back(r.name);
    }
    for (const IniIndex::Section& section : file.index.Sections()) {
        const std::string name(section.Header().name);
        const NearForm form(name);
        if (readNames.count(form.folded) != 0) continue;
        for (std::size_t i = 0; i < read.size(); ++i) {
            const ReadSection& r = read[i];
            if (!IsNear(form, readForms[i])) continue;
            const IniIndex::Section* there = file.index.Find(r.name);
            sink.Add(
                Code::QC125, section.Header().number,
                "Quenmar never reads [" + name + "]; it reads [" + r.name + "], " +
                    (there != nullptr ? "which is at line " + std::to_string(there->Header().number) +
                                            ": nothing of this section counts"
                                      : "which this file lacks, so " + r.whenMissing),
                there != nullptr ? "merge it into [" + r.name + "]" : "name the section [" + r.name + "]");
            near.push_back(&section);
            break;
        }
    }
    return near;
}

}  // namespace Check
