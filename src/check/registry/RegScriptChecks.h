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

// QC301-QC306 and QC311 for one script.
std::vector<Finding> CheckRegistryScript(const ScriptOnHost& script);

// QC307: the first script, whose import races with Quenmar's reading of the Locale value, changes
// that value so that the section it picks in the job list is not the one a locale planned for
// picks. Only for the job-list mode: the disc recovery mode never reads the value.
std::vector<Finding> CheckLocaleRace(const ScriptFile& first, const CheckedFile& jobList,
                                     const std::vector<std::string>& locales);

// QC309 and QC310: the Quenmar.exe named (exeKind: what lies at exePath; pathIniBeside: a Path.ini
// stands beside it, so it runs the job-list mode; jobsChecked: the job list is what was checked,
// rather than a disc set). `shown` names where the finding stands.
std::vector<Finding> CheckQuenmarExe(const std::string& shown, const std::string& exePath, HostKind exeKind,
                                     bool pathIniBeside, bool jobsChecked);

// Looks up the scripts, the registry editor and the Quenmar.exe named in what was given (a sysprep
// folder or an image), adds their findings to `findings` and returns what the dry runs are to put
// on the machine. `jobList`: the job-list check, whose path.ini stands beside the default
// Quenmar.exe; `exeNamed`: exePath was given (--exe), and in an image QC309 and QC310 look at it.
// Throws UnreadableInput for a script too large to read, and for an exePath that lies outside
// what was given.
Surroundings LookAround(const HostImage& image, const std::string& exePath, bool exeNamed, bool jobList,
                        std::vector<Finding>& findings);

}  // namespace Check
