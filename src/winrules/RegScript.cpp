// A registry script read as the registry editor reads it.
#include "RegScript.h"

#include <climits>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "ByteWords.h"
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

// Where the run of bytes from `at` that holds no CR, LF or NUL reaches: eight bytes are looked at
// at a time, and the last few of the run are left to the caller's byte-by-byte look.
std::size_t PlainRunEnd(const char* data, std::size_t at, std::size_t size)
{
    while (at + 8 <= size && !Bytes::HoldsLineEndOrNul(Bytes::WordAt(data, at))) at += 8;
    return at;
}

// The file's lines one after another: CRLF, CR and LF each end one. A line is a C string to the
// editor, so a NUL ends what is read of it. No list of lines is made: a large script's lines are
// taken as they are read, and a value is read again from where it stands in the text.
class LineWalker {
public:
    explicit LineWalker(std::string_view text, std::size_t at = 0) : text_(text), next_(at) {}

    // The next line, or false after the last one.
    bool Next(std::string_view& line)
    {
        if (next_ >= text_.size()) return false;
        line = Take();
        return true;
    }
    // The rest of the line from the place the walker was made at, which may be the file's end.
    std::string_view Rest() { return Take(); }

    int Count() const { return count_; }
    bool LastEnded() const { return lastEnded_; }

private:
    std::string_view Take()
    {
        const std::size_t start = next_;
        const std::size_t size = text_.size();
        const char* data = text_.data();
        std::size_t end = PlainRunEnd(data, start, size);
        while (end < size && data[end] != '\r' && data[end] != '\n' && data[end] != '\0') ++end;
        const std::size_t stop = end;
        while (end < size && data[end] != '\r' && data[end] != '\n') ++end;
        ++count_;
        if (end == size) {
            next_ = size;
            lastEnded_ = false;
        } else {
            next_ = end + (data[end] == '\r' && end + 1 < size && data[end + 1] == '\n' ? 2 : 1);
        }
        return text_.substr(start, stop - start);
    }

    std::string_view text_;
    std::size_t next_ = 0;
    int count_ = 0;
    bool lastEnded_ = true;
};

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
// and the backslash is dropped. `ok` is false when the closing quote is missing. The text as
// stored goes to `out` when one is given.
struct Quoted {
    bool ok = false;
    std::size_t length = 0;  // of the text as stored
    std::string_view rest;   // after the closing quote
    bool droppedBackslash = false;
    const char* why = "";
};

// Appending to the text as stored, in a string or as a value's bytes.
void Append(std::string& out, const char* data, std::size_t size) { out.append(data, size); }
void Append(std::vector<std::uint8_t>& out, const char* data, std::size_t size) { out.insert(out.end(), data, data + size); }

template <class Out>
Quoted ReadQuoted(std::string_view text, Out* out)
{
    Quoted quoted;
    const std::size_t size = text.size();
    std::size_t i = 0;
    while (i < size) {
        // The text up to the next quote or backslash is taken whole.
        std::size_t special = i;
        while (special < size && text[special] != '"' && text[special] != '\\') ++special;
        if (out != nullptr) Append(*out, text.data() + i, special - i);
        quoted.length += special - i;
        i = special;
        if (i == size) break;
        if (text[i] == '"') {
            quoted.ok = true;
            quoted.rest = text.substr(i + 1);
            return quoted;
        }
        if (++i == size) break;
        const char next = text[i++];
        if (next == '0') {
            quoted.why = "\\0 in a string";
            return quoted;
        }
        if (next != '\\' && next != '"') quoted.droppedBackslash = true;
        if (out != nullptr) Append(*out, &next, 1);
        ++quoted.length;
    }
    quoted.why = "the closing quote is missing";
    return quoted;
}

std::string StoredText(std::string_view afterQuote)
{
    std::string text;
    ReadQuoted(afterQuote, &text);
    return text;
}

