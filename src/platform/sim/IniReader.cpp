// GetPrivateProfileStringA and GetPrivateProfileIntA over the bytes of an INI file.
#include "IniReader.h"

#include <cstring>

#include "Paths.h"

namespace Sim::Ini {

namespace {

// The characters the profile functions trim around names and values: the C blanks and ^Z, which
// old editors and CD-ROM mastering tools leave at the end of a file.
bool IsProfileBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r') || c == '\x1A'; }

std::string Trimmed(const std::string& text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsProfileBlank(text[begin])) ++begin;
    while (end > begin && IsProfileBlank(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

// Names and values are kept as C strings, so a NUL byte ends them.
std::string UpToNul(const std::string& text) { return text.substr(0, text.find('\0')); }

// CRLF, CR alone and LF alone each end a line.
template <class Visit>
void ForEachLine(const std::string& text, Visit visit)
{
    std::size_t start = 0;
    int number = 1;
    for (;;) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) end = text.size();
        visit(number, text.substr(start, end - start));
        if (end == text.size()) return;
        start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
        if (start == text.size()) return;  // the last line end closes the last line
        ++number;
    }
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

std::vector<Line> Scan(const std::string& fileBytes)
{
    std::vector<Line> lines;
    ForEachLine(Decode(fileBytes), [&lines](int number, const std::string& rawLine) {
        Line line;
        line.number = number;
        const std::string text = Trimmed(rawLine);
        const std::size_t close = !text.empty() && text[0] == '[' ? text.rfind(']') : std::string::npos;
        const std::size_t equals = text.find('=');
        if (text.empty()) {
            line.kind = LineKind::Blank;
        } else if (close != std::string::npos && close > 0) {
            line.kind = LineKind::Section;
            line.name = UpToNul(Trimmed(text.substr(1, close - 1)));
        } else if (text[0] == ';') {
            line.kind = LineKind::Comment;
            line.name = UpToNul(text);
        } else if (equals != std::string::npos) {
            line.kind = LineKind::Key;
            line.name = UpToNul(Trimmed(text.substr(0, equals)));
            line.value = UpToNul(Trimmed(text.substr(equals + 1)));
        } else {
            line.kind = LineKind::Other;
            line.name = UpToNul(text);
        }
        lines.push_back(std::move(line));
    });
    return lines;
}

std::optional<std::string> FindValue(const std::string& fileBytes, const std::string& section, const std::string& key)
{
    enum class Where { Before, Inside, After } where = Where::Before;
    for (const Line& line : Scan(fileBytes)) {
        if (line.kind == LineKind::Section) {
            if (where == Where::Inside) return std::nullopt;  // only the first block of the section counts
            if (SameName(line.name, section)) where = Where::Inside;
        } else if (line.kind == LineKind::Key && where == Where::Inside && SameName(line.name, key)) {
            return line.value;
        }
    }
    return std::nullopt;
}

std::uint32_t GetString(const std::string* fileBytes, const char* section, const char* key, const char* defaultValue,
                        char* buffer, std::uint32_t size)
{
    if (size == 0) return 0;
    std::string fallback = defaultValue != nullptr ? defaultValue : "";
    while (!fallback.empty() && fallback.back() == ' ') fallback.pop_back();
    const auto value = fileBytes != nullptr ? FindValue(*fileBytes, section, key) : std::nullopt;
    return CopyWithoutQuotes(value ? *value : fallback, buffer, size);
}

std::int32_t GetInt(const std::string* fileBytes, const char* section, const char* key, std::int32_t defaultValue)
{
    // Windows reads the number through a string of at most 29 characters.
    char digits[30];
    if (GetString(fileBytes, section, key, "", digits, sizeof digits) == 0) return defaultValue;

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

}  // namespace Sim::Ini
