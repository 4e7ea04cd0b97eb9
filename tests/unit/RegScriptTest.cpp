// The registry editor of the simulated machine: the shared table of registry scripts, imported
// with WinExec("regedit /s FILE") as the program starts it, and read back through the registry
// functions.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Platform.h"
#include "RegScriptCases.h"
#include "SimFixture.h"
#include "WinConstants.h"

namespace {

class RegScriptImport : public SimTest, public ::testing::WithParamInterface<Conformance::RegScriptCase> {
protected:
    std::string ReadBack(const Conformance::RegRead& read)
    {
        const std::string path = Conformance::RegReadKey(read);
        Win::RegistryKey key;
        if (Win::RegOpenKeyExA(Win::RegistryRoot::CurrentUser, path.c_str(), Win::KEY_QUERY_VALUE, key) !=
            Win::ERROR_SUCCESS) {
            return Conformance::RegOutcome(false, read.value == nullptr, 0, "");
        }
        if (read.value == nullptr) return Conformance::RegOutcome(true, true, 0, "");
        std::uint8_t data[256];
        std::uint32_t size = sizeof data;
        if (Win::RegQueryValueExA(key, read.value, data, size) != Win::ERROR_SUCCESS) {
            return Conformance::RegOutcome(false, false, 0, "");
        }
        const Sim::RegistryValue* stored =
            machine.Registry().FindValue(Sim::RegistryRootKey::CurrentUser, path, read.value);
        return Conformance::RegOutcome(true, false, stored->type,
                                       std::string(reinterpret_cast<const char*>(data), size));
    }
};

TEST_P(RegScriptImport, LeavesWhatTheRegistryEditorLeaves)
{
    const Conformance::RegScriptCase& c = GetParam();
    machine.AddFile("C:\\conformance\\reg\\test.reg", Conformance::RegScriptFileBytes(c));
    Win::WinExec("regedit /s C:\\conformance\\reg\\test.reg");
    ASSERT_EQ(machine.RegistryImports().size(), 1u);
    EXPECT_TRUE(machine.RegistryImports()[0].found);
    for (const Conformance::RegRead& read : c.reads) {
        if (read.key == nullptr) break;
        EXPECT_EQ(ReadBack(read), Conformance::RegExpected(read))
            << "key [" << read.key << "] value [" << (read.value != nullptr ? read.value : "(the key)") << "]";
    }
}

INSTANTIATE_TABLE(Registry, RegScriptImport, Conformance::RegScriptCases);

}  // namespace
