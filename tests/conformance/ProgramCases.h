// Which program CreateProcessA (no application name) starts for a command line: one table of
// cases over one layout of files, run on the simulated machine by the unit tests and on real
// Windows calls by the probe.
//
// Paths are written with placeholders, which both runners expand the same way:
//   %R  C:\conformance\run          files of the rows that name full paths
//   %A  C:\conformance\app          the folder of the program that calls CreateProcessA
//   %C  C:\conformance\cur          its current folder
//   %P  C:\conformance\pathdir      the one folder of its PATH
//   %S  C:\Windows\System32, %T C:\Windows\System (the 16-bit system folder), %W C:\Windows
//   %L<n>  a program at a full path of n characters, below C:\conformance\long
// A row's `wine` is null when Wine gives the row's result too; otherwise it names Wine's result
// and the source of the Windows result, and the probe does not judge the row.
#pragma once

#include <string>

#include "TableRow.h"

namespace Conformance {

enum class EntryKind { Program, Text, Folder };

struct LayoutEntry {
    const char* path;
    EntryKind kind;
};

// Names in the system folders start with "qc", so that they meet nothing of the system's own.
constexpr LayoutEntry ProgramLayout[] = {
    {"%R\\my.exe", EntryKind::Program},
    {"%R\\my setup\\run.exe", EntryKind::Program},
    {"%R\\tools\\setup.exe", EntryKind::Program},
    {"%R\\tools\\plain", EntryKind::Program},
    {"%R\\tools\\readme.txt", EntryKind::Text},
    {"%R\\apps\\big.exe", EntryKind::Folder},
    {"%R\\apps\\big tool.exe", EntryKind::Program},
    {"%A\\qcorder1.exe", EntryKind::Program},
    {"%C\\qcorder1.exe", EntryKind::Program},
    {"%C\\qcorder2.exe", EntryKind::Program},
    {"%S\\qcorder2.exe", EntryKind::Program},
    {"%S\\qcorder3.exe", EntryKind::Program},
    {"%T\\qcorder3.exe", EntryKind::Program},
    {"%T\\qcorder4.exe", EntryKind::Program},
    {"%W\\qcorder4.exe", EntryKind::Program},
    {"%W\\qcorder5.exe", EntryKind::Program},
    {"%P\\qcorder5.exe", EntryKind::Program},
    {"%P\\qcpath.exe", EntryKind::Program},
    {"%C\\qccur.exe", EntryKind::Program},
    {"%C\\sub\\qcrel.exe", EntryKind::Program},
    {"%C\\qcbare", EntryKind::Program},
    {"%A\\qcshadow.exe", EntryKind::Folder},
    {"%C\\qcshadow.exe", EntryKind::Program},
    {"%L259", EntryKind::Program},
    {"%L260", EntryKind::Program},
    {"%L300", EntryKind::Program},
};

struct ProgramCase : TableRow {
    const char* commandLine;
    const char* outcome;  // "started <file>" or "error <code>"
    const char* wine;
};

constexpr char NoExtensionForABareName[] =
    "Wine starts %C\\qcbare: when no NAME.exe is found it tries the name as it is, for Unix programs; "
    "source: Microsoft's documentation of CreateProcessA, lpCommandLine (a file name without an "
    "extension gets .exe appended)";

constexpr char PastMaxPath[] =
    "Wine starts the program: it takes names of any length; source: Microsoft's documentation of "
    "CreateProcessA, lpCommandLine (with no application name, the module name is limited to MAX_PATH "
    "characters, its terminator included). The code 206 (ERROR_FILENAME_EXCED_RANGE) is the one the "
    "ANSI file functions give past MAX_PATH, not confirmed for CreateProcessA itself";

constexpr ProgramCase ProgramCases[] = {
    {"QuotedNameWithBlanks", "\"%R\\my setup\\run.exe\" -x", "started %R\\my setup\\run.exe", nullptr},
    {"UnquotedShortestPrefixFirst", "%R\\my setup\\run.exe -x", "started %R\\my.exe", nullptr},
    {"PrefixThatIsAFolderIsPassedOver", "%R\\apps\\big tool.exe /s", "started %R\\apps\\big tool.exe", nullptr},
    {"UnbalancedQuoteIsPartOfTheName", "\"%R\\my setup\\run.exe", "error 2", nullptr},
    {"ExeAppended", "%R\\tools\\setup /q", "started %R\\tools\\setup.exe", nullptr},
    // 5
    {"ExeAppendedInQuotes", "\"%R\\tools\\setup\" /q", "started %R\\tools\\setup.exe", nullptr},
    {"TabSeparates", "%R\\tools\\setup.exe\t/q", "started %R\\tools\\setup.exe", nullptr},
    {"LeadingBlanksArePartOfTheName", "  %R\\tools\\setup.exe", "error 2", nullptr},
    {"CaseDoesNotMatter", "C:\\CONFORMANCE\\RUN\\TOOLS\\SETUP.EXE", "started %R\\tools\\setup.exe", nullptr},
    {"ApplicationFolderFirst", "qcorder1 /q", "started %A\\qcorder1.exe", nullptr},
    // 10
    {"ThenTheCurrentFolder", "qcorder2 /q", "started %C\\qcorder2.exe", nullptr},
    {"ThenSystem32", "qcorder3", "started %S\\qcorder3.exe", nullptr},
    {"ThenTheSixteenBitSystemFolder", "qcorder4", "started %T\\qcorder4.exe", nullptr},
    {"ThenTheWindowsFolder", "qcorder5", "started %W\\qcorder5.exe", nullptr},
    {"ThenPath", "qcpath -x", "started %P\\qcpath.exe", nullptr},
    // 15
    {"OnlyInTheCurrentFolder", "qccur.exe", "started %C\\qccur.exe", nullptr},
    {"RelativePathIsSearchedLikeABareName", "sub\\qcrel.exe", "started %C\\sub\\qcrel.exe", nullptr},
    {"FolderNamedLikeTheProgramEndsTheSearch", "qcshadow", "error 2", nullptr},
    {"FullPathWithoutExtension", "%R\\tools\\plain", "started %R\\tools\\plain", nullptr},
    {"TrailingDotMeansNoExtension", "%R\\tools\\plain.", "started %R\\tools\\plain", nullptr},
    // 20
    {"TrailingDotNamesNoExeFile", "%R\\tools\\setup.", "error 2", nullptr},
    {"TrailingDotsAndBlanksDropped", "\"%R\\tools\\setup.exe. . \"", "started %R\\tools\\setup.exe", nullptr},
    {"DotEndingAFolderNameDropped", "%R\\tools.\\setup.exe", "started %R\\tools\\setup.exe", nullptr},
    {"BareNameWithoutExtension", "qcbare", "error 2", NoExtensionForABareName},
    {"FileThatIsNoProgram", "%R\\tools\\readme.txt", "error 193", nullptr},
    // 25
    {"MissingFile", "%R\\tools\\gone.exe -x", "error 2", nullptr},
    {"MissingFolder", "%R\\nowhere\\setup.exe", "error 2", nullptr},
    {"Empty", "", "error 2", nullptr},
    {"OnlyBlanks", "   ", "error 2", nullptr},
    {"EmptyQuotesAreAnInvalidName", "\"\" x", "error 87", nullptr},
    {"OnADriveThatIsNotThere", "Q:\\setup.exe", "error 2", nullptr},
    {"PathThroughAFile", "%R\\tools\\readme.txt\\setup.exe", "error 2", nullptr},
    {"QuotedFolderIsAccessDenied", "\"%R\\apps\\big.exe\" /s", "error 5", nullptr},
    {"FolderWithTrailingBackslash", "%R\\tools\\", "error 2", nullptr},
    {"WildcardInTheName", "%R\\tools\\set?p.exe", "error 2", nullptr},
    // 30
    {"PathOf259Characters", "%L259 -x", "started %L259", nullptr},
    {"PathOf260Characters", "%L260 -x", "error 206", PastMaxPath},
    {"PathOf300Characters", "\"%L300\" -x", "error 206", PastMaxPath},
};

constexpr char RunRoot[] = "C:\\conformance\\run";
constexpr char ApplicationFolder[] = "C:\\conformance\\app";
constexpr char CurrentFolder[] = "C:\\conformance\\cur";
constexpr char PathFolder[] = "C:\\conformance\\pathdir";
constexpr char SystemFolder[] = "C:\\Windows\\System32";
constexpr char System16Folder[] = "C:\\Windows\\System";
constexpr char WindowsFolder[] = "C:\\Windows";

// A program's full path of exactly `length` characters (at least 40): below C:\conformance\long,
// in a folder of 200 characters when it fits.
inline std::string LongProgramPath(std::size_t length)
{
    std::string path = "C:\\conformance\\long\\";
    const std::size_t folder = length >= path.size() + 200 + 1 + 5 + 4 ? 200 : 0;
    if (folder != 0) path += std::string(folder, 'd') + "\\";
    return path + std::string(length - path.size() - 4, 'p') + ".exe";
}

// The text with its placeholders replaced.
inline std::string Expanded(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%' || i + 1 >= text.size()) {
            out += text[i];
            continue;
        }
        const char tag = text[++i];
        switch (tag) {
        case 'R': out += RunRoot; break;
        case 'A': out += ApplicationFolder; break;
        case 'C': out += CurrentFolder; break;
        case 'P': out += PathFolder; break;
        case 'S': out += SystemFolder; break;
        case 'T': out += System16Folder; break;
        case 'W': out += WindowsFolder; break;
        case 'L': {
            std::size_t length = 0;
            while (i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '9') length = length * 10 + (text[++i] - '0');
            out += LongProgramPath(length);
            break;
        }
        default: out += '%'; out += tag;
        }
    }
    return out;
}

}  // namespace Conformance
