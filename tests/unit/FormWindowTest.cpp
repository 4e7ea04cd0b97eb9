// The form's hidden window and the messages other programs post or send to it: what its window
// procedure does with each, when the program's waits take them, and the disc mode run while a
// setup that closes running programs asks the form's window to close, or another program asks it
// to show.
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "DiscFixture.h"
#include "FormWindowCases.h"
#include "FormWindowMessages.h"
#include "Forms.h"
#include "Platform.h"
#include "TraceMatch.h"
#include "WinConstants.h"

namespace {

using namespace Disc;
using Sim::Event;
using Sim::MessageTarget;
namespace Message = Win::FormMessage;

constexpr int OK = Win::IDOK;

// ---- One message, taken by a wait ---------------------------------------------------------------

struct DeliveryCase : TableRow {
    MessageTarget target;
    unsigned message;
    std::uintptr_t wParam;
    bool sent;
    std::vector<std::string> expected;  // the trace lines of kind Message
};

class Delivery : public SimTest, public ::testing::WithParamInterface<DeliveryCase> {};

TEST_P(Delivery, ReachesTheFormWindowsProcedureWhichOutlivesRequestsToClose)
{
    const DeliveryCase& c = GetParam();
    TForm form(nullptr, "FormQuenmar");
    const Win::WindowHandle window = form.Handle();
    if (c.sent) machine.SendMessageAt(300, c.target, c.message, c.wParam);
    else machine.PostMessageAt(300, c.target, c.message, c.wParam);

    Win::Sleep(1000);

    EXPECT_TRUE(TraceIs(machine.Trace(Event::Message), c.expected));
    EXPECT_EQ(machine.PendingMessages(), 0u);
    EXPECT_EQ(machine.FormWindow(), window);
    EXPECT_TRUE(Win::IsWindow(window));
    EXPECT_EQ(form.Handle(), window);
    EXPECT_FALSE(machine.FormWindowVisible());
    // Nothing is left for a later box or the message loop: a WM_QUIT taken by the wait is dropped.
    EXPECT_FALSE(Win::RemoveQuitMessage());
}

const DeliveryCase DeliveryCases[] = {
    {"CloseIsIgnored", MessageTarget::FormWindow, Message::Close, 0, false, {"Message WM_CLOSE to form -> ignored"}},
    {"SentCloseIsIgnored", MessageTarget::FormWindow, Message::Close, 0, true,
     {"Message WM_CLOSE sent to form -> ignored"}},
    {"SystemMenuCloseIsIgnored", MessageTarget::FormWindow, Message::SysCommand, Message::ScClose, true,
     {"Message WM_SYSCOMMAND SC_CLOSE sent to form -> ignored"}},
    // The low four bits of the command are the system's own; it is still Close.
    {"SystemMenuCloseWithTheSystemsBitsIsIgnored", MessageTarget::FormWindow, Message::SysCommand,
     Message::ScClose | 0x2, false, {"Message WM_SYSCOMMAND SC_CLOSE to form -> ignored"}},
    // The system menu's commands that DefWindowProc would carry out with ShowWindow: the window
    // would show.
    {"SystemMenuRestoreIsIgnored", MessageTarget::FormWindow, Message::SysCommand, Message::ScRestore, true,
     {"Message WM_SYSCOMMAND SC_RESTORE sent to form -> ignored"}},
    {"SystemMenuMaximizeIsIgnored", MessageTarget::FormWindow, Message::SysCommand, Message::ScMaximize, false,
     {"Message WM_SYSCOMMAND SC_MAXIMIZE to form -> ignored"}},
    {"SystemMenuMinimizeIsIgnored", MessageTarget::FormWindow, Message::SysCommand, Message::ScMinimize, true,
     {"Message WM_SYSCOMMAND SC_MINIMIZE sent to form -> ignored"}},
    {"SystemMenuRestoreWithTheSystemsBitsIsIgnored", MessageTarget::FormWindow, Message::SysCommand,
     Message::ScRestore | 0x2, false, {"Message WM_SYSCOMMAND SC_RESTORE to form -> ignored"}},
    {"OtherSystemCommandGoesToDefWindowProc", MessageTarget::FormWindow, Message::SysCommand, Message::ScMove, false,
     {"Message WM_SYSCOMMAND SC_MOVE to form -> DefWindowProc"}},
    // Another program asking whether the session may end is no end of the session: the window
    // agrees, and nothing else happens.
    {"QueryEndSessionBroadcastIsAgreedTo", MessageTarget::Broadcast, Message::QueryEndSession, 0, true,
     {"Message WM_QUERYENDSESSION sent to all -> DefWindowProc, TRUE"}},
    {"QueryEndSessionToTheWindowIsAgreedTo", MessageTarget::FormWindow, Message::QueryEndSession, 0, true,
     {"Message WM_QUERYENDSESSION sent to form -> DefWindowProc, TRUE"}},
    // The session does not end after all (another program refused).
    {"EndSessionFalseGoesToDefWindowProc", MessageTarget::Broadcast, Message::EndSession, 0, true,
     {"Message WM_ENDSESSION FALSE sent to all -> DefWindowProc"}},
    {"EndSessionTrueRunsTheFormsHandler", MessageTarget::Broadcast, Message::EndSession, 1, true,
     {"Message WM_ENDSESSION TRUE sent to all -> the form's session-end handler"}},
    {"BroadcastIsAnsweredByDefWindowProc", MessageTarget::Broadcast, Message::SettingChange, 0, true,
     {"Message WM_SETTINGCHANGE sent to all -> DefWindowProc"}},
    {"CloseBroadcastIsIgnored", MessageTarget::Broadcast, Message::Close, 0, false,
     {"Message WM_CLOSE to all -> ignored"}},
    {"CloseForTheThreadReachesNoWindow", MessageTarget::Thread, Message::Close, 0, false,
     {"Message WM_CLOSE to thread -> no window"}},
    // Another program's quit request is not the program's own: the wait drops it.
    {"QuitForTheThreadIsTakenAndDropped", MessageTarget::Thread, Message::Quit, 0, false,
     {"Message WM_QUIT to thread -> taken off the queue and dropped"}},
    {"QuitForTheWindowIsTakenAndDropped", MessageTarget::FormWindow, Message::Quit, 0, false,
     {"Message WM_QUIT to form -> taken off the queue and dropped"}},
    {"BroadcastQuitIsTakenAndDropped", MessageTarget::Broadcast, Message::Quit, 0, false,
     {"Message WM_QUIT to all -> taken off the queue and dropped"}},
};

INSTANTIATE_TABLE(FormWindow, Delivery, DeliveryCases);

// ---- When the waits take messages ---------------------------------------------------------------

using FormWindowTest = SimTest;

// A message waits in the queue until the program serves it; each wait serves what falls due
// while it waits, at its time, and leaves the rest for the next.
TEST_F(FormWindowTest, MessagesAreTakenByTheWaitDuringWhichTheyFallDue)
{
    TForm form(nullptr, "FormQuenmar");
    form.Handle();
    machine.Advance(1000);
    machine.PostMessageAt(400, MessageTarget::FormWindow, Message::Close);  // came while nothing waited
    machine.PostMessageAt(1500, MessageTarget::FormWindow, Message::SettingChange);
    machine.PostMessageAt(9000, MessageTarget::FormWindow, Message::Close);
    const Win::ProcessId job = machine.AddProcess("job.exe", 2000);
    Win::ProcessHandle process;
    ASSERT_TRUE(Win::OpenProcess(job, process));

    EXPECT_EQ(Win::WaitForSingleObject(process, Win::INFINITE), Win::WAIT_OBJECT_0);
    EXPECT_EQ(machine.Now(), 3000u);
    EXPECT_EQ(machine.PendingMessages(), 1u);
    Win::Sleep(10000);

    EXPECT_TRUE(TraceIs(machine.Trace(Event::Message | Event::Wait | Event::Sleep, true),
                        {"@1000 Wait job.exe INFINITE -> WAIT_OBJECT_0", "@1000 Message WM_CLOSE to form -> ignored",
                         "@1500 Message WM_SETTINGCHANGE to form -> DefWindowProc", "@3000 Sleep 10000",
                         "@9000 Message WM_CLOSE to form -> ignored"}));
    EXPECT_EQ(machine.Now(), 13000u);
}

// Of the messages waiting already, the sent ones are handed out first, as PeekMessage does.
TEST_F(FormWindowTest, SentMessagesComeBeforePostedOnesThatWaitAlready)
{
    TForm form(nullptr, "FormQuenmar");
    form.Handle();
    machine.PostMessageAt(0, MessageTarget::FormWindow, Message::Close);
    machine.SendMessageAt(0, MessageTarget::Broadcast, Message::SettingChange);

    Win::Sleep(1);

    EXPECT_TRUE(TraceIs(machine.Trace(Event::Message), {"Message WM_SETTINGCHANGE sent to all -> DefWindowProc",
                                                         "Message WM_CLOSE to form -> ignored"}));
}

// A message for the form's window that falls due before the window exists is lost: PostMessage to
// a window that is not there fails.
TEST_F(FormWindowTest, MessageBeforeTheWindowExistsIsLost)
{
    machine.PostMessageAt(100, MessageTarget::FormWindow, Message::Close);
    machine.SendMessageAt(200, MessageTarget::Broadcast, Message::SettingChange);
    machine.Advance(500);
    TForm form(nullptr, "FormQuenmar");
    form.Handle();

    Win::Sleep(1000);

    // Both wait already when the Sleep begins: the sent one first.
    EXPECT_TRUE(TraceIs(machine.Trace(Event::Message),
                        {"Message WM_SETTINGCHANGE sent to all -> no window of the program",
                         "Message WM_CLOSE to form -> no window of the program"}));
}

// A wait that fails at once still serves what is waiting, as the Win32 wait empties the queue
// before it waits.
TEST_F(FormWindowTest, FailingWaitServesTheMessagesWaitingAlready)
{
    TForm form(nullptr, "FormQuenmar");
    form.Handle();
    const Win::ProcessId job = machine.AddProcess("job.exe", 2000);
    machine.FailWaits(job);
    machine.PostMessageAt(0, MessageTarget::Thread, Message::Quit);
    machine.PostMessageAt(50, MessageTarget::FormWindow, Message::Close);
    Win::ProcessHandle process;
    ASSERT_TRUE(Win::OpenProcess(job, process));

    EXPECT_EQ(Win::WaitForSingleObject(process, 1000), Win::WAIT_FAILED);

    EXPECT_TRUE(TraceIs(machine.Trace(Event::Message), {"Message WM_QUIT to thread -> taken off the queue and dropped"}));
    EXPECT_EQ(machine.PendingMessages(), 1u);
    machine.Advance(50);
    // The loop takes the WM_CLOSE waiting by then, and then finds the program's own quit request.
    Win::PostQuitMessage();
    Win::RunMessageLoop();
    EXPECT_EQ(machine.PendingMessages(), 0u);
    EXPECT_EQ(CountOf(machine.Trace(Event::Message), "Message WM_CLOSE to form -> ignored"), 1u);
}

// ---- Handle() -----------------------------------------------------------------------------------

// However the window went, the form makes a new one rather than hand out one that is gone: a
// prompt owned by a window that no longer exists is never shown.
TEST_F(FormWindowTest, HandleMakesANewWindowWhenTheOldOneIsGone)
{
    TForm form(nullptr, "FormQuenmar");
    const Win::WindowHandle first = form.Handle();
    machine.RemoveWindow(first);
    EXPECT_FALSE(Win::IsWindow(first));

    const Win::WindowHandle second = form.Handle();
    EXPECT_NE(second, first);
    EXPECT_TRUE(Win::IsWindow(second));
    EXPECT_EQ(machine.FormWindow(), second);
    EXPECT_EQ(form.Handle(), second);
    EXPECT_TRUE(
        TraceIs(machine.Trace(Event::Form), {"CreateFormWindow [FormQuenmar]", "CreateFormWindow [FormQuenmar]"}));
}

// What the form's Handle() guards against: on Windows a box whose owner is gone is not shown, and
// MessageBoxA returns 0, which the program counts as Cancel.
TEST_F(FormWindowTest, BoxOwnedByAWindowThatIsGoneIsNotShownAndGivesZero)
{
    TForm form(nullptr, "FormQuenmar");
    const Win::WindowHandle window = form.Handle();
    machine.RemoveWindow(window);

    EXPECT_EQ(Win::MessageBoxA(window, "Please insert disc 2.", "", Win::MB_OKCANCEL | Win::MB_ICONWARNING), 0);
    EXPECT_TRUE(TraceIs(machine.Trace(Event::MessageBox),
                        {"MessageBox owner=form flags=0x31 caption=[] text=[Please insert disc 2.] -> 0, not shown"}));
    EXPECT_EQ(machine.TakeFaults(), std::vector<std::string>{"MessageBoxA owned by form, which is no window"});
}

// ---- The whole disc mode ------------------------------------------------------------------------

// Disc 1 is missing at first, so its prompt makes the form's window. While the default chain runs,
// its setup program asks that window to close, the two ways a setup that closes running programs
// or taskkill without /f does. Disc 2 then needs its prompt: it is shown, owned by the same window,
// and disc 2 installs.
TEST_F(DiscTest, FormWindowAskedToCloseDuringTheChainStillOwnsTheNextPrompt)
{
    AddOpticalDrives("D");
    Sim::Medium disc1 = SetFileDisc("CDCount=2\r\nSetup2=apps\\setup.exe\r\nMessage2=Please insert disc 2.\r\n");
    disc1.AddProgram("bin\\Plinder.exe", Sim::Program::EndsAfter(1000).WhileRunning([](Sim::Machine& m) {
        m.PostMessageAt(m.Now() + 100, MessageTarget::FormWindow, Message::Close);
        m.SendMessageAt(m.Now() + 200, MessageTarget::FormWindow, Message::SysCommand, Message::ScClose);
    }));
    disc1.AddProgram("bin\\OrvaneBrimvale\\Brimvale.exe", Sim::Program::EndsAfter(1000));
    machine.AnswerNextPrompt(OK, SwapIn('D', disc1));
    machine.AnswerNextPrompt(OK, SwapIn('D', MakeDisc2("apps\\setup.exe")));

    EXPECT_TRUE(TraceIs(RunDiscMode(Event::Tray | Event::MessageBox | Event::Process | Event::Wait | Event::Message),
                        Flat({
                            Load('D'),
                            Eject('D'),
                            SetFilePrompt('D', OK),
                            Load('D'),
                            Load('D'),
                            Load('D'),
                            RunsAndEnds("\"D:\\bin\\Plinder.exe\" -RECOVER", "D:\\bin\\Plinder.exe"),
                            "Message WM_CLOSE to form -> ignored",
                            "Message WM_SYSCOMMAND SC_CLOSE sent to form -> ignored",
                            RunsAndEnds("\"D:\\bin\\OrvaneBrimvale\\Brimvale.exe\" 00 -RECOVER",
                                        "D:\\bin\\OrvaneBrimvale\\Brimvale.exe"),
                            RunsAndEnds("\"D:\\bin\\OrvaneBrimvale\\Brimvale.exe\" 01 -RECOVER",
                                        "D:\\bin\\OrvaneBrimvale\\Brimvale.exe"),
                            Load('D'),
                            Eject('D'),
                            Prompt("Recovery", "Please insert disc 2.", OK),
                            Load('D'),
                            Load('D'),
                            RunsSetup('D', "apps\\setup.exe"),
                        })));
    EXPECT_TRUE(TraceIs(machine.Trace(Event::Form), {"CreateFormWindow [FormQuenmar]", "DestroyFormWindow"}));
}

// Disc 1 is missing at first, so its prompt makes the form's window. While the default chain runs,
// its setup program asks for that window to be shown, the row's way; the window stays hidden (a
// shown one would be a fault of the run), disc 2's prompt is still shown, owned by it, and disc 2
// installs.
struct ShowCase : TableRow {
    std::function<void(Sim::Machine&, Sim::Ms)> request;  // at the time given
    std::vector<std::string> expected;                    // what the window's procedure made of it
};

class ShowRequest : public DiscTest, public ::testing::WithParamInterface<ShowCase> {};

TEST_P(ShowRequest, DuringTheChainLeavesTheFormHiddenAndTheNextPromptShown)
{
    const ShowCase& c = GetParam();
    AddOpticalDrives("D");
    Sim::Medium disc1 = SetFileDisc("CDCount=2\r\nSetup2=apps\\setup.exe\r\nMessage2=Please insert disc 2.\r\n");
    disc1.AddProgram("bin\\Plinder.exe", Sim::Program::EndsAfter(1000).WhileRunning([&c](Sim::Machine& m) {
        c.request(m, m.Now() + 100);
    }));
    disc1.AddProgram("bin\\OrvaneBrimvale\\Brimvale.exe", Sim::Program::EndsAfter(1000));
    machine.AnswerNextPrompt(OK, SwapIn('D', disc1));
    machine.AnswerNextPrompt(OK, SwapIn('D', MakeDisc2("apps\\setup.exe")), [](Sim::Machine& m) {
        EXPECT_FALSE(m.FormWindowVisible());
    });

    EXPECT_TRUE(TraceIs(RunDiscMode(Event::MessageBox | Event::Process | Event::Message),
                        Flat({
                            SetFilePrompt('D', OK),
                            "CreateProcess [\"D:\\bin\\Plinder.exe\" -RECOVER] -> started D:\\bin\\Plinder.exe",
                            c.expected,
                            "CreateProcess [\"D:\\bin\\OrvaneBrimvale\\Brimvale.exe\" 00 -RECOVER] -> started "
                            "D:\\bin\\OrvaneBrimvale\\Brimvale.exe",
                            "CreateProcess [\"D:\\bin\\OrvaneBrimvale\\Brimvale.exe\" 01 -RECOVER] -> started "
                            "D:\\bin\\OrvaneBrimvale\\Brimvale.exe",
                            Prompt("Recovery", "Please insert disc 2.", OK),
                            "CreateProcess [\"D:\\apps\\setup.exe\"] -> started D:\\apps\\setup.exe",
                        })));
    EXPECT_FALSE(machine.FormWindowVisible());
}

// A request that would show the window, sent to it (the way another program's SendMessage,
// ShowWindow and SetWindowPos reach it) or posted.
std::function<void(Sim::Machine&, Sim::Ms)> SystemCommand(std::uintptr_t command, bool sent)
{
    return [=](Sim::Machine& m, Sim::Ms at) {
        if (sent) m.SendMessageAt(at, MessageTarget::FormWindow, Message::SysCommand, command);
        else m.PostMessageAt(at, MessageTarget::FormWindow, Message::SysCommand, command);
    };
}
std::function<void(Sim::Machine&, Sim::Ms)> Show(Sim::Machine::ShowCall call)
{
    return [=](Sim::Machine& m, Sim::Ms at) { m.ShowFormWindowAt(at, call); };
}

const char KeptHidden[] = "WM_WINDOWPOSCHANGING took SWP_SHOWWINDOW off, still hidden";

const ShowCase ShowCases[] = {
    {"ShowWindow", Show(Sim::Machine::ShowCall::ShowWindow),
     {std::string("Message ShowWindow SW_SHOW sent to form -> ") + KeptHidden}},
    {"SetWindowPosWithShowWindow", Show(Sim::Machine::ShowCall::SetWindowPos),
     {std::string("Message SetWindowPos SWP_SHOWWINDOW sent to form -> ") + KeptHidden}},
    {"SystemMenuRestoreSent", SystemCommand(Message::ScRestore, true),
     {"Message WM_SYSCOMMAND SC_RESTORE sent to form -> ignored"}},
    {"SystemMenuMaximizePosted", SystemCommand(Message::ScMaximize, false),
     {"Message WM_SYSCOMMAND SC_MAXIMIZE to form -> ignored"}},
    {"SystemMenuMinimizeThenRestore",
     [](Sim::Machine& m, Sim::Ms at) {
         SystemCommand(Message::ScMinimize, true)(m, at);
         SystemCommand(Message::ScRestore, true)(m, at + 100);
     },
     {"Message WM_SYSCOMMAND SC_MINIMIZE sent to form -> ignored",
      "Message WM_SYSCOMMAND SC_RESTORE sent to form -> ignored"}},
    // 5
    {"EveryWayInTurn",
     [](Sim::Machine& m, Sim::Ms at) {
         SystemCommand(Message::ScRestore, false)(m, at);
         Show(Sim::Machine::ShowCall::ShowWindow)(m, at + 100);
         SystemCommand(Message::ScMaximize, true)(m, at + 200);
         Show(Sim::Machine::ShowCall::SetWindowPos)(m, at + 300);
     },
     {"Message WM_SYSCOMMAND SC_RESTORE to form -> ignored",
      std::string("Message ShowWindow SW_SHOW sent to form -> ") + KeptHidden,
      "Message WM_SYSCOMMAND SC_MAXIMIZE sent to form -> ignored",
      std::string("Message SetWindowPos SWP_SHOWWINDOW sent to form -> ") + KeptHidden}},
};

INSTANTIATE_TABLE(FormWindow, ShowRequest, ShowCases);

// The shared table, which the probe runs on the real calls: after the row's request the window is
// hidden, its session-end handler ran as often as the row says, and a box owned by it shows.
class FormWindowConformance : public SimTest, public ::testing::WithParamInterface<Conformance::FormWindowCase> {};

void CountSessionEnds(void* calls) { ++*static_cast<int*>(calls); }

TEST_P(FormWindowConformance, GivesTheResultOfTheRealCalls)
{
    using Conformance::FormRequest;
    const Conformance::FormWindowCase& row = GetParam();
    int handlerCalls = 0;
    const Win::WindowHandle form = Win::CreateFormWindow("FormQuenmar", CountSessionEnds, &handlerCalls);
    const auto message = [&](unsigned code, std::uintptr_t wParam) {
        if (row.sent) machine.SendMessageAt(machine.Now(), MessageTarget::FormWindow, code, wParam);
        else machine.PostMessageAt(machine.Now(), MessageTarget::FormWindow, code, wParam);
    };
    switch (row.request) {
    case FormRequest::ShowWindow:
    case FormRequest::ShowWindowMaximized:
    case FormRequest::ShowWindowMinimized:
        machine.ShowFormWindowAt(machine.Now(), Sim::Machine::ShowCall::ShowWindow);
        break;
    case FormRequest::SetWindowPosShow: machine.ShowFormWindowAt(machine.Now(), Sim::Machine::ShowCall::SetWindowPos); break;
    case FormRequest::SystemRestore: message(Message::SysCommand, Message::ScRestore); break;
    case FormRequest::SystemMaximize: message(Message::SysCommand, Message::ScMaximize); break;
    case FormRequest::SystemMinimize: message(Message::SysCommand, Message::ScMinimize); break;
    case FormRequest::QueryEndSession: message(Message::QueryEndSession, 0); break;
    case FormRequest::EndSessionTrue: message(Message::EndSession, 1); break;
    case FormRequest::EndSessionFalse: message(Message::EndSession, 0); break;
    }
    Win::Sleep(100);
    EXPECT_FALSE(machine.FormWindowVisible());
    EXPECT_EQ(handlerCalls, row.handlerCalls);

    machine.AnswerNextPrompt(Win::IDCANCEL);
    EXPECT_EQ(Win::MessageBoxA(form, "Please insert disc 2.", "Form window probe", 0x31), Win::IDCANCEL);
    EXPECT_EQ(machine.Trace(Event::MessageBox).back(),
              "MessageBox owner=form flags=0x31 caption=[Form window probe] text=[Please insert disc 2.] -> IDCANCEL");
    Win::DestroyFormWindow(form);
}

INSTANTIATE_TABLE(FormWindow, FormWindowConformance, Conformance::FormWindowCases);

}  // namespace
