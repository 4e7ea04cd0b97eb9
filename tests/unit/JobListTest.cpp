// Reading the job list: the locale key from the registry, the language tag and section, the
// number of jobs and the cut of each job's command and title.
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "SimFixture.h"
#include "TraceMatch.h"
#include "WinConstants.h"

namespace {

using Sim::Event;

constexpr char International[] = ".Default\\Control Panel\\International";

// The commands the run started or tried, in order.
std::vector<std::string> Commands(const Sim::Machine& machine)
{
    std::vector<std::string> commands;
    for (const Sim::ProcessRecord& process : machine.StartedProcesses()) commands.push_back(process.commandLine);
    return commands;
}

// ---- Locale key ---------------------------------------------------------------------------------

struct LocaleCase : TableRow {
    // Prepares the registry before the program runs; a function that does nothing stands for a
    // machine without the key.
    std::function<void(Sim::Machine&)> registry;
    const char* expectedProgram;  // the one job of the section the locale key leads to
};

class LocaleKey : public ProgramTest, public ::testing::WithParamInterface<LocaleCase> {};

// Every locale key a value can give leads to its own section, so the job that runs tells which
// key was read. "0409" is the fallback; an unknown key gives the empty tag and section "Path".
constexpr char LocaleJobList[] =
    "[OS_Language_Tag]\n"
    "0409=ENU\n"
    "0407=DEU\n"
    "041=L3\n"
    "04=L2\n"
    "0=L1\n"
    "[ENUPath]\nNum=1\nPath1=C:\\jobs\\enu.exe\n"
    "[DEUPath]\nNum=1\nPath1=C:\\jobs\\deu.exe\n"
    "[L3Path]\nNum=1\nPath1=C:\\jobs\\three.exe\n"
    "[L2Path]\nNum=1\nPath1=C:\\jobs\\two.exe\n"
    "[L1Path]\nNum=1\nPath1=C:\\jobs\\one.exe\n"
    "[Path]\nNum=1\nPath1=C:\\jobs\\untagged.exe\n";

TEST_P(LocaleKey, SelectsTheSectionOfItsLanguage)
{
    WriteJobList(LocaleJobList);
    // All six programs exist, so a wrongly chosen section shows up as another program's path in
    // the comparison, not as a failed start.
    for (const char* job : {"enu", "deu", "three", "two", "one", "untagged"}) {
        machine.AddProgram(std::string("C:\\jobs\\") + job + ".exe", Sim::Program::EndsAfter(0));
    }
    GetParam().registry(machine);

    RunProgram();

    EXPECT_EQ(Commands(machine), std::vector<std::string>{GetParam().expectedProgram});
}

// The lambda captures by value because it is kept in a static table and called long after the text
// argument is gone; a captured reference would dangle. Passing false for terminated stores the
// characters without a closing NUL.
std::function<void(Sim::Machine&)> Locale(const std::string& text, bool terminated = true)
{
    return [=](Sim::Machine& m) { m.SetRegistryString(International, "Locale", text, terminated); };
}

// The locale key is what follows the first four characters, four at most: "0000040799" gives
// "0407", "0000041" gives "041" and "0409" gives nothing. A short value therefore leads to the
// empty key, while the fallback 0409 stays only where the value cannot be read: key missing, value
// missing or more than 32 bytes. Eight characters and 24 more fill those 32 bytes when
// unterminated, but the NUL makes 33 and the fallback wins. The DWORD 0x0407 is stored as 07 04 00
// 00, a text of two characters, so its key is empty too.
const LocaleCase LocaleCases[] = {
    {"EightCharactersGiveTheLastFour", Locale("00000407"), "C:\\jobs\\deu.exe"},
    {"NameAndKeyCompareWithoutCase",
     [](Sim::Machine& m) { m.SetRegistryString(".DEFAULT\\control panel\\INTERNATIONAL", "LOCALE", "00000407"); },
     "C:\\jobs\\deu.exe"},
    {"LongerValueGivesCharactersFiveToEight", Locale("0000040799"), "C:\\jobs\\deu.exe"},
    {"SevenCharactersGiveThree", Locale("0000041"), "C:\\jobs\\three.exe"},
    {"SixCharactersGiveTwo", Locale("000004"), "C:\\jobs\\two.exe"},
    {"FiveCharactersGiveOne", Locale("00000"), "C:\\jobs\\one.exe"},
    {"FourCharactersGiveTheEmptyKey", Locale("0409"), "C:\\jobs\\untagged.exe"},
    {"ShorterThanFourGivesTheEmptyKey", Locale("04"), "C:\\jobs\\untagged.exe"},
    {"EmptyValueGivesTheEmptyKey", Locale(""), "C:\\jobs\\untagged.exe"},
    {"ThirtyTwoBytesWithoutTerminatorFillTheBuffer", Locale("00000407" + std::string(24, 'x'), false),
     "C:\\jobs\\deu.exe"},
    {"UnterminatedShortValueEndsWithItsBytes", Locale("0000041", false), "C:\\jobs\\three.exe"},
    {"ThirtyOneCharactersAndTerminatorFit", Locale("00000407" + std::string(23, 'x')), "C:\\jobs\\deu.exe"},
    {"TooLongForTheBufferKeeps0409", Locale("00000407" + std::string(24, 'x')), "C:\\jobs\\enu.exe"},
    // The type is not examined: the bytes count as text up to their first NUL.
    {"DwordIsReadAsItsBytes", [](Sim::Machine& m) { m.SetRegistryDword(International, "Locale", 0x0407); },
     "C:\\jobs\\untagged.exe"},
    {"BinaryIsReadAsText",
     [](Sim::Machine& m) {
         // None of these eight bytes is a NUL, so the end of the text has to come from the size of
         // the value.
         m.SetRegistryValue(International, "Locale", Sim::REG_BINARY, {'0', '0', '0', '0', '0', '4', '0', '7'});
     },
     "C:\\jobs\\deu.exe"},
    {"KeyMissingKeeps0409", [](Sim::Machine&) {}, "C:\\jobs\\enu.exe"},
    {"ValueMissingKeeps0409", [](Sim::Machine& m) { m.AddRegistryKey(International); }, "C:\\jobs\\enu.exe"},
    {"LocaleWithoutTagFallsBackToSectionPath", Locale("00000411"), "C:\\jobs\\untagged.exe"},
};

INSTANTIATE_TABLE(Registry, LocaleKey, LocaleCases);

// ---- Section name -------------------------------------------------------------------------------

struct SectionCase : TableRow {
    std::string tag;
    std::string section;  // where the jobs are read from
};

class SectionName : public ProgramTest, public ::testing::WithParamInterface<SectionCase> {};

TEST_P(SectionName, IsTheTagAndPathCutTo31Characters)
{
    const SectionCase& c = GetParam();
    // Both the whole name and the expected cut name get a block with a different program, so the
    // program that runs tells which name was looked up.
    WriteJobList("[OS_Language_Tag]\n0409=" + c.tag + "\n" +
                 "[" + c.tag + "Path]\nNum=1\nPath1=C:\\jobs\\whole.exe\n" +
                 "[" + c.section + "]\nNum=1\nPath1=C:\\jobs\\cut.exe\n");
    machine.AddProgram("C:\\jobs\\whole.exe", Sim::Program::EndsAfter(0));
    machine.AddProgram("C:\\jobs\\cut.exe", Sim::Program::EndsAfter(0));

    RunProgram();

    // Where the cut name equals the whole one, the first block of that name is the one read.
    const bool cut = c.section != c.tag + "Path";
    EXPECT_EQ(Commands(machine), std::vector<std::string>{cut ? "C:\\jobs\\cut.exe" : "C:\\jobs\\whole.exe"});
}

// "Path" needs four characters: 27 + 4 = 31 just fits, 28 + 4 = 32 loses the "h", and a tag of 31
// leaves no room at all. The tag of 40 ends as the same 31 letters, without any of "Path".
const SectionCase SectionCases[] = {
    {"TagOf27Characters", std::string(27, 't'), std::string(27, 't') + "Path"},
    {"TagOf28CharactersLosesTheLastLetter", std::string(28, 't'), std::string(28, 't') + "Pat"},
    {"TagOf31CharactersLeavesNoRoomForPath", std::string(31, 't'), std::string(31, 't')},
    {"TagLongerThan31IsCutBeforeThat", std::string(40, 't'), std::string(31, 't')},
};

INSTANTIATE_TABLE(LongTags, SectionName, SectionCases);

// ---- Number of jobs -----------------------------------------------------------------------------

struct CountCase : TableRow {
    // The whole line as it stands in the file, "Num=" included; an empty string leaves a blank
    // line and so no Num key.
    const char* numLine;
    int expectedJobs;
};

class JobCount : public ProgramTest, public ::testing::WithParamInterface<CountCase> {};

TEST_P(JobCount, RunsJobsOneToNumAndNoMoreThanTwenty)
{
    std::string list = "[Path]\n" + std::string(GetParam().numLine) + "\n";
    // The list holds 25 runnable jobs, more than the limit of 20, so a run that ignored the limit
    // would start job 21 and fail the comparison.
    for (int i = 1; i <= 25; ++i) {
        const std::string path = "C:\\jobs\\job" + std::to_string(i) + ".exe";
        list += "Path" + std::to_string(i) + "=" + path + "\n";
        machine.AddProgram(path, Sim::Program::EndsAfter(0));
    }
    WriteJobList(list);

    RunProgram();

    std::vector<std::string> expected;
    // The comparison covers order as well as number: jobs must start from 1 upwards, each of them
    // once.
    for (int i = 1; i <= GetParam().expectedJobs; ++i) expected.push_back("C:\\jobs\\job" + std::to_string(i) + ".exe");
    EXPECT_EQ(Commands(machine), expected);
}

// A count above 20 is lowered to 20, not rejected, and a negative one runs nothing. 4294967298 is
// 2^32 + 2, so 2 is left after the wrap and two jobs run.
const CountCase CountCases[] = {
    {"Missing", "", 0},
    {"Zero", "Num=0", 0},
    {"Negative", "Num=-3", 0},
    {"Three", "Num=3", 3},
    {"Twenty", "Num=20", 20},
    {"AboveTwentyIsCut", "Num=21", 20},
    {"FarAboveTwentyIsCut", "Num=100", 20},
    {"WrapsModulo2To32", "Num=4294967298", 2},
};

INSTANTIATE_TABLE(Num, JobCount, CountCases);

// ---- One job's entries --------------------------------------------------------------------------

TEST_F(ProgramTest, CommandIsCutTo255Characters)
{
    // The program path and the space take 16 characters, so 316 are written and the cut keeps 239
    // of the 300 letters. The path stands in front and survives, which lets the process still
    // start.
    const std::string command = "C:\\jobs\\run.exe " + std::string(300, 'a');
    WriteJobList("[Path]\nNum=1\nPath1=" + command + "\n");
    machine.AddProgram("C:\\jobs\\run.exe", Sim::Program::EndsAfter(0));

    RunProgram();

    EXPECT_EQ(Commands(machine), std::vector<std::string>{command.substr(0, 255)});
}

TEST_F(ProgramTest, TitleIsCutTo31Characters)
{
    // The window holds only the first 31 characters of the fragment: found only if it was cut.
    const std::string fragment(40, 'q');
    WriteJobList("[Path]\nNum=1\nPath1=C:\\jobs\\run.exe\nTitle1=" + fragment + "\n");
    // The job's own process ends at once and leaves the installer running with its window. A
    // fragment still 40 characters long could not be found in a title of 31.
    machine.AddProgram("C:\\jobs\\run.exe", Sim::Program::EndsAfter(0).Spawns(
                                                "installer", Sim::Program::EndsAfter(5000).Opens(
                                                                 "InstallShield_Win", fragment.substr(0, 31))));

    RunProgram();

    // The installer's process is opened only after its window has been matched, so this one entry
    // is the proof that the title was cut.
    EXPECT_TRUE(TraceIs(machine.Trace(Event::OpenProcess), {"OpenProcess installer -> ok"}));
}

TEST_F(ProgramTest, MissingPathKeySkipsThatJobOnly)
{
    // Num still counts the missing entry: job 2 has no Path2 key, and job 3 must be reached all
    // the same.
    WriteJobList("[Path]\nNum=3\nPath1=C:\\jobs\\one.exe\nPath3=C:\\jobs\\three.exe\n");
    machine.AddProgram("C:\\jobs\\one.exe", Sim::Program::EndsAfter(0));
    machine.AddProgram("C:\\jobs\\three.exe", Sim::Program::EndsAfter(0));

    RunProgram();

    // The job without a path is not left out beforehand. Its empty command still goes to
    // CreateProcess, which fails with error 2, file not found, and the run carries on with the
    // next job.
    EXPECT_TRUE(TraceIs(machine.Trace(Event::Process), {
                                                           "CreateProcess [C:\\jobs\\one.exe] -> started C:\\jobs\\one.exe",
                                                           "CreateProcess [] -> error 2",
                                                           "CreateProcess [C:\\jobs\\three.exe] -> started C:\\jobs\\three.exe",
                                                       }));
}

}  // namespace
