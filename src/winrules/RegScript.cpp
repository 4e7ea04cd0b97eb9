// A registry script read as the registry editor reads it.
#include "RegScript.h"

#include <algorithm>
#include <set>
#include <string_view>
#include <utility>

#include "IniReader.h"
#include "Paths.h"

namespace Sim::RegScript {

namespace {

using Kind = Operation::Kind;

constexpr char Regedit4Header[] = "REGEDIT4";
constexpr char Version5Header[] = "Windows Registry Editor Version 5.00";

// The editor skips spaces and tabs only; other control characters are text.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The file's lines: CRLF, CR and LF each end one. A line is a C string to the editor, so a NUL
// ends what is read of it.
struct Lines {
    std::vector<std::string_view> lines;
    bool lastEnded = true;
};

Lines SplitLines(std::string_view text)
{
    Lines result;
    // As many lines as line ends, or fewer (a CRLF is one): counted first, so that the list of a
    // large script is made once.
    result.lines.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = start;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
        std::string_view line = text.substr(start, end - start);
        const std::size_t nul = line.find('\0');
        if (nul != std::string_view::npos) line = line.substr(0, nul);
        result.lines.push_back(line);
        if (end == text.size()) {
            result.lastEnded = false;
            break;
        }
        start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
    }
    return result;
}

std::string_view SkipBlanks(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    return text.substr(i);
}

// What may follow a value on its line: nothing but blanks, or a comment after ';'. ('#' begins a
// comment only at the start of a line.)
bool EndsCleanly(std::string_view rest)
{
    rest = SkipBlanks(rest);
    return rest.empty() || rest[0] == ';';
}

// A quoted name or string, from just after its opening quote: "\\" is a backslash and "\"" a
// quote; "\0" makes the line unreadable; any other character after a backslash stands for itself
// and the backslash is dropped. Returns false when the closing quote is missing.
struct Quoted {
    bool ok = false;
    std::string text;
    std::string_view rest;  // after the closing quote
    bool droppedBackslash = false;
    std::string why;
};

Quoted ReadQuoted(std::string_view text)
{
    Quoted quoted;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The text up to the next quote or backslash is taken whole.
        const std::size_t special = text.find_first_of("\"\\", i);
        const std::size_t plain = (special == std::string_view::npos ? text.size() : special) - i;
        if (plain > 0) {
            quoted.text.append(text.data() + i, plain);
            i += plain;
            if (i == text.size()) break;
        }
        const char c = text[i];
        if (c == '"') {
            quoted.ok = true;
            quoted.rest = text.substr(i + 1);
            return quoted;
        }
        if (c != '\\') {
            quoted.text += c;
            continue;
        }
        if (++i == text.size()) break;
        const char next = text[i];
        if (next == '0') {
            quoted.why = "\\0 in a string";
            return quoted;
        }
        if (next != '\\' && next != '"') quoted.droppedBackslash = true;
        quoted.text += next;
    }
    quoted.why = "the closing quote is missing";
    return quoted;
}

std::vector<std::uint8_t> StringData(const std::string& text)
{
    std::vector<std::uint8_t> data(text.begin(), text.end());
    data.push_back(0);
    return data;
}

// The data of hex(1), hex(2) and hex(7) as the ANSI registry functions give it back: in a
// "REGEDIT4" script the bytes are ANSI text, in a version 5 script UTF-16LE; either way the
// editor adds the terminator that a non-empty text lacks.
std::vector<std::uint8_t> TextData(std::vector<std::uint8_t> bytes, Format format)
{
    if (format == Format::Version5) {
        std::vector<std::uint8_t> ansi;
        for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
            const unsigned unit = bytes[i] | bytes[i + 1] << 8;
            ansi.push_back(unit <= 0xFF ? static_cast<std::uint8_t>(unit) : '?');
        }
        bytes = std::move(ansi);
    }
    if (!bytes.empty() && bytes.back() != 0) bytes.push_back(0);
    return bytes;
}

class Reader {
public:
    Reader(Script& script, const std::vector<std::string_view>& lines) : script_(script), lines_(lines) {}

    void ReadAll()
    {
        for (index_ = 1; index_ < lines_.size(); ++index_) {
            if (script_.format == Format::Win31) ReadWin31Line();
            else ReadLine();
        }
    }

private:
    enum class KeyState { None, Open, Skipped, Deleted };

