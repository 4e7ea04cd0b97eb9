// How CreateProcessA finds the program that a command line names.
#include "CommandLine.h"

#include "Paths.h"
#include "WinConstants.h"

namespace Sim {

namespace {

// Resolves a command line to the file that a simulated process start would run. FindProgram cuts
// candidate names from the line, Locate turns each into a path by asking the caller's kindOf what
// stands there, and Chosen settles the error code. No state is kept between calls, and files are
// known only through kindOf, which is asked once more about the chosen path.
constexpr long ERROR_BAD_EXE_FORMAT = 193;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string WithDefaultExtension(const std::string& name)
{
    const std::size_t slash = name.find_last_of("\\/");
    // The search starts after the last slash, so a dot in a folder name does not count:
    // "C:\v1.2\run" becomes "C:\v1.2\run.exe", while "run." already has its dot and stays as it
    // is.
    const std::size_t dot = name.find('.', slash == std::string::npos ? 0 : slash + 1);
    return dot == std::string::npos ? name + ".exe" : name;
}

bool IsFullPath(const std::string& name)
{
    return (name.size() >= 2 && name[1] == ':') || (!name.empty() && (name[0] == '\\' || name[0] == '/'));
}

// Where one candidate name leads: the first existing file of that name along the search order.
std::string Locate(const std::string& candidate, const std::string& exeFolder,
                   const std::function<FileKind(const std::string&)>& kindOf)
{
    const std::string name = WithDefaultExtension(candidate);
    if (IsFullPath(name)) {
        const FileKind kind = kindOf(name);
        return kind == FileKind::File || kind == FileKind::Program ? name : std::string();
    }
    for (const std::string& folder : {exeFolder, std::string("C:\\Windows\\System32"), std::string("C:\\Windows")}) {
        const std::string path = JoinPath(folder, name);
        const FileKind kind = kindOf(path);
        if (kind == FileKind::File || kind == FileKind::Program) return path;
    }
    return std::string();
}

ProgramLookup Chosen(const std::string& path, const std::function<FileKind(const std::string&)>& kindOf)
{
    ProgramLookup result;
    result.path = path;
    // A file that is not a program still ends the search, with 193 and its path, so no later
    // candidate is tried.
    result.error = kindOf(path) == FileKind::Program ? 0 : ERROR_BAD_EXE_FORMAT;
    return result;
}

}  // namespace

ProgramLookup FindProgram(const std::string& commandLine, const std::string& exeFolder,
                          const std::function<FileKind(const std::string& path)>& kindOf)
{
    ProgramLookup missing;
    missing.error = Win::ERROR_FILE_NOT_FOUND;

    std::size_t start = 0;
    while (start < commandLine.size() && IsBlank(commandLine[start])) ++start;
    if (start == commandLine.size()) return missing;

    if (commandLine[start] == '"') {
        const std::size_t close = commandLine.find('"', start + 1);
        const std::string name = commandLine.substr(start + 1, close == std::string::npos ? std::string::npos : close - start - 1);
        if (name.empty()) return missing;
        const std::string path = Locate(name, exeFolder, kindOf);
        return path.empty() ? missing : Chosen(path, kindOf);
    }

    for (std::size_t end = start + 1; end <= commandLine.size(); ++end) {
        const bool atEnd = end == commandLine.size();
        // A candidate ends at the first blank of a run or at the line's end: "a  b" is cut at 1
        // and 4, but not at 2, where the blank follows another.
        if (!atEnd && !(IsBlank(commandLine[end]) && !IsBlank(commandLine[end - 1]))) continue;
        std::string candidate = commandLine.substr(start, end - start);
        while (!candidate.empty() && IsBlank(candidate.back())) candidate.pop_back();
        if (candidate.empty()) continue;
        const std::string path = Locate(candidate, exeFolder, kindOf);
        if (!path.empty()) return Chosen(path, kindOf);
    }
    return missing;
}

}  // namespace Sim
