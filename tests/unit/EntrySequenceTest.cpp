// The entry and run-once sequence: registry scripts around the mode, the mode chosen by Path.ini
// beside the executable, the end of the message loop, and an exception reaching the entry.
#include <functional>
#include <ostream>

#include "FormWindowMessages.h"
#include "Quenmar.h"
#include "SimFixture.h"
#include "TraceMatch.h"
#include "WinConstants.h"

namespace {

using Sim::Event;

constexpr char FirstScript[] = "WinExec regedit /s c:\\sysprep\\halvine.reg";
constexpr char SecondScript[] = "WinExec regedit /s c:\\sysprep\\quenmar.reg";
constexpr char NoDriveBox[] =
    "MessageBox owner=form flags=0x10 caption=[Recovery-Quenmar] text=[No CD-ROM Found.] -> IDOK";

const Sim::Events Visible = Event::WinExec | Event::Process | Event::MessageBox | Event::Form | Event::Loop;

TEST_F(ProgramTest, JobListModeRunsItsJobsBetweenTheScriptsAndEndsTheLoopWithoutAWindow)
{
    WriteJobList("[OS_Language_Tag]\r\n0409=ENU\r\n[ENUPath]\r\nNum=1\r\nPath1=C:\\jobs\\one.exe /q\r\n");
    machine.AddProgram("C:\\jobs\\one.exe", Sim::Program::EndsAfter(500));

    EXPECT_EQ(RunProgram(), 0);

    EXPECT_TRUE(TraceIs(machine.Trace(Visible), {
                                                    FirstScript,
                                                    "CreateProcess [C:\\jobs\\one.exe /q] -> started C:\\jobs\\one.exe",
                                                    SecondScript,
                                                    "PostQuitMessage",
                                                    "RunMessageLoop",
                                                }));
    EXPECT_FALSE(machine.FormWindowWasCreated());
}

// Whichever way the mode goes, the second script follows the first and the loop ends.
struct ScriptsCase : TableRow {
    std::function<void(Sim::Machine&)> setUp;
    std::vector<std::string> between;  // what the mode shows between the scripts
};

class BothScripts : public ProgramTest, public ::testing::WithParamInterface<ScriptsCase> {};

TEST_P(BothScripts, AreStartedAroundTheMode)
{
    GetParam().setUp(machine);
    EXPECT_EQ(RunProgram(), 0);

    std::vector<std::string> expected{FirstScript};
    expected.insert(expected.end(), GetParam().between.begin(), GetParam().between.end());
    expected.insert(expected.end(), {SecondScript, "PostQuitMessage", "RunMessageLoop"});
    EXPECT_TRUE(TraceIs(machine.Trace(Event::WinExec | Event::Process | Event::MessageBox | Event::Loop), expected));
}

const ScriptsCase ScriptsCases[] = {
    {"PathIniBesideTheExecutableButNoJobList",
     [](Sim::Machine& m) {
         m.SetModulePath("C:\\tools\\Quenmar.exe");
         m.AddFile("C:\\tools\\Path.ini");
     },
     {}},
    {"JobListWithAJobThatCannotStart",
     [](Sim::Machine& m) { m.AddFile("C:\\sysprep\\path.ini", "[Path]\nNum=1\nPath1=C:\\jobs\\gone.exe\n"); },
     {"CreateProcess [C:\\jobs\\gone.exe] -> error 2"}},
    {"DiscModeWithoutAnOpticalDrive", [](Sim::Machine&) {}, {NoDriveBox}},
    {"DiscModeCancelledAtThePrompt",
     [](Sim::Machine& m) {
         m.AddDrive('D', Win::DRIVE_CDROM);
         m.AnswerNextPrompt(Win::IDCANCEL);
     },
     {"MessageBox owner=form flags=0x31 caption=[Recovery] text=[D:\\bin\\Wexmoor.ini not found.\\nPlease insert "
      "the correct Support CD.] -> IDCANCEL"}},
};

INSTANTIATE_TABLE(EveryRun, BothScripts, ScriptsCases);

TEST_F(ProgramTest, ModeIsChosenByPathIniBesideTheExecutableNotByTheJobList)
{
    machine.SetModulePath("C:\\tools\\Quenmar.exe");
    WriteJobList("[Path]\nNum=1\nPath1=C:\\jobs\\one.exe\n");
    machine.AddProgram("C:\\jobs\\one.exe", Sim::Program::EndsAfter(500));

    RunProgram();

    EXPECT_TRUE(TraceIs(machine.Trace(Event::Process | Event::MessageBox), {NoDriveBox}));
}

TEST_F(ProgramTest, JobListIsReadFromSysprepWhenPathIniStandsBesideAnExecutableElsewhere)
{
    machine.SetModulePath("C:\\tools\\Quenmar.exe");
    machine.AddFile("C:\\tools\\Path.ini", "[Path]\nNum=1\nPath1=C:\\jobs\\beside.exe\n");
    WriteJobList("[Path]\nNum=1\nPath1=C:\\jobs\\sysprep.exe\n");
    machine.AddProgram("C:\\jobs\\beside.exe", Sim::Program::EndsAfter(500));
    machine.AddProgram("C:\\jobs\\sysprep.exe", Sim::Program::EndsAfter(500));

    RunProgram();

    EXPECT_TRUE(TraceIs(machine.Trace(Event::Process),
                        {"CreateProcess [C:\\jobs\\sysprep.exe] -> started C:\\jobs\\sysprep.exe"}));
}

TEST_F(ProgramTest, OutOfMemoryStopsTheSequenceAndIsShownByTheEntry)
{
    machine.AddDrive('D', Win::DRIVE_CDROM);
    // The form and its caption are made; the disc lists are not.
    machine.FailAllocationsAfter(2);

    EXPECT_EQ(RunProgram(), 0);

    // No second script and no end request: the exception left the sequence where it arose.
    EXPECT_TRUE(TraceIs(machine.Trace(Visible | Event::Tray),
                        {FirstScript, "MessageBox owner=none flags=0x10 caption=[Quenmar] text=[Out of memory] -> IDOK"}));
}

// Another program's quit waiting when the error box comes up, no wait having served the queue:
// it is removed first, so the box is shown and answered rather than ended unseen.
TEST_F(ProgramTest, OutOfMemoryBoxIsShownThoughAQuitWaits)
{
    machine.AddDrive('D', Win::DRIVE_CDROM);
    machine.FailAllocationsAfter(2);
    machine.PostMessageAt(0, Sim::MessageTarget::Thread, Win::FormMessage::Quit);

    EXPECT_EQ(RunProgram(), 0);

    EXPECT_TRUE(TraceIs(machine.Trace(Visible | Event::Message),
                        {FirstScript, "Message WM_QUIT to thread -> removed",
                         "MessageBox owner=none flags=0x10 caption=[Quenmar] text=[Out of memory] -> IDOK"}));
}

// Out of memory at every allocation of a whole disc recovery run in turn: each run either ends
// normally or shows the error (after the first script, once the form was made), and none leaves memory, handles or
// windows behind.
TEST(OutOfMemoryAnywhere, LeavesNothingBehind)
{
    const auto setUp = [](Sim::Machine& m) {
        m.AddDrive('D', Win::DRIVE_CDROM);
        Sim::Medium disc;
        disc.AddFile("bin\\Wexmoor.ini", "[Recovery]\nCDCount=2\nSetup2=bin\\own.exe\nMessage1=Insert disc one\n");
        disc.AddProgram("bin\\Plinder.exe", Sim::Program::EndsAfter(10));
        disc.AddProgram("bin\\OrvaneBrimvale\\Brimvale.exe", Sim::Program::EndsAfter(10));
        disc.AddProgram("bin\\own.exe", Sim::Program::EndsAfter(10));
        m.InsertMedium('D', std::move(disc));
    };

    bool completed = false;
    for (std::size_t successes = 0; successes < 1000 && !completed; ++successes) {
        SCOPED_TRACE("allocations allowed: " + std::to_string(successes));
        Sim::Machine machine;
        Sim::ActiveMachine bind(machine);
        setUp(machine);
        machine.FailAllocationsAfter(successes);

        EXPECT_EQ(RunQuenmar(), 0);

        const auto shown = machine.Trace(Event::WinExec | Event::MessageBox | Event::Loop);
        completed = !shown.empty() && shown.back() == "RunMessageLoop";
        if (!completed) {
            // Without memory for the form itself, nothing of the sequence runs.
            const std::string box = "MessageBox owner=none flags=0x10 caption=[Quenmar] text=[Out of memory] -> IDOK";
            if (successes == 0) EXPECT_TRUE(TraceIs(shown, {box}));
            else EXPECT_TRUE(TraceIs(shown, {FirstScript, box}));
        }
        for (const std::string& left : machine.Leftovers()) ADD_FAILURE() << left;
    }
    EXPECT_TRUE(completed) << "no run got through";
}

}  // namespace
