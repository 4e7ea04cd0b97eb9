// The disc-set checks: small disc sets, each with the codes and lines it must report and, where a
// row names them, the disc each started program ran from in the dry run beside them; and a clean
// set that reports nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "DiscChecks.h"
#include "DryRun.h"
#include "HostFiles.h"
#include "SimFixture.h"
#include "Suppressions.h"
#include "TempFolder.h"

namespace {

const std::vector<std::string> Chain = {"bin\\Plinder.exe", "bin\\OrvaneBrimvale\\Brimvale.exe"};

struct DiscSetCase : TableRow {
    const char* setFile;  // disc 1's bin\Wexmoor.ini ("\n" line ends); null: none
    std::vector<std::vector<std::string>> discs;  // the files on each disc given
    std::vector<std::string> expected;            // "CODE:line", sorted
    // Each program the dry run started, as "disc K from disc J"; not compared when empty.
    std::vector<std::string> ran = {};
    std::vector<int> drives = {1};  // the disc in each optical drive at the start, D: first
};

// Each of discs 2 to 100 of a set on the default chain: disc 1 stays in the drive for all.
std::vector<std::string> EveryLaterDiscTakesDisc1(std::vector<std::string> codes)
{
    for (int k = 2; k <= 100; ++k) codes.push_back("QC210:2");
    std::sort(codes.begin(), codes.end());
    return codes;
}

const std::vector<std::string> Disc1Chain = {"disc 1 from disc 1", "disc 1 from disc 1", "disc 1 from disc 1"};

const std::vector<DiscSetCase>& DiscSetCases()
{
    static const std::vector<DiscSetCase> cases = {
        {{"CleanTwoDiscs"},
         "[Recovery]\nCDCount=2\nMessage1=Disc 1\nSetup2=apps\\office setup\\setup.exe\nMessage2=Disc 2\n",
         {Chain, {"apps\\office setup\\setup.exe"}},
         {},
         {"disc 1 from disc 1", "disc 1 from disc 1", "disc 1 from disc 1", "disc 2 from disc 2"}},
        {{"CleanDefaultSet"}, "", {Chain}, {}},
        {{"NoSetFile"}, nullptr, {Chain}, {"QC201:0"}},
        {{"SetupWithArguments"}, "[Recovery]\nCDCount=2\nSetup2=setup.exe /s\n", {Chain, {"setup.exe"}}, {"QC202:3"}},
        {{"SetupWithArgumentsNoDisc"}, "[Recovery]\nCDCount=2\nSetup2=setup.exe -quiet\n", {Chain}, {"QC202:3", "QC207:2"}},
        // 5
        {{"SetupWithBackslash"}, "[Recovery]\nCDCount=2\nSetup2=\\setup.exe\n", {Chain, {"setup.exe"}}, {"QC203:3"}},
        // Disc 1 stays in the drive and carries the chain: disc 2 is never looked at, so what it lacks
        // goes unsaid.
        {{"ChainMissing"}, "[Recovery]\nCDCount=2\n", {Chain, {"bin\\Plinder.exe"}}, {"QC210:2"}},
        {{"ChainMissingAfterOwnSetup"}, "[Recovery]\nCDCount=2\nSetup1=setup.exe\n",
         {{"setup.exe"}, {"bin\\Plinder.exe"}}, {"QC204:0"}, {"disc 1 from disc 1", "disc 2 from disc 2"}},
        // At the line of SetupK; the file it names is missing, so it is no location.
        {{"SetupMissing"}, "[Recovery]\nCDCount=2\nSetup2=apps\\setup.exe\n", {Chain, {"setup.exe"}}, {"QC204:3"}},
        {{"CountZero"}, "[Recovery]\nCDCount=0\n", {Chain}, {"QC205:2"}},
        // 10
        {{"CountNegative"}, "[Recovery]\nCDCount=-1\n", {Chain}, {"QC205:2"}},
        {{"CountOver100"}, "[Recovery]\nCDCount=101\n", {Chain}, EveryLaterDiscTakesDisc1({"QC206:2", "QC207:2"})},
        {{"TooManyFolders"}, "[Recovery]\nCDCount=1\n", {Chain, Chain}, {"QC207:2"}},
        {{"KeysPastTheCount"}, "[Recovery]\nCDCount=1\nSetup2=x.exe\nMessage3=Disc 3\n", {Chain},
         {"QC208:3", "QC208:4"}},
        {{"KeyWithLeadingZero"}, "[Recovery]\nCDCount=1\nMessage01=Disc 1\n", {Chain}, {"QC208:3"}},
        // 15
        {{"PathTooLong"}, nullptr, {}, {}},  // built below: a Setup2 of 300 characters
        {{"SectionTwice"}, "[Recovery]\nCDCount=1\n[Recovery]\nCDCount=2\n", {Chain}, {"QC116:3"}},
        {{"Disabled"}, "[Recovery]\n; quenmar-check: disable=QC207\nCDCount=2\n", {Chain}, {"QC210:3"}},
        // Two discs on the default chain: disc 1 stays in the drive, and Quenmar runs its chain
        // again for disc 2, never asking for it.
        {{"TwinDefaultChainDiscs"}, "[Recovery]\nCDCount=2\n", {Chain, Chain}, {"QC210:2"},
         {"disc 1 from disc 1", "disc 1 from disc 1", "disc 1 from disc 1", "disc 2 from disc 1", "disc 2 from disc 1",
          "disc 2 from disc 1"}},
        {{"TwinWithoutChainOnDisc2"}, "[Recovery]\nCDCount=2\n", {Chain, {}}, {"QC210:2"}},
        // 20
        // A key with a leading zero is never read: disc 2 stays on the default chain.
        {{"SetupWithLeadingZero"}, "[Recovery]\nCDCount=2\nSetup02=apps\\setup.exe\n", {Chain, {"apps\\setup.exe"}},
         {"QC208:3", "QC210:2"},
         {"disc 1 from disc 1", "disc 1 from disc 1", "disc 1 from disc 1", "disc 2 from disc 1", "disc 2 from disc 1",
          "disc 2 from disc 1"}},
        // Disc 2 sits in a second drive from the start: its own setup is found there, no prompt.
        {{"OwnSetupFoundInASecondDrive"}, "[Recovery]\nCDCount=2\nSetup2=apps\\setup.exe\n",
         {Chain, {"apps\\setup.exe"}}, {},
         {"disc 1 from disc 1", "disc 1 from disc 1", "disc 1 from disc 1", "disc 2 from disc 2"}, {1, 2}},
        // Disc 2 on the default chain in a second drive: disc 1, in the first, is found first.
        {{"DefaultChainInASecondDrive"}, "[Recovery]\nCDCount=2\n", {Chain, Chain}, {"QC210:2"},
         {"disc 1 from disc 1", "disc 1 from disc 1", "disc 1 from disc 1", "disc 2 from disc 1", "disc 2 from disc 1",
          "disc 2 from disc 1"}, {1, 2}},
        // No [Recovery]: CDCount reads as 1 and nothing else is read.
        {{"NoRecoverySection"}, "[Recovery Disc Set]\nCDCount=2\nSetup2=apps\\setup.exe\n", {Chain, {"apps\\setup.exe"}},
         {"QC207:0", "QC211:1"}},
        // 25
        {{"RecoveryMisspelt"}, "[Recovry]\nCDCount=2\nSetup2=apps\\setup.exe\n", {Chain, {"apps\\setup.exe"}},
         {"QC125:1", "QC207:0"}},
        {{"CountNotANumber"}, "[Recovery]\nCDCount=two\n", {Chain, Chain}, {"QC212:2"}},
        {{"CountWithAComment"}, "[Recovery]\nCDCount=1 ; one disc\n", {Chain}, {}},
        // Windows drops a name's trailing dots and blanks, and a folder name's one dot: each names the
        // file on disc 2 that it names to Windows, and Quenmar runs it from there.
        {{"SetupWithTrailingDot"}, "[Recovery]\nCDCount=2\nSetup2=bin\\setup.exe.\n", {Chain, {"bin\\setup.exe"}}, {},
         {"disc 1 from disc 1", "disc 1 from disc 1", "disc 1 from disc 1", "disc 2 from disc 2"}},
        {{"SetupWithTrailingDotsAndBlanks"}, "[Recovery]\nCDCount=2\nSetup2=bin\\setup.exe. .\n", {Chain, {"bin\\setup.exe"}},
         {}, {"disc 1 from disc 1", "disc 1 from disc 1", "disc 1 from disc 1", "disc 2 from disc 2"}},
        {{"SetupInAFolderWithATrailingDot"}, "[Recovery]\nCDCount=2\nSetup2=apps.\\setup.exe\n",
         {Chain, {"apps\\setup.exe"}}, {},
         {"disc 1 from disc 1", "disc 1 from disc 1", "disc 1 from disc 1", "disc 2 from disc 2"}},
        // A dot that is not trailing is part of the name: setup.exe.bak is no setup.exe.
        {{"SetupWithADotInside"}, "[Recovery]\nCDCount=2\nSetup2=setup.exe.bak\n", {Chain, {"setup.exe"}}, {"QC204:3"}},
        // BIN and bin side by side on Linux: both are searched, and a warning names them.
        // Each disc carries its setup in its root under one name: disc 1, still in the drive, is taken
        // for disc 2, whose setup never runs.
        {{"TwinOwnSetups"}, "[Recovery]\nCDCount=2\nSetup1=setup.exe\nSetup2=setup.exe\n", {{"setup.exe"}, {"setup.exe"}},
         {"QC210:4"}, {"disc 1 from disc 1", "disc 2 from disc 1"}},
        // 30
        {{"DistinctOwnSetups"}, "[Recovery]\nCDCount=2\nSetup1=disc1\\setup.exe\nSetup2=disc2\\setup.exe\n",
         {{"disc1\\setup.exe"}, {"disc2\\setup.exe"}}, {}, {"disc 1 from disc 1", "disc 2 from disc 2"}},
        // Disc 2's own setup is a program of disc 1's default chain.
        {{"OwnSetupOnTheChainDisc"}, "[Recovery]\nCDCount=2\nSetup2=bin\\Plinder.exe\n", {Chain, {"bin\\Plinder.exe"}},
         {"QC210:3"}},
        {{"CaseTwinFolders"}, "", {{"BIN\\Plinder.exe", "BIN\\OrvaneBrimvale\\Brimvale.exe"}}, {"QC213:0"},
         {"disc 1 from disc 1", "disc 1 from disc 1", "disc 1 from disc 1"}},
    };
    return cases;
}

class DiscSetCheck : public ::testing::TestWithParam<DiscSetCase> {};

TEST_P(DiscSetCheck, ReportsTheCodesAndLines)
{
    DiscSetCase c = GetParam();
    std::string setFile = c.setFile != nullptr ? c.setFile : "";
    if (std::string(c.name) == "PathTooLong") {
        const std::string longPath = std::string(300, 'p') + ".exe";
        setFile = "[Recovery]\nCDCount=2\nSetup2=" + longPath + "\n";
        c.discs = {Chain, {}};
        c.expected = {"QC204:3", "QC209:3"};
    }
    const bool haveSetFile = c.setFile != nullptr || std::string(c.name) == "PathTooLong";
    const Check::HostRun run;
    TempFolder discs;
    std::vector<std::string> folders;
    for (std::size_t k = 0; k < c.discs.size(); ++k) {
        const std::string disc = "disc" + std::to_string(k + 1);
        discs.MakeFolder(disc);
        if (k == 0 && haveSetFile) discs.Write(disc + "\\bin\\Wexmoor.ini", Crlf(setFile));
        for (const std::string& file : c.discs[k]) {
            if (file.size() < 200) discs.Write(disc + "\\" + file);
        }
        folders.push_back(discs.At(disc));
    }
    std::unique_ptr<Check::CheckedFile> file;
    if (haveSetFile) file = std::make_unique<Check::CheckedFile>("Wexmoor.ini", Crlf(setFile));
    const Check::DiscPlan plan = Check::DryRunDiscs(file.get(), folders, Check::DiscDrives{c.drives});
    const Check::IniIndex none("");
    const Check::Suppressions silenced(file ? file->index : none);
    std::vector<Check::Finding> kept;
    for (const Check::Finding& finding : Check::CheckDiscSet(file.get(), folders, &plan)) {
        if (!silenced.Silences(finding)) kept.push_back(finding);
        EXPECT_FALSE(finding.message.empty()) << Check::CodeName(finding.code);
        EXPECT_FALSE(finding.hint.empty()) << Check::CodeName(finding.code);
    }
    for (const Check::Finding& finding : Check::CaseTwinFindings(run.Twins(), run.CodePage())) kept.push_back(finding);
    EXPECT_EQ(CodesAndLines(kept), c.expected);
    if (!c.ran.empty()) {
        std::vector<std::string> ran;
        for (const Check::DiscStep& step : plan.steps) {
            if (step.kind == Check::DiscStep::Kind::Command && step.found) {
                ran.push_back("disc " + std::to_string(step.disc) + " from disc " + std::to_string(step.fromDisc));
            }
        }
        EXPECT_EQ(ran, c.ran) << plan.problem;
    }
}

INSTANTIATE_TABLE(Rows, DiscSetCheck, DiscSetCases());

}  // namespace
