// GetPrivateProfileStringA and GetPrivateProfileIntA over the bytes of an INI file.
#include "IniReader.h"

#include <array>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "ByteWords.h"
#include "Paths.h"

namespace Sim::Ini {

using Bytes::LineEnds;
using Bytes::NextOf;

std::string ProfilePath(const std::string& file)
{
    return file.find_first_of("\\/:") != std::string::npos ? file : JoinPath("C:\\Windows", file);
}

namespace {

std::string_view Trimmed(std::string_view text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsProfileBlank(text[begin])) ++begin;
    while (end > begin && IsProfileBlank(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

// Names and values are kept as C strings, so a NUL byte ends them.
std::string_view ViewUpToNul(std::string_view text)
{
    // Most names are short: a call to search each would cost more than looking at it.
    if (text.size() > 32) return text.substr(0, text.find('\0'));
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '\0') return text.substr(0, at);
    }
    return text;
}

// SameName for a name not yet copied out of its line.
bool NameIs(std::string_view left, const std::string& right) { return SameName(left, right); }

// CRLF, CR alone and LF alone each end a line; visit(number, line) returns false to stop. The next
// CR and the next LF are each searched for once and kept, so a large file costs one pass.
template <class Visit>
void ForEachLine(const std::string& text, Visit visit)
{
    const std::string_view all(text);
    std::size_t nextCr = NextOf(all, '\r', 0);
    std::size_t nextLf = NextOf(all, '\n', 0);
    std::size_t start = 0;
    int number = 1;
    for (;;) {
        if (nextCr < start) nextCr = NextOf(all, '\r', start);
        if (nextLf < start) nextLf = NextOf(all, '\n', start);
        const std::size_t end = nextCr < nextLf ? nextCr : nextLf;
        if (!visit(number, all.substr(start, end - start))) return;
        if (end == all.size()) return;
        start = end + (all[end] == '\r' && end + 1 < all.size() && all[end + 1] == '\n' ? 2 : 1);
        if (start == all.size()) return;  // the last line end closes the last line
        ++number;
    }
}

// Whether a line can be a section header: its first character that is not a blank is '['.
bool MayBeHeader(std::string_view rawLine)
{
    for (char c : rawLine) {
        if (!IsProfileBlank(c)) return c == '[';
    }
    return false;
}

std::uint32_t CopyOut(const std::string& text, char* buffer, std::uint32_t size)
{
    const std::size_t length = text.size() < size - 1 ? text.size() : size - 1;
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
    return static_cast<std::uint32_t>(length);
}

// Copies a value or default into the buffer with one pair of matching quotes, double or single,
// around the whole text removed. The opening quote is skipped before the text is cut to the
// buffer and the last character dropped after, when the buffer held the rest of the text: so a
// quoted text whose inner part just fits loses its last character ("val2" in 5 bytes is "val").
std::uint32_t CopyWithoutQuotes(const std::string& text, char* buffer, std::uint32_t size)
{
    const bool quoted = text.size() >= 2 && (text.front() == '"' || text.front() == '\'') && text.back() == text.front();
    if (!quoted) return CopyOut(text, buffer, size);
    const std::string rest = text.substr(1);
    std::uint32_t length = CopyOut(rest, buffer, size);
    if (size >= rest.size() && length > 0) buffer[--length] = '\0';
    return length;
}

char AnsiOf(unsigned codeUnit) { return codeUnit <= 0xFF ? static_cast<char>(codeUnit) : '?'; }

}  // namespace

std::string Decode(const std::string& fileBytes)
{
    if (fileBytes.size() < 2 || fileBytes[0] != '\xFF' || fileBytes[1] != '\xFE') return fileBytes;
    std::string text;
    text.reserve(fileBytes.size() / 2);
    for (std::size_t i = 2; i + 1 < fileBytes.size(); i += 2) {
        const unsigned low = static_cast<unsigned char>(fileBytes[i]);
        const unsigned high = static_cast<unsigned char>(fileBytes[i + 1]);
        text += AnsiOf(low | high << 8);
    }
    return text;
}

Line LineOf(int number, std::string_view rawLine)
{
    Line line;
    line.number = number;
    const std::string_view text = Trimmed(rawLine);
    const std::size_t close = !text.empty() && text[0] == '[' ? text.rfind(']') : std::string::npos;
    // Searched for only when the line is no header or comment: a check reads the headers of
    // hundreds of thousands of sections.
    const std::size_t equals = text.empty() || (close != std::string::npos && close > 0) || text[0] == ';'
                                   ? std::string::npos
                                   : text.find('=');
    if (text.empty()) {
        line.kind = LineKind::Blank;
    } else if (close != std::string::npos && close > 0) {
        line.kind = LineKind::Section;
        line.name = ViewUpToNul(Trimmed(text.substr(1, close - 1)));
    } else if (text[0] == ';') {
        line.kind = LineKind::Comment;
        line.name = ViewUpToNul(text);
    } else if (equals != std::string::npos) {
        line.kind = LineKind::Key;
        line.name = ViewUpToNul(Trimmed(text.substr(0, equals)));
        line.value = ViewUpToNul(Trimmed(text.substr(equals + 1)));
    } else {
        line.kind = LineKind::Other;
        line.name = ViewUpToNul(text);
    }
    return line;
}

namespace {

// Whether a line that is no section header is the key `key`, read as ReadLine reads it but
// without copying the line: what a search passes over for every other line of its section.
bool IsKeyLine(std::string_view rawLine, const std::string& key)
{
    const std::string_view text = Trimmed(rawLine);
    if (text.empty() || text[0] == ';') return false;
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos) return false;
    const std::string_view name = Trimmed(text.substr(0, equals));
    return NameIs(name.substr(0, name.find('\0')), key);
}

bool IsUtf16(const std::string& fileBytes) { return fileBytes.size() >= 2 && fileBytes[0] == '\xFF' && fileBytes[1] == '\xFE'; }

}  // namespace

