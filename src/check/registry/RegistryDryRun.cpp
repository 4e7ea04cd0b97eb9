// What the dry runs of both modes share: the registry scripts, the registry editor and the
// executable's folder on the machine, and the imports read back from the run.
#include <stdexcept>

#include "DryRun.h"
#include "Facts.h"
#include "Paths.h"
#include "RegScript.h"
#include "RegistryListing.h"

namespace Check {

namespace {

// Why a script that regedit read imports nothing at all, or "" when it imports something.
std::string NothingImported(const Sim::Machine::RegistryImport& import)
{
    switch (import.format) {
    case Sim::RegScript::Format::NotAScript: return "not a registry script";
    case Sim::RegScript::Format::NothingImported: return "its header begins with REGEDIT but is not REGEDIT4";
    default: return import.summary.values == 0 && import.summary.keys == 0 ? "the script holds no key" : "";
    }
}

}  // namespace

void LoadSurroundings(Sim::Machine& machine, const Surroundings& around)
{
    if (!around.regeditPresent) machine.RemoveFile(Facts::RegistryEditorPath);
    // A path the machine cannot hold (another drive): the default stays, and the check of the
    // executable says so.
    if (!Sim::SameName(around.exePath, machine.ModulePath()) && machine.CanHold(around.exePath)) {
        machine.SetModulePath(around.exePath);
    }
    const std::string folder = Sim::FolderOf(machine.ModulePath());
    if (around.pathIniBesideExe && !Sim::SameName(folder, "C:\\sysprep")) {
        machine.AddFile(Sim::JoinPath(folder, "Path.ini"));
    }
    for (const ScriptFile& script : around.scripts) {
        if (script.folder) machine.AddFolder(script.windowsPath);
        if (!script.read) continue;
        // The machine imports what the program reads; a registry shown after the run is listed
        // from the whole script (RegistryAfter).
        machine.AddRegScript(script.windowsPath, script.forLocale ? script.forLocale : script.read);
    }
}

std::vector<ScriptRun> ReadScriptRuns(const Sim::Machine& machine, const Surroundings& around)
{
    std::vector<ScriptRun> runs;
    if (!around.scriptsChecked) return runs;
    const std::vector<Sim::Machine::RegistryImport>& imports = machine.RegistryImports();
    std::size_t nextImport = 0;
    for (const Sim::TraceEntry& entry : machine.Entries()) {
        const Sim::WinExecCall* call = entry.As<Sim::WinExecCall>();
        if (call == nullptr) continue;
        ScriptRun run;
        run.when = runs.empty() ? ScriptWhen::Before : ScriptWhen::After;
        run.command = call->commandLine;
        // The program starts each script by a command of its own, built from the script's path.
        const std::string named = run.command == Facts::FirstRegistryCommand.c_str()  ? Facts::FirstRegistryScript
                                  : run.command == Facts::LastRegistryCommand.c_str() ? Facts::LastRegistryScript
                                                                                      : run.command;
        run.file = named;
        bool folder = false;
        bool empty = false;
        for (const ScriptFile& script : around.scripts) {
            if (!Sim::SameName(script.windowsPath, named)) continue;
            run.file = script.read || script.folder ? script.shown : script.windowsPath;
            folder = script.folder;
            empty = script.empty;
        }
        if (!around.regeditPresent) {
            run.nothing = std::string("the image has no ") + Facts::RegistryEditorPath;
        } else if (nextImport < imports.size() && Sim::SameName(imports[nextImport].file, named)) {
            const Sim::Machine::RegistryImport& import = imports[nextImport++];
            run.found = import.found;
            run.values = import.summary.values;
            run.keys = import.summary.keys;
            run.skipped = import.summary.skipped;
            // As the check of the script says it.
            run.nothing = !import.found ? (folder ? named + " is a folder" : "the file is missing")
                          : empty       ? "the file is empty"
                                        : NothingImported(import);
        }
        runs.push_back(run);
    }
    return runs;
}

std::unique_ptr<RegistryListing> RegistryBefore(const Sim::Machine& machine, const Surroundings& around)
{
    if (!around.wholeRegistry) return nullptr;
    return std::make_unique<RegistryListing>(machine.Registry());
}

std::shared_ptr<const RegistryListing> RegistryAfter(std::unique_ptr<RegistryListing> before, const Sim::Machine& machine,
                                                     const Surroundings& around)
{
    if (!before) return nullptr;
    for (const std::shared_ptr<const Sim::RegScript::Script>& landed : machine.LandedScripts()) {
        std::shared_ptr<const Sim::RegScript::Script> whole = landed;
        for (const ScriptFile& script : around.scripts) {
            if (script.forLocale && script.read && &script.forLocale->script == landed.get()) {
                whole = std::shared_ptr<const Sim::RegScript::Script>(script.read, &script.read->script);
            }
        }
        before->Apply(std::move(whole));
    }
    return before;
}

}  // namespace Check
