// The dry run: the program's own entry sequence (RunQuenmar) on a simulated machine loaded with
// the files under check, its plan read off the machine's trace.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "CheckedFile.h"
#include "HostFiles.h"
#include "Plan.h"

namespace Sim {
class Machine;
}

namespace Check {

// A test seam: called with each dry run's machine once it is set up, before the program runs.
using MachineHook = std::function<void(Sim::Machine& machine)>;

// The job-list mode for one locale (4 or 8 hex digits, as the Locale value). Every job program
// that exists ends at once and opens no installer window: the watch's worst case.
JobPlan DryRunJobs(const CheckedFile& jobList, const HostImage& image, const std::string& locale,
                   const MachineHook& beforeRun = MachineHook());

// The optical drives of a disc dry run, D: first, and the disc of the set each holds when Quenmar
// starts (0: empty).
struct DiscDrives {
    std::vector<int> discs = {1};
};

// The disc recovery mode: by default one optical drive holding disc 1; at each prompt the person
// takes the disc out of the first drive, puts in the disc Quenmar is at and answers OK, or Cancel
// when that disc was not given or is in a drive already. discSet is disc 1's disc-set file (null
// when it is missing); discs are the host folders.
DiscPlan DryRunDiscs(const CheckedFile* discSet, const std::vector<std::string>& discs,
                     const DiscDrives& drives = DiscDrives(), const MachineHook& beforeRun = MachineHook());

}  // namespace Check
