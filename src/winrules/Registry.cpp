// The simulated machine's registry.
#include "Registry.h"

#include "Paths.h"

#include <utility>

namespace Sim {

namespace {

// A name's position here is the value of its RegistryRootKey, since Index and RootKeyNamed cast
// between the two: reordering this list alone would give keys the wrong root. The names must stay
// in capitals, because RootKeyNamed raises only the name it is given.
constexpr const char* RootNames[] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE", "HKEY_USERS",
                                     "HKEY_CURRENT_CONFIG"};

std::size_t Index(RegistryRootKey root) { return static_cast<std::size_t>(root); }

}  // namespace

// Nothing checks the range, so `root` must be one of the five listed.
const char* RootKeyName(RegistryRootKey root) { return RootNames[Index(root)]; }

// The whole name must match, in either case: "hkey_users" finds its root, while the short form
// "HKLM" gives nullopt.
std::optional<RegistryRootKey> RootKeyNamed(std::string_view name)
{
    // Compared in place: every key line of a large script names its root.
    const auto same = [&name](const char* root) {
        std::size_t i = 0;
        for (; root[i] != '\0'; ++i) {
            if (i == name.size()) return false;
            char c = name[i];
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
            if (c != root[i]) return false;
        }
        // The root's name has matched to its end; a longer name such as "HKEY_USERSX" (11
        // characters against 10) is turned down here.
        return i == name.size();
    };
    for (std::size_t i = 0; i < sizeof RootNames / sizeof RootNames[0]; ++i) {
        if (same(RootNames[i])) return static_cast<RegistryRootKey>(i);
    }
    return std::nullopt;
}

// Climbs to the root, the one key without a parent, then joins the names downwards. The root's own
// name is left out, so a root gives "".
std::string Registry::Key::Path() const
{
    if (parent == nullptr) return std::string();
    std::vector<const Key*> chain;
    std::size_t length = 0;
    for (const Key* key = this; key->parent != nullptr; key = key->parent) {
        chain.push_back(key);
        length += key->name.size() + 1;
    }
    std::string path;
    path.reserve(length);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (it != chain.rbegin()) path += '\\';
        path += (*it)->name;
    }
    return path;
}

Registry::Registry() = default;

namespace {

// Each name of a path in turn, with its folded form: `visit(name, folded)` returns false to stop.
template <class Visit>
void ForEachName(const std::string& path, Visit visit)
{
    // An empty path means the root itself. Without this return the loop would visit one empty
    // name, and CreateKey would make a nameless child.
    if (path.empty()) return;
    std::size_t start = 0;
    for (;;) {
        const std::size_t slash = path.find('\\', start);
        // Backslashes are not trimmed: "A\" visits "A" and then "", so a trailing one must be
        // dropped before the path comes here.
        const std::string name = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (!visit(name, Folded(name))) return;
        if (slash == std::string::npos) return;
        start = slash + 1;
    }
}

}  // namespace

Registry::Key& Registry::CreateKey(RegistryRootKey root, const std::string& path)
{
    // The keys above it first, each with the spelling this path gives it when it is new.
    Key* key = &roots_[Index(root)];
    ForEachName(path, [&key](const std::string& name, const std::string& folded) {
        // A key already there keeps its first spelling: after "Software", creating "SOFTWARE\Foo"
        // adds only Foo. A new entry holds a null pointer until the next line fills it.
        auto [it, added] = key->children.try_emplace(folded);
        if (added) it->second = std::make_unique<Key>(Key{name, key, {}, {}});
        key = it->second.get();
        return true;
    });
    return *key;
}

Registry::Key* Registry::Find(RegistryRootKey root, const std::string& path) const
{
    const Key* key = &roots_[Index(root)];
    ForEachName(path, [&key](const std::string&, const std::string& folded) {
        const auto it = key->children.find(folded);
        key = it != key->children.end() ? it->second.get() : nullptr;
        // Stops at the first missing name, so the null `key` is not followed on the next visit.
        return key != nullptr;
    });
    return const_cast<Key*>(key);
}

