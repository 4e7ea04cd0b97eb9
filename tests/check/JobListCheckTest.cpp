// The job-list checks as a whole: small job lists whose findings come from several families or
// from how the families are run (which sections, which jobs), the disable comments, and a clean
// list that reports nothing. Each family has its table of its own. The sysprep folder of every row
// holds the same three programs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "JobChecks.h"
#include "SimFixture.h"
#include "Suppressions.h"
#include "TempFolder.h"

namespace {

struct JobListCase : TableRow {
    std::string text;  // "\n" line ends, written as CRLF
    std::vector<std::string> expected;  // "CODE:line", sorted
};

// Title1 eleven more times: eight plain repeats (lines 6 to 13), one with a comment in its value
// (14), a plain one after a disable comment (16) and one with a comment after that (17).
std::string ManyRepeats()
{
    std::string text = "[Path]\nNum=1\nPath1=setup.exe\nTitle1=a\nTime1=5\n";
    for (int i = 0; i < 8; ++i) text += "Title1=b\n";
    return text + "Title1=c ; d\n; quenmar-check: disable=QC120\nTitle1=e\nTitle1=g ; h\n";
}

const std::vector<JobListCase>& JobListCases()
{
    static const std::vector<JobListCase> cases = {
        {{"Clean"},
         "[OS_Language_Tag]\n0409=ENG\n0407=GER\n\n"
         "[ENGPath]\nNum=2\nPath1=C:\\sysprep\\drivers\\audio\\setup.exe -s\nTitle1=audio\nTime1=300\n"
         "Path2=\"\"C:\\sysprep\\apps\\photo suite\\install.exe\"\"\nTitle2=photo suite\nTime2=600\n\n"
         "[GERPath]\nNum=1\nPath1=\"C:\\sysprep\\apps\\photo suite\\install.exe\" -lang 0407\nTitle1=fotoprogramm\n"
         "Time1=600\n\n"
         "[Path]\nNum=1\nPath1=setup.exe /q\nTitle1=setup\nTime1=60\n",
         {}},
        // 1
        {{"NumOverTwenty"}, "[Path]\nNum=21\n" + [] {
             std::string jobs;
             for (int i = 1; i <= 20; ++i) {
                 const std::string n = std::to_string(i);
                 jobs += "Path" + n + "=setup.exe\nTitle" + n + "=setup\nTime" + n + "=5\n";
             }
             return jobs;
         }(), {"QC102:2"}},
        // A job that cannot start has no wait and no watch: its missing title and time go unsaid.
        {{"NoPathNoTitleNoTime"}, "[Path]\nNum=1\n", {"QC104:1"}},
        // Every section a tag leads to is checked once, whichever tag leads there first.
        {{"TwoTagsOneSection"}, "[OS_Language_Tag]\n0409=ENG\n0809=eng\n[ENGPath]\nNum=1\nPath1=setup.exe\n"
         "Title1=Setup\nTime1=5\n[Path]\nNum=0\n", {"QC101:7", "QC103:10"}},
        {{"TagWithoutSection"}, "[OS_Language_Tag]\n0407=GER\n[Path]\nNum=0\n", {"QC103:4", "QC113:2"}},
        // 5
        {{"TagOver27"}, "[OS_Language_Tag]\n0409=" + std::string(28, 'T') + "\n[" + std::string(28, 'T') + "Path]\nNum=0\n"
         "[Path]\nNum=0\n", {"QC103:6", "QC113:2", "QC115:2", "QC125:3"}},
        {{"SectionTwice"}, "[Path]\nNum=1\nPath1=setup.exe\nTitle1=a\nTime1=5\n[Path]\nNum=2\n", {"QC116:6"}},
        {{"KeyTwice"}, "[Path]\nNum=1\nPath1=setup.exe\nTitle1=a\nTime1=5\nTime1=6\n", {"QC116:6"}},
        {{"ByteOrderMark"}, "\xEF\xBB\xBF[Path]\nNum=1\nPath1=setup.exe\nTitle1=a\nTime1=5\n", {"QC114:0", "QC117:1"}},
        {{"LocaleKeyNotFourHex"}, "[OS_Language_Tag]\n409=ENG\n[ENGPath]\nNum=0\n[Path]\nNum=0\n",
         {"QC103:6", "QC118:2", "QC123:3"}},
        // 10
        {{"CommentAfterValue"}, "[Path]\nNum=1\nPath1=setup.exe\nTitle1=setup ; the installer\nTime1=5\n", {"QC120:4"}},
        {{"UnusedJobSection"}, "[FREPath]\nNum=0\n[Path]\nNum=0\n", {"QC103:4", "QC123:1"}},
        // A file that is not text gets QC122 alone, nothing made from its bytes.
        {{"NotText"}, std::string("[Path]\nNum=0\n\0\0", 16), {"QC122:0"}},
        // UTF-16LE with its byte-order mark is text to Windows: its NUL bytes are no finding.
        {{"Utf16WithByteOrderMark"}, [] {
             std::string utf16 = "\xFF\xFE";
             // CR line ends, which the row's CRLF conversion leaves alone.
             for (char c : std::string("[Path]\rNum=1\rPath1=setup.exe\rTitle1=Setup\rTime1=5\r")) {
                 utf16 += c;
                 utf16 += '\0';
             }
             return utf16;
         }(), {"QC101:4"}},
        // A comment after a number leaves the number as it is: no QC120, no QC110 or QC124.
        {{"HarmlessCommentsAfterNumbers"}, "[Path]\nNum=1 ; one job\nPath1=setup.exe\nTitle1=setup\nTime1=300 ; five minutes\n", {}},
        {{"CommentAfterAText"}, "[Path]\nNum=1\nPath1=setup.exe\nTitle1=setup ; the installer\nTime1=5\n", {"QC120:4"}},
        {{"DisabledForKey"}, "[Path]\nNum=1\nPath1=setup.exe\n; quenmar-check: disable=QC101\nTitle1=Setup\nTime1=5\n", {}},
        {{"DisabledForFile"}, "; quenmar-check: disable=QC112,QC119\n[Path]\nNum=1\nPath1=setup.exe\nTitle1=\n", {}},
        // 15
        {{"DisableOnlyTheNamedCode"},
         "[Path]\nNum=1\nPath1=setup.exe\n; quenmar-check: disable=QC112\nTitle1=Setup\nTime1=5\n", {"QC101:5"}},
        {{"DisabledInAnyCase"},
         "[Path]\nNum=1\nPath1=setup.exe\n; QUENMAR-CHECK: DISABLE=qc101\nTitle1=Setup\nTime1=5\n", {}},
        {{"DisabledForFileInAnyCase"}, "; Quenmar-Check: Disable=Qc112, qC119\n[Path]\nNum=1\nPath1=setup.exe\nTitle1=\n", {}},
        // 20: sections named near those Quenmar reads, never read (QC125), not sections no language uses
        {{"TagSectionPlural"}, "[OS_Language_Tags]\n0409=ENG\n[ENGPath]\nNum=0\n[Path]\nNum=0\n",
         {"QC103:6", "QC123:3", "QC125:1"}},
        {{"JobSectionWithABlank"}, "[OS_Language_Tag]\n0409=ENG\n[ENG Path]\nNum=0\n[Path]\nNum=0\n",
         {"QC103:6", "QC113:2", "QC125:3"}},
        {{"FallbackMisspelt"}, "[Paths]\nNum=1\nPath1=setup.exe\nTitle1=a\nTime1=5\n", {"QC114:0", "QC125:1"}},
        {{"NearAReadSectionThatIsThere"}, "[Path]\nNum=0\n[Path_]\nNum=1\n", {"QC103:2", "QC125:3"}},
        // Other languages' sections two edits apart are not slips of each other: [ESPPath] is QC123's.
        {{"AnotherLanguageIsNoSlip"}, "[OS_Language_Tag]\n0409=ENG\n[ENGPath]\nNum=0\n[ESPPath]\n[Path]\nNum=0\n",
         {"QC103:4", "QC103:7", "QC123:5"}},
        // 25: job keys Quenmar never reads (QC126), one finding each, at its line
        {{"JobKeysPastNum"}, "[Path]\nNum=1\nPath1=setup.exe\nTitle1=a\nTime1=5\nPath2=setup.exe\nTitle2=b\n",
         {"QC126:6", "QC126:7"}},
        {{"JobKeysMisnamed"}, "[Path]\nNum=3\nPath1=setup.exe\nTitle1=a\nTime1=5\nPath2=setup.exe\nTitle02=b\nTime2=5\n"
         "Path3=setup.exe\nTitle3=c\nTime 3=5\nTitel1=x\n",
         {"QC126:11", "QC126:12", "QC126:7"}},
        // One finding per cause: the misspelt key's QC126 says what the job goes without, so no
        // QC104, QC119 or QC112 says it again; a key that is only empty keeps its own finding.
        {{"MisspeltKeysOneFindingEach"}, "[Path]\nNum=2\nPath01=setup.exe\nTitle1=a\nTime1=5\nPath2=setup.exe\n"
         "Title2=\nTitel2=b\nTime_2=5\n",
         {"QC119:7", "QC126:3", "QC126:8", "QC126:9"}},
        // Jobs numbered from 0: job 0's keys are never read, and job 2 (Num=2) has none.
        {{"JobsNumberedFromZero"}, "[Path]\nNum=2\nPath0=setup.exe\nTitle0=a\nTime0=5\nPath1=setup.exe\nTitle1=b\n"
         "Time1=5\n",
         {"QC104:1", "QC126:3", "QC126:4", "QC126:5"}},
        // Repeats past the few a report names are only counted, unless a check reads them: a
        // comment in the value, or a disable comment before it.
        {{"ManyRepeatsOfOneKey"}, ManyRepeats(), {"QC116:6", "QC120:14", "QC120:17"}},
        {{"NotADisableComment"},
         "[Path]\nNum=1\nPath1=setup.exe\n; quenmar-check disable=QC101\nTitle1=Setup\nTime1=5\n", {"QC101:5"}},
    };
    return cases;
}

class JobListCheck : public ::testing::TestWithParam<JobListCase> {};

TEST_P(JobListCheck, ReportsTheCodesAndLines)
{
    const JobListCase& c = GetParam();
    TempFolder sysprep;
    sysprep.Write("setup.exe");
    sysprep.Write("drivers\\audio\\setup.exe");
    sysprep.Write("apps\\photo suite\\install.exe");
    const Check::CheckedFile file("path.ini", Crlf(c.text));
    const Check::Suppressions silenced(file.index);
    std::vector<Check::Finding> kept;
    for (const Check::Finding& finding : Check::CheckJobList(file, Check::HostImage::SysprepFolder(sysprep.Path()))) {
        if (!silenced.Silences(finding)) kept.push_back(finding);
        EXPECT_FALSE(finding.message.empty()) << Check::CodeName(finding.code);
        EXPECT_FALSE(finding.hint.empty()) << Check::CodeName(finding.code);
    }
    EXPECT_EQ(CodesAndLines(kept), c.expected);
}

INSTANTIATE_TABLE(Rows, JobListCheck, JobListCases());

TEST(JobListMessages, SayWhatQuenmarWillDo)
{
    TempFolder sysprep;
    const Check::CheckedFile file(
        "path.ini", "[Path]\nNum=1\nPath1=C:\\sysprep\\apps\\photo suite\\install.exe\nTitle1=Photo\nTime1=4294967\n");
    const std::vector<Check::Finding> findings = Check::CheckJobList(file, Check::HostImage::SysprepFolder(sysprep.Path()));
    std::string all;
    for (const Check::Finding& finding : findings) all += std::string(Check::CodeName(finding.code)) + " " + finding.message + " | " + finding.hint + "\n";
    // The file Windows tries first for an unquoted path with a blank.
    EXPECT_NE(all.find("QC108 Path1 starts with an unquoted path that holds a blank: Windows looks for "
                       "C:\\sysprep\\apps\\photo and C:\\sysprep\\apps\\photo.exe first"),
              std::string::npos)
        << all;
    // The fix names the fragment in lower case.
    EXPECT_NE(all.find("Title1=photo"), std::string::npos) << all;
    // 4294967 s is 4294967000 ms; the minute on top wraps to 59,704 ms.
    EXPECT_NE(all.find("at most 59.704 s"), std::string::npos) << all;
}

// Job numbers start at 1: the hint says what to renumber, and keeps Num in step with the jobs.
TEST(JobListMessages, JobsNumberedFromZeroAreRenumbered)
{
    TempFolder sysprep;
    sysprep.Write("setup.exe");
    const Check::CheckedFile file("path.ini", "[Path]\nNum=3\nPath0=setup.exe\nPath1=setup.exe\nPath2=setup.exe\n");
    const std::vector<Check::Finding> findings = Check::CheckJobList(file, Check::HostImage::SysprepFolder(sysprep.Path()));
    const Check::Finding* zero = nullptr;
    for (const Check::Finding& finding : findings) {
        if (finding.code == Check::Code::QC126) zero = &finding;
    }
    ASSERT_NE(zero, nullptr);
    EXPECT_EQ(zero->message, "Path0 is never read: job numbers start at 1, so Quenmar never reads job 0");
    EXPECT_EQ(zero->hint, "renumber jobs 0 to 2 as 1 to 3 (Path0 becomes Path1, and so on, with each job's TitleN and "
                          "TimeN), and write Num=3");
}

TEST(JobListMessages, RepeatsAreCountedAndTheFirstNamed)
{
    TempFolder sysprep;
    sysprep.Write("setup.exe");
    const Check::CheckedFile file("path.ini", ManyRepeats());
    std::string all;
    for (const Check::Finding& finding : Check::CheckJobList(file, Check::HostImage::SysprepFolder(sysprep.Path()))) {
        all += std::string(Check::CodeName(finding.code)) + " " + finding.message + "\n";
    }
    EXPECT_NE(all.find("QC116 Title1 is written 11 more times (lines 6, 7, 8, 9, 10 and 6 more) in [Path]: Windows "
                       "reads only the first one (line 4), \"a\"\n"),
              std::string::npos)
        << all;
}

TEST(JobListMessages, AProgramOutsideTheSysprepFolderIsANoteNotAnError)
{
    TempFolder sysprep;
    const Check::CheckedFile file("path.ini", "[Path]\nNum=1\nPath1=C:\\Windows\\system32\\msiexec.exe /i x.msi\n"
                                              "Title1=a\nTime1=5\n");
    EXPECT_EQ(CodesAndLines(Check::CheckJobList(file, Check::HostImage::SysprepFolder(sysprep.Path()))),
              std::vector<std::string>{"QC121:3"});
    // With the image's root, C:\Windows is looked up too.
    sysprep.Write("sysprep\\path.ini");
    EXPECT_EQ(CodesAndLines(Check::CheckJobList(file, Check::HostImage::ImageRoot(sysprep.Path()))),
              std::vector<std::string>{"QC107:3"});
    sysprep.Write("Windows\\System32\\MSIEXEC.EXE");
    EXPECT_EQ(CodesAndLines(Check::CheckJobList(file, Check::HostImage::ImageRoot(sysprep.Path()))),
              std::vector<std::string>{});
}

}  // namespace
