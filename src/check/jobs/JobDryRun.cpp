// The dry run of the job-list mode.
#include <algorithm>
#include <set>

#include "DryRun.h"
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

// The job programs the run can ask for, found on the host and put on the machine as programs
// that end at once; only the files the lookups named are looked at.
void LoadPrograms(Sim::Machine& machine, const CheckedFile& jobList, const HostImage& image, const std::string& section)
{
    std::set<std::string> added;
    const int count = std::min(ReadNumber(jobList, section, Facts::CountKey, 0), MaxJobs);
    for (int i = 1; i <= count; ++i) {
        const std::string command = ReadValue(jobList, section, Numbered(Facts::CommandKey, i), CommandBuffer);
        for (const auto& [path, kind] : LookUpProgram(command, image).tried) {
            if (kind == Sim::FileKind::Missing || Sim::SameName(path, JobListFile)) continue;
            // A path the machine cannot hold (another drive) stays missing there too.
            if (!machine.CanHold(path) || !added.insert(Sim::Folded(path)).second) continue;
            if (kind == Sim::FileKind::Folder) machine.AddFolder(path);
            else machine.AddProgram(path, Sim::Program::EndsAfter(0));
        }
    }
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
    LoadPrograms(machine, jobList, image, plan.section);
    LoadSurroundings(machine, around);
    plan.discMode = !around.pathIniBesideExe;
    if (around.beforeRun) around.beforeRun(machine);
    {
        Sim::ActiveMachine bind(machine);
        try {
            RunQuenmar();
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
                if (const Sim::Ini::Line* line = jobList.index.Key(plan.section, Numbered(key, step.job))) {
                    step.keyLines.push_back(line->number);
                }
            }
            const ProgramOnHost program = LookUpProgram(step.command, image);
            step.program = process->started ? process->image : program.program;
            if (RelativeToCurrentFolder(step.command)) {
                step.currentFolder = JobListFolder();
                // The file the lookup took, in the folder taken as the current one.
                if (!program.tried.empty() && (!process->started || step.program == program.program)) {
                    step.program =
                        InCurrentFolder(program.found ? program.tried.back().first : program.tried.front().first);
                }
            }
            if (process->started) step.found = true;
            else if (program.checked) step.found = false;
            // A job outside what was given is taken to start: the plan's worst case counts it.
            if (!step.found.has_value()) step.watchSeconds = WatchSeconds;
            plan.steps.push_back(step);
            awaitingWait = process->started ? &plan.steps.back() : nullptr;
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
    if (around.wholeRegistry) plan.registry = RegistryAfter(machine);
    if (plan.discMode) {
        plan.steps.clear();
        plan.problem = "no Path.ini beside " + machine.ModulePath() +
                       ": Quenmar runs the disc recovery mode and never reads the job list";
    }
    // A job that was not looked up did not start on the machine: its limit is the one it would get.
    for (JobStep& step : plan.steps) {
        if (step.found.has_value()) continue;
        const std::int32_t seconds = ReadNumber(jobList, plan.section, Numbered(Facts::TimeKey, step.job), 0);
        const std::uint32_t limit = Facts::JobWaitLimitForTime(seconds);
        if (limit != Win::INFINITE) step.limitSeconds = static_cast<double>(limit) / 1000.0;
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
