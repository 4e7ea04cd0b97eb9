// The platform's own converter of a Windows ANSI code page, one character at a time: iconv
// (glibc's, which has every Windows code page) in the native build, MultiByteToWideChar and
// WideCharToMultiByte in QuenmarCheck.exe, the conversion Windows itself makes.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace Check {

class CodePageConverter {
public:
    // What Decode gives for bytes that are no character of the code page.
    static constexpr char32_t NoCharacter = 0xFFFFFFFF;

    // A single-byte or double-byte ANSI code page (1252, 932); not 65001, which is read without it.
    explicit CodePageConverter(unsigned codePage);
    ~CodePageConverter();
    CodePageConverter(const CodePageConverter&) = delete;
    CodePageConverter& operator=(const CodePageConverter&) = delete;

    // Whether the platform's converter has the code page; when not, Decode and Encode give nothing.
    bool Known() const;
    // The character at `at` (below text.size()) as its code point, and how many bytes it takes: 1,
    // or 2 for a lead byte and its trail byte. A byte the code page leaves undefined, a lead byte
    // without a valid trail byte after it, or one at the end, is NoCharacter of 1 byte, so that
    // the byte after it is read anew.
    std::size_t Decode(std::string_view text, std::size_t at, char32_t& c);
    // The code page's bytes for a character; empty when it has none.
    std::string Encode(char32_t c);

private:
    struct Platform;
    unsigned codePage_;
    std::unique_ptr<Platform> platform_;
};

}  // namespace Check
