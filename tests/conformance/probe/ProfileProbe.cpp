// The profile tables on the real GetPrivateProfileStringA and GetPrivateProfileIntA of the seam.
#include "ProbeRunners.h"

#include <cstring>
#include <string>

#include "Platform.h"
#include "ProbeSupport.h"
#include "ProfileCases.h"

namespace Probe {

namespace {

using Conformance::IniFile;

// Each file is new: Wine keeps recently read profile files cached by name.
std::string LayOut(const Conformance::ProfileStringCase& row, int variant, const char* lineEnd)
{
    // The counter keeps rising across rows and line ends, so no two calls in a run share a path,
    // even for rows of the same name.
    const std::string path = std::string("C:\\conformance\\ini\\") + row.name + "-" + std::to_string(variant) + ".ini";
    if (row.file == IniFile::Folder) MakeFolders(path);
    else if (row.file != IniFile::Missing) WriteBytes(path, Conformance::IniFileBytes(row.file, row.text, lineEnd));
    return path;
}

// CRLF and CR both begin with a carriage return, so the second character decides: for CR it is
// already the terminator.
const char* LineEndName(const char* end) { return end[0] == '\n' ? "LF" : end[1] != '\0' ? "CRLF" : "CR"; }

}  // namespace

void RunProfileTables()
{
    int variant = 0;
    for (const Conformance::ProfileStringCase& row : Conformance::ProfileStringCases) {
        for (const char* end : Conformance::LineEnds) {
            // This compares pointers, not texts: both come from LineEnds, so a row that does not
            // ask for each line end runs once, with the first entry.
            if (row.file != IniFile::EachLineEnd && end != Conformance::LineEnds[0]) break;
            const std::string path = LayOut(row, variant++, end);
            char buffer[300];
            // A buffer the call leaves alone shows as 299 '#' and cannot pass for an empty result;
            // the last byte is a terminator, so strcmp and Shown stop inside it.
            std::memset(buffer, '#', sizeof buffer);
            buffer[sizeof buffer - 1] = '\0';
            const std::uint32_t length = Win::GetPrivateProfileStringA(row.section, row.key, row.defaultValue, buffer,
                                                                       row.size, path.c_str());
            const bool matched = length == row.expectedLength && std::strcmp(buffer, row.expected) == 0;
            std::string name = std::string("ProfileString/") + row.name;
            if (row.file == IniFile::EachLineEnd) name += std::string(" (") + LineEndName(end) + ")";
            Report(name, row.wine, matched, std::to_string(length) + " " + Shown(buffer),
                   std::to_string(row.expectedLength) + " " + Shown(row.expected));
        }
    }

    for (const Conformance::ProfileIntCase& row : Conformance::ProfileIntCases) {
        // Row names must differ within this table: the name alone sets the path, and a repeated
        // one could meet a profile Wine has cached.
        const std::string path = std::string("C:\\conformance\\ini\\int-") + row.name + ".ini";
        WriteBytes(path, Conformance::IniIntFileBytes(row));
        const std::int32_t value = Win::GetPrivateProfileIntA("s", "k", row.defaultValue, path.c_str());
        Report(std::string("ProfileInt/") + row.name, row.wine, value == row.expected, std::to_string(value),
               std::to_string(row.expected));
    }
}

}  // namespace Probe
