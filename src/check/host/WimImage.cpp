// WIM images read in place with wimlib.
#include "WimImage.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "CodePages.h"
#include "Paths.h"

#if QUENMAR_WIMLIB
#include <sys/mman.h>
#include <unistd.h>
#include <wimlib.h>
#endif

namespace Check {

namespace {

// stat follows symbolic links, so a link to a WIM file counts; a folder or a path that is not
// there gives false.
bool IsRegularFile(const std::string& path)
{
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// The file part of "install.wim:2" and what follows the last colon; no selector when the whole
// text names a file.
void SplitSelector(const std::string& given, std::string& file, std::string& selector)
{
    file = given;
    selector.clear();
    // The whole text is tried first, so a file whose own name holds a colon is opened as it stands
    // and not cut.
    if (IsRegularFile(given)) return;
    // The last colon splits, so earlier ones stay in the file's name: "a:b.wim:2" gives "a:b.wim"
    // and "2". Without a colon, or with just a leading one, file keeps the whole text.
    const std::size_t colon = given.rfind(':');
    if (colon == std::string::npos || colon == 0) return;
    file = given.substr(0, colon);
    selector = given.substr(colon + 1);
}

}  // namespace

bool NamesWimFile(const std::string& given)
{
    // The bytes are not looked at: any regular file counts, and one that is no WIM is refused
    // later by OpenWimImage with wimlib's message.
    std::string file, selector;
    SplitSelector(given, file, selector);
    return IsRegularFile(file);
}

#if !QUENMAR_WIMLIB

bool ReadsWimFiles() { return false; }

// NamesWimFile works in this build too, so OpenImage gets here for a WIM file and the user reads
// this advice instead of "no such folder".
std::shared_ptr<ImageTree> OpenWimImage(const std::string& given, WimImageInfo&)
{
    throw UnreadableInput(given + ": a WIM file; WIM files are read by the Linux build of quenmar-check. "
                                  "Mount the image (or apply it to a folder) and give that folder to --image");
}

#else

namespace {

std::string WimMessage(int code) { return wimlib_get_error_string(static_cast<wimlib_error_code>(code)); }

// Owns the wimlib handle and keeps three maps that grow as paths are asked. Resolve fills
// resolved_ and sizes_; Read takes an entry that Resolve made, cuts the image's path back out of
// its hostPath, and keeps the bytes in read_, so a file is extracted once.
class WimTree : public ImageTree {
public:
    WimTree(WIMStruct* wim, int image, std::string shown) : wim_(wim), image_(image), shown_(std::move(shown)) {}
    ~WimTree() override { wimlib_free(wim_); }
    // A copy would free the same handle a second time.
    WimTree(const WimTree&) = delete;
    WimTree& operator=(const WimTree&) = delete;

    // One question to wimlib per path, case-insensitively as on Windows, answered from the
    // image's metadata without listing a folder: a System32 of 100,000 files costs no more than
    // one of ten. Its answer names the file as the image spells it.
    HostEntry Resolve(const std::string& relativeUtf8) override
    {
        std::string path = "/" + Sim::BelowRoot(relativeUtf8);
        std::replace(path.begin(), path.end(), '\\', '/');
        // Folding lets every spelling of a path share one answer, so "Windows" and "WINDOWS" cost
        // one question.
        const std::string key = Sim::Folded(path);
        const auto kept = resolved_.find(key);
        if (kept != resolved_.end()) return kept->second;
        Found found;
        // Without the recursive or children flag wimlib calls Take for the path itself and for
        // nothing below it.
        const int code = wimlib_iterate_dir_tree(wim_, image_, path.c_str(), 0, &WimTree::Take, &found);
        HostEntry entry;
        if (code == 0 && found.seen) {
            entry.kind = found.folder ? HostKind::Folder : HostKind::File;
            entry.hostPath = shown_ + (found.fullPath.empty() ? "/" : found.fullPath);
            sizes_[found.fullPath] = found.size;
        } else if (code != WIMLIB_ERR_PATH_DOES_NOT_EXIST && code != WIMLIB_ERR_NOTDIR && code != 0) {
            // Only a path that is not there, or that runs through a file as if it were a folder,
            // counts as missing. Any other error throws before anything is kept.
            throw UnreadableInput(shown_ + path + ": cannot be read from the image (" + WimMessage(code) + ")");
        }
        // Missing paths are kept as well, as a default entry, so asking again does not reach
        // wimlib.
        resolved_.emplace(key, entry);
        return entry;
    }

