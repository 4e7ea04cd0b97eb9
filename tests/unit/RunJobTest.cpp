// Running a job: its own wait with the time limit, the installer watch of 120 probes, which
// window the watch takes, and the wait for the installer's process.
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "SimFixture.h"
#include "TraceMatch.h"
#include "WinConstants.h"

namespace {

using Sim::Event;
using Sim::Program;

constexpr char SetupJob[] = "C:\\jobs\\setup.exe";
constexpr char Next[] = "C:\\jobs\\next.exe";
constexpr char InstallerClass[] = "InstallShield_Win";
const std::string StartSetup = std::string("CreateProcess [") + SetupJob + "] -> started " + SetupJob;
const std::string StartNext = std::string("CreateProcess [") + Next + "] -> started " + Next;

// A job list of the setup job, with the given extra lines, and then the next job.
std::string JobList(const std::string& setupLines)
{
    return std::string("[Path]\nNum=2\nPath1=") + SetupJob + "\n" + setupLines + "Path2=" + Next + "\nTitle2=none\n";
}

// The trace lines of the given kinds, with times, up to the start of the next job.
std::vector<std::string> UntilNextJob(const Sim::Machine& machine, Sim::Events kinds)
{
    std::vector<std::string> lines;
    for (const std::string& line : machine.Trace(kinds | Event::Process, true)) {
        if (line.find(StartNext) != std::string::npos) break;
        if (line.find(StartSetup) == std::string::npos) lines.push_back(line);
    }
    return lines;
}

// ---- The job's own wait -------------------------------------------------------------------------

struct TimeCase : TableRow {
    const char* timeLine;
    std::vector<std::string> expected;  // the wait and the first probe's sleep, with times
};

class JobTime : public ProgramTest, public ::testing::WithParamInterface<TimeCase> {};

TEST_P(JobTime, LimitsTheWaitForTheJobToItsTimePlusAMinute)
{
    WriteJobList(JobList(GetParam().timeLine));
    machine.AddProgram(SetupJob, Program::EndsAfter(3600000));
    machine.AddProgram(Next, Program::EndsAfter(0));

    RunProgram();

    std::vector<std::string> lines = UntilNextJob(machine, Event::Wait | Event::Sleep);
    lines.resize(2);
    EXPECT_TRUE(TraceIs(lines, GetParam().expected));
}

// The job runs for an hour; a time-out leaves it running and the watch starts at once.
const TimeCase TimeCases[] = {
    {"ZeroMeansNoLimit", "Time1=0\n",
     {"@0 Wait C:\\jobs\\setup.exe INFINITE -> WAIT_OBJECT_0", "@3600000 Sleep 1000"}},
    {"MissingMeansNoLimit", "", {"@0 Wait C:\\jobs\\setup.exe INFINITE -> WAIT_OBJECT_0", "@3600000 Sleep 1000"}},
    {"FiveSecondsWaitAtMost65", "Time1=5\n",
     {"@0 Wait C:\\jobs\\setup.exe 65000 -> WAIT_TIMEOUT", "@65000 Sleep 1000"}},
    {"LimitLongerThanTheJob", "Time1=7200\n",
     {"@0 Wait C:\\jobs\\setup.exe 7260000 -> WAIT_OBJECT_0", "@3600000 Sleep 1000"}},
    // Seconds to milliseconds and the added minute both wrap in 32 bits.
    {"MillisecondsWrap", "Time1=4294968\n", {"@0 Wait C:\\jobs\\setup.exe 60704 -> WAIT_TIMEOUT", "@60704 Sleep 1000"}},
    {"MinuteWraps", "Time1=4294967\n", {"@0 Wait C:\\jobs\\setup.exe 59704 -> WAIT_TIMEOUT", "@59704 Sleep 1000"}},
    {"NegativeWraps", "Time1=-1\n", {"@0 Wait C:\\jobs\\setup.exe 59000 -> WAIT_TIMEOUT", "@59000 Sleep 1000"}},
};

INSTANTIATE_TABLE(Time, JobTime, TimeCases);

TEST_F(ProgramTest, JobThatCannotStartIsSkippedWithoutAWatch)
{
    WriteJobList("[Path]\nNum=3\nPath1=C:\\jobs\\gone.exe\nPath2=C:\\jobs\\readme.txt\nPath3=C:\\jobs\\next.exe\n");
    machine.AddFile("C:\\jobs\\readme.txt", "not a program");
    machine.AddProgram(Next, Program::EndsAfter(0));

    RunProgram();

    const auto lines = machine.Trace(Event::Process | Event::Wait | Event::Sleep | Event::Enum, true);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_TRUE(TraceIs({lines.begin(), lines.begin() + 3}, {
                                                                "@0 CreateProcess [C:\\jobs\\gone.exe] -> error 2",
                                                                "@0 CreateProcess [C:\\jobs\\readme.txt] -> error 193",
                                                                "@0 " + StartNext,
                                                            }));
}

// ---- The installer watch ------------------------------------------------------------------------

TEST_F(ProgramTest, WithoutAnInstallerWindowTheWatchProbes120TimesASecondApart)
{
    WriteJobList(JobList("Title1=acme\n"));
    machine.AddProgram(SetupJob, Program::EndsAfter(500));
    machine.AddProgram(Next, Program::EndsAfter(0));
    // Windows that are not it: another class, and the right class with another title.
    machine.AddWindow("#32770", "Acme", 0);
    machine.AddWindow(InstallerClass, "Other setup", 0);

    RunProgram();

    std::vector<std::string> expected{"@0 Wait C:\\jobs\\setup.exe INFINITE -> WAIT_OBJECT_0"};
    for (int probe = 0; probe < 120; ++probe) {
        const std::string before = std::to_string(500 + probe * 1000);
        const std::string after = std::to_string(1500 + probe * 1000);
        expected.push_back("@" + before + " Sleep 1000");
        expected.push_back("@" + after + " EnumWindows");
    }
    EXPECT_TRUE(TraceIs(UntilNextJob(machine, Event::Wait | Event::Sleep | Event::Enum | Event::OpenProcess), expected));
    EXPECT_EQ(machine.StartedProcesses().at(1).startMs, 120500u);
}

// The installer engine outlives the job that launched it and closes its window well before it
// ends: the program polls its process every second until it has ended, closing both handles.
TEST_F(ProgramTest, InstallerProcessIsWaitedForUntilItEndsAfterItsWindowCloses)
{
    WriteJobList(JobList("Title1=acme\n"));
    machine.AddProgram(SetupJob, Program::EndsAfter(2000).Spawns(
                                  "engine", Program::EndsAfter(30000).Opens(InstallerClass, "Acme SetupJob", 500, 20000), 100));
    machine.AddProgram(Next, Program::EndsAfter(0));

    RunProgram();

    std::vector<std::string> expected{
        "@0 Wait C:\\jobs\\setup.exe INFINITE -> WAIT_OBJECT_0",
        "@2000 CloseHandle C:\\jobs\\setup.exe",
        "@2000 Sleep 1000",
        "@3000 OpenProcess engine -> ok",
    };
    // The engine started at 100 and ends at 30100.
    for (int at = 3000; at <= 29000; at += 1000) expected.push_back("@" + std::to_string(at) + " Wait engine 1000 -> WAIT_TIMEOUT");
    expected.push_back("@30000 Wait engine 1000 -> WAIT_OBJECT_0");
    expected.push_back("@30100 CloseHandle engine");
    EXPECT_TRUE(TraceIs(UntilNextJob(machine, Event::Wait | Event::Sleep | Event::OpenProcess | Event::CloseHandle),
                        expected));
    EXPECT_EQ(machine.StartedProcesses().at(1).startMs, 30100u);
}

// Which window the watch takes: the first in z-order of class InstallShield_Win whose
// lower-cased title (its first 127 characters) holds the fragment as written.
struct WindowCase : TableRow {
    std::vector<std::pair<std::string, std::string>> windows;  // class and title, top of z-order first
    std::string fragment;
    std::string taken;  // the owner of the window taken ("owner1" for the first listed), or "" for none
};

class InstallerWindow : public ProgramTest, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(InstallerWindow, IsChosenByClassAndLowerCasedTitle)
{
    const WindowCase& c = GetParam();
    WriteJobList(JobList("Title1=" + c.fragment + "\n"));
    machine.AddProgram(SetupJob, Program::EndsAfter(0));
    machine.AddProgram(Next, Program::EndsAfter(0));
    // Added bottom first, as each new window goes on top.
    for (std::size_t i = c.windows.size(); i-- > 0;) {
        const Win::ProcessId owner = machine.AddProcess("owner" + std::to_string(i + 1), 10000);
        machine.AddWindow(c.windows[i].first, c.windows[i].second, owner);
    }

