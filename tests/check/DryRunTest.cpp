// The dry run: the core on the simulated machine, and the plan read off its trace.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DiscChecks.h"
#include "DryRun.h"
#include "TempFolder.h"

namespace {

using Check::DiscStep;

constexpr char JobList[] =
    "[OS_Language_Tag]\n0409=ENG\n0407=GER\n"
    "[ENGPath]\nNum=3\nPath1=C:\\sysprep\\a.exe -s\nTitle1=alpha\nTime1=300\n"
    "Path2=C:\\sysprep\\missing.exe\nTitle2=beta\nTime2=5\n"
    "Path3=\"C:\\sysprep\\apps\\photo suite\\install.exe\" -q\nTitle3=Photo\nTime3=0\n"
    "[GERPath]\nNum=1\nPath1=C:\\sysprep\\a.exe -lang 0407\nTitle1=alpha\nTime1=10\n"
    "[Path]\nNum=1\nPath1=a /fallback\nTitle1=\nTime1=1\n";

class JobDryRun : public ::testing::Test {
protected:
    JobDryRun()
    {
        sysprep.Write("A.EXE");
        sysprep.Write("Apps\\Photo Suite\\Install.exe");
    }
    Check::JobPlan Plan(const std::string& locale)
    {
        return Check::DryRunJobs(file, Check::HostImage::SysprepFolder(sysprep.Path()), locale);
    }
    TempFolder sysprep;
    Check::CheckedFile file{"path.ini", Crlf(JobList)};
};

TEST_F(JobDryRun, ListsEveryCommandWithItsProgramLimitAndWatch)
{
    const Check::JobPlan plan = Plan("0409");
    EXPECT_EQ(plan.section, "ENGPath");
    ASSERT_EQ(plan.steps.size(), 3u);
    EXPECT_EQ(plan.steps[0].command, "C:\\sysprep\\a.exe -s");
    EXPECT_EQ(plan.steps[0].program, "C:\\sysprep\\a.exe");
    EXPECT_EQ(plan.steps[0].found, std::optional<bool>(true));
    EXPECT_EQ(plan.steps[0].limitSeconds, std::optional<double>(360));
    EXPECT_EQ(plan.steps[0].watchSeconds, 120u);
    EXPECT_EQ(plan.steps[0].title, "alpha");
    // The missing program: not started, no wait and no watch.
    EXPECT_EQ(plan.steps[1].found, std::optional<bool>(false));
    EXPECT_EQ(plan.steps[1].program, "C:\\sysprep\\missing.exe");
    EXPECT_EQ(plan.steps[1].watchSeconds, 0u);
    // The fragment as read, capitals and all; no limit, so no upper bound for the run.
    EXPECT_EQ(plan.steps[2].command, "\"C:\\sysprep\\apps\\photo suite\\install.exe\" -q");
    EXPECT_EQ(plan.steps[2].title, "Photo");
    EXPECT_FALSE(plan.steps[2].limitSeconds.has_value());
    EXPECT_FALSE(plan.worstCaseSeconds.has_value());
    EXPECT_TRUE(plan.problem.empty()) << plan.problem;
}

TEST_F(JobDryRun, EachLocaleRunsItsOwnSectionAndAnUntaggedOneThePathSection)
{
    const Check::JobPlan german = Plan("00000407");
    EXPECT_EQ(german.section, "GERPath");
    ASSERT_EQ(german.steps.size(), 1u);
    EXPECT_EQ(german.steps[0].command, "C:\\sysprep\\a.exe -lang 0407");
    // 10 s and the minute, then the watch.
    EXPECT_EQ(german.worstCaseSeconds, std::optional<double>(70 + 120));

    const Check::JobPlan french = Plan("040C");
    EXPECT_EQ(french.section, "Path");
    ASSERT_EQ(french.steps.size(), 1u);
    // A name without a folder is looked for beside Quenmar.exe, in C:\sysprep, with ".exe" added.
    EXPECT_EQ(french.steps[0].program, "C:\\sysprep\\a.exe");
    EXPECT_EQ(french.steps[0].limitSeconds, std::optional<double>(61));
}

TEST(DiscDryRun, TwoDiscsWithAPromptForTheSecond)
{
    TempFolder discs;
    const std::string setText = Crlf("[Recovery]\nCDCount=2\nSetup2=apps\\setup.exe\nMessage2=Insert disc 2\n");
    discs.Write("one\\bin\\Wexmoor.ini", setText);
    discs.Write("one\\bin\\Plinder.exe");
    discs.Write("one\\bin\\OrvaneBrimvale\\Brimvale.exe");
    discs.Write("two\\apps\\setup.exe");
    const Check::CheckedFile setFile("Wexmoor.ini", setText);
    const Check::DiscPlan plan = Check::DryRunDiscs(&setFile, {discs.At("one"), discs.At("two")});
    ASSERT_EQ(plan.steps.size(), 5u) << plan.problem;
    EXPECT_EQ(plan.steps[0].command, "\"D:\\bin\\Plinder.exe\" -RECOVER");
    EXPECT_EQ(plan.steps[1].command, "\"D:\\bin\\OrvaneBrimvale\\Brimvale.exe\" 00 -RECOVER");
    EXPECT_EQ(plan.steps[2].command, "\"D:\\bin\\OrvaneBrimvale\\Brimvale.exe\" 01 -RECOVER");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(plan.steps[i].disc, 1);
    EXPECT_EQ(plan.steps[3].kind, DiscStep::Kind::Prompt);
    EXPECT_EQ(plan.steps[3].disc, 2);
    EXPECT_EQ(plan.steps[3].caption, "Recovery");
    EXPECT_EQ(plan.steps[3].text, "Insert disc 2");
    EXPECT_EQ(plan.steps[3].inserted, 2);
    EXPECT_EQ(plan.steps[4].command, "\"D:\\apps\\setup.exe\"");
    EXPECT_EQ(plan.steps[4].disc, 2);
    EXPECT_TRUE(plan.steps[4].found);
}

TEST(DiscDryRun, AMissingToolGivesItsErrorBoxAndASetupWithArgumentsPromptsUntilCancel)
{
    TempFolder discs;
    const std::string setText = Crlf("[Recovery]\nCDCount=2\nSetup2=setup.exe /s\n");
    discs.Write("one\\bin\\Wexmoor.ini", setText);
    discs.Write("one\\bin\\Plinder.exe");
    discs.Write("two\\setup.exe");
    const Check::CheckedFile setFile("Wexmoor.ini", setText);
    const Check::DiscPlan plan = Check::DryRunDiscs(&setFile, {discs.At("one"), discs.At("two")});
    ASSERT_EQ(plan.steps.size(), 5u) << plan.problem;
    EXPECT_EQ(plan.steps[0].command, "\"D:\\bin\\Plinder.exe\" -RECOVER");
    EXPECT_FALSE(plan.steps[1].found);
    EXPECT_EQ(plan.steps[2].kind, DiscStep::Kind::Error);
    EXPECT_EQ(plan.steps[2].text, "Launching Brimvale for drivers failed...");
    EXPECT_EQ(plan.steps[2].disc, 1);
    // Disc 2 is put in at its prompt; the whole value is no file on it, so the prompt comes back.
    EXPECT_EQ(plan.steps[3].kind, DiscStep::Kind::Prompt);
    EXPECT_EQ(plan.steps[3].disc, 2);
    EXPECT_EQ(plan.steps[3].answer, "OK");
    EXPECT_EQ(plan.steps[4].text, "setup.exe /s not found.\nPlease insert the correct CD/DVD.");
    EXPECT_EQ(plan.steps[4].answer, "Cancel");
}

TEST(DiscDryRun, WithoutTheDiscSetFileThePersonCancelsTheFirstPrompt)
{
    TempFolder discs;
    discs.MakeFolder("one");
    const Check::DiscPlan plan = Check::DryRunDiscs(nullptr, {discs.At("one")});
    ASSERT_EQ(plan.steps.size(), 1u);
    EXPECT_EQ(plan.steps[0].text, "D:\\bin\\Wexmoor.ini not found.\nPlease insert the correct Support CD.");
    EXPECT_EQ(plan.steps[0].answer, "Cancel");
}

}  // namespace