    FileBytes Read(const HostEntry& entry, std::size_t maxBytes) override
    {
        FileBytes result;
        if (entry.kind != HostKind::File || entry.hostPath.compare(0, shown_.size(), shown_) != 0) {
            result.error = entry.hostPath + ": no such file in the image";
            return result;
        }
        // "install.wim:1/Windows/System32/config/SYSTEM" with shown_ "install.wim:1" leaves
        // "/Windows/System32/config/SYSTEM", the spelling that sizes_ and read_ use as key.
        const std::string inside = entry.hostPath.substr(shown_.size());
        const auto kept = read_.find(inside);
        if (kept != read_.end()) {
            result.ok = true;
            result.shared = kept->second;
            return result;
        }
        const auto size = sizes_.find(inside);
        // The size known from the metadata refuses a large file before it is unpacked into memory;
        // Extract tests the real length again.
        if (size != sizes_.end() && size->second > maxBytes) {
            result.error = entry.hostPath + ": " + std::to_string(size->second) + " bytes, more than the " +
                           std::to_string(maxBytes) + " that are checked";
            return result;
        }
        std::string error;
        std::string bytes;
        if (!Extract(inside, maxBytes, bytes, error)) {
            result.error = entry.hostPath + ": " + error;
            return result;
        }
        result.ok = true;
        result.shared = std::make_shared<const std::string>(std::move(bytes));
        read_[inside] = result.shared;
        return result;
    }

    std::string Shown() const override { return shown_; }

private:
    struct Found {
        bool seen = false;
        bool folder = false;
        std::uint64_t size = 0;
        std::string fullPath;
    };
    // Static, because wimlib calls it through a plain function pointer; context is the Found of
    // the Resolve call. Returning 0 tells wimlib to go on without an error.
    static int Take(const wimlib_dir_entry* entry, void* context)
    {
        Found& found = *static_cast<Found*>(context);
        found.seen = true;
        found.folder = (entry->attributes & WIMLIB_FILE_ATTRIBUTE_DIRECTORY) != 0;
        found.size = entry->streams[0].resource.uncompressed_size;
        found.fullPath = entry->full_path != nullptr ? entry->full_path : "";
        // The root is kept as an empty path, and Resolve adds the "/" for it.
        if (found.fullPath == "/") found.fullPath.clear();
        return 0;
    }

    // The file's bytes, taken out into memory: wimlib writes a file to standard output only, so
    // for the call standard output is an anonymous file in memory (memfd), which is read back.
    bool Extract(const std::string& inside, std::size_t maxBytes, std::string& bytes, std::string& error)
    {
        const int memory = ::memfd_create("quenmar-check-wim", MFD_CLOEXEC);
        if (memory < 0) {
            error = std::string("no memory file (") + std::strerror(errno) + ")";
            return false;
        }
        // Text the program has already buffered must go out now, or it would land in the memory
        // file and be read as part of the extracted bytes.
        std::fflush(stdout);
        const int saved = ::dup(STDOUT_FILENO);
        // wimlib's codes are not negative, so -1 still standing after the call means that the
        // redirection failed.
        int code = -1;
        // Descriptor 1 changes for the whole process, so nothing else may write to standard output
        // until it is put back.
        if (saved >= 0 && ::dup2(memory, STDOUT_FILENO) >= 0) {
            const char* paths[] = {inside.c_str()};
            code = wimlib_extract_paths(wim_, image_, "/", paths, 1, WIMLIB_EXTRACT_FLAG_TO_STDOUT);
            // Whatever is still buffered has to reach the memory file before the real standard
            // output returns.
            std::fflush(stdout);
            ::dup2(saved, STDOUT_FILENO);
        }
        if (saved >= 0) ::close(saved);
        bool ok = code == 0;
        if (!ok) error = code < 0 ? "standard output could not be redirected" : WimMessage(code);
        if (ok) {
            const off_t size = ::lseek(memory, 0, SEEK_END);
            if (size < 0 || static_cast<std::uint64_t>(size) > maxBytes) {
                error = size < 0 ? "cannot be read back" : "more than " + std::to_string(maxBytes) + " bytes";
                ok = false;
            } else {
                bytes.assign(static_cast<std::size_t>(size), '\0');
                std::size_t done = 0;
                // pread may give less than was asked, so it is repeated from done; it takes its
                // own offset, so the lseek to the end does not matter. A read that stops early
                // fails below, and an empty file succeeds without a read.
                while (done < bytes.size()) {
                    const ssize_t got = ::pread(memory, &bytes[done], bytes.size() - done, static_cast<off_t>(done));
                    if (got <= 0) break;
                    done += static_cast<std::size_t>(got);
                }
                ok = done == bytes.size();
                if (!ok) error = "cannot be read back";
            }
        }
        ::close(memory);
        return ok;
    }