std::vector<Line> Scan(const std::string& fileBytes)
{
    std::vector<Line> lines;
    const auto text = std::make_shared<const std::string>(Decode(fileBytes));
    ForEachLine(*text, [&lines, &text](int number, std::string_view rawLine) {
        lines.push_back(LineOf(number, rawLine));
        lines.back().text = text;
        return true;
    });
    return lines;
}

namespace {

// What a byte is to FindValue's pass: a blank (line ends among them), the first character of a
// line worth reading, or anything else.
enum class ByteRole : unsigned char { Other, Blank, Wanted };

// The roles outside the wanted section, the same for every search: blanks, and '[' (a line that
// may be a header). Made once, at compile time: FindValue is asked for every key a run reads.
constexpr std::array<ByteRole, 256> BaseRoles()
{
    std::array<ByteRole, 256> roles{};
    for (int c = 0; c < 256; ++c) {
        if (IsProfileBlank(static_cast<char>(c))) roles[static_cast<std::size_t>(c)] = ByteRole::Blank;
    }
    roles[static_cast<unsigned char>('[')] = ByteRole::Wanted;
    return roles;
}
constexpr std::array<ByteRole, 256> OutsideRoles = BaseRoles();

// The roles inside the section: a line is worth reading when its first character that is not a
// blank is '[' (it may be a header) or the one a key line named `key` starts with. A name is
// trimmed and cut at a NUL, so its first character is the line's first; an empty name begins
// with '=' or NUL.
std::array<ByteRole, 256> RolesInside(const std::string& key)
{
    std::array<ByteRole, 256> roles = OutsideRoles;
    if (key.empty()) {
        roles[static_cast<unsigned char>('=')] = ByteRole::Wanted;
        roles[0] = ByteRole::Wanted;
    } else if (!IsProfileBlank(key[0])) {
        const char first = key[0];
        const char lower = first >= 'A' && first <= 'Z' ? static_cast<char>(first - 'A' + 'a') : first;
        const char upper = first >= 'a' && first <= 'z' ? static_cast<char>(first - 'a' + 'A') : first;
        roles[static_cast<unsigned char>(lower)] = ByteRole::Wanted;
        roles[static_cast<unsigned char>(upper)] = ByteRole::Wanted;
    }
    return roles;
}

}  // namespace


