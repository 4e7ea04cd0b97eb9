// Byte sequences of Windows' ANSI code pages and the characters they are, as quenmar-check shows
// them: one table, run by the unit tests through the native build's converter (glibc's iconv) and
// by the conformance probe through QuenmarCheck.exe's (MultiByteToWideChar), under Wine.
//
// Where the facts come from: the code pages' mapping tables that Microsoft publishes (the
// "bestfit" tables of the Unicode Consortium's VENDORS/MICSFT folder: cp932, cp936, cp949, cp950,
// cp874, cp1250 to cp1258) and MultiByteToWideChar's documentation (MB_ERR_INVALID_CHARS fails on a
// byte of no character). A byte the code page leaves undefined, and a lead byte without a valid
// trail byte after it, is shown as \xNN, and the byte after it is read anew.
#pragma once

#include "TableRow.h"

namespace Conformance {

struct CodePageCase : TableRow {
    unsigned codePage;
    const char* bytes;  // the ANSI text
    const char* shown;  // as the reports show it, in UTF-8, with \xNN for what is no character
    // The bytes are the code page's own form of what is shown: the way back gives them again.
    bool roundTrip;
    const char* wine;  // a difference of Wine's from Windows, or null
};

constexpr CodePageCase CodePageCases[] = {
    // Single-byte code pages.
    {"Western", 1252, "Caf\xE9", "Caf\xC3\xA9", true, nullptr},
    {"WesternEuro", 1252, "\x80", "\xE2\x82\xAC", true, nullptr},
    {"WesternUndefinedByte", 1252, "a\x81z", "a\\x81z", false, nullptr},
    {"WesternControl", 1252, "\x1B[0m", "\\x1b[0m", false, nullptr},
    {"CentralEuropean", 1250, "\x8A", "\xC5\xA0", true, nullptr},
    // 5
    {"Cyrillic", 1251, "\xC0\xE1", "\xD0\x90\xD0\xB1", true, nullptr},
    {"Greek", 1253, "\xC1", "\xCE\x91", true, nullptr},
    {"Turkish", 1254, "\xD0", "\xC4\x9E", true, nullptr},
    {"Hebrew", 1255, "\xE0", "\xD7\x90", true, nullptr},
    {"Arabic", 1256, "\xC7", "\xD8\xA7", true, nullptr},
    // 10
    {"Baltic", 1257, "\xC0", "\xC4\x84", true, nullptr},
    {"Vietnamese", 1258, "\xC3", "\xC4\x82", true, nullptr},
    {"Thai", 874, "\xA1", "\xE0\xB8\x81", true, nullptr},
    {"ThaiUndefinedByte", 874, "\xDB", "\\xdb", false, nullptr},
    // Double-byte code pages: a lead byte and its trail byte are one character.
    {"JapaneseHiragana", 932, "\x82\xA0", "\xE3\x81\x82", true, nullptr},
    // 15
    {"JapaneseHalfWidthKatakanaIsOneByte", 932, "\xB1", "\xEF\xBD\xB1", true, nullptr},
    // The trail byte 0x5C is no backslash here.
    {"JapaneseTrailByteIsABackslash", 932, "\x95\x5C\\setup.exe", "\xE8\xA1\xA8\\setup.exe", true, nullptr},
    {"JapaneseLeadByteAtTheEnd", 932, "a\x82", "a\\x82", false, nullptr},
    {"JapaneseInvalidTrailByte", 932, "\x82\x20z", "\\x82 z", false, nullptr},
    {"ChineseSimplified", 936, "\xD6\xD0\xCE\xC4", "\xE4\xB8\xAD\xE6\x96\x87", true, nullptr},
    // 20
    {"Korean", 949, "\xB0\xA1", "\xEA\xB0\x80", true, nullptr},
    {"ChineseTraditional", 950, "\xA4\xA4", "\xE4\xB8\xAD", true, nullptr},
    {"Utf8", 65001, "\xC3\xA9", "\xC3\xA9", true, nullptr},
    {"Utf8Truncated", 65001, "\xC3", "\\xc3", false, nullptr},
};

}  // namespace Conformance
