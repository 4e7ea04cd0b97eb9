// How CreateProcessA finds the program that a command line names.
#include "CommandLine.h"

#include "Paths.h"
#include "WinConstants.h"

namespace Sim {

namespace {

constexpr long ERROR_ACCESS_DENIED = 5;
constexpr long ERROR_INVALID_PARAMETER = 87;
constexpr long ERROR_BAD_EXE_FORMAT = 193;
constexpr long ERROR_FILENAME_EXCED_RANGE = 206;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool HasExtension(const std::string& name)
{
    const std::size_t slash = name.find_last_of("\\/");
    return name.find('.', slash == std::string::npos ? 0 : slash + 1) != std::string::npos;
}

// Names that SearchPath takes as they are rather than looking them up in its folders.
bool IsExplicitPath(const std::string& name)
{
    if (name.size() >= 2 && name[1] == ':') return true;
    if (!name.empty() && (name[0] == '\\' || name[0] == '/')) return true;
    return name.compare(0, 2, ".\\") == 0 || name.compare(0, 3, "..\\") == 0;
}

struct Found {
    bool any = false;  // something of that name exists
    std::string path;
    FileKind kind = FileKind::Missing;
};

Found Probe(const std::string& path, const std::function<FileKind(const std::string&)>& kindOf)
{
    Found found;
    found.kind = kindOf(path);
    found.any = found.kind != FileKind::Missing;
    found.path = found.any ? WithoutTrailingDots(path) : std::string();
    return found;
}

// The first file or folder of this name along SearchPath's order, with ".exe" as its extension.
Found Search(const std::string& name, const SearchContext& context,
             const std::function<FileKind(const std::string&)>& kindOf)
{
    const bool addExe = !HasExtension(name);
    if (IsExplicitPath(name)) {
        Found found = Probe(name, kindOf);
        if (!found.any && addExe) found = Probe(name + ".exe", kindOf);
        return found;
    }
    std::vector<std::string> folders = {context.applicationFolder, context.currentFolder, context.systemFolder,
                                        context.system16Folder, context.windowsFolder};
    folders.insert(folders.end(), context.path.begin(), context.path.end());
    for (const std::string& folder : folders) {
        if (folder.empty()) continue;
        Found found = Probe(JoinPath(folder, addExe ? name + ".exe" : name), kindOf);
        if (found.any) return found;
    }
    return Found();
}

}  // namespace

bool NamedFromCurrentFolder(const std::string& commandLine)
{
    std::size_t at = commandLine.find_first_not_of(" \t");
    if (at == std::string::npos) return false;
    if (commandLine[at] == '"') ++at;
    const std::string head = commandLine.substr(at, 3);
    const auto separator = [](char c) { return c == '\\' || c == '/'; };
    return (head.size() >= 2 && head[0] == '.' && separator(head[1])) ||
           (head.size() == 3 && head[0] == '.' && head[1] == '.' && separator(head[2]));
}

bool OpensWithSingleQuote(const std::string& commandLine)
{
    const std::size_t start = commandLine.find_first_not_of(" \t");
    return start != std::string::npos && commandLine[start] == '\'';
}

std::size_t ClosingQuoteOfProgram(const std::string& commandLine)
{
    return !commandLine.empty() && commandLine[0] == '"' ? commandLine.find('"', 1) : std::string::npos;
}

ProgramLookup FindProgram(const std::string& commandLine, const SearchContext& context,
                          const std::function<FileKind(const std::string& path)>& kindOf)
{
    ProgramLookup result;
    result.error = Win::ERROR_FILE_NOT_FOUND;

    std::vector<std::string>& candidates = result.candidates;
    const std::size_t close = ClosingQuoteOfProgram(commandLine);
    result.quoted = close != std::string::npos;
    if (close != std::string::npos) {
        candidates.push_back(commandLine.substr(1, close - 1));
    } else {
        for (std::size_t end = 0; end <= commandLine.size(); ++end) {
            if (end == commandLine.size() || IsBlank(commandLine[end])) candidates.push_back(commandLine.substr(0, end));
        }
    }

    for (const std::string& name : candidates) {
        if (name.empty()) {
            // SearchPath refuses an empty name; only the quoted form leaves its error standing.
            if (close != std::string::npos) result.error = ERROR_INVALID_PARAMETER;
            continue;
        }
        if (!FitsAnsiPath(name)) {
            result.error = ERROR_FILENAME_EXCED_RANGE;
            return result;
        }
        const Found found = Search(name, context, kindOf);
        // A quoted name is the only candidate, and the error of its search stands: a folder cannot
        // be opened as a program. Unquoted candidates that fail all end in ERROR_FILE_NOT_FOUND.
        if (found.kind == FileKind::Folder && close != std::string::npos) result.error = ERROR_ACCESS_DENIED;
        if (!found.any || found.kind == FileKind::Folder) continue;
        result.path = found.path;
        result.error = found.kind == FileKind::Program ? 0 : ERROR_BAD_EXE_FORMAT;
        return result;
    }
    return result;
}

}  // namespace Sim
