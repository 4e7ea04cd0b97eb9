// The table of check codes: one row per code, its title built from the program's facts.
#include "Codes.h"

#include "ProgramFacts.h"

namespace Check {

namespace {

using std::to_string;

// The four short helpers return std::string although some facts are plain C strings, because the
// titles below join them with +. Two C strings side by side do not add, but Count() + " is above "
// does.
std::string Jobs() { return to_string(MaxJobs); }
std::string Discs() { return to_string(MaxDiscs); }
std::string Count() { return Facts::CountKey; }
std::string DiscCount() { return Facts::DiscCountKey; }
// "PathN", "SetupK": a key of every job or every disc.
std::string EveryJob(const char* key) { return std::string(key) + "N"; }
// The letter stands for the number the key carries in the file: N for a job, K for a disc. A title
// built with it speaks of the whole family of keys rather than of one line.
std::string EveryDisc(const char* key) { return std::string(key) + "K"; }
// The name of the first registry script ("halvine.reg"), from the command that starts it.
std::string FirstScriptName()
{
    // The copy into a std::string is there for rfind and substr, which a C string lacks.
    const std::string command = Facts::FirstRegistryCommand;
    // Cuts after the last backslash, so "regedit /s c:\sysprep\halvine.reg" gives "halvine.reg".
    // With no backslash, rfind gives npos, npos + 1 wraps to 0, and the whole text is kept.
    return command.substr(command.rfind('\\') + 1);
}
// The titles of QC309 and QC310 name the program by its file name alone, taken from the full path
// in the facts, so they follow if that path changes.
std::string ExeName()
{
    const std::string path = QuenmarExeFile;
    // The same cut as in FirstScriptName: what follows the last backslash, or the whole path if it
    // has none.
    return path.substr(path.rfind('\\') + 1);
}

// The table is a compile-time constant, so the asserts below can read it and it needs no start-up
// code. Each title is a lambda without captures, which turns into the plain function pointer
// CodeRow holds, and its text is built at each call. The lambdas that return a single literal wrap
// it in std::string: their return type would otherwise be const char*, and the pointer would not
// convert. A new code needs its place in the enum and a row at the same place here; if it becomes
// the last one, LastCode moves too.
constexpr CodeRow Rows[] = {
    {Code::QC101, "QC101", Severity::Error, [] { return std::string("a title fragment holds a capital letter A-Z and never matches"); }, false},
    {Code::QC102, "QC102", Severity::Error, [] { return Count() + " is above " + Jobs() + ": the jobs past " + Jobs() + " never run"; }, false},
    {Code::QC103, "QC103", Severity::Warning, [] { return Count() + " is missing, 0, negative or not a number: the section runs no job"; }, false},
    {Code::QC104, "QC104", Severity::Error, [] { return EveryJob(Facts::CommandKey) + " is missing or empty: the job is skipped"; }, false},
    {Code::QC105, "QC105", Severity::Error, [] { return "a command line is over " + to_string(MaxCommandLength) + " characters and is cut"; }, false},
    {Code::QC106, "QC106", Severity::Warning, [] { return "a title fragment is over " + to_string(MaxTitleLength) + " characters and is cut"; }, false},
    {Code::QC107, "QC107", Severity::Error, [] { return std::string("the program a job starts is not there"); }, false},
    {Code::QC108, "QC108", Severity::Warning, [] { return std::string("an unquoted program path holds a blank"); }, false},
    {Code::QC109, "QC109", Severity::Error, [] { return std::string("a value in double quotes loses them, and its program is not found"); }, false},
    {Code::QC110, "QC110", Severity::Warning, [] { return "a " + EveryJob(Facts::TimeKey) + " is not a plain number"; }, false},
    {Code::QC111, "QC111", Severity::Warning, [] { return "a " + EveryJob(Facts::TimeKey) + " so large that the limit wraps in 32 bits"; }, false},
    {Code::QC112, "QC112", Severity::Note, [] { return EveryJob(Facts::TimeKey) + " is 0 or missing: the job's wait has no limit"; }, false},
    {Code::QC113, "QC113", Severity::Error, [] { return std::string("a language tag names a section that does not exist"); }, false},
    {Code::QC114, "QC114", Severity::Warning, [] { return "no [" + JobSectionOf("") + "] section: a language without a tag runs nothing"; }, false},
    {Code::QC115, "QC115", Severity::Warning, [] { return "a language tag over " + to_string(MaxWholeTagLength()) + " characters: the section name is cut at " + to_string(MaxSectionLength); }, false},
    {Code::QC116, "QC116", Severity::Warning, [] { return std::string("a section or key written twice: only the first is read"); }, false},
    {Code::QC117, "QC117", Severity::Error, [] { return std::string("a UTF-8 byte-order mark hides the first section"); }, false},
    {Code::QC118, "QC118", Severity::Warning, [] { return "a locale key that is not " + to_string(Facts::LocaleKeyLength) + " hex digits never matches"; }, false},
    {Code::QC119, "QC119", Severity::Note, [] { return std::string("an empty title fragment matches any installer window"); }, false},
    {Code::QC120, "QC120", Severity::Warning, [] { return std::string("a value ending in '; text' keeps the comment"); }, false},
    {Code::QC121, "QC121", Severity::Note, [] { return std::string("a program outside the folders given was not looked up"); }, false},
    {Code::QC122, "QC122", Severity::Warning, [] { return std::string("the file is not text"); }, false},
    {Code::QC123, "QC123", Severity::Note, [] { return std::string("a job section that no language uses"); }, false},
    {Code::QC124, "QC124", Severity::Warning, [] { return "a " + Count() + " that is not a plain number"; }, false},
    {Code::QC125, "QC125", Severity::Error, [] { return std::string("a section Quenmar never reads, named near one it reads"); }, false},
    {Code::QC126, "QC126", Severity::Error, [] { return std::string("a key of a job section that Quenmar never reads"); }, false},
    {Code::QC127, "QC127", Severity::Error, [] { return std::string("a quoted path whose quotes Windows removes runs another program"); }, false},
    {Code::QC128, "QC128", Severity::Warning, [] { return std::string("a program path relative to the current folder"); }, false},
    {Code::QC201, "QC201", Severity::Error, [] { return std::string(Facts::DiscSetFile) + " is missing on disc 1"; }, false},
    {Code::QC202, "QC202", Severity::Error, [] { return "a " + EveryDisc(Facts::SetupKey) + " holds arguments"; }, false},
    {Code::QC203, "QC203", Severity::Warning, [] { return "a " + EveryDisc(Facts::SetupKey) + " starts with a backslash"; }, false},
    {Code::QC204, "QC204", Severity::Error, [] { return std::string("a file that disc K needs is missing"); }, false},
    {Code::QC205, "QC205", Severity::Warning, [] { return DiscCount() + " is 0 or negative: nothing is installed"; }, false},
    {Code::QC206, "QC206", Severity::Error, [] { return DiscCount() + " is above " + Discs() + ": only " + Discs() + " discs are read"; }, false},
    {Code::QC207, "QC207", Severity::Warning, [] { return "fewer or more disc folders given than " + DiscCount(); }, false},
    {Code::QC208, "QC208", Severity::Warning, [] { return "a " + EveryDisc(Facts::SetupKey) + " or " + EveryDisc(Facts::MessageKey) + " that is never read"; }, false},
    {Code::QC209, "QC209", Severity::Error, [] { return std::string("a path longer than Windows' ANSI calls accept"); }, false},
    {Code::QC210, "QC210", Severity::Error, [] { return std::string("disc K runs the default chain, and the disc still in the drive carries it too"); }, false},
    {Code::QC211, "QC211", Severity::Error, [] { return std::string(Facts::DiscSetFile) + " has no [" + Facts::DiscSetSection + "] section"; }, false},
    {Code::QC212, "QC212", Severity::Error, [] { return DiscCount() + " is not a number and reads as 0: nothing is installed"; }, false},
    {Code::QC213, "QC213", Severity::Warning, [] { return std::string("two names that differ only in case stand side by side on a disc"); }, false},
    {Code::QC301, "QC301", Severity::Warning, [] { return std::string("a registry script is missing: nothing is imported"); }, false},
    {Code::QC302, "QC302", Severity::Error, [] { return std::string("a file that is not a registry script as regedit reads it: nothing is imported"); }, false},
    {Code::QC303, "QC303", Severity::Error, [] { return std::string("a key line that regedit does not open: the key and its values are skipped"); }, false},
    {Code::QC304, "QC304", Severity::Error, [] { return std::string("a value line that regedit cannot read: the value is skipped"); }, false},
    {Code::QC305, "QC305", Severity::Warning, [] { return std::string("a backslash not doubled in a string: regedit drops it"); }, false},
    {Code::QC306, "QC306", Severity::Warning, [] { return std::string("a value line before any key line: skipped"); }, false},
    {Code::QC307, "QC307", Severity::Error, [] { return FirstScriptName() + " changes the " + Facts::LocaleValueName + " value that Quenmar reads without waiting for it"; }, false},
    // regedit imports a last line without its line end like any other, as the Windows tests show;
    // the code is kept so that a disable comment naming it stays valid.
    {Code::QC308, "QC308", Severity::Warning, [] { return std::string("a last line without its line end that costs a value (never, as the Windows tests show)"); }, true},
    {Code::QC309, "QC309", Severity::Error, [] { return "no " + std::string(Facts::ModeFile) + " beside the " + ExeName() + " named: it runs the disc recovery mode"; }, false},
    {Code::QC310, "QC310", Severity::Warning, [] { return "the " + ExeName() + " named is not in the image"; }, false},
};

// Counted from the array itself, so adding a row needs no number changed here.
constexpr std::size_t RowCount = sizeof Rows / sizeof Rows[0];

// Each row stands at its code's place, and the last code has one: RowOf needs no search, and a
// code added without a row, or out of order, does not build.
constexpr bool InOrder()
{
    // Code has no explicit values, so its members count up from 0 without gaps: QC101 is 0, QC128
    // is 27, QC201 is 28 and QC310 is 50. The digits in a name play no part in its index.
    for (std::size_t i = 0; i < RowCount; ++i) {
        // If the rows of QC104 and QC105 changed places, Rows[3] would hold QC105, whose value is
        // 4, and the check would fail at i = 3.
        if (static_cast<std::size_t>(Rows[i].code) != i) return false;
    }
    return true;
}
// A row out of place would give a finding the name and severity of another code, since RowOf goes
// by position alone.
static_assert(InOrder(), "the rows of Codes.cpp are in the order of Code");
// InOrder looks at the rows that exist, so a table that stops short would still pass it. This
// compares the count with the enum: LastCode is 50, so there must be 51 rows.
static_assert(RowCount == static_cast<std::size_t>(LastCode) + 1, "every Code has its row in Codes.cpp");

}  // namespace

// The two pointers go into a static table, so the result can be copied and kept for as long as the
// program runs. The second points one past the last row, as a range-based for loop expects.
CodeTable AllCodes() { return {Rows, Rows + RowCount}; }

// Indexes without a bounds check. The two asserts above make that right for every named Code; a
// number cast to Code from elsewhere must be within the enum first. The reference stays valid, as
// the table is static.
const CodeRow& RowOf(Code code) { return Rows[static_cast<std::size_t>(code)]; }

// For codes that arrive as text, where there is no Code to index by. Reserved rows are found like
// the others, so QC308 counts as a known name.
const CodeRow* FindCode(const std::string& name)
{
    for (const CodeRow& row : Rows) {
        // Compares the characters, not the pointers, and minds the case: "qc101" matches no row.
        if (name == row.name) return &row;
    }
    return nullptr;
}

}  // namespace Check
