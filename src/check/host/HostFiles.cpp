// Windows names looked up on the host's file system without regard to case.
#include "HostFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <unordered_map>
#include <vector>

#include "CodePages.h"
#include "FreshPages.h"
#include "Paths.h"
#include "ProgramFacts.h"

namespace fs = std::filesystem;

namespace Check {

namespace {

std::string Shown(const fs::path& path) { return path.generic_u8string(); }

// What stands at a host path (for Other, `what` says what it is); throws for a path that cannot
// be looked at (a folder before it that may not be searched). A symbolic link that loops leads to
// nothing.
HostKind KindAt(const fs::path& path, std::string* what = nullptr)
{
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (error) {
        if (error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory ||
            error == std::errc::too_many_symbolic_link_levels) {
            return HostKind::Missing;
        }
        throw UnreadableInput(Shown(path.parent_path()) + ": the folder cannot be read (" + error.message() + ")");
    }
    const auto other = [&](const char* kind) {
        if (what != nullptr) *what = kind;
        return HostKind::Other;
    };
    switch (status.type()) {
    case fs::file_type::directory: return HostKind::Folder;
    case fs::file_type::regular: return HostKind::File;
    case fs::file_type::not_found: return HostKind::Missing;
    case fs::file_type::fifo: return other("a FIFO");
    case fs::file_type::socket: return other("a socket");
    case fs::file_type::block:
    case fs::file_type::character: return other("a device");
    default: return other("neither a file nor a folder");
    }
}

// The names of one folder, grouped by their folded form, each group in the order listed.
struct Listing {
    std::unordered_map<std::string, std::vector<std::string>> byFolded;
};

}  // namespace

struct HostRun::State {
    unsigned codePage = DefaultCodePage;
    std::unordered_map<std::string, Listing> listings;  // host folder -> its names
    std::vector<CaseTwins> twins;
    std::size_t listed = 0;
    // The files read whole, by host path: the checks and the dry run's machine read each once.
    std::unordered_map<std::string, std::shared_ptr<const std::string>> read;
    // What each lookup found, by its root and relative path: every dry run asks for the same
    // programs, and each lookup asks the host about every folder on the way.
    std::unordered_map<std::string, HostEntry> resolved;
};

namespace {

thread_local HostRun* activeRun = nullptr;

Listing ListFolder(const fs::path& folder)
{
    Listing listing;
    std::error_code error;
    fs::directory_iterator it(folder, error);
    const auto unreadable = [&]() {
        return UnreadableInput(Shown(folder) + ": the folder cannot be read (" + error.message() + ")");
    };
    if (error) throw unreadable();
    for (; it != fs::directory_iterator(); it.increment(error)) {
        const std::string name = it->path().filename().u8string();
        listing.byFolded[Sim::Folded(name)].push_back(name);
    }
    if (error) throw unreadable();
    return listing;
}

}  // namespace

HostRun::HostRun(unsigned codePage) : state_(std::make_unique<State>()), outer_(activeRun)
{
    state_->codePage = codePage;
    activeRun = this;
}

HostRun::~HostRun() { activeRun = outer_; }

const std::vector<CaseTwins>& HostRun::Twins() const { return state_->twins; }
std::size_t HostRun::Listings() const { return state_->listed; }
const HostRun* HostRun::Active() { return activeRun; }
unsigned HostRun::CodePage() const { return state_->codePage; }

namespace {

// The entries of `folder` whose names equal `name` without regard to case, as the folder spells
// them: the exact spelling first, then the others in the order listed. Each folder is listed once
// per run.
std::vector<std::string> MatchesIn(HostRun::State& run, const fs::path& folder, const std::string& name)
{
    const std::string key = Shown(folder);
    auto found = run.listings.find(key);
    if (found == run.listings.end()) {
        found = run.listings.emplace(key, ListFolder(folder)).first;
        ++run.listed;
    }
    const auto group = found->second.byFolded.find(Sim::Folded(name));
    if (group == found->second.byFolded.end()) return {};
    std::vector<std::string> names = group->second;
    if (names.size() > 1) {
        const bool known = std::any_of(run.twins.begin(), run.twins.end(), [&](const CaseTwins& twins) {
            return twins.folder == key && Sim::SameName(twins.names.front(), names.front());
        });
        if (!known) run.twins.push_back(CaseTwins{key, names});
    }
    std::stable_partition(names.begin(), names.end(), [&](const std::string& entry) { return entry == name; });
    return names;
}

// The entry that parts[at...] name below `current`, trying every name that matches a part.
HostEntry Resolve(HostRun::State& run, const fs::path& current, const std::vector<std::string>& parts, std::size_t at)
{
    std::string what;
    const HostKind kind = KindAt(current, &what);
    if (at == parts.size()) {
        HostEntry entry;
        entry.kind = kind;
        entry.what = what;
        // Forward slashes on every host, so that reports read the same on Windows and Linux.
        if (kind != HostKind::Missing) entry.hostPath = Shown(current);
        return entry;
    }
    if (kind != HostKind::Folder) return HostEntry();
    for (const std::string& name : MatchesIn(run, current, parts[at])) {
        HostEntry entry = Resolve(run, current / fs::u8path(name), parts, at + 1);
        if (entry.kind != HostKind::Missing) return entry;
    }
    return HostEntry();
}

}  // namespace

HostEntry ResolveUtf8Below(const std::string& root, const std::string& relativeUtf8)
{
    std::optional<HostRun> own;
    if (activeRun == nullptr) own.emplace();
    HostRun::State& run = *(activeRun->state_);
    std::string key = root;
    key += '\0';
    key += relativeUtf8;
    if (const auto found = run.resolved.find(key); found != run.resolved.end()) return found->second;
    // Windows' own reading of the path: "." and "..", separators, and the trailing dots and blanks
    // that a name loses.
    HostEntry entry = Resolve(run, fs::u8path(root), Sim::NamesBelowRoot(relativeUtf8), 0);
    // A lookup of a run of its own is not kept: no later one would find it.
    if (!own) run.resolved.emplace(std::move(key), entry);
    return entry;
}

namespace {

unsigned ActiveCodePage() { return activeRun != nullptr ? activeRun->CodePage() : DefaultCodePage; }

}  // namespace

HostEntry ResolveBelow(const std::string& root, const std::string& relativePath)
{
    // Decoded before it is split, as Windows' ANSI calls do: in a double-byte code page a trail
    // byte may be 0x5C, the backslash (the second byte of 表 in 932), and is no separator there.
    return ResolveUtf8Below(root, AnsiToUtf8(relativePath, ActiveCodePage()));
}

namespace {

FileBytes ReadWhole(const std::string& hostPath, std::size_t maxBytes)
{
    FileBytes result;
    const fs::path path = fs::u8path(hostPath);
    std::string what;
    const HostKind kind = KindAt(path, &what);
    if (kind == HostKind::Missing) {
        result.error = hostPath + ": no such file";
        return result;
    }
    if (kind == HostKind::Other) {
        result.error = hostPath + ": " + what + ", not a file: it is not opened" +
                       (what == "a FIFO" ? ", as reading it can block" : "");
        return result;
    }
    if (kind == HostKind::Folder) {
        result.error = hostPath + ": a folder, not a file";
        return result;
    }
    std::error_code error;
    const std::uintmax_t size = fs::file_size(path, error);
    if (!error && size > maxBytes) {
        result.error = hostPath + ": " + std::to_string(size) + " bytes, more than the " + std::to_string(maxBytes) +
                       " that are checked";
        return result;
    }
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        const int why = errno;
        result.error = hostPath + ": cannot be opened" + (why != 0 ? " (" + std::string(std::strerror(why)) + ")" : "");
        return result;
    }
    std::string bytes;
    if (!error) {
        bytes.reserve(static_cast<std::size_t>(size));
        FaultInAtOnce(bytes.data(), bytes.capacity());
    }
    char chunk[65536];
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
    result.shared = std::make_shared<const std::string>(std::move(bytes));
    return result;
}

}  // namespace

