// Checks of a job list: what each language runs, and every job's command line, title and time.
#include "JobChecks.h"

#include <cstdint>
#include <set>

#include "Codes.h"
#include "IniChecks.h"
#include "Paths.h"
#include "ProgramLookup.h"

namespace Check {

using Sim::Ini::Line;

bool IsLocaleKey(const std::string& key)
{
    if (key.size() != 4) return false;
    for (char c : key) {
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!hex) return false;
    }
    return true;
}

JobSection SectionForLocale(const CheckedFile& file, const std::string& localeKey)
{
    JobSection result;
    result.tag = ReadValue(file, JobListSection, localeKey, TagBuffer);
    result.section = (result.tag + "Path").substr(0, SectionBuffer - 1);
    return result;
}

std::vector<std::string> TaggedLocales(const CheckedFile& file)
{
    std::vector<std::string> locales;
    if (const IniIndex::Section* tags = file.index.Find(JobListSection)) {
        for (const Line* key : tags->keys) {
            if (IsLocaleKey(key->name)) locales.push_back(key->name);
        }
    }
    return locales;
}

namespace {

std::string Job(const std::string& key, int i) { return key + std::to_string(i); }

// The 32-bit wait limit of a job: its time in milliseconds plus a minute, both wrapping as in the
// program. None for no limit.
std::optional<std::uint32_t> LimitMs(std::int32_t seconds)
{
    const std::uint32_t ms = static_cast<std::uint32_t>(seconds) * 1000u;
    if (ms == 0) return std::nullopt;
    return ms + 60000u;
}

std::string Seconds(std::uint32_t ms)
{
    std::string text = std::to_string(ms / 1000);
    if (ms % 1000 != 0) {
        char fraction[8];
        std::snprintf(fraction, sizeof fraction, ".%03u", ms % 1000);
        text += fraction;
    }
    return text + " s";
}

// The digits of a value as written, for a number too large for 32 bits: true when it names
// more than fits.
bool NeedsMoreThan32Bits(const std::string& value, long double& asWritten)
{
    std::size_t at = 0;
    while (at < value.size() && static_cast<unsigned char>(value[at]) <= ' ') ++at;
    bool negative = false;
    if (at < value.size() && (value[at] == '+' || value[at] == '-')) negative = value[at++] == '-';
    long double number = 0;
    for (; at < value.size() && value[at] >= '0' && value[at] <= '9'; ++at) number = number * 10 + (value[at] - '0');
    asWritten = negative ? -number : number;
    return asWritten > 2147483647.0L || asWritten < -2147483648.0L;
}

class JobListChecker {
public:
    JobListChecker(const CheckedFile& file, const HostImage& image) : file_(file), image_(image) {}

    std::vector<Finding> Run()
    {
        findings_ = CheckIniFile(file_);
        CheckTags();
        if (file_.index.Find("Path") == nullptr) {
            Add("QC114", 0, "there is no [Path] section: on a machine whose language has no tag, Quenmar runs no job",
                "add a [Path] section with the jobs for every other language");
        } else {
            if (jobSections_.insert(Sim::Folded("Path")).second) CheckSection(*file_.index.Find("Path"));
        }
        CheckUnusedSections();
        return std::move(findings_);
    }

private:
    void Add(const char* code, int line, std::string message, std::string hint)
    {
        findings_.push_back(MakeFinding(code, file_.name, line, std::move(message), std::move(hint)));
    }

    void CheckTags()
    {
        const IniIndex::Section* tags = file_.index.Find(JobListSection);
        if (tags == nullptr) return;
        for (const Line* key : tags->keys) {
            if (!IsLocaleKey(key->name)) {
                Add("QC118", key->number,
                    "the locale key " + Quoted(key->name) +
                        " is not 4 hex digits: the last four characters of a Locale value never match it",
                    "write the language's identifier as 4 hex digits, as in 0409=ENG");
                continue;
            }
            const JobSection target = SectionForLocale(file_, key->name);
            const std::string whole = ReadWholeValue(file_, JobListSection, key->name);
            if (whole.size() + 4 > SectionBuffer - 1) {
                Add("QC115", key->number,
                    "the tag " + Quoted(whole) + " is over 27 characters: the section name is cut at 31 characters, so "
                    "locale " + key->name + " reads [" + target.section + "]",
                    "use a tag of at most 27 characters");
            }
            const IniIndex::Section* section = file_.index.Find(target.section);
            if (section == nullptr) {
                Add("QC113", key->number,
                    "locale " + key->name + " names the section [" + target.section +
                        "], which does not exist: that language runs no job (there is no fall-back to [Path])",
                    "add the section [" + target.section + "], or correct the tag");
                continue;
            }
            if (jobSections_.insert(Sim::Folded(target.section)).second) CheckSection(*section);
        }
    }

