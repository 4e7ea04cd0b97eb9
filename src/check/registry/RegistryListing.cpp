// The registry a dry run leaves, listed from the scripts that landed.
#include "RegistryListing.h"

#include <algorithm>
#include <climits>
#include <stdexcept>
#include <utility>

#include "Paths.h"

namespace Check {

namespace {

using Sim::RegScript::Operation;

constexpr std::uint32_t None = UINT32_MAX;
constexpr std::size_t RootCount = 5;

char Fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::uint64_t Hash(std::uint32_t parent, std::string_view name)
{
    std::uint64_t hash = 0xcbf29ce484222325ull ^ (static_cast<std::uint64_t>(parent) * 0x9E3779B97F4A7C15ull);
    for (const char c : name) hash = (hash ^ static_cast<unsigned char>(Fold(c))) * 0x100000001b3ull;
    return hash ^ (hash >> 29);
}

// As the registry's maps order folded names: byte by byte, unsigned, a prefix first.
bool FoldedLess(std::string_view left, std::string_view right)
{
    const std::size_t common = std::min(left.size(), right.size());
    for (std::size_t i = 0; i < common; ++i) {
        const auto a = static_cast<unsigned char>(Fold(left[i]));
        const auto b = static_cast<unsigned char>(Fold(right[i]));
        if (a != b) return a < b;
    }
    return left.size() < right.size();
}

}  // namespace

RegistryListing::RegistryListing(const Sim::Registry& before)
{
    for (std::size_t root = 0; root < RootCount; ++root) nodes_.push_back({None, false, 0, std::string_view()});
    slots_.assign(1024, 0);
    for (std::size_t root = 0; root < RootCount; ++root) {
        const auto rootKey = static_cast<Sim::RegistryRootKey>(root);
        for (const Sim::Registry::Key* key : before.Keys(rootKey)) {
            names_.push_back(std::make_unique<std::string>(key->Path()));
            const std::uint32_t node = KeyAt(rootKey, *names_.back(), true);
            for (const auto& [folded, value] : key->values) {
                events_.push_back({node, static_cast<std::uint32_t>(before_.size()), BeforeRun, true});
                before_.push_back(value);
            }
        }
    }
}

void RegistryListing::Grow()
{
    std::vector<std::uint32_t> slots(slots_.size() * 2, 0);
    const std::size_t mask = slots.size() - 1;
    for (std::uint32_t slot : slots_) {
        if (slot == 0) continue;
        std::size_t at = nodes_[slot - 1].hash & mask;
        while (slots[at] != 0) at = (at + 1) & mask;
        slots[at] = slot;
    }
    slots_.swap(slots);
}

std::uint32_t RegistryListing::Child(std::uint32_t parent, std::string_view name, bool make)
{
    const std::uint64_t hash = Hash(parent, name);
    const std::size_t mask = slots_.size() - 1;
    std::size_t at = hash & mask;
    // A deleted key stays in the table, so that the keys below it, which nothing reaches any more,
    // need not be looked for: a key made again at its path is a new one.
    for (; slots_[at] != 0; at = (at + 1) & mask) {
        const Node& node = nodes_[slots_[at] - 1];
        if (node.hash == hash && node.parent == parent && !node.deleted && Sim::SameName(node.name, name)) {
            return slots_[at] - 1;
        }
    }
    if (!make) return None;
    if (nodes_.size() >= UINT32_MAX - 1) throw std::length_error("more registry keys than a listing holds");
    const auto index = static_cast<std::uint32_t>(nodes_.size());
    nodes_.push_back({parent, false, hash, name});
    slots_[at] = index + 1;
    if (nodes_.size() * 2 > slots_.size()) Grow();
    return index;
}

std::uint32_t RegistryListing::KeyAt(Sim::RegistryRootKey root, std::string_view path, bool make)
{
    // Each name of the path in turn, an empty one between two backslashes too, as the registry
    // splits it.
    std::uint32_t key = static_cast<std::uint32_t>(root);
    if (path.empty()) return key;
    std::size_t start = 0;
    for (;;) {
        const std::size_t slash = path.find('\\', start);
        const std::string_view name = path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        key = Child(key, name, make);
        if (key == None || slash == std::string_view::npos) return key;
        start = slash + 1;
    }
}

// The listing as Sim::RegScript::ApplyTo's target: keys made and deleted among its nodes, values
// set and deleted as events that name the script's operations.
struct RegistryListing::Target {
    using Handle = std::uint32_t;
    RegistryListing& listing;
    const Sim::RegScript::Script& script;
    std::uint16_t source;

