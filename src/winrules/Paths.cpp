// Windows path handling for the simulated machine.
#include "Paths.h"

#include <vector>

namespace Sim {

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool HasDrive(std::string_view path)
{
    const char c = path.size() >= 2 ? path[0] : '\0';
    return ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) && path[1] == ':';
}

// Windows' normalisation of a path's names: a folder name ending in one dot loses it, and the
// last name loses all its trailing dots and blanks unless a separator follows it.
void DropTrailingDots(std::vector<std::string>& parts, bool endsWithSeparator)
{
    for (std::size_t i = 0; i < parts.size(); ++i) {
        std::string& part = parts[i];
        if (part == "." || part == "..") continue;
        if (i + 1 == parts.size() && !endsWithSeparator) {
            while (!part.empty() && (part.back() == '.' || part.back() == ' ')) part.pop_back();
        } else if (!part.empty() && part.back() == '.') {
            part.pop_back();
        }
    }
}

// Whether names below a drive ("a\\b.exe" of "C:\\a\\b.exe" or "C:a") are already as Windows reads
// them: backslashes alone, no empty name (nor a separator at the end), and none ending in a dot
// (".", ".." and "a." among them) or a blank. Most paths are, and need not be taken apart.
bool IsPlainNames(std::string_view names)
{
    std::size_t start = 0;
    if (names.empty()) return false;
    for (std::size_t at = 0; at <= names.size(); ++at) {
        const bool end = at == names.size() || names[at] == '\\';
        if (!end) {
            if (names[at] == '/') return false;
            continue;
        }
        if (at == start) return false;
        const char last = names[at - 1];
        if (last == '.' || last == ' ') return false;
        start = at + 1;
    }
    return true;
}

// The names below the drive of a full path: after "C:\\" or "C:".
std::string_view NamesBelowDrive(std::string_view full) { return full.substr(full.size() > 2 && full[2] == '\\' ? 3 : 2); }

}  // namespace

std::string WithoutTrailingDots(const std::string& path)
{
    std::vector<std::string> parts(1);
    for (char c : path) {
        if (IsSeparator(c)) parts.emplace_back();
        else parts.back() += c;
    }
    const bool endsWithSeparator = parts.size() > 1 && parts.back().empty();
    if (endsWithSeparator) parts.pop_back();
    // The drive ("C:") is no name.
    std::vector<std::string> names(parts.begin() + (HasDrive(path) ? 1 : 0), parts.end());
    DropTrailingDots(names, endsWithSeparator);
    std::string result = HasDrive(path) ? parts[0] : std::string();
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i != 0 || HasDrive(path)) result += '\\';
        result += names[i];
    }
    return endsWithSeparator ? result + '\\' : result;
}

std::string Folded(const std::string& text)
{
    std::string folded = text;
    for (char& c : folded) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return folded;
}

bool SameName(std::string_view left, std::string_view right)
{
    // Compared in place: this is asked for every key of a large section, and two folded copies
    // each time would cost more than the comparison.
    if (left.size() != right.size()) return false;
    for (std::size_t i = 0; i < left.size(); ++i) {
        char a = left[i];
        char b = right[i];
        if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
        if (a != b) return false;
    }
    return true;
}

std::optional<DrivePath> SplitPath(const std::string& path, const std::string& currentFolder)
{
    if (path.empty()) return std::nullopt;
    if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) return std::nullopt;

    // A full path is read where it stands, without a copy: most paths asked for are full, and
    // already plain.
    std::string joined;
    if (!HasDrive(path)) {
        if (!HasDrive(currentFolder)) return std::nullopt;
        // Rooted on the current drive, or below the current folder.
        joined = IsSeparator(path[0]) ? currentFolder.substr(0, 2) + path : currentFolder + "\\" + path;
    }
    const std::string_view full = joined.empty() ? std::string_view(path) : std::string_view(joined);

    DrivePath result;
    result.drive = full[0] >= 'a' ? static_cast<char>(full[0] - 'a' + 'A') : full[0];
    if (IsPlainNames(NamesBelowDrive(full))) {
        result.below = std::string(NamesBelowDrive(full));
        return result;
    }
    std::vector<std::string> parts;
    std::string part;
    auto flush = [&]() {
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        part.clear();
    };
    std::vector<std::string> names;
    for (std::size_t i = 2; i < full.size(); ++i) {
        if (IsSeparator(full[i])) {
            names.push_back(part);
            part.clear();
        } else {
            part += full[i];
        }
    }
    names.push_back(part);
    part.clear();
    DropTrailingDots(names, IsSeparator(full.back()));
    for (const std::string& name : names) {
        part = name;
        flush();
    }
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i != 0) result.below += '\\';
        result.below += parts[i];
    }
    return result;
}

std::string BelowRoot(const std::string& relativePath)
{
    // Taken as a path below C:'s root: a leading separator adds nothing, ".." stops at the root.
    // Names already plain stay as they are, as SplitPath leaves them.
    if (IsPlainNames(relativePath)) return relativePath;
    const std::optional<DrivePath> split = SplitPath("C:\\" + relativePath, "C:\\");
    return split ? split->below : std::string();
}

std::vector<std::string> NamesBelowRoot(const std::string& relativePath)
{
    std::vector<std::string> names;
    const std::string below = BelowRoot(relativePath);
    if (below.empty()) return names;
    std::size_t start = 0;
    for (std::size_t slash = below.find('\\'); slash != std::string::npos; slash = below.find('\\', start)) {
        names.push_back(below.substr(start, slash - start));
        start = slash + 1;
    }
    names.push_back(below.substr(start));
    return names;
}

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('\\');
    return slash == std::string::npos ? path : path.substr(0, slash);
}

std::string FileNameOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('\\');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string JoinPath(const std::string& folder, const std::string& name)
{
    if (folder.empty() || folder.back() == '\\') return folder + name;
    return folder + "\\" + name;
}

}  // namespace Sim
