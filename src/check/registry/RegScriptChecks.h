// The checks of the two registry scripts and of where Quenmar.exe lies: QC301-QC310. The scripts
// are read with the simulated machine's reader of .reg files, which reads them as the registry
// editor does; where Quenmar.exe lies decides the mode, by the Path.ini beside it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "DryRun.h"
#include "Finding.h"
#include "HostFiles.h"
#include "RegScript.h"

namespace Check {

// The two scripts in the order Quenmar starts them: their Windows paths, from its command lines.
std::vector<std::string> RegistryScriptPaths();

// A script as found on the host: `kind` tells whether it is a file, a folder or missing; `shown`
// is how a report names it (its host path, or where it would be); `folder` is how it names the
// sysprep folder, where the finding of a missing script stands, since a file that is not there
// is no place a reader can open.
struct ScriptOnHost {
    std::string windowsPath;
    std::string shown;
    std::string folder;
    HostKind kind = HostKind::Missing;
    std::string bytes;
};

// QC301-QC308 for one script. `first` is the script started before the mode (the one whose
// import races with the reading of the Locale value).
std::vector<Finding> CheckRegistryScript(const ScriptOnHost& script, bool first);
// The same on the script as read already.
std::vector<Finding> CheckRegistryScript(const ScriptOnHost& script, bool first, const Sim::RegScript::Script& read);

// QC309 and QC310: the Quenmar.exe named in an image (exeEntry: what lies at exePath; pathIni: what
// lies beside it under the name Path.ini). `shown` names the image's root.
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
