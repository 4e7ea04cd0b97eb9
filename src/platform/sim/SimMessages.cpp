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

std::string MessageName(unsigned message, std::uintptr_t wParam)
{
    switch (message) {
    case Message::Close: return "WM_CLOSE";
    case Message::Quit: return "WM_QUIT";
    case Message::SettingChange: return "WM_SETTINGCHANGE";
    case Message::SysCommand:
        return (wParam & 0xFFF0u) == Message::ScClose ? "WM_SYSCOMMAND SC_CLOSE" : "WM_SYSCOMMAND " + Hex(wParam);
    default: return Hex(message);
    }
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

// The form window's procedure for one message, and DefWindowProc where the rule passes it on.
// Returns what became of the message, for the trace.
std::string FormWindowProcedure(State& state, WindowRecord& window, unsigned message, std::uintptr_t wParam)
{
    if (Win::ReactToFormMessage(message, wParam) == Win::FormReaction::Ignore) return "ignored";
    if (message == Message::Close) {
        // DefWindowProc destroys the window on WM_CLOSE.
        window.destroyed = true;
        return "DefWindowProc destroyed the window";
    }
    if (message == Message::SysCommand && (wParam & 0xFFF0u) == Message::ScClose) {
        // DefWindowProc answers the system menu's Close by sending WM_CLOSE to the same window.
        return "DefWindowProc sent WM_CLOSE, " + FormWindowProcedure(state, window, Message::Close, 0);
    }
    return "DefWindowProc";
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
            Record(MessageDelivery{MessageName(queued.message, queued.wParam), queued.sent,
                                                   TargetName(queued.target), std::move(outcome)});
        };
        WindowRecord* form = FormWindowAt(*this, queued.dueMs);
        if (queued.target != MessageTarget::Thread && form == nullptr) {
            delivered("no window of the program");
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

std::size_t Machine::PendingMessages() const { return state_->messages.size(); }

std::size_t Machine::CallCount(const std::string& function) const
{
    const auto it = state_->calls.find(function);
    return it != state_->calls.end() ? it->second : 0;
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
