// Checks of Num, the count of jobs that a job section holds, and of the names of its jobs' keys.
#include "JobKeyChecks.h"

#include <optional>
#include <unordered_map>

#include "ByteWords.h"
#include "FindingSink.h"
#include "NearNames.h"
#include "Paths.h"
#include "ProgramFacts.h"

namespace Check {

int CheckJobCount(const CheckedFile& file, const IniIndex::Section& section, std::vector<Finding>& findings)
{
    FindingSink sink(findings, file.name);
    const std::string name(section.Header().name);
    const std::string key = Facts::CountKey;
    const std::optional<Sim::Ini::Line> numLine = file.index.Key(name, key);
    const int count = ReadNumber(file, name, key, 0);
    const std::string most = std::to_string(MaxJobs);
    if (!numLine) {
        sink.Add(Code::QC103, section.Header().number,
            "[" + name + "] has no " + key + " key: Quenmar reads it as 0 and runs no job",
            "add " + key + "= with the number of jobs");
        return 0;
    }
    const std::string asRead = ReadWholeValue(file, name, key);
    if (count <= 0) {
        sink.Add(Code::QC103, numLine->number,
            key + "=" + std::string(numLine->value) + " is read as " + std::to_string(count) + ": [" + name + "] runs no job",
            "write the number of jobs, 1 to " + most);
        return 0;
    }
    if (!IsPlainNumber(BeforeComment(asRead))) {
        sink.Add(Code::QC124, numLine->number,
            key + "=" + std::string(numLine->value) + " is not a plain number: Quenmar reads it as " + std::to_string(count),
            "write the number of jobs as digits only");
    }
    if (count > MaxJobs) {
        sink.Add(Code::QC102, numLine->number,
            key + "=" + std::to_string(count) + ": Quenmar runs jobs 1 to " + most + " only; jobs " +
                std::to_string(MaxJobs + 1) + " to " + std::to_string(count) + " never run",
            "split the list, or leave out what need not run: at most " + most + " jobs");
    }
    return Facts::JobsRun(count);
}

namespace {

using Sim::Bytes::SameBytes;

// What a job goes without when its key is not read.
std::string WithoutIt(const char* base, int job)
{
    const std::string n = std::to_string(job);
    if (base == Facts::CommandKey) return "job " + n + " has no command line and is skipped";
    if (base == Facts::TitleKey) return "job " + n + "'s title fragment is empty, so the first installer window of any program matches";
    return "job " + n + "'s wait has no limit";
}

struct JobKeyName {
    const char* base = nullptr;  // Facts::CommandKey, TitleKey or TimeKey
    long long number = 0;
    bool exact = false;  // written as the program writes it: the base and the number, nothing between
};

// A key written as a job's key, or near one: letters, then perhaps blanks or underscores, then
// digits ("Path01", "Time 3", "Titel1"); none for any other name.
// The job key a prefix is near, by prefix: a section of many keys has few prefixes ("Key" of Key1
// to Key500000), each compared once.
// The last prefix asked about is kept apart: the keys of a large section mostly share theirs.
struct NearKeys {
    std::unordered_map<std::string, const char*> byPrefix;
    std::string lastPrefix;  // folded
    const char* lastNear = nullptr;
    bool haveLast = false;
    // The last prefix as written, and what it gave: the job key it is, or is near, and whether it
    // is that key itself. Asked first, a comparison of a few bytes, for each of millions of keys.
    std::string lastWritten;
    const char* lastBase = nullptr;
    bool lastIsBase = false;
    bool haveWritten = false;
};

const char* NearJobKey(std::string_view written, NearKeys& known)
{
    if (known.haveLast && Sim::SameName(known.lastPrefix, written)) return known.lastNear;
    const std::string prefix = Sim::Folded(std::string(written));
    const auto found = known.byPrefix.find(prefix);
    const char* near = nullptr;
    if (found != known.byPrefix.end()) {
        near = found->second;
    } else {
        for (const char* base : {Facts::CommandKey, Facts::TitleKey, Facts::TimeKey}) {
            if (near == nullptr && IsNearName(prefix, base)) near = base;
        }
        known.byPrefix.emplace(prefix, near);
    }
    known.lastPrefix = prefix;
    known.lastNear = near;
    known.haveLast = true;
    return near;
}

// An ASCII letter, as isalpha reads it in the C locale, which the tool keeps.
bool IsLetter(char c)
{
    const unsigned char lower = static_cast<unsigned char>(c) | 0x20;
    return lower >= 'a' && lower <= 'z';
}

// The rest of AsJobKey, for a name whose prefix (its first `letters` bytes) is not the last one
// found to be none.
bool AsJobKeyFrom(std::string_view name, std::size_t letters, NearKeys& known, JobKeyName& key)
{
    const std::string_view prefix = name.substr(0, letters);
    const bool asLast = known.haveWritten && SameBytes(prefix, known.lastWritten);
    std::size_t digits = letters;
    while (digits < name.size() && (name[digits] == ' ' || name[digits] == '\t' || name[digits] == '_')) ++digits;
    const std::size_t separators = digits - letters;
    if (letters == 0 || digits == name.size() || name.size() - digits > 9) return false;
    long long number = 0;
    for (std::size_t at = digits; at < name.size(); ++at) {
        if (name[at] < '0' || name[at] > '9') return false;
        number = number * 10 + (name[at] - '0');  // nine digits at most
    }
    if (!asLast) {
        // Their lengths known here, so that the names of a section of millions of keys are not
        // measured for each.
        static constexpr std::string_view Bases[] = {Facts::CommandKey, Facts::TitleKey, Facts::TimeKey};
        known.lastBase = nullptr;
        known.lastIsBase = false;
        for (std::string_view base : Bases) {
            if (Sim::SameName(prefix, base)) {
                known.lastBase = base.data();
                known.lastIsBase = true;
            }
        }
        if (known.lastBase == nullptr) known.lastBase = NearJobKey(prefix, known);
        known.lastWritten.assign(prefix.data(), prefix.size());
        known.haveWritten = true;
    }
    if (known.lastBase == nullptr) return false;
    key.base = known.lastBase;
    key.exact = known.lastIsBase && separators == 0 && name[digits] != '0';
    key.number = number;
    return true;
}

// Whether the name is written as a job's key, or near one, and which (`key`). Asked for each of
// millions of keys, most of them none for the prefix they share with the key before: that is
// known here, in a few instructions, and the rest is asked of AsJobKeyFrom.
inline bool AsJobKey(std::string_view name, NearKeys& known, JobKeyName& key)
{
    std::size_t letters = 0;
    while (letters < name.size() && IsLetter(name[letters])) ++letters;
    if (known.haveWritten && known.lastBase == nullptr && SameBytes(name.substr(0, letters), known.lastWritten)) {
        return false;
    }
    return AsJobKeyFrom(name, letters, known, key);
}

// The highest job number that a job key of the section carries (0 when only job 0 has keys).
long long HighestJob(const IniIndex::Section& section, NearKeys& known)
{
    long long highest = 0;
    for (const IniIndex::KeyLine& line : section.KeyNames()) {
        JobKeyName key;
        if (AsJobKey(line.name, known, key) && key.number > highest) highest = key.number;
    }
    return highest;
}

}  // namespace

std::set<std::string> CheckJobKeyNames(const CheckedFile& file, const IniIndex::Section& section, int count,
                                       std::vector<Finding>& findings)
{
    std::set<std::string> standIns;
    const std::string name(section.Header().name);
    const int jobs = Facts::JobsRun(count);
    NearKeys known;
    // Found once: a section may hold any number of keys of job 0 (Path0, path_0, Path 00...).
    std::optional<long long> highest;
    FindingSink sink(findings, file.name);
    for (const IniIndex::KeyLine& line : section.KeyNames()) {
        JobKeyName key;
        if (!AsJobKey(line.name, known, key)) continue;
        const std::string canonical = Numbered(key.base, key.number);
        if (key.number == 0) {
            // Jobs numbered from 0: every key of job 0 is passed over, and the list is one short.
            if (!highest) highest = HighestJob(section, known);
            const long long last = *highest;
            const std::string which = last == 0 ? "job 0 as job 1 (" + std::string(line.name) + " becomes " + Numbered(key.base, 1) +
                                                      ", with the job's "
                                                : "jobs 0 to " + std::to_string(last) + " as 1 to " +
                                                      std::to_string(last + 1) + " (" + std::string(line.name) + " becomes " +
                                                      Numbered(key.base, 1) + ", and so on, with each job's ";
            const std::string renumbered = "renumber " + which + Facts::TitleKey + "N and " + Facts::TimeKey +
                                           "N), and write " + Facts::CountKey + "=" + std::to_string(last + 1);
            sink.Add(Code::QC126, line.number,
                     std::string(line.name) + " is never read: job numbers start at 1, so Quenmar never reads job 0", renumbered);
            continue;
        }
        if (key.exact) {
            // Jobs past the table's size are QC102's.
            if (key.number >= 1 && key.number <= jobs) continue;
            if (key.number > MaxJobs && count > MaxJobs) continue;
            sink.Add(
                Code::QC126, line.number,
                std::string(line.name) + " is never read: [" + name + "] has " +
                    (!file.index.Key(name, Facts::CountKey)
                         ? "no " + std::string(Facts::CountKey)
                         : std::string(Facts::CountKey) + "=" + std::to_string(count)) +
                    ", so job " + std::to_string(key.number) + " never runs",
                "raise " + std::string(Facts::CountKey) + " to " + std::to_string(key.number) + ", or remove the key");
            continue;
        }
        const std::optional<Sim::Ini::Line> read = file.index.Key(name, canonical);
        std::string follows;
        if (read) {
            follows = ", which is at line " + std::to_string(read->number);
        } else if (key.number >= 1 && key.number <= jobs) {
            follows = ": without it " + WithoutIt(key.base, static_cast<int>(key.number));
            standIns.insert(Sim::Folded(canonical));
        } else {
            follows = ", and job " + std::to_string(key.number) + " never runs";
        }
        sink.Add(Code::QC126, line.number, std::string(line.name) + " is never read: Quenmar reads " + canonical + follows,
                 "write the key as " + canonical);
    }
    return standIns;
}

}  // namespace Check
