// The files and folders of one simulated volume.
#include "FileTree.h"

#include <stdexcept>

#include "Paths.h"

namespace Sim {

namespace {

// The tree's key for a relative path: normalised like a path below a root, then folded.
std::string KeyOf(const std::string& path)
{
    // The borrowed "C:\" lets a volume-relative path go through SplitPath as a full one. A path
    // that cannot be split gets the empty key, the root's own, which Put and Remove refuse.
    const auto split = SplitPath("C:\\" + path, "C:\\");
    return split ? Folded(split->below) : std::string();
}

}  // namespace

FileTree::Entry& FileTree::Put(const std::string& path)
{
    const std::string key = KeyOf(path);
    if (key.empty()) throw std::invalid_argument("FileTree: the root cannot be replaced: '" + path + "'");
    // Each backslash ends one parent: for the key "a\b\c" the loop makes sure of "a", then of
    // "a\b".
    for (std::size_t slash = key.find('\\'); slash != std::string::npos; slash = key.find('\\', slash + 1)) {
        const auto [parent, created] = entries_.try_emplace(key.substr(0, slash));
        // A fresh entry has folder false too, so only one that was there before can be a file in
        // the way.
        if (!created && !parent->second.folder) {
            throw std::invalid_argument("FileTree: a file stands where a folder is needed: '" + path + "'");
        }
        parent->second.folder = true;
    }
    return entries_[key];
}

void FileTree::AddFolder(const std::string& path)
{
    Entry& entry = Put(path);
    // Put may return an entry already in use; resetting it drops the old content, program or
    // script before the new kind is set.
    entry = Entry();
    entry.folder = true;
}

void FileTree::AddFile(const std::string& path, std::string content)
{
    AddFile(path, std::make_shared<const FileContent>(std::move(content)));
}

void FileTree::AddFile(const std::string& path, std::shared_ptr<const FileContent> content)
{
    Entry& entry = Put(path);
    entry = Entry();
    entry.content = std::move(content);
}

void FileTree::AddProgram(const std::string& path, Program program)
{
    Entry& entry = Put(path);
    entry = Entry();
    entry.program = std::move(program);
}

void FileTree::AddRegScript(const std::string& path, std::shared_ptr<const RegScript::ReadOnce> script)
{
    Entry& entry = Put(path);
    entry = Entry();
    entry.regScript = std::move(script);
}

bool FileTree::Remove(const std::string& path)
{
    const std::string key = KeyOf(path);
    if (key.empty()) return false;
    const auto first = entries_.find(key);
    if (first == entries_.end()) return false;
    entries_.erase(first);
    // The backslash keeps "bin2" when "bin" goes. The search starts anew at this prefix because a
    // key such as "bin.old" sorts between "bin" and "bin\x".
    const std::string below = key + "\\";
    for (auto it = entries_.lower_bound(below); it != entries_.end() && it->first.compare(0, below.size(), below) == 0;) {
        it = entries_.erase(it);
    }
    return true;
}

const FileTree::Entry* FileTree::Find(const std::string& path) const
{
    // The root has no entry in the map, since Put refuses the empty key, so one constant stands
    // for it in every tree.
    static const Entry root = [] {
        Entry folder;
        folder.folder = true;
        return folder;
    }();
    const std::string key = KeyOf(path);
    if (key.empty()) return &root;
    const auto it = entries_.find(key);
    return it == entries_.end() ? nullptr : &it->second;
}

}  // namespace Sim