std::vector<std::uint8_t> StringData(std::string_view text)
{
    std::vector<std::uint8_t> data;
    data.reserve(text.size() + 1);
    data.assign(text.begin(), text.end());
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

bool Fail(std::string& why, const std::string& what)
{
    why = what;
    return false;
}

// Bytes as two hexadecimal digits each, separated by commas. A line ending in ",\" (blanks
// and a ';' comment may follow) goes on with the next line that is not blank or a ';' comment;
// a '#' line there, or any text that is not bytes, makes the value unreadable and ends it. The
// bytes go to `out` when one is given; without it they are only checked.
bool ReadHex(std::string_view text, LineWalker& lines, std::vector<std::uint8_t>* out, std::string& why)
{
    enum class After { Start, Comma, Byte, LineStart } after = After::Start;
    // Three characters a byte on the first line: one allocation for most values.
    if (out != nullptr) out->reserve(out->size() + text.size() / 3 + 1);
    for (;;) {
        text = SkipBlanks(text);
        if (text.empty() || text[0] == ';') {
            if (after != After::LineStart) break;
            if (!lines.Next(text)) break;
            continue;
        }
        const char c = text[0];
        if (HexDigit(c) >= 0) {
            if (after == After::Byte) return Fail(why, "a blank inside the bytes");
            unsigned value = 0;
            std::size_t i = 0;
            while (i < text.size() && HexDigit(text[i]) >= 0 && value <= 0xFF) value = value * 16 + HexDigit(text[i++]);
            if (value > 0xFF) return Fail(why, "a byte of more than two hexadecimal digits");
            if (out != nullptr) out->push_back(static_cast<std::uint8_t>(value));
            text.remove_prefix(i);
            after = After::Byte;
        } else if (c == ',') {
            if (after != After::Byte) return Fail(why, "a comma without a byte before it");
            text.remove_prefix(1);
            after = After::Comma;
        } else if (c == '\\' && (after == After::Start || after == After::Comma)) {
            if (!EndsCleanly(text.substr(1))) return Fail(why, "text after the '\\' that continues the bytes");
            if (!lines.Next(text)) break;  // the file ends: what was read is the value
            after = After::LineStart;
        } else if (c == '\\') {
            return Fail(why, "a '\\' that continues the bytes must follow a comma");
        } else if (c == '#' && after == After::LineStart) {
            return Fail(why, "a '#' line inside continued bytes");
        } else {
            return Fail(why, std::string("'") + c + "' among the bytes");
        }
    }
    return true;
}

// Whether a name or string of a value line had a backslash dropped, and, unless enough such notes
// are held already, what they are stored as.
struct Dropped {
    bool any = false;
    bool worded = true;
    std::string words;

    void Add(const char* what, std::string_view afterQuote)
    {
        any = true;
        if (!worded) return;
        words = (words.empty() ? "" : words + "; ") + what + " is stored as [" + StoredText(afterQuote) + "]";
    }
};

// A value's data, from just after its '=' and the blanks after it: whether it sets the value or
// deletes it, and when `value` is given the type and data it sets. Bytes continued with ",\" are
// read on from `lines`. When the script is read the data is only checked (nothing is held); it
// is read again when it is asked for. `dropped`, when given, says what a string with a backslash
// before another character is stored as.
bool ReadData(std::string_view text, LineWalker& lines, Format format, Operation::Kind& kind, RegistryValue* value,
              std::string& why, Dropped* dropped)
{
    kind = Kind::SetValue;
    if (!text.empty() && text[0] == '"') {
        // The string's bytes go straight to the value, with the terminator after them.
        std::vector<std::uint8_t> stored;
        if (value != nullptr) stored.reserve(text.size());
        const Quoted quoted = ReadQuoted(text.substr(1), value != nullptr ? &stored : nullptr);
        if (!quoted.ok) return Fail(why, std::string("the string: ") + quoted.why);
        if (!EndsCleanly(quoted.rest)) return Fail(why, "text after the string's closing quote");
        if (quoted.droppedBackslash && dropped != nullptr) dropped->Add("the string", text.substr(1));
        if (value != nullptr) {
            stored.push_back(0);
            *value = {REG_SZ, std::move(stored)};
        }
        return true;
    }
    if (!text.empty() && text[0] == '-') {
        if (!EndsCleanly(text.substr(1))) return Fail(why, "text after the '-' of a deletion");
        kind = Kind::DeleteValue;
        return true;
    }
    if (text.substr(0, 6) == "dword:") {
        text = SkipBlanks(text.substr(6));
        std::uint32_t number = 0;
        std::size_t digits = 0;
        while (digits < text.size() && HexDigit(text[digits]) >= 0) number = number * 16 + HexDigit(text[digits++]);
        if (digits == 0 || digits > 8 || !EndsCleanly(text.substr(digits))) {
            return Fail(why, "dword: wants 1 to 8 hexadecimal digits and nothing after them");
        }
        if (value != nullptr) {
            *value = {REG_DWORD,
                      {static_cast<std::uint8_t>(number), static_cast<std::uint8_t>(number >> 8),
                       static_cast<std::uint8_t>(number >> 16), static_cast<std::uint8_t>(number >> 24)}};
        }
        return true;
    }
    std::uint32_t type = REG_BINARY;
    if (text.substr(0, 4) == "hex:") {
        text.remove_prefix(4);
    } else if (text.substr(0, 4) == "hex(") {
        std::size_t i = 4;
        std::uint64_t number = 0;
        while (i < text.size() && HexDigit(text[i]) >= 0 && i < 13) number = number * 16 + HexDigit(text[i++]);
        if (i == 4 || i > 12 || text.substr(i, 2) != "):") return Fail(why, "hex(N): wants 1 to 8 hexadecimal digits for N");
        type = static_cast<std::uint32_t>(number);
        text.remove_prefix(i + 2);
    } else {
        return Fail(why, "the data is neither a string in quotes, '-', dword: nor hex:");
    }
    std::vector<std::uint8_t> bytes;
    if (!ReadHex(text, lines, value != nullptr ? &bytes : nullptr, why)) return false;
    if (value != nullptr) {
        const bool isText = type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
        *value = {type, isText ? TextData(std::move(bytes), format) : std::move(bytes)};
    }
    return true;
}

class Reader {
public:
    // `lines` stands after the header.
    Reader(Script& script, std::string_view text, LineWalker& lines) : script_(script), text_(text), lines_(lines) {}

    void ReadAll()
    {
        std::string_view line;
        while (lines_.Next(line)) {
            if (script_.format == Format::Win31) ReadWin31Line(line);
            else ReadLine(line);
        }
    }

private:
    enum class KeyState { None, Open, Skipped, Deleted };

    int LineNumber() const { return lines_.Count(); }

    std::uint32_t Offset(std::string_view part) const { return static_cast<std::uint32_t>(part.data() - text_.data()); }

    // Of each kind, the first NotesHeldPerKind notes are held; past them a note is only counted,
    // and its words are not even made (a script of a million bad root names would otherwise hold a
    // wording for each). `words()` gives them.
    static std::size_t KindOf(Problem problem, bool afterDeletion)
    {
        return afterDeletion ? ProblemCount : static_cast<std::size_t>(problem);
    }
    bool Holds(Problem problem, bool afterDeletion = false) const
    {
        return held_[KindOf(problem, afterDeletion)] < NotesHeldPerKind;
    }

    template <class Words>
    void Note(int line, Problem problem, Words words, bool afterDeletion = false)
    {
        ++script_.noteCounts[static_cast<std::size_t>(problem)];
        if (afterDeletion) ++script_.afterDeletionCount;
        std::size_t& held = held_[KindOf(problem, afterDeletion)];
        if (held >= NotesHeldPerKind) return;
        ++held;
        script_.notes.push_back({line, problem, afterDeletion, Worded(problem, words())});
    }

    // A wording given before is not held again: the last one is compared first, as notes of
    // one kind often follow each other by the thousand. What a string is stored as is seldom
    // the same twice, and is held as it is.
    std::uint32_t Worded(Problem problem, std::string_view detail)
    {
        std::vector<std::string>& details = script_.details;
        if (details.empty() || details[lastDetail_] != detail) {
            const auto add = [&details, detail] {
                details.emplace_back(detail);
                return static_cast<std::uint32_t>(details.size() - 1);
            };
            if (problem == Problem::BackslashNotDoubled) {
                lastDetail_ = add();
            } else if (const auto known = detailIndex_.find(std::string(detail)); known != detailIndex_.end()) {
                lastDetail_ = known->second;
            } else {
                lastDetail_ = add();
                detailIndex_.emplace(detail, lastDetail_);
            }
        }
        return lastDetail_;
    }

    static auto Words(const char* words)
    {
        return [words] { return std::string_view(words); };
    }

    void ReadLine(std::string_view rawLine)
    {
        const std::string_view line = SkipBlanks(rawLine);
        if (line.empty() || line[0] == ';' || line[0] == '#') return;
        if (line[0] == '[') return ReadKeyLine(line.substr(1));
        if (line[0] == '@' || line[0] == '"') return ReadValueLine(line);
        Note(LineNumber(), Problem::LineNotRead, Words("neither a key in brackets nor a value with its name in quotes"));
    }

    void ReadKeyLine(std::string_view text)
    {
        const bool deletion = !text.empty() && text[0] == '-';
        if (deletion) text.remove_prefix(1);
        const std::size_t close = text.rfind(']');
        keyState_ = KeyState::Skipped;
        if (close == std::string_view::npos) {
            Note(LineNumber(), Problem::KeyNotOpened, Words("the closing bracket is missing"));
            return;
        }
        const std::string_view name = text.substr(0, close);
        const std::size_t slash = name.find('\\');
        const std::string_view rootName = name.substr(0, slash);
        const std::optional<RegistryRootKey> root = RootKeyNamed(rootName);
        if (!root) {
            Note(LineNumber(), Problem::KeyNotOpened, [rootName] { return RootProblem(std::string(rootName)); });
            return;
        }
        std::string_view path = slash == std::string_view::npos ? name.substr(name.size()) : name.substr(slash + 1);
        while (!path.empty() && path.back() == '\\') path.remove_suffix(1);
        if (const std::string beyond = BeyondLimits(path); !beyond.empty()) {
            Note(LineNumber(), Problem::KeyNotOpened, [&beyond] { return beyond; });
            return;
        }
        Operation operation;
        operation.kind = deletion ? Kind::DeleteKey : Kind::CreateKey;
        operation.line = LineNumber();
        operation.key = static_cast<std::uint32_t>(script_.keys.size());
        script_.keys.push_back({*root, path});
        script_.operations.push_back(operation);
        keyState_ = deletion ? KeyState::Deleted : KeyState::Open;
        key_ = operation.key;
    }

    // Why Windows cannot hold a key of this path, or "" when it can.
    static std::string BeyondLimits(std::string_view path)
    {
        if (path.empty()) return std::string();
        std::size_t levels = 0;
        std::size_t start = 0;
        for (;;) {
            ++levels;
            const std::size_t slash = path.find('\\', start);
            const std::size_t length = (slash == std::string_view::npos ? path.size() : slash) - start;
            if (length > MaxKeyNameLength) {
                return "a key name of " + std::to_string(length) + " characters, and Windows allows " +
                       std::to_string(MaxKeyNameLength);
            }
            if (slash == std::string_view::npos) break;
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
        Dropped dropped;
        dropped.worded = Holds(Problem::BackslashNotDoubled);
        std::size_t nameLength = 0;
        const bool ok = ReadValue(text, operation, nameLength, why, dropped);
        if (!ok) {
            Note(first, Problem::ValueUnreadable, [&why] { return why; });
        } else if (keyState_ == KeyState::None) {
            Note(first, Problem::ValueBeforeAnyKey, Words("no key line comes before it"));
        } else if (keyState_ != KeyState::Open) {
            const bool deleted = keyState_ == KeyState::Deleted;
            Note(first, Problem::ValueUnderSkippedKey, Words(deleted ? "it follows a key deletion" : "its key line was skipped"),
                 deleted);
        } else if (nameLength > MaxValueNameLength) {
            Note(first, Problem::ValueUnreadable, [nameLength] {
                return "a value name of " + std::to_string(nameLength) + " characters, and Windows allows " +
                       std::to_string(MaxValueNameLength);
            });
        } else {
            if (dropped.any) Note(first, Problem::BackslashNotDoubled, [&dropped] { return dropped.words; });
            operation.key = key_;
            script_.operations.push_back(operation);
        }
    }

    // `nameLength` is that of the name as stored.
    bool ReadValue(std::string_view text, Operation& operation, std::size_t& nameLength, std::string& why,
                   Dropped& dropped)
    {
        if (text[0] == '@') {
            text.remove_prefix(1);
        } else {
            const std::string_view afterQuote = text.substr(1);
            const Quoted name = ReadQuoted(afterQuote, static_cast<std::string*>(nullptr));
            if (!name.ok) return Fail(why, std::string("the name: ") + name.why);
            if (name.droppedBackslash) dropped.Add("the name", afterQuote);
            operation.nameAt = Offset(afterQuote);
            nameLength = name.length;
            text = name.rest;
        }
        text = SkipBlanks(text);
        if (text.empty() || text[0] != '=') return Fail(why, "no '=' after the name");
        text = SkipBlanks(text.substr(1));
        operation.dataAt = Offset(text);
        Kind kind = Kind::SetValue;
        const bool ok = ReadData(text, lines_, script_.format, kind, nullptr, why, &dropped);
        operation.kind = kind;
        return ok;
    }

    // "HKEY_CLASSES_ROOT\key" at the very start of a line (in that case), then after blanks an
    // optional '=' with one blank after it, then the default value's text to the line's end.
    void ReadWin31Line(std::string_view line)
    {
        static constexpr std::string_view Root = "HKEY_CLASSES_ROOT\\";
        if (line.substr(0, Root.size()) != Root) {
            if (!SkipBlanks(line).empty()) Note(LineNumber(), Problem::LineNotRead, Words("not a line HKEY_CLASSES_ROOT\\key = text"));
            return;
        }
        line.remove_prefix(Root.size());
        const std::size_t blank = line.find(' ');
        std::string_view path = line.substr(0, blank);
        while (!path.empty() && path.back() == '\\') path.remove_suffix(1);
        std::string_view rest = line.substr(blank == std::string_view::npos ? line.size() : blank);
        while (!rest.empty() && rest[0] == ' ') rest.remove_prefix(1);
        if (!rest.empty() && rest[0] == '=') {
            rest.remove_prefix(1);
            if (!rest.empty() && rest[0] == ' ') rest.remove_prefix(1);
        }
        if (const std::string beyond = BeyondLimits(path); !beyond.empty()) {
            Note(LineNumber(), Problem::KeyNotOpened, [&beyond] { return beyond; });
            return;
        }
        Operation operation;
        operation.kind = Kind::SetValue;
        operation.line = LineNumber();
        operation.key = static_cast<std::uint32_t>(script_.keys.size());
        operation.dataAt = Offset(rest);
        script_.keys.push_back({RegistryRootKey::ClassesRoot, path});
        script_.operations.push_back(operation);
    }

    Script& script_;
    std::string_view text_;
    LineWalker& lines_;
    KeyState keyState_ = KeyState::None;
    std::uint32_t key_ = 0;  // the last key line's, in Script::keys
    std::unordered_map<std::string, std::uint32_t> detailIndex_;  // the wordings held, in Script::details
    std::uint32_t lastDetail_ = 0;
    std::array<std::size_t, ProblemCount + 1> held_{};  // notes held of each kind (KindOf)
};

// An operation for each line at most: the lines are counted first (their ends, a CRLF once), so
// that the list of a large script is made once. The list's pages that no operation fills are
// never touched, so the blank and continued lines cost no memory.
std::size_t LinesAtMost(std::string_view text)
{
    std::size_t ends = 0;
    const std::size_t size = text.size();
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    // Without a branch, so that the compiler can take many bytes at a time.
    for (std::size_t i = 0; i + 1 < size; ++i) {
        ends += static_cast<unsigned>(bytes[i] == '\n') | (static_cast<unsigned>(bytes[i] == '\r') & static_cast<unsigned>(bytes[i + 1] != '\n'));
    }
    return ends + 1;
}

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

Script Read(std::shared_ptr<const std::string> fileBytes)
{
    Script script;
    if (!fileBytes) fileBytes = std::make_shared<const std::string>();
    const std::string& bytes = *fileBytes;
    const bool utf16 = bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE';
    script.encoding = utf16 ? Encoding::Utf16 : Encoding::Ansi;
    script.text = utf16 ? std::make_shared<const std::string>(Ini::Decode(bytes)) : fileBytes;
    const std::string_view text(*script.text);
    if (text.size() > static_cast<std::size_t>(INT_MAX)) throw std::length_error("a registry script of 2 GiB or more");
    LineWalker lines(text);
    std::string_view header;
    if (lines.Next(header)) header = SkipBlanks(header);
    // A script that imports nothing is still counted to its last line.
    const auto countRest = [&script, &lines] {
        for (std::string_view line; lines.Next(line);) {
        }
        script.lineCount = lines.Count();
        script.lastLineEnded = lines.LastEnded();
    };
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
        countRest();
        return script;
    } else {
        script.refusal = Refusal(bytes, header);
        countRest();
        return script;
    }
    script.operations.reserve(LinesAtMost(text));
    Reader(script, text, lines).ReadAll();
    script.lineCount = lines.Count();
    script.lastLineEnded = lines.LastEnded();
    return script;
}

Script Read(const std::string& fileBytes) { return Read(std::make_shared<const std::string>(fileBytes)); }

namespace {

// A value's name as written when it holds no backslash, so that it is stored as written; none
// when it does.
std::optional<std::string_view> PlainName(std::string_view text, const Operation& operation)
{
    const std::string_view from = text.substr(operation.nameAt);
    std::size_t end = 0;
    while (end < from.size() && from[end] != '"' && from[end] != '\\') ++end;
    if (end < from.size() && from[end] == '"') return from.substr(0, end);
    return std::nullopt;
}

}  // namespace

std::string Script::Name(const Operation& operation) const
{
    if (operation.nameAt == 0) return std::string();
    if (const std::optional<std::string_view> plain = PlainName(*text, operation)) return std::string(*plain);
    return StoredText(std::string_view(*text).substr(operation.nameAt));
}

bool Script::NameIs(const Operation& operation, std::string_view name) const
{
    if (operation.nameAt == 0) return name.empty();
    if (const std::optional<std::string_view> plain = PlainName(*text, operation)) return SameName(*plain, name);
    return SameName(StoredText(std::string_view(*text).substr(operation.nameAt)), name);
}

RegistryValue Script::Value(const Operation& operation) const
{
    RegistryValue value;
    if (operation.kind != Kind::SetValue) return value;
    LineWalker lines(*text, operation.dataAt);
    const std::string_view data = lines.Rest();
    if (format == Format::Win31) return {REG_SZ, StringData(data)};
    Operation::Kind kind = Kind::SetValue;
    std::string why;
    ReadData(data, lines, format, kind, &value, why, nullptr);
    return value;
}

namespace {

// A hash of a path that is the same for every spelling of it that differs only in case (A to Z
// as a to z, as SameName compares): eight bytes at a time, as paths may be 130,000 characters.
std::uint64_t FoldedHash(std::string_view path)
{
    constexpr std::uint64_t Multiplier = 0x9E3779B97F4A7C15ull;
    const auto folded = Bytes::FoldedWord;
    std::uint64_t hash = path.size() * Multiplier;
    std::size_t i = 0;
    for (; i + 8 <= path.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, path.data() + i, sizeof word);
        hash = (hash ^ folded(word)) * Multiplier;
        hash ^= hash >> 29;
    }
    std::uint64_t last = 0;
    for (std::size_t shift = 0; i < path.size(); ++i, shift += 8) {
        last |= static_cast<std::uint64_t>(static_cast<unsigned char>(path[i])) << shift;
    }
    hash = (hash ^ folded(last)) * Multiplier;
    return hash ^ (hash >> 32);
}

}  // namespace

