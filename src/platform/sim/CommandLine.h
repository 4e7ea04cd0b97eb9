// How CreateProcessA, given no application name, finds the program that a command line names.
#pragma once

#include <functional>
#include <string>

namespace Sim {

enum class FileKind { Missing, Folder, File, Program };

struct ProgramLookup {
    long error = 0;    // 0 when found, else ERROR_FILE_NOT_FOUND or ERROR_BAD_EXE_FORMAT
    std::string path;  // the file that was chosen (as it was tried), when error is 0 or 193
};

// A quoted first token names the program up to the closing quote (or the end of the line). An
// unquoted line is tried at every blank or tab in turn, shortest prefix first, and then whole, so
// "C:\my setup\run.exe" finds C:\my.exe before C:\my setup\run.exe; the first candidate that is an
// existing file (not a folder) is chosen, program or not. A name without an extension in its last
// component gets ".exe"; a name without a drive or leading backslash is looked up in exeFolder,
// then in C:\Windows\System32, then in C:\Windows. Leading blanks of the line are skipped.
ProgramLookup FindProgram(const std::string& commandLine, const std::string& exeFolder,
                          const std::function<FileKind(const std::string& path)>& kindOf);

}  // namespace Sim
