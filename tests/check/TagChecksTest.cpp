// The checks of the language tags, each row a job list with the codes and lines it reports and the
// job sections its tags lead to.
#include <gtest/gtest.h>

#include "SimFixture.h"
#include "TagChecks.h"
#include "TempFolder.h"

namespace {

// Turns each row's text into an in-memory job list, runs CheckTags on it and compares two results
// with the row: the findings that the call adds to a list and the sections that it returns. A
// separate test gives IsLocaleKey single keys, without a job list. No row touches the disk.
struct TagCase : TableRow {
    std::string text;  // "\n" line ends, written as CRLF
    std::vector<std::string> expected;  // "CODE:line", sorted
    std::vector<std::string> sections;  // the sections reached, in order
};

const std::vector<TagCase>& TagCases()
{
    static const std::vector<TagCase> cases = {
        {{"TwoTags"}, "[OS_Language_Tag]\n0409=ENG\n0407=GER\n[ENGPath]\n[GERPath]\n", {}, {"ENGPath", "GERPath"}},
        {{"TwoKeysOneTag"}, "[OS_Language_Tag]\n0409=ENG\n0809=eng\n[ENGPath]\n", {}, {"ENGPath"}},
        {{"NoTags"}, "[Path]\nNum=0\n", {}, {}},
        {{"TagWithoutSection"}, "[OS_Language_Tag]\n0407=GER\n[Path]\nNum=0\n", {"QC113:2"}, {}},
        // 5
        {{"TagOver27"}, "[OS_Language_Tag]\n0409=" + std::string(28, 'T') + "\n[" + std::string(28, 'T') + "Path]\n",
         {"QC113:2", "QC115:2"}, {}},
        {{"TagOver27ReadsTheCutName"}, "[OS_Language_Tag]\n0409=" + std::string(28, 'T') + "\n[" + std::string(28, 'T') +
         "Pat]\n", {"QC115:2"}, {std::string(28, 'T') + "Pat"}},
        {{"LocaleKeyNotFourHex"}, "[OS_Language_Tag]\n409=ENG\n0x0407=GER\n[ENGPath]\n[GERPath]\n",
         {"QC118:2", "QC118:3"}, {}},
    };
    return cases;
}

class TagCheck : public ::testing::TestWithParam<TagCase> {};

TEST_P(TagCheck, ReportsTheCodesAndLinesAndTheSectionsReached)
{
    const Check::CheckedFile file("path.ini", Crlf(GetParam().text));
    std::vector<Check::Finding> findings;
    std::vector<std::string> sections;
    for (const Check::IniIndex::Section* section : Check::CheckTags(file, findings)) {
        sections.emplace_back(section->Header().name);
    }
    // Codes arrive sorted, while sections keep the order CheckTags returned them in, so a row must
    // list its sections in that order.
    EXPECT_EQ(CodesAndLines(findings), GetParam().expected);
    EXPECT_EQ(sections, GetParam().sections);
}

INSTANTIATE_TABLE(Rows, TagCheck, TagCases());

TEST(LocaleKeys, AreFourHexDigitsInEitherCase)
{
    for (const char* key : {"0409", "040c", "040C", "FFFF"}) EXPECT_TRUE(Check::IsLocaleKey(key)) << key;
    // "0x40" has the right length, but x is no hex digit.
    for (const char* key : {"409", "04090", "040G", "", "0x40"}) EXPECT_FALSE(Check::IsLocaleKey(key)) << key;
}

}  // namespace
