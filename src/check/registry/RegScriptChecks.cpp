// Checks of the two registry scripts, and of the folder Quenmar.exe runs from.
#include "RegScriptChecks.h"

#include <cstdint>
#include <map>
#include <memory>

#include "Codes.h"
#include "DiscChecks.h"
#include "Facts.h"
#include "Paths.h"
#include "ProgramFacts.h"
#include "RegScript.h"

namespace Check {

namespace {

using Sim::RegScript::Operation;
using Sim::RegScript::Problem;

// More findings of one code in one script than this are summed up in one more: a script of 32 MiB
// that is all mistakes gives a report that can still be read.
constexpr int MaxFindingsPerCode = 50;

std::string ScriptOf(const char* command) { return std::string(command).substr(std::string(command).rfind(' ') + 1); }

// Where a key stands to the Locale value that Quenmar reads right after starting the first
// script: its own key, a key above it, or neither.
enum class ToLocale { Apart, Same, Above };

ToLocale Placed(const Sim::RegScript::KeyName& key)
{
    if (key.root != Sim::RegistryRootKey::Users) return ToLocale::Apart;
    const std::string localeKey = Sim::Folded(Facts::LocaleKeyPath);
    if (key.path.size() > localeKey.size()) return ToLocale::Apart;
    const std::string path = Sim::Folded(key.path);
    if (path == localeKey) return ToLocale::Same;
    return localeKey.compare(0, path.size() + 1, path + "\\") == 0 ? ToLocale::Above : ToLocale::Apart;
}

// Whether an operation changes that value: sets or deletes it, or deletes its key or a key above
// it. `placed` is where its key stands.
bool TouchesLocale(const Operation& operation, ToLocale placed)
{
    switch (operation.kind) {
    case Operation::Kind::SetValue:
    case Operation::Kind::DeleteValue:
        return placed == ToLocale::Same && Sim::SameName(operation.name, Facts::LocaleValueName);
    case Operation::Kind::DeleteKey: return placed != ToLocale::Apart;
    case Operation::Kind::CreateKey: return false;
    }
    return false;
}

// The operations of a script on the Locale value's key and the keys above it, with the whole
// script's summary.
std::shared_ptr<const Sim::RegScript::ReadOnce> ForLocale(const Sim::RegScript::ReadOnce& whole)
{
    auto part = std::make_shared<Sim::RegScript::ReadOnce>();
    part->script.format = whole.script.format;
    part->script.encoding = whole.script.encoding;
    part->summary = whole.summary;
    std::vector<std::size_t> kept(whole.script.keys.size(), SIZE_MAX);
    for (std::size_t i = 0; i < whole.script.keys.size(); ++i) {
        if (Placed(whole.script.keys[i]) == ToLocale::Apart) continue;
        kept[i] = part->script.keys.size();
        part->script.keys.push_back(whole.script.keys[i]);
    }
    for (const Operation& operation : whole.script.operations) {
        if (kept[operation.key] == SIZE_MAX) continue;
        part->script.operations.push_back(operation);
        part->script.operations.back().key = kept[operation.key];
    }
    return part;
}

}  // namespace

std::vector<std::string> RegistryScriptPaths()
{
    return {ScriptOf(Facts::FirstRegistryCommand), ScriptOf(Facts::LastRegistryCommand)};
}

std::vector<Finding> CheckRegistryScript(const ScriptOnHost& script, bool first)
{
    return CheckRegistryScript(script, first, script.kind == HostKind::File ? Sim::RegScript::Read(script.bytes)
                                                                          : Sim::RegScript::Script());
}

std::vector<Finding> CheckRegistryScript(const ScriptOnHost& script, bool first, const Sim::RegScript::Script& read)
{
    std::vector<Finding> findings;
    if (script.kind != HostKind::File) {
        const std::string what = script.kind == HostKind::Folder ? " is a folder" : " is missing";
        const bool missing = script.kind == HostKind::Missing && !script.folder.empty();
        findings.push_back(MakeFinding("QC301", missing ? script.folder : script.shown, 0,
                                       script.windowsPath + what + ": regedit /s shows nothing and nothing is imported",
                                       "put the registry script there, or leave it out on purpose"));
        return findings;
    }
    if (read.format == Sim::RegScript::Format::NotAScript || read.format == Sim::RegScript::Format::NothingImported) {
        findings.push_back(MakeFinding("QC302", script.shown, read.format == Sim::RegScript::Format::NotAScript ? 0 : 1,
                                       "not a registry script as regedit reads it (" + read.refusal +
                                           "): nothing at all is imported",
                                       "begin the file with the line REGEDIT4 (ANSI) or \"Windows Registry Editor "
                                       "Version 5.00\" (saved as ANSI, or as UTF-16LE with its byte-order mark)"));
        return findings;
    }

    std::map<std::string, int> counts;
    const auto add = [&](const char* code, int line, std::string message, std::string hint) {
        if (++counts[code] <= MaxFindingsPerCode) {
            findings.push_back(MakeFinding(code, script.shown, line, std::move(message), std::move(hint)));
        }
    };
    for (const Sim::RegScript::Note& note : read.notes) {
        switch (note.problem) {
        case Problem::KeyNotOpened:
            add("QC303", note.line, "regedit does not open this key (" + note.detail + "): the key and its values are skipped",
                "name the key in full, as [HKEY_LOCAL_MACHINE\\Software\\Example]");
            break;
        case Problem::ValueUnreadable:
            add("QC304", note.line, "regedit cannot read this value (" + note.detail + "): it is skipped",
                "write \"name\"=\"text\", \"name\"=dword:0000002a or \"name\"=hex:01,02 with each line of bytes "
                "continued by ,\\");
            break;
        case Problem::BackslashNotDoubled:
            add("QC305", note.line, "a backslash before another character is dropped: " + note.detail,
                "double every backslash in a string: \"C:\\\\sysprep\"");
            break;
        case Problem::ValueBeforeAnyKey:
            add("QC306", note.line, "a value before any key line: regedit skips it",
                "put the key it belongs to, in brackets, on a line before it");
            break;
        case Problem::ValueUnderSkippedKey:
        case Problem::LineNotRead: break;
        }
    }
    if (first) {
        // Each key's place is worked out once, however many values follow its line.
        std::vector<ToLocale> placed;
        placed.reserve(read.keys.size());
        for (const Sim::RegScript::KeyName& key : read.keys) placed.push_back(Placed(key));
        for (const Operation& operation : read.operations) {
            if (!TouchesLocale(operation, placed[operation.key])) continue;
            add("QC307", operation.line,
                "this changes the Locale value under HKEY_USERS\\" + std::string(Facts::LocaleKeyPath) +
                    ", which Quenmar reads right after it starts this script without waiting for it: the job list "
                    "may be chosen by the old value or by the new one",
                "set the Locale before Quenmar runs (in the image itself), or in the script Quenmar starts last");
        }
    }
    for (const auto& [code, count] : counts) {
        if (count <= MaxFindingsPerCode) continue;
        findings.push_back(MakeFinding(code, script.shown, 0,
                                       std::to_string(count - MaxFindingsPerCode) + " more lines like the " +
                                           std::to_string(MaxFindingsPerCode) + " above",
                                       "fix the ones above first"));
    }
    return findings;
}

std::vector<Finding> CheckQuenmarExe(const std::string& shown, const std::string& exePath, HostKind exeKind,
                                     HostKind pathIniKind)
{
    std::vector<Finding> findings;
    if (exeKind != HostKind::File) {
        findings.push_back(MakeFinding("QC310", shown, 0, exePath + " is not in the image",
                                       "give --exe the Windows path where the image holds Quenmar.exe"));
    }
    if (pathIniKind == HostKind::Missing) {
        const std::string beside = Sim::JoinPath(Sim::FolderOf(exePath), Facts::ModeFile);
        findings.push_back(MakeFinding("QC309", shown, 0,
                                       "no " + beside + ": Quenmar.exe at " + exePath +
                                           " runs the disc recovery mode and never reads the job list",
                                       "put a file Path.ini (any content) beside Quenmar.exe"));
    }
    return findings;
}

Surroundings LookAround(const HostImage& image, const std::string& exePath, bool exeNamed, bool jobList,
                        std::vector<Finding>& findings)
{
    Surroundings around;
    around.scriptsChecked = true;
    around.exePath = exePath;
    bool first = true;
    for (const std::string& windowsPath : RegistryScriptPaths()) {
        ScriptOnHost script;
        script.windowsPath = windowsPath;
        const std::optional<HostEntry> entry = image.Look(windowsPath);
        const std::string name = windowsPath.substr(windowsPath.rfind('\\') + 1);
        std::string where = image.SysprepHostPath();
        if (!where.empty() && where.back() != '/') where += '/';
        script.shown = entry && entry->kind != HostKind::Missing ? entry->hostPath : where + name;
        script.folder = image.SysprepHostPath();
        if (entry) script.kind = entry->kind;
        ScriptFile file{windowsPath, script.shown, nullptr};
        std::vector<Finding> found;
        if (script.kind == HostKind::File) {
            FileBytes bytes = ReadHostFile(entry->hostPath, MaxFileBytes);
            if (!bytes.ok) throw UnreadableInput{bytes.error};
            // Read once for the checks and every dry run; the bytes are not kept.
            auto read = std::make_shared<Sim::RegScript::ReadOnce>();
            read->script = Sim::RegScript::Read(bytes.bytes);
            bytes = FileBytes();
            read->summary = Sim::RegScript::Summarize(read->script);
            found = CheckRegistryScript(script, first, read->script);
            file.forLocale = ForLocale(*read);
            file.read = std::move(read);
        } else {
            found = CheckRegistryScript(script, first);
        }
        findings.insert(findings.end(), found.begin(), found.end());
        around.scripts.push_back(std::move(file));
        first = false;
    }
    if (image.WholeImage()) {
        const std::optional<HostEntry> regedit = image.Look("C:\\Windows\\regedit.exe");
        around.regeditPresent = regedit && regedit->kind == HostKind::File;
    }
    const std::string folder = Sim::FolderOf(exePath);
    const std::optional<HostEntry> exe = image.Look(exePath);
    const std::optional<HostEntry> modeFile = image.Look(Sim::JoinPath(folder, Facts::ModeFile));
    if (!exe || !modeFile) {
        throw UnreadableInput{exePath + " lies outside " + image.SysprepHostPath() + ": give --image ROOT to look it up"};
    }
    // SearchPathA finds a folder of that name as well as a file; in the job-list check the job
    // list itself stands beside the default Quenmar.exe.
    const bool besideJobList = jobList && Sim::SameName(folder, JobListFolder());
    around.pathIniBesideExe = modeFile->kind != HostKind::Missing || besideJobList;
    if (image.WholeImage() && exeNamed) {
        const std::string shown = exe->kind != HostKind::Missing ? exe->hostPath : image.SysprepHostPath();
        // For a disc set, no Path.ini beside it is what the disc recovery mode needs.
        std::vector<Finding> found =
            CheckQuenmarExe(shown, exePath, exe->kind,
                            around.pathIniBesideExe || !jobList ? HostKind::File : HostKind::Missing);
        findings.insert(findings.end(), found.begin(), found.end());
    }
    return around;
}

}  // namespace Check
