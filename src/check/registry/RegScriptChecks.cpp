// Checks of the two registry scripts, as the registry editor reads them.
#include "RegScriptChecks.h"

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <utility>

#include "FindingSink.h"
#include "Facts.h"
#include "Paths.h"
#include "ProgramFacts.h"
#include "RegScript.h"
#include "TagChecks.h"

namespace Check {

namespace {

using Sim::RegScript::Operation;
using Sim::RegScript::Problem;

// More findings of one code in one script than this are summed up in one more: a script of 32 MiB
// that is all mistakes gives a report that can still be read.
constexpr int MaxFindingsPerCode = 50;


// Where a key stands to the Locale value that Quenmar reads right after starting the first
// script: its own key, a key above it, or neither.
enum class ToLocale { Apart, Same, Above };

ToLocale Placed(const Sim::RegScript::KeyName& key)
{
    if (key.root != Sim::RegistryRootKey::Users) return ToLocale::Apart;
    const std::string localeKey = Sim::Folded(Facts::LocaleKeyPath);
    if (key.path.size() > localeKey.size()) return ToLocale::Apart;
    const std::string path = Sim::Folded(std::string(key.path));
    if (path == localeKey) return ToLocale::Same;
    return localeKey.compare(0, path.size() + 1, path + "\\") == 0 ? ToLocale::Above : ToLocale::Apart;
}

// Whether an operation of `script` changes that value: sets or deletes it, or deletes its key or
// a key above it. `placed` is where its key stands.
bool TouchesLocale(const Sim::RegScript::Script& script, const Operation& operation, ToLocale placed)
{
    switch (operation.kind) {
    case Operation::Kind::SetValue:
    case Operation::Kind::DeleteValue:
        return placed == ToLocale::Same && script.NameIs(operation, Facts::LocaleValueName);
    case Operation::Kind::DeleteKey: return placed != ToLocale::Apart;
    case Operation::Kind::CreateKey: return false;
    }
    return false;
}

std::string RootAndPath(const Sim::RegScript::KeyName& key)
{
    const std::string root = Sim::RootKeyName(key.root);
    return key.path.empty() ? root : root + "\\" + std::string(key.path);
}

// For each value line in turn, in the order of their lines: the last key line above it that regedit
// took. The operations are in the order of their lines, so one pass finds them all.
class KeyLinesAbove {
public:
    explicit KeyLinesAbove(const Sim::RegScript::Script& read) : read_(read) {}

    const Operation* Before(int line)
    {
        const std::vector<Operation>& operations = read_.operations;
        for (; next_ < operations.size() && operations[next_].line < line; ++next_) {
            const Operation& operation = operations[next_];
            const bool keyLine = operation.kind == Operation::Kind::CreateKey || operation.kind == Operation::Kind::DeleteKey;
            if (keyLine) last_ = &operation;
        }
        return last_;
    }

private:
    const Sim::RegScript::Script& read_;
    std::size_t next_ = 0;
    const Operation* last_ = nullptr;
};

constexpr std::size_t LocaleReadBuffer = 32;  // the bytes Quenmar reads the Locale value into

// The locale key Quenmar takes from the Locale value once this operation has run: characters 5
// to 8 of a value that fits its buffer, or its default when the value cannot be read (deleted,
// or too long for the 32 bytes it reads into: RegQueryValueExA then fails with ERROR_MORE_DATA).
std::string LocaleKeyAfter(const Sim::RegScript::Script& script, const Operation& operation)
{
    if (operation.kind != Operation::Kind::SetValue) return Facts::DefaultLocaleKey;
    const std::vector<std::uint8_t> data = script.Value(operation).data;
    if (data.size() > LocaleReadBuffer) return Facts::DefaultLocaleKey;
    std::string text;
    for (std::uint8_t byte : data) {
        if (byte == 0) break;
        text += static_cast<char>(byte);
    }
    return text.size() > Facts::LocaleKeyLength ? text.substr(Facts::LocaleKeyLength, Facts::LocaleKeyLength) : "";
}

// The locale key of a Locale value as planned for: 4 hex digits, or the last 4 of 8.
std::string KeyOfPlanned(const std::string& locale)
{
    return locale.size() > Facts::LocaleKeyLength ? locale.substr(Facts::LocaleKeyLength, Facts::LocaleKeyLength) : locale;
}

}  // namespace

std::vector<Finding> CheckLocaleRace(const ScriptFile& first, const CheckedFile& jobList,
                                     const std::vector<std::string>& locales)
{
    std::vector<Finding> findings;
    if (!first.read) return findings;
    const Sim::RegScript::Script& read = first.read->script;
    FindingSink sink(findings, first.shown, MaxFindingsPerCode);
    for (const Operation& operation : read.operations) {
        if (!TouchesLocale(read, operation, Placed(read.keys[operation.key]))) continue;
        const std::string newKey = LocaleKeyAfter(read, operation);
        const std::string newSection = SectionForLocale(jobList, newKey).section;
        // Only where the value before the import and the value after it pick different sections
        // can the race change what runs.
        std::vector<std::string> others;
        for (const std::string& locale : locales) {
            const std::string section = SectionForLocale(jobList, KeyOfPlanned(locale)).section;
            if (!Sim::SameName(section, newSection)) others.push_back(locale + " [" + section + "]");
        }
        if (others.empty()) continue;
        std::string before;
        for (std::size_t i = 0; i < others.size(); ++i) {
            before += (i == 0 ? "" : i + 1 == others.size() ? " or " : ", ") + others[i];
        }
        const std::string what = operation.kind == Operation::Kind::SetValue
                                     ? "sets the Locale value to one whose key " + Quoted(newKey) + " picks [" +
                                           newSection + "]"
                                     : "deletes the Locale value, which Quenmar then reads as " +
                                           std::string(Facts::DefaultLocaleKey) + ", picking [" + newSection + "]";
        sink.Add(Code::QC307, operation.line,
                 "this " + what + "; Quenmar reads the value right after it starts this script, without waiting for "
                     "it, so a machine whose Locale was " + before + " may run either section: the plans show the "
                     "sections of the values before the import",
                 "set the Locale before Quenmar runs (in the image itself), or in the script Quenmar starts last");
    }
    sink.SumUpCapped();
    return findings;
}

std::shared_ptr<const Sim::RegScript::ReadOnce> ForLocale(const Sim::RegScript::ReadOnce& whole)
{
    auto part = std::make_shared<Sim::RegScript::ReadOnce>();
    part->script.format = whole.script.format;
    part->script.encoding = whole.script.encoding;
    part->script.text = whole.script.text;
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
        part->script.operations.back().key = static_cast<std::uint32_t>(kept[operation.key]);
    }
    return part;
}

