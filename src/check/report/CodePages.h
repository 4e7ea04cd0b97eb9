// Text as Windows holds it: job lists and disc-set files are ANSI text in the image's code page,
// and the reports are UTF-8. The code pages are Windows' single-byte ANSI code pages and UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace Check {

constexpr unsigned DefaultCodePage = 1252;
constexpr unsigned Utf8CodePage = 65001;  // also the host's names, as the tool holds them

bool IsKnownCodePage(unsigned codePage);
// The code pages known, for a message: "874, 1250 to 1258, 65001".
const char* KnownCodePages();

// The UTF-8 form of ANSI text; a byte the code page leaves undefined (or, in 65001, a byte of no
// valid sequence) becomes U+FFFD. For matching names against the host's.
std::string AnsiToUtf8(std::string_view ansi, unsigned codePage);

// The ANSI form of UTF-8 text (a host's name, to be quoted in a message that is ANSI text): each
// character the code page has as its byte, any other as '?', as Windows' conversion does.
std::string Utf8ToAnsi(std::string_view utf8, unsigned codePage);

// ANSI text as the reports show it, in UTF-8: every character the code page gives, and as \xNN
// (two hex digits of the byte) every control character (C0 but the line feed, DEL, C1) and every
// byte that is no character, so that nothing from a file reaches a terminal raw. A line feed can
// only come from the program's own texts: a value in a file ends at one.
std::string Displayed(std::string_view ansi, unsigned codePage);
// The same for text that a report keeps on one line, a host's file name above all (which may hold
// any byte, a line feed too): a line feed is \x0a there as well, so that a finding is one line
// and an msbuild line names its whole file.
std::string DisplayedOnOneLine(std::string_view ansi, unsigned codePage);

}  // namespace Check
