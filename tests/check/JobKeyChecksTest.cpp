// The checks of a job section's Num, each row a job list with the codes and lines it reports and
// the number of jobs Quenmar runs from it.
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

}  // namespace