bool Registry::DeleteTree(RegistryRootKey root, const std::string& path)
{
    // A root has no parent to be removed from, so it is refused before `parent` is used below.
    if (path.empty()) return false;
    Key* key = Find(root, path);
    if (key == nullptr) return false;
    Key* parent = const_cast<Key*>(key->parent);
    // Deep trees are taken apart from below, so that freeing them needs no deep recursion.
    std::unique_ptr<Key> removed = std::move(parent->children.at(Folded(key->name)));
    // `key` is still alive, owned by `removed`, so its name can be read for the erase.
    parent->children.erase(Folded(key->name));
    std::vector<std::unique_ptr<Key>> pending;
    pending.push_back(std::move(removed));
    while (!pending.empty()) {
        std::unique_ptr<Key> next = std::move(pending.back());
        pending.pop_back();
        // `next` is freed at the end of each turn with only emptied pointers among its children,
        // so its destructor goes no deeper.
        for (auto& [folded, child] : next->children) pending.push_back(std::move(child));
    }
    return true;
}

void Registry::SetValue(Key& key, const std::string& name, RegistryValue value)
{
    // A value set again keeps the spelling of its first name; only its type and data are replaced.
    auto [it, added] = key.values.try_emplace(Folded(name), Named{name, {}});
    it->second.value = std::move(value);
}

void Registry::SetValue(RegistryRootKey root, const std::string& path, const std::string& name, RegistryValue value)
{
    SetValue(CreateKey(root, path), name, std::move(value));
}

bool Registry::DeleteValue(Key& key, const std::string& name) { return key.values.erase(Folded(name)) > 0; }

bool Registry::DeleteValue(RegistryRootKey root, const std::string& path, const std::string& name)
{
    // Looked up with Find, not CreateKey, so that deleting a value under a missing key makes no
    // key.
    Key* key = Find(root, path);
    return key != nullptr && DeleteValue(*key, name);
}

const Registry::Key* Registry::FindKey(RegistryRootKey root, const std::string& path) const { return Find(root, path); }

// Null means that either the key or the value is missing. The pointer leads into the registry
// itself, so it must not be used once the value or a key above it is deleted.
const RegistryValue* Registry::FindValue(RegistryRootKey root, const std::string& path, const std::string& name) const
{
    const Key* key = FindKey(root, path);
    if (key == nullptr) return nullptr;
    const auto value = key->values.find(Folded(name));
    return value != key->values.end() ? &value->second.value : nullptr;
}

std::vector<const Registry::Key*> Registry::Keys(RegistryRootKey root) const
{
    // Parents before their children, children in name order, without recursion.
    std::vector<const Key*> all;
    // Each entry is a key with the next of its children to visit. A root holding A (with child B)
    // and C gives A, A\B, C; the root itself is not listed.
    std::vector<std::pair<const Key*, decltype(roots_[0].children.cbegin())>> stack;
    const Key& top = roots_[Index(root)];
    stack.emplace_back(&top, top.children.cbegin());
    while (!stack.empty()) {
        auto& [key, next] = stack.back();
        if (next == key->children.cend()) {
            stack.pop_back();
            continue;
        }
        // The iterator moves on before the push below, which may move the stack's storage and
        // leave `key` and `next` dangling.
        const Key* child = (next++)->second.get();
        all.push_back(child);
        stack.emplace_back(child, child->children.cbegin());
    }
    return all;
}

// Empties each root the way DeleteTree does, since the default destruction would nest calls for
// every level of a deep tree.
Registry::~Registry()
{
    for (Key& root : roots_) {
        std::vector<std::unique_ptr<Key>> pending;
        for (auto& [folded, child] : root.children) pending.push_back(std::move(child));
        while (!pending.empty()) {
            std::unique_ptr<Key> next = std::move(pending.back());
            pending.pop_back();
            for (auto& [folded, child] : next->children) pending.push_back(std::move(child));
        }
    }
}

}  // namespace Sim
