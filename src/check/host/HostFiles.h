// The files of a sysprep folder, an image or a disc on the machine that runs the check, looked up
// by their Windows names: each part of a path is matched without regard to case, also on Linux,
// and only the folders on the way to a named file are read (never a walk of the whole tree).
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace Check {

// An input that cannot be checked, which ends the run with exit code 2: a FIFO, socket or device
// where a file under check is to be read (never opened, as opening one can block), a folder that
// may not be read, a file too large. The text names the path.
struct UnreadableInput : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Other: a FIFO, socket or device, which no Windows image holds and which is never opened; where
// a program is looked for, Windows would find no file there.
enum class HostKind { Missing, Folder, File, Other };

struct HostEntry {
    HostKind kind = HostKind::Missing;
    std::string hostPath;  // the file or folder found; empty when missing
    std::string what;      // for Other: "a FIFO", "a socket", "a device"
};

// Names in one host folder that differ only in case (BIN and bin), which a Windows file system
// cannot hold side by side; a lookup searches them all, the exact spelling first.
struct CaseTwins {
    std::string folder;              // host path
    std::vector<std::string> names;  // as the folder spells them, in the order listed
};

struct FileBytes {
    bool ok = false;
    // The bytes, when ok: shared with the run's record of the files read and with every other
    // reader of the same file, never copied (a job list of 60 MiB is held once).
    std::shared_ptr<const std::string> shared;
    std::string error;  // why it could not be read, when not ok

    const std::string& Bytes() const
    {
        static const std::string none;
        return shared ? *shared : none;
    }
};

// One run of the tool: while a HostRun lives, every host folder is listed at most once (a
// System32 of 100,000 files is read once, however many command lines search it), and the folders
// met that hold case twins are noted. The Windows names looked up are ANSI text in `codePage`,
// matched against the host's UTF-8 names. Without a HostRun each lookup lists afresh, code page 1252.
class HostRun {
public:
    explicit HostRun(unsigned codePage = 1252);
    ~HostRun();
    HostRun(const HostRun&) = delete;
    HostRun& operator=(const HostRun&) = delete;

    // The case twins met so far, each folder once, in the order met.
    const std::vector<CaseTwins>& Twins() const;
    // How many times a folder was listed (each at most once).
    std::size_t Listings() const;
    // How many files were read whole (each at most once).
    std::size_t FilesRead() const;
    // The code page of the names looked up.
    unsigned CodePage() const;
    // The run being made; null outside one.
    static const HostRun* Active();

    struct State;

private:
    friend HostEntry ResolveUtf8Below(const std::string& root, const std::string& relativeUtf8);
    friend FileBytes ReadHostFile(const std::string& hostPath, std::size_t maxBytes);
    std::unique_ptr<State> state_;
    HostRun* outer_;
};

// The entry that `relativePath` ("bin\setup.exe"; backslashes or slashes; ANSI text) names below
// the host folder `root`. "" is root itself. Missing when any part is missing, when something
// other than a folder stands for a folder, and for a symbolic link that loops (no file to
// Windows either). Throws UnreadableInput for a folder on the way that cannot be listed or looked
// into.
HostEntry ResolveBelow(const std::string& root, const std::string& relativePath);
// The same for a relative path already decoded to UTF-8.
HostEntry ResolveUtf8Below(const std::string& root, const std::string& relativeUtf8);

// A whole file, at most maxBytes long (a longer one is an error, not cut). Something that is not
// a regular file is an error too, and is never opened. While a HostRun lives, a file is opened
// once: a second read gives the bytes of the first.
FileBytes ReadHostFile(const std::string& hostPath, std::size_t maxBytes);

// The files of an image as one kind of image holds them: a folder of the host, or an image
// inside a WIM file. Names are looked up as Windows looks them up (without regard to case, each
// folder listed once per HostRun or per image).
class ImageTree {
public:
    virtual ~ImageTree() = default;
    // The entry that `relativeUtf8` (below the tree's root, as ResolveUtf8Below takes it: text in
    // UTF-8, decoded from the image's code page before it was split) names.
    virtual HostEntry Resolve(const std::string& relativeUtf8) = 0;
    // A whole file that Resolve gave, at most maxBytes long, as ReadHostFile reads it.
    virtual FileBytes Read(const HostEntry& entry, std::size_t maxBytes) = 0;
    // The tree's root as a report shows it.
    virtual std::string Shown() const = 0;
};

// A folder of the host as an image tree.
class FolderTree : public ImageTree {
public:
    explicit FolderTree(std::string root) : root_(std::move(root)) {}
    HostEntry Resolve(const std::string& relativeUtf8) override { return ResolveUtf8Below(root_, relativeUtf8); }
    FileBytes Read(const HostEntry& entry, std::size_t maxBytes) override { return ReadHostFile(entry.hostPath, maxBytes); }
    std::string Shown() const override { return root_; }

private:
    std::string root_;
};

// Where Windows paths on drive C: lie on this machine: either only C:\sysprep (a sysprep folder)
// or the whole of C: (an image's root, a folder or an image in a WIM file).
class HostImage {
public:
    static HostImage SysprepFolder(std::string folder);
    static HostImage ImageRoot(std::string root);
    static HostImage WholeImageIn(std::shared_ptr<ImageTree> tree);

    // The entry for a full Windows path; none when the path lies outside what was given (another
    // drive, or C: outside C:\sysprep for a sysprep folder), so it cannot be looked up.
    std::optional<HostEntry> Look(const std::string& windowsPath) const;
    // The same for a path below the root of C: ("sysprep\\path.ini"), in UTF-8.
    std::optional<HostEntry> LookBelowRoot(const std::string& belowUtf8) const;
    // The host folder that stands for C:\sysprep, the job list's folder.
    std::string SysprepHostPath() const;
    // That folder's path below the root of C: ("sysprep").
    static std::string SysprepBelowRoot();
    bool WholeImage() const { return wholeImage_; }
    // A whole file that Look gave.
    FileBytes Read(const HostEntry& entry, std::size_t maxBytes) const { return tree_->Read(entry, maxBytes); }
    // The folders of the PATH that the program search takes after the system folders (the
    // image's own, from its SYSTEM hive); none by default.
    void SetPathFolders(std::vector<std::string> folders) { pathFolders_ = std::move(folders); }
    const std::vector<std::string>& PathFolders() const { return pathFolders_; }

private:
    HostImage(std::shared_ptr<ImageTree> tree, bool wholeImage) : tree_(std::move(tree)), wholeImage_(wholeImage) {}
    std::shared_ptr<ImageTree> tree_;
    bool wholeImage_;
    std::vector<std::string> pathFolders_;
};

}  // namespace Check
