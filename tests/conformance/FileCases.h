// What GetFileAttributesA and the run-time library's FileExists (built on it) say about a path:
// one table over the layout of ProgramCases.h, run on the simulated machine by the unit tests and
// on real Windows calls by the probe.
#pragma once

#include "ProgramCases.h"
#include "TableRow.h"

namespace Conformance {

enum class Seen { Missing, File, Folder };

struct AttributesCase : TableRow {
    const char* path;  // with the placeholders of ProgramCases.h
    Seen expected;     // INVALID_FILE_ATTRIBUTES, or attributes with or without FILE_ATTRIBUTE_DIRECTORY
    bool fileExists;   // FileExists: a file that is no folder
    const char* wine;
};

constexpr char AnsiPastMaxPath[] =
    "Wine finds it: its ANSI file functions take names of 260 characters; source: Microsoft's "
    "documentation, Maximum Path Length Limitation (a path is at most MAX_PATH characters, its "
    "terminator included, unless the long form \\\\?\\ is used)";

constexpr AttributesCase AttributesCases[] = {
    {"File", "%R\\tools\\setup.exe", Seen::File, true, nullptr},
    {"FileWithoutExtension", "%R\\tools\\plain", Seen::File, true, nullptr},
    {"Folder", "%R\\tools", Seen::Folder, false, nullptr},
    {"FolderWithTrailingBackslash", "%R\\tools\\", Seen::Folder, false, nullptr},
    {"FolderNamedLikeAProgram", "%R\\apps\\big.exe", Seen::Folder, false, nullptr},
    // 5
    {"DriveRoot", "C:\\", Seen::Folder, false, nullptr},
    {"CaseDoesNotMatter", "C:\\CONFORMANCE\\RUN\\TOOLS\\SETUP.EXE", Seen::File, true, nullptr},
    {"TrailingDotDropped", "%R\\tools\\setup.exe.", Seen::File, true, nullptr},
    {"ForwardSlashes", "C:/conformance/run/tools/setup.exe", Seen::File, true, nullptr},
    {"DotAndDotDot", "%R\\tools\\.\\..\\tools\\setup.exe", Seen::File, true, nullptr},
    // 10
    {"Missing", "%R\\tools\\gone.exe", Seen::Missing, false, nullptr},
    {"MissingFolder", "%R\\nowhere\\setup.exe", Seen::Missing, false, nullptr},
    {"PathOf259Characters", "%L259", Seen::File, true, nullptr},
    {"PathOf260Characters", "%L260", Seen::Missing, false, AnsiPastMaxPath},
    {"PathOf300Characters", "%L300", Seen::Missing, false, nullptr},
};

}  // namespace Conformance
