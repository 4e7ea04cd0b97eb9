// The end of the session while the program runs: the system's WM_QUERYENDSESSION and
// WM_ENDSESSION to the form's window, after which the process is ended, and the same messages
// from another program, which end nothing.
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "DiscFixture.h"
#include "FormWindowMessages.h"
#include "Quenmar.h"
#include "TraceMatch.h"
#include "WinConstants.h"

namespace {

using namespace Disc;
using Sim::Event;
using Sim::MessageTarget;
namespace Message = Win::FormMessage;

constexpr int OK = Win::IDOK;
constexpr char FirstScript[] = "WinExec regedit /s c:\\sysprep\\halvine.reg";
constexpr char SecondScript[] = "WinExec regedit /s c:\\sysprep\\quenmar.reg";

// What the system's end of the session leaves in the trace when the form's window exists: the
// window agrees, its handler starts the second registry script, and the process is ended.
const std::vector<std::string> SessionEndsWithTheScript = {
    "The session ends -> the system asks the form's window",
    "Message WM_QUERYENDSESSION sent to form -> DefWindowProc, TRUE",
    "Message WM_ENDSESSION TRUE sent to form -> the form's session-end handler",
    SecondScript,
    "The session ends -> the process is ended",
};
// The same with no window of the program: the process is ended unasked.
const std::vector<std::string> SessionEndsWithoutAWindow = {
    "The session ends -> no window of the program",
    "The session ends -> the process is ended",
};

std::string NeverReturns(const std::string& promptLine)
{
    return promptLine.substr(0, promptLine.rfind("-> ")) + "-> never returns: the process was ended";
}

const std::string Disc2Prompt = Prompt("Recovery", "Please insert disc 2.", OK);

// The run of the row, set up on the machine: discs, answers, and what ends the session or sends
// its messages.
struct SessionCase : TableRow {
    std::function<void(Sim::Machine&)> setUp;
    bool processEnded;                  // the system ended the process
    std::vector<std::string> expected;  // registry scripts, programs, boxes, messages, the loop
};

class SessionEnd : public DiscTest, public ::testing::WithParamInterface<SessionCase> {};

TEST_P(SessionEnd, StartsTheSecondScriptOnceAndNeverRefuses)
{
    const SessionCase& c = GetParam();
    c.setUp(machine);

    bool ended = false;
    try {
        EXPECT_EQ(RunQuenmar(), 0);
    } catch (const Sim::ProcessEnded&) {
        ended = true;
    }

    EXPECT_EQ(ended, c.processEnded);
    const std::vector<std::string> trace =
        machine.Trace(Event::WinExec | Event::Process | Event::Wait | Event::MessageBox | Event::Message | Event::Loop);
    EXPECT_TRUE(TraceIs(trace, c.expected));
    EXPECT_LE(CountOf(trace, SecondScript), 1u);
}

// Two discs, disc 1 with the default chain and disc 2 with its own setup; the chain's setup
// program does `duringTheChain` while it runs.
Sim::Medium TwoDiscSet(std::function<void(Sim::Machine&)> duringTheChain = {})
{
    Sim::Medium disc1 = SetFileDisc("CDCount=2\r\nSetup2=apps\\setup.exe\r\nMessage2=Please insert disc 2.\r\n");
    Sim::Program plinder = Sim::Program::EndsAfter(1000);
    if (duringTheChain) plinder.WhileRunning(std::move(duringTheChain));
    disc1.AddProgram("bin\\Plinder.exe", plinder);
    disc1.AddProgram("bin\\OrvaneBrimvale\\Brimvale.exe", Sim::Program::EndsAfter(1000));
    return disc1;
}

// The session ends 100 ms into the box, before the person answers.
std::function<void(Sim::Machine&)> EndTheSessionAtTheBox()
{
    return [](Sim::Machine& m) {
        m.EndSessionAt(m.Now() + 100);
        m.Advance(1000);
    };
}

// Disc 1 missing at first: its prompt makes the form's window, and the person puts disc 1 in.
void Disc1AfterItsPrompt(Sim::Machine& m, Sim::Medium disc1)
{
    m.AddDrive('D', Win::DRIVE_CDROM);
    m.AnswerNextPrompt(OK, SwapIn('D', std::move(disc1)));
}

// Another program sends this message to every window while disc 1's chain runs.
std::function<void(Sim::Machine&)> Broadcast(unsigned message, std::uintptr_t wParam)
{
    return [=](Sim::Machine& m) {
        Disc1AfterItsPrompt(m, TwoDiscSet([=](Sim::Machine& machine) {
                                machine.SendMessageAt(machine.Now() + 100, MessageTarget::Broadcast, message, wParam);
                            }));
        m.AnswerNextPrompt(OK, SwapIn('D', MakeDisc2("apps\\setup.exe")));
    };
}

// Disc 1's chain after its prompt, up to the first program, which `plinderWait` ends.
std::vector<std::string> ChainAfterThePrompt(const std::string& plinderWait)
{
    return {SetFilePrompt('D', OK), "CreateProcess [\"D:\\bin\\Plinder.exe\" -RECOVER] -> started D:\\bin\\Plinder.exe",
            plinderWait};
}

// The rest of the chain and disc 2, from its prompt, answered OK.
std::vector<std::string> RestOfTheRun(const std::vector<std::string>& afterPlinder)
{
    const std::string brimvale = "D:\\bin\\OrvaneBrimvale\\Brimvale.exe";
    return Flat({afterPlinder, RunsAndEnds("\"" + brimvale + "\" 00 -RECOVER", brimvale),
                 RunsAndEnds("\"" + brimvale + "\" 01 -RECOVER", brimvale), Disc2Prompt,
                 RunsSetup('D', "apps\\setup.exe")});
}

const std::string PlinderEnds = "Wait D:\\bin\\Plinder.exe INFINITE -> WAIT_OBJECT_0";

const SessionCase SessionCases[] = {
    // The session ends while the person has the first prompt before them.
    {"AtTheFirstPrompt",
     [](Sim::Machine& m) {
         m.AddDrive('D', Win::DRIVE_CDROM);
         m.AnswerNextPrompt(OK, EndTheSessionAtTheBox());
     },
     true, Flat({FirstScript, NeverReturns(SetFilePrompt('D', OK)), SessionEndsWithTheScript})},
    // At a later disc's prompt: the discs not yet installed stay so.
    {"AtALaterDiscsPrompt",
     [](Sim::Machine& m) {
         m.AddDrive('D', Win::DRIVE_CDROM);
         m.InsertMedium('D', MakeDisc1("CDCount=3\r\nSetup2=apps\\setup.exe\r\nMessage2=Please insert disc 2.\r\n"));
         m.AnswerNextPrompt(OK, EndTheSessionAtTheBox());
     },
     true,
     Flat({FirstScript, Chain('D'), NeverReturns(Disc2Prompt), SessionEndsWithTheScript})},
    // While a program of a disc runs, once the form's window exists: the wait never returns.
    {"WhileADiscsProgramRuns",
     [](Sim::Machine& m) {
         Disc1AfterItsPrompt(m, TwoDiscSet([](Sim::Machine& machine) { machine.EndSessionAt(machine.Now() + 100); }));
     },
     true,
     Flat({FirstScript, ChainAfterThePrompt("Wait D:\\bin\\Plinder.exe INFINITE -> never returns"),
           SessionEndsWithTheScript})},
    // No prompt has made the form's window yet: the program gets no message and the process is
    // ended, the second script with it, as for any process without a window.
    {"BeforeThereIsAWindow",
     [](Sim::Machine& m) {
         m.AddDrive('D', Win::DRIVE_CDROM);
         m.InsertMedium('D', TwoDiscSet([](Sim::Machine& machine) { machine.EndSessionAt(machine.Now() + 100); }));
     },
     true,
     Flat({FirstScript, "CreateProcess [\"D:\\bin\\Plinder.exe\" -RECOVER] -> started D:\\bin\\Plinder.exe",
           "Wait D:\\bin\\Plinder.exe INFINITE -> never returns", SessionEndsWithoutAWindow})},
    {"InTheJobListMode",
     [](Sim::Machine& m) {
         m.AddFile("C:\\sysprep\\path.ini", "[Path]\r\nNum=1\r\nPath1=C:\\jobs\\one.exe\r\n");
         m.AddProgram("C:\\jobs\\one.exe", Sim::Program::EndsAfter(5000).WhileRunning([](Sim::Machine& machine) {
             machine.EndSessionAt(machine.Now() + 100);
         }));
     },
     true,
     Flat({FirstScript, "CreateProcess [C:\\jobs\\one.exe] -> started C:\\jobs\\one.exe",
           "Wait C:\\jobs\\one.exe INFINITE -> never returns", SessionEndsWithoutAWindow})},
    // 5
    // Another program asking every window whether the session may end ends nothing: the window
    // agrees and the run goes on, the second script at its end.
    {"QueryFromAnotherProgramLeavesTheRunGoingOn", Broadcast(Message::QueryEndSession, 0), false,
     Flat({FirstScript, RestOfTheRun(Flat({ChainAfterThePrompt(PlinderEnds),
                                           "Message WM_QUERYENDSESSION sent to all -> DefWindowProc, TRUE"})),
           SecondScript, "PostQuitMessage", "RunMessageLoop"})},
    // A session end that was refused after all.
    {"EndSessionFalseLeavesTheRunGoingOn", Broadcast(Message::EndSession, 0), false,
     Flat({FirstScript, RestOfTheRun(Flat({ChainAfterThePrompt(PlinderEnds),
                                           "Message WM_ENDSESSION FALSE sent to all -> DefWindowProc"})),
           SecondScript, "PostQuitMessage", "RunMessageLoop"})},
    // Another program's WM_ENDSESSION TRUE, with no end of the session behind it: the script is
    // started then, the run goes on, and its end does not start the script again.
    {"EndSessionTrueFromAnotherProgramStartsTheScriptOnce", Broadcast(Message::EndSession, 1), false,
     Flat({FirstScript,
           RestOfTheRun(Flat({ChainAfterThePrompt(PlinderEnds),
                              "Message WM_ENDSESSION TRUE sent to all -> the form's session-end handler",
                              SecondScript})),
           "PostQuitMessage", "RunMessageLoop"})},
    // A session end that comes after the run's end, in the message loop: the script was started.
    {"InTheMessageLoopAfterTheRun",
     [](Sim::Machine& m) {
         m.AddDrive('D', Win::DRIVE_CDROM);
         m.AnswerNextPrompt(Win::IDCANCEL, {}, [](Sim::Machine& machine) { machine.EndSessionAt(machine.Now()); });
     },
     true,
     Flat({FirstScript, SetFilePrompt('D', Win::IDCANCEL), SecondScript, "PostQuitMessage", "RunMessageLoop",
           "The session ends -> the system asks the form's window",
           "Message WM_QUERYENDSESSION sent to form -> DefWindowProc, TRUE",
           "Message WM_ENDSESSION TRUE sent to form -> the form's session-end handler",
           "The session ends -> the process is ended"})},
};

INSTANTIATE_TABLE(SessionEnd, SessionEnd, SessionCases);

}  // namespace