void Scan(const std::string& fileBytes, const std::function<bool(std::string_view text)>& wants,
          const std::function<void(Line&&)>& take)
{
    std::shared_ptr<const std::string> converted;
    if (IsUtf16(fileBytes)) converted = std::make_shared<const std::string>(Decode(fileBytes));
    const std::string_view text = converted != nullptr ? std::string_view(*converted) : std::string_view(fileBytes);
    LineEnds ends(text);
    const std::size_t size = text.size();
    int number = 1;
    for (std::size_t at = 0; at < size;) {
        const char c = text[at];
        if (c == '\n') {
            ++number;
            ++at;
        } else if (c == '\r') {
            ++number;
            at += at + 1 < size && text[at + 1] == '\n' ? 2 : 1;
        } else if (IsProfileBlank(c)) {
            ++at;
        } else {
            // A line worth looking at: what went before it on its line is blanks, which reading
            // trims anyway.
            const std::size_t end = ends.From(at);
            const std::string_view line = text.substr(at, end - at);
            if (wants(line)) {
                Line read = LineOf(number, line);
                read.text = converted;
                take(std::move(read));
            }
            at = end;
        }
    }
}

std::optional<std::string> FindValue(const std::string& fileBytes, const std::string& section, const std::string& key)
{
    // The lines of Scan, but only those that can be the section's header, the next header or the
    // key are read: of any other line only its first character that is not a blank is looked at,
    // so a million blank or short lines cost little more than one long one. No copy of an ANSI
    // file. A CRLF reads as two line ends here, with an empty line between them that matters to
    // no search.
    std::string converted;
    const std::string& text = IsUtf16(fileBytes) ? (converted = Decode(fileBytes)) : fileBytes;
    const std::array<ByteRole, 256> inside = RolesInside(key);
    const std::array<ByteRole, 256>* roles = &OutsideRoles;
    LineEnds ends(text);
    const std::size_t size = text.size();
    for (std::size_t at = 0; at < size;) {
        const ByteRole role = (*roles)[static_cast<unsigned char>(text[at])];
        if (role == ByteRole::Blank) {
            ++at;
            continue;
        }
        const std::size_t end = ends.From(at);
        const std::string_view rawLine(text.data() + at, end - at);
        at = end + 1;
        if (role != ByteRole::Wanted || (!MayBeHeader(rawLine) && !IsKeyLine(rawLine, key))) continue;
        const Line line = LineOf(0, rawLine);
        if (line.kind == LineKind::Section) {
            if (roles == &inside) return std::nullopt;  // only the first block of the section counts
            if (SameName(line.name, section)) roles = &inside;
        } else if (line.kind == LineKind::Key && roles == &inside && SameName(line.name, key)) {
            return std::string(line.value);
        }
    }
    return std::nullopt;
}

namespace {

// FNV-1a of a name folded as Sim::Folded folds it.
std::uint32_t FoldedHash(std::string_view name)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (char c : name) {
        hash ^= static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        hash *= 1099511628211ull;
    }
    return static_cast<std::uint32_t>(hash ^ (hash >> 32));
}

bool SameFolded(std::string_view left, std::string_view right) { return SameName(left, right); }

// The name of a key line that begins (after its blanks) at `text`, as ReadLine reads it; false
// for a comment or a line without '='.
bool KeyNameOf(std::string_view line, std::string_view& name)
{
    if (line.empty() || line[0] == ';') return false;
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) return false;
    name = Trimmed(line.substr(0, equals));
    name = name.substr(0, name.find('\0'));
    return true;
}

