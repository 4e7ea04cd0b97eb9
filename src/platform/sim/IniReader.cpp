// The lines of an INI file, and GetPrivateProfileStringA and GetPrivateProfileIntA over them.
#include "IniReader.h"

#include <cstring>
#include <string_view>

namespace Sim::Ini {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trimmed(std::string_view text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsBlank(text[begin])) ++begin;
    while (end > begin && IsBlank(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

bool SameFolded(std::string_view left, const std::string& right)
{
    if (left.size() != right.size()) return false;
    for (std::size_t i = 0; i < left.size(); ++i) {
        char a = left[i];
        char b = right[i];
        if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
        if (a != b) return false;
    }
    return true;
}

// One line classified without copying: views into the file's text.
struct LineView {
    LineKind kind;
    std::string_view name;
    std::string_view value;
};

LineView Classify(std::string_view rawLine)
{
    const std::string_view line = Trimmed(rawLine);
    if (line.empty()) return {LineKind::Blank, {}, line};
    if (line[0] == ';') return {LineKind::Comment, {}, line};
    // A header runs to the last ']' of its line; a '[' line without one is read as a key line.
    const std::size_t close = line[0] == '[' ? line.rfind(']') : std::string_view::npos;
    if (close != std::string_view::npos) return {LineKind::Section, Trimmed(line.substr(1, close - 1)), {}};
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) return {LineKind::Other, {}, line};
    return {LineKind::Key, Trimmed(line.substr(0, equals)), Trimmed(line.substr(equals + 1))};
}

// The first `c` at or after `from`, or size when there is none.
std::size_t NextOf(std::string_view text, char c, std::size_t from)
{
    if (from >= text.size()) return text.size();
    const void* found = std::memchr(text.data() + from, c, text.size() - from);
    return found != nullptr ? static_cast<std::size_t>(static_cast<const char*>(found) - text.data()) : text.size();
}

// CRLF, CR alone and LF alone all end a line. visit(line) returns false to stop. The next CR and
// LF are each searched for once and kept, so that a large file costs one pass.
template <class Visit>
void ForEachLine(const std::string& text, Visit visit)
{
    const std::string_view all(text);
    std::size_t nextCr = NextOf(all, '\r', 0);
    std::size_t nextLf = NextOf(all, '\n', 0);
    std::size_t start = 0;
    while (start <= all.size()) {
        if (nextCr < start) nextCr = NextOf(all, '\r', start);
        if (nextLf < start) nextLf = NextOf(all, '\n', start);
        const std::size_t end = nextCr < nextLf ? nextCr : nextLf;
        if (!visit(all.substr(start, end - start))) return;
        if (end == all.size()) return;
        start = end + (all[end] == '\r' && end + 1 < all.size() && all[end + 1] == '\n' ? 2 : 1);
    }
}

// One pair of matching quotes, double or single, around the whole value is removed.
std::string WithoutQuotes(const std::string& value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

std::uint32_t CopyOut(const std::string& text, char* buffer, std::uint32_t size)
{
    const std::size_t length = text.size() < size - 1 ? text.size() : size - 1;
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
    return static_cast<std::uint32_t>(length);
}

}  // namespace

std::vector<Line> Scan(const std::string& fileBytes)
{
    std::vector<Line> lines;
    int number = 0;
    ForEachLine(fileBytes, [&](std::string_view rawLine) {
        const LineView view = Classify(rawLine);
        Line line;
        line.number = ++number;
        line.kind = view.kind;
        line.name = std::string(view.name);
        line.value = std::string(view.value);
        lines.push_back(std::move(line));
        return true;
    });
    return lines;
}

std::optional<std::string> FindValue(const std::string& text, const std::string& section, const std::string& key)
{
    enum class Where { Before, Inside, After } where = Where::Before;
    std::optional<std::string> found;
    ForEachLine(text, [&](std::string_view rawLine) {
        // Outside the section only headers matter; this keeps a search of a large file cheap.
        if (where != Where::Inside) {
            const std::string_view trimmed = Trimmed(rawLine);
            if (trimmed.empty() || trimmed[0] != '[') return true;
        }
        const LineView line = Classify(rawLine);
        if (line.kind == LineKind::Section) {
            const bool match = SameFolded(line.name, section);
            if (where == Where::Inside) where = Where::After;
            else if (where == Where::Before && match) where = Where::Inside;
            // Only the first block of the section counts: nothing after it is searched.
            return where != Where::After;
        }
        if (where != Where::Inside || line.kind != LineKind::Key) return true;
        if (!SameFolded(line.name, key)) return true;
        found = std::string(line.value);
        return false;
    });
    return found;
}

std::uint32_t GetString(const std::string* text, const char* section, const char* key, const char* defaultValue,
                        char* buffer, std::uint32_t size)
{
    if (size == 0) return 0;
    if (text != nullptr) {
        if (const auto value = FindValue(*text, section, key)) return CopyOut(WithoutQuotes(*value), buffer, size);
    }
    std::string fallback = defaultValue != nullptr ? defaultValue : "";
    while (!fallback.empty() && fallback.back() == ' ') fallback.pop_back();
    return CopyOut(fallback, buffer, size);
}

std::int32_t GetInt(const std::string* text, const char* section, const char* key, std::int32_t defaultValue)
{
    // Windows reads the number through a string of at most 29 characters.
    char digits[30];
    if (GetString(text, section, key, "", digits, sizeof digits) == 0) return defaultValue;

    const char* p = digits;
    while (*p != '\0' && static_cast<unsigned char>(*p) <= ' ') ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    std::uint32_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) value = value * 10u + static_cast<std::uint32_t>(*p - '0');
    if (negative) value = 0u - value;
    return static_cast<std::int32_t>(value);
}

}  // namespace Sim::Ini
