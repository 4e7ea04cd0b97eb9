// The ANSI code pages that the reports decode, through the platform's converter, and the escaping
// of what is no printable text.
#include "CodePages.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <optional>

#include "CodePageConverter.h"

namespace Check {

namespace {

// The code pages --codepage takes: Windows' ANSI code pages, single-byte and double-byte, and UTF-8.
constexpr unsigned AcceptedCodePages[] = {874, 932, 936, 949, 950, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258,
                                          Utf8CodePage};
constexpr unsigned SingleByteCodePages[] = {874, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258};

constexpr char32_t Replacement = 0xFFFD;
constexpr char32_t NoCharacter = CodePageConverter::NoCharacter;

// Windows' tables give a byte that the code page leaves undefined a stand-in: the C1 control of
// the same number (0x81 in 1252 is U+0081) or a private-use character (0xDB in 874), where glibc's
// tables have none. Either way it is no character of the code page.
bool StandsInForNothing(unsigned char byte, std::size_t length, char32_t c)
{
    if (length != 1 || byte < 0x80) return false;
    return (c >= 0x80 && c <= 0x9F) || (c >= 0xE000 && c <= 0xF8FF);
}

void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The length of the valid UTF-8 sequence at `at` and its code point; 0 when none starts there.
std::size_t Utf8Sequence(std::string_view text, std::size_t at, char32_t& c)
{
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
        c = lead;
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, minimum = 0x80, c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, minimum = 0x800, c = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, minimum = 0x10000, c = lead & 0x07;
    } else {
        return 0;
    }
    if (at + length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80) return 0;
        c = (c << 6) | (next & 0x3F);
    }
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    return length;
}

// Visits each character of the text: visit(code point or NoCharacter, the bytes it came from).
template <class Visit>
void ForEachCharacter(std::string_view ansi, unsigned codePage, Visit visit)
{
    // Opened at the first byte that is not ASCII: most texts are ASCII alone, and opening the
    // platform's converter costs more than reading a plan's line.
    std::optional<CodePageConverter> converter;
    for (std::size_t at = 0; at < ansi.size();) {
        const unsigned char byte = static_cast<unsigned char>(ansi[at]);
        // Every code page taken keeps ASCII as it is.
        if (byte < 0x80) {
            visit(char32_t(byte), ansi.substr(at, 1));
            ++at;
            continue;
        }
        char32_t c = NoCharacter;
        std::size_t length = 0;
        if (codePage != Utf8CodePage) {
            if (!converter) converter.emplace(codePage);
            length = converter->Decode(ansi, at, c);
            if (StandsInForNothing(byte, length, c)) c = NoCharacter;
        } else {
            length = Utf8Sequence(ansi, at, c);
            if (length == 0) c = NoCharacter;
        }
        if (length == 0) length = 1;
        visit(c, ansi.substr(at, length));
        at += length;
    }
}

bool IsControl(char32_t c) { return (c < 0x20 && c != '\n') || (c >= 0x7F && c <= 0x9F); }

}  // namespace

bool IsKnownCodePage(unsigned codePage)
{
    const auto end = std::end(AcceptedCodePages);
    if (std::find(std::begin(AcceptedCodePages), end, codePage) == end) return false;
    return codePage == Utf8CodePage || CodePageConverter(codePage).Known();
}

bool IsSingleByteCodePage(unsigned codePage)
{
    const auto end = std::end(SingleByteCodePages);
    return std::find(std::begin(SingleByteCodePages), end, codePage) != end;
}

const char* KnownCodePages() { return "874, 932, 936, 949, 950, 1250 to 1258, 65001"; }

bool LooksLikeUtf8(std::string_view text)
{
    bool multiByte = false;
    for (std::size_t at = 0; at < text.size();) {
        // Runs of ASCII, which is most of a file, thirty-two bytes and then eight at a time.
        std::uint64_t word = 0;
        if (text.size() - at >= 4 * sizeof word) {
            std::uint64_t words[4];
            std::memcpy(words, text.data() + at, sizeof words);
            if (((words[0] | words[1] | words[2] | words[3]) & 0x8080808080808080ull) == 0) {
                at += sizeof words;
                continue;
            }
        }
        if (text.size() - at >= sizeof word) {
            std::memcpy(&word, text.data() + at, sizeof word);
            if ((word & 0x8080808080808080ull) == 0) {
                at += sizeof word;
                continue;
            }
        }
        char32_t c = 0;
        const std::size_t length = Utf8Sequence(text, at, c);
        if (length == 0) return false;
        multiByte = multiByte || length > 1;
        at += length;
    }
    return multiByte;
}

std::string AnsiToUtf8(std::string_view ansi, unsigned codePage)
{
    std::string out;
    out.reserve(ansi.size());
    ForEachCharacter(ansi, codePage, [&](char32_t c, std::string_view) { AppendUtf8(out, c == NoCharacter ? Replacement : c); });
    return out;
}

std::string Utf8ToAnsi(std::string_view utf8, unsigned codePage)
{
    if (codePage == Utf8CodePage) return std::string(utf8);
    CodePageConverter converter(codePage);
    std::string out;
    for (std::size_t at = 0; at < utf8.size();) {
        char32_t c = 0;
        const std::size_t length = Utf8Sequence(utf8, at, c);
        at += length != 0 ? length : 1;
        if (length != 0 && c < 0x80) {
            out += static_cast<char>(c);
            continue;
        }
        const std::string bytes = length != 0 ? converter.Encode(c) : std::string();
        out += bytes.empty() ? "?" : bytes;
    }
    return out;
}

namespace {

std::string Shown(std::string_view ansi, unsigned codePage, bool lineFeeds)
{
    static const char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(ansi.size());
    ForEachCharacter(ansi, codePage, [&](char32_t c, std::string_view bytes) {
        if (c != NoCharacter && !IsControl(c) && (lineFeeds || c != '\n')) {
            AppendUtf8(out, c);
            return;
        }
        for (char byte : bytes) {
            out += "\\x";
            out += hex[static_cast<unsigned char>(byte) >> 4];
            out += hex[static_cast<unsigned char>(byte) & 15];
        }
    });
    return out;
}

}  // namespace

std::string Displayed(std::string_view ansi, unsigned codePage) { return Shown(ansi, codePage, true); }

std::string DisplayedOnOneLine(std::string_view ansi, unsigned codePage) { return Shown(ansi, codePage, false); }

}  // namespace Check
