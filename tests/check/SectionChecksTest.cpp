// The checks of the job sections as a whole, each row a job list with the codes and lines they
// report, and the sections some language runs.
#include <gtest/gtest.h>

#include "NearNames.h"
#include "SectionChecks.h"
#include "SimFixture.h"
#include "TempFolder.h"

namespace {

struct SectionCase : TableRow {
    std::string text;  // "\n" line ends, written as CRLF
    std::vector<std::string> used;      // the sections a tag leads to
    std::vector<std::string> expected;  // "CODE:line", sorted
};

const std::vector<SectionCase>& SectionCases()
{
    static const std::vector<SectionCase> cases = {
        {{"EverySectionRuns"}, "[OS_Language_Tag]\n0409=ENG\n[ENGPath]\n[Path]\n", {"ENGPath"}, {}},
        {{"NoPathSection"}, "[OS_Language_Tag]\n0409=ENG\n[ENGPath]\nNum=1\n", {"ENGPath"}, {"QC114:0"}},
        {{"UnusedJobSection"}, "[Path]\n[FREPath]\n", {}, {"QC123:2"}},
        // Names compare without case; a section not named like a job section is none of theirs.
        {{"CaseOfTheName"}, "[engPATH]\n[Path]\n[Settings]\n", {"ENGPath"}, {}},
    };
    return cases;
}

class SectionCheck : public ::testing::TestWithParam<SectionCase> {};

TEST_P(SectionCheck, ReportsTheCodesAndLines)
{
    const Check::CheckedFile file("path.ini", Crlf(GetParam().text));
    std::vector<Check::Finding> findings;
    std::vector<const Check::IniIndex::Section*> used;
    for (const std::string& name : GetParam().used) used.push_back(file.index.Find(name));
    if (const Check::IniIndex::Section* fallback = Check::CheckFallbackSection(file, findings)) used.push_back(fallback);
    Check::CheckUnusedSections(file, used, findings);
    EXPECT_EQ(CodesAndLines(findings), GetParam().expected);
}

INSTANTIATE_TABLE(Rows, SectionCheck, SectionCases());

// Names near those Quenmar reads (QC125, QC126): slips, not other names.
TEST(NearNames, SlipsAreNearOtherNamesAreNot)
{
    struct Row {
        std::string written;
        std::string read;
        bool near;
    };
    const Row rows[] = {
        {"OS_Language_Tags", "OS_Language_Tag", true},  // a plural s
        {"OS Language Tag", "OS_Language_Tag", true},   // blanks for underscores
        {"ENG Path", "ENGPath", true},
        {"Recovry", "Recovery", true},                  // one edit
        {"Recoevry", "Recovery", true},                 // a swap of neighbours
        {"Rcovey", "Recovery", true},                   // two edits in a long name
        // 5
        {"Paths", "Path", true},
        {"Paht", "Path", true},
        {"Titel", "Title", true},
        {"ESPPath", "ENGPath", false},                  // two edits, but another language's section
        {"Recovery Disc Set", "Recovery", false},
        // 10
        {"PATH", "Path", false},                        // the same name: Windows reads it
        {"Key12", "Path", false},
        {"Settings", "Recovery", false},
        {"Ptah", "Path", true},                         // a swap in a short name
        // 15
        {"Pth", "Path", true},                          // a deletion in a short name
        {"Pt", "Path", false},                          // two edits in a short name
        {"ENGPth", "ENGPath", true},                    // 7 characters: one edit
        {"ENGPh", "ENGPath", false},
        {"RecoveXY", "Recovery", true},                 // 8 characters: two edits
        // 20
        {"Rcvry", "Recovery", false},                   // three
        {"Recovery Discs", "recovery_disc", true},      // blanks, case and a plural s together
        {"Recovery_Disc_Set", "RecoveryDiscSet", true},
        // Edits count in names of up to 63 characters; blanks and a plural s at any length.
        {std::string(63, 'a') + "b", std::string(63, 'a'), false},
        {std::string(62, 'a') + "b", std::string(62, 'a'), true},
        // 25
        {std::string(70, 'a') + "s", std::string(70, 'a'), true},
    };
    for (const Row& row : rows) EXPECT_EQ(Check::IsNearName(row.written, row.read), row.near) << row.written << " / " << row.read;
}

}  // namespace
