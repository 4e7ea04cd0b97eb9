// WM_QUIT from other programs: what a message box's modal loop does with one, and the disc mode
// run while a setup that ends the programs left running, or a posted broadcast, sends one to the
// program's thread or its form window.
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "DiscFixture.h"
#include "FormWindowMessages.h"
#include "Forms.h"
#include "Platform.h"
#include "QuitCases.h"
#include "TraceMatch.h"
#include "WinConstants.h"

namespace {

using namespace Disc;
using Sim::Event;
using Sim::MessageTarget;
namespace Message = Win::FormMessage;

constexpr int OK = Win::IDOK;
constexpr int Cancel = Win::IDCANCEL;
constexpr unsigned Warning = Win::MB_OKCANCEL | Win::MB_ICONWARNING;
constexpr char Box[] = "MessageBox owner=form flags=0x31 caption=[] text=[Please insert disc 2.] -> ";

// ---- A message box's modal loop -----------------------------------------------------------------

// A box owned by the form, up at 1000 ms; what the queue holds then and what the person does.
struct BoxCase : TableRow {
    std::function<void(Sim::Machine&)> before;  // messages waiting or due, before the box comes up
    std::function<void(Sim::Machine&)> answers;
    int result;
    std::vector<std::string> expected;  // message boxes and messages
    bool quitWaitsAfter;                // a quit waits: the box posted its quit again, or it came after
    bool answered;                      // MessageBoxA says the person answered
};

class ModalLoop : public SimTest, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(ModalLoop, ServesTheQueueAndEndsAtAQuit)
{
    const BoxCase& c = GetParam();
    TForm form(nullptr, "FormQuenmar");
    const Win::WindowHandle window = form.Handle();
    machine.Advance(1000);
    c.before(machine);
    c.answers(machine);

    bool answered = false;
    EXPECT_EQ(Win::MessageBoxA(window, "Please insert disc 2.", "", Warning, answered), c.result);
    EXPECT_EQ(answered, c.answered);

