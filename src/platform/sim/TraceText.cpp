// The lines of the trace, rendered from its entries' fields: what the tests compare.
#include <string>
#include <type_traits>

#include "Machine.h"
#include "SeamSupport.h"
#include "WinConstants.h"

namespace Sim {

namespace {

std::string AnswerName(int answer)
{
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

std::string Line(const std::string& text) { return text; }

std::string Line(const ProcessStart& start)
{
    return "CreateProcess [" + start.commandLine + "] -> " +
           (start.started ? "started " + start.image : "error " + std::to_string(start.error));
}

std::string Line(const WaitCall& wait)
{
    return "Wait " + wait.process + " " + (wait.limitMs ? std::to_string(*wait.limitMs) : std::string("INFINITE")) +
           " -> " + OutcomeName(wait.outcome);
}

std::string Line(const SleepCall& sleep) { return "Sleep " + std::to_string(sleep.ms); }

std::string Line(const MessageBoxCall& box)
{
    std::string line = "MessageBox owner=" + box.owner + " flags=" + Hex(box.flags) + " caption=[" + box.caption +
                       "] text=[" + Escaped(box.text) + "] -> ";
    switch (box.outcome) {
    case BoxOutcome::Pending: break;
    case BoxOutcome::Answered: line += AnswerName(box.answer); break;
    case BoxOutcome::NotShown: line += "0, not shown"; break;
    case BoxOutcome::QuitBeforeShown: line += "IDOK, ended by WM_QUIT before it was shown"; break;
    case BoxOutcome::QuitBeforeAnswer: line += "IDOK, ended by WM_QUIT before the answer " + AnswerName(box.personAnswer); break;
    case BoxOutcome::ProcessEnded: line += "never returns: the process was ended"; break;
    }
    return line;
}

std::string Line(const MediumChange& change)
{
    return std::string("Medium ") + change.drive + ": " + (change.inserted ? "in" : "out") +
           (change.disc != 0 ? " disc " + std::to_string(change.disc) : std::string());
}

std::string Line(const WinExecCall& exec) { return "WinExec " + exec.commandLine; }

std::string Line(const MessageDelivery& delivery)
{
    if (delivery.target.empty()) return delivery.message + " -> " + delivery.outcome;
    return "Message " + delivery.message + (delivery.sent ? " sent" : "") + " to " + delivery.target + " -> " +
           delivery.outcome;
}

}  // namespace

std::string TraceEntry::Text() const
{
    return std::visit([](const auto& entryFields) { return Line(entryFields); }, fields);
}

}  // namespace Sim
