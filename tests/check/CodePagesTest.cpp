// The code pages through the native build's converter: the shared table of byte sequences, the
// code pages --codepage takes, and a file saved as UTF-8 read in a single-byte code page.
#include <gtest/gtest.h>

#include "CodePageCases.h"
#include "CodePages.h"
#include "IniChecks.h"
#include "HostFiles.h"
#include "SimFixture.h"
#include "TempFolder.h"

namespace {

class CodePageTable : public ::testing::TestWithParam<Conformance::CodePageCase> {};

TEST_P(CodePageTable, ShowsTheCharactersAndGoesBack)
{
    const Conformance::CodePageCase& c = GetParam();
    ASSERT_TRUE(Check::IsKnownCodePage(c.codePage)) << c.codePage;
    EXPECT_EQ(Check::Displayed(c.bytes, c.codePage), c.shown);
    if (c.roundTrip) {
        EXPECT_EQ(Check::Utf8ToAnsi(c.shown, c.codePage), c.bytes);
    }
}

INSTANTIATE_TABLE(Rows, CodePageTable, Conformance::CodePageCases);

TEST(CodePages, OnlyTheWindowsAnsiCodePagesAndUtf8AreTaken)
{
    for (unsigned taken : {874u, 932u, 936u, 949u, 950u, 1250u, 1258u, 65001u}) EXPECT_TRUE(Check::IsKnownCodePage(taken));
    // glibc has these, Windows has no ANSI code page of them.
    for (unsigned refused : {0u, 437u, 850u, 1200u, 1249u, 1259u, 20127u, 54936u}) {
        EXPECT_FALSE(Check::IsKnownCodePage(refused)) << refused;
    }
    // A character the code page lacks is written as '?', as Windows writes it.
    EXPECT_EQ(Check::Utf8ToAnsi("\xE4\xB8\xAD", 1252), "?");
}

struct Utf8FileCase : TableRow {
    unsigned codePage;
    const char* text;
    bool warned;
};

const Utf8FileCase Utf8FileCases[] = {
    {"Utf8UnderWestern", 1252, "[Path]\r\nNum=1\r\nPath1=C:\\sysprep\\caf\xC3\xA9\\setup.exe\r\n", true},
    {"AnsiUnderWestern", 1252, "[Path]\r\nNum=1\r\nPath1=C:\\sysprep\\caf\xE9\\setup.exe\r\n", false},
    {"AsciiOnly", 1252, "[Path]\r\nNum=1\r\nPath1=setup.exe\r\n", false},
    // Double-byte text can look like UTF-8 by chance; the hint is for single-byte code pages only.
    {"Utf8UnderJapanese", 932, "[Path]\r\nPath1=\xC3\xA9\r\n", false},
    {"Utf8UnderUtf8", 65001, "[Path]\r\nPath1=\xC3\xA9\r\n", false},
};

class Utf8File : public ::testing::TestWithParam<Utf8FileCase> {};

TEST_P(Utf8File, UnderASingleByteCodePageGetsAWarning)
{
    const Utf8FileCase& c = GetParam();
    const Check::HostRun run(c.codePage);
    const Check::CheckedFile file("path.ini", c.text);
    std::vector<std::string> expected;
    if (c.warned) expected.push_back("QC129:3");
    std::vector<Check::Finding> utf8;
    for (const Check::Finding& finding : Check::CheckIniFile(file)) {
        if (finding.code == Check::Code::QC129) utf8.push_back(finding);
    }
    EXPECT_EQ(CodesAndLines(utf8), expected);
    if (c.warned) {
        ASSERT_EQ(utf8.size(), 1u);
        // What Windows reads, and what was meant.
        EXPECT_NE(utf8[0].message.find("caf\xC3\x83\xC2\xA9"), std::string::npos) << utf8[0].message;
        EXPECT_NE(utf8[0].message.find("caf\xC3\xA9"), std::string::npos) << utf8[0].message;
    }
}

INSTANTIATE_TABLE(Rows, Utf8File, Utf8FileCases);

}  // namespace
