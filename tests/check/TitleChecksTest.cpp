// The checks of a job's title fragment, each row a job list with the codes and lines it reports.
#include <gtest/gtest.h>

#include "JobFamily.h"
#include "SimFixture.h"
#include "TempFolder.h"
#include "TitleChecks.h"

namespace {

const std::vector<JobFamilyCase>& TitleCases()
{
    static const std::vector<JobFamilyCase> cases = {
        {{"LowerCase"}, "[Path]\nNum=1\nPath1=setup.exe\nTitle1=photo suite 2.0\nTime1=5\n", {}},
        {{"CapitalInTitle"}, "[Path]\nNum=1\nPath1=setup.exe\nTitle1=Photo Suite\nTime1=5\n", {"QC101:4"}},
        // The watch lowers A to Z only: an accented capital stays in the window's title as well.
        {{"AccentedCapitalStays"}, "[Path]\nNum=1\nPath1=setup.exe\nTitle1=\xC9" "diteur\nTime1=5\n", {}},
        {{"TitleOver31"}, "[Path]\nNum=1\nPath1=setup.exe\nTitle1=" + std::string(40, 'a') + "\nTime1=5\n",
         {"QC106:4"}},
        // 5
        {{"CapitalPastTheCut"}, "[Path]\nNum=1\nPath1=setup.exe\nTitle1=" + std::string(31, 'a') + "B\nTime1=5\n",
         {"QC106:4"}},
        {{"EmptyTitle"}, "[Path]\nNum=1\nPath1=setup.exe\nTitle1=\nTime1=5\n", {"QC119:4"}},
        {{"TitleMissing"}, "[Path]\nNum=1\nPath1=setup.exe\nTime1=5\n", {"QC119:3"}},  // at the job's first key
    };
    return cases;
}

class TitleCheck : public ::testing::TestWithParam<JobFamilyCase> {};

TEST_P(TitleCheck, ReportsTheCodesAndLines)
{
    const Check::CheckedFile file("path.ini", Crlf(GetParam().text));
    EXPECT_EQ(CodesAndLines(CheckEachJob(file, Check::CheckTitle)), GetParam().expected);
}

INSTANTIATE_TABLE(Rows, TitleCheck, TitleCases());

TEST(TitleMessages, TheFixIsTheFragmentAsTheWatchLowersIt)
{
    const Check::CheckedFile file("path.ini", "[Path]\nNum=1\nPath1=setup.exe\nTitle1=\xC9tape Photo\n");
    const std::vector<Check::Finding> findings = CheckEachJob(file, Check::CheckTitle);
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(findings[0].hint, "write the fragment in lower case: Title1=\xC9tape photo");
}

}  // namespace
