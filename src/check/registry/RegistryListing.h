// The registry a dry run leaves, value by value, as the JSON report lists it: built from the
// registry the run started with and the scripts that landed, in the order they landed, without a
// tree of values. A script of a million values costs a few words a value here; the name and data
// of each value are read from its script again as it is listed.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "RegScript.h"
#include "Registry.h"

namespace Check {

class RegistryListing {
public:
    // `before`: the registry as the run starts, before any script lands.
    explicit RegistryListing(const Sim::Registry& before);

    // A script that landed, after those given before it; the listing holds it.
    void Apply(std::shared_ptr<const Sim::RegScript::Script> script);

    // Every value below the roots, as the registry holds it once the scripts given have landed:
    // the roots in the order of Sim::RegistryRootKey, each key before the keys below it, the keys
    // of one parent and the values of one key in the order of their folded names. `key` is the
    // key's path with its root ("HKEY_CURRENT_USER\\Software\\Example"), each name as it was
    // written when the key was made; `name` the value's, as written when it was first set.
    using Visit = std::function<void(const std::string& key, const std::string& name, const Sim::RegistryValue& value)>;
    void ForEach(const Visit& visit) const;

private:
    struct Node {
        std::uint32_t parent;
        bool deleted;
        std::uint64_t hash;     // of the parent and the folded name, for `slots_`
        std::string_view name;  // as written when the key was made: in a script's text or in `names_`
    };
    // A value set or deleted: by the script `source` (its operation `at`), or when `source` is
    // BeforeRun, the value `at` of `before_`.
    struct Event {
        std::uint32_t node;
        std::uint32_t at;
        std::uint16_t source;
        bool set;
    };
    static constexpr std::uint16_t BeforeRun = 0xFFFF;
    struct Target;

    std::uint32_t Child(std::uint32_t parent, std::string_view name, bool make);
    // The key of a path below a root, made with the keys above it when `make` is set (else none
    // when it is missing: UINT32_MAX).
    std::uint32_t KeyAt(Sim::RegistryRootKey root, std::string_view path, bool make);
    void Grow();
    std::string NameOf(const Event& event) const;
    Sim::RegistryValue ValueOf(const Event& event) const;

    std::vector<Node> nodes_;                  // the five roots first; a key after its parent
    std::vector<std::uint32_t> slots_;         // open addressing over nodes_, index + 1; 0: free
    std::vector<Event> events_;                // in the order they happened
    std::vector<std::shared_ptr<const Sim::RegScript::Script>> scripts_;
    std::vector<Sim::Registry::Named> before_;  // the values the run started with
    std::vector<std::unique_ptr<std::string>> names_;  // the names of the keys the run started with
};

}  // namespace Check
