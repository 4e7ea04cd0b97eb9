// The simulated machine's profile functions against the shared table of how Windows reads INI
// files; the program's job list and disc-set file are only as well tested as this reader is
// faithful. The probe runs the same rows on real Windows calls.
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "IniReader.h"
#include "Platform.h"
#include "ProfileCases.h"
#include "SimFixture.h"
#include "WinConstants.h"

namespace {

using Conformance::IniFile;

constexpr char File[] = "C:\\data\\test.ini";

// Only the first two characters matter: a leading "\r" is CRLF if another character follows and CR
// if the terminator does.
const char* LineEndName(const char* end) { return end[0] == '\n' ? "LF" : end[1] != '\0' ? "CRLF" : "CR"; }

class ProfileString : public SimTest, public ::testing::WithParamInterface<Conformance::ProfileStringCase> {};

TEST_P(ProfileString, ReadsAsWindowsDoes)
{
    const Conformance::ProfileStringCase& c = GetParam();
    for (const char* end : Conformance::LineEnds) {
        // Only EachLineEnd rows run once per line end; the others stop after the first. This
        // compares pointers, not text, which works because end is copied from the array itself.
        if (c.file != IniFile::EachLineEnd && end != Conformance::LineEnds[0]) break;
        SCOPED_TRACE(std::string(c.name) + " (" + LineEndName(end) + ")");
        machine.RemoveFile(File);
        if (c.file == IniFile::Folder) machine.AddFolder(File);
        else if (c.file != IniFile::Missing) machine.AddFile(File, Conformance::IniFileBytes(c.file, c.text, end));
        char buffer[300];
        // With a zeroed buffer a missing terminator would go unnoticed; here the '#' bytes after
        // the text would join the string compared below. A row's size must not exceed 300.
        std::memset(buffer, '#', sizeof buffer);
        const std::uint32_t length = Win::GetPrivateProfileStringA(c.section, c.key, c.defaultValue, buffer, c.size, File);
        EXPECT_EQ(length, c.expectedLength);
        EXPECT_STREQ(buffer, c.expected);
    }
}

INSTANTIATE_TABLE(Ini, ProfileString, Conformance::ProfileStringCases);

TEST_F(SimTest, ProfileStringOfSizeZeroWritesNothing)
{
    machine.AddFile(File, Conformance::Common);
    // The buffer brings its own NUL, so the comparison stays in bounds although the call may not
    // write even a terminator.
    char buffer[4] = {'#', '#', '#', '\0'};
    EXPECT_EQ(Win::GetPrivateProfileStringA("section1", "name1", "default", buffer, 0, File), 0u);
    EXPECT_STREQ(buffer, "###");
}

class ProfileInt : public SimTest, public ::testing::WithParamInterface<Conformance::ProfileIntCase> {};

TEST_P(ProfileInt, ReadsAsWindowsDoes)
{
    const Conformance::ProfileIntCase& c = GetParam();
    machine.AddFile(File, Conformance::IniIntFileBytes(c));
    EXPECT_EQ(Win::GetPrivateProfileIntA("s", "k", c.defaultValue, File), c.expected);
}

INSTANTIATE_TABLE(Ini, ProfileInt, Conformance::ProfileIntCases);

TEST_F(SimTest, ProfileFilesOnADiscAreReadOnlyWhileTheDriveCanReadIt)
{
    machine.AddDrive('D', Win::DRIVE_CDROM);
    Sim::Medium disc;
    disc.AddFile("bin\\Wexmoor.ini", "[Recovery]\nCDCount=3\n");
    machine.InsertMedium('D', std::move(disc));
    EXPECT_EQ(Win::GetPrivateProfileIntA("Recovery", "CDCount", 1, "D:\\bin\\Wexmoor.ini"), 3);
    // The default of 1 differs from the 3 in the file, so the second result shows that the file
    // was not read with the tray open.
    machine.OpenTray('D');
    EXPECT_EQ(Win::GetPrivateProfileIntA("Recovery", "CDCount", 1, "D:\\bin\\Wexmoor.ini"), 1);
    // Reading a disc that is not there is the program's mistake, which the machine records.
    EXPECT_EQ(machine.TakeFaults().size(), 1u);
}

// What a checker shows a person: each line's number as an editor counts it, and what the profile
// functions make of it.
std::vector<std::string> Described(const std::string& fileBytes)
{
    std::vector<std::string> lines;
    for (const Sim::Ini::Line& line : Sim::Ini::Scan(fileBytes)) {
        const char* kind = line.kind == Sim::Ini::LineKind::Section ? "section"
                           : line.kind == Sim::Ini::LineKind::Key   ? "key"
                           : line.kind == Sim::Ini::LineKind::Comment ? "comment"
                           : line.kind == Sim::Ini::LineKind::Blank   ? "blank"
                                                                      : "other";
        // The brackets show where name and value end, so a blank left untrimmed fails the
        // comparison. An unclosed "[broken" keeps its bracket in the name and prints as "5 other
        // [[broken]".
        lines.push_back(std::to_string(line.number) + " " + kind + " [" + std::string(line.name) + "]" +
                        (line.kind == Sim::Ini::LineKind::Key ? "=[" + std::string(line.value) + "]" : std::string()));
    }
    return lines;
}

TEST(IniScan, NumbersLinesAsAnEditorDoesWhateverTheirEnds)
{
    const std::string file = "[ Jobs ]\r\n; note\rPath1 = \"C:\\a b\\setup.exe\" \x1A\n\r\n[broken\nNum=2\v\r\n";
    EXPECT_EQ(Described(file), (std::vector<std::string>{
                                   "1 section [Jobs]",
                                   "2 comment [; note]",
                                   "3 key [Path1]=[\"C:\\a b\\setup.exe\"]",
                                   "4 blank []",
                                   "5 other [[broken]",
                                   "6 key [Num]=[2]",
                               }));
}

TEST(IniScan, ReadsUtf16WithItsByteOrderMarkAndCutsNamesAndValuesAtANul)
{
    // The length is given because the text is full of NULs. Bytes 01 20 are U+2001, which comes
    // out as '?', while U+00E9 becomes the single byte E9. The 19th byte is half a unit and adds
    // nothing.
    const std::string utf16("\xFF\xFE[\0s\0]\0\n\0k\0=\0\xE9\0\x01\x20\0", 19);
    EXPECT_EQ(Described(utf16), (std::vector<std::string>{"1 section [s]", "2 key [k]=[\xE9?]"}));
    // The line is split at '=' before the NULs count: "a\0b" is cut to "a" and "c\0d" to "c".
    EXPECT_EQ(Described(std::string("a\0b=c\0d\n", 8)), (std::vector<std::string>{"1 key [a]=[c]"}));
}

}  // namespace
