// The table of registry scripts on the real registry editor: each row's script is written to a
// file, imported with "regedit /s FILE" (waiting for the editor, which the program does not), and
// every value of the row read back through the seam's registry functions; the type, which the
// seam does not ask for, through RegQueryValueExA itself.
#include "WindowsHeader.h"

#include "ProbeRunners.h"

#include <string>

#include "Platform.h"
#include "ProbeSupport.h"
#include "RegScriptCases.h"

namespace Probe {

namespace {

// Removes a key with everything below it (RegDeleteTree is Vista's; this works on any).
void DeleteTree(HKEY parent, const std::string& path)
{
    HKEY key = nullptr;
    if (::RegOpenKeyExA(parent, path.c_str(), 0, KEY_READ | KEY_WRITE, &key) != ERROR_SUCCESS) return;
    char name[256];
    for (;;) {
        DWORD length = sizeof name;
        if (::RegEnumKeyExA(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        DeleteTree(key, name);
    }
    ::RegCloseKey(key);
    ::RegDeleteKeyA(parent, path.c_str());
}

bool Import(const std::string& file)
{
    std::string command = "regedit /s " + file;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!::CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        return false;
    }
    const DWORD waited = ::WaitForSingleObject(process.hProcess, 10000);
    if (waited == WAIT_TIMEOUT) ::TerminateProcess(process.hProcess, 1);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return waited == WAIT_OBJECT_0;
}

std::string ReadBack(const Conformance::RegRead& read)
{
    const std::string path = Conformance::RegReadKey(read);
    Win::RegistryKey key;
    if (Win::RegOpenKeyExA(Win::RegistryRoot::CurrentUser, path.c_str(), KEY_QUERY_VALUE, key) != ERROR_SUCCESS) {
        return Conformance::RegOutcome(false, read.value == nullptr, 0, "");
    }
    if (read.value == nullptr) return Conformance::RegOutcome(true, true, 0, "");
    std::uint8_t data[256];
    std::uint32_t size = sizeof data;
    if (Win::RegQueryValueExA(key, read.value, data, size) != ERROR_SUCCESS) return Conformance::RegOutcome(false, false, 0, "");
    DWORD type = 0;
    HKEY raw = nullptr;
    if (::RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_QUERY_VALUE, &raw) == ERROR_SUCCESS) {
        ::RegQueryValueExA(raw, read.value, nullptr, &type, nullptr, nullptr);
        ::RegCloseKey(raw);
    }
    return Conformance::RegOutcome(true, false, type, std::string(reinterpret_cast<const char*>(data), size));
}

}  // namespace

void RunRegScriptTable()
{
    int number = 0;
    for (const Conformance::RegScriptCase& row : Conformance::RegScriptCases) {
        DeleteTree(HKEY_CURRENT_USER, Conformance::RegScriptKeyPath);
        const std::string file = "C:\\conformance\\reg\\" + std::to_string(number++) + ".reg";
        const std::string name = std::string("RegScript/") + row.name;
        if (!WriteBytes(file, Conformance::RegScriptFileBytes(row)) || !Import(file)) {
            Report(name, nullptr, false, "no import", "regedit /s to run and end");
            continue;
        }
        std::string got;
        std::string expected;
        for (const Conformance::RegRead& read : row.reads) {
            if (read.key == nullptr) break;
            got += "[" + ReadBack(read) + "]";
            expected += "[" + Conformance::RegExpected(read) + "]";
        }
        Report(name, row.wine, got == expected, got, expected);
    }
    DeleteTree(HKEY_CURRENT_USER, Conformance::RegScriptKeyPath);
}

}  // namespace Probe
