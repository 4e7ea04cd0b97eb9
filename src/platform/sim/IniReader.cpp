// GetPrivateProfileStringA and GetPrivateProfileIntA over the text of an INI file.
#include "IniReader.h"

#include <cstring>

#include "Paths.h"

namespace Sim::Ini {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string Trimmed(const std::string& text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsBlank(text[begin])) ++begin;
    while (end > begin && IsBlank(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

// CRLF, CR alone and LF alone all end a line.
template <class Visit>
void ForEachLine(const std::string& text, Visit visit)
{
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) end = text.size();
        if (!visit(text.substr(start, end - start))) return;
        if (end == text.size()) return;
        start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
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

std::optional<std::string> FindValue(const std::string& text, const std::string& section, const std::string& key)
{
    enum class Where { Before, Inside, After } where = Where::Before;
    std::optional<std::string> found;
    ForEachLine(text, [&](const std::string& rawLine) {
        const std::string line = Trimmed(rawLine);
        if (line.empty() || line[0] == ';') return true;
        // A header runs to the last ']' of its line; a '[' line without one is read as a key line.
        const std::size_t close = line[0] == '[' ? line.rfind(']') : std::string::npos;
        if (close != std::string::npos) {
            const bool match = SameName(Trimmed(line.substr(1, close - 1)), section);
            if (where == Where::Inside) where = Where::After;
            else if (where == Where::Before && match) where = Where::Inside;
            // Only the first block of the section counts: nothing after it is searched.
            return where != Where::After;
        }
        if (where != Where::Inside) return true;
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos) return true;
        if (!SameName(Trimmed(line.substr(0, equals)), key)) return true;
        found = Trimmed(line.substr(equals + 1));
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
