// What the dry runs of both modes share: the registry scripts, the registry editor and the
// executable's folder on the machine, and the imports read back from the run.
#include <stdexcept>

#include "DryRun.h"
#include "Paths.h"
#include "RegScript.h"

namespace Check {

namespace {

constexpr char RegistryEditor[] = "C:\\Windows\\regedit.exe";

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
    if (!around.regeditPresent) machine.RemoveFile(RegistryEditor);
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
        const bool part = !around.wholeRegistry && script.forLocale;
        machine.AddRegScript(script.windowsPath, part ? script.forLocale : script.read);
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
        const std::string named = run.command.substr(run.command.rfind(' ') + 1);
        run.file = named;
        bool folder = false;
        for (const ScriptFile& script : around.scripts) {
            if (!Sim::SameName(script.windowsPath, named)) continue;
            run.file = script.read || script.folder ? script.shown : script.windowsPath;
            folder = script.folder;
        }
        if (!around.regeditPresent) {
            run.nothing = "the image has no C:\\Windows\\regedit.exe";
        } else if (nextImport < imports.size() && Sim::SameName(imports[nextImport].file, named)) {
            const Sim::Machine::RegistryImport& import = imports[nextImport++];
            run.found = import.found;
            run.values = import.summary.values;
            run.keys = import.summary.keys;
            run.skipped = import.summary.skipped;
            // As the check of the script says it.
            run.nothing = import.found ? NothingImported(import) : folder ? named + " is a folder" : "the file is missing";
        }
        runs.push_back(run);
    }
    return runs;
}

std::vector<RegistryEntry> RegistryAfter(const Sim::Machine& machine)
{
    std::vector<RegistryEntry> entries;
    for (const Sim::RegistryRootKey root :
         {Sim::RegistryRootKey::ClassesRoot, Sim::RegistryRootKey::CurrentUser, Sim::RegistryRootKey::LocalMachine,
          Sim::RegistryRootKey::Users, Sim::RegistryRootKey::CurrentConfig}) {
        for (const Sim::Registry::Key* key : machine.Registry().Keys(root)) {
            if (key->values.empty()) continue;
            const std::string path = std::string(Sim::RootKeyName(root)) + "\\" + key->Path();
            for (const auto& [folded, value] : key->values) {
                entries.push_back({path, value.name, value.value.type, value.value.data});
            }
        }
    }
    return entries;
}

}  // namespace Check