    Handle CreateKey(const Sim::RegScript::KeyName& name) { return listing.KeyAt(name.root, name.path, true); }
    void DeleteTree(const Sim::RegScript::KeyName& name)
    {
        // The roots themselves cannot be deleted.
        const std::uint32_t key = name.path.empty() ? None : listing.KeyAt(name.root, name.path, false);
        if (key != None) listing.nodes_[key].deleted = true;
    }
    void SetValue(Handle key, const Operation& operation) { listing.events_.push_back({key, At(operation), source, true}); }
    void DeleteValue(Handle key, const Operation& operation)
    {
        listing.events_.push_back({key, At(operation), source, false});
    }
    void DeleteValue(const Sim::RegScript::KeyName& name, const Operation& operation)
    {
        // Deleting a value makes no key.
        const std::uint32_t key = listing.KeyAt(name.root, name.path, false);
        if (key != None) DeleteValue(key, operation);
    }
    std::uint32_t At(const Operation& operation) const
    {
        return static_cast<std::uint32_t>(&operation - script.operations.data());
    }
};

void RegistryListing::Apply(std::shared_ptr<const Sim::RegScript::Script> script)
{
    if (!script) return;
    if (scripts_.size() >= BeforeRun) throw std::length_error("more registry scripts than a listing holds");
    const auto source = static_cast<std::uint16_t>(scripts_.size());
    scripts_.push_back(script);
    events_.reserve(events_.size() + script->operations.size());
    Target target{*this, *script, source};
    Sim::RegScript::ApplyTo(*script, target);
}

std::string RegistryListing::NameOf(const Event& event) const
{
    if (event.source == BeforeRun) return before_[event.at].name;
    const Sim::RegScript::Script& script = *scripts_[event.source];
    return script.Name(script.operations[event.at]);
}

Sim::RegistryValue RegistryListing::ValueOf(const Event& event) const
{
    if (event.source == BeforeRun) return before_[event.at].value;
    const Sim::RegScript::Script& script = *scripts_[event.source];
    return script.Value(script.operations[event.at]);
}

void RegistryListing::ForEach(const Visit& visit) const
{
    // A key is there when neither it nor a key above it was deleted; a parent comes before its
    // children in nodes_.
    const std::size_t count = nodes_.size();
    std::vector<bool> there(count, true);
    for (std::size_t i = RootCount; i < count; ++i) there[i] = !nodes_[i].deleted && there[nodes_[i].parent];

    // The children of each key, and the events of each key, in one array each (by counting).
    std::vector<std::uint32_t> childStart(count + 1, 0);
    for (std::size_t i = RootCount; i < count; ++i) {
        if (there[i]) ++childStart[nodes_[i].parent + 1];
    }
    for (std::size_t i = 0; i < count; ++i) childStart[i + 1] += childStart[i];
    std::vector<std::uint32_t> children(childStart[count]);
    {
        std::vector<std::uint32_t> next(childStart.begin(), childStart.end() - 1);
        for (std::size_t i = RootCount; i < count; ++i) {
            if (there[i]) children[next[nodes_[i].parent]++] = static_cast<std::uint32_t>(i);
        }
    }
    for (std::size_t i = 0; i < count; ++i) {
        std::sort(children.begin() + childStart[i], children.begin() + childStart[i + 1],
                  [this](std::uint32_t a, std::uint32_t b) { return FoldedLess(nodes_[a].name, nodes_[b].name); });
    }
    std::vector<std::uint32_t> eventStart(count + 1, 0);
    for (const Event& event : events_) {
        if (there[event.node]) ++eventStart[event.node + 1];
    }
    for (std::size_t i = 0; i < count; ++i) eventStart[i + 1] += eventStart[i];
    std::vector<std::uint32_t> events(eventStart[count]);
    {
        std::vector<std::uint32_t> next(eventStart.begin(), eventStart.end() - 1);
        for (std::size_t i = 0; i < events_.size(); ++i) {
            if (there[events_[i].node]) events[next[events_[i].node]++] = static_cast<std::uint32_t>(i);
        }
    }

    // One key's values: its events by folded name, in the order they happened within a name; a
    // name is there when its last event sets it, with the data of that one and the name as
    // written by the first that set it after it was last deleted.
    std::vector<std::string> names;
    std::vector<std::uint32_t> order;
    const auto visitValues = [&](std::uint32_t node, const std::string& key) {
        const std::uint32_t first = eventStart[node];
        const std::uint32_t count = eventStart[node + 1] - first;
        names.resize(count);
        order.resize(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            names[i] = NameOf(events_[events[first + i]]);
            order[i] = i;
        }
        std::stable_sort(order.begin(), order.end(),
                         [&names](std::uint32_t a, std::uint32_t b) { return FoldedLess(names[a], names[b]); });
        for (std::size_t i = 0; i < count;) {
            std::size_t end = i + 1;
            while (end < count && Sim::SameName(names[order[end]], names[order[i]])) ++end;
            const std::string* spelling = nullptr;
            std::uint32_t last = 0;
            for (std::size_t j = i; j < end; ++j) {
                const std::uint32_t event = events[first + order[j]];
                if (!events_[event].set) {
                    spelling = nullptr;
                    continue;
                }
                if (spelling == nullptr) spelling = &names[order[j]];
                last = event;
            }
            if (spelling != nullptr) visit(key, *spelling, ValueOf(events_[last]));
            i = end;
        }
    };

    // Each root's keys, parents first, without recursion: the path grows and shrinks with the walk.
    struct Step {
        std::uint32_t node;
        std::uint32_t next;  // in children
        std::size_t length;  // of the path up to this key
    };
    std::vector<Step> stack;
    for (std::size_t root = 0; root < RootCount; ++root) {
        std::string path = Sim::RootKeyName(static_cast<Sim::RegistryRootKey>(root));
        stack.push_back({static_cast<std::uint32_t>(root), childStart[root], path.size()});
        while (!stack.empty()) {
            Step& step = stack.back();
            if (step.next == childStart[step.node + 1]) {
                stack.pop_back();
                continue;
            }
            const std::uint32_t child = children[step.next++];
            path.resize(step.length);
            path += '\\';
            path.append(nodes_[child].name.data(), nodes_[child].name.size());
            if (eventStart[child] != eventStart[child + 1]) visitValues(child, path);
            stack.push_back({child, childStart[child], path.size()});
        }
    }
}

}  // namespace Check