    int LineNumber() const { return static_cast<int>(index_) + 1; }

    void Note(int line, Problem problem, std::string detail)
    {
        script_.notes.push_back({line, problem, std::move(detail)});
    }

    void ReadLine()
    {
        const std::string_view line = SkipBlanks(lines_[index_]);
        if (line.empty() || line[0] == ';' || line[0] == '#') return;
        if (line[0] == '[') return ReadKeyLine(line.substr(1));
        if (line[0] == '@' || line[0] == '"') return ReadValueLine(line);
        Note(LineNumber(), Problem::LineNotRead, "neither a key in brackets nor a value with its name in quotes");
    }

    void ReadKeyLine(std::string_view text)
    {
        const bool deletion = !text.empty() && text[0] == '-';
        if (deletion) text.remove_prefix(1);
        const std::size_t close = text.rfind(']');
        keyState_ = KeyState::Skipped;
        if (close == std::string_view::npos) {
            Note(LineNumber(), Problem::KeyNotOpened, "the closing bracket is missing");
            return;
        }
        std::string name(text.substr(0, close));
        const std::size_t slash = name.find('\\');
        const std::string rootName = name.substr(0, slash);
        const std::optional<RegistryRootKey> root = RootKeyNamed(rootName);
        if (!root) {
            Note(LineNumber(), Problem::KeyNotOpened, RootProblem(rootName));
            return;
        }
        std::string path = slash == std::string::npos ? std::string() : name.substr(slash + 1);
        while (!path.empty() && path.back() == '\\') path.pop_back();
        if (const std::string beyond = BeyondLimits(path); !beyond.empty()) {
            Note(LineNumber(), Problem::KeyNotOpened, beyond);
            return;
        }
        Operation operation;
        operation.kind = deletion ? Kind::DeleteKey : Kind::CreateKey;
        operation.line = LineNumber();
        operation.key = script_.keys.size();
        script_.keys.push_back({*root, std::move(path)});
        script_.operations.push_back(std::move(operation));
        keyState_ = deletion ? KeyState::Deleted : KeyState::Open;
        key_ = script_.keys.size() - 1;
    }

    // Why Windows cannot hold a key of this path, or "" when it can.
    static std::string BeyondLimits(const std::string& path)
    {
        if (path.empty()) return std::string();
        std::size_t levels = 0;
        std::size_t start = 0;
        for (;;) {
            ++levels;
            const std::size_t slash = path.find('\\', start);
            const std::size_t length = (slash == std::string::npos ? path.size() : slash) - start;
            if (length > MaxKeyNameLength) {
                return "a key name of " + std::to_string(length) + " characters, and Windows allows " +
                       std::to_string(MaxKeyNameLength);
            }
            if (slash == std::string::npos) break;
            start = slash + 1;
        }
        if (levels > MaxKeyDepth) {
            return "a key " + std::to_string(levels) + " levels deep, and Windows allows " + std::to_string(MaxKeyDepth);
        }
        return std::string();
    }

    static std::string RootProblem(const std::string& rootName)
    {
        static const std::pair<const char*, const char*> Short[] = {
            {"HKLM", "HKEY_LOCAL_MACHINE"}, {"HKCU", "HKEY_CURRENT_USER"}, {"HKCR", "HKEY_CLASSES_ROOT"},
            {"HKU", "HKEY_USERS"}, {"HKCC", "HKEY_CURRENT_CONFIG"}};
        for (const auto& [abbreviation, full] : Short) {
            if (SameName(rootName, abbreviation)) {
                return std::string("the root ") + rootName + " is abbreviated: regedit wants " + full;
            }
        }
        if (!rootName.empty() && IsBlank(rootName[0])) return "a blank before the root's name";
        return "the root " + rootName + " is not one of HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER, HKEY_USERS, "
               "HKEY_CLASSES_ROOT, HKEY_CURRENT_CONFIG";
    }