std::vector<std::string> RegistryScriptPaths()
{
    return {Facts::FirstRegistryScript, Facts::LastRegistryScript};
}

std::vector<Finding> CheckRegistryScript(const ScriptOnHost& script)
{
    const bool file = script.kind == HostKind::File;
    return CheckRegistryScript(script, file && script.bytes.find_first_not_of(" \t\r\n") == std::string::npos,
                               file ? Sim::RegScript::Read(script.bytes) : Sim::RegScript::Script());
}

std::vector<Finding> CheckRegistryScript(const ScriptOnHost& script, bool empty, const Sim::RegScript::Script& read)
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
    // An empty script imports nothing, as a missing one does, and is as likely left so on purpose:
    // the same warning. A script with lines that regedit refuses lost what someone wrote: QC302.
    if (empty) {
        FindingSink(findings, script.shown)
            .Add(Code::QC301, 0, script.windowsPath + " is empty: regedit /s shows nothing and nothing is imported",
                 "put the registry script's lines there, or leave it out on purpose");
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
    // The reader holds the first notes of each kind, more than are shown of a code, and counts the
    // rest: those are summed up with the ones past the cap.
    static_assert(MaxFindingsPerCode <= static_cast<int>(Sim::RegScript::NotesHeldPerKind));
    int held[Sim::RegScript::ProblemCount] = {};
    int heldAfterDeletion = 0;
    for (const Sim::RegScript::Note& note : read.notes) {
        ++held[static_cast<std::size_t>(note.problem)];
        if (note.afterDeletion) ++heldAfterDeletion;
        switch (note.problem) {
        case Problem::KeyNotOpened:
            sink.Add(Code::QC303, note.line, "regedit does not open this key (" + read.Detail(note) + "): the key and its values are skipped",
                "name the key in full, as [HKEY_LOCAL_MACHINE\\Software\\Example]");
            break;
        case Problem::ValueUnreadable:
            sink.Add(Code::QC304, note.line, "regedit cannot read this value (" + read.Detail(note) + "): it is skipped",
                "write \"name\"=\"text\", \"name\"=dword:0000002a or \"name\"=hex:01,02 with each line of bytes "
                "continued by ,\\");
            break;
        case Problem::BackslashNotDoubled:
            sink.Add(Code::QC305, note.line, "a backslash before another character is dropped: " + read.Detail(note),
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
    const std::pair<Code, Problem> counted[] = {{Code::QC303, Problem::KeyNotOpened},
                                                {Code::QC304, Problem::ValueUnreadable},
                                                {Code::QC305, Problem::BackslashNotDoubled},
                                                {Code::QC306, Problem::ValueBeforeAnyKey}};
    for (const auto& [code, problem] : counted) sink.Count(code, read.NoteCount(problem) - held[static_cast<std::size_t>(problem)]);
    // A value under a key line regedit did not open is QC303's; one under a deletion is QC311.
    KeyLinesAbove above(read);
    for (const Sim::RegScript::Note& note : read.notes) {
        if (note.problem != Problem::ValueUnderSkippedKey || !note.afterDeletion) continue;
        const Operation* deleted = above.Before(note.line);
        if (deleted == nullptr || deleted->kind != Operation::Kind::DeleteKey) {
            throw std::logic_error("a value after a key deletion without the deletion above it");
        }
        const std::string key = RootAndPath(read.keys[deleted->key]);
        sink.Add(Code::QC311, note.line,
                 "this value stands under the line [-" + key + "] (line " + std::to_string(deleted->line) +
                     "), which deletes that key: regedit skips the value, and the key stays deleted",
                 "to delete the key and make it anew, put the line [" + key +
                     "] after the [-...] line and the values under it");
    }
    sink.Count(Code::QC311, read.afterDeletionCount - heldAfterDeletion);
    sink.SumUpCapped();
    return findings;
}

}  // namespace Check