    void CheckUnusedSections()
    {
        for (const IniIndex::Section& section : file_.index.Sections()) {
            const std::string& name = section.header->name;
            const bool looksLikeJobs = name.size() >= 4 && Sim::SameName(name.substr(name.size() - 4), "Path");
            if (!looksLikeJobs || jobSections_.count(Sim::Folded(name)) != 0) continue;
            Add("QC123", section.header->number,
                "no locale key of [OS_Language_Tag] leads to [" + name + "]: its jobs never run",
                "add a locale key whose tag is " + Quoted(name.substr(0, name.size() - 4)) + ", or remove the section");
        }
    }

    void CheckSection(const IniIndex::Section& section)
    {
        const std::string& name = section.header->name;
        const Line* numLine = file_.index.Key(name, "Num");
        const int count = ReadNumber(file_, name, "Num", 0);
        if (numLine == nullptr) {
            Add("QC103", section.header->number, "[" + name + "] has no Num key: Quenmar reads it as 0 and runs no job",
                "add Num= with the number of jobs");
            return;
        }
        const std::string asRead = ReadWholeValue(file_, name, "Num");
        if (count <= 0) {
            Add("QC103", numLine->number,
                "Num=" + numLine->value + " is read as " + std::to_string(count) + ": [" + name + "] runs no job",
                "write the number of jobs, 1 to 20");
            return;
        }
        if (!IsPlainNumber(asRead)) {
            Add("QC124", numLine->number,
                "Num=" + numLine->value + " is not a plain number: Quenmar reads it as " + std::to_string(count),
                "write the number of jobs as digits only");
        }
        if (count > MaxJobs) {
            Add("QC102", numLine->number,
                "Num=" + std::to_string(count) + ": Quenmar runs jobs 1 to 20 only; jobs 21 to " + std::to_string(count) +
                    " never run",
                "split the list, or leave out what need not run: at most 20 jobs");
        }
        const int jobs = count > MaxJobs ? MaxJobs : count;
        for (int i = 1; i <= jobs; ++i) {
            // A job without a command line is skipped before its wait and watch: its title and
            // time say nothing.
            if (!CheckCommand(section, i)) continue;
            CheckTitle(section, i);
            CheckTime(section, i);
        }
    }

    // False when the job has no command line at all.
    bool CheckCommand(const IniIndex::Section& section, int i)
    {
        const std::string& name = section.header->name;
        const std::string key = Job("Path", i);
        const Line* line = file_.index.Key(name, key);
        const std::string command = ReadValue(file_, name, key, CommandBuffer);
        if (line == nullptr || command.empty()) {
            Add("QC104", line != nullptr ? line->number : section.header->number,
                "job " + std::to_string(i) + " of [" + name + "] has " + (line == nullptr ? "no " + key : "an empty " + key) +
                    ": Quenmar cannot start it and skips it",
                "give " + key + " the job's command line, or lower Num");
            return false;
        }
        const std::string whole = ReadWholeValue(file_, name, key);
        if (whole.size() > CommandBuffer - 1) {
            const std::size_t keep = CommandBuffer - 1;
            const std::string before = whole.substr(keep > 20 ? keep - 20 : 0, keep > 20 ? 20 : keep);
            Add("QC105", line->number,
                key + " is " + std::to_string(whole.size()) + " characters long: Quenmar keeps the first 255, up to " +
                    Quoted("..." + before) + ", and drops " + Quoted(whole.substr(keep)),
                "shorten the command line to 255 characters (a shorter folder, or a response file)");
        }
        CheckQuotes(*line, key);
        CheckProgram(*line, key, command);
        return true;
    }

    void CheckQuotes(const Line& line, const std::string& key)
    {
        const std::string& raw = line.value;
        if (raw.size() < 2 || (raw.front() != '"' && raw.front() != '\'') || raw.back() != raw.front()) return;
        const std::string inner = raw.substr(1, raw.size() - 2);
        if (inner.find(raw.front()) != std::string::npos) return;
        if (inner.find_first_of(" \t") == std::string::npos) return;
        Add("QC109", line.number,
            key + " is only a quoted path: Windows removes that pair of quotes when it reads the value, so the path " +
                Quoted(inner) + " is split at its blank",
            "write the quotes doubled: " + key + "=\"" + raw + "\"");
    }

