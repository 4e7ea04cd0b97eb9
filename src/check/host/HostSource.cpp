// The host's folders behind the simulated machine's volumes.
#include "HostSource.h"

#include <functional>

#include "CodePages.h"
#include "DiscChecks.h"

namespace Check {

namespace {

// Folds the four host kinds into what the simulated machine tells apart. Unknown does not come
// from here: only HostImageSource::KindAt gives it, for a path outside the image.
Sim::SourceKind KindOf(const HostEntry& entry)
{
    switch (entry.kind) {
    case HostKind::Folder: return Sim::SourceKind::Folder;
    case HostKind::File: return Sim::SourceKind::File;
    // A FIFO, socket or device: no file to Windows, and never opened.
    case HostKind::Other:
    case HostKind::Missing: break;
    }
    return Sim::SourceKind::Missing;
}

// Both sources read through this: they differ only in `read`, and anything but a regular file, or
// a failed read, ends in UnreadableInput instead of empty bytes.
std::shared_ptr<const std::string> ReadOrThrow(const HostEntry& entry, const std::function<FileBytes(const HostEntry&)>& read)
{
    if (entry.kind != HostKind::File) throw UnreadableInput(entry.hostPath + ": no longer a file");
    FileBytes bytes = read(entry);
    if (!bytes.ok) throw UnreadableInput(bytes.error);
    return std::move(bytes.shared);
}

}  // namespace

// The path is passed on undecoded, since ResolveBelow decodes ANSI text itself; HostImageSource
// has to decode first, because LookBelowRoot takes UTF-8.
Sim::SourceKind HostFolderSource::KindAt(const std::string& below) { return KindOf(ResolveBelow(folder_, below)); }

std::shared_ptr<const std::string> HostFolderSource::Read(const std::string& below)
{
    return ReadOrThrow(ResolveBelow(folder_, below),
                       [](const HostEntry& entry) { return ReadHostFile(entry.hostPath, MaxFileBytes); });
}

namespace {

// The machine's paths are ANSI text in the image's code page; the image's names are UTF-8.
std::string Decoded(const std::string& below)
{
    const HostRun* run = HostRun::Active();
    return AnsiToUtf8(below, run != nullptr ? run->CodePage() : DefaultCodePage);
}

}  // namespace

Sim::SourceKind HostImageSource::KindAt(const std::string& below)
{
    if (const auto kept = kinds_.find(below); kept != kinds_.end()) return kept->second;
    const std::optional<HostEntry> entry = image_.LookBelowRoot(Decoded(below));
    // With only a sysprep folder given, "Windows\x.exe" has no entry and is Unknown, while an
    // absent "sysprep\x.exe" has an empty entry and is Missing.
    const Sim::SourceKind kind = entry ? KindOf(*entry) : Sim::SourceKind::Unknown;
    kinds_.emplace(below, kind);
    return kind;
}

std::shared_ptr<const std::string> HostImageSource::Read(const std::string& below)
{
    // Looked up afresh, as kinds_ keeps only the kind and not the host path that the read needs.
    const std::optional<HostEntry> entry = image_.LookBelowRoot(Decoded(below));
    if (!entry) throw UnreadableInput("C:\\" + below + ": outside the image given");
    return ReadOrThrow(*entry, [this](const HostEntry& found) { return image_.Read(found, MaxFileBytes); });
}

}  // namespace Check
