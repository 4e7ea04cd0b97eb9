// Windows names looked up on the host's file system without regard to case.
#include "HostFiles.h"

#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "Paths.h"
#include "ProgramFacts.h"

namespace fs = std::filesystem;

namespace Check {

namespace {

// Splits at either slash and resolves "." and ".." by text alone, before the disk is touched. A
// ".." with nothing left to drop is ignored, so "a\..\..\b" gives just "b" and the parts never
// climb above the starting folder.
std::vector<std::string> Parts(const std::string& relativePath)
{
    std::vector<std::string> parts;
    std::string part;
    // The added backslash ends the last part, which would otherwise never be pushed.
    for (char c : relativePath + "\\") {
        if (c != '\\' && c != '/') {
            part += c;
            continue;
        }
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        part.clear();
    }
    return parts;
}

// Links are followed, and whatever exists without being a folder counts as a file. An entry whose
// status cannot be read counts as missing.
HostKind KindAt(const fs::path& path)
{
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (error) return HostKind::Missing;
    if (fs::is_directory(status)) return HostKind::Folder;
    if (fs::exists(status)) return HostKind::File;
    return HostKind::Missing;
}

// The entry in `folder` whose name equals `name` without regard to case, spelt as the folder
// spells it (so that a report names it the same on every host); the exact spelling first.
std::optional<fs::path> MatchIn(const fs::path& folder, const std::string& name)
{
    std::error_code error;
    fs::directory_iterator it(folder, error);
    if (error) return std::nullopt;
    const std::string wanted = Sim::Folded(name);
    std::optional<fs::path> folded;
    for (const fs::directory_entry& entry : it) {
        const std::string entryName = entry.path().filename().u8string();
        if (entryName == name) return entry.path();
        // Only the first folded match is kept, and the loop goes on because an exact spelling may
        // still follow.
        if (!folded && Sim::Folded(entryName) == wanted) folded = entry.path();
    }
    return folded;
}

}  // namespace

// Walks down from root one part at a time, since each folder on the way may be spelt differently
// on the host. An empty relativePath gives root itself.
HostEntry ResolveBelow(const std::string& root, const std::string& relativePath)
{
    HostEntry missing;
    fs::path current = fs::u8path(root);
    if (KindAt(current) != HostKind::Folder) return missing;
    for (const std::string& part : Parts(relativePath)) {
        if (KindAt(current) != HostKind::Folder) return missing;
        const std::optional<fs::path> next = MatchIn(current, part);
        if (!next) return missing;
        current = *next;
    }
    HostEntry entry;
    entry.kind = KindAt(current);
    // Forward slashes on every host, so that reports read the same on Windows and Linux.
    if (entry.kind != HostKind::Missing) entry.hostPath = current.generic_u8string();
    return entry;
}

// ok is set only after the whole file has been read; every earlier return carries an error text
// and no bytes.
FileBytes ReadHostFile(const std::string& hostPath, std::size_t maxBytes)
{
    FileBytes result;
    const fs::path path = fs::u8path(hostPath);
    const HostKind kind = KindAt(path);
    if (kind == HostKind::Missing) {
        result.error = hostPath + ": no such file";
        return result;
    }
    if (kind == HostKind::Folder) {
        result.error = hostPath + ": a folder, not a file";
        return result;
    }
    std::error_code error;
    const std::uintmax_t size = fs::file_size(path, error);
    // A size that cannot be read is no failure here: the loop below enforces the same limit on
    // what actually arrives. Exactly maxBytes is still accepted.
    if (!error && size > maxBytes) {
        result.error = hostPath + ": " + std::to_string(size) + " bytes, more than the " + std::to_string(maxBytes) +
                       " that are checked";
        return result;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        result.error = hostPath + ": cannot be opened";
        return result;
    }
    std::string bytes;
    char chunk[65536];
    // The last, short read fails but still delivers bytes, hence the gcount test: 70,000 bytes
    // come as 65,536 and then 4,464.
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        bytes.append(chunk, static_cast<std::size_t>(in.gcount()));
        if (bytes.size() > maxBytes) {
            result.error = hostPath + ": more than " + std::to_string(maxBytes) + " bytes";
            return result;
        }
    }
    if (in.bad()) {
        result.error = hostPath + ": a read failed";
        return result;
    }
    result.ok = true;
    result.bytes = std::move(bytes);
    return result;
}

// The flag tells Look whether the host folder stands for the Sysprep folder alone or for the whole
// of drive C.
HostImage HostImage::SysprepFolder(std::string folder) { return HostImage(std::move(folder), false); }
HostImage HostImage::ImageRoot(std::string root) { return HostImage(std::move(root), true); }

// No value means that the image does not cover the path; an entry of kind Missing means that it
// does, but nothing is there.
std::optional<HostEntry> HostImage::Look(const std::string& windowsPath) const
{
    const std::optional<Sim::DrivePath> split = Sim::SplitPath(windowsPath, JobListFolder());
    if (!split || split->drive != 'C') return std::nullopt;
    if (wholeImage_) return ResolveBelow(root_, split->below);
    const std::string sysprep = SysprepBelowRoot();
    const std::string folded = Sim::Folded(split->below);
    if (folded == Sim::Folded(sysprep)) return ResolveBelow(root_, "");
    // The backslash keeps out sibling folders whose names merely begin the same way.
    if (folded.rfind(Sim::Folded(sysprep) + "\\", 0) != 0) return std::nullopt;
    // Cut from the unfolded path, so that MatchIn can still prefer the exact spelling; folding
    // must therefore keep the length.
    return ResolveBelow(root_, split->below.substr(sysprep.size() + 1));
}

std::string HostImage::SysprepBelowRoot()
{
    const std::optional<Sim::DrivePath> folder = Sim::SplitPath(JobListFolder(), JobListFolder());
    return folder ? folder->below : std::string();
}

// For a whole image without that folder, the result is the path where it would be, which need not
// exist.
std::string HostImage::SysprepHostPath() const
{
    if (!wholeImage_) return root_;
    const HostEntry entry = ResolveBelow(root_, SysprepBelowRoot());
    return entry.kind == HostKind::Folder ? entry.hostPath
                                          : (fs::u8path(root_) / WithSlashes(SysprepBelowRoot())).generic_u8string();
}

}  // namespace Check
