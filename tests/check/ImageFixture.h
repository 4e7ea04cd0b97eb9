// Images made by the tests themselves: registry hives written with hivex's own writer, starting
// from a minimal empty hive that EmptyHive writes, and WIM files captured with wimcapture from a
// folder a test builds. No hive or WIM from anywhere else is used.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A hive with nothing but its root key: the base block and one bin holding the root key's cell,
// its security cell and the free rest.
std::string EmptyHive();

// A value to write: a string value (REG_SZ or REG_EXPAND_SZ, written as UTF-16) or raw data.
struct HiveValueSpec {
    std::string key;   // below the root, "Control Panel\\International"
    std::string name;  // "Locale"
    std::uint32_t type = 1;
    std::string text;                // for REG_SZ and REG_EXPAND_SZ
    std::vector<std::uint8_t> data;  // for every other type
};

// Writes a hive holding these keys and values to `path`, with hivex from EmptyHive(); `scratch`
// is a folder for the empty hive. The reason when hivex refuses, else "".
std::string WriteHiveFile(const std::string& path, const std::string& scratch, const std::vector<HiveValueSpec>& values);
// The same in a test: fails it (and returns false) when hivex refuses.
bool WriteHive(const std::string& path, const std::string& scratch, const std::vector<HiveValueSpec>& values);

// A value as a second reader, libregf (Debian's python3-libregf), reads it from the hive: its
// text, or "" with ok false when it cannot.
std::string ReadWithLibregf(const std::string& hivePath, const std::string& key, const std::string& name, bool& ok);

// wimcapture of `folder` into `wim` as an image of that name (wimappend when `append`). Fails the
// test, naming scripts/ensure-deps.sh, when wimtools is missing.
bool CaptureWim(const std::string& folder, const std::string& wim, const std::string& name, bool append = false);
