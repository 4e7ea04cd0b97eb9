// The two registry hives of an image that decide its run, read with hivex: the default user's
// Locale (Windows\System32\config\DEFAULT, HKEY_USERS\.Default when Windows runs) and the PATH of
// the SYSTEM hive (its current control set's Session Manager\Environment).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Check {

// Whether this build reads registry hives (the native build, with hivex).
bool ReadsHives();

// Where the hives lie below an image's root.
constexpr char DefaultHivePath[] = "Windows\\System32\\config\\DEFAULT";
constexpr char SystemHivePath[] = "Windows\\System32\\config\\SYSTEM";

// A value as the registry holds it: its type and its data, text as ANSI in the image's code page
// with its terminator (what RegQueryValueExA gives the program).
struct HiveValue {
    std::uint32_t type = 0;
    std::vector<std::uint8_t> data;
    std::string text;  // for REG_SZ and REG_EXPAND_SZ: the text without its terminator
};

struct HiveLocale {
    bool opened = false;     // false: hivex could not open the hive; reason says why
    bool found = false;      // the value is there
    HiveValue value;
    std::string reason;
};

// Control Panel\International's Locale in the bytes of a default-user hive.
HiveLocale ReadLocale(const std::string& hiveBytes, unsigned codePage);

struct HivePath {
    bool opened = false;
    bool found = false;        // false: no Path, or Select\Current names no control set (reason)
    std::string path;          // as Windows expands it, in ANSI
    std::string controlSet;    // "ControlSet001"
    std::string reason;
};

// The PATH of the SYSTEM hive's current control set, %SystemRoot% and %SystemDrive% expanded to
// windowsFolder ("C:\Windows") and its drive.
HivePath ReadSystemPath(const std::string& hiveBytes, const std::string& windowsFolder, unsigned codePage);

}  // namespace Check
