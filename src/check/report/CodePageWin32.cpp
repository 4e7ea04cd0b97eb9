// The code page converter of QuenmarCheck.exe: MultiByteToWideChar and WideCharToMultiByte, the
// conversion Windows itself makes. Win32 only.
#include "WindowsHeader.h"

#include "CodePageConverter.h"

namespace Check {

struct CodePageConverter::Platform {
    bool known = false;
};

CodePageConverter::CodePageConverter(unsigned codePage) : codePage_(codePage), platform_(std::make_unique<Platform>())
{
    CPINFO info;
    platform_->known = IsValidCodePage(codePage) && GetCPInfo(codePage, &info) && info.MaxCharSize <= 2;
}

CodePageConverter::~CodePageConverter() = default;

bool CodePageConverter::Known() const { return platform_->known; }

std::size_t CodePageConverter::Decode(std::string_view text, std::size_t at, char32_t& c)
{
    c = NoCharacter;
    if (!Known()) return 1;
    const BYTE byte = static_cast<BYTE>(text[at]);
    const std::size_t length = IsDBCSLeadByteEx(codePage_, byte) ? 2 : 1;
    if (at + length > text.size()) return 1;
    wchar_t wide[2];
    // MB_ERR_INVALID_CHARS: a byte of no character fails rather than become the default character.
    const int made = MultiByteToWideChar(codePage_, MB_ERR_INVALID_CHARS, text.data() + at, static_cast<int>(length),
                                         wide, 2);
    if (made != 1) return 1;
    c = static_cast<char32_t>(wide[0]);
    return length;
}

std::string CodePageConverter::Encode(char32_t c)
{
    if (!Known() || c > 0xFFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::string();
    const wchar_t wide = static_cast<wchar_t>(c);
    char bytes[4];
    BOOL defaulted = FALSE;
    // No best fit: a character the code page lacks has no bytes, rather than a look-alike.
    const int made = WideCharToMultiByte(codePage_, WC_NO_BEST_FIT_CHARS, &wide, 1, bytes, sizeof bytes, nullptr,
                                         &defaulted);
    if (made <= 0 || defaulted) return std::string();
    return std::string(bytes, static_cast<std::size_t>(made));
}

}  // namespace Check
