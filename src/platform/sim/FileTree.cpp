// The files and folders of one simulated volume, and the source behind it.
#include "FileTree.h"

#include <stdexcept>

#include "Paths.h"

namespace Sim {

namespace {

// The tree's key for a relative path: normalised like a path below a root, then folded.
std::string KeyOf(const std::string& path) { return Folded(BelowRoot(path)); }

}  // namespace

FileTree::Entry& FileTree::Put(const std::string& path)
{
    const std::string key = KeyOf(path);
    if (key.empty()) throw std::invalid_argument("FileTree: the root cannot be replaced: '" + path + "'");
    for (std::size_t slash = key.find('\\'); slash != std::string::npos; slash = key.find('\\', slash + 1)) {
        const auto [parent, created] = entries_.try_emplace(key.substr(0, slash));
        if (!created && !parent->second.folder) {
            throw std::invalid_argument("FileTree: a file stands where a folder is needed: '" + path + "'");
        }
        parent->second.folder = true;
        removed_.erase(parent->first);
    }
    removed_.erase(key);
    return entries_[key];
}

void FileTree::AddFolder(const std::string& path)
{
    Entry& entry = Put(path);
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
    const bool fromSource = Asked(key, BelowRoot(path)) != nullptr && entries_.count(key) == 0;
    if (fromSource) {
        removed_.insert(key);
        return true;
    }
    const auto first = entries_.find(key);
    if (first == entries_.end()) return false;
    entries_.erase(first);
    if (mounted_) removed_.insert(key);
    const std::string below = key + "\\";
    for (auto it = entries_.lower_bound(below); it != entries_.end() && it->first.compare(0, below.size(), below) == 0;) {
        it = entries_.erase(it);
    }
    return true;
}

bool FileTree::Removed(const std::string& key) const
{
    if (removed_.empty()) return false;
    for (std::size_t end = key.find('\\'); ; end = key.find('\\', end + 1)) {
        if (removed_.count(key.substr(0, end)) != 0) return true;
        if (end == std::string::npos) return false;
    }
}

const FileTree::Entry* FileTree::Asked(const std::string& key, const std::string& question) const
{
    if (!mounted_ || Removed(key)) return nullptr;
    // Kept by the question as asked: the source may read a path otherwise than this splitter does
    // (text in a double-byte code page, whose trail byte may be a backslash).
    const std::string asked = Folded(question);
    auto said = mounted_->said.find(asked);
    if (said == mounted_->said.end()) {
        std::optional<Entry> entry;
        switch (mounted_->source->KindAt(question)) {
        case SourceKind::Folder:
            entry.emplace();
            entry->folder = true;
            break;
        case SourceKind::File:
            entry.emplace();
            entry->program = mounted_->program;
            entry->unread = true;
            break;
        case SourceKind::Unknown: mounted_->unknown.insert(asked); break;
        case SourceKind::Missing: break;
        }
        said = mounted_->said.emplace(asked, std::move(entry)).first;
    }
    return said->second ? &*said->second : nullptr;
}

const FileTree::Entry* FileTree::Find(const std::string& path, const std::string& asked) const
{
    static const Entry root = [] {
        Entry folder;
        folder.folder = true;
        return folder;
    }();
    const std::string below = BelowRoot(path);
    const std::string key = Folded(below);
    if (key.empty()) return &root;
    const auto it = entries_.find(key);
    if (it != entries_.end()) return &it->second;
    return Asked(key, asked.empty() ? below : asked);
}

const FileContent* FileTree::Content(const std::string& path, const std::string& asked) const
{
    const Entry* entry = Find(path, asked);
    if (entry == nullptr || entry->folder) return nullptr;
    if (entry->unread) {
        // Only a source's entries are unread, and they live in the shared record of what it said.
        const std::string question = asked.empty() ? BelowRoot(path) : asked;
        Entry& kept = *mounted_->said.at(Folded(question));
        kept.content = std::make_shared<const FileContent>(mounted_->source->Read(question));
        kept.unread = false;
    }
    return entry->content.get();
}

bool FileTree::Unknown(const std::string& path, const std::string& asked) const
{
    const std::string key = KeyOf(path);
    if (!mounted_ || key.empty() || entries_.count(key) != 0) return false;
    Find(path, asked);
    return mounted_->unknown.count(Folded(asked.empty() ? BelowRoot(path) : asked)) != 0;
}

void FileTree::Mount(std::shared_ptr<FileSource> source, Program program)
{
    mounted_ = std::make_shared<Mounted>();
    mounted_->source = std::move(source);
    mounted_->program = std::move(program);
}

}  // namespace Sim