    EXPECT_TRUE(TraceIs(machine.Trace(Event::MessageBox | Event::Message), c.expected));
    EXPECT_TRUE(Win::IsWindow(window));
    EXPECT_EQ(Win::RemoveQuitMessage(), c.quitWaitsAfter);
    EXPECT_FALSE(Win::RemoveQuitMessage());
}

// The person takes a second over the box, during which another program posts a message at +100.
std::function<void(Sim::Machine&)> AnswerAfterAMessage(int answer, MessageTarget target, unsigned message)
{
    return [=](Sim::Machine& m) {
        m.AnswerNextPrompt(answer, [=](Sim::Machine& machine) {
            machine.PostMessageAt(machine.Now() + 100, target, message);
            machine.Advance(1000);
        });
    };
}

const auto Nothing = [](Sim::Machine&) {};

const BoxCase BoxCases[] = {
    {"AnsweredWithNothingInTheQueue", Nothing, [](Sim::Machine& m) { m.AnswerNextPrompt(Cancel); }, Cancel,
     {std::string(Box) + "IDCANCEL"}, false, true},
    // The loop takes what waits before it first shows the box: the box goes unseen and unanswered.
    {"QuitPostedToTheThreadBeforeEndsItUnseen",
     [](Sim::Machine& m) { m.PostMessageAt(400, MessageTarget::Thread, Message::Quit); }, Nothing, OK,
     {std::string(Box) + "IDOK, ended by WM_QUIT before it was shown",
      "Message WM_QUIT to thread -> ended the box, posted again"},
     true, false},
    {"QuitPostedToTheFormWindowBeforeEndsItUnseen",
     [](Sim::Machine& m) { m.PostMessageAt(1000, MessageTarget::FormWindow, Message::Quit); }, Nothing, OK,
     {std::string(Box) + "IDOK, ended by WM_QUIT before it was shown",
      "Message WM_QUIT to form -> ended the box, posted again"},
     true, false},
    {"PostQuitMessagesRequestEndsItUnseen", [](Sim::Machine&) { Win::PostQuitMessage(); }, Nothing, OK,
     {std::string(Box) + "IDOK, ended by WM_QUIT before it was shown",
      "PostQuitMessage's WM_QUIT -> ended the box, posted again"},
     true, false},
    // Messages before the quit reach the form window first.
    {"MessagesBeforeTheQuitAreDelivered",
     [](Sim::Machine& m) {
         m.PostMessageAt(500, MessageTarget::FormWindow, Message::Close);
         m.PostMessageAt(600, MessageTarget::Broadcast, Message::Quit);
     },
     Nothing, OK,
     {std::string(Box) + "IDOK, ended by WM_QUIT before it was shown", "Message WM_CLOSE to form -> ignored",
      "Message WM_QUIT to all -> ended the box, posted again"},
     true, false},
    // While it shows, the loop dispatches what comes to the form window.
    {"CloseWhileItShowsReachesTheFormWindow", Nothing, AnswerAfterAMessage(Cancel, MessageTarget::FormWindow,
                                                                            Message::Close),
     Cancel, {std::string(Box) + "IDCANCEL", "Message WM_CLOSE to form -> ignored"}, false, true},
    // A quit while it shows ends it before the person answered: the answer is lost.
    {"QuitWhileItShowsEndsItBeforeTheAnswer", Nothing,
     AnswerAfterAMessage(Cancel, MessageTarget::Thread, Message::Quit), OK,
     {std::string(Box) + "IDOK, ended by WM_QUIT before the answer IDCANCEL",
      "Message WM_QUIT to thread -> ended the box, posted again"},
     true, false},
    // A quit due after the answer is left for whatever serves the queue next.
    {"QuitDueAfterTheAnswerIsLeft",
     [](Sim::Machine& m) { m.PostMessageAt(5000, MessageTarget::Thread, Message::Quit); },
     [](Sim::Machine& m) { m.AnswerNextPrompt(OK, [](Sim::Machine& machine) { machine.Advance(1000); }); }, OK,
     {std::string(Box) + "IDOK"}, false, true},
    // A quit that comes after the answer waits when the box returns; the answer stands.
    {"QuitAfterTheAnswerWaitsAndTheAnswerStands", Nothing,
     [](Sim::Machine& m) {
         m.AnswerNextPrompt(Cancel, {}, [](Sim::Machine& machine) {
             machine.PostMessageAt(machine.Now(), MessageTarget::Thread, Message::Quit);
         });
     },
     Cancel, {std::string(Box) + "IDCANCEL"}, true, true},
    {"QuitFromTheBoxAfterTheOkWaitsAndTheAnswerStands", Nothing,
     [](Sim::Machine& m) {
         m.AnswerNextPrompt(OK, {}, [](Sim::Machine& machine) {
             machine.PostMessageAt(machine.Now(), MessageTarget::FormWindow, Message::Quit);
         });
     },
     OK, {std::string(Box) + "IDOK"}, true, true},
};

INSTANTIATE_TABLE(QuitMessage, ModalLoop, BoxCases);

// The shared table, which the probe runs on the real calls: the box's result and whether a quit
// waits afterwards.
class QuitConformance : public SimTest, public ::testing::WithParamInterface<Conformance::QuitCase> {};

TEST_P(QuitConformance, GivesTheResultOfTheRealCalls)
{
    using Conformance::QuitFrom;
    const Conformance::QuitCase& row = GetParam();
    TForm form(nullptr, "FormQuenmar");
    const Win::WindowHandle window = form.Handle();
    const auto postQuit = [&row](Sim::Machine& m) {
        if (row.from == QuitFrom::PostQuitMessage) Win::PostQuitMessage();
        else if (row.from != QuitFrom::None) {
            m.PostMessageAt(m.Now(), row.from == QuitFrom::Thread ? MessageTarget::Thread : MessageTarget::FormWindow,
                            Message::Quit);
        }
    };
    if (row.when == Conformance::QuitWhen::Before) postQuit(machine);
    else if (row.when == Conformance::QuitWhen::AfterTheAnswer) machine.AnswerNextPrompt(Cancel, {}, postQuit);
    else machine.AnswerNextPrompt(Cancel, [&](Sim::Machine& m) {
        postQuit(m);
        m.Advance(100);
    });

    int result = 0;
    bool answered = false;
    if (row.meets == Conformance::QuitMeets::Sleep) Win::Sleep(50);
    else result = Win::MessageBoxA(window, "Please insert disc 2.", "Quit probe", Warning, answered);

    EXPECT_EQ(result, row.result);
    EXPECT_EQ(answered, row.answered);
    EXPECT_EQ(Win::RemoveQuitMessage(), row.quitWaitsAfter);
    EXPECT_FALSE(Win::RemoveQuitMessage());
}

INSTANTIATE_TABLE(QuitMessage, QuitConformance, Conformance::QuitCases);

using RemoveQuit = SimTest;

// PeekMessage with the filter WM_QUIT takes a posted WM_QUIT first, then PostQuitMessage's
// request, which comes after the posted messages; one due later is not there yet.
TEST_F(RemoveQuit, TakesPostedQuitsThenPostQuitMessagesRequest)
{
    TForm form(nullptr, "FormQuenmar");
    form.Handle();
    Win::PostQuitMessage();
    machine.PostMessageAt(0, MessageTarget::FormWindow, Message::Close);
    machine.PostMessageAt(0, MessageTarget::Thread, Message::Quit);
    machine.PostMessageAt(700, MessageTarget::Thread, Message::Quit);

    EXPECT_TRUE(Win::RemoveQuitMessage());
    EXPECT_TRUE(Win::RemoveQuitMessage());
    EXPECT_FALSE(Win::RemoveQuitMessage());

    EXPECT_TRUE(TraceIs(machine.Trace(Event::Message), {"Message WM_QUIT to thread -> removed",
                                                         "PostQuitMessage's WM_QUIT -> removed"}));
    EXPECT_EQ(machine.PendingMessages(), 2u);
    machine.Advance(700);
    Win::PostQuitMessage();
    // The message loop takes the WM_CLOSE, then the posted WM_QUIT, which ends it.
    Win::RunMessageLoop();
    EXPECT_TRUE(TraceIs(machine.Trace(Event::Message),
                        {"Message WM_QUIT to thread -> removed", "PostQuitMessage's WM_QUIT -> removed",
                         "Message WM_CLOSE to form -> ignored", "Message WM_QUIT to thread -> ended the message loop"}));
}

// ---- The disc mode ------------------------------------------------------------------------------

// Disc 1 is missing at first, so its prompt makes the form's window; then disc 1's setup program
// (the default chain's, or its own) sends WM_QUIT the way given, while the program waits for it.
// Disc 2's prompt is still shown, owned by the form window, and answered; disc 2 installs; the
// run ends with both registry scripts.
struct ForeignQuitCase : TableRow {
    MessageTarget target;
    bool ownSetup;  // disc 1 runs bin\own.exe instead of the default chain
    const char* taken;
};

class ForeignQuit : public DiscTest, public ::testing::WithParamInterface<ForeignQuitCase> {};

TEST_P(ForeignQuit, DuringDiscOnesSetupLeavesDiscTwosPromptShownAndAnswered)
{
    const ForeignQuitCase& c = GetParam();
    AddOpticalDrives("D");
    const Sim::Program quitter = Sim::Program::EndsAfter(1000).WhileRunning(
        [target = c.target](Sim::Machine& m) { m.PostMessageAt(m.Now() + 100, target, Message::Quit); });
    Sim::Medium disc1 = SetFileDisc(std::string("CDCount=2\r\n") + (c.ownSetup ? "Setup1=bin\\own.exe\r\n" : "") +
                                    "Setup2=apps\\setup.exe\r\nMessage2=Please insert disc 2.\r\n");
    if (c.ownSetup) {
        disc1.AddProgram("bin\\own.exe", quitter);
    } else {
        disc1.AddProgram("bin\\Plinder.exe", quitter);
        disc1.AddProgram("bin\\OrvaneBrimvale\\Brimvale.exe", Sim::Program::EndsAfter(1000));
    }
    machine.AnswerNextPrompt(OK, SwapIn('D', disc1));
    machine.AnswerNextPrompt(OK, SwapIn('D', MakeDisc2("apps\\setup.exe")));

    const std::string quit = std::string("Message WM_QUIT to ") + c.taken + " -> taken off the queue and dropped";
    const std::vector<std::string> disc1Run =
        c.ownSetup ? Flat({RunsSetup('D', "bin\\own.exe"), quit})
                   : Flat({RunsAndEnds("\"D:\\bin\\Plinder.exe\" -RECOVER", "D:\\bin\\Plinder.exe"), quit,
                           RunsAndEnds("\"D:\\bin\\OrvaneBrimvale\\Brimvale.exe\" 00 -RECOVER",
                                       "D:\\bin\\OrvaneBrimvale\\Brimvale.exe"),
                           RunsAndEnds("\"D:\\bin\\OrvaneBrimvale\\Brimvale.exe\" 01 -RECOVER",
                                       "D:\\bin\\OrvaneBrimvale\\Brimvale.exe")});
    EXPECT_TRUE(TraceIs(RunDiscMode(Event::Tray | Event::MessageBox | Event::Process | Event::Wait | Event::Message),
                        Flat({
                            Load('D'),
                            Eject('D'),
                            SetFilePrompt('D', OK),
                            Load('D'),
                            Load('D'),
                            Load('D'),
                            disc1Run,
                            Load('D'),
                            Eject('D'),
                            Prompt("Recovery", "Please insert disc 2.", OK),
                            Load('D'),
                            Load('D'),
                            RunsSetup('D', "apps\\setup.exe"),
                        })));
    EXPECT_TRUE(TraceIs(machine.Trace(Event::Form | Event::Loop),
                        {"CreateFormWindow [FormQuenmar]", "PostQuitMessage", "RunMessageLoop", "DestroyFormWindow"}));
}

const ForeignQuitCase ForeignQuitCases[] = {
    {"PostedToTheThreadDuringTheDefaultChain", MessageTarget::Thread, false, "thread"},
    {"PostedToTheFormWindowDuringTheDefaultChain", MessageTarget::FormWindow, false, "form"},
    {"BroadcastDuringTheDefaultChain", MessageTarget::Broadcast, false, "all"},
    {"PostedToTheThreadDuringTheDiscsOwnSetup", MessageTarget::Thread, true, "thread"},
    {"PostedToTheFormWindowDuringTheDiscsOwnSetup", MessageTarget::FormWindow, true, "form"},
    {"BroadcastDuringTheDiscsOwnSetup", MessageTarget::Broadcast, true, "all"},
};

INSTANTIATE_TABLE(QuitMessage, ForeignQuit, ForeignQuitCases);

// Disc 1 runs its chain and disc 2 is missing. A quit comes at the prompt for disc 2 the way
// given; the prompt is shown again, and the person's answer to it counts.
struct PromptQuitCase : TableRow {
    std::function<void(Sim::Machine&)> quitAndAnswers;
    std::vector<std::string> atThePrompt;  // boxes and messages
    bool disc2Installed;
};

class QuitAtThePrompt : public DiscTest, public ::testing::WithParamInterface<PromptQuitCase> {};

TEST_P(QuitAtThePrompt, ShowsThePromptAgainAndTheAnswerCounts)
{
    AddOpticalDrives("D");
    Sim::Medium disc1 = MakeDisc1("CDCount=2\r\nSetup2=apps\\setup.exe\r\nMessage2=Please insert disc 2.\r\n");
    GetParam().quitAndAnswers(machine);
    machine.InsertMedium('D', disc1);

    const std::vector<std::string> disc2Run =
        GetParam().disc2Installed ? Flat({Load('D'), Load('D'), RunsSetup('D', "apps\\setup.exe")})
                                  : std::vector<std::string>{};
    EXPECT_TRUE(TraceIs(RunDiscMode(Event::Tray | Event::MessageBox | Event::Process | Event::Wait | Event::Message),
                        Flat({Load('D'), Load('D'), Chain('D'), Load('D'), Eject('D'), GetParam().atThePrompt,
                              disc2Run})));
    EXPECT_EQ(machine.TrayOpen('D'), !GetParam().disc2Installed);
}

const std::string Disc2Prompt = "MessageBox owner=form flags=0x31 caption=[Recovery] text=[Please insert disc 2.] -> ";

// The person swaps in disc 2 and answers.
std::function<void(Sim::Machine&)> Disc2In() { return SwapIn('D', MakeDisc2("apps\\setup.exe")); }

const PromptQuitCase PromptQuitCases[] = {
    // While the prompt shows, a setup posts WM_QUIT; the person had not answered yet.
    {"ArrivingWhileItShowsThenOk",
     [](Sim::Machine& m) {
         m.AnswerNextPrompt(Cancel, [](Sim::Machine& machine) {
             machine.PostMessageAt(machine.Now() + 100, MessageTarget::Thread, Message::Quit);
             machine.Advance(1000);
         });
         m.AnswerNextPrompt(OK, Disc2In());
     },
     {Disc2Prompt + "IDOK, ended by WM_QUIT before the answer IDCANCEL",
      "Message WM_QUIT to thread -> ended the box, posted again", "PostQuitMessage's WM_QUIT -> removed",
      Disc2Prompt + "IDOK"},
     true},
    {"ArrivingWhileItShowsThenCancel",
     [](Sim::Machine& m) {
         m.AnswerNextPrompt(OK, [](Sim::Machine& machine) {
             machine.PostMessageAt(machine.Now() + 100, MessageTarget::FormWindow, Message::Quit);
             machine.Advance(1000);
         });
         m.AnswerNextPrompt(Cancel);
     },
     {Disc2Prompt + "IDOK, ended by WM_QUIT before the answer IDOK",
      "Message WM_QUIT to form -> ended the box, posted again", "PostQuitMessage's WM_QUIT -> removed",
      Disc2Prompt + "IDCANCEL"},
     false},
    // Two quits while it shows: the first ends it; the second, there before it comes back, is removed.
    {"TwoArrivingWhileItShows",
     [](Sim::Machine& m) {
         m.AnswerNextPrompt(Cancel, [](Sim::Machine& machine) {
             machine.PostMessageAt(machine.Now() + 100, MessageTarget::Thread, Message::Quit);
             machine.PostMessageAt(machine.Now() + 200, MessageTarget::Broadcast, Message::Quit);
             machine.Advance(1000);
         });
         m.AnswerNextPrompt(OK, Disc2In());
     },
     {Disc2Prompt + "IDOK, ended by WM_QUIT before the answer IDCANCEL",
      "Message WM_QUIT to thread -> ended the box, posted again", "Message WM_QUIT to all -> removed",
      "PostQuitMessage's WM_QUIT -> removed", Disc2Prompt + "IDOK"},
     true},
    // The person answers and a quit comes right after, before the program looks at the queue: the
    // answer counts and the prompt is not shown again; the quit is removed.
    {"ArrivingAfterTheCancel",
     [](Sim::Machine& m) {
         m.AnswerNextPrompt(Cancel, {}, [](Sim::Machine& machine) {
             machine.PostMessageAt(machine.Now(), MessageTarget::Thread, Message::Quit);
         });
     },
     {Disc2Prompt + "IDCANCEL", "Message WM_QUIT to thread -> removed"}, false},
    {"ArrivingAfterTheOk",
     [](Sim::Machine& m) {
         m.AnswerNextPrompt(OK, Disc2In(), [](Sim::Machine& machine) {
             machine.PostMessageAt(machine.Now(), MessageTarget::Broadcast, Message::Quit);
         });
     },
     {Disc2Prompt + "IDOK", "Message WM_QUIT to all -> removed"}, true},
    // Two quits behind the answer: both are removed, and the answer still counts once.
    {"TwoArrivingAfterTheCancel",
     [](Sim::Machine& m) {
         m.AnswerNextPrompt(Cancel, {}, [](Sim::Machine& machine) {
             machine.PostMessageAt(machine.Now(), MessageTarget::FormWindow, Message::Quit);
             machine.PostMessageAt(machine.Now(), MessageTarget::Thread, Message::Quit);
         });
     },
     {Disc2Prompt + "IDCANCEL", "Message WM_QUIT to form -> removed", "Message WM_QUIT to thread -> removed"}, false},
};

INSTANTIATE_TABLE(QuitMessage, QuitAtThePrompt, PromptQuitCases);

// A quit posted before the run is still waiting when the first prompt comes up, no wait having
// served the queue: it is removed first, and the prompt shows once and is answered.
TEST_F(DiscTest, QuitWaitingWhenThePromptComesUpIsRemovedFirst)
{
    AddOpticalDrives("D");
    machine.PostMessageAt(0, MessageTarget::Thread, Message::Quit);
    machine.AnswerNextPrompt(OK, SwapIn('D', MakeDisc1("")));

    EXPECT_TRUE(TraceIs(RunDiscMode(Event::Tray | Event::MessageBox | Event::Process | Event::Wait | Event::Message),
                        Flat({Load('D'), Eject('D'), "Message WM_QUIT to thread -> removed", SetFilePrompt('D', OK),
                              Load('D'), Load('D'), Load('D'), Chain('D')})));
}

}  // namespace
