// Program lookup for a command line against the host's copy of the image.
#include "ProgramLookup.h"

#include "Paths.h"
#include "ProgramFacts.h"

namespace Check {

std::optional<Sim::FileKind> ProgramSearchKind(const HostImage& image, const std::string& windowsPath)
{
    const std::optional<HostEntry> entry = image.Look(windowsPath);
    if (!entry) return std::nullopt;
    // Any file counts as a program: whether its bytes are one is not looked into.
    if (entry->kind == HostKind::File) return Sim::FileKind::Program;
    if (entry->kind == HostKind::Folder) return Sim::FileKind::Folder;
    // Missing, or something that is no file (a FIFO or a device), which starts no program.
    return Sim::FileKind::Missing;
}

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
    // PATH is the image's own when its SYSTEM hive gives one (the machine's account's part of it
    // cannot be known offline), else nothing beyond the system folders.
    Sim::SearchContext context;
    context.applicationFolder = JobListFolder();
    context.currentFolder = JobListFolder();
    context.path = image.PathFolders();
    const Sim::ProgramLookup lookup = Sim::FindProgram(commandLine, context, kindOf);
    result.found = lookup.error == 0;
    result.singleQuoted = Sim::OpensWithSingleQuote(commandLine);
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

}  // namespace Check