    void ReadValueLine(std::string_view text)
    {
        const int first = LineNumber();
        Operation operation;
        operation.line = first;
        std::string why;
        std::string dropped;
        bool ok = ReadValue(text, operation, why, dropped);
        if (!ok) {
            Note(first, Problem::ValueUnreadable, why);
        } else if (keyState_ == KeyState::None) {
            Note(first, Problem::ValueBeforeAnyKey, "no key line comes before it");
        } else if (keyState_ != KeyState::Open) {
            Note(first, Problem::ValueUnderSkippedKey,
                 keyState_ == KeyState::Deleted ? "it follows a key deletion" : "its key line was skipped");
        } else if (operation.name.size() > MaxValueNameLength) {
            Note(first, Problem::ValueUnreadable,
                 "a value name of " + std::to_string(operation.name.size()) + " characters, and Windows allows " +
                     std::to_string(MaxValueNameLength));
        } else {
            if (!dropped.empty()) Note(first, Problem::BackslashNotDoubled, dropped);
            operation.key = key_;
            script_.operations.push_back(std::move(operation));
        }
    }

    bool ReadValue(std::string_view text, Operation& operation, std::string& why, std::string& dropped)
    {
        if (text[0] == '@') {
            text.remove_prefix(1);
        } else {
            const Quoted name = ReadQuoted(text.substr(1));
            if (!name.ok) {
                why = "the name: " + name.why;
                return false;
            }
            if (name.droppedBackslash) dropped = "the name is stored as [" + name.text + "]";
            operation.name = name.text;
            text = name.rest;
        }
        text = SkipBlanks(text);
        if (text.empty() || text[0] != '=') {
            why = "no '=' after the name";
            return false;
        }
        text = SkipBlanks(text.substr(1));
        operation.kind = Kind::SetValue;
        if (!text.empty() && text[0] == '"') {
            const Quoted value = ReadQuoted(text.substr(1));
            if (!value.ok) {
                why = "the string: " + value.why;
                return false;
            }
            if (!EndsCleanly(value.rest)) {
                why = "text after the string's closing quote";
                return false;
            }
            if (value.droppedBackslash) {
                dropped = (dropped.empty() ? "" : dropped + "; ") + "the string is stored as [" + value.text + "]";
            }
            operation.value = {REG_SZ, StringData(value.text)};
            return true;
        }
        if (!text.empty() && text[0] == '-') {
            if (!EndsCleanly(text.substr(1))) {
                why = "text after the '-' of a deletion";
                return false;
            }
            operation.kind = Kind::DeleteValue;
            return true;
        }
        if (text.substr(0, 6) == "dword:") return ReadDword(SkipBlanks(text.substr(6)), operation, why);
        if (text.substr(0, 4) == "hex:") {
            operation.value.type = REG_BINARY;
            return ReadHex(text.substr(4), operation, why);
        }
        if (text.substr(0, 4) == "hex(") {
            std::size_t i = 4;
            std::uint64_t type = 0;
            while (i < text.size() && HexDigit(text[i]) >= 0 && i < 13) type = type * 16 + HexDigit(text[i++]);
            if (i == 4 || i > 12 || text.substr(i, 2) != "):") {
                why = "hex(N): wants 1 to 8 hexadecimal digits for N";
                return false;
            }
            operation.value.type = static_cast<std::uint32_t>(type);
            return ReadHex(text.substr(i + 2), operation, why);
        }
        why = "the data is neither a string in quotes, '-', dword: nor hex:";
        return false;
    }

