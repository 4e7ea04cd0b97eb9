// GetPrivateProfileStringA and GetPrivateProfileIntA over the text of an INI file, by the rules
// Windows reads them with: line ends, blanks, quotes, case and first-one-wins.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Sim::Ini {

enum class LineKind { Section, Key, Comment, Blank, Other };

// One line of an INI file as the profile functions read it. Lines are numbered from 1; CRLF, CR
// alone and LF alone each end one. Section: `name` is the header's name, blanks trimmed. Key:
// `name` and `value` with the blanks around them trimmed, the value as read, quotes still on.
// Comment (';' first), Blank, and Other (neither header nor "key=value"): `value` holds the line
// with its blanks trimmed.
struct Line {
    int number = 0;
    LineKind kind = LineKind::Blank;
    std::string name;
    std::string value;
};

// Every line of the file, in order.
std::vector<Line> Scan(const std::string& fileBytes);

// The raw value of key in section, blanks around it trimmed and quotes still on; none when the
// section or key is missing. Only the first block of a section is searched and the first key of a
// name wins; a line without "=" is no key; ';' at the start of a line makes it a comment.
std::optional<std::string> FindValue(const std::string& text, const std::string& section, const std::string& key);

// GetPrivateProfileStringA. `text` is null when the file is missing. The value, with one pair of
// surrounding quotes removed, or else the default with its trailing blanks removed, is cut to
// size - 1 characters and terminated; returns the number of characters written. Size 0 writes
// nothing.
std::uint32_t GetString(const std::string* text, const char* section, const char* key, const char* defaultValue,
                        char* buffer, std::uint32_t size);

// GetPrivateProfileIntA: the value read through a 30-character buffer as a decimal number
// (leading blanks skipped, one sign, digits up to the first other character, wrapping modulo
// 2^32); the default when the file, section or key is missing or the value is empty.
std::int32_t GetInt(const std::string* text, const char* section, const char* key, std::int32_t defaultValue);

}  // namespace Sim::Ini
