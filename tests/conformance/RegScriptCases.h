// How the registry editor imports a registry script with "regedit /s FILE": one table of scripts
// and what each leaves in the registry, run on the simulated machine by the unit tests and on the
// real registry editor by the probe, which reads every value back through the registry functions.
//
// The rows come from Wine's conformance tests of the registry editor (programs/regedit/tests/
// regedit.c, which run on Windows; the test's value names are given) and from Microsoft's
// description of .reg files (KB 310516, "How to add, modify, or delete registry subkeys and values
// by using a .reg file"). A row's `wine` is null when Wine gives the row's result too; otherwise it
// says what Wine gives and where the Windows result comes from, and the probe reports the row as a
// known Wine difference instead of judging it.
#pragma once

#include <cstdint>
#include <string>

#include "Bytes.h"
#include "TableRow.h"

namespace Conformance {

// Every row's script works below this key, which the probe removes before each row.
constexpr char RegScriptKeyPath[] = "Software\\QuenmarConformance";
#define QUENMAR_REG_KEY "HKEY_CURRENT_USER\\Software\\QuenmarConformance"
#define QUENMAR_REG4 "REGEDIT4\n\n[" QUENMAR_REG_KEY "]\n"
#define QUENMAR_REG5 "Windows Registry Editor Version 5.00\n\n[" QUENMAR_REG_KEY "]\n"

enum class RegEncoding {
    Ansi,              // the row's bytes as they are
    Utf16,             // the row's text as UTF-16LE after the byte-order mark FF FE
    Utf16WithoutMark,  // the same without the mark
    Utf8WithMark,      // the row's bytes after the UTF-8 byte-order mark EF BB BF
};

// One value (or key) read back after the import.
struct RegRead {
    const char* key;    // below RegScriptKeyPath ("" for it); null: no further read
    const char* value;  // null: only whether the key exists
    bool present;
    std::uint32_t type;
    Bytes data;  // as RegQueryValueExA gives it, terminators included
};

struct RegScriptCase : TableRow {
    RegEncoding encoding;
    Bytes script;
    RegRead reads[2];
    const char* wine;
};

inline std::string RegScriptFileBytes(const RegScriptCase& row)
{
    const std::string text = row.script.String();
    switch (row.encoding) {
    case RegEncoding::Ansi: return text;
    case RegEncoding::Utf8WithMark: return "\xEF\xBB\xBF" + text;
    case RegEncoding::Utf16:
    case RegEncoding::Utf16WithoutMark: return Utf16(text, row.encoding == RegEncoding::Utf16);
    }
    return text;
}

// What a read found, in one form for the row's expectation and for what came back: "missing",
// "key" (a key that exists), or the value's type and bytes ("type 1: 41 00").
inline std::string RegOutcome(bool found, bool keyOnly, std::uint32_t type, const std::string& data)
{
    if (!found) return "missing";
    if (keyOnly) return "key";
    std::string text = "type " + std::to_string(type) + ":";
    static const char Digits[] = "0123456789abcdef";
    for (unsigned char c : data) {
        text += ' ';
        text += Digits[c >> 4];
        text += Digits[c & 15];
    }
    return text;
}
inline std::string RegExpected(const RegRead& read)
{
    return RegOutcome(read.present, read.value == nullptr, read.type, read.data.String());
}
// The key a read looks at, below HKEY_CURRENT_USER.
inline std::string RegReadKey(const RegRead& read)
{
    return std::string(RegScriptKeyPath) + (read.key[0] != '\0' ? std::string("\\") + read.key : std::string());
}

constexpr std::uint32_t RegNone = 0;
constexpr std::uint32_t RegString = 1;
constexpr std::uint32_t RegExpand = 2;
constexpr std::uint32_t RegBin = 3;
constexpr std::uint32_t RegDw = 4;
constexpr std::uint32_t RegMulti = 7;
constexpr RegEncoding A = RegEncoding::Ansi;
constexpr RegEncoding W = RegEncoding::Utf16;

// The value "v" of the row's key, present with this type and data, or missing.
#define QUENMAR_V(type, data) {{"", "v", true, type, data}, {}}
#define QUENMAR_NO_V {{"", "v", false, 0, ""}, {}}

constexpr RegScriptCase RegScriptCases[] = {
    // Headers and encodings (TestValue, TestValue2-5, Test1-11, Wine1a-c of the whitespace tests).
    {"Regedit4", A, QUENMAR_REG4 "\"v\"=\"AValue\"\n", QUENMAR_V(RegString, "AValue\0"), nullptr},
    {"Version5", A, QUENMAR_REG5 "\"v\"=\"Value\"\n", QUENMAR_V(RegString, "Value\0"), nullptr},
    {"CrLfLineEnds", A, "REGEDIT4\r\n\r\n[" QUENMAR_REG_KEY "]\r\n\"v\"=\"B\"\r\n", QUENMAR_V(RegString, "B\0"), nullptr},
    {"CrLineEnds", A, "REGEDIT4\r\r[" QUENMAR_REG_KEY "]\r\"v\"=\"D\"\r", QUENMAR_V(RegString, "D\0"), nullptr},
    {"Utf16WithItsMark", W, QUENMAR_REG5 "\"v\"=\"AValue\"\n", QUENMAR_V(RegString, "AValue\0"), nullptr},
    // 5
    {"Utf16WithoutItsMarkIsNoScript", RegEncoding::Utf16WithoutMark, QUENMAR_REG5 "\"v\"=\"AValue\"\n", QUENMAR_NO_V,
     nullptr},
    {"Utf8WithItsMarkIsNoScript", RegEncoding::Utf8WithMark, QUENMAR_REG4 "\"v\"=\"AValue\"\n", QUENMAR_NO_V, nullptr},
    // UTF-8 without a mark is read as ANSI: its bytes are stored as they are.
    {"Utf8WithoutAMarkIsReadAsAnsi", A, QUENMAR_REG4 "\"v\"=\"\xC3\xA9\"\n", QUENMAR_V(RegString, "\xC3\xA9\0"), nullptr},
    {"HeaderInLowerCaseIsNoScript", A, "regedit4\n\n[" QUENMAR_REG_KEY "]\n\"v\"=\"x\"\n", QUENMAR_NO_V, nullptr},
    {"HeaderWithABlankImportsNothing", A, "REGEDIT 4\n\n[" QUENMAR_REG_KEY "]\n\"v\"=\"x\"\n", QUENMAR_NO_V, nullptr},
    // 10
    {"HeaderWithTextAfterItImportsNothing", A, "REGEDIT4 FOO\n\n[" QUENMAR_REG_KEY "]\n\"v\"=\"x\"\n", QUENMAR_NO_V,
     nullptr},
    {"Version5InCapitalsIsNoScript", A, "WINDOWS REGISTRY EDITOR VERSION 5.00\n\n[" QUENMAR_REG_KEY "]\n\"v\"=\"x\"\n",
     QUENMAR_NO_V, nullptr},
    {"BlanksBeforeTheHeader", A, " \t REGEDIT4\n\n[" QUENMAR_REG_KEY "]\n\"v\"=\"x\"\n", QUENMAR_V(RegString, "x\0"),
     nullptr},
    {"LastLineWithoutItsLineEnd", A, QUENMAR_REG4 "\"v\"=\"No newline\"", QUENMAR_V(RegString, "No newline\0"), nullptr},
    {"LastLineWithoutItsLineEndInUtf16", W, QUENMAR_REG5 "\"v\"=\"No newline\"", QUENMAR_V(RegString, "No newline\0"),
     nullptr},
    // 15: keys (test_key_creation_and_deletion, Subkey1a-g, 2a-b, 3a-b, 4a-b)
    {"AbbreviatedRootIsNotOpened", A, "REGEDIT4\n\n[HKCU\\Software\\QuenmarConformance\\k]\n\"v\"=\"x\"\n",
     {{"k", nullptr, false, 0, ""}, {}}, nullptr},
    {"UnknownRootSkipsTheValuesUnderIt", A,
     QUENMAR_REG4 "\n[HKEY_CURRENT_USERS\\Software\\QuenmarConformance\\k]\n\"v\"=dword:12345678\n", QUENMAR_NO_V,
     nullptr},
    {"RootNamesWithoutCase", A, "REGEDIT4\n\n[hkey_CURRENT_user\\Software\\QuenmarConformance\\k]\n\"v\"=\"x\"\n",
     {{"k", "v", true, RegString, "x\0"}, {}}, nullptr},
    {"BlankBeforeTheRootIsNotOpened", A, "REGEDIT4\n\n[ " QUENMAR_REG_KEY "\\k]\n", {{"k", nullptr, false, 0, ""}, {}},
     nullptr},
    {"KeyWithoutItsClosingBracketIsNotOpened", A, "REGEDIT4\n\n[" QUENMAR_REG_KEY "\\k\n",
     {{"k", nullptr, false, 0, ""}, {}}, nullptr},
    // 20
    {"BlankBeforeTheClosingBracketIsPartOfTheName", A, "REGEDIT4\n\n[" QUENMAR_REG_KEY "\\k ]\n",
     {{"k ", nullptr, true, 0, ""}, {"k", nullptr, false, 0, ""}}, nullptr},
    {"TrailingBackslashDropped", A, "REGEDIT4\n\n[" QUENMAR_REG_KEY "\\k\\]\n\"v\"=\"x\"\n",
     {{"k", "v", true, RegString, "x\0"}, {}}, nullptr},
    {"KeyDeletedWithEverythingBelowIt", A,
     "REGEDIT4\n\n[" QUENMAR_REG_KEY "\\k\\sub]\n\"v\"=\"x\"\n\n[-" QUENMAR_REG_KEY "\\k]\n",
     {{"k", nullptr, false, 0, ""}, {"k\\sub", nullptr, false, 0, ""}}, nullptr},
    {"BlankBeforeTheMinusIsNoDeletion", A, "REGEDIT4\n\n[" QUENMAR_REG_KEY "\\k]\n\n[ -" QUENMAR_REG_KEY "\\k]\n",
     {{"k", nullptr, true, 0, ""}, {}}, nullptr},
    {"ValuesAfterAKeyDeletionAreSkipped", A, QUENMAR_REG4 "\n[-" QUENMAR_REG_KEY "\\k]\n\"v\"=dword:12345678\n",
     QUENMAR_NO_V, nullptr},
    // 25
    {"ValueBeforeAnyKeyIsSkipped", A, "REGEDIT4\n\n\"v\"=\"x\"\n[" QUENMAR_REG_KEY "]\n", QUENMAR_NO_V, nullptr},
    // strings (double\"quote, Wine\\31, Empty string, Wine2, TestNoEndQuote, Test15a, Wine3-4, NameNoQuotes, Wine33)
    {"EscapedQuotesAndBackslashes", A, QUENMAR_REG4 "\"d\\\"q\\\\n\"=\"valid \\\"or\\\" not\"\n",
     {{"", "d\"q\\n", true, RegString, "valid \"or\" not\0"}, {}}, nullptr},
    {"EmptyString", A, QUENMAR_REG4 "\"v\"=\"\"\n", QUENMAR_V(RegString, "\0"), nullptr},
    {"DefaultValue", A, QUENMAR_REG4 "@=\"Test\"\n", {{"", "", true, RegString, "Test\0"}, {}}, nullptr},
    {"StringWithoutItsClosingQuote", A, QUENMAR_REG4 "\"v\"=\"Asdffdsa\n", QUENMAR_NO_V, nullptr},
    // 30
    {"TextAfterTheClosingQuote", A, QUENMAR_REG4 "\"v\"=\"foo\"bar\"\n", QUENMAR_NO_V, nullptr},
    {"HashAfterAStringIsNoComment", A, QUENMAR_REG4 "\"v\"=\"Value 1\"#comment\n", QUENMAR_NO_V, nullptr},
    {"SemicolonCommentAfterAString", A, QUENMAR_REG4 "\"v\"=\"Value 2\"  ;comment\n", QUENMAR_V(RegString, "Value 2\0"),
     nullptr},
    {"NameWithoutQuotes", A, QUENMAR_REG4 "v=\"Asdffdsa\"\n", QUENMAR_NO_V, nullptr},
    {"BackslashZeroInAString", A, QUENMAR_REG4 "\"v\"=\"Value1\\0\"\n", QUENMAR_NO_V, nullptr},
    // 35: no Windows test writes a backslash before another character; the row holds what Wine does
    {"BackslashNotDoubledIsDropped", A, QUENMAR_REG4 "\"v\"=\"C:\\sysprep\"\n", QUENMAR_V(RegString, "C:sysprep\0"),
     nullptr},
    {"BlanksAroundTheEqualsSign", A, QUENMAR_REG4 "  \"v\"  \t=  \t\"x\"\n", QUENMAR_V(RegString, "x\0"), nullptr},
    // dword: (TestDword, Wine8a, Test12a-e, Test13, Test14, Wine25a-d, Wine9a)
    {"Dword", A, QUENMAR_REG4 "\"v\"=dword:00000017\n", QUENMAR_V(RegDw, "\x17\0\0\0"), nullptr},
    {"DwordOfOneDigit", A, QUENMAR_REG4 "\"v\"=dword:1\n", QUENMAR_V(RegDw, "\1\0\0\0"), nullptr},
    {"DwordOfNineDigits", A, QUENMAR_REG4 "\"v\"=dword:000000001\n", QUENMAR_NO_V, nullptr},
    // 40
    {"DwordEmpty", A, QUENMAR_REG4 "\"v\"=dword:\n", QUENMAR_NO_V, nullptr},
    {"DwordWithAPrefix", A, QUENMAR_REG4 "\"v\"=dword:0x123\n", QUENMAR_NO_V, nullptr},
    {"DwordThenSemicolonComment", A, QUENMAR_REG4 "\"v\"=dword:1234;5678\n", QUENMAR_V(RegDw, "\x34\x12\0\0"), nullptr},
    {"DwordThenHashIsUnreadable", A, QUENMAR_REG4 "\"v\"=dword:1234#5678\n", QUENMAR_NO_V, nullptr},
    {"DwordAfterBlanks", A, QUENMAR_REG4 "\"v\"=dword:\t\t00000008\n", QUENMAR_V(RegDw, "\x08\0\0\0"), nullptr},
    // 45: hex: and hex(N): (TestBinary, Wine12a-e, Test21c, Wine29c, Wine21a, Wine20e, Wine13, Wine22, Wine17c, Wine25)
    {"Binary", A, QUENMAR_REG4 "\"v\"=hex:aa,bb,cc,11\n", QUENMAR_V(RegBin, "\xAA\xBB\xCC\x11"), nullptr},
    {"BinaryContinued", A, QUENMAR_REG4 "\"v\"=hex:11,22,33,44,\\\n  55,66\n", QUENMAR_V(RegBin, "\x11\x22\x33\x44\x55\x66"),
     nullptr},
    {"ContinuedPastACommentAndABlankLine", A, QUENMAR_REG4 "\"v\"=hex:11,22,\\;comment\n\n  ;comment\n  33\n",
     QUENMAR_V(RegBin, "\x11\x22\x33"), nullptr},
    {"ContinuationWithoutACommaIsUnreadable", A, QUENMAR_REG4 "\"v\"=hex:11,22,33,44\\\n  55,66\n", QUENMAR_NO_V, nullptr},
    {"HashLineInContinuedBytesIsUnreadable", A, QUENMAR_REG4 "\"v\"=hex:11,\\\n#comment\n  22\n", QUENMAR_NO_V, nullptr},
    // 50
    {"ContinuationTakesTheNextValueLine", A, QUENMAR_REG4 "\"v\"=hex:11,\\\n\"w\"=\"x\"\n",
     {{"", "v", false, 0, ""}, {"", "w", false, 0, ""}}, nullptr},
    {"ContinuationAtTheEndOfTheFile", A, QUENMAR_REG4 "\"v\"=hex:11,22,\\", QUENMAR_V(RegBin, "\x11\x22"), nullptr},
    {"ByteOfThreeDigits", A, QUENMAR_REG4 "\"v\"=hex:25,100,54\n", QUENMAR_NO_V, nullptr},
    {"EmptyBinary", A, QUENMAR_REG4 "\"v\"=hex:\n", QUENMAR_V(RegBin, ""), nullptr},
    {"ExpandStringGetsItsTerminator", A, QUENMAR_REG4 "\"v\"=hex(2):25,50,41,54,48,25\n",
     QUENMAR_V(RegExpand, "%PATH%\0"), nullptr},
    // 55
    {"MultiStringKeepsItsTerminators", A, QUENMAR_REG4 "\"v\"=hex(7):4c,69,6e,65,00,00\n",
     QUENMAR_V(RegMulti, "Line\0\0"), nullptr},
    {"Version5TextBytesAreUtf16", W, QUENMAR_REG5 "\"v\"=hex(2):25,00,50,00,41,00,54,00,48,00,25,00,00,00\n",
     QUENMAR_V(RegExpand, "%PATH%\0"), nullptr},
    {"HexTypeNumber", A, QUENMAR_REG4 "\"v\"=hex(100):56,61,6c,75,65,00\n", QUENMAR_V(0x100, "Value\0"), nullptr},
    {"HexTypeOfNineDigits", A, QUENMAR_REG4 "\"v\"=hex(100000000):56,61\n", QUENMAR_NO_V, nullptr},
    {"HexZeroIsRegNone", A, QUENMAR_REG4 "\"v\"=hex(0):56,00\n", QUENMAR_V(RegNone, "V\0"), nullptr},
    // 60: deletions (Wine46a-f)
    {"ValueDeleted", A, QUENMAR_REG4 "\"v\"=\"x\"\n\"v\"=  -\n", QUENMAR_NO_V, nullptr},
    {"DeletionWithTextAfterItIsUnreadable", A, QUENMAR_REG4 "\"v\"=\"x\"\n\"v\"=-\"Test\"\n", QUENMAR_V(RegString, "x\0"),
     nullptr},
    {"DeletionThenSemicolonComment", A, QUENMAR_REG4 "\"v\"=\"x\"\n\"v\"=- ;comment\n", QUENMAR_NO_V, nullptr},
    // comments and other lines (test_comments: Comment1-4, Wine1-2)
    {"HashCommentLine", A, QUENMAR_REG4 "    #\"v\"=\"x\"\n", QUENMAR_NO_V, nullptr},
    {"CommentEndingInABackslashGoesOnNoFurther", A, QUENMAR_REG4 "#comment\\\n\"v\"=\"Line 1\"\n",
     QUENMAR_V(RegString, "Line 1\0"), nullptr},
    // 65
    {"UnreadableLineDoesNotStopTheFile", A, QUENMAR_REG4 "garbage\n\"v\"=\"x\"\n", QUENMAR_V(RegString, "x\0"), nullptr},
};

#undef QUENMAR_V
#undef QUENMAR_NO_V
#undef QUENMAR_REG4
#undef QUENMAR_REG5
#undef QUENMAR_REG_KEY

}  // namespace Conformance
