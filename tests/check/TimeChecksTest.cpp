// The checks of a job's expected run time, each row a job list with the codes and lines it reports.
#include <gtest/gtest.h>

#include "JobFamily.h"
#include "SimFixture.h"
#include "TempFolder.h"
#include "TimeChecks.h"

namespace {

const std::vector<JobFamilyCase>& TimeCases()
{
    static const std::vector<JobFamilyCase> cases = {
        {{"PlainTime"}, "[Path]\nNum=1\nPath1=setup.exe\nTitle1=a\nTime1=300\n", {}},
        {{"TimeWithUnit"}, "[Path]\nNum=1\nPath1=setup.exe\nTitle1=a\nTime1=5m\n", {"QC110:5"}},
        {{"TimeNotANumber"}, "[Path]\nNum=1\nPath1=setup.exe\nTitle1=a\nTime1=abc\n", {"QC110:5", "QC112:5"}},
        // The largest time whose limit, with the minute, still fits 32 bits.
        {{"LargestThatFits"}, "[Path]\nNum=1\nPath1=setup.exe\nTitle1=a\nTime1=4294907\n", {}},
        // 5
        {{"FirstThatWraps"}, "[Path]\nNum=1\nPath1=setup.exe\nTitle1=a\nTime1=4294908\n", {"QC111:5"}},
        {{"TimeWraps"}, "[Path]\nNum=1\nPath1=setup.exe\nTitle1=a\nTime1=4294967\n", {"QC111:5"}},
        {{"TimeBeyond32Bits"}, "[Path]\nNum=1\nPath1=setup.exe\nTitle1=a\nTime1=4294967296\n", {"QC111:5"}},
        {{"TimeNegative"}, "[Path]\nNum=1\nPath1=setup.exe\nTitle1=a\nTime1=-5\n", {"QC111:5"}},
        {{"TimeMissing"}, "[Path]\nNum=1\nPath1=setup.exe\nTitle1=a\n", {"QC112:3"}},  // at the job's first key
        // 10
        {{"TimeZero"}, "[Path]\nNum=1\nPath1=setup.exe\nTitle1=a\nTime1=0\n", {"QC112:5"}},
    };
    return cases;
}

class TimeCheck : public ::testing::TestWithParam<JobFamilyCase> {};

TEST_P(TimeCheck, ReportsTheCodesAndLines)
{
    const Check::CheckedFile file("path.ini", Crlf(GetParam().text));
    EXPECT_EQ(CodesAndLines(CheckEachJob(file, Check::CheckTime)), GetParam().expected);
}

INSTANTIATE_TABLE(Rows, TimeCheck, TimeCases());

}  // namespace
