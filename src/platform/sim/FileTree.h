// The files and folders of one simulated volume (a fixed drive or a disc), and the disc type
// that an optical drive holds.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "FileSource.h"
#include "IniReader.h"
#include "Program.h"
#include "RegScript.h"

namespace Sim {

// A file's bytes, shared by every machine (and every disc) given the same file, with the index of
// its profile reads, made on the first of them: a large job list read by many dry runs is held
// and indexed once. Whoever holds an index of the file already may give it instead.
class FileContent {
public:
    explicit FileContent(std::string bytes) : bytes_(std::make_shared<const std::string>(std::move(bytes))) {}
    // Bytes held elsewhere too (the tool's checks), shared rather than copied.
    explicit FileContent(std::shared_ptr<const std::string> bytes) : bytes_(std::move(bytes)) {}
    const std::string& Bytes() const { return *bytes_; }
    const Ini::ProfileLookup& Profile() const
    {
        if (given_ != nullptr) return *given_;
        if (!profile_) profile_ = std::make_unique<Ini::ProfileIndex>(*bytes_);
        return *profile_;
    }
    // An index that reads as FindValue reads these bytes, which must outlive the content's use.
    void UseIndex(const Ini::ProfileLookup* index) { given_ = index; }

private:
    const std::shared_ptr<const std::string> bytes_;
    const Ini::ProfileLookup* given_ = nullptr;
    mutable std::unique_ptr<Ini::ProfileIndex> profile_;
};

// Paths here are relative to the volume's root, with backslashes ("bin\Plinder.exe"); names
// compare without regard to case, as on Windows. Adding an entry adds its parent folders. A
// volume may have a source behind it, asked about the paths that its own entries miss: what the
// source says is kept, so each path is asked once and each file's bytes are read once.
class FileTree {
public:
    struct Entry {
        bool folder = false;
        std::shared_ptr<const FileContent> content;  // the bytes of a file
        std::optional<Program> program;  // set when the file is an executable
        // Set for a registry script that the registry editor takes as read already: the caller
        // read it once for every machine that imports it (its bytes are then not held here).
        std::shared_ptr<const RegScript::ReadOnce> regScript;
        bool unread = false;  // a source's file whose bytes were not asked for yet
    };

    void AddFolder(const std::string& path);
    void AddFile(const std::string& path, std::string content);
    void AddFile(const std::string& path, std::shared_ptr<const FileContent> content);
    void AddProgram(const std::string& path, Program program);
    void AddRegScript(const std::string& path, std::shared_ptr<const RegScript::ReadOnce> script);
    // Removes a file, or a folder with everything below it (the source's too); false when nothing
    // was there.
    bool Remove(const std::string& path);
    // The entry at path ("" is the root folder), or null.
    // `asked`, when given, is the path below the root as the program wrote it, which a source is
    // asked with instead (it reads the path as Windows does, in the image's code page).
    const Entry* Find(const std::string& path, const std::string& asked = std::string()) const;
    // The bytes of the file at path, read from the source the first time; null for a folder or a
    // missing file.
    const FileContent* Content(const std::string& path, const std::string& asked = std::string()) const;
    // Whether the source could not say what stands at path (FileSource's Unknown).
    bool Unknown(const std::string& path, const std::string& asked = std::string()) const;

    // Puts `source` behind the volume: every file it holds runs as `program` when started.
    void Mount(std::shared_ptr<FileSource> source, Program program);

private:
    Entry& Put(const std::string& path);
    const Entry* Asked(const std::string& key, const std::string& question) const;
    bool Removed(const std::string& key) const;
    std::map<std::string, Entry> entries_;  // keyed by the folded, normalised path

    struct Mounted {
        std::shared_ptr<FileSource> source;
        Program program;
        // What the source said, by key; none for a path it does not hold or cannot tell.
        std::map<std::string, std::optional<Entry>> said;
        std::set<std::string> unknown;
    };
    std::shared_ptr<Mounted> mounted_;  // shared by the copies of a Medium, as is the disc itself
    std::set<std::string> removed_;     // keys taken away, with everything below them
};

// A disc: its files, its size, how long a drive takes after its tray closes before it can read
// it, and which disc of a set it is, which the trace names when it is put in or taken out.
struct Medium {
    FileTree files;
    Ms readyAfterMs = 0;
    std::int64_t totalBytes = 700LL * 1024 * 1024;
    int disc = 0;  // 0: not told

    Medium& IsDisc(int number)
    {
        disc = number;
        return *this;
    }
    Medium& AddFile(const std::string& path, std::string content = {})
    {
        files.AddFile(path, std::move(content));
        return *this;
    }
    Medium& AddFile(const std::string& path, std::shared_ptr<const FileContent> content)
    {
        files.AddFile(path, std::move(content));
        return *this;
    }
    Medium& AddProgram(const std::string& path, Program program)
    {
        files.AddProgram(path, std::move(program));
        return *this;
    }
    Medium& AddFolder(const std::string& path)
    {
        files.AddFolder(path);
        return *this;
    }
    Medium& ReadyAfter(Ms ms)
    {
        readyAfterMs = ms;
        return *this;
    }
    // The disc's files are those of `source`; each runs as `program` when started.
    Medium& From(std::shared_ptr<FileSource> source, Program program)
    {
        files.Mount(std::move(source), std::move(program));
        return *this;
    }
};

}  // namespace Sim
