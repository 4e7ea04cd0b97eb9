// The dry run of the disc recovery mode.
#include <iterator>
#include <map>

#include "DiscChecks.h"
#include "DryRun.h"
#include "Machine.h"
#include "Paths.h"
#include "Quenmar.h"
#include "TraceReading.h"
#include "WinConstants.h"

namespace Check {

namespace {

constexpr char Drive = 'D';

// One disc as the machine gets it: the files the program may look for on it, from the host.
Sim::Medium LoadDisc(const std::string& folder, const std::vector<std::string>& names)
{
    Sim::Medium medium;
    for (const std::string& name : names) {
        const HostEntry entry = ResolveBelow(folder, name);
        if (entry.kind == HostKind::Folder) {
            medium.AddFolder(name);
        } else if (entry.kind == HostKind::File) {
            if (Sim::SameName(name, Facts::DiscSetFile)) {
                const FileBytes bytes = ReadHostFile(entry.hostPath, MaxFileBytes);
                medium.AddFile(name, bytes.ok ? bytes.bytes : std::string());
            } else {
                medium.AddProgram(name, Sim::Program::EndsAfter(0));
            }
        }
    }
    return medium;
}

struct BoxSeen {
    std::size_t traceIndex = 0;  // how many trace lines came before it
    std::string caption;
    std::string text;
    bool prompt = false;
    int disc = 0;  // the disc it asks for; 0 when it names none of the set
    bool setFile = false;
    int answer = 0;
    int inserted = 0;
};

// The person at the machine: reads each box, puts in the disc a prompt asks for and answers OK,
// or Cancel when that disc is not to hand or is in the drive already.
class Person {
public:
    Person(const DiscSet& set, const std::vector<std::string>& discs) : set_(set), discs_(discs) {}

    int Answer(Sim::Machine& machine, const std::string& caption, const std::string& text, unsigned flags)
    {
        BoxSeen box;
        box.traceIndex = machine.Entries().size();
        box.caption = caption;
        box.text = text;
        box.prompt = flags == Facts::PromptFlags;
        if (!box.prompt) {
            box.answer = Win::IDOK;
            seen_.push_back(box);
            return box.answer;
        }
        box.disc = WhichDisc(caption, text, box.setFile);
        const bool toHand = box.disc >= 1 && box.disc <= static_cast<int>(discs_.size()) && box.disc != inDrive_;
        if (toHand) {
            machine.RemoveMedium(Drive);
            machine.InsertMedium(Drive, LoadDisc(discs_[box.disc - 1], set_.NamesOnDisc()));
            inDrive_ = box.disc;
            box.inserted = box.disc;
        }
        box.answer = toHand ? Win::IDOK : Win::IDCANCEL;
        seen_.push_back(box);
        return box.answer;
    }

    const std::vector<BoxSeen>& Seen() const { return seen_; }
    void StartWith(int disc) { inDrive_ = disc; }

private:
    int WhichDisc(const std::string& caption, const std::string& text, bool& setFile)
    {
        const std::string setFileTail =
            std::string(Facts::DiscSetFile) + Facts::NotFoundText + Facts::SupportCdPrompt.request;
        if (lastDisc_ == 0 && caption == Facts::SupportCdPrompt.caption && text.size() >= setFileTail.size() &&
            text.compare(text.size() - setFileTail.size(), setFileTail.size(), setFileTail) == 0) {
            setFile = true;
            return 1;
        }
        // A repeated prompt is the not-found text of the disc asked for last.
        if (lastDisc_ >= 1 && lastDisc_ <= set_.count) {
            const std::string tail = Facts::NotFoundText + set_.messages[lastDisc_ - 1];
            if (text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0) {
                return lastDisc_;
            }
        }
        // A first prompt is the disc's own message; each disc shows it once, in order.
        for (int k = lastDisc_ + 1; k <= set_.count; ++k) {
            const std::string expectedCaption =
                set_.setups[k - 1].empty() ? Facts::ChainDiscPrompt.caption : Facts::OwnSetupDiscPrompt.caption;
            if (text == set_.messages[k - 1] && caption == expectedCaption) {
                lastDisc_ = k;
                return k;
            }
        }
        return 0;
    }

