// The dry run of the job-list mode.
#include <memory>

#include "DryRun.h"
#include "RegistryListing.h"
#include "HostSource.h"
#include "Machine.h"
#include "Paths.h"
#include "ProgramLookup.h"
#include "Quenmar.h"
#include "ProgramFacts.h"
#include "TagChecks.h"
#include "WinConstants.h"

namespace Check {

namespace {

using Facts::JobListFile;

// The Locale value for a locale given as its key: the key after as many zeros.
std::string RegistryLocale(const std::string& locale)
{
    return locale.size() == Facts::LocaleKeyLength ? std::string(Facts::LocaleKeyLength, '0') + locale : locale;
}

}  // namespace

JobPlan DryRunJobs(const CheckedFile& jobList, const HostImage& image, const std::string& locale,
                   const Surroundings& around)
{
    JobPlan plan;
    plan.locale = locale;
    plan.jobList = jobList.name;
    const std::string registryValue = RegistryLocale(locale);
    const std::size_t keyLength = Facts::LocaleKeyLength;
    const std::string localeKey = registryValue.size() > keyLength ? registryValue.substr(keyLength, keyLength) : std::string();
    plan.section = SectionForLocale(jobList, localeKey).section;

    Sim::Machine machine;
    // The job list is also the Path.ini beside C:\sysprep\Quenmar.exe that selects this mode.
    machine.AddFile(JobListFile, jobList.content);
    machine.SetRegistryString(Facts::LocaleKeyPath, Facts::LocaleValueName, registryValue);
    // Everything else on C: is the image's, as the core's own lookups find it: every program there
    // ends at once and opens no installer window, the watch's worst case. What lies outside the
    // image given (another drive, or C: outside C:\sysprep for a sysprep folder) is not told, and
    // a job that can only start from there is taken to start.
    machine.MountSource('C', around.imageSource ? around.imageSource : std::make_shared<HostImageSource>(image),
                        Sim::Program::EndsAfter(0));
    machine.TakeOtherDrivesAsNotTold();
    machine.SetPathFolders(image.PathFolders());
    LoadSurroundings(machine, around);
    // Quenmar reads the Locale value right after it starts the first script: the plan is the run
    // in which it reads the value planned for, and the import lands after (QC307 names the other
    // section, where the import could land first).
    machine.SetRegistryEditorLate(true);
    plan.discMode = !around.pathIniBesideExe;
    if (around.beforeRun) around.beforeRun(machine);
    std::unique_ptr<RegistryListing> registry = RegistryBefore(machine, around);
    {
        Sim::ActiveMachine bind(machine);
        try {
            RunQuenmar();
            machine.LandRegistryImports();
        } catch (const Sim::Runaway& runaway) {
            plan.problem = runaway.what();
        }
    }

    // Each CreateProcess is one job, in order; the first wait after a start is the job's own, and
    // the sleeps until the next start are the installer watch's, one before each probe.
    JobStep* awaitingWait = nullptr;
    std::uint64_t watchMs = 0;
    const auto closeWatch = [&]() {
        if (!plan.steps.empty() && plan.steps.back().found.value_or(false)) {
            plan.steps.back().watchSeconds = static_cast<unsigned>(watchMs / 1000);
        }
        watchMs = 0;
    };
    for (const Sim::TraceEntry& entry : machine.Entries()) {
        if (const Sim::ProcessStart* process = entry.As<Sim::ProcessStart>()) {
            closeWatch();
            JobStep step;
            step.job = static_cast<int>(plan.steps.size()) + 1;
            step.command = process->commandLine;
            step.title = ReadValue(jobList, plan.section, Numbered(Facts::TitleKey, step.job), TitleBuffer);
            for (const char* key : {Facts::CommandKey, Facts::TitleKey, Facts::TimeKey}) {
                if (const std::optional<Sim::Ini::Line> line = jobList.index.Key(plan.section, Numbered(key, step.job))) {
                    step.keyLines.push_back(line->number);
                }
            }
            const ProgramOnHost program = LookUpProgram(step.command, image);
            const bool started = process->started && !process->assumed;
            step.program = started ? process->image : program.program;
            if (Sim::NamedFromCurrentFolder(step.command)) {
                step.currentFolder = JobListFolder();
                // The file the lookup took, in the folder taken as the current one.
                if (!program.tried.empty() && (!started || step.program == program.program)) {
                    step.program =
                        InCurrentFolder(program.found ? program.tried.back().first : program.tried.front().first);
                }
            }
            if (started) step.found = true;
            else if (program.checked) step.found = false;
            // A job outside what was given is taken to start: the plan's worst case counts it.
            if (!step.found.has_value()) step.watchSeconds = WatchSeconds;
            plan.steps.push_back(step);
            // The wait that follows is the job's own, with the limit the core gave it.
            awaitingWait = process->started && step.found != false ? &plan.steps.back() : nullptr;
            continue;
        }
        if (const Sim::SleepCall* sleep = entry.As<Sim::SleepCall>()) {
            if (!plan.steps.empty()) watchMs += sleep->ms;
            continue;
        }
        if (awaitingWait == nullptr) continue;
        if (const Sim::WaitCall* wait = entry.As<Sim::WaitCall>()) {
            if (wait->limitMs) awaitingWait->limitSeconds = static_cast<double>(*wait->limitMs) / 1000.0;
            awaitingWait = nullptr;
        }
    }
    closeWatch();
    plan.scripts = ReadScriptRuns(machine, around);
    plan.registry = RegistryAfter(std::move(registry), machine, around);
    if (plan.discMode) {
        plan.steps.clear();
        plan.problem = "no Path.ini beside " + machine.ModulePath() +
                       ": Quenmar runs the disc recovery mode and never reads the job list";
    }

    double total = 0;
    bool bounded = true;
    for (const JobStep& step : plan.steps) {
        if (step.watchSeconds == 0) continue;
        if (!step.limitSeconds) bounded = false;
        else total += *step.limitSeconds;
        total += step.watchSeconds;
    }
    if (bounded) plan.worstCaseSeconds = total;
    return plan;
}

}  // namespace Check
