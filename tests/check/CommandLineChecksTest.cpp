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
        // A missing key is reported at the job's first other key, at the section only for a job with none.
        {{"PathMissing"}, "[Path]\nNum=2\nPath1=setup.exe\nTitle1=a\nTime1=5\nTitle2=b\nTime2=5\n", {"QC104:6"}},
        {{"JobWithoutKeys"}, "[Path]\nNum=2\nPath1=setup.exe\nTitle1=a\nTime1=5\n", {"QC104:1"}},
        // 5
        {{"PathEmpty"}, "[Path]\nNum=1\nPath1=\nTitle1=a\nTime1=5\n", {"QC104:3"}},
        {{"CommandOver255"}, "[Path]\nNum=1\nPath1=setup.exe " + Long300 + "\nTitle1=a\nTime1=5\n", {"QC105:3"}},
        {{"ProgramMissing"}, "[Path]\nNum=1\nPath1=C:\\sysprep\\missing.exe -s\nTitle1=a\nTime1=5\n", {"QC107:3"}},
        {{"UnquotedBlank"}, "[Path]\nNum=1\nPath1=C:\\sysprep\\apps\\photo suite\\install.exe -s\nTitle1=a\nTime1=5\n",
         {"QC108:3"}},
        // An argument after a blank is no part of a path: Windows tries the program's name first anyway.
        {{"BlankBeforeAnArgument"}, "[Path]\nNum=1\nPath1=setup.exe  /q\n", {}},
        // 10
        // Windows reads it unquoted, and finds the program after trying C:\sysprep\apps\photo: QC108's case.
        {{"OnlyAQuotedPath"}, "[Path]\nNum=1\nPath1=\"C:\\sysprep\\apps\\photo suite\\install.exe\"\nTitle1=a\nTime1=5\n",
         {"QC108:3"}},
        // Outer quotes with arguments between: no program is found, one finding (no QC107, no QC108).
        {{"OuterQuotesWithArguments"}, "[Path]\nNum=1\nPath1=\"C:\\sysprep\\apps\\photo suite\\install.exe\" /s /v\"/qn\"\n",
         {"QC109:3"}},
        {{"OuterQuotesNoBlank"}, "[Path]\nNum=1\nPath1=\"C:\\sysprep\\setup.exe\"\n", {}},
        // Another program runs: C:\sysprep\apps\office.exe, not the quoted setup.
        {{"OuterQuotesRunAnotherProgram"}, "[Path]\nNum=1\nPath1=\"C:\\sysprep\\apps\\office tools\\setup.exe\"\n",
         {"QC127:3"}},
        // 15
        {{"SingleQuotedPath"}, "[Path]\nNum=1\nPath1='C:\\sysprep\\setup.exe' /quiet\n", {"QC107:3"}},
        {{"RelativeToTheCurrentFolder"}, "[Path]\nNum=1\nPath1=.\\setup.exe /s\n", {"QC128:3"}},
        {{"ParentOfTheCurrentFolder"}, "[Path]\nNum=1\nPath1=\"..\\sysprep\\setup.exe\" /s\n", {"QC128:3"}},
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
    sysprep.Write("apps\\office.exe");
    sysprep.Write("apps\\office tools\\setup.exe");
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

// QC127 names both programs; QC109 says the job is skipped and doubles the quotes in its hint; a
// single-quoted path is an unstartable job with its reason.
TEST(CommandLineMessages, QuotesSayWhatWindowsRuns)
{
    TempFolder sysprep;
    sysprep.Write("apps\\office.exe");
    sysprep.Write("apps\\office tools\\setup.exe");
    sysprep.Write("apps\\photo suite\\install.exe");
    const Check::HostImage image = Check::HostImage::SysprepFolder(sysprep.Path());
    struct Row {
        const char* value;
        const char* message;
        const char* hint;
    };
    const Row rows[] = {
        {"\"C:\\sysprep\\apps\\office tools\\setup.exe\"",
         "Windows runs C:\\sysprep\\apps\\office.exe instead of the quoted C:\\sysprep\\apps\\office tools\\setup.exe",
         "Path1=\"\"C:\\sysprep\\apps\\office tools\\setup.exe\"\""},
        {"\"C:\\sysprep\\x y\\setup.exe\" /s /v\"/qn\"", "finds no program (it looks for C:\\sysprep\\x first), and Quenmar skips the job",
         "Path1=\"\"C:\\sysprep\\x y\\setup.exe\" /s /v\"/qn\"\""},
        {"'C:\\sysprep\\apps\\office.exe' /quiet", "a single quote, which is no quote to Windows", "double quotes"},
        // Still found once the quotes are gone, as no shorter name exists yet: the quotes were written,
        // so the fix is to double them, not to quote the path.
        {"\"C:\\sysprep\\apps\\photo suite\\install.exe\"",
         "in double quotes, which Windows removes when it reads the value: it reads "
         "\"C:\\sysprep\\apps\\photo suite\\install.exe\", an unquoted path that holds a blank",
         "write the quotes doubled, so that one pair stays: Path1=\"\"C:\\sysprep\\apps\\photo suite\\install.exe\"\""},
    };
    for (const Row& row : rows) {
        const Check::CheckedFile file("path.ini", std::string("[Path]\nNum=1\nPath1=") + row.value + "\n");
        const auto check = [&](const Check::JobEntry& job, std::vector<Check::Finding>& into) {
            Check::CheckCommandLine(job, image, into);
        };
        const std::vector<Check::Finding> findings = CheckEachJob(file, check);
        ASSERT_EQ(findings.size(), 1u) << row.value;
        EXPECT_NE(findings[0].message.find(row.message), std::string::npos) << findings[0].message;
        EXPECT_NE(findings[0].hint.find(row.hint), std::string::npos) << findings[0].hint;
    }
}

}  // namespace
