// Where Quenmar.exe lies, which decides the mode by the Path.ini beside it, and what lies around it
// that the dry runs put on the machine: QC309 and QC310, and the registry scripts' checks.
#pragma once

#include <string>
#include <vector>

#include "DryRun.h"
#include "Finding.h"
#include "HostFiles.h"

namespace Check {

// QC309 and QC310: the Quenmar.exe named in an image (exeKind: what lies at exePath; pathIniKind:
// what lies beside it under the name Path.ini). `shown` names the image's root.
std::vector<Finding> CheckQuenmarExe(const std::string& shown, const std::string& exePath, HostKind exeKind,
                                     HostKind pathIniKind);

// Looks up the scripts, the registry editor and the Quenmar.exe named in what was given (a sysprep
// folder or an image), adds their findings to `findings` and returns what the dry runs are to put
// on the machine. `jobList`: the job-list check, whose path.ini stands beside the default
// Quenmar.exe; `exeNamed`: exePath was given (--exe), and in an image QC309 and QC310 look at it.
// Throws UnreadableInput for a script too large to read, and for an exePath that lies outside
// what was given.
Surroundings LookAround(const HostImage& image, const std::string& exePath, bool exeNamed, bool jobList,
                        std::vector<Finding>& findings);

}  // namespace Check