// The line that begins at `at`, without its line end.
std::string_view LineAt(std::string_view text, std::size_t at)
{
    std::size_t end = at;
    while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
    return text.substr(at, end - at);
}

}  // namespace

// A section's first block: from the line after its header to the next header; its keys, the
// first of each name, as the offsets of their lines plus one (0: a free slot) in an open-addressed
// table whose size is a power of two, more than twice the keys.
struct ProfileIndex::Block {
    std::size_t begin = 0;
    std::size_t end = 0;
    bool indexed = false;
    std::size_t keys = 0;
    std::vector<std::uint32_t> slots;
};

ProfileIndex::ProfileIndex(const std::string& fileBytes)
{
    if (IsUtf16(fileBytes)) {
        decoded_ = Decode(fileBytes);
        text_ = decoded_;
    } else {
        text_ = fileBytes;
    }
}

ProfileIndex::~ProfileIndex() = default;

void ProfileIndex::ReadSections() const
{
    sectionsRead_ = true;
    LineEnds ends(text_);
    Block* open = nullptr;
    const std::size_t size = text_.size();
    for (std::size_t at = 0; at < size;) {
        const char c = text_[at];
        if (IsProfileBlank(c)) {
            ++at;
            continue;
        }
        const std::size_t end = ends.From(at);
        const std::string_view line = Trimmed(text_.substr(at, end - at));
        if (c == '[') {
            const std::size_t close = line.rfind(']');
            if (close != std::string_view::npos) {
                if (open != nullptr) open->end = at;
                std::string_view name = Trimmed(line.substr(1, close - 1));
                name = name.substr(0, name.find('\0'));
                std::string folded(name);
                for (char& letter : folded) {
                    if (letter >= 'A' && letter <= 'Z') letter = static_cast<char>(letter - 'A' + 'a');
                }
                const auto [it, added] = blocks_.try_emplace(std::move(folded));
                open = added ? &it->second : nullptr;
                if (open != nullptr) open->begin = open->end = end;
            }
        }
        at = end + 1;
    }
    if (open != nullptr) open->end = size;
}

void ProfileIndex::IndexKeys(Block& block) const
{
    block.indexed = true;
    const auto insert = [&block, this](std::uint32_t offsetPlusOne, std::uint32_t hash, std::string_view name) {
        const std::size_t mask = block.slots.size() - 1;
        for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
            const std::uint32_t slot = block.slots[at];
            if (slot == 0) {
                block.slots[at] = offsetPlusOne;
                ++block.keys;
                return;
            }
            std::string_view held;
            KeyNameOf(LineAt(text_, slot - 1), held);
            if (SameFolded(held, name)) return;  // the first key of a name wins
        }
    };
    const auto grow = [&block, this]() {
        std::vector<std::uint32_t> old(block.slots.empty() ? 16 : 2 * block.slots.size(), 0);
        old.swap(block.slots);
        const std::size_t mask = block.slots.size() - 1;
        for (std::uint32_t slot : old) {
            if (slot == 0) continue;
            std::string_view name;
            KeyNameOf(LineAt(text_, slot - 1), name);
            std::size_t at = FoldedHash(name) & mask;
            while (block.slots[at] != 0) at = (at + 1) & mask;
            block.slots[at] = slot;
        }
    };
    grow();
    LineEnds ends(text_);
    for (std::size_t at = block.begin; at < block.end;) {
        if (IsProfileBlank(text_[at])) {
            ++at;
            continue;
        }
        const std::size_t end = ends.From(at);
        std::string_view name;
        if (KeyNameOf(Trimmed(text_.substr(at, end - at)), name)) {
            if (2 * (block.keys + 1) >= block.slots.size()) grow();
            insert(static_cast<std::uint32_t>(at + 1), FoldedHash(name), name);
        }
        at = end + 1;
    }
}

