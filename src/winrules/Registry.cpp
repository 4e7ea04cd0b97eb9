// The simulated machine's registry.
#include "Registry.h"

#include "Paths.h"

namespace Sim {

namespace {

constexpr const char* RootNames[] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE", "HKEY_USERS",
                                     "HKEY_CURRENT_CONFIG"};

std::size_t Index(RegistryRootKey root) { return static_cast<std::size_t>(root); }

}  // namespace

const char* RootKeyName(RegistryRootKey root) { return RootNames[Index(root)]; }

std::optional<RegistryRootKey> RootKeyNamed(const std::string& name)
{
    for (std::size_t i = 0; i < sizeof RootNames / sizeof RootNames[0]; ++i) {
        if (SameName(name, RootNames[i])) return static_cast<RegistryRootKey>(i);
    }
    return std::nullopt;
}

Registry::Key& Registry::Make(RegistryRootKey root, const std::string& path)
{
    auto& keys = keys_[Index(root)];
    // The keys above it first, each with the spelling this path gives it.
    for (std::size_t slash = path.find('\\'); slash != std::string::npos; slash = path.find('\\', slash + 1)) {
        const std::string above = path.substr(0, slash);
        keys.try_emplace(Folded(above), Key{above, {}});
    }
    return keys.try_emplace(Folded(path), Key{path, {}}).first->second;
}

void Registry::CreateKey(RegistryRootKey root, const std::string& path) { Make(root, path); }

bool Registry::DeleteTree(RegistryRootKey root, const std::string& path)
{
    if (path.empty()) return false;
    auto& keys = keys_[Index(root)];
    const std::string folded = Folded(path);
    const auto first = keys.find(folded);
    if (first == keys.end()) return false;
    auto last = first;
    const std::string below = folded + "\\";
    for (++last; last != keys.end() && last->first.compare(0, below.size(), below) == 0; ++last) {
    }
    keys.erase(first, last);
    return true;
}

void Registry::SetValue(RegistryRootKey root, const std::string& path, const std::string& name, RegistryValue value)
{
    Key& key = Make(root, path);
    auto [it, added] = key.values.try_emplace(Folded(name), Named{name, {}});
    it->second.value = std::move(value);
}

bool Registry::DeleteValue(RegistryRootKey root, const std::string& path, const std::string& name)
{
    auto& keys = keys_[Index(root)];
    const auto key = keys.find(Folded(path));
    return key != keys.end() && key->second.values.erase(Folded(name)) > 0;
}

const Registry::Key* Registry::FindKey(RegistryRootKey root, const std::string& path) const
{
    static const Key rootKey;
    const auto& keys = keys_[Index(root)];
    const auto key = keys.find(Folded(path));
    if (key != keys.end()) return &key->second;
    return path.empty() ? &rootKey : nullptr;
}

const RegistryValue* Registry::FindValue(RegistryRootKey root, const std::string& path, const std::string& name) const
{
    const Key* key = FindKey(root, path);
    if (key == nullptr) return nullptr;
    const auto value = key->values.find(Folded(name));
    return value != key->values.end() ? &value->second.value : nullptr;
}

std::vector<const Registry::Key*> Registry::Keys(RegistryRootKey root) const
{
    std::vector<const Key*> all;
    for (const auto& [folded, key] : keys_[Index(root)]) {
        if (!folded.empty()) all.push_back(&key);
    }
    return all;
}

}  // namespace Sim
