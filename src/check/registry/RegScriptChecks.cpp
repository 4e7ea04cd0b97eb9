// Checks of the two registry scripts, and of the folder Quenmar.exe runs from.
#include "RegScriptChecks.h"

#include <map>

#include "Codes.h"
#include "DiscChecks.h"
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
constexpr std::size_t LocaleReadBuffer = 32;  // the bytes Quenmar reads the Locale value into

std::string ScriptOf(const char* command) { return std::string(command).substr(std::string(command).rfind(' ') + 1); }

// Whether an operation changes the Locale value that Quenmar reads right after starting the first
// script: sets or deletes it, or deletes its key or a key above it.
bool TouchesLocale(const Operation& operation)
{
    if (operation.root != Sim::RegistryRootKey::Users) return false;
    const std::string path = Sim::Folded(operation.path);
    const std::string localeKey = Sim::Folded(Facts::LocaleKeyPath);
    switch (operation.kind) {
    case Operation::Kind::SetValue:
    case Operation::Kind::DeleteValue:
        return path == localeKey && Sim::SameName(operation.name, Facts::LocaleValueName);
    case Operation::Kind::DeleteKey:
        return path == localeKey || localeKey.compare(0, path.size() + 1, path + "\\") == 0;
    case Operation::Kind::CreateKey: return false;
    }
    return false;
}

std::string RootAndPath(const Operation& operation)
{
    const std::string root = Sim::RootKeyName(operation.root);
    return operation.path.empty() ? root : root + "\\" + operation.path;
}

// The key line that a value line at `line` stands under, when that line deletes its key
// ([-key]); null when the last key line before it opens a key or is one regedit does not open.
const Operation* DeletingKeyLineBefore(const Sim::RegScript::Script& read, int line)
{
    const Operation* last = nullptr;
    for (const Operation& operation : read.operations) {
        const bool keyLine = operation.kind == Operation::Kind::CreateKey || operation.kind == Operation::Kind::DeleteKey;
        if (keyLine && operation.line < line && (last == nullptr || operation.line > last->line)) last = &operation;
    }
    for (const Sim::RegScript::Note& note : read.notes) {
        if (note.problem == Problem::KeyNotOpened && note.line < line && (last == nullptr || note.line > last->line)) {
            return nullptr;
        }
    }
    return last != nullptr && last->kind == Operation::Kind::DeleteKey ? last : nullptr;
}

// The locale key Quenmar takes from the Locale value once this operation has run: characters 5
// to 8 of a value that fits its buffer, or its default when the value cannot be read (deleted,
// or too long for the 32 bytes it reads into: RegQueryValueExA then fails with ERROR_MORE_DATA).
std::string LocaleKeyAfter(const Operation& operation)
{
    if (operation.kind != Operation::Kind::SetValue) return Facts::DefaultLocaleKey;
    const std::vector<std::uint8_t>& data = operation.value.data;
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
    if (!first.bytes) return findings;
    const Sim::RegScript::Script read = Sim::RegScript::Read(*first.bytes);
    for (const Operation& operation : read.operations) {
        if (!TouchesLocale(operation)) continue;
        const std::string newKey = LocaleKeyAfter(operation);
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
        findings.push_back(MakeFinding(
            "QC307", first.shown, operation.line,
            "this " + what + "; Quenmar reads the value right after it starts this script, without waiting for it, "
                "so a machine whose Locale was " + before + " may run either section: the plans show the sections of "
                "the values before the import",
            "set the Locale before Quenmar runs (in the image itself), or in the script Quenmar starts last"));
    }
    return findings;
}

std::vector<std::string> RegistryScriptPaths()
{
    return {ScriptOf(Facts::FirstRegistryCommand), ScriptOf(Facts::LastRegistryCommand)};
}