    void CheckProgram(const Line& line, const std::string& key, const std::string& command)
    {
        const ProgramOnHost program = LookUpProgram(command, image_);
        std::size_t start = command.find_first_not_of(" \t");
        const bool quoted = start != std::string::npos && command[start] == '"';
        if (!quoted && start != std::string::npos) {
            // A blank inside the first word's path: the part before it is tried as a program first.
            const std::size_t blank = command.find_first_of(" \t", start);
            if (blank != std::string::npos) {
                const std::size_t next = command.find_first_not_of(" \t", blank);
                const std::size_t nextEnd = next == std::string::npos ? next : command.find_first_of(" \t", next);
                const std::string nextWord = next == std::string::npos ? "" : command.substr(next, nextEnd - next);
                if (nextWord.find('\\') != std::string::npos && !program.tried.empty()) {
                    std::string runs = program.found ? "it runs " + program.program : "it finds no program";
                    std::string first = program.tried.front().first;
                    if (program.tried.size() > 1 && program.tried[1].first == first + ".exe") {
                        first += " and " + program.tried[1].first;
                    }
                    Add("QC108", line.number,
                        key + " starts with an unquoted path that holds a blank: Windows looks for " + first +
                            " first, and runs it wherever it exists; here " + runs,
                        "quote the program's path: \"C:\\...\\setup.exe\" -arguments");
                }
            }
        }
        if (program.found) return;
        if (!program.checked) {
            Add("QC121", line.number,
                key + " starts a program outside " + std::string(image_.WholeImage() ? "the image's drive C:" : "the sysprep folder") +
                    ", which was not looked up: Windows looks for " + program.program + " first",
                image_.WholeImage() ? "make sure the program is there on the machine"
                                    : "check the whole image with --image ROOT");
            return;
        }
        Add("QC107", line.number,
            "the program of " + key + " is not there: Windows looks for " + program.program +
                (program.tried.size() > 1 ? " (and " + std::to_string(program.tried.size() - 1) + " more names)" : "") +
                ", finds none, and Quenmar skips the job",
            "put the program into the image, or correct the path");
    }

    void CheckTitle(const IniIndex::Section& section, int i)
    {
        const std::string& name = section.header->name;
        const std::string key = Job("Title", i);
        const Line* line = file_.index.Key(name, key);
        const std::string title = ReadValue(file_, name, key, TitleBuffer);
        const int at = line != nullptr ? line->number : section.header->number;
        if (title.empty()) {
            Add("QC119", at,
                "job " + std::to_string(i) + " has " + (line == nullptr ? "no " + key : "an empty " + key) +
                    ": the first installer window of any program matches, and Quenmar waits for that program",
                "give the fragment of the installer's title, in lower case");
            return;
        }
        const std::string whole = ReadWholeValue(file_, name, key);
        if (whole.size() > TitleBuffer - 1) {
            Add("QC106", at, key + " is " + std::to_string(whole.size()) + " characters long: it is cut to " + Quoted(title),
                "use a fragment of at most 31 characters");
        }
        bool capital = false;
        std::string lower = title;
        for (char& c : lower) {
            if (c >= 'A' && c <= 'Z') {
                capital = true;
                c = static_cast<char>(c - 'A' + 'a');
            }
        }
        if (capital) {
            Add("QC101", at,
                key + "=" + title + " holds capital letters: window titles are lower-cased before the search, so it never "
                    "matches, and the watch waits its full 120 s after job " + std::to_string(i),
                "write the fragment in lower case: " + key + "=" + lower);
        }
    }

    void CheckTime(const IniIndex::Section& section, int i)
    {
        const std::string& name = section.header->name;
        const std::string key = Job("Time", i);
        const Line* line = file_.index.Key(name, key);
        const std::int32_t seconds = ReadNumber(file_, name, key, 0);
        const int at = line != nullptr ? line->number : section.header->number;
        const std::string asRead = ReadWholeValue(file_, name, key);
        if (line != nullptr && !asRead.empty() && !IsPlainNumber(asRead)) {
            Add("QC110", at,
                key + "=" + line->value + " is not a plain number: Quenmar reads it as " + std::to_string(seconds) +
                    (seconds == 0 ? ", which means no limit" : " s"),
                "write the time in seconds, digits only: " + key + "=300");
        }
        long double asWritten = 0;
        const std::optional<std::uint32_t> limit = LimitMs(seconds);
        const bool wide = NeedsMoreThan32Bits(asRead, asWritten);
        const long double intended = static_cast<long double>(seconds) * 1000 + 60000;
        if (seconds != 0 || wide) {
            if (wide || seconds < 0 || !limit || static_cast<long double>(*limit) != intended) {
                Add("QC111", at,
                    key + "=" + (line != nullptr ? line->value : std::string()) +
                        " does not fit the 32-bit limit: the wait of job " + std::to_string(i) + " is " +
                        (limit ? "at most " + Seconds(*limit) : std::string("without limit")),
                    "write a time of at most 4294906 seconds (49 days), or 0 for no limit");
                return;
            }
        }
        if (!limit) {
            Add("QC112", at,
                "job " + std::to_string(i) + " has " + (line == nullptr ? "no " + key : key + "=" + line->value) +
                    ": its wait has no limit, so a job that never ends stops the whole run",
                "give the job's run time in seconds; Quenmar waits that plus a minute");
        }
    }

    const CheckedFile& file_;
    const HostImage& image_;
    std::vector<Finding> findings_;
    std::set<std::string> jobSections_;  // folded names of the sections checked as job lists
};

}  // namespace

std::vector<Finding> CheckJobList(const CheckedFile& file, const HostImage& image)
{
    return JobListChecker(file, image).Run();
}

}  // namespace Check
