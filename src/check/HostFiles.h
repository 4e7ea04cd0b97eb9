// The files of a sysprep folder, an image or a disc on the machine that runs the check, looked up
// by their Windows names: each part of a path is matched without regard to case, also on Linux,
// and only the folders on the way to a named file are read (never a walk of the whole tree).
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace Check {

enum class HostKind { Missing, Folder, File };

struct HostEntry {
    HostKind kind = HostKind::Missing;
    std::string hostPath;  // the file or folder found; empty when missing
};

// The entry that `relativePath` ("bin\setup.exe"; backslashes or slashes) names below the host
// folder `root`. "" is root itself. Missing when any part is missing or a file stands for a folder.
HostEntry ResolveBelow(const std::string& root, const std::string& relativePath);

struct FileBytes {
    bool ok = false;
    std::string bytes;
    std::string error;  // why it could not be read, when not ok
};

// A whole file, at most maxBytes long (a longer one is an error, not cut).
FileBytes ReadHostFile(const std::string& hostPath, std::size_t maxBytes);

// Where Windows paths on drive C: lie on this machine: either only C:\sysprep (a sysprep folder)
// or the whole of C: (an image's root).
class HostImage {
public:
    static HostImage SysprepFolder(std::string folder);
    static HostImage ImageRoot(std::string root);

    // The entry for a full Windows path; none when the path lies outside what was given (another
    // drive, or C: outside C:\sysprep for a sysprep folder), so it cannot be looked up.
    std::optional<HostEntry> Look(const std::string& windowsPath) const;
    // The host folder that stands for C:\sysprep, the job list's folder.
    std::string SysprepHostPath() const;
    // That folder's path below the root of C: ("sysprep").
    static std::string SysprepBelowRoot();
    bool WholeImage() const { return wholeImage_; }

private:
    HostImage(std::string root, bool wholeImage) : root_(std::move(root)), wholeImage_(wholeImage) {}
    std::string root_;
    bool wholeImage_;
};

}  // namespace Check