    RunProgram();

    const auto lines = UntilNextJob(machine, Event::OpenProcess);
    if (c.taken.empty()) {
        EXPECT_TRUE(TraceIs(lines, {}));
        EXPECT_EQ(CountOf(UntilNextJob(machine, Event::Enum), "@120000 EnumWindows"), 1u) << "all 120 probes";
    } else {
        EXPECT_TRUE(TraceIs(lines, {"@1000 OpenProcess " + c.taken + " -> ok"}));
    }
}


const WindowCase WindowCases[] = {
    {"TitleIsLowerCased", {{InstallerClass, "ACME SetupJob"}}, "acme", "owner1"},
    {"FragmentWithACapitalNeverMatches", {{InstallerClass, "ACME SetupJob"}}, "Acme", ""},
    {"FragmentInTheMiddle", {{InstallerClass, "Welcome to the acme wizard"}}, "acme wiz", "owner1"},
    {"EmptyFragmentTakesTheFirstInstallerWindow",
     {{"#32770", "dialog"}, {InstallerClass, ""}, {InstallerClass, "Acme"}}, "", "owner2"},
    {"EmptyTitleMatchesOnlyTheEmptyFragment", {{InstallerClass, ""}}, "acme", ""},
    {"HigherOfTwoMatchingWindows", {{InstallerClass, "Acme SetupJob"}, {InstallerClass, "Acme SetupJob"}}, "acme", "owner1"},
    {"OtherClassWithTheTitleIsPassedOver", {{"#32770", "Acme"}, {InstallerClass, "Acme"}}, "acme", "owner2"},
    {"ClassThatOnlyBeginsWithItDoesNotMatch", {{"InstallShield_Window", "Acme"}}, "acme", ""},
    {"ClassComparesWithCase", {{"installshield_win", "Acme"}}, "acme", ""},
    {"TitleOf127CharactersIsSearchedWhole", {{InstallerClass, std::string(123, 'x') + "acme"}}, "acme", "owner1"},
    {"BeyondCharacter127IsNotSearched", {{InstallerClass, std::string(124, 'x') + "acme"}}, "acme", ""},
    // Only A to Z are lower-cased: an accented capital stays as it is on both sides.
    {"AccentedCapitalStays", {{InstallerClass, "\xC9TAPE"}}, "\xC9tape", "owner1"},
    {"AccentedCapitalIsNotLowerCased", {{InstallerClass, "\xC9TAPE"}}, "\xE9tape", ""},
};

INSTANTIATE_TABLE(Watch, InstallerWindow, WindowCases);

// When the window's process cannot be waited for, the watch ends after that probe and the next
// job starts at once.
struct OwnerCase : TableRow {
    std::function<Win::ProcessId(Sim::Machine&)> owner;
    std::vector<std::string> expected;
};

class UnwaitableOwner : public ProgramTest, public ::testing::WithParamInterface<OwnerCase> {};

TEST_P(UnwaitableOwner, EndsTheWatchWithoutWaiting)
{
    WriteJobList(JobList("Title1=acme\n"));
    machine.AddProgram(SetupJob, Program::EndsAfter(0));
    machine.AddProgram(Next, Program::EndsAfter(0));
    machine.AddWindow(InstallerClass, "Acme", GetParam().owner(machine));

    RunProgram();

    std::vector<std::string> expected{"@0 Wait C:\\jobs\\setup.exe INFINITE -> WAIT_OBJECT_0",
                                      "@0 CloseHandle C:\\jobs\\setup.exe", "@0 Sleep 1000", "@1000 EnumWindows"};
    expected.insert(expected.end(), GetParam().expected.begin(), GetParam().expected.end());
    EXPECT_TRUE(TraceIs(UntilNextJob(machine, Event::Sleep | Event::Enum | Event::OpenProcess | Event::Wait |
                                                  Event::CloseHandle),
                        expected));
    EXPECT_EQ(machine.StartedProcesses().at(1).startMs, 1000u);
}

const OwnerCase OwnerCases[] = {
    {"PidZero", [](Sim::Machine&) { return Win::ProcessId{0}; }, {}},
    {"ProcessGone", [](Sim::Machine&) { return Win::ProcessId{4242}; }, {"@1000 OpenProcess pid 4242 -> failed"}},
    {"OpenProcessFails",
     [](Sim::Machine& m) {
         const Win::ProcessId pid = m.AddProcess("locked", std::nullopt);
         m.FailOpenProcess(pid);
         return pid;
     },
     {"@1000 OpenProcess locked -> failed"}},
    {"WaitFails",
     [](Sim::Machine& m) {
         const Win::ProcessId pid = m.AddProcess("odd", std::nullopt);
         m.FailWaits(pid);
         return pid;
     },
     {"@1000 OpenProcess odd -> ok", "@1000 Wait odd 1000 -> WAIT_FAILED", "@1000 CloseHandle odd"}},
};

INSTANTIATE_TABLE(Watch, UnwaitableOwner, OwnerCases);

// Windows come and go while the walk runs: each visit opens a new installer window on top and
// closes the one just handed over. The walk still ends and finds the window that stays.
TEST_F(ProgramTest, WalkEndsWhileWindowsChurn)
{
    WriteJobList(JobList("Title1=acme\n"));
    machine.AddProgram(SetupJob, Program::EndsAfter(0));
    machine.AddProgram(Next, Program::EndsAfter(0));
    const Win::ProcessId engine = machine.AddProcess("engine", 5000);
    const Win::WindowHandle target = machine.AddWindow(InstallerClass, "Acme", engine);
    for (int i = 0; i < 3; ++i) machine.AddWindow(InstallerClass, "decoy", 0);
    int visits = 0;
    machine.OnWindowVisit([&, target](Sim::Machine& m, Win::WindowHandle visited) {
        if (m.Now() != 1000) return;  // only during the first probe's walk
        ++visits;
        m.AddWindow(InstallerClass, "decoy", 0);
        if (visited != target) m.RemoveWindow(visited);
    });

    RunProgram();

    EXPECT_TRUE(TraceIs(UntilNextJob(machine, Event::Enum | Event::OpenProcess),
                        {"@1000 EnumWindows", "@1000 OpenProcess engine -> ok"}));
    EXPECT_EQ(visits, 4);
}

}  // namespace
