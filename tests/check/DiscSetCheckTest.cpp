// The disc-set checks: small disc sets, each with the codes and lines it must report, and a clean
// set that reports nothing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "DiscChecks.h"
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
};

const std::vector<DiscSetCase>& DiscSetCases()
{
    static const std::vector<DiscSetCase> cases = {
        {{"CleanTwoDiscs"},
         "[Recovery]\nCDCount=2\nMessage1=Disc 1\nSetup2=apps\\office setup\\setup.exe\nMessage2=Disc 2\n",
         {Chain, {"apps\\office setup\\setup.exe"}},
         {}},
        {{"CleanDefaultSet"}, "", {Chain}, {}},
        {{"NoSetFile"}, nullptr, {Chain}, {"QC201:0"}},
        {{"SetupWithArguments"}, "[Recovery]\nCDCount=2\nSetup2=setup.exe /s\n", {Chain, {"setup.exe"}}, {"QC202:3"}},
        {{"SetupWithArgumentsNoDisc"}, "[Recovery]\nCDCount=2\nSetup2=setup.exe -quiet\n", {Chain}, {"QC202:3", "QC207:2"}},
        // 5
        {{"SetupWithBackslash"}, "[Recovery]\nCDCount=2\nSetup2=\\setup.exe\n", {Chain, {"setup.exe"}}, {"QC203:3"}},
        {{"ChainMissing"}, "[Recovery]\nCDCount=2\n", {Chain, {"bin\\Plinder.exe"}}, {"QC204:0"}},
        {{"SetupMissing"}, "[Recovery]\nCDCount=2\nSetup2=apps\\setup.exe\n", {Chain, {"setup.exe"}}, {"QC204:0"}},
        {{"CountZero"}, "[Recovery]\nCDCount=0\n", {Chain}, {"QC205:2"}},
        {{"CountNegative"}, "[Recovery]\nCDCount=-1\n", {Chain}, {"QC205:2"}},
        // 10
        {{"CountOver100"}, "[Recovery]\nCDCount=101\n", {Chain}, {"QC206:2", "QC207:2"}},
        {{"TooManyFolders"}, "[Recovery]\nCDCount=1\n", {Chain, Chain}, {"QC207:2"}},
        {{"KeysPastTheCount"}, "[Recovery]\nCDCount=1\nSetup2=x.exe\nMessage3=Disc 3\n", {Chain},
         {"QC208:3", "QC208:4"}},
        {{"KeyWithLeadingZero"}, "[Recovery]\nCDCount=1\nMessage01=Disc 1\n", {Chain}, {"QC208:3"}},
        {{"PathTooLong"}, nullptr, {}, {}},  // built below: a Setup2 of 300 characters
        // 15
        {{"SectionTwice"}, "[Recovery]\nCDCount=1\n[Recovery]\nCDCount=2\n", {Chain}, {"QC116:3"}},
        {{"Disabled"}, "[Recovery]\n; quenmar-check: disable=QC207\nCDCount=2\n", {Chain}, {}},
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
        c.expected = {"QC204:0", "QC209:3"};
    }
    TempFolder discs;
    std::vector<std::string> folders;
    for (std::size_t k = 0; k < c.discs.size(); ++k) {
        const std::string disc = "disc" + std::to_string(k + 1);
        discs.MakeFolder(disc);
        for (const std::string& file : c.discs[k]) {
            if (file.size() < 200) discs.Write(disc + "\\" + file);
        }
        folders.push_back(discs.At(disc));
    }
    std::unique_ptr<Check::CheckedFile> file;
    if (c.setFile != nullptr || std::string(c.name) == "PathTooLong") {
        file = std::make_unique<Check::CheckedFile>("Wexmoor.ini", Crlf(setFile));
    }
    const Check::Suppressions silenced(file ? file->lines : std::vector<Sim::Ini::Line>());
    std::vector<Check::Finding> kept;
    for (const Check::Finding& finding : Check::CheckDiscSet(file.get(), "disc1/bin/Wexmoor.ini", folders)) {
        if (!silenced.Silences(finding)) kept.push_back(finding);
    }
    EXPECT_EQ(CodesAndLines(kept), c.expected);
}

INSTANTIATE_TABLE(Rows, DiscSetCheck, DiscSetCases());

}  // namespace
