// The seam's files, profiles and registry on the simulated machine.
#include <cstring>

#include "IniReader.h"
#include "Paths.h"
#include "Platform.h"
#include "SeamSupport.h"
#include "WinConstants.h"

namespace Sim {

namespace {

constexpr long ERROR_INVALID_HANDLE = 6;

// A file read on an optical drive that cannot read its disc now (no disc, the tray open, the
// disc still spinning up) fails on Windows, after a "no disk" prompt unless critical errors are
// turned off; the program is meant to ask the drive's size first. Recorded as its mistake.
const FileTree::Entry* ReadLookup(State& state, const std::string& path, const char* function)
{
    const auto split = SplitPath(path, state.CurrentFolder());
    const DriveState* drive = split ? state.Drive(split->drive) : nullptr;
    if (drive != nullptr && drive->Optical() && state.ReadableVolume(split->drive) == nullptr) {
        state.Fault(std::string(function) + " on [" + path + "], whose drive " + split->drive +
                    ": cannot read a disc now");
        return nullptr;
    }
    return state.Lookup(path);
}

const Ini::ProfileLookup* IniText(State& state, const char* file, const char* function)
{
    if (file == nullptr) return nullptr;
    // A bare file name means one in the Windows folder.
    const std::string path = std::strpbrk(file, "\\/:") != nullptr ? std::string(file) : JoinPath("C:\\Windows", file);
    const FileTree::Entry* entry = ReadLookup(state, path, function);
    if (entry == nullptr || entry->folder) return nullptr;
    // A program or a script read already holds no bytes: to the profile functions it is empty.
    static const FileContent Empty{std::string()};
    return entry->content ? &entry->content->Profile() : &Empty.Profile();
}

}  // namespace

}  // namespace Sim

