// How CreateProcessA, given no application name, finds the program that a command line names.
//
// A free function outside any machine, so that a tool can tell what a command line would start
// from a folder on the host, with the very rules the unit tests trust.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace Sim {

enum class FileKind { Missing, Folder, File, Program };

// Where a bare name is looked for, in this order (Microsoft's documentation of CreateProcess).
struct SearchContext {
    std::string applicationFolder;  // the folder of the program that calls CreateProcessA
    std::string currentFolder;      // its current folder
    std::string systemFolder = "C:\\Windows\\System32";
    std::string system16Folder = "C:\\Windows\\System";
    std::string windowsFolder = "C:\\Windows";
    std::vector<std::string> path;  // the folders of its PATH, in order
};

struct ProgramLookup {
    // 0 when found, else ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED (a quoted folder),
    // ERROR_INVALID_PARAMETER (empty quotes), ERROR_BAD_EXE_FORMAT or ERROR_FILENAME_EXCED_RANGE
    long error = 0;
    std::string path;  // the file that was chosen (trailing dots and blanks dropped), when error is 0 or 193
    // Every name the command line may be tried as, in the order they are tried (the search stops
    // at the first that exists): the quoted first token alone, or each prefix that ends at a blank
    // or tab, shortest first, then the whole line.
    std::vector<std::string> candidates;
    bool quoted = false;  // the first token is in quotes with its closing quote
};

// Whether the command line's program is named relative to the current folder (.\setup.exe,
// "..\tools\setup.exe"): SearchPath takes such a name from the current folder alone.
bool NamedFromCurrentFolder(const std::string& commandLine);
// Whether the command line's first token opens with a single quote, which Windows takes as part
// of the name: with a drive after it ('C:\...) it is no valid name of any file.
bool OpensWithSingleQuote(const std::string& commandLine);

// Where the closing quote of a command line's quoted first token stands; npos when the line does
// not open with a quote or the quote is never closed (then the line is searched unquoted).
std::size_t ClosingQuoteOfProgram(const std::string& commandLine);

// `kindOf` tells the kind of a full Windows path; it is asked about every candidate.
//
// A first token in quotes, with its closing quote, names the program. Otherwise the line is tried
// at every blank or tab in turn, shortest prefix first, then whole, leading blanks and a lone
// quote included (they make names that match nothing): "C:\my setup\run.exe" finds C:\my.exe
// before C:\my setup\run.exe. A name is looked up as Windows' SearchPath does: one that starts
// with a drive, a backslash or ".\" is taken as it is, then with ".exe" when its last part has
// no extension; any other name (a relative path too) with ".exe" when it has no extension, in the
// folders of `context` in order. The first thing found of that name ends the name's search: a
// folder makes the candidate fail (a quoted one with ERROR_ACCESS_DENIED), a file that is no
// program gives ERROR_BAD_EXE_FORMAT. A name of
// MAX_PATH (260) characters or more gives ERROR_FILENAME_EXCED_RANGE.
ProgramLookup FindProgram(const std::string& commandLine, const SearchContext& context,
                          const std::function<FileKind(const std::string& path)>& kindOf);

}  // namespace Sim
