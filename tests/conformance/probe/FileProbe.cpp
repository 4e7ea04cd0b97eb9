// The file table on the real GetFileAttributesA of the seam and the FileExists built on it, over
// the layout the command-line table laid out.
#include "ProbeRunners.h"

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

}  // namespace

void RunFileTables()
{
    for (const Conformance::AttributesCase& row : Conformance::AttributesCases) {
        const std::string path = Conformance::Expanded(row.path);
        const std::uint32_t attributes = Win::GetFileAttributesA(path.c_str());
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
