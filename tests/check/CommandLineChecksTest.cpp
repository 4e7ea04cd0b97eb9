// The checks of a job's command line, each row a job list with the codes and lines it reports.
// The sysprep folder of every row holds the same three programs.
#include <gtest/gtest.h>

#include "CommandLineChecks.h"
#include "JobFamily.h"
#include "SimFixture.h"
#include "TempFolder.h"

namespace {

const std::string Long300(300, 'x');

const std::vector<JobFamilyCase>& CommandLineCases()
{
    static const std::vector<JobFamilyCase> cases = {
        {{"ProgramWithArguments"}, "[Path]\nNum=1\nPath1=C:\\sysprep\\drivers\\audio\\setup.exe -s\n", {}},
        {{"QuotedPathWithArguments"}, "[Path]\nNum=1\nPath1=\"C:\\sysprep\\apps\\photo suite\\install.exe\" -q\n", {}},
        {{"DoubledQuotes"}, "[Path]\nNum=1\nPath1=\"\"C:\\sysprep\\apps\\photo suite\\install.exe\"\"\n", {}},
        {{"PathMissing"}, "[Path]\nNum=2\nPath1=setup.exe\nTitle1=a\nTime1=5\nTitle2=b\nTime2=5\n", {"QC104:1"}},
        // 5
        {{"PathEmpty"}, "[Path]\nNum=1\nPath1=\nTitle1=a\nTime1=5\n", {"QC104:3"}},
        {{"CommandOver255"}, "[Path]\nNum=1\nPath1=setup.exe " + Long300 + "\nTitle1=a\nTime1=5\n", {"QC105:3"}},
        {{"ProgramMissing"}, "[Path]\nNum=1\nPath1=C:\\sysprep\\missing.exe -s\nTitle1=a\nTime1=5\n", {"QC107:3"}},
        {{"UnquotedBlank"}, "[Path]\nNum=1\nPath1=C:\\sysprep\\apps\\photo suite\\install.exe -s\nTitle1=a\nTime1=5\n",
         {"QC108:3"}},
        // An argument after a blank is no part of a path: Windows tries the program's name first anyway.
        {{"BlankBeforeAnArgument"}, "[Path]\nNum=1\nPath1=setup.exe  /q\n", {}},
        // 10
        {{"OnlyAQuotedPath"}, "[Path]\nNum=1\nPath1=\"C:\\sysprep\\apps\\photo suite\\install.exe\"\nTitle1=a\nTime1=5\n",
         {"QC108:3", "QC109:3"}},
        {{"OutsideTheSysprepFolder"}, "[Path]\nNum=1\nPath1=C:\\Windows\\system32\\msiexec.exe /i x.msi\n", {"QC121:3"}},
    };
    return cases;
}

class CommandLineCheck : public ::testing::TestWithParam<JobFamilyCase> {};

TEST_P(CommandLineCheck, ReportsTheCodesAndLines)
{
    TempFolder sysprep;
    sysprep.Write("setup.exe");
    sysprep.Write("drivers\\audio\\setup.exe");
    sysprep.Write("apps\\photo suite\\install.exe");
    const Check::HostImage image = Check::HostImage::SysprepFolder(sysprep.Path());
    const Check::CheckedFile file("path.ini", Crlf(GetParam().text));
    const auto check = [&](const Check::JobEntry& job, std::vector<Check::Finding>& findings) {
        Check::CheckCommandLine(job, image, findings);
    };
    EXPECT_EQ(CodesAndLines(CheckEachJob(file, check)), GetParam().expected);
}

INSTANTIATE_TABLE(Rows, CommandLineCheck, CommandLineCases());

TEST(CommandLineMessages, QC108NamesTheFilesWindowsTriesFirst)
{
    TempFolder sysprep;
    sysprep.Write("apps\\photo.exe");
    const Check::HostImage image = Check::HostImage::SysprepFolder(sysprep.Path());
    const Check::CheckedFile file("path.ini", "[Path]\nNum=1\nPath1=C:\\sysprep\\apps\\photo suite\\install.exe -s\n");
    std::vector<Check::Finding> findings;
    const auto check = [&](const Check::JobEntry& job, std::vector<Check::Finding>& into) {
        EXPECT_TRUE(Check::CheckCommandLine(job, image, into));
    };
    findings = CheckEachJob(file, check);
    ASSERT_EQ(CodesAndLines(findings), std::vector<std::string>{"QC108:3"});
    // The name without ".exe" is missing, the one with it is there: that is the program that runs.
    EXPECT_EQ(findings[0].message,
              "Path1 starts with an unquoted path that holds a blank: Windows looks for C:\\sysprep\\apps\\photo and "
              "C:\\sysprep\\apps\\photo.exe first, and runs it wherever it exists; here it runs "
              "C:\\sysprep\\apps\\photo.exe");
}

}  // namespace
