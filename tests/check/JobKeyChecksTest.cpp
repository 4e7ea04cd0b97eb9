// The checks of a job section's Num, each row a job list with the codes and lines it reports and
// the number of jobs Quenmar runs from it; and of the names of its jobs' keys.
#include <gtest/gtest.h>

#include "JobKeyChecks.h"
#include "SimFixture.h"
#include "TempFolder.h"

namespace {

struct JobCountCase : TableRow {
    std::string text;  // "\n" line ends, written as CRLF
    std::vector<std::string> expected;  // "CODE:line", sorted
    int jobs;  // how many jobs run
};

const std::vector<JobCountCase>& JobCountCases()
{
    static const std::vector<JobCountCase> cases = {
        {{"NumInRange"}, "[Path]\nNum=2\n", {}, 2},
        {{"NumTwenty"}, "[Path]\nNum=20\n", {}, 20},
        {{"NumOverTwenty"}, "[Path]\nNum=21\n", {"QC102:2"}, 20},
        {{"NumMissing"}, "[Path]\nPath1=setup.exe\n", {"QC103:1"}, 0},
        // 5
        {{"NumZero"}, "[Path]\nNum=0\n", {"QC103:2"}, 0},
        {{"NumNotANumber"}, "[Path]\nNum=abc\n", {"QC103:2"}, 0},
        {{"NumNegative"}, "[Path]\nNum=-2\n", {"QC103:2"}, 0},
        {{"NumWithLetters"}, "[Path]\nNum=1x\n", {"QC124:2"}, 1},
        {{"NumWithLettersOverTwenty"}, "[Path]\nNum=25 jobs\n", {"QC102:2", "QC124:2"}, 20},
    };
    return cases;
}

class JobCountCheck : public ::testing::TestWithParam<JobCountCase> {};

TEST_P(JobCountCheck, ReportsTheCodesAndLinesAndTheJobsThatRun)
{
    const Check::CheckedFile file("path.ini", Crlf(GetParam().text));
    std::vector<Check::Finding> findings;
    EXPECT_EQ(Check::CheckJobCount(file, *file.index.Find("Path"), findings), GetParam().jobs);
    EXPECT_EQ(CodesAndLines(findings), GetParam().expected);
}

INSTANTIATE_TABLE(Rows, JobCountCheck, JobCountCases());

// The names of a section's keys that Quenmar never reads as a job's (QC126), with Num as read.
// The keys of a large section are told apart by their prefixes, each decided once: in each row,
// keys one after another share a prefix but not the rest (separators, a leading zero, no digits,
// a letter after them), or share the rest but not the prefix's case, or differ only in it.
struct JobKeyNameCase : TableRow {
    std::string text;  // "\n" line ends, written as CRLF
    int count;  // Num as read
    std::vector<std::string> expected;  // "CODE:line", sorted
};

const std::vector<JobKeyNameCase>& JobKeyNameCases()
{
    static const std::vector<JobKeyNameCase> cases = {
        {{"OnePrefixInEveryShape"},
         "[Path]\nNum=2\nPath1=a\nPath 2=a\nPath02=a\npath3=a\nPath=a\nPath1x=a\nPATH2=a\nPath__1=a\n", 2,
         {"QC126:10", "QC126:4", "QC126:5", "QC126:6"}},
        {{"NearPrefixesOneAfterAnother"},
         "[Path]\nNum=1\nPaht1=a\nPaht2=a\nPAHT3=a\nK1=a\nK2=a\nTitel1=a\nTitle1=a\nTitel2=a\nTime1=a\n", 1,
         {"QC126:10", "QC126:3", "QC126:4", "QC126:5", "QC126:8"}},
        {{"ShapesThatAreNoJobKey"},
         "[Path]\nNum=1\nK1=a\nPath1x=a\nPath=a\n1Path=a\nPath1234567890=a\nPath123456789=a\nPa th1=a\n", 1,
         {"QC126:8"}},
        {{"JobZeroWhereverItStands"},
         "[Path]\nNum=1\nPath0=a\nK1=a\npath_0=a\nPath 00=a\nTitle0=a\nPath7=a\nTime000000000=a\n", 1,
         {"QC126:3", "QC126:5", "QC126:6", "QC126:7", "QC126:8", "QC126:9"}},
    };
    return cases;
}

class JobKeyNameCheck : public ::testing::TestWithParam<JobKeyNameCase> {};

TEST_P(JobKeyNameCheck, ReportsTheKeysNeverRead)
{
    const Check::CheckedFile file("path.ini", Crlf(GetParam().text));
    std::vector<Check::Finding> findings;
    Check::CheckJobKeyNames(file, *file.index.Find("Path"), GetParam().count, findings);
    EXPECT_EQ(CodesAndLines(findings), GetParam().expected);
}

INSTANTIATE_TABLE(Rows, JobKeyNameCheck, JobKeyNameCases());

// Every key of job 0 says how to renumber the jobs up to the highest one the section holds,
// wherever that one stands, before the keys of job 0 or after them.
TEST(JobKeyNameMessages, EveryKeyOfJobZeroNamesTheHighestJob)
{
    const Check::CheckedFile file(
        "path.ini", Crlf("[Path]\nNum=1\nTitle4=a\nPath0=a\npath_0=a\nK9=a\nTime 00=a\nPath7=a\nPaht0=a\n"));
    std::vector<Check::Finding> findings;
    Check::CheckJobKeyNames(file, *file.index.Find("Path"), 1, findings);
    std::vector<std::string> hints;
    for (const Check::Finding& finding : findings) {
        if (finding.message.find("never reads job 0") != std::string::npos) hints.push_back(finding.hint);
    }
    ASSERT_EQ(hints.size(), 4u);
    for (const std::string& hint : hints) EXPECT_NE(hint.find("renumber jobs 0 to 7 as 1 to 8"), std::string::npos) << hint;
    EXPECT_NE(hints[0].find("(Path0 becomes Path1"), std::string::npos) << hints[0];
    EXPECT_NE(hints[3].find("(Paht0 becomes Path1"), std::string::npos) << hints[3];
}

}  // namespace