Summary Summarize(const Script& script)
{
    Summary summary;
    // Distinct keys by their paths compared without case, in place: each path is folded into its
    // hash once, however many values follow it, and no folded copy is made.
    std::vector<std::uint64_t> hashes;
    hashes.reserve(script.keys.size());
    for (const KeyName& key : script.keys) hashes.push_back(FoldedHash(key.path) ^ static_cast<std::uint64_t>(key.root));
    const auto hashOf = [&hashes](std::size_t key) { return static_cast<std::size_t>(hashes[key]); };
    const auto same = [&script](std::size_t left, std::size_t right) {
        const KeyName& a = script.keys[left];
        const KeyName& b = script.keys[right];
        return a.root == b.root && SameName(a.path, b.path);
    };
    std::unordered_set<std::size_t, decltype(hashOf), decltype(same)> keys(script.keys.size(), hashOf, same);
    for (std::size_t i = 0; i < script.keys.size(); ++i) keys.insert(i);
    for (const Operation& operation : script.operations) {
        if (operation.kind == Kind::SetValue || operation.kind == Kind::DeleteValue) ++summary.values;
    }
    summary.keys = static_cast<int>(keys.size());
    for (const Problem problem : {Problem::KeyNotOpened, Problem::ValueUnreadable, Problem::ValueBeforeAnyKey,
                                  Problem::ValueUnderSkippedKey}) {
        summary.skipped += script.NoteCount(problem);
    }
    return summary;
}

