// A registry script (.reg file) read as the registry editor reads it for "regedit /s FILE": which
// keys and values it makes and deletes, and which of its lines the editor passes over without a
// word (under /s nothing is shown, whatever goes wrong).
//
// Free functions outside any machine, so that a tool can read a script with the very reader the
// unit tests trust. The rules are those the Windows registry editor shows in Wine's conformance
// tests of it (programs/regedit/tests, which pass on Windows) and in Microsoft's description of
// .reg files (KB 310516); tests/conformance/RegScriptCases.h holds them as rows.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Registry.h"

namespace Sim::RegScript {

enum class Format {
    NotAScript,       // no header regedit knows: nothing at all is imported
    NothingImported,  // a header that begins with "REGEDIT" but is none of the three: taken, and nothing imported
    Win31,            // "REGEDIT": lines "HKEY_CLASSES_ROOT\key = text" setting default values
    Regedit4,         // "REGEDIT4"
    Version5,         // "Windows Registry Editor Version 5.00"
};

enum class Encoding {
    Ansi,   // taken byte for byte (UTF-8 without a byte-order mark too)
    Utf16,  // UTF-16LE after its byte-order mark FF FE
};

// A key a key line names (or, in a "REGEDIT" script, a value line). The values under it refer to
// it, so that a long path is held once however many values follow it.
struct KeyName {
    RegistryRootKey root = RegistryRootKey::LocalMachine;
    std::string_view path;  // below the root, trailing backslashes dropped: in the script's text
};

// What one key or value line does. A large script holds a million of these, so each is a few
// offsets into the script's text (which the script holds): the value's name and data are read
// from there again when asked (Script::Name, Script::Value).
struct Operation {
    enum class Kind : std::uint32_t { CreateKey, DeleteKey, SetValue, DeleteValue };
    Operation() : key(0), kind(Kind::CreateKey) {}

    std::uint32_t key : 30;  // in Script::keys (a script of less than 2 GiB has fewer than 2^28 keys)
    Kind kind : 2;
    int line = 0;  // the line it was read from (a value's first line)
    // A value's name as written, just after its opening quote; 0 for the default value ("@", and
    // every value of a "REGEDIT" script).
    std::uint32_t nameAt = 0;
    std::uint32_t dataAt = 0;  // a set value's data as written, just after the '=' and the blanks after it
};

// What Windows allows ("Registry element size limits"): a key name of 255 characters, a key 512
// levels deep, a value name of 16,383 characters. The registry editor cannot create a key past
// them, nor set such a value.
constexpr std::size_t MaxKeyNameLength = 255;
constexpr std::size_t MaxKeyDepth = 512;
constexpr std::size_t MaxValueNameLength = 16383;

enum class Problem : std::uint8_t {
    KeyNotOpened,          // a key line regedit does not open; the values under it are skipped
    ValueUnreadable,       // a value line regedit cannot read: the value is skipped
    BackslashNotDoubled,   // a string with a backslash before another character: it is dropped
    ValueBeforeAnyKey,     // a value line before any key line: skipped
    ValueUnderSkippedKey,  // a value under a key line that was skipped or deleted a key: skipped
    LineNotRead,           // neither key, value, comment nor blank: passed over
};

struct Note {
    int line = 0;
    Problem problem = Problem::LineNotRead;
    // For ValueUnderSkippedKey: the key line above it deleted its key ([-key]), rather than being
    // one regedit does not open.
    bool afterDeletion = false;
    std::uint32_t detail = 0;  // in Script::details
};

// A script of millions of lines that regedit skips would otherwise hold a note for each of them:
// of each kind of note (each Problem, and a value under a deleted key apart from one under a key
// line not opened) the first this many are held, with their words; the rest are only counted.
constexpr std::size_t NotesHeldPerKind = 1000;
constexpr std::size_t ProblemCount = 6;

struct Script {
    Encoding encoding = Encoding::Ansi;
    Format format = Format::NotAScript;
    std::string refusal;  // why nothing is imported, for NotAScript and NothingImported
    // What the keys and operations point into: the file's bytes, or the text decoded from UTF-16.
    std::shared_ptr<const std::string> text;
    std::vector<KeyName> keys;          // what the operations' `key` refers to
    std::vector<Operation> operations;  // in the order regedit carries them out
    // The first NotesHeldPerKind notes of each kind, in the order of their lines.
    std::vector<Note> notes;
    // Every note, held or not, by its problem; and of ValueUnderSkippedKey those after a deletion.
    std::array<int, ProblemCount> noteCounts{};
    int afterDeletionCount = 0;
    // What is wrong, or what regedit stores, in a few words: each wording is held once, however
    // many notes give it (a script of a million lines that regedit passes over holds it once).
    std::vector<std::string> details;
    int lineCount = 0;
    bool lastLineEnded = true;  // false when the file's last line has no line end (regedit reads it all the same)