    static bool ReadDword(std::string_view text, Operation& operation, std::string& why)
    {
        std::uint32_t value = 0;
        std::size_t digits = 0;
        while (digits < text.size() && HexDigit(text[digits]) >= 0) value = value * 16 + HexDigit(text[digits++]);
        if (digits == 0 || digits > 8 || !EndsCleanly(text.substr(digits))) {
            why = "dword: wants 1 to 8 hexadecimal digits and nothing after them";
            return false;
        }
        operation.value = {REG_DWORD,
                           {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                            static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)}};
        return true;
    }

    // Bytes as two hexadecimal digits each, separated by commas. A line ending in ",\" (blanks
    // and a ';' comment may follow) goes on with the next line that is not blank or a ';' comment;
    // a '#' line there, or any text that is not bytes, makes the value unreadable and ends it.
    bool ReadHex(std::string_view text, Operation& operation, std::string& why)
    {
        enum class After { Start, Comma, Byte, LineStart } after = After::Start;
        std::vector<std::uint8_t> bytes;
        for (;;) {
            text = SkipBlanks(text);
            if (text.empty() || text[0] == ';') {
                if (after != After::LineStart) break;
                if (!NextLine(text)) break;
                continue;
            }
            const char c = text[0];
            if (HexDigit(c) >= 0) {
                if (after == After::Byte) return Fail(why, "a blank inside the bytes");
                unsigned value = 0;
                std::size_t i = 0;
                while (i < text.size() && HexDigit(text[i]) >= 0 && value <= 0xFF) value = value * 16 + HexDigit(text[i++]);
                if (value > 0xFF) return Fail(why, "a byte of more than two hexadecimal digits");
                bytes.push_back(static_cast<std::uint8_t>(value));
                text.remove_prefix(i);
                after = After::Byte;
            } else if (c == ',') {
                if (after != After::Byte) return Fail(why, "a comma without a byte before it");
                text.remove_prefix(1);
                after = After::Comma;
            } else if (c == '\\' && (after == After::Start || after == After::Comma)) {
                if (!EndsCleanly(text.substr(1))) return Fail(why, "text after the '\\' that continues the bytes");
                if (!NextLine(text)) break;  // the file ends: what was read is the value
                after = After::LineStart;
            } else if (c == '\\') {
                return Fail(why, "a '\\' that continues the bytes must follow a comma");
            } else if (c == '#' && after == After::LineStart) {
                return Fail(why, "a '#' line inside continued bytes");
            } else {
                return Fail(why, std::string("'") + c + "' among the bytes");
            }
        }
        const std::uint32_t type = operation.value.type;
        const bool isText = type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
        operation.value.data = isText ? TextData(std::move(bytes), script_.format) : std::move(bytes);
        return true;
    }

    static bool Fail(std::string& why, const std::string& what)
    {
        why = what;
        return false;
    }

    bool NextLine(std::string_view& text)
    {
        if (index_ + 1 >= lines_.size()) return false;
        text = lines_[++index_];
        return true;
    }

    // "HKEY_CLASSES_ROOT\key" at the very start of a line (in that case), then after blanks an
    // optional '=' with one blank after it, then the default value's text to the line's end.
    void ReadWin31Line()
    {
        static constexpr std::string_view Root = "HKEY_CLASSES_ROOT\\";
        std::string_view line = lines_[index_];
        if (line.substr(0, Root.size()) != Root) {
            if (!SkipBlanks(line).empty()) Note(LineNumber(), Problem::LineNotRead, "not a line HKEY_CLASSES_ROOT\\key = text");
            return;
        }
        line.remove_prefix(Root.size());
        const std::size_t blank = line.find(' ');
        std::string path(line.substr(0, blank));
        while (!path.empty() && path.back() == '\\') path.pop_back();
        std::string_view rest = blank == std::string_view::npos ? std::string_view() : line.substr(blank);
        while (!rest.empty() && rest[0] == ' ') rest.remove_prefix(1);
        if (!rest.empty() && rest[0] == '=') {
            rest.remove_prefix(1);
            if (!rest.empty() && rest[0] == ' ') rest.remove_prefix(1);
        }
        if (const std::string beyond = BeyondLimits(path); !beyond.empty()) {
            Note(LineNumber(), Problem::KeyNotOpened, beyond);
            return;
        }
        Operation operation;
        operation.kind = Kind::SetValue;
        operation.line = LineNumber();
        operation.key = script_.keys.size();
        script_.keys.push_back({RegistryRootKey::ClassesRoot, std::move(path)});
        operation.value = {REG_SZ, StringData(std::string(rest))};
        script_.operations.push_back(std::move(operation));
    }

    Script& script_;
    const std::vector<std::string_view>& lines_;
    std::size_t index_ = 0;
    KeyState keyState_ = KeyState::None;
    std::size_t key_ = 0;  // the last key line's, in Script::keys
};

