// The table of check codes.
#include "Codes.h"

#include <stdexcept>

#include "ProgramFacts.h"

namespace Check {

const std::vector<CodeInfo>& AllCodes()
{
    using std::to_string;
    const std::string jobs = to_string(MaxJobs);
    const std::string discs = to_string(MaxDiscs);
    const std::string count = Facts::DiscCountKey;
    static const std::vector<CodeInfo> codes = {
        {"QC101", Severity::Error, "a title fragment holds a capital letter A-Z and never matches"},
        {"QC102", Severity::Error, std::string(Facts::CountKey) + " is above " + jobs + ": the jobs past " + jobs + " never run"},
        {"QC103", Severity::Warning, std::string(Facts::CountKey) + " is missing, 0, negative or not a number: the section runs no job"},
        {"QC104", Severity::Error, "PathN is missing or empty: the job is skipped"},
        {"QC105", Severity::Error, "a command line is over " + to_string(MaxCommandLength) + " characters and is cut"},
        {"QC106", Severity::Warning, "a title fragment is over " + to_string(MaxTitleLength) + " characters and is cut"},
        {"QC107", Severity::Error, "the program a job starts is not there"},
        {"QC108", Severity::Warning, "an unquoted program path holds a blank"},
        {"QC109", Severity::Error, "a value in double quotes loses them, and its program is not found"},
        {"QC110", Severity::Warning, "a TimeN is not a plain number"},
        {"QC111", Severity::Warning, "a TimeN so large that the limit wraps in 32 bits"},
        {"QC112", Severity::Note, "TimeN is 0 or missing: the job's wait has no limit"},
        {"QC113", Severity::Error, "a language tag names a section that does not exist"},
        {"QC114", Severity::Warning, "no [" + JobSectionOf("") + "] section: a language without a tag runs nothing"},
        {"QC115", Severity::Warning, "a language tag over " + to_string(MaxWholeTagLength()) + " characters: the section name is cut at " + to_string(MaxSectionLength)},
        {"QC116", Severity::Warning, "a section or key written twice: only the first is read"},
        {"QC117", Severity::Error, "a UTF-8 byte-order mark hides the first section"},
        {"QC118", Severity::Warning, "a locale key that is not " + to_string(Facts::LocaleKeyLength) + " hex digits never matches"},
        {"QC119", Severity::Note, "an empty title fragment matches any installer window"},
        {"QC120", Severity::Warning, "a value ending in '; text' keeps the comment"},
        {"QC121", Severity::Note, "a program outside the folders given was not looked up"},
        {"QC122", Severity::Warning, "the file is not text"},
        {"QC123", Severity::Note, "a job section that no language uses"},
        {"QC124", Severity::Warning, "a " + std::string(Facts::CountKey) + " that is not a plain number"},
        {"QC125", Severity::Error, "a section Quenmar never reads, named near one it reads"},
        {"QC126", Severity::Error, "a key of a job section that Quenmar never reads"},
        {"QC127", Severity::Error, "a quoted path whose quotes Windows removes runs another program"},
        {"QC128", Severity::Warning, "a program path relative to the current folder"},
        {"QC201", Severity::Error, std::string(Facts::DiscSetFile) + " is missing on disc 1"},
        {"QC202", Severity::Error, "a SetupK holds arguments"},
        {"QC203", Severity::Warning, "a SetupK starts with a backslash"},
        {"QC204", Severity::Error, "a file that disc K needs is missing"},
        {"QC205", Severity::Warning, count + " is 0 or negative: nothing is installed"},
        {"QC206", Severity::Error, count + " is above " + discs + ": only " + discs + " discs are read"},
        {"QC207", Severity::Warning, "fewer or more disc folders given than " + count},
        {"QC208", Severity::Warning, "a SetupK or MessageK that is never read"},
        {"QC209", Severity::Error, "a path longer than Windows' ANSI calls accept"},
        {"QC210", Severity::Error, "disc K's program is found on the disc before it, still in the drive"},
        {"QC211", Severity::Error, std::string(Facts::DiscSetFile) + " has no [" + Facts::DiscSetSection + "] section"},
        {"QC212", Severity::Error, count + " is not a number and reads as 0: nothing is installed"},
        {"QC213", Severity::Warning, "two names that differ only in case stand side by side on a disc"},
        {"QC301", Severity::Warning, "a registry script is missing or empty: nothing is imported"},
        {"QC302", Severity::Error, "a file that is not a registry script as regedit reads it: nothing is imported"},
        {"QC303", Severity::Error, "a key line that regedit does not open: the key and its values are skipped"},
        {"QC304", Severity::Error, "a value line that regedit cannot read: the value is skipped"},
        {"QC305", Severity::Warning, "a backslash not doubled in a string: regedit drops it"},
        {"QC306", Severity::Warning, "a value line before any key line: skipped"},
        {"QC307", Severity::Error, "halvine.reg changes the Locale value that Quenmar reads without waiting for it, so another job section may run"},
        {"QC308", Severity::Warning, "a last line without its line end that costs a value (never, as the Windows tests show)"},
        {"QC309", Severity::Error, "the Path.ini beside Quenmar.exe chooses the other mode than the one checked"},
        {"QC310", Severity::Warning, "the Quenmar.exe named is not in the image"},
        {"QC311", Severity::Warning, "a value under a [-key] line, which deletes the key: the value is skipped"},
    };
    return codes;
}

const CodeInfo* FindCode(const std::string& code)
{
    for (const CodeInfo& info : AllCodes()) {
        if (code == info.code) return &info;
    }
    return nullptr;
}

Finding MakeFinding(const std::string& code, const std::string& file, int line, std::string message, std::string hint)
{
    const CodeInfo* info = FindCode(code);
    if (info == nullptr) throw std::logic_error("no check has the code " + code);
    Finding finding;
    finding.code = code;
    finding.severity = info->severity;
    finding.file = file;
    finding.line = line;
    finding.message = std::move(message);
    finding.hint = std::move(hint);
    return finding;
}

}  // namespace Check
