// The dry run of the disc recovery mode, and the plan read off the fields of the machine's trace.
#include <algorithm>
#include <map>
#include <memory>

#include "DiscChecks.h"
#include "DryRun.h"
#include "RegistryListing.h"
#include "HostSource.h"
#include "Machine.h"
#include "Paths.h"
#include "ProgramFacts.h"
#include "Quenmar.h"
#include "WinConstants.h"

namespace Check {

namespace {

constexpr char FirstDrive = 'D';

// Disc `number` of the set as the machine gets it: its host folder behind a medium that knows
// which disc it is. The core's own lookups decide what is read of it; every file there runs as a
// program that ends at once. Disc 1's disc-set file is the one checked (`setFile`), whose bytes
// and index the medium shares rather than reading the file again.
Sim::Medium DiscOf(const std::string& folder, int number, const CheckedFile* setFile)
{
    Sim::Medium medium;
    medium.IsDisc(number).From(std::make_shared<HostFolderSource>(folder), Sim::Program::EndsAfter(0));
    if (number == 1 && setFile != nullptr) medium.files.AddFile(Facts::DiscSetFile, setFile->content);
    return medium;
}

// Which disc of the set Quenmar is at, and the plan's steps, from the trace's entries in order.
// It follows the core's disc loop as the machine sees it, with no text read and nothing counted:
// Quenmar looks for a disc before it starts that disc's programs, so the first drive it opens
// after a program of the disc started belongs to the next disc's search; a Cancel at a prompt and
// an error box end the disc. The disc-set file's search comes first and counts as disc 1's (a
// Cancel there ends the whole recovery). The discs in the drives follow the media put in and
// taken out, and a started program's disc is the one in the drive of its image.
class DiscFollower {
public:
    void Take(const Sim::TraceEntry& entry)
    {
        if (const Sim::MediumChange* change = entry.As<Sim::MediumChange>()) {
            if (!change->inserted) {
                inDrive_.erase(change->drive);
                return;
            }
            inDrive_[change->drive] = change->disc;
            // A disc put in while a prompt showed is the one the person answered OK with.
            if (!steps_.empty() && steps_.back().kind == DiscStep::Kind::Prompt && steps_.back().answer == PromptAnswer::Ok &&
                steps_.back().inserted == 0) {
                steps_.back().inserted = change->disc;
            }
            return;
        }
        if (entry.As<Sim::DeviceOpen>() != nullptr) {
            if (startedInDisc_) NextDisc();
            return;
        }
        if (const Sim::ProcessStart* start = entry.As<Sim::ProcessStart>()) {
            startedInDisc_ = true;
            DiscStep step;
            step.kind = DiscStep::Kind::Command;
            step.disc = disc_;
            step.command = start->commandLine;
            step.found = start->started;
            if (start->started) {
                step.program = start->image;
                const auto in = inDrive_.find(start->image.size() >= 2 && start->image[1] == ':' ? start->image[0] : '\0');
                step.fromDisc = in != inDrive_.end() ? in->second : 0;
            } else {
                step.program = start->sought;
            }
            steps_.push_back(step);
            return;
        }
        const Sim::MessageBoxCall* box = entry.As<Sim::MessageBoxCall>();
        if (box == nullptr || box->outcome == Sim::BoxOutcome::Pending) return;
        const bool prompt = box->flags == Facts::PromptFlags;
        DiscStep step;
        step.kind = prompt ? DiscStep::Kind::Prompt : DiscStep::Kind::Error;
        step.disc = disc_;
        step.caption = box->caption;
        step.text = box->text;
        step.answer = box->answer == Win::IDOK ? PromptAnswer::Ok : PromptAnswer::Cancel;
        steps_.push_back(step);
        if (!prompt || box->answer != Win::IDOK) NextDisc();
    }

    // The disc Quenmar is at now, which a prompt shown now asks for.
    int Disc() const { return disc_; }
    bool InADrive(int disc) const
    {
        for (const auto& [drive, held] : inDrive_) {
            if (held == disc) return true;
        }
        return false;
    }
    const std::vector<DiscStep>& Steps() const { return steps_; }

private:
    void NextDisc()
    {
        ++disc_;
        startedInDisc_ = false;
    }

