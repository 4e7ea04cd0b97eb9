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

#include <cstdint>

#include "Bytes.h"

namespace Conformance {

// SearchPathA with one folder and no extension, as the program looks for Path.ini beside itself.
enum class BufferSize { Ample, JustFits, OneShort, Ten };

struct SearchPathCase : TableRow {
    const char* folder;
    const char* fileName;
    BufferSize size;
    const char* found;  // the full path it finds, null: not found
    const char* wine;
};

// The buffer size of a row, for the full path it finds (260 when nothing is found).
inline std::uint32_t SearchBufferSize(BufferSize size, std::size_t pathLength)
{
    switch (size) {
    case BufferSize::JustFits: return static_cast<std::uint32_t>(pathLength + 1);
    case BufferSize::OneShort: return static_cast<std::uint32_t>(pathLength);
    case BufferSize::Ten: return 10;
    case BufferSize::Ample: break;
    }
    return 260;
}

constexpr SearchPathCase SearchPathCases[] = {
    {"FoundInTheFolder", "%R\\tools", "setup.exe", BufferSize::Ample, "%R\\tools\\setup.exe", nullptr},
    {"NameWithoutCase", "%R\\tools", "SETUP.EXE", BufferSize::Ample, "%R\\tools\\setup.exe", nullptr},
    {"FolderWithTrailingBackslash", "%R\\tools\\", "setup.exe", BufferSize::Ample, "%R\\tools\\setup.exe", nullptr},
    {"FolderWithADot", "%R\\tools\\.", "setup.exe", BufferSize::Ample, "%R\\tools\\setup.exe", nullptr},
    {"FolderIsFoundLikeAFile", "%R\\apps", "big.exe", BufferSize::Ample, "%R\\apps\\big.exe", nullptr},
    // 5
    {"Missing", "%R\\tools", "gone.exe", BufferSize::Ample, nullptr, nullptr},
    {"NoExtensionIsAdded", "%R\\tools", "setup", BufferSize::Ample, nullptr, nullptr},
    {"MissingFolder", "%R\\nowhere", "setup.exe", BufferSize::Ample, nullptr, nullptr},
    {"FullNameIgnoresTheFolder", "%R\\tools", "%R\\my.exe", BufferSize::Ample, "%R\\my.exe", nullptr},
    {"BufferJustFits", "%R\\tools", "setup.exe", BufferSize::JustFits, "%R\\tools\\setup.exe", nullptr},
    // 10
    {"BufferOneShortGivesTheSizeNeeded", "%R\\tools", "setup.exe", BufferSize::OneShort, "%R\\tools\\setup.exe", nullptr},
    {"SmallBufferGivesTheSizeNeeded", "%R\\tools", "setup.exe", BufferSize::Ten, "%R\\tools\\setup.exe", nullptr},
};

// GetModuleFileNameA into a buffer of `size` bytes, then cut at the last backslash, as the
// program finds its own folder. The program runs as %A\ConformanceProbe.exe.
struct ModuleNameCase : TableRow {
    std::uint32_t size;
    std::uint32_t expectedLength;
    const char* expected;  // what the buffer holds
    const char* folder;    // the buffer cut at its last backslash
    const char* wine;
};

constexpr char ModulePath[] = "%A\\ConformanceProbe.exe";  // 39 characters

constexpr ModuleNameCase ModuleNameCases[] = {
    {"WholePath", 260, 39, "%A\\ConformanceProbe.exe", "%A", nullptr},
    {"JustFits", 40, 39, "%A\\ConformanceProbe.exe", "%A", nullptr},
    {"OneShortLosesTheLastCharacter", 39, 38, "%A\\ConformanceProbe.ex", "%A", nullptr},
    {"CutJustAfterTheFolderKeepsTheFolder", 20, 19, "%A\\", "%A", nullptr},
    {"CutInsideTheFolderName", 19, 18, "%A", "C:\\conformance", nullptr},
    // 5
    {"SizeOneIsEmpty", 1, 0, "", "", nullptr},
};

// RegQueryValueExA into the program's 32-byte buffer, below HKEY_USERS.
constexpr char RegistryKeyPath[] = ".Default\\Software\\QuenmarConformance";

struct RegistryCase : TableRow {
    const char* valueName;  // as stored
    const char* queryName;  // as asked for
    std::uint32_t type;     // 0: no value is stored
    Bytes data;
    long expectedResult;    // ERROR_SUCCESS, ERROR_MORE_DATA or ERROR_FILE_NOT_FOUND
    std::uint32_t expectedSize;
    const char* wine;
};

constexpr std::uint32_t RegSz = 1;
constexpr std::uint32_t RegBinary = 3;
constexpr std::uint32_t RegDword = 4;

constexpr RegistryCase RegistryCases[] = {
    {"EightCharacterLocale", "Locale1", "Locale1", RegSz, "00000409\0", 0, 9, nullptr},
    {"NamesWithoutCase", "Locale2", "LOCALE2", RegSz, "00000407\0", 0, 9, nullptr},
    {"StringOf31CharactersFits", "Long31", "Long31", RegSz, "0123456789012345678901234567890\0", 0, 32, nullptr},
    {"StringOf32CharactersIsMoreData", "Long32", "Long32", RegSz, "01234567890123456789012345678901\0", 234, 33, nullptr},
    {"UnterminatedStringOf32BytesFillsTheBuffer", "Raw32", "Raw32", RegSz, "01234567890123456789012345678901", 0, 32,
     nullptr},
    // 5
    {"UnterminatedShortString", "Raw8", "Raw8", RegSz, "00000409", 0, 8, nullptr},
    {"EmptyString", "Empty", "Empty", RegSz, "\0", 0, 1, nullptr},
    {"DwordIsCopiedRaw", "Dword", "Dword", RegDword, "\x09\x04\0\0", 0, 4, nullptr},
    {"BinaryOf40BytesIsMoreData", "Binary40", "Binary40", RegBinary, "0123456789012345678901234567890123456789", 234,
     40, nullptr},
    {"MissingValue", "Missing", "Missing", 0, "", 2, 32, nullptr},
};

}  // namespace Conformance
