// The registry table on the real RegQueryValueExA of the seam: the probe stores each row's value
// below HKEY_USERS, reads it back into a 32-byte buffer as the program does, and removes the key.
#include "WindowsHeader.h"

#include "ProbeRunners.h"

#include <cstring>
#include <string>

#include "FileCases.h"
#include "Platform.h"
#include "ProbeSupport.h"

namespace Probe {

namespace {

std::string RegistryOutcome(long result, std::uint32_t size, const std::string& data)
{
    std::string outcome = "result " + std::to_string(result);
    if (result == ERROR_SUCCESS || result == ERROR_MORE_DATA) outcome += " size " + std::to_string(size);
    if (result == ERROR_SUCCESS) outcome += " " + Shown(data);
    return outcome;
}

}  // namespace

void RunRegistryTable()
{
    HKEY stored = nullptr;
    if (::RegCreateKeyExA(HKEY_USERS, Conformance::RegistryKeyPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &stored,
                          nullptr) != ERROR_SUCCESS) {
        Report("Registry/CreateTheKey", nullptr, false, "no key", "a key to store the values in");
        return;
    }
    for (const Conformance::RegistryCase& row : Conformance::RegistryCases) {
        if (row.type == 0) continue;
        // RegSetValueExA stores a string's terminator when one follows the bytes it is given, even
        // past their count (Wine's advapi32 registry tests, test_string_termination, show it on
        // Windows): the bytes go in with something else after them, to be stored as they are.
        const std::string bytes = row.data.String() + "X";
        ::RegSetValueExA(stored, row.valueName, 0, row.type, reinterpret_cast<const BYTE*>(bytes.data()),
                         static_cast<DWORD>(row.data.size));
    }
    {
        Win::RegistryKey key;
        Win::RegOpenKeyExA(Win::RegistryRoot::Users, Conformance::RegistryKeyPath, KEY_QUERY_VALUE, key);
        for (const Conformance::RegistryCase& row : Conformance::RegistryCases) {
            std::uint8_t data[32];
            std::memset(data, 0xAB, sizeof data);
            std::uint32_t size = sizeof data;
            const long result = Win::RegQueryValueExA(key, row.queryName, data, size);
            const std::string got = RegistryOutcome(
                result, size, std::string(reinterpret_cast<const char*>(data), size <= sizeof data ? size : 0));
            const std::string expected = RegistryOutcome(row.expectedResult, row.expectedSize, row.data.String());
            Report(std::string("Registry/") + row.name, row.wine, got == expected, got, expected);
        }
    }
    ::RegCloseKey(stored);
    ::RegDeleteKeyA(HKEY_USERS, Conformance::RegistryKeyPath);
}

}  // namespace Probe