    const KeyName& KeyOf(const Operation& operation) const { return keys[operation.key]; }
    const std::string& Detail(const Note& note) const { return details[note.detail]; }
    int NoteCount(Problem problem) const { return noteCounts[static_cast<std::size_t>(problem)]; }
    // A value's name as regedit stores it ("" for the default value).
    std::string Name(const Operation& operation) const;
    // Whether a value's name is `name`, compared without case as the registry compares names.
    bool NameIs(const Operation& operation, std::string_view name) const;
    // A set value's type and data, as RegQueryValueExA gives them back.
    RegistryValue Value(const Operation& operation) const;
};

// The text must be less than 2 GiB (lines are counted in an int; files are read up to 64 MiB).
Script Read(std::shared_ptr<const std::string> fileBytes);
// The same on a copy of the bytes.
Script Read(const std::string& fileBytes);

// What a script does, counted as a person reads it: values set or deleted, the distinct keys
// they are in (with the keys made or deleted), and the key and value lines skipped.
struct Summary {
    int values = 0;
    int keys = 0;
    int skipped = 0;
};
Summary Summarize(const Script& script);

// A script read once, with its summary, for every machine that imports the same file.
struct ReadOnce {
    Script script;
    Summary summary;
};

// Carries out the script's operations on a registry.
void Apply(const Script& script, Registry& registry);

// Carries out the script's operations, in their order, on anything that holds keys as a registry
// does (Apply's registry, or a listing of what it would hold): the key of the values that follow
// a key line is made once, not looked up again for each of them; a deleted key is looked up again
// by the next line that needs it; deleting a value makes no key. `target` gives
// `Handle CreateKey(const KeyName&)`, `void DeleteTree(const KeyName&)`,
// `void SetValue(Handle, const Operation&)`, `void DeleteValue(Handle, const Operation&)` and
// `void DeleteValue(const KeyName&, const Operation&)`.
template <class Target>
void ApplyTo(const Script& script, Target& target)
{
    typename Target::Handle current{};
    bool haveCurrent = false;
    std::size_t currentKey = 0;
    const auto keyOf = [&](const Operation& operation) {
        if (!haveCurrent || currentKey != operation.key) {
            current = target.CreateKey(script.KeyOf(operation));
            haveCurrent = true;
            currentKey = operation.key;
        }
        return current;
    };
    for (const Operation& operation : script.operations) {
        switch (operation.kind) {
        case Operation::Kind::CreateKey: keyOf(operation); break;
        case Operation::Kind::DeleteKey:
            target.DeleteTree(script.KeyOf(operation));
            haveCurrent = false;
            break;
        case Operation::Kind::SetValue: target.SetValue(keyOf(operation), operation); break;
        case Operation::Kind::DeleteValue:
            if (haveCurrent && currentKey == operation.key) target.DeleteValue(current, operation);
            else target.DeleteValue(script.KeyOf(operation), operation);
            break;
        }
    }
}

// What the registry editor makes of its command line ("regedit /s a.reg "b c.reg""): its words
// after the program's name, blanks separating them and quotes holding blanks in one. /s (or -s)
// imports silently; any other switch is another task (an export, say), which imports nothing.
struct EditorCommand {
    bool silent = false;
    bool otherTask = false;
    std::vector<std::string> files;  // the scripts to import, in order
};
EditorCommand ReadEditorCommand(const std::string& commandLine);

}  // namespace Sim::RegScript
