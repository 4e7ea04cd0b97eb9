// The simulated machine's registry: its root keys, keys and values, with the names compared
// without case as Windows compares them.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Sim {

// The root keys a registry script may name. Each is kept as a tree of its own: the machine does
// not join HKEY_CLASSES_ROOT to HKEY_LOCAL_MACHINE\Software\Classes, nor HKEY_CURRENT_USER to a
// hive below HKEY_USERS, so a value is found again under the name it was written with. What the
// program reads, HKEY_USERS\.Default, is never reached through HKEY_CURRENT_USER.
enum class RegistryRootKey { ClassesRoot, CurrentUser, LocalMachine, Users, CurrentConfig };

// "HKEY_CURRENT_USER" and so on.
const char* RootKeyName(RegistryRootKey root);
// The root a script's key line names: the full names only, compared without case (the registry
// editor refuses "HKLM" and the other short forms that reg.exe takes).
std::optional<RegistryRootKey> RootKeyNamed(std::string_view name);

// Registry value types (winnt.h).
constexpr std::uint32_t REG_NONE = 0;
constexpr std::uint32_t REG_SZ = 1;
constexpr std::uint32_t REG_EXPAND_SZ = 2;
constexpr std::uint32_t REG_BINARY = 3;
constexpr std::uint32_t REG_DWORD = 4;
constexpr std::uint32_t REG_MULTI_SZ = 7;

struct RegistryValue {
    std::uint32_t type = 0;
    std::vector<std::uint8_t> data;  // as RegQueryValueExA gives it back
};

class Registry {
public:
    struct Named {
        std::string name;  // as written first
        RegistryValue value;
    };
    // A key holds its own name only, not its path: a key thousands of levels deep costs its
    // names once, not once for each key above it.
    struct Key {
        std::string name;       // as written first; "" for the root
        const Key* parent = nullptr;  // null for the root
        std::map<std::string, std::unique_ptr<Key>> children;  // by folded name
        std::map<std::string, Named> values;  // by folded name

        // Below its root, as written first.
        std::string Path() const;
    };

    Registry();
    ~Registry();
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    // Paths are below the root, with single backslashes and none at either end ("" is the root).
    // A key is made with the keys above it; deleting one deletes everything below it. The roots
    // themselves always exist and cannot be deleted.
    Key& CreateKey(RegistryRootKey root, const std::string& path);
    bool DeleteTree(RegistryRootKey root, const std::string& path);
    // Makes the key when it is missing.
    void SetValue(RegistryRootKey root, const std::string& path, const std::string& name, RegistryValue value);
    static void SetValue(Key& key, const std::string& name, RegistryValue value);
    bool DeleteValue(RegistryRootKey root, const std::string& path, const std::string& name);
    static bool DeleteValue(Key& key, const std::string& name);

    const Key* FindKey(RegistryRootKey root, const std::string& path) const;
    const RegistryValue* FindValue(RegistryRootKey root, const std::string& path, const std::string& name) const;
    // Every key of a root below the root itself, each before the keys below it, the keys of one
    // parent in the order of their folded names (as regedit's tree shows them).
    std::vector<const Key*> Keys(RegistryRootKey root) const;

private:
    Key* Find(RegistryRootKey root, const std::string& path) const;
    Key roots_[5];
};

}  // namespace Sim
