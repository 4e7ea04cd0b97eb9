// The simulated machine's profile functions against the rules Windows reads INI files by; the
// program's job list and disc-set file are only as well tested as this reader is faithful.
#include <cstring>
#include <ostream>
#include <string>

#include "Platform.h"
#include "SimFixture.h"
#include "WinConstants.h"

namespace {

constexpr char File[] = "C:\\data\\test.ini";
// The common fixture; rows that give no text of their own read it with CRLF and with CR line ends.
constexpr char Common[] = "[section1]\nname1=val1\nname2=\"val2\"\nname3\nname4=a\n[section2]\n";
constexpr char NoFile[] = "";  // the row's file is missing

struct StringCase : TableRow {
    const char* text;  // null: the common fixture
    const char* section;
    const char* key;
    const char* defaultValue;
    std::uint32_t size;
    std::uint32_t expectedLength;
    const char* expected;
};

std::string WithLineEnds(const std::string& text, const std::string& end)
{
    std::string result;
    for (char c : text) {
        if (c == '\n') result += end;
        else result += c;
    }
    return result;
}

class ProfileString : public SimTest, public ::testing::WithParamInterface<StringCase> {};

TEST_P(ProfileString, ReadsAsWindowsDoes)
{
    const StringCase& c = GetParam();
    for (const char* end : {"\r\n", "\r", "\n"}) {
        SCOPED_TRACE(std::string(c.name) + (end[0] == '\n' ? " (LF)" : end[1] != '\0' ? " (CRLF)" : " (CR)"));
        if (c.text != NoFile) machine.AddFile(File, WithLineEnds(c.text != nullptr ? c.text : Common, end));
        char buffer[300];
        std::memset(buffer, '#', sizeof buffer);
        const std::uint32_t length = Win::GetPrivateProfileStringA(c.section, c.key, c.defaultValue, buffer, c.size, File);
        EXPECT_EQ(length, c.expectedLength);
        EXPECT_STREQ(buffer, c.expected);
    }
}

const StringCase StringCases[] = {
    {"Value", nullptr, "section1", "name1", "default", 260, 4, "val1"},
    {"KeyWithoutCase", nullptr, "section1", "NaMe1", "default", 260, 4, "val1"},
    {"SectionWithoutCase", nullptr, "SECTION1", "name1", "default", 260, 4, "val1"},
    {"DoubleQuotesRemoved", nullptr, "section1", "name2", "default", 260, 4, "val2"},
    {"CutToSizeLessOne", nullptr, "section1", "name1", "default", 4, 3, "val"},
    // 5
    {"JustFits", nullptr, "section1", "name1", "default", 5, 4, "val1"},
    {"SizeOne", nullptr, "section1", "name4", "default", 1, 0, ""},
    {"MissingSection", nullptr, "nosection", "name1", "default", 260, 7, "default"},
    {"MissingKey", nullptr, "section1", "nokey", "default", 260, 7, "default"},
    {"LineWithoutEqualsIsNoKey", nullptr, "section1", "name3", "default", 260, 7, "default"},
    // 10
    {"KeysBelongToTheirSection", nullptr, "section2", "name1", "default", 260, 7, "default"},
    {"MissingFile", NoFile, "section1", "name1", "default", 260, 7, "default"},
    {"DefaultTrailingBlanksRemoved", nullptr, "section1", "nokey", "default  ", 260, 7, "default"},
    {"DefaultInnerBlanksKept", nullptr, "section1", "nokey", "one two  ", 260, 7, "one two"},
    {"DefaultOfOneBlankIsEmpty", nullptr, "section1", "nokey", " ", 260, 0, ""},
    // 15
    {"DefaultLeadingBlanksKept", nullptr, "section1", "nokey", "  x", 260, 3, "  x"},
    {"DefaultCut", nullptr, "section1", "nokey", "default", 4, 3, "def"},
    {"SectionNameTrimmed", "[ section1 ]\nk=v\n", "section1", "k", "d", 260, 1, "v"},
    {"KeyAndValueTrimmed", "[s]\n \t k \t= \t v \t \n", "s", "k", "d", 260, 1, "v"},
    {"SingleQuotesRemoved", "[s]\nx='v'\n", "s", "x", "d", 260, 1, "v"},
    // 20
    {"UnbalancedQuoteKept", "[s]\nx=\"abc\n", "s", "x", "d", 260, 4, "\"abc"},
    {"MixedQuotesKept", "[s]\nx=\"abc'\n", "s", "x", "d", 260, 5, "\"abc'"},
    {"BlanksInsideQuotesKept", "[s]\nx=\" a \"\n", "s", "x", "d", 260, 3, " a "},
    {"NoCommentAfterAValue", "[s]\nk=v ;c\n", "s", "k", "d", 260, 4, "v ;c"},
    {"CommentLine", "[s]\n;k=v\n", "s", "k", "d", 260, 1, "d"},
    // 25
    {"EqualsInTheValue", "[s]\nk=a=b\n", "s", "k", "d", 260, 3, "a=b"},
    {"EmptyValueIsNotTheDefault", "[s]\nk=\n", "s", "k", "d", 260, 0, ""},
    {"FirstOfTwoKeysWins", "[s]\nk=first\nk=second\n", "s", "k", "d", 260, 5, "first"},
    {"OnlyTheFirstBlockOfASection", "[s]\na=1\n[t]\n[s]\nb=2\n", "s", "b", "d", 260, 1, "d"},
    {"KeysBeforeAnySectionAreNotFound", "k=v\n[s]\n", "s", "k", "d", 260, 1, "d"},
    // 30
    {"ByteOrderMarkHidesTheFirstSection", "\xEF\xBB\xBF[s]\nk=v\n", "s", "k", "d", 260, 1, "d"},
    {"SecondSectionAfterAByteOrderMark", "\xEF\xBB\xBF[s]\nk=v\n[t]\nk=w\n", "t", "k", "d", 260, 1, "w"},
};

INSTANTIATE_TABLE(Ini, ProfileString, StringCases);

TEST_F(SimTest, ProfileStringOfSizeZeroWritesNothing)
{
    machine.AddFile(File, Common);
    char buffer[4] = {'#', '#', '#', '\0'};
    EXPECT_EQ(Win::GetPrivateProfileStringA("section1", "name1", "default", buffer, 0, File), 0u);
    EXPECT_STREQ(buffer, "###");
}

struct IntCase : TableRow {
    const char* line;  // null: the key is missing
    std::int32_t defaultValue;
    std::int32_t expected;
};

class ProfileInt : public SimTest, public ::testing::WithParamInterface<IntCase> {};

TEST_P(ProfileInt, ReadsAsWindowsDoes)
{
    const IntCase& c = GetParam();
    machine.AddFile(File, std::string("[s]\n") + (c.line != nullptr ? c.line : "other=5") + "\n");
    EXPECT_EQ(Win::GetPrivateProfileIntA("s", "k", c.defaultValue, File), c.expected);
}

const IntCase IntCases[] = {
    {"MissingGivesDefaultMinusOne", nullptr, -1, -1},
    {"MissingGivesDefaultOne", nullptr, 1, 1},
    {"MinusOne", "k=-1", 1, -1},
    {"One", "k=1", -1, 1},
    {"PlusOne", "k=+1", -1, 1},
    // 5
    {"TwoToThe32Wraps", "k=4294967296", -1, 0},
    {"TwoToThe32PlusOneWraps", "k=4294967297", -1, 1},
    {"TwoToThe31IsNegative", "k=2147483648", 0, INT32_MIN},
    {"StopsAtTheFirstNonDigit", "k=42A94967297", -1, 42},
    {"LeadingNonDigitIsZeroNotTheDefault", "k=B4294967297", 1, 0},
    // 10
    {"LeadingBlanksSkipped", "k=   17", 1, 17},
    {"QuotedNumber", "k=\"5\"", 1, 5},
    {"EmptyValueGivesTheDefault", "k=", 9, 9},
    {"BlankValueGivesTheDefault", "k=   ", 9, 9},
};

INSTANTIATE_TABLE(Ini, ProfileInt, IntCases);

TEST_F(SimTest, ProfileFilesOnADiscAreReadOnlyWhileTheDriveCanReadIt)
{
    machine.AddDrive('D', Win::DRIVE_CDROM);
    Sim::Medium disc;
    disc.AddFile("bin\\Wexmoor.ini", "[Recovery]\nCDCount=3\n");
    machine.InsertMedium('D', std::move(disc));
    EXPECT_EQ(Win::GetPrivateProfileIntA("Recovery", "CDCount", 1, "D:\\bin\\Wexmoor.ini"), 3);
    machine.OpenTray('D');
    EXPECT_EQ(Win::GetPrivateProfileIntA("Recovery", "CDCount", 1, "D:\\bin\\Wexmoor.ini"), 1);
}

}  // namespace
