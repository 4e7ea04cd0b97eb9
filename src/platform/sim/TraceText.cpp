// The lines of the trace, rendered from its entries' fields: what the tests compare.
#include <cstddef>
#include <string>
#include <variant>

#include "Machine.h"
#include "SeamSupport.h"
#include "WinConstants.h"

namespace Sim {

namespace {

// Each kind of entry has one type of fields, so that the type names the kind (State::Record).
template <class... Fields>
constexpr bool OneTypePerKind(const std::variant<Fields...>*)
{
    // The kinds stand in the order of the variant's alternatives. Starting j after i compares each
    // pair once: 105 comparisons for the 15 types.
    constexpr Event kinds[] = {Fields::Kind...};
    for (std::size_t i = 0; i < sizeof...(Fields); ++i) {
        for (std::size_t j = i + 1; j < sizeof...(Fields); ++j) {
            if (kinds[i] == kinds[j]) return false;
        }
    }
    return true;
}
// The null pointer only carries the variant's type for deduction and is never read through, so the
// check needs no TraceEntry and runs at compile time.
static_assert(OneTypePerKind(static_cast<const decltype(TraceEntry::fields)*>(nullptr)),
              "two types of fields in Trace.h are for the same kind");

std::string AnswerName(int answer)
{
    // Other buttons appear as their number, so IDYES gives "6".
    return answer == Win::IDOK ? "IDOK" : answer == Win::IDCANCEL ? "IDCANCEL" : std::to_string(answer);
}

const char* OutcomeName(WaitOutcome outcome)
{
    switch (outcome) {
    case WaitOutcome::Signalled: return "WAIT_OBJECT_0";
    case WaitOutcome::TimedOut: return "WAIT_TIMEOUT";
    case WaitOutcome::Failed: return "WAIT_FAILED";
    case WaitOutcome::NeverReturns: return "never returns";
    }
    return "?";
}


std::string Line(const ProcessStart& start)
{
    // The brackets make blanks at the ends of the command line visible. `sought` is not rendered,
    // so a comparison of lines does not notice a change in it.
    return "CreateProcess [" + start.commandLine + "] -> " +
           (start.started ? "started " + start.image : "error " + std::to_string(start.error));
}

std::string Line(const WaitCall& wait)
{
    // An absent limit is INFINITE; a limit of 0 is a real one and prints as 0.
    return "Wait " + wait.process + " " + (wait.limitMs ? std::to_string(*wait.limitMs) : std::string("INFINITE")) +
           " -> " + OutcomeName(wait.outcome);
}

std::string Line(const SleepCall& sleep) { return "Sleep " + std::to_string(sleep.ms); }

std::string Line(const MessageBoxCall& box)
{
    // Only the text goes through Escaped; the caption is written as it is.
    std::string line = "MessageBox owner=" + box.owner + " flags=" + Hex(box.flags) + " caption=[" + box.caption +
                       "] text=[" + Escaped(box.text) + "] -> ";
    switch (box.outcome) {
    // A box still showing leaves the line open after the arrow.
    case BoxOutcome::Pending: break;
    case BoxOutcome::Answered: line += AnswerName(box.answer); break;
    case BoxOutcome::NotShown: line += "0, not shown"; break;
    case BoxOutcome::QuitBeforeShown: line += "IDOK, ended by WM_QUIT before it was shown"; break;
    // The IDOK here is fixed text, not taken from `answer`; what the person chose comes from
    // personAnswer.
    case BoxOutcome::QuitBeforeAnswer: line += "IDOK, ended by WM_QUIT before the answer " + AnswerName(box.personAnswer); break;
    case BoxOutcome::ProcessEnded: line += "never returns: the process was ended"; break;
    }
    return line;
}

std::string Line(const MediumChange& change)
{
    // Disc 0 means not told and is left out: "Medium D: in disc 2", but "Medium D: in". Starting
    // from a std::string matters, since adding a char to a literal would move the pointer instead.
    return std::string("Medium ") + change.drive + ": " + (change.inserted ? "in" : "out") +
           (change.disc != 0 ? " disc " + std::to_string(change.disc) : std::string());
}

std::string Line(const WinExecCall& exec) { return "WinExec " + exec.commandLine; }

std::string Line(const MessageDelivery& delivery)
{
    // Without a target this is the program's own quit request, so "Message", "sent" and "to" are
    // all dropped.
    if (delivery.target.empty()) return delivery.message + " -> " + delivery.outcome;
    return "Message " + delivery.message + (delivery.sent ? " sent" : "") + " to " + delivery.target + " -> " +
           delivery.outcome;
}

// There are no fields to show, but std::visit in Text needs an overload for every alternative.
std::string Line(const EnumCall&) { return "EnumWindows"; }

std::string Line(const OpenProcessCall& open) { return "OpenProcess " + open.process + (open.opened ? " -> ok" : " -> failed"); }

std::string Line(const CloseHandleCall& close)
{
    switch (close.handle) {
    case HandleKind::Process: return "CloseHandle " + close.process;
    case HandleKind::Device: return std::string("CloseHandle device ") + close.drive + ":";
    case HandleKind::Key: return "CloseHandle key " + close.key;
    }
    // Reached only by a value outside the enum, as each kind returns above.
    return "CloseHandle";
}

std::string Line(const DeviceOpen& open) { return "OpenDevice " + open.path + (open.opened ? " -> ok" : " -> failed"); }

std::string Line(const TrayMove& tray)
{
    return std::string("Tray ") + tray.drive + ": " + (tray.eject ? "eject" : "load") +
           (tray.accepted ? " -> ok" : " -> refused");
}

std::string Line(const FormWindowCall& form)
{
    switch (form.action) {
    case FormAction::Created: return "CreateFormWindow [" + form.caption + "]";
    // A refused window differs from a created one only by this ending, as success adds nothing.
    case FormAction::CreateFailed: return "CreateFormWindow [" + form.caption + "] -> failed";
    case FormAction::Destroyed: return "DestroyFormWindow";
    }
    return "CreateFormWindow";
}

std::string Line(const LoopCall& loop) { return loop.action == LoopAction::PostQuit ? "PostQuitMessage" : "RunMessageLoop"; }

std::string Line(const FaultNote& fault) { return "FAULT " + fault.what; }

}  // namespace

std::string TraceEntry::Text() const
{
    // The type held in `fields` picks the Line overload; `kind` is not consulted. A type added to
    // the variant without its own Line stops the build here.
    return std::visit([](const auto& entryFields) { return Line(entryFields); }, fields);
}

}  // namespace Sim
