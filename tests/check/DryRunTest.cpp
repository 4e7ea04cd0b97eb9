// The dry run: the core on the simulated machine, each row with the plan it must give, step by
// step, as rendered below.
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "DryRun.h"
#include "SimFixture.h"
#include "TempFolder.h"

namespace {

using Check::DiscStep;

std::string Number(const std::optional<double>& seconds)
{
    if (!seconds) return "none";
    std::ostringstream text;
    text << *seconds;
    return text.str();
}

// "1. [command] runs C:\x.exe, limit 360, watch 120, title [alpha]"; a program not found
// "NOT FOUND C:\x.exe", one outside what was given "not looked up C:\x.exe".
std::vector<std::string> Rendered(const Check::JobPlan& plan)
{
    std::vector<std::string> lines = {"section " + plan.section + ", longest " + Number(plan.worstCaseSeconds)};
    for (const Check::JobStep& step : plan.steps) {
        const std::string program = !step.found.has_value() ? "not looked up " + step.program
                                    : *step.found           ? "runs " + step.program
                                                            : "NOT FOUND " + step.program;
        lines.push_back(std::to_string(step.job) + ". [" + step.command + "] " + program + ", limit " +
                        Number(step.limitSeconds) + ", watch " + std::to_string(step.watchSeconds) + ", title [" +
                        step.title + "]");
    }
    if (!plan.problem.empty()) lines.push_back("stopped: " + plan.problem);
    return lines;
}

// "disc 1: starts [command] -> program of disc 1", "disc 2: asks [caption] [text] -> OK, disc 2 in",
// "disc 1: error [caption] [text]"; line feeds of a text as "\n".
std::vector<std::string> Rendered(const Check::DiscPlan& plan)
{
    const auto escaped = [](const std::string& text) {
        std::string out;
        for (char c : text) out += c == '\n' ? std::string("\\n") : std::string(1, c);
        return out;
    };
    std::vector<std::string> lines;
    for (const DiscStep& step : plan.steps) {
        std::string line = "disc " + std::to_string(step.disc) + ": ";
        switch (step.kind) {
        case DiscStep::Kind::Command:
            line += "starts [" + step.command + "] -> " +
                    (step.found ? step.program + " of disc " + std::to_string(step.fromDisc) : "NOT FOUND " + step.program);
            break;
        case DiscStep::Kind::Prompt:
            line += "asks [" + step.caption + "] [" + escaped(step.text) + "] -> " +
                    (step.answer == Check::PromptAnswer::Ok ? "OK, disc " + std::to_string(step.inserted) + " in"
                                                            : std::string("Cancel"));
            break;
        case DiscStep::Kind::Error:
            line += "error [" + step.caption + "] [" + escaped(step.text) + "]";
            break;
        }
        lines.push_back(line);
    }
    if (!plan.problem.empty()) lines.push_back("stopped: " + plan.problem);
    return lines;
}

// ---- The job-list mode: one job list and sysprep folder, a plan per locale ----------------------

constexpr char JobList[] =
    "[OS_Language_Tag]\n0409=ENG\n0407=GER\n"
    "[ENGPath]\nNum=3\nPath1=C:\\sysprep\\a.exe -s\nTitle1=alpha\nTime1=300\n"
    "Path2=C:\\sysprep\\missing.exe\nTitle2=beta\nTime2=5\n"
    "Path3=\"C:\\sysprep\\apps\\photo suite\\install.exe\" -q\nTitle3=Photo\nTime3=0\n"
    "[GERPath]\nNum=1\nPath1=C:\\sysprep\\a.exe -lang 0407\nTitle1=alpha\nTime1=10\n"
    "[Path]\nNum=2\nPath1=a /fallback\nTitle1=\nTime1=1\n"
    "Path2=C:\\Windows\\system32\\msiexec.exe /i x.msi\nTitle2=msi\nTime2=4294967\n";

struct JobPlanCase : TableRow {
    const char* locale;
    std::vector<std::string> plan;
};

const std::vector<JobPlanCase>& JobPlanCases()
{
    static const std::vector<JobPlanCase> cases = {
        // Every command with its program, limit and watch; the missing program is not started and
        // has no wait and no watch; the fragment is as read, capitals and all; a job without a limit
        // leaves the run without an upper bound.
        {{"EveryCommandWithItsProgramLimitAndWatch"},
         "0409",
         {"section ENGPath, longest none",
          "1. [C:\\sysprep\\a.exe -s] runs C:\\sysprep\\a.exe, limit 360, watch 120, title [alpha]",
          "2. [C:\\sysprep\\missing.exe] NOT FOUND C:\\sysprep\\missing.exe, limit none, watch 0, title [beta]",
          "3. [\"C:\\sysprep\\apps\\photo suite\\install.exe\" -q] runs C:\\sysprep\\apps\\photo suite\\install.exe, "
          "limit none, watch 120, title [Photo]"}},
        // 10 s and the minute, then the watch.
        {{"EightDigitLocaleRunsItsTaggedSection"},
         "00000407",
         {"section GERPath, longest 190",
          "1. [C:\\sysprep\\a.exe -lang 0407] runs C:\\sysprep\\a.exe, limit 70, watch 120, title [alpha]"}},
        // A name without a folder is looked for beside Quenmar.exe, in C:\sysprep, with ".exe"
        // added; a program outside the sysprep folder is taken to start, with the limit it would
        // get (4294967 s wraps to 59.704 s in 32 bits).
        {{"UntaggedLocaleRunsThePathSection"},
         "040C",
         {"section Path, longest 360.704",
          "1. [a /fallback] runs C:\\sysprep\\a.exe, limit 61, watch 120, title []",
          "2. [C:\\Windows\\system32\\msiexec.exe /i x.msi] not looked up C:\\Windows\\system32\\msiexec.exe, "
          "limit 59.704, watch 120, title [msi]"}},
    };
    return cases;
}

class JobDryRun : public ::testing::TestWithParam<JobPlanCase> {};

TEST_P(JobDryRun, GivesThePlan)
{
    TempFolder sysprep;
    sysprep.Write("A.EXE");
    sysprep.Write("Apps\\Photo Suite\\Install.exe");
    const Check::CheckedFile file{"path.ini", Crlf(JobList)};
    const Check::JobPlan plan =
        Check::DryRunJobs(file, Check::HostImage::SysprepFolder(sysprep.Path()), GetParam().locale);
    EXPECT_EQ(Rendered(plan), GetParam().plan);
}

INSTANTIATE_TABLE(Rows, JobDryRun, JobPlanCases());

// ---- The disc recovery mode: a disc set, the files of each disc, the plan ----------------------

const std::vector<std::string> Chain = {"bin\\Plinder.exe", "bin\\OrvaneBrimvale\\Brimvale.exe"};

struct DiscPlanCase : TableRow {
    const char* setFile;  // disc 1's bin\Wexmoor.ini ("\n" line ends); null: none
    std::vector<std::vector<std::string>> discs;  // the files on each disc given, besides the set file
    std::vector<std::string> plan;
};

const std::vector<DiscPlanCase>& DiscPlanCases()
{
    static const std::vector<DiscPlanCase> cases = {
        {{"TwoDiscsWithAPromptForTheSecond"},
         "[Recovery]\nCDCount=2\nSetup2=apps\\setup.exe\nMessage2=Insert disc 2\n",
         {Chain, {"apps\\setup.exe"}},
         {"disc 1: starts [\"D:\\bin\\Plinder.exe\" -RECOVER] -> D:\\bin\\Plinder.exe of disc 1",
          "disc 1: starts [\"D:\\bin\\OrvaneBrimvale\\Brimvale.exe\" 00 -RECOVER] -> D:\\bin\\OrvaneBrimvale\\Brimvale.exe of disc 1",
          "disc 1: starts [\"D:\\bin\\OrvaneBrimvale\\Brimvale.exe\" 01 -RECOVER] -> D:\\bin\\OrvaneBrimvale\\Brimvale.exe of disc 1",
          "disc 2: asks [Recovery] [Insert disc 2] -> OK, disc 2 in",
          "disc 2: starts [\"D:\\apps\\setup.exe\"] -> D:\\apps\\setup.exe of disc 2"}},
        // The tool is missing: its error box ends disc 1. Disc 2 is put in at its prompt; the whole
        // value is no file on it, so the prompt comes back and is cancelled.
        {{"AMissingToolAndASetupWithArguments"},
         "[Recovery]\nCDCount=2\nSetup2=setup.exe /s\n",
         {{"bin\\Plinder.exe"}, {"setup.exe"}},
         {"disc 1: starts [\"D:\\bin\\Plinder.exe\" -RECOVER] -> D:\\bin\\Plinder.exe of disc 1",
          "disc 1: starts [\"D:\\bin\\OrvaneBrimvale\\Brimvale.exe\" 00 -RECOVER] -> NOT FOUND "
          "D:\\bin\\OrvaneBrimvale\\Brimvale.exe",
          "disc 1: error [Recovering] [Launching Brimvale for drivers failed...]",
          "disc 2: asks [Recovery] [Please insert the correct CD/DVD.] -> OK, disc 2 in",
          "disc 2: asks [Recovery] [setup.exe /s not found.\\nPlease insert the correct CD/DVD.] -> Cancel"}},
        // Disc 2 on the default chain, disc 1 still in the drive: its chain runs again for disc 2.
        {{"TwinDefaultChainDiscsRunDisc1Twice"},
         "[Recovery]\nCDCount=2\n",
         {Chain, Chain},
         {"disc 1: starts [\"D:\\bin\\Plinder.exe\" -RECOVER] -> D:\\bin\\Plinder.exe of disc 1",
          "disc 1: starts [\"D:\\bin\\OrvaneBrimvale\\Brimvale.exe\" 00 -RECOVER] -> D:\\bin\\OrvaneBrimvale\\Brimvale.exe of disc 1",
          "disc 1: starts [\"D:\\bin\\OrvaneBrimvale\\Brimvale.exe\" 01 -RECOVER] -> D:\\bin\\OrvaneBrimvale\\Brimvale.exe of disc 1",
          "disc 2: starts [\"D:\\bin\\Plinder.exe\" -RECOVER] -> D:\\bin\\Plinder.exe of disc 1",
          "disc 2: starts [\"D:\\bin\\OrvaneBrimvale\\Brimvale.exe\" 00 -RECOVER] -> D:\\bin\\OrvaneBrimvale\\Brimvale.exe of disc 1",
          "disc 2: starts [\"D:\\bin\\OrvaneBrimvale\\Brimvale.exe\" 01 -RECOVER] -> D:\\bin\\OrvaneBrimvale\\Brimvale.exe of disc 1"}},
        // A Cancel ends the disc: disc 3 comes next, and its own setup is found on disc 2, which
        // the person put in for disc 2 and which stays in the drive.
        {{"ACancelledDiscAndTheNextFoundOnTheDiscInTheDrive"},
         "[Recovery]\nCDCount=3\nSetup1=one.exe\nSetup2=two.exe\nSetup3=one.exe\n",
         {{"one.exe"}, {"one.exe"}},
         {"disc 1: starts [\"D:\\one.exe\"] -> D:\\one.exe of disc 1",
          "disc 2: asks [Recovery] [Please insert the correct CD/DVD.] -> OK, disc 2 in",
          "disc 2: asks [Recovery] [two.exe not found.\\nPlease insert the correct CD/DVD.] -> Cancel",
          "disc 3: starts [\"D:\\one.exe\"] -> D:\\one.exe of disc 2"}},
        {{"WithoutTheDiscSetFileThePersonCancelsTheFirstPrompt"},
         nullptr,
         {{}},
         {"disc 1: asks [Recovery] [D:\\bin\\Wexmoor.ini not found.\\nPlease insert the correct Support CD.] -> "
          "Cancel"}},
    };
    return cases;
}

class DiscDryRun : public ::testing::TestWithParam<DiscPlanCase> {};

TEST_P(DiscDryRun, GivesThePlan)
{
    const DiscPlanCase& c = GetParam();
    TempFolder discs;
    std::vector<std::string> folders;
    const std::string setText = c.setFile != nullptr ? Crlf(c.setFile) : std::string();
    for (std::size_t k = 0; k < c.discs.size(); ++k) {
        const std::string disc = "disc" + std::to_string(k + 1);
        discs.MakeFolder(disc);
        if (k == 0 && c.setFile != nullptr) discs.Write(disc + "\\bin\\Wexmoor.ini", setText);
        for (const std::string& file : c.discs[k]) discs.Write(disc + "\\" + file);
        folders.push_back(discs.At(disc));
    }
    const Check::CheckedFile setFile("Wexmoor.ini", setText);
    const Check::DiscPlan plan = Check::DryRunDiscs(c.setFile != nullptr ? &setFile : nullptr, folders);
    EXPECT_EQ(Rendered(plan), c.plan);
}

INSTANTIATE_TABLE(Rows, DiscDryRun, DiscPlanCases());

}  // namespace
