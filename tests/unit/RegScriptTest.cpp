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

// Runs registry scripts through the simulated registry editor and checks what they leave behind.
// The parameterized part takes one table row at a time, writes its script to a file, imports it
// with WinExec, then turns each key or value read back into an outcome string to compare with the
// expected one. The later tests share no table: they run the whole program with two scripts in
// place, or call the editor with the script, the editor itself or the /s switch absent.
class RegScriptImport : public SimTest, public ::testing::WithParamInterface<Conformance::RegScriptCase> {
protected:
    std::string ReadBack(const Conformance::RegRead& read)
    {
        const std::string path = Conformance::RegReadKey(read);
        Win::RegistryKey key;
        if (Win::RegOpenKeyExA(Win::RegistryRoot::CurrentUser, path.c_str(), Win::KEY_QUERY_VALUE, key) !=
            Win::ERROR_SUCCESS) {
            // For a value read, a missing key gives the same outcome as a missing value below, so
            // a row cannot tell the two apart.
            return Conformance::RegOutcome(false, read.value == nullptr, 0, "");
        }
        if (read.value == nullptr) return Conformance::RegOutcome(true, true, 0, "");
        std::uint8_t data[256];
        // Goes in as the buffer's capacity and is used afterwards as the length of the data, so
        // zero bytes inside or at the end of a value are compared too.
        std::uint32_t size = sizeof data;
        if (Win::RegQueryValueExA(key, read.value, data, size) != Win::ERROR_SUCCESS) {
            return Conformance::RegOutcome(false, false, 0, "");
        }
        // The query above hands back only bytes and a size, so the type is taken from the
        // machine's own registry under the same path.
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
        // A row may use fewer reads than it has room for; the first null key ends them.
        if (read.key == nullptr) break;
        EXPECT_EQ(ReadBack(read), Conformance::RegExpected(read))
            << "key [" << read.key << "] value [" << (read.value != nullptr ? read.value : "(the key)") << "]";
    }
}

INSTANTIATE_TABLE(Registry, RegScriptImport, Conformance::RegScriptCases);

}  // namespace

namespace {

class RegistryEditor : public ProgramTest {};

// The first script is imported when the program starts it: a Locale it sets is the one the job
// list is chosen by, and the second script sees what the jobs left.
TEST_F(RegistryEditor, TheProgramsRunImportsBothScriptsInTurn)
{
    machine.AddFile("C:\\sysprep\\halvine.reg",
                    "REGEDIT4\r\n\r\n[HKEY_USERS\\.DEFAULT\\Control Panel\\International]\r\n\"Locale\"=\"00000407\"\r\n");
    machine.AddFile("C:\\sysprep\\quenmar.reg", "REGEDIT4\r\n\r\n[-HKEY_USERS\\.DEFAULT\\Control Panel]\r\n");
    machine.AddProgram("C:\\jobs\\ger.exe", Sim::Program::EndsAfter(10));
    machine.AddProgram("C:\\jobs\\enu.exe", Sim::Program::EndsAfter(10));
    WriteJobList("[OS_Language_Tag]\r\n0407=GER\r\n0409=ENU\r\n[GERPath]\r\nNum=1\r\nPath1=C:\\jobs\\ger.exe\r\n"
                 "[ENUPath]\r\nNum=1\r\nPath1=C:\\jobs\\enu.exe\r\n");
    // Starts as 0409, which would choose ENU. The first script changes it to 0407, so ger.exe is
    // the one process started.
    machine.SetRegistryString(".Default\\Control Panel\\International", "Locale", "00000409");
    EXPECT_EQ(RunProgram(), 0);
    ASSERT_EQ(machine.StartedProcesses().size(), 1u);
    EXPECT_EQ(machine.StartedProcesses()[0].image, "C:\\jobs\\ger.exe");
    ASSERT_EQ(machine.RegistryImports().size(), 2u);
    EXPECT_EQ(machine.RegistryImports()[0].summary.values, 1);
    // Holds only if the deleting script runs last, as the other one would create the key again.
    EXPECT_EQ(machine.Registry().FindKey(Sim::RegistryRootKey::Users, ".Default\\Control Panel"), nullptr);
}

TEST_F(RegistryEditor, AMissingScriptOrEditorImportsNothing)
{
    Win::WinExec("regedit /s c:\\sysprep\\halvine.reg");
    ASSERT_EQ(machine.RegistryImports().size(), 1u);
    EXPECT_FALSE(machine.RegistryImports()[0].found);
    // The script now exists, so the editor's absence alone accounts for the second call importing
    // nothing.
    machine.AddFile("C:\\sysprep\\halvine.reg", "REGEDIT4\r\n[HKEY_CURRENT_USER\\x]\r\n\"v\"=\"1\"\r\n");
    machine.RemoveFile("C:\\Windows\\regedit.exe");
    Win::WinExec("regedit /s c:\\sysprep\\halvine.reg");
    // The one entry is still that of the first call, which was recorded although its file was not
    // found.
    EXPECT_EQ(machine.RegistryImports().size(), 1u);
    EXPECT_EQ(machine.Registry().FindKey(Sim::RegistryRootKey::CurrentUser, "x"), nullptr);
}

TEST_F(RegistryEditor, WithoutSlashSItWouldAskFirst)
{
    machine.AddFile("C:\\sysprep\\halvine.reg", "REGEDIT4\r\n[HKEY_CURRENT_USER\\x]\r\n");
    Win::WinExec("regedit c:\\sysprep\\halvine.reg");
    EXPECT_TRUE(machine.RegistryImports().empty());
    EXPECT_EQ(machine.TakeFaults().size(), 1u);
}

}  // namespace
