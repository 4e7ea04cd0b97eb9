// The file tables on the real calls of the seam: GetFileAttributesA and the FileExists built on
// it, SearchPathA and GetModuleFileNameA, over the layout the command-line table laid out.
#include "ProbeRunners.h"

#include <cstring>
#include <string>

#include "FileCases.h"
#include "Platform.h"
#include "ProbeSupport.h"
#include "SysUtils.h"
#include "WinConstants.h"

namespace Probe {

namespace {

const char* SeenName(Conformance::Seen seen)
{
    return seen == Conformance::Seen::Missing ? "missing" : seen == Conformance::Seen::File ? "file" : "folder";
}

void RunSearchPathTable()
{
    for (const Conformance::SearchPathCase& row : Conformance::SearchPathCases) {
        const std::string found = row.found != nullptr ? Conformance::Expanded(row.found) : std::string();
        // The size is worked out after the expansion, because it takes the found path's real
        // length; a row that finds nothing passes 0.
        const std::uint32_t size = Conformance::SearchBufferSize(row.size, found.size());
        char buffer[300];
        std::memset(buffer, '#', sizeof buffer);
        const std::uint32_t result = Win::SearchPathA(Conformance::Expanded(row.folder).c_str(),
                                                      Conformance::Expanded(row.fileName).c_str(), buffer, size);
        // The buffer is read only for a result above zero and below size, when a whole path with
        // its terminator was written. Otherwise it may still be all '#' with no end to stop at.
        const std::string got = std::to_string(result) + " " + Shown(result != 0 && result < size ? buffer : "");
        std::string expected = "0 []";
        if (row.found != nullptr) {
            // For a found path of 20 characters, size 21 expects 20 and the path, while size 20
            // has no room for the terminator and expects 21, the size needed, with no text.
            expected = found.size() < size ? std::to_string(found.size()) + " " + Shown(found)
                                           : std::to_string(found.size() + 1) + " []";
        }
        Report(std::string("SearchPath/") + row.name, row.wine, Lower(got) == Lower(expected), got, expected);
    }
}

void RunModuleNameTable()
{
    for (const Conformance::ModuleNameCase& row : Conformance::ModuleNameCases) {
        char buffer[300];
        std::memset(buffer, '#', sizeof buffer);
        // row.size must not exceed the buffer's 300 bytes, as the call sees only the size it is
        // given.
        const std::uint32_t length = Win::GetModuleFileNameA(buffer, row.size);
        std::string got = std::to_string(length) + " " + Shown(buffer);
        // got already holds the full name, so the buffer can be cut in place: C:\a\b.exe becomes
        // C:\a, and a name without a backslash stays whole.
        if (char* lastBackslash = std::strrchr(buffer, '\\')) *lastBackslash = '\0';
        got += " folder " + Shown(buffer);
        const std::string expected = std::to_string(row.expectedLength) + " " + Shown(Conformance::Expanded(row.expected)) +
                                     " folder " + Shown(Conformance::Expanded(row.folder));
        Report(std::string("ModuleName/") + row.name, row.wine, Lower(got) == Lower(expected), got, expected);
    }
}

}  // namespace

// RunProgramTable has to run before this, since nothing here creates a file or folder.
void RunFileTables()
{
    RunSearchPathTable();
    RunModuleNameTable();
    for (const Conformance::AttributesCase& row : Conformance::AttributesCases) {
        const std::string path = Conformance::Expanded(row.path);
        const std::uint32_t attributes = Win::GetFileAttributesA(path.c_str());
        // The invalid value has every bit set, the directory bit included, so it must be tested
        // first or a missing path would count as a folder.
        const Conformance::Seen seen = attributes == Win::INVALID_FILE_ATTRIBUTES ? Conformance::Seen::Missing
                                       : (attributes & Win::FILE_ATTRIBUTE_DIRECTORY) != 0 ? Conformance::Seen::Folder
                                                                                             : Conformance::Seen::File;
        const bool exists = FileExists(AnsiString(path.c_str()));
        const auto shown = [](Conformance::Seen s, bool e) {
            return std::string(SeenName(s)) + (e ? ", FileExists" : ", not FileExists");
        };
        Report(std::string("Attributes/") + row.name, row.wine, seen == row.expected && exists == row.fileExists,
               shown(seen, exists), shown(row.expected, row.fileExists));
    }
}

}  // namespace Probe