    WIMStruct* wim_;
    int image_;
    std::string shown_;  // "install.wim:1"
    std::unordered_map<std::string, HostEntry> resolved_;  // by the folded path asked
    std::unordered_map<std::string, std::uint64_t> sizes_;
    // By the path as the image spells it; the bytes are shared with each FileBytes handed out.
    std::unordered_map<std::string, std::shared_ptr<const std::string>> read_;
};

// Images count from 1, and one without a name shows as its number alone, as in "1 (Home), 2".
std::string ImageList(WIMStruct* wim, int count)
{
    std::string list;
    for (int i = 1; i <= count; ++i) {
        const char* name = wimlib_get_image_name(wim, i);
        list += (i == 1 ? "" : ", ") + std::to_string(i) + (name != nullptr && *name != '\0' ? std::string(" (") + name + ")" : "");
    }
    return list;
}

}  // namespace

bool ReadsWimFiles() { return true; }

std::shared_ptr<ImageTree> OpenWimImage(const std::string& given, WimImageInfo& info)
{
    std::string file, selector;
    SplitSelector(given, file, selector);
    info.file = file;
    // A static local runs this once per process, before the first WIM is opened.
    static const bool initialised = [] {
        wimlib_set_print_errors(false);
        // Names compare without regard to case, as on Windows.
        return wimlib_global_init(WIMLIB_INIT_FLAG_ASSUME_UTF8 | WIMLIB_INIT_FLAG_DEFAULT_CASE_INSENSITIVE) == 0;
    }();
    (void)initialised;
    WIMStruct* wim = nullptr;
    const int code = wimlib_open_wim(file.c_str(), WIMLIB_OPEN_FLAG_ERROR_IF_SPLIT, &wim);
    if (code != 0) throw UnreadableInput(file + ": not a WIM image that can be read (" + WimMessage(code) + ")");
    wimlib_wim_info wimInfo{};
    wimlib_get_wim_info(wim, &wimInfo);
    const int count = static_cast<int>(wimInfo.image_count);
    // 0 stands for "no such image", since wimlib's indexes start at 1.
    int image = 0;
    if (selector.empty()) {
        if (count != 1) {
            // The list is built before the handle is freed, because the names are read from it.
            const std::string list = ImageList(wim, count);
            wimlib_free(wim);
            throw UnreadableInput(file + ": holds " + std::to_string(count) + " images (" + (count == 0 ? "none" : list) +
                                  "): name one, as " + file + ":1");
        }
        image = 1;
    } else {
        const bool digits = std::all_of(selector.begin(), selector.end(), [](char c) { return c >= '0' && c <= '9'; });
        // Nine digits always fit an int, so stoi cannot overflow; a longer number leaves image at
        // 0 and is refused below. A selector of digits is taken as an index and never compared
        // with the names.
        if (digits && selector.size() <= 9) {
            image = std::stoi(selector);
            if (image < 1 || image > count) image = 0;
        } else if (!digits) {
            for (int i = 1; i <= count; ++i) {
                const char* name = wimlib_get_image_name(wim, i);
                if (name != nullptr && selector == name) image = i;
            }
        }
        if (image == 0) {
            const std::string list = ImageList(wim, count);
            wimlib_free(wim);
            throw UnreadableInput(file + ": no image " + selector + "; the file holds " + std::to_string(count) +
                                  " image" + (count == 1 ? "" : "s") + (count == 0 ? "" : " (" + list + ")"));
        }
    }
    info.index = image;
    const char* name = wimlib_get_image_name(wim, image);
    info.name = name != nullptr ? name : "";
    // From here the tree owns the handle, so a throw from the Resolve below frees it through the
    // destructor; the earlier throws have to free it themselves.
    auto tree = std::make_shared<WimTree>(wim, image, file + ":" + std::to_string(image));
    // Reading the image's metadata is where a damaged file shows: it is read now.
    tree->Resolve("Windows");
    return tree;
}

#endif

}  // namespace Check
