// Messages that other programs post or send to the program on the simulated machine, and how the
// loops that serve the thread's queue (the program's waits, a message box's modal loop, the
// message loop) deliver them: to the form window's procedure, the product's own rule
// (FormWindowMessages.h), with DefWindowProc's part played here.
#include <algorithm>
#include <string>

#include "FormWindowMessages.h"
#include "SeamSupport.h"

namespace Sim {

namespace {

namespace Message = Win::FormMessage;

std::string SystemCommandName(std::uintptr_t wParam)
{
    switch (Win::SystemCommand(wParam)) {
    case Message::ScClose: return "SC_CLOSE";
    case Message::ScRestore: return "SC_RESTORE";
    case Message::ScMaximize: return "SC_MAXIMIZE";
    case Message::ScMinimize: return "SC_MINIMIZE";
    case Message::ScMove: return "SC_MOVE";
    default: return Hex(wParam);
    }
}

std::string MessageName(unsigned message, std::uintptr_t wParam)
{
    switch (message) {
    case Message::Close: return "WM_CLOSE";
    case Message::QueryEndSession: return "WM_QUERYENDSESSION";
    case Message::Quit: return "WM_QUIT";
    case Message::EndSession: return wParam != 0 ? "WM_ENDSESSION TRUE" : "WM_ENDSESSION FALSE";
    case Message::SettingChange: return "WM_SETTINGCHANGE";
    case Message::SysCommand: return "WM_SYSCOMMAND " + SystemCommandName(wParam);
    default: return Hex(message);
    }
}

std::string QueuedName(const QueuedMessage& queued)
{
    switch (queued.kind) {
    case QueuedKind::ShowWindow: return "ShowWindow SW_SHOW";
    case QueuedKind::SetWindowPos: return "SetWindowPos SWP_SHOWWINDOW";
    case QueuedKind::SessionEnd: return "the end of the session";
    case QueuedKind::Message: break;
    }
    return MessageName(queued.message, queued.wParam);
}

const char* TargetName(MessageTarget target)
{
    switch (target) {
    case MessageTarget::FormWindow: return "form";
    case MessageTarget::Thread: return "thread";
    case MessageTarget::Broadcast: return "all";
    }
    return "?";
}

// The form's window as it was when the message fell due, or null.
WindowRecord* FormWindowAt(State& state, Ms time)
{
    WindowRecord* window = state.formWindow != 0 ? state.FindWindow(state.formWindow) : nullptr;
    if (window == nullptr || window->destroyed || window->appearAtMs > time) return nullptr;
    return window;
}

// A change of the window's position that would show it (ShowWindow, SetWindowPos with
// SWP_SHOWWINDOW, DefWindowProc's answer to the system menu's Restore): the window's procedure
// gets WM_WINDOWPOSCHANGING first, and the window shows if SWP_SHOWWINDOW is still set after it.
std::string ShowThroughWindowPos(State& state, WindowRecord& window)
{
    std::uint32_t flags = Message::SwpShowWindow;
    if (Win::ReactToFormMessage(Message::WindowPosChanging, 0) == Win::FormReaction::KeepHidden) {
        flags = Win::KeptHidden(flags);
    }
    if ((flags & Message::SwpShowWindow) == 0) return "WM_WINDOWPOSCHANGING took SWP_SHOWWINDOW off, still hidden";
    if (!window.visible) state.Fault("the form's window was shown: an empty window that the person cannot close");
    window.visible = true;
    return "WM_WINDOWPOSCHANGING, shown";
}

// The form window's procedure for one message, and DefWindowProc where the rule passes it on.
// Returns what became of the message, for the trace; `delivered` records it, once, before a
// session-end handler runs, so that what the handler does follows it.
std::string FormWindowProcedure(State& state, WindowRecord& window, unsigned message, std::uintptr_t wParam)
{
    switch (Win::ReactToFormMessage(message, wParam)) {
    case Win::FormReaction::Ignore: return "ignored";
    case Win::FormReaction::SessionEnds: return "the form's session-end handler";
    case Win::FormReaction::KeepHidden:
    case Win::FormReaction::DefaultProcessing: break;
    }
    if (message == Message::Close) {
        // DefWindowProc destroys the window on WM_CLOSE.
        window.destroyed = true;
        return "DefWindowProc destroyed the window";
    }
    if (message == Message::SysCommand) {
        const std::uintptr_t command = Win::SystemCommand(wParam);
        // DefWindowProc answers the system menu's Close by sending WM_CLOSE to the same window.
        if (command == Message::ScClose) {
            return "DefWindowProc sent WM_CLOSE, " + FormWindowProcedure(state, window, Message::Close, 0);
        }
        // And Restore, Maximize and Minimize with ShowWindow, which shows a hidden window.
        if (command == Message::ScRestore || command == Message::ScMaximize || command == Message::ScMinimize) {
            return "DefWindowProc called ShowWindow, " + ShowThroughWindowPos(state, window);
        }
    }
    // DefWindowProc agrees to the session's end.
    if (message == Message::QueryEndSession) return "DefWindowProc, TRUE";
    return "DefWindowProc";
}

// Calls the form's session-end handler when the procedure's answer to the message says so; the
// message's trace line is recorded before.
void RunSessionEndHandler(State& state, unsigned message, std::uintptr_t wParam)
{
    if (Win::ReactToFormMessage(message, wParam) != Win::FormReaction::SessionEnds) return;
    if (state.onSessionEnd != nullptr) state.onSessionEnd(state.sessionEndContext);
}

// The system's end of the session while the program runs: WM_QUERYENDSESSION to the form's window,
// then WM_ENDSESSION, TRUE when it agreed; then the process is ended. A window that refuses keeps
// the session, and the run goes on. Returns only then.
void EndTheSession(State& state, WindowRecord* form)
{
    const auto line = [&state](std::string message, std::string outcome) {
        state.Record(MessageDelivery{std::move(message), true, "form", std::move(outcome)});
    };
    state.Record(MessageDelivery{"The session ends", false, "",
                                                 form != nullptr ? "the system asks the form's window"
                                                                 : "no window of the program"});
    if (form != nullptr) {
        const bool agrees = Win::ReactToFormMessage(Message::QueryEndSession, 0) != Win::FormReaction::Ignore;
        line("WM_QUERYENDSESSION", agrees ? FormWindowProcedure(state, *form, Message::QueryEndSession, 0)
                                          : "ignored, FALSE");
        const std::uintptr_t ends = agrees ? 1 : 0;
        line(MessageName(Message::EndSession, ends), FormWindowProcedure(state, *form, Message::EndSession, ends));
        RunSessionEndHandler(state, Message::EndSession, ends);
        if (!agrees) {
            state.Record(MessageDelivery{"The session ends", false, "", "refused: the session goes on"});
            return;
        }
    }
    state.Record(MessageDelivery{"The session ends", false, "", "the process is ended"});
    state.processEnded = true;
    throw ProcessEnded("the session ended");
}

}  // namespace

namespace {

// What a loop that takes a WM_QUIT does with it, for the trace.
const char* QuitOutcome(QueueServer server)
{
    switch (server) {
    case QueueServer::Wait: return "taken off the queue and dropped";
    case QueueServer::MessageBox: return "ended the box, posted again";
    case QueueServer::MessageLoop: return "ended the message loop";
    }
    return "?";
}

}  // namespace

bool State::ServeMessagesUntil(Ms until, QueueServer server)
{
    for (;;) {
        // PostQuitMessage's request is handed out only when no posted message waits any more
        // (Wine's msg.c test_quit_message, which runs on Windows): it comes after them.
        const bool postedWaiting = !messages.empty() && messages.front().dueMs <= now;
        if (quitPosted && !postedWaiting) {
            // The message loop ends on it (the program's own request, not traced again); a wait
            // drops it; a box's modal loop ends on it and posts it again.
            if (server == QueueServer::MessageLoop) {
                quitPosted = false;
                return true;
            }
            Record(MessageDelivery{"PostQuitMessage's WM_QUIT", false, "", QuitOutcome(server)});
            if (server == QueueServer::MessageBox) return true;
            quitPosted = false;
            continue;
        }
        if (messages.empty() || messages.front().dueMs > until) return false;
        // Of the messages waiting already, the sent ones come first, as PeekMessage hands them out.
        auto next = std::find_if(messages.begin(), messages.end(),
                                 [this](const QueuedMessage& m) { return m.dueMs <= now && m.sent; });
        if (next == messages.end()) next = messages.begin();
        const QueuedMessage queued = *next;
        messages.erase(next);
        AdvanceTo(queued.dueMs);
        const auto delivered = [&](std::string outcome) {
            Record(MessageDelivery{QueuedName(queued), queued.sent,
                                                   TargetName(queued.target), std::move(outcome)});
        };
        WindowRecord* form = FormWindowAt(*this, queued.dueMs);
        if (queued.kind == QueuedKind::SessionEnd) {
            EndTheSession(*this, form);
            continue;
        }
        if (queued.target != MessageTarget::Thread && form == nullptr) {
            delivered("no window of the program");
            continue;
        }
        if (queued.kind != QueuedKind::Message) {
            delivered(ShowThroughWindowPos(*this, *form));
            continue;
        }
        // GetMessage and PeekMessage hand out WM_QUIT whatever window it was posted to, and no
        // window procedure sees it. A posted WM_QUIT (PostThreadMessage, PostMessage) keeps its
        // place among the posted messages, unlike PostQuitMessage's request.
        if (queued.message == Message::Quit) {
            delivered(QuitOutcome(server));
            if (server == QueueServer::Wait) continue;
            // A modal loop that ends on a WM_QUIT posts it again for the loop outside it.
            if (server == QueueServer::MessageBox) quitPosted = true;
            return true;
        }
        if (queued.target == MessageTarget::Thread) {
            delivered("no window");
            continue;
        }
        delivered(FormWindowProcedure(*this, *form, queued.message, queued.wParam));
        RunSessionEndHandler(*this, queued.message, queued.wParam);
    }
}

namespace {

void Queue(State& state, QueuedMessage message)
{
    // After every message that falls due at the same time or before: the queue keeps order.
    const auto at = std::upper_bound(state.messages.begin(), state.messages.end(), message.dueMs,
                                     [](Ms due, const QueuedMessage& queued) { return due < queued.dueMs; });
    state.messages.insert(at, message);
}

}  // namespace

void Machine::PostMessageAt(Ms atMs, MessageTarget target, unsigned message, std::uintptr_t wParam)
{
    Queue(*state_, {atMs, target, message, wParam, false});
}

void Machine::SendMessageAt(Ms atMs, MessageTarget target, unsigned message, std::uintptr_t wParam)
{
    Queue(*state_, {atMs, target, message, wParam, true});
}

void Machine::ShowFormWindowAt(Ms atMs, ShowCall call)
{
    const QueuedKind kind = call == ShowCall::ShowWindow ? QueuedKind::ShowWindow : QueuedKind::SetWindowPos;
    Queue(*state_, {atMs, MessageTarget::FormWindow, 0, 0, true, kind});
}

bool Machine::FormWindowVisible() const
{
    const WindowRecord* window = state_->LiveWindow(state_->formWindow);
    return window != nullptr && window->visible;
}

void Machine::EndSessionAt(Ms atMs)
{
    Queue(*state_, {atMs, MessageTarget::Broadcast, 0, 0, true, QueuedKind::SessionEnd});
}

std::size_t Machine::PendingMessages() const { return state_->messages.size(); }

std::size_t Machine::CallCount(const std::string& function) const
{
    std::size_t count = 0;
    for (const auto& [name, calls] : state_->calls) {
        if (function == name) count += calls;
    }
    return count;
}

}  // namespace Sim

namespace Win {

bool RemoveQuitMessage()
{
    Sim::State& state = Sim::Bound("RemoveQuitMessage");
    // PeekMessage with WM_QUIT as both bounds of the filter and PM_REMOVE: the first WM_QUIT
    // posted by now to the thread or one of its windows, else PostQuitMessage's request.
    for (auto it = state.messages.begin(); it != state.messages.end() && it->dueMs <= state.now; ++it) {
        if (it->message != Sim::Message::Quit) continue;
        state.Record(Sim::MessageDelivery{"WM_QUIT", false, Sim::TargetName(it->target), "removed"});
        state.messages.erase(it);
        return true;
    }
    if (!state.quitPosted) return false;
    state.quitPosted = false;
    state.Record(Sim::MessageDelivery{"PostQuitMessage's WM_QUIT", false, "", "removed"});
    return true;
}

}  // namespace Win
