// The dry run: the program's own entry sequence (RunQuenmar) on a simulated machine loaded with
// the files under check, its plan read off the machine's trace.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CheckedFile.h"
#include "Facts.h"
#include "HostFiles.h"
#include "Machine.h"
#include "Plan.h"
#include "RegScript.h"

namespace Sim {
class Machine;
}

namespace Check {

// A test seam: called with a dry run's machine once it is set up, before the program runs.
using MachineHook = std::function<void(Sim::Machine& machine)>;

// A registry script on the host, for the dry run's machine: read once, by the checks, for every
// dry run.
struct ScriptFile {
    std::string windowsPath;  // "c:\sysprep\halvine.reg"
    std::string shown;        // the host file as a report shows it
    std::shared_ptr<const Sim::RegScript::ReadOnce> read;  // null: missing, or a folder
    // The same with only what it does to the Locale value's key and the keys above it (the one
    // part of the registry that the program reads), with the whole script's summary.
    std::shared_ptr<const Sim::RegScript::ReadOnce> forLocale;
    bool folder = false;  // a folder stands there, which the registry editor cannot import
    bool empty = false;   // a file of blank lines or nothing, which imports nothing (QC301)
};

// What else on the machine the run meets besides the files under check: the registry scripts,
// the registry editor and where Quenmar.exe lies. By default: C:\sysprep\Quenmar.exe with its
// Path.ini beside it (the job list, in the job-list mode), the registry editor in C:\Windows, and
// the scripts not looked at (the plan then shows no imports).
struct Surroundings {
    // A test seam: given the machine once it is set up, before the program runs.
    MachineHook beforeRun;
    std::string exePath = Facts::ProgramPath;
    bool pathIniBesideExe = true;
    bool regeditPresent = true;
    bool scriptsChecked = false;
    std::vector<ScriptFile> scripts;
    // false: the plan needs no registry after the run (no report shows it, or another plan's
    // does), only what the program reads: the scripts are imported as far as they touch the
    // Locale value.
    bool wholeRegistry = true;
    // The source of drive C: for the job-list mode's runs, made for the image given and shared by
    // the runs of one check; null: each run makes its own.
    std::shared_ptr<Sim::FileSource> imageSource;
};

// Puts the surroundings on a fresh machine (the files under check are added by the caller).
void LoadSurroundings(Sim::Machine& machine, const Surroundings& around);
// The registry imports of a finished run, from its trace and the registry editor's record.
std::vector<ScriptRun> ReadScriptRuns(const Sim::Machine& machine, const Surroundings& around);
// For a plan that shows the registry after the run (Surroundings::wholeRegistry), the registry
// the set-up machine starts with; else null.
std::unique_ptr<RegistryListing> RegistryBefore(const Sim::Machine& machine, const Surroundings& around);
// The same once the run has ended: with the whole of each script that landed, where the machine
// imported only the part the program reads. Null when `before` is.
std::shared_ptr<const RegistryListing> RegistryAfter(std::unique_ptr<RegistryListing> before, const Sim::Machine& machine,
                                                     const Surroundings& around);

// The job-list mode for one locale (4 or 8 hex digits, as the Locale value). Every job program
// that exists ends at once and opens no installer window: the watch's worst case.
JobPlan DryRunJobs(const CheckedFile& jobList, const HostImage& image, const std::string& locale,
                   const Surroundings& around = {});

// The optical drives of a disc dry run, D: first, and the disc of the set each holds when Quenmar
// starts (0: empty).
struct DiscDrives {
    std::vector<int> discs = {1};
};

// The disc recovery mode: by default one optical drive holding disc 1; at each prompt the person
// takes the disc out of the first drive, puts in the disc Quenmar is at and answers OK, or Cancel
// when that disc was not given or is in a drive already. discs are the host folders, each behind
// its disc as the machine's file source: the core reads the disc-set file and looks for each
// program there itself. discSet is the checks' copy of disc 1's disc-set file (null when it is
// missing), read only for where the plan's findings about each disc stand (its sources).
DiscPlan DryRunDiscs(const CheckedFile* discSet, const std::vector<std::string>& discs,
                     const DiscDrives& drives = DiscDrives(), const Surroundings& around = {});

}  // namespace Check
