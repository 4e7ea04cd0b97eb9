// The seam's windows, message boxes, the form's window and the message loop on the simulated
// machine.
#include <string>
#include <vector>

#include "Platform.h"
#include "SeamSupport.h"
#include "WinConstants.h"

namespace Sim {

namespace {

// No run shows this many boxes unless it keeps asking a question it never gets past.
constexpr std::size_t MaxMessageBoxes = 1000;

}  // namespace

}  // namespace Sim

namespace Win {

using Sim::Bound;
using Sim::Event;
using Sim::State;

// ---- Windows ----------------------------------------------------------------------------------

void EnumWindows(WindowVisitor visit, void* context)
{
    State& state = Bound("EnumWindows");
    state.Record(Sim::EnumCall{});
    // Windows walks the list it took when the walk began: windows made meanwhile are not
    // visited, and one that went meanwhile is still handed over (and then reads as gone).
    const std::vector<WindowHandle> snapshot = state.machine.WindowsTopDown();
    for (WindowHandle window : snapshot) {
        if (state.onWindowVisit) state.onWindowVisit(state.machine, window);
        if (!visit(window, context)) return;
    }
}

int GetClassNameA(WindowHandle window, char* buffer, int size)
{
    State& state = Bound("GetClassNameA");
    const Sim::WindowRecord* record = state.LiveWindow(window);
    return Sim::CopyBounded(record != nullptr ? record->className : std::string(), buffer, size);
}

int GetWindowTextA(WindowHandle window, char* buffer, int size)
{
    State& state = Bound("GetWindowTextA");
    const Sim::WindowRecord* record = state.LiveWindow(window);
    return Sim::CopyBounded(record != nullptr ? record->title : std::string(), buffer, size);
}

ProcessId GetWindowThreadProcessId(WindowHandle window)
{
    State& state = Bound("GetWindowThreadProcessId");
    const Sim::WindowRecord* record = state.LiveWindow(window);
    return record != nullptr ? record->owner : 0;
}

int MessageBoxA(WindowHandle owner, const char* text, const char* caption, unsigned flags, bool& answered)
{
    answered = false;
    State& state = Bound("MessageBoxA");
    if (++state.boxesShown > Sim::MaxMessageBoxes) {
        state.Hang(std::to_string(Sim::MaxMessageBoxes) + " message boxes");
    }
    if (text == nullptr) state.Fault("MessageBoxA without a text");
    // Windows shows "Error" for a missing caption; the program means an empty one.
    if (caption == nullptr) state.Fault("MessageBoxA with a missing caption");

    Sim::MessageBoxCall box;
    box.owner = owner == 0 ? "none" : Sim::Hex(owner);
    if (owner != 0 && owner == state.formWindow) box.owner = "form";
    box.flags = flags;
    box.caption = caption != nullptr ? caption : "";
    box.text = text != nullptr ? text : "";
    if (owner != 0 && state.LiveWindow(owner) == nullptr) {
        // Windows shows nothing and returns 0, which the program counts as Cancel.
        state.Fault("MessageBoxA owned by " + box.owner + ", which is no window");
        box.outcome = Sim::BoxOutcome::NotShown;
        box.answer = 0;
        state.Record(box);
        return 0;
    }

    // The entry is written now and its outcome once the box has ended, so that the messages its
    // modal loop delivers meanwhile follow it.
    state.Record(box);
    const std::size_t line = state.trace.size() - 1;
    const auto ended = [&state, line](Sim::BoxOutcome outcome, int returned, int personAnswer) {
        auto& recorded = std::get<Sim::MessageBoxCall>(state.trace[line].fields);
        recorded.outcome = outcome;
        recorded.answer = returned;
        recorded.personAnswer = personAnswer;
    };
    // The session may end while the box is up: the box goes with the process, unanswered.
    const auto serve = [&state, &ended] {
        try {
            return state.ServeMessagesUntil(state.now, Sim::QueueServer::MessageBox);
        } catch (const Sim::ProcessEnded&) {
            ended(Sim::BoxOutcome::ProcessEnded, 0, 0);
            throw;
        }
    };

    // A box's modal loop serves the thread's queue: it takes what waits already before it first
    // shows the box (when the queue is empty), and whatever comes while it shows. A WM_QUIT ends
    // the loop there, the box goes before anyone answered, and the loop posts the quit again
    // (Microsoft: "a WM_QUIT message always breaks the modal loop", and a modal loop re-posts it).
    // What MessageBoxA returns then is not documented; Wine returns IDOK, the box's initial
    // result, and so does this machine: a caller that reads it as the answer takes it for OK.
    if (serve()) {
        ended(Sim::BoxOutcome::QuitBeforeShown, IDOK, 0);
        return IDOK;
    }

    const bool onlyOk = (flags & 0xFu) == MB_OK;
    Sim::Answer answer;
    if (!state.answers.empty()) {
        answer = std::move(state.answers.front());
        state.answers.pop_front();
        if (onlyOk && answer.answer != IDOK) {
            // A box with only OK gives IDOK however it is closed.
            state.Fault("a scripted answer " + std::to_string(answer.answer) + " for a box with only OK");
            answer.answer = IDOK;
        }
    } else if (state.person) {
        answer.answer = state.person(state.machine, caption != nullptr ? caption : "", text != nullptr ? text : "", flags);
        if (onlyOk) answer.answer = IDOK;
    } else if (onlyOk) {
        answer.answer = IDOK;
    } else {
        state.Fault(std::string("no scripted answer for the box [") + (text != nullptr ? Sim::Escaped(text) : "") + "]");
        answer.answer = IDCANCEL;
    }

    ended(Sim::BoxOutcome::Answered, answer.answer, answer.answer);
    if (answer.whileShown) answer.whileShown(state.machine);
    // What fell due while the person looked at the box: a WM_QUIT among it ended the box at its
    // time, before the answer, which is lost.
    if (serve()) {
        ended(Sim::BoxOutcome::QuitBeforeAnswer, IDOK, answer.answer);
        return IDOK;
    }
    // The answer has ended the box's loop: what comes now waits for whatever serves the queue next.
    if (answer.afterAnswer) answer.afterAnswer(state.machine);
    answered = true;
    return answer.answer;
}

WindowHandle CreateFormWindow(const char* caption, SessionEndHandler onSessionEnd, void* context)
{
    State& state = Bound("CreateFormWindow");
    const std::string title = caption != nullptr ? caption : "";
    if (state.formWindowFails) {
        state.Record(Sim::FormWindowCall{Sim::FormAction::CreateFailed, title});
        return 0;
    }
    if (state.LiveWindow(state.formWindow) != nullptr) state.Fault("a second form window is created");
    state.formWindow = state.AddWindow(Sim::FormWindowClass, title, state.selfPid, state.now, std::nullopt);
    state.onSessionEnd = onSessionEnd;
    state.sessionEndContext = context;
    state.formWindowCreated = true;
    state.Record(Sim::FormWindowCall{Sim::FormAction::Created, title});
    return state.formWindow;
}

void DestroyFormWindow(WindowHandle window)
{
    State& state = Bound("DestroyFormWindow");
    Sim::WindowRecord* record = state.FindWindow(window);
    if (record == nullptr || record->destroyed || window != state.formWindow) {
        state.Fault("DestroyFormWindow on " + Sim::Hex(window) + ", which is not the form's window");
        return;
    }
    record->destroyed = true;
    state.formWindow = 0;
    state.Record(Sim::FormWindowCall{Sim::FormAction::Destroyed, std::string()});
}

bool IsWindow(WindowHandle window)
{
    State& state = Bound("IsWindow");
    return window != 0 && state.LiveWindow(window) != nullptr;
}

void PostQuitMessage()
{
    State& state = Bound("PostQuitMessage");
    state.quitPosted = true;
    state.Record(Sim::LoopCall{Sim::LoopAction::PostQuit});
}

void RunMessageLoop()
{
    State& state = Bound("RunMessageLoop");
    state.Record(Sim::LoopCall{Sim::LoopAction::Run});
    // GetMessage hands out the messages waiting already before it finds the quit request.
    if (!state.ServeMessagesUntil(state.now, Sim::QueueServer::MessageLoop)) {
        // On Windows the loop would wait for messages for ever; here it returns so the test ends.
        state.Fault("the message loop was entered with no quit request: it would never return");
    }
}

}  // namespace Win
