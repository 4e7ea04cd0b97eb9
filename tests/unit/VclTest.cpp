// The VCL stand-ins where they can fail: text positions out of range, list indexes out of range,
// running out of memory, and the INI file and disk routines on the simulated machine.
#include <climits>
#include <cstdint>
#include <new>
#include <memory>
#include <ostream>
#include <string>

#include "Classes.h"
#include "Forms.h"
#include "IniFiles.h"
#include "SimFixture.h"
#include "SysUtils.h"
#include "WinConstants.h"

namespace {

struct SubStringCase : TableRow {
    const char* text;
    int index;
    int count;
    const char* expected;
    friend void PrintTo(const SubStringCase& c, std::ostream* out)
    {
        *out << "\"" << c.text << "\".SubString(" << c.index << ", " << c.count << ")";
    }
};

class SubString : public SimTest, public ::testing::WithParamInterface<SubStringCase> {};

TEST_P(SubString, StaysWithinTheText)
{
    const SubStringCase& c = GetParam();
    EXPECT_STREQ(AnsiString(c.text).SubString(c.index, c.count).c_str(), c.expected);
}

const SubStringCase SubStringCases[] = {
    {"Designator", "D:\\", 1, 2, "D:"},
    {"Middle", "abcdef", 2, 3, "bcd"},
    {"CutAtTheEnd", "abcdef", 5, 10, "ef"},
    {"LastCharacter", "abcdef", 6, 1, "f"},
    {"PastTheEnd", "abcdef", 7, 1, ""},
    {"CountZero", "abcdef", 1, 0, ""},
    {"CountNegative", "abcdef", 1, -1, ""},
    {"EmptyText", "", 1, 1, ""},
    // Positions before 1 use up part of the count.
    {"IndexZero", "abcdef", 0, 3, "ab"},
    {"IndexNegative", "abcdef", -2, 4, "a"},
    {"IndexNegativeUsesUpTheCount", "abcdef", -2, 3, ""},
    // Far out of range, in every direction, without overflowing.
    {"CountMax", "abcdef", 2, INT_MAX, "bcdef"},
    {"IndexMax", "abcdef", INT_MAX, INT_MAX, ""},
    {"IndexMinCountMax", "abcdef", INT_MIN, INT_MAX, ""},
    {"IndexMin", "abcdef", INT_MIN, 5, ""},
    {"IndexZeroCountMin", "abcdef", 0, INT_MIN, ""},
    {"IndexNegativeCountMax", "abcdef", -5, INT_MAX, "abcdef"},
};

INSTANTIATE_TABLE(AnsiString, SubString, SubStringCases);

using VclTest = SimTest;

TEST_F(VclTest, StringListIndexOutsideTheListRaises)
{
    TStringList list;
    EXPECT_THROW(list.Strings(0), EStringListError);
    list.Add("one");
    list.Add("two");
    EXPECT_STREQ(list.Strings(1).c_str(), "two");
    EXPECT_THROW(list.Strings(-1), EStringListError);
    try {
        list.Strings(2);
        ADD_FAILURE() << "no exception";
    } catch (const EStringListError& error) {
        EXPECT_STREQ(error.Message(), "List index out of bounds (2)");
    }
}

TEST_F(VclTest, ExceptionMessageIsCutToItsBuffer)
{
    const std::string longMessage(400, 'm');
    EXPECT_EQ(std::string(Exception(longMessage.c_str()).Message()), longMessage.substr(0, 255));
    EXPECT_STREQ(Exception(nullptr).Message(), "");
}

TEST_F(VclTest, NoMemoryLeftRaisesOutOfMemoryAndLeavesTheListAsItWas)
{
    TStringList list;
    list.Add("kept");
    const AnsiString longText(std::string(100, 'x').c_str());
    machine.FailAllocationsAfter(0);

    EXPECT_THROW(AnsiString(std::string(100, 'y').c_str()), EOutOfMemory);
    EXPECT_THROW(longText + longText, EOutOfMemory);
    EXPECT_THROW(list.Add(longText), EOutOfMemory);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_STREQ(list.Strings(0).c_str(), "kept");
    EXPECT_STREQ(EOutOfMemory().Message(), "Out of memory");
}

TEST_F(VclTest, AllocationTooLargeToCountRaisesOutOfMemory)
{
    EXPECT_THROW(VclAllocator<AnsiString>().allocate(SIZE_MAX / 2), EOutOfMemory);
}

// A form whose construction meets the host's own shortage of memory (std::bad_alloc from the
// C++ heap, which is not the program's heap).
class FormThatFails : public TForm {
public:
    explicit FormThatFails(TApplication* owner) : TForm(owner, "Failing") { throw std::bad_alloc(); }
};

class PlainForm : public TForm {
public:
    explicit PlainForm(TApplication* owner) : TForm(owner, "Plain") {}
};

// Objects come from the program's heap: when it is exhausted, creating one raises the VCL's
// exception, which the entry shows. A shortage of the host's memory is no failure of the
// program: it goes past the stand-ins as it came.
TEST_F(VclTest, OutOfMemoryIsTheVclExceptionOnlyForTheProgramsHeap)
{
    TApplication application;
    PlainForm* form = nullptr;
    machine.FailAllocationsAfter(0);
    EXPECT_THROW(application.CreateForm(form), EOutOfMemory);
    EXPECT_EQ(form, nullptr);
    EXPECT_THROW(std::make_unique<TStringList>(), EOutOfMemory);

    machine.FailAllocationsAfter(10);
    FormThatFails* failing = nullptr;
    EXPECT_THROW(application.CreateForm(failing), std::bad_alloc);
    EXPECT_EQ(failing, nullptr);
    EXPECT_EQ(machine.LiveAllocations(), 0u);
}

TEST_F(VclTest, IniFileReadsValuesThroughItsBuffer)
{
    machine.AddFile("C:\\data\\set.ini", "[Recovery]\nShort=value\nLong=" + std::string(3000, 'v') + "\n");
    const TIniFile file("C:\\data\\set.ini");

    EXPECT_STREQ(file.ReadString("Recovery", "Short", "none").c_str(), "value");
    EXPECT_EQ(std::string(file.ReadString("Recovery", "Long", "").c_str()), std::string(2047, 'v'));
    EXPECT_STREQ(file.ReadString("Recovery", "Missing", "Please insert  ").c_str(), "Please insert");
    EXPECT_STREQ(TIniFile("C:\\data\\none.ini").ReadString("Recovery", "Short", "none").c_str(), "none");
}

TEST_F(VclTest, FileExistsOnlyForFiles)
{
    machine.AddFile("C:\\data\\file.txt");
    EXPECT_TRUE(FileExists("C:\\data\\file.txt"));
    EXPECT_TRUE(FileExists("c:\\DATA\\FILE.TXT"));
    EXPECT_FALSE(FileExists("C:\\data"));
    EXPECT_FALSE(FileExists("C:\\data\\other.txt"));
    EXPECT_FALSE(FileExists("E:\\file.txt"));
}

TEST_F(VclTest, DiskSizeOfDrivesByNumber)
{
    machine.AddDrive('D', Win::DRIVE_CDROM);
    EXPECT_GT(DiskSize(3), 0);       // C:
    EXPECT_EQ(DiskSize(4), -1);      // D: holds no disc
    EXPECT_EQ(DiskSize(5), -1);      // E: does not exist
    EXPECT_EQ(DiskSize(0), -1);      // no drive letter
    EXPECT_EQ(DiskSize(27), -1);     // past Z:
    EXPECT_EQ(DiskSize(-64), -1);    // what an empty root's NUL gives
    machine.InsertMedium('D', Sim::Medium());
    EXPECT_EQ(DiskSize(4), Sim::Medium().totalBytes);
}

}  // namespace
