// The checks of the two registry scripts, QC301-QC307. The scripts are read with the reader of .reg
// files of Windows' rules, which reads them as the registry editor does.
#pragma once

#include <memory>
#include <string>
#include <vector>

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

// A script's operations on the Locale value's key and the keys above it (the one part of the
// registry that the program reads), with the whole script's summary.
std::shared_ptr<const Sim::RegScript::ReadOnce> ForLocale(const Sim::RegScript::ReadOnce& whole);

}  // namespace Check