    const DiscSet& set_;
    const std::vector<std::string>& discs_;
    std::vector<BoxSeen> seen_;
    int inDrive_ = 0;
    int lastDisc_ = 0;
};

}  // namespace

DiscPlan DryRunDiscs(const CheckedFile* discSetFile, const std::vector<std::string>& discs, const Surroundings& around)
{
    DiscPlan plan;
    const DiscSet set = ReadDiscSet(discSetFile);

    Sim::Machine machine;
    machine.AddDrive(Drive, Win::DRIVE_CDROM);
    if (!discs.empty()) machine.InsertMedium(Drive, LoadDisc(discs[0], set.NamesOnDisc()));
    Person person(set, discs);
    person.StartWith(discs.empty() ? 0 : 1);
    LoadSurroundings(machine, around);
    machine.AnswerPromptsWith([&person](Sim::Machine& m, const std::string& caption, const std::string& text,
                                        unsigned flags) { return person.Answer(m, caption, text, flags); });
    {
        Sim::ActiveMachine bind(machine);
        try {
            RunQuenmar();
        } catch (const Sim::Runaway& runaway) {
            plan.problem = runaway.what();
        }
    }

    // Merge the programs started (from the trace) with the boxes (from the person), in order, and
    // follow which disc of the set the program is at: a disc ends with a Cancel at its prompt, an
    // error box, or the last program of its installation.
    const std::vector<Sim::TraceEntry>& entries = machine.Entries();
    const std::vector<BoxSeen>& boxes = person.Seen();
    std::size_t nextBox = 0;
    int disc = 1;
    int commandsOfDisc = 0;
    const auto nextDisc = [&]() {
        ++disc;
        commandsOfDisc = 0;
    };
    const auto takeBox = [&](const BoxSeen& box) {
        DiscStep step;
        step.kind = box.prompt ? DiscStep::Kind::Prompt : DiscStep::Kind::Error;
        if (box.prompt && box.disc >= 1 && !box.setFile && box.disc != disc) {
            disc = box.disc;
            commandsOfDisc = 0;
        }
        step.disc = box.setFile ? 1 : disc;
        step.caption = box.caption;
        step.text = box.text;
        step.answer = box.prompt ? (box.answer == Win::IDOK ? "OK" : "Cancel") : "OK";
        step.inserted = box.inserted;
        plan.steps.push_back(step);
        if (!box.setFile && (!box.prompt || box.answer != Win::IDOK)) nextDisc();
    };
    for (std::size_t i = 0; i <= entries.size(); ++i) {
        while (nextBox < boxes.size() && boxes[nextBox].traceIndex <= i) takeBox(boxes[nextBox++]);
        if (i == entries.size()) break;
        const std::optional<ProcessLine> process = ReadProcessLine(entries[i]);
        if (!process) continue;
        DiscStep step;
        step.kind = DiscStep::Kind::Command;
        step.disc = disc;
        step.command = process->command;
        step.found = process->started;
        // Every command line of this mode starts with its program's quoted path.
        const std::size_t close = process->command.find('"', 1);
        step.program = process->started ? process->image
                       : process->command.rfind('"', 0) == 0 && close != std::string::npos
                           ? process->command.substr(1, close - 1)
                           : process->command;
        plan.steps.push_back(step);
        ++commandsOfDisc;
        const bool custom = disc >= 1 && disc <= set.count && !set.setups[disc - 1].empty();
        const int commands = custom ? 1 : static_cast<int>(std::size(Facts::DefaultChain));
        if (process->started && commandsOfDisc == commands) nextDisc();
    }
    plan.scripts = ReadScriptRuns(machine, around);
    plan.registry = RegistryAfter(machine);
    return plan;
}

}  // namespace Check