// Why the first bytes make no header, in the words a person who wrote the file would use.
std::string Refusal(const std::string& fileBytes, std::string_view header)
{
    if (fileBytes.empty()) return "the file is empty";
    if (fileBytes.size() >= 2 && fileBytes[0] != '\0' && fileBytes[1] == '\0') {
        return "UTF-16 without its byte-order mark (FF FE)";
    }
    if (fileBytes.compare(0, 3, "\xEF\xBB\xBF") == 0) return "UTF-8 with a byte-order mark, which regedit does not take";
    if (header.empty()) return "the first line is blank: it must be the header REGEDIT4 or " + std::string(Version5Header);
    std::string shown(header.substr(0, 40));
    for (char& c : shown) {
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) c = '?';
    }
    return "the first line [" + shown + "] is not the header REGEDIT4 or " + Version5Header;
}

}  // namespace

Script Read(const std::string& fileBytes)
{
    Script script;
    const bool utf16 = fileBytes.size() >= 2 && fileBytes[0] == '\xFF' && fileBytes[1] == '\xFE';
    script.encoding = utf16 ? Encoding::Utf16 : Encoding::Ansi;
    std::string converted;
    if (utf16) converted = Ini::Decode(fileBytes);
    const Lines lines = SplitLines(utf16 ? std::string_view(converted) : std::string_view(fileBytes));
    script.lineCount = static_cast<int>(lines.lines.size());
    script.lastLineEnded = lines.lastEnded;

    const std::string_view header = lines.lines.empty() ? std::string_view() : SkipBlanks(lines.lines[0]);
    if (header == Regedit4Header) {
        script.format = Format::Regedit4;
    } else if (header == Version5Header) {
        script.format = Format::Version5;
    } else if (header == "REGEDIT") {
        script.format = Format::Win31;
    } else if (header.substr(0, 7) == "REGEDIT") {
        script.format = Format::NothingImported;
        script.refusal = "the header [" + std::string(header.substr(0, 40)) +
                         "] begins with REGEDIT but is not REGEDIT4: regedit takes the file and imports nothing";
        return script;
    } else {
        script.refusal = Refusal(fileBytes, header);
        return script;
    }
    // An operation for each key or value line at most: the list is made once.
    std::size_t lineOperations = 0;
    for (const std::string_view line : lines.lines) {
        const std::string_view text = SkipBlanks(line);
        if (!text.empty() && (text[0] == '[' || text[0] == '"' || text[0] == '@')) ++lineOperations;
    }
    script.operations.reserve(script.format == Format::Win31 ? lines.lines.size() : lineOperations);
    Reader(script, lines.lines).ReadAll();
    return script;
}

Summary Summarize(const Script& script)
{
    Summary summary;
    // Each key line's path is folded once, however many values follow it.
    std::set<std::pair<int, std::string>> keys;
    for (const KeyName& key : script.keys) keys.insert({static_cast<int>(key.root), Folded(key.path)});
    for (const Operation& operation : script.operations) {
        if (operation.kind == Kind::SetValue || operation.kind == Kind::DeleteValue) ++summary.values;
    }
    summary.keys = static_cast<int>(keys.size());
    for (const Note& note : script.notes) {
        if (note.problem != Problem::BackslashNotDoubled && note.problem != Problem::LineNotRead) ++summary.skipped;
    }
    return summary;
}

void Apply(const Script& script, Registry& registry)
{
    // The key of the values that follow a key line is made once: its path is not looked up again
    // for each of them.
    Registry::Key* current = nullptr;
    std::size_t currentKey = 0;
    const auto keyOf = [&](const Operation& operation) -> Registry::Key& {
        if (current == nullptr || currentKey != operation.key) {
            const KeyName& name = script.KeyOf(operation);
            current = &registry.CreateKey(name.root, name.path);
            currentKey = operation.key;
        }
        return *current;
    };
    for (const Operation& operation : script.operations) {
        const KeyName& name = script.KeyOf(operation);
        switch (operation.kind) {
        case Kind::CreateKey: keyOf(operation); break;
        case Kind::DeleteKey:
            registry.DeleteTree(name.root, name.path);
            current = nullptr;
            break;
        case Kind::SetValue: Registry::SetValue(keyOf(operation), operation.name, operation.value); break;
        case Kind::DeleteValue: {
            // Deleting a value makes no key.
            if (current != nullptr && currentKey == operation.key) Registry::DeleteValue(*current, operation.name);
            else registry.DeleteValue(name.root, name.path, operation.name);
            break;
        }
        }
    }
}

}  // namespace Sim::RegScript