FileBytes ReadHostFile(const std::string& hostPath, std::size_t maxBytes)
{
    if (activeRun == nullptr) return ReadWhole(hostPath, maxBytes);
    auto& read = activeRun->state_->read;
    const auto kept = read.find(hostPath);
    if (kept != read.end() && kept->second->size() <= maxBytes) {
        FileBytes result;
        result.ok = true;
        result.shared = kept->second;
        return result;
    }
    FileBytes result = ReadWhole(hostPath, maxBytes);
    if (result.ok) read[hostPath] = result.shared;
    return result;
}

std::size_t HostRun::FilesRead() const { return state_->read.size(); }

HostImage HostImage::SysprepFolder(std::string folder)
{
    return HostImage(std::make_shared<FolderTree>(std::move(folder)), false);
}
HostImage HostImage::ImageRoot(std::string root) { return HostImage(std::make_shared<FolderTree>(std::move(root)), true); }
HostImage HostImage::WholeImageIn(std::shared_ptr<ImageTree> tree) { return HostImage(std::move(tree), true); }

std::optional<HostEntry> HostImage::Look(const std::string& windowsPath) const
{
    // Split as Windows splits it: after the ANSI text became characters, so that a trail byte
    // 0x5C of a double-byte code page is no separator.
    const std::optional<Sim::DrivePath> split = Sim::SplitPath(AnsiToUtf8(windowsPath, ActiveCodePage()), JobListFolder());
    if (!split || split->drive != 'C') return std::nullopt;
    // The ANSI file functions find nothing at a longer path, wherever it lies.
    if (!Sim::FitsAnsiPath(windowsPath)) return HostEntry();
    return LookBelowRoot(split->below);
}

std::optional<HostEntry> HostImage::LookBelowRoot(const std::string& pathUtf8) const
{
    const std::string below = Sim::BelowRoot(pathUtf8);
    if (wholeImage_) return tree_->Resolve(below);
    const std::string sysprep = SysprepBelowRoot();
    const std::string folded = Sim::Folded(below);
    if (folded == Sim::Folded(sysprep)) return tree_->Resolve("");
    if (folded.rfind(Sim::Folded(sysprep) + "\\", 0) != 0) return std::nullopt;
    return tree_->Resolve(below.substr(sysprep.size() + 1));
}

std::string HostImage::SysprepBelowRoot()
{
    const std::optional<Sim::DrivePath> folder = Sim::SplitPath(JobListFolder(), JobListFolder());
    return folder ? folder->below : std::string();
}

std::string HostImage::SysprepHostPath() const
{
    if (!wholeImage_) return tree_->Shown();
    const HostEntry entry = tree_->Resolve(SysprepBelowRoot());
    return entry.kind == HostKind::Folder ? entry.hostPath
                                          : (fs::u8path(tree_->Shown()) / WithSlashes(SysprepBelowRoot())).generic_u8string();
}

}  // namespace Check