std::optional<std::string> ProfileIndex::FindValue(const std::string& section, const std::string& key) const
{
    // Offsets are kept in four bytes: a larger text is searched as it is.
    if (text_.size() >= UINT32_MAX) return Ini::FindValue(std::string(text_), section, key);
    if (!sectionsRead_) ReadSections();
    const auto found = blocks_.find(Folded(section));
    if (found == blocks_.end()) return std::nullopt;
    Block& block = found->second;
    if (!block.indexed) IndexKeys(block);
    const std::size_t mask = block.slots.size() - 1;
    for (std::size_t at = FoldedHash(key) & mask;; at = (at + 1) & mask) {
        const std::uint32_t slot = block.slots[at];
        if (slot == 0) return std::nullopt;
        const std::string_view line = LineAt(text_, slot - 1);
        std::string_view name;
        KeyNameOf(Trimmed(line), name);
        if (SameFolded(name, key)) return std::string(LineOf(0, line).value);
    }
}

namespace {

std::uint32_t CopyValue(const std::optional<std::string>& value, const char* defaultValue, char* buffer,
                        std::uint32_t size)
{
    if (value) return CopyWithoutQuotes(*value, buffer, size);
    std::string fallback = defaultValue != nullptr ? defaultValue : "";
    while (!fallback.empty() && fallback.back() == ' ') fallback.pop_back();
    return CopyWithoutQuotes(fallback, buffer, size);
}

// GetPrivateProfileIntA's reading of the digits it got.
std::int32_t NumberOf(const char* digits, std::uint32_t length, std::int32_t defaultValue)
{
    if (length == 0) return defaultValue;
    const char* p = digits;
    while (*p != '\0' && static_cast<unsigned char>(*p) <= ' ') ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    std::uint32_t base = 10;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'o' || p[1] == 'b')) {
        base = p[1] == 'x' ? 16 : p[1] == 'o' ? 8 : 2;
        p += 2;
    }
    std::uint32_t value = 0;
    for (;; ++p) {
        const char c = *p;
        const std::uint32_t digit = c >= '0' && c <= '9'   ? static_cast<std::uint32_t>(c - '0')
                                    : c >= 'a' && c <= 'z' ? static_cast<std::uint32_t>(c - 'a' + 10)
                                    : c >= 'A' && c <= 'Z' ? static_cast<std::uint32_t>(c - 'A' + 10)
                                                           : 99u;
        if (digit >= base) break;
        value = value * base + digit;
    }
    if (negative) value = 0u - value;
    return static_cast<std::int32_t>(value);
}

}  // namespace

std::uint32_t GetString(const std::string* fileBytes, const char* section, const char* key, const char* defaultValue,
                        char* buffer, std::uint32_t size)
{
    if (size == 0) return 0;
    return CopyValue(fileBytes != nullptr ? FindValue(*fileBytes, section, key) : std::nullopt, defaultValue, buffer,
                     size);
}

std::uint32_t GetString(const ProfileLookup* file, const char* section, const char* key, const char* defaultValue,
                        char* buffer, std::uint32_t size)
{
    if (size == 0) return 0;
    return CopyValue(file != nullptr ? file->FindValue(section, key) : std::nullopt, defaultValue, buffer, size);
}

std::int32_t GetInt(const std::string* fileBytes, const char* section, const char* key, std::int32_t defaultValue)
{
    // Windows reads the number through a string of at most 29 characters.
    char digits[30];
    const std::uint32_t length = GetString(fileBytes, section, key, "", digits, sizeof digits);
    return NumberOf(digits, length, defaultValue);
}

std::int32_t GetInt(const ProfileLookup* file, const char* section, const char* key, std::int32_t defaultValue)
{
    char digits[30];
    const std::uint32_t length = GetString(file, section, key, "", digits, sizeof digits);
    return NumberOf(digits, length, defaultValue);
}

}  // namespace Sim::Ini
