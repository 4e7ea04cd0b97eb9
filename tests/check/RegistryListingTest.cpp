// The registry listed after a run, without a tree of values, against the registry tree that the
// same scripts leave: generated scripts that make, delete and make again keys and values in
// other spellings, below the roots and on them; and the JSON report that writes the listing as it
// goes, against the one document the library writes.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Plan.h"
#include "RegScript.h"
#include "Registry.h"
#include "RegistryListing.h"
#include "Report.h"

namespace {

// "key|name|type|hex" for every value below the roots, as the tree holds it.
std::vector<std::string> FromTree(const Sim::Registry& registry)
{
    std::vector<std::string> listed;
    for (std::size_t root = 0; root < 5; ++root) {
        const auto rootKey = static_cast<Sim::RegistryRootKey>(root);
        for (const Sim::Registry::Key* key : registry.Keys(rootKey)) {
            for (const auto& [folded, value] : key->values) {
                std::string entry = std::string(Sim::RootKeyName(rootKey)) + "\\" + key->Path() + "|" + value.name + "|" +
                                    std::to_string(value.value.type) + "|";
                for (std::uint8_t byte : value.value.data) entry += std::to_string(byte) + ",";
                listed.push_back(entry);
            }
        }
    }
    return listed;
}

std::vector<std::string> FromListing(const Check::RegistryListing& listing)
{
    std::vector<std::string> listed;
    listing.ForEach([&](const std::string& key, const std::string& name, const Sim::RegistryValue& value) {
        std::string entry = key + "|" + name + "|" + std::to_string(value.type) + "|";
        for (std::uint8_t byte : value.data) entry += std::to_string(byte) + ",";
        listed.push_back(entry);
    });
    return listed;
}

// A small generator, the same on every machine.
struct Draw {
    std::uint32_t state;
    std::uint32_t Next(std::uint32_t below)
    {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % below;
    }
};

// Few names in several spellings, so that keys and values meet again: a path of one to three of
// them (an empty one between two backslashes too), under one of three roots or on the root itself.
std::string KeyLine(Draw& draw, bool deletion)
{
    static const char* const Roots[] = {"HKEY_CURRENT_USER", "hkey_local_machine", "HKEY_USERS"};
    static const char* const Names[] = {"Soft", "SOFT", "soft", "Ab", "aB", "Z", "", "q[x"};
    std::string line = std::string("[") + (deletion ? "-" : "") + Roots[draw.Next(3)];
    const std::uint32_t depth = draw.Next(4);
    for (std::uint32_t i = 0; i < depth; ++i) line += std::string("\\") + Names[draw.Next(8)];
    return line + "]";
}

std::string ValueLine(Draw& draw)
{
    static const char* const Names[] = {"@", "\"v\"", "\"V\"", "\"w\"", "\"a\\\\b\"", "\"Ä\"", "\"ä\""};
    static const char* const Data[] = {"\"1\"", "dword:2", "hex:01,02", "-", "\"C:\\\\x\"", "hex(2):41,00,00,00", "-"};
    return std::string(Names[draw.Next(7)]) + "=" + Data[draw.Next(7)];
}

std::string Script(Draw& draw, int lines)
{
    std::string script = draw.Next(2) == 0 ? "REGEDIT4\r\n" : "Windows Registry Editor Version 5.00\r\n";
    for (int i = 0; i < lines; ++i) {
        const std::uint32_t kind = draw.Next(10);
        script += (kind < 2 ? KeyLine(draw, false) : kind < 3 ? KeyLine(draw, true) : ValueLine(draw)) + "\r\n";
    }
    return script;
}

TEST(RegistryListing, ListsWhatTheTreeHoldsAfterTheSameScripts)
{
    for (std::uint32_t seed = 1; seed <= 400; ++seed) {
        Draw draw{seed};
        // The registry the run starts with: a value, and a key without one whose spelling the
        // scripts' keys below it keep.
        Sim::Registry tree;
        tree.SetValue(Sim::RegistryRootKey::Users, ".DEFAULT\\Control Panel\\International", "Locale", {1, {'0', 0}});
        tree.CreateKey(Sim::RegistryRootKey::CurrentUser, "SOFT\\Ab");
        Check::RegistryListing listing(tree);
        for (int script = 0; script < 2; ++script) {
            auto read = std::make_shared<Sim::RegScript::Script>(Sim::RegScript::Read(Script(draw, 5 + draw.Next(40))));
            Sim::RegScript::Apply(*read, tree);
            listing.Apply(read);
        }
        ASSERT_EQ(FromListing(listing), FromTree(tree)) << "seed " << seed;
    }
}

// The JSON report written as it goes is the document the library dumps, names that need escapes
// and text in the code page included.
TEST(RegistryListing, TheJsonWrittenAsItGoesIsTheLibrarysDump)
{
    const std::string script =
        "REGEDIT4\r\n[HKEY_CURRENT_USER\\Software\\Quote\"And\\Back\\\\slash]\r\n\"plain\"=\"1\"\r\n"
        "\"with \\\"quote\\\"\"=dword:2\r\n\"back\\\\slash\"=hex:\r\n\"\xE4\xF6\"=\"\xE9\"\r\n\"tab\there\"=\"x\"\r\n"
        "\"\x7F\x81\"=\"x\"\r\n[HKEY_LOCAL_MACHINE\\\xC4]\r\n@=\"default\"\r\n[HKEY_USERS\\Empty]\r\n";
    for (const bool withValues : {true, false}) {
        Check::Report report;
        report.scriptsChecked = true;
        Check::JobPlan plan;
        plan.locale = "0409";
        if (withValues) {
            auto listing = std::make_shared<Check::RegistryListing>(Sim::Registry());
            listing->Apply(std::make_shared<Sim::RegScript::Script>(Sim::RegScript::Read(script)));
            plan.registry = listing;
        }
        report.jobPlans.push_back(plan);
        std::ostringstream written;
        Check::WriteJson(report, written);
        EXPECT_EQ(written.str(), Check::ToJson(report).dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n");
        EXPECT_EQ(Check::ToJson(report)["registry"].size(), withValues ? 7u : 0u);
    }
    Check::Report unchecked;
    std::ostringstream written;
    Check::WriteJson(unchecked, written);
    EXPECT_EQ(written.str(), Check::ToJson(unchecked).dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n");
}

}  // namespace
