// Program lookup for a command line against the host's copy of the image.
#include "ProgramLookup.h"

#include "Paths.h"
#include "ProgramFacts.h"

namespace Check {

ProgramOnHost LookUpProgram(const std::string& commandLine, const HostImage& image)
{
    ProgramOnHost result;
    const auto kindOf = [&](const std::string& path) {
        Sim::FileKind kind = Sim::FileKind::Missing;
        if (const std::optional<HostEntry> entry = image.Look(path)) {
            // Any file counts as a program: whether its bytes are one is not looked into.
            if (entry->kind == HostKind::File) kind = Sim::FileKind::Program;
            else if (entry->kind == HostKind::Folder) kind = Sim::FileKind::Folder;
            else if (entry->kind == HostKind::Other && result.notAFile.empty()) {
                result.notAFile = path;
                result.notAFileIs = entry->what;
            }
        } else {
            result.checked = false;
        }
        result.tried.emplace_back(path, kind);
        return kind;
    };
    // Quenmar.exe runs from the job list's folder, C:\sysprep, which is also its current folder;
    // PATH adds nothing beyond the system folders, which are searched anyway.
    Sim::SearchContext context;
    context.applicationFolder = JobListFolder();
    context.currentFolder = JobListFolder();
    const Sim::ProgramLookup lookup = Sim::FindProgram(commandLine, context, kindOf);
    result.found = lookup.error == 0;
    const std::size_t start = commandLine.find_first_not_of(" \t");
    result.singleQuoted = start != std::string::npos && commandLine[start] == '\'';
    if (result.singleQuoted && !result.found) result.checked = true;
    result.candidates = lookup.candidates;
    result.quoted = lookup.quoted;
    if (result.found) {
        result.program = lookup.path;
        result.checked = true;
    } else if (!result.tried.empty()) {
        result.program = result.tried.front().first;
    }
    return result;
}

std::string InCurrentFolder(const std::string& path)
{
    const std::optional<Sim::DrivePath> split = Sim::SplitPath(path, JobListFolder());
    if (!split) return path;
    return std::string(1, split->drive) + ":\\" + split->below;
}

bool RelativeToCurrentFolder(const std::string& commandLine)
{
    std::size_t at = commandLine.find_first_not_of(" \t");
    if (at == std::string::npos) return false;
    if (commandLine[at] == '"') ++at;
    const std::string head = commandLine.substr(at, 3);
    const auto separator = [](char c) { return c == '\\' || c == '/'; };
    return (head.size() >= 2 && head[0] == '.' && separator(head[1])) ||
           (head.size() == 3 && head[0] == '.' && head[1] == '.' && separator(head[2]));
}

}  // namespace Check