    int disc_ = 1;
    bool startedInDisc_ = false;
    std::map<char, int> inDrive_;
    std::vector<DiscStep> steps_;
};

}  // namespace

DiscPlan DryRunDiscs(const CheckedFile* discSetFile, const std::vector<std::string>& discs, const DiscDrives& drives,
                     const Surroundings& around)
{
    DiscPlan plan;
    // One medium per disc, whose copies share what the host said of it: a disc put in again is
    // not looked at afresh.
    std::vector<Sim::Medium> media;
    for (std::size_t d = 0; d < discs.size(); ++d) {
        media.push_back(DiscOf(discs[d], static_cast<int>(d) + 1, discSetFile));
    }
    const auto loaded = [&](int disc) { return media[static_cast<std::size_t>(disc) - 1]; };

    Sim::Machine machine;
    for (std::size_t d = 0; d < drives.discs.size(); ++d) {
        const char letter = static_cast<char>(FirstDrive + d);
        machine.AddDrive(letter, Win::DRIVE_CDROM);
        const int disc = drives.discs[d];
        if (disc >= 1 && disc <= static_cast<int>(discs.size())) machine.InsertMedium(letter, loaded(disc));
    }

    LoadSurroundings(machine, around);
    plan.jobMode = around.scriptsChecked && around.pathIniBesideExe;
    if (plan.jobMode) machine.AddFile(Sim::JoinPath(Sim::FolderOf(machine.ModulePath()), Facts::ModeFile));

    // The person at the machine reads the trace as far as it goes, follows Quenmar to the disc it
    // asks for, and puts that disc into the first drive, whose tray Quenmar opened.
    DiscFollower follower;
    std::size_t followed = 0;
    const auto follow = [&](const Sim::Machine& m, std::size_t upTo) {
        for (; followed < upTo; ++followed) follower.Take(m.Entries()[followed]);
    };
    machine.AnswerPromptsWith([&](Sim::Machine& m, const std::string&, const std::string&, unsigned flags) {
        // The box itself is the last entry, its answer still to come.
        follow(m, m.Entries().size() - 1);
        if (flags != Facts::PromptFlags) return Win::IDOK;
        const int asked = follower.Disc();
        if (asked > static_cast<int>(discs.size()) || follower.InADrive(asked)) return Win::IDCANCEL;
        m.RemoveMedium(FirstDrive);
        m.InsertMedium(FirstDrive, loaded(asked));
        return Win::IDOK;
    });
    if (around.beforeRun) around.beforeRun(machine);
    std::unique_ptr<RegistryListing> registry = RegistryBefore(machine, around);
    {
        Sim::ActiveMachine bind(machine);
        try {
            RunQuenmar();
        } catch (const Sim::Runaway& runaway) {
            plan.problem = runaway.what();
        }
    }
    // The person followed the trace up to the last box; the rest is taken in now that every box
    // has its outcome.
    follow(machine, machine.Entries().size());
    plan.steps = follower.Steps();
    if (discSetFile != nullptr) plan.discSetFile = discSetFile->name;
    // The discs the set counts, through the checks' index of the file (what the core read is its own).
    const DiscSet set = ReadDiscSet(discSetFile);
    for (std::size_t k = 1; k <= std::max(discs.size(), static_cast<std::size_t>(set.count)); ++k) {
        DiscSource source;
        if (k <= discs.size()) source.folder = discs[k - 1];
        for (const char* key : {Facts::SetupKey, Facts::MessageKey}) {
            const std::optional<Sim::Ini::Line> line =
                discSetFile != nullptr ? discSetFile->index.Key(Facts::DiscSetSection, Numbered(key, static_cast<int>(k))) : std::nullopt;
            if (line.has_value()) source.keyLines.push_back(line->number);
        }
        plan.sources.push_back(source);
    }
    plan.scripts = ReadScriptRuns(machine, around);
    plan.registry = RegistryAfter(std::move(registry), machine, around);
    if (plan.jobMode) {
        plan.steps.clear();
        plan.problem = Sim::JoinPath(Sim::FolderOf(machine.ModulePath()), Facts::ModeFile) +
                       " stands beside Quenmar.exe: Quenmar runs the job-list mode and asks for no disc";
    }
    return plan;
}

}  // namespace Check