namespace {

// The registry as ApplyTo's target.
struct RegistryTarget {
    using Handle = Registry::Key*;
    const Script& script;
    Registry& registry;

    Handle CreateKey(const KeyName& name) { return &registry.CreateKey(name.root, std::string(name.path)); }
    void DeleteTree(const KeyName& name) { registry.DeleteTree(name.root, std::string(name.path)); }
    void SetValue(Handle key, const Operation& operation)
    {
        Registry::SetValue(*key, script.Name(operation), script.Value(operation));
    }
    void DeleteValue(Handle key, const Operation& operation) { Registry::DeleteValue(*key, script.Name(operation)); }
    void DeleteValue(const KeyName& name, const Operation& operation)
    {
        registry.DeleteValue(name.root, std::string(name.path), script.Name(operation));
    }
};

}  // namespace

void Apply(const Script& script, Registry& registry)
{
    RegistryTarget target{script, registry};
    ApplyTo(script, target);
}

EditorCommand ReadEditorCommand(const std::string& commandLine)
{
    EditorCommand command;
    std::size_t i = 0;
    bool first = true;
    while (i < commandLine.size()) {
        while (i < commandLine.size() && (commandLine[i] == ' ' || commandLine[i] == '\t')) ++i;
        if (i == commandLine.size()) break;
        std::string word;
        bool quoted = false;
        for (; i < commandLine.size() && (quoted || (commandLine[i] != ' ' && commandLine[i] != '\t')); ++i) {
            if (commandLine[i] == '"') quoted = !quoted;
            else word += commandLine[i];
        }
        if (first) {
            first = false;
            continue;
        }
        if (!word.empty() && (word[0] == '/' || word[0] == '-')) {
            if (SameName(word.substr(1), "s")) command.silent = true;
            else command.otherTask = true;
        } else if (!command.otherTask) {
            command.files.push_back(word);
        }
    }
    return command;
}

}  // namespace Sim::RegScript
