// Messages that other programs post or send to the program on the simulated machine, and how the
// program's waits deliver them: to the form window's procedure, the product's own rule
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

void State::ServeMessagesUntil(Ms until)
{
    bool quitTaken = false;
    while (!messages.empty() && messages.front().dueMs <= until) {
        // Of the messages waiting already, the sent ones come first, as PeekMessage hands them out.
        auto next = std::find_if(messages.begin(), messages.end(),
                                 [this](const QueuedMessage& m) { return m.dueMs <= now && m.sent; });
        if (next == messages.end()) next = messages.begin();
        const QueuedMessage queued = *next;
        messages.erase(next);
        AdvanceTo(queued.dueMs);
        const std::string what = "Message " + MessageName(queued.message, queued.wParam) +
                                 (queued.sent ? " sent" : "") + " to " + TargetName(queued.target) + " -> ";
        // GetMessage and PeekMessage hand out WM_QUIT whatever window it was posted to.
        if (queued.message == Message::Quit) {
            quitTaken = true;
            Record(Event::Message, what + "taken off the queue");
            continue;
        }
        if (queued.target == MessageTarget::Thread) {
            Record(Event::Message, what + "no window");
            continue;
        }
        WindowRecord* form = FormWindowAt(*this, queued.dueMs);
        if (form == nullptr) {
            Record(Event::Message, what + "no window of the program");
            continue;
        }
        Record(Event::Message, what + FormWindowProcedure(*this, *form, queued.message, queued.wParam));
    }
    if (quitTaken) {
        // Not dispatched: posted again, so that the message loop still finds the request.
        quitPosted = true;
        Record(Event::Message, "WM_QUIT posted again");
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
