// Checks of the two registry scripts, as the registry editor reads them.
#include "RegScriptChecks.h"

#include <cstdint>
#include <memory>

#include "FindingSink.h"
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

}  // namespace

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
        FindingSink(findings, script.shown)
            .AddAt(missing ? script.folder : script.shown, Code::QC301, 0,
                   script.windowsPath + what + ": regedit /s shows nothing and nothing is imported",
                   "put the registry script there, or leave it out on purpose");
        return findings;
    }
    if (read.format == Sim::RegScript::Format::NotAScript || read.format == Sim::RegScript::Format::NothingImported) {
        FindingSink(findings, script.shown)
            .Add(Code::QC302, read.format == Sim::RegScript::Format::NotAScript ? 0 : 1,
                 "not a registry script as regedit reads it (" + read.refusal + "): nothing at all is imported",
                 "begin the file with the line REGEDIT4 (ANSI) or \"Windows Registry Editor Version 5.00\" (saved as "
                 "ANSI, or as UTF-16LE with its byte-order mark)");
        return findings;
    }

    FindingSink sink(findings, script.shown, MaxFindingsPerCode);
    for (const Sim::RegScript::Note& note : read.notes) {
        switch (note.problem) {
        case Problem::KeyNotOpened:
            sink.Add(Code::QC303, note.line, "regedit does not open this key (" + note.detail + "): the key and its values are skipped",
                "name the key in full, as [HKEY_LOCAL_MACHINE\\Software\\Example]");
            break;
        case Problem::ValueUnreadable:
            sink.Add(Code::QC304, note.line, "regedit cannot read this value (" + note.detail + "): it is skipped",
                "write \"name\"=\"text\", \"name\"=dword:0000002a or \"name\"=hex:01,02 with each line of bytes "
                "continued by ,\\");
            break;
        case Problem::BackslashNotDoubled:
            sink.Add(Code::QC305, note.line, "a backslash before another character is dropped: " + note.detail,
                "double every backslash in a string: \"C:\\\\sysprep\"");
            break;
        case Problem::ValueBeforeAnyKey:
            sink.Add(Code::QC306, note.line, "a value before any key line: regedit skips it",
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
            sink.Add(Code::QC307, operation.line,
                "this changes the Locale value under HKEY_USERS\\" + std::string(Facts::LocaleKeyPath) +
                    ", which Quenmar reads right after it starts this script without waiting for it: the job list "
                    "may be chosen by the old value or by the new one",
                "set the Locale before Quenmar runs (in the image itself), or in the script Quenmar starts last");
        }
    }
    sink.SumUpCapped();
    return findings;
}

}  // namespace Check