std::vector<Finding> CheckRegistryScript(const ScriptOnHost& script)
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
    // An empty script imports nothing, as a missing one does, and is as likely left so on purpose:
    // the same warning. A script with lines that regedit refuses lost what someone wrote: QC302.
    if (script.bytes.find_first_not_of(" \t\r\n") == std::string::npos) {
        findings.push_back(MakeFinding("QC301", script.shown, 0,
                                       script.windowsPath + " is empty: regedit /s shows nothing and nothing is imported",
                                       "put the registry script's lines there, or leave it out on purpose"));
        return findings;
    }
    const Sim::RegScript::Script read = Sim::RegScript::Read(script.bytes);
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
    for (const Sim::RegScript::Note& note : read.notes) {
        if (note.problem != Problem::ValueUnderSkippedKey) continue;
        const Operation* deleted = DeletingKeyLineBefore(read, note.line);
        if (deleted == nullptr) continue;  // under a key line regedit did not open: QC303 says so
        add("QC311", note.line,
            "this value stands under the line [-" + RootAndPath(*deleted) + "] (line " + std::to_string(deleted->line) +
                "), which deletes that key: regedit skips the value, and the key stays deleted",
            "to delete the key and make it anew, put the line [" + RootAndPath(*deleted) +
                "] after the [-...] line and the values under it");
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
                                     bool pathIniBeside, bool jobsChecked)
{
    std::vector<Finding> findings;
    if (exeKind != HostKind::File) {
        findings.push_back(MakeFinding("QC310", shown, 0, exePath + " is not in the image",
                                       "give --exe the Windows path where the image holds Quenmar.exe"));
    }
    // The mode is chosen by the Path.ini beside the executable, not by what was checked: a check
    // of the other mode's files checks files Quenmar never reads.
    const std::string beside = Sim::JoinPath(Sim::FolderOf(exePath), Facts::ModeFile);
    if (jobsChecked && !pathIniBeside) {
        findings.push_back(MakeFinding("QC309", shown, 0,
                                       "no " + beside + ": Quenmar.exe at " + exePath +
                                           " runs the disc recovery mode and never reads the job list",
                                       "put a file Path.ini (any content) beside Quenmar.exe, or give --exe where "
                                       "Quenmar.exe lies"));
    } else if (!jobsChecked && pathIniBeside) {
        findings.push_back(MakeFinding("QC309", shown, 0,
                                       beside + " stands beside Quenmar.exe at " + exePath +
                                           ": it runs the job-list mode and never asks for a disc",
                                       "run Quenmar.exe for the discs from a folder without Path.ini (the job "
                                       "list's path.ini in C:\\sysprep counts as one), or give --exe where it lies"));
    }
    return findings;
}

Surroundings LookAround(const HostImage& image, const std::string& exePath, bool exeNamed, bool jobList,
                        std::vector<Finding>& findings)
{
    Surroundings around;
    around.scriptsChecked = true;
    around.exePath = exePath;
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
        ScriptFile file{windowsPath, script.shown, std::nullopt};
        if (script.kind == HostKind::File) {
            FileBytes bytes = ReadHostFile(entry->hostPath, MaxFileBytes);
            if (!bytes.ok) throw UnreadableInput{bytes.error};
            script.bytes = std::move(bytes.bytes);
            file.bytes = script.bytes;
        }
        std::vector<Finding> found = CheckRegistryScript(script);
        findings.insert(findings.end(), found.begin(), found.end());
        around.scripts.push_back(std::move(file));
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
    const std::string shown = exe->kind != HostKind::Missing ? exe->hostPath : image.SysprepHostPath();
    // Whether the named Quenmar.exe is there is looked at only in a whole image: a sysprep folder
    // given alone does not say where the image holds it.
    std::vector<Finding> found = CheckQuenmarExe(shown, exePath, image.WholeImage() && exeNamed ? exe->kind : HostKind::File,
                                                 around.pathIniBesideExe, jobList);
    findings.insert(findings.end(), found.begin(), found.end());
    return around;
}

}  // namespace Check