namespace Win {

using Sim::Bound;
using Sim::HandleRecord;
using Sim::State;

// ---- Files and profiles -----------------------------------------------------------------------

std::uint32_t GetModuleFileNameA(char* buffer, std::uint32_t size)
{
    State& state = Bound("GetModuleFileNameA");
    return static_cast<std::uint32_t>(Sim::CopyBounded(state.modulePath, buffer, size));
}

std::uint32_t SearchPathA(const char* folder, const char* fileName, char* buffer, std::uint32_t size)
{
    State& state = Bound("SearchPathA");
    if (folder == nullptr || fileName == nullptr) {
        state.Fault("SearchPathA without a folder or file name (only a search of one folder is simulated)");
        return 0;
    }
    const std::string name = fileName;
    const bool full = name.size() >= 2 && (name[1] == ':' || name[0] == '\\');
    const std::string tried = full ? name : Sim::JoinPath(folder, name);
    // Like Windows' search, it finds folders as well as files.
    if (state.Lookup(tried) == nullptr) return 0;
    // What it gives is the full path, normalised as GetFullPathName does.
    const auto split = Sim::SplitPath(tried, state.CurrentFolder());
    const std::string path = std::string(1, split->drive) + ":\\" + split->below;
    if (path.size() < size) return static_cast<std::uint32_t>(Sim::CopyBounded(path, buffer, size));
    // Too small: the size it needs, and an empty buffer.
    Sim::CopyBounded(std::string(), buffer, size);
    return static_cast<std::uint32_t>(path.size() + 1);
}

std::uint32_t GetFileAttributesA(const char* path)
{
    State& state = Bound("GetFileAttributesA");
    if (path == nullptr) return INVALID_FILE_ATTRIBUTES;
    const Sim::FileTree::Entry* entry = Sim::ReadLookup(state, path, "GetFileAttributesA");
    if (entry == nullptr) return INVALID_FILE_ATTRIBUTES;
    constexpr std::uint32_t FILE_ATTRIBUTE_READONLY = 0x01;
    constexpr std::uint32_t FILE_ATTRIBUTE_ARCHIVE = 0x20;
    std::uint32_t attributes = entry->folder ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
    const auto split = Sim::SplitPath(path, state.CurrentFolder());
    if (split && state.Drive(split->drive)->Optical()) attributes |= FILE_ATTRIBUTE_READONLY;
    return attributes;
}

std::uint32_t GetPrivateProfileStringA(const char* section, const char* key, const char* defaultValue, char* buffer,
                                       std::uint32_t size, const char* file)
{
    State& state = Bound("GetPrivateProfileStringA");
    if (section == nullptr || key == nullptr) {
        state.Fault("GetPrivateProfileStringA without a section or key (listing them is not simulated)");
        return Sim::CopyBounded(std::string(), buffer, size);
    }
    return Sim::Ini::GetString(Sim::IniText(state, file, "GetPrivateProfileStringA"), section, key, defaultValue, buffer, size);
}

std::int32_t GetPrivateProfileIntA(const char* section, const char* key, std::int32_t defaultValue, const char* file)
{
    State& state = Bound("GetPrivateProfileIntA");
    if (section == nullptr || key == nullptr) {
        state.Fault("GetPrivateProfileIntA without a section or key");
        return defaultValue;
    }
    return Sim::Ini::GetInt(Sim::IniText(state, file, "GetPrivateProfileIntA"), section, key, defaultValue);
}

// ---- Registry ---------------------------------------------------------------------------------

void RegCloseKey(std::uintptr_t key)
{
    State& state = Bound("RegCloseKey");
    if (state.Handle(key, HandleRecord::Kind::Key, "RegCloseKey") != nullptr) state.handles.erase(key);
}

long RegOpenKeyExA(RegistryRoot root, const char* subKey, std::uint32_t access, RegistryKey& key)
{
    State& state = Bound("RegOpenKeyExA");
    key.Adopt(0);
    if (subKey == nullptr) {
        state.Fault("RegOpenKeyExA without a key path");
        return ERROR_FILE_NOT_FOUND;
    }
    if ((access & ~KEY_QUERY_VALUE) != 0) state.Fault("RegOpenKeyExA asks for more than reading: " + Sim::Hex(access));
    const Sim::RegistryRootKey rootKey =
        root == RegistryRoot::CurrentUser ? Sim::RegistryRootKey::CurrentUser : Sim::RegistryRootKey::Users;
    if (state.registry.FindKey(rootKey, subKey) == nullptr) return ERROR_FILE_NOT_FOUND;
    HandleRecord record;
    record.kind = HandleRecord::Kind::Key;
    record.root = rootKey;
    record.key = subKey;
    key.Adopt(state.OpenHandle(record));
    return ERROR_SUCCESS;
}

long RegQueryValueExA(const RegistryKey& key, const char* valueName, std::uint8_t* data, std::uint32_t& size)
{
    State& state = Bound("RegQueryValueExA");
    const HandleRecord* handle = state.Handle(key.Get(), HandleRecord::Kind::Key, "RegQueryValueExA");
    if (handle == nullptr) return Sim::ERROR_INVALID_HANDLE;
    const Sim::RegistryValue* value =
        state.registry.FindValue(handle->root, handle->key, valueName != nullptr ? valueName : "");
    // A key deleted while it is open (a registry script may do that) reads as empty.
    if (value == nullptr) return ERROR_FILE_NOT_FOUND;

    const std::vector<std::uint8_t>& bytes = value->data;
    if (data != nullptr && bytes.size() > size) {
        // What the buffer holds now is undefined; make any use of it show.
        std::memset(data, 0xCC, size);
        size = static_cast<std::uint32_t>(bytes.size());
        return ERROR_MORE_DATA;
    }
    if (data != nullptr && !bytes.empty()) std::memcpy(data, bytes.data(), bytes.size());
    size = static_cast<std::uint32_t>(bytes.size());
    return ERROR_SUCCESS;
}

}  // namespace Win
