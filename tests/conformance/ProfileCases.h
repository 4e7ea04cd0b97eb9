// How GetPrivateProfileStringA and GetPrivateProfileIntA read INI files: one table of cases,
// run on the simulated machine by the unit tests and on real Windows calls by the probe.
//
// A row's `wine` is null when Wine gives the row's result too. Otherwise the row keeps the
// Windows result, and `wine` says what Wine gives and where the Windows result comes from; the
// probe then reports the row as a known Wine difference instead of running it.
#pragma once

#include <cstdint>
#include <string>

#include "Bytes.h"
#include "TableRow.h"

namespace Conformance {

enum class IniFile {
    Text,           // the row's bytes as they are
    EachLineEnd,    // the row's text, once with each of CRLF, CR and LF for its "\n"
    LongLine,       // [s], then k= and 70,000 x on one line, then j=after
    Missing,        // no file
    Folder,         // a folder where the file should be
};

struct ProfileStringCase : TableRow {
    IniFile file;
    Bytes text;
    const char* section;
    const char* key;
    const char* defaultValue;
    std::uint32_t size;
    std::uint32_t expectedLength;
    const char* expected;
    const char* wine;
};

// The file of a row, for one line end ("\r\n", "\r" or "\n"; used by EachLineEnd only).
inline std::string IniFileBytes(IniFile file, const Bytes& text, const char* lineEnd)
{
    if (file == IniFile::LongLine) return "[s]\r\nk=" + std::string(70000, 'x') + "\r\nj=after\r\n";
    std::string bytes = text.String();
    if (file != IniFile::EachLineEnd) return bytes;
    std::string result;
    for (char c : bytes) {
        if (c == '\n') result += lineEnd;
        else result += c;
    }
    return result;
}

constexpr const char* LineEnds[] = {"\r\n", "\r", "\n"};

// Wine's profile tests run this fixture with CRLF and with CR line ends.
constexpr char Common[] = "[section1]\nname1=val1\nname2=\"val2\"\nname3\nname4=a\n[section2]\n";
constexpr IniFile E = IniFile::EachLineEnd;
constexpr IniFile T = IniFile::Text;

// Where Wine is not Windows.
constexpr char NotToTheFirstBlank[] =
    "Wine gives ' ' (1): its trimming of the default stops before the first character; source: "
    "Microsoft's documentation of GetPrivateProfileString (lpDefault: trailing blanks are stripped) "
    "and the project's ini-semantics.md";
constexpr char EmptySection[] =
    "Wine gives the default: it finds no section with an empty name; source: Wine's "
    "dlls/kernel32/tests/profile.c, test_profile_string, where Windows finds val_e_section below [] "
    "and Wine is marked todo_wine";
constexpr char KeysBeforeAnySection[] =
    "Wine gives 'before' (6): it files keys before the first section under the empty name; source: "
    "Wine's dlls/kernel32/tests/profile.c, test_profile_string (val_no_section before [], todo_wine)";

constexpr ProfileStringCase ProfileStringCases[] = {
    {"Value", E, Common, "section1", "name1", "default", 260, 4, "val1", nullptr},
    {"KeyWithoutCase", E, Common, "section1", "NaMe1", "default", 260, 4, "val1", nullptr},
    {"SectionWithoutCase", E, Common, "SECTION1", "name1", "default", 260, 4, "val1", nullptr},
    {"DoubleQuotesRemoved", E, Common, "section1", "name2", "default", 260, 4, "val2", nullptr},
    {"CutToSizeLessOne", E, Common, "section1", "name1", "default", 4, 3, "val", nullptr},
    // 5
    {"JustFits", E, Common, "section1", "name1", "default", 5, 4, "val1", nullptr},
    {"SizeOne", E, Common, "section1", "name4", "default", 1, 0, "", nullptr},
    {"MissingSection", E, Common, "nosection", "name1", "default", 260, 7, "default", nullptr},
    {"MissingKey", E, Common, "section1", "nokey", "default", 260, 7, "default", nullptr},
    {"LineWithoutEqualsIsNoKey", E, Common, "section1", "name3", "default", 260, 7, "default", nullptr},
    // 10
    {"KeysBelongToTheirSection", E, Common, "section2", "name1", "default", 260, 7, "default", nullptr},
    {"MissingFile", IniFile::Missing, "", "section1", "name1", "default", 260, 7, "default", nullptr},
    {"FileThatIsAFolder", IniFile::Folder, "", "section1", "name1", "default", 260, 7, "default", nullptr},
    {"DefaultTrailingBlanksRemoved", E, Common, "section1", "nokey", "default  ", 260, 7, "default", nullptr},
    {"DefaultInnerBlanksKept", E, Common, "section1", "nokey", "one two  ", 260, 7, "one two", nullptr},
    // 15
    {"DefaultOfOneBlankIsEmpty", E, Common, "section1", "nokey", " ", 260, 0, "", NotToTheFirstBlank},
    {"DefaultLeadingBlanksKept", E, Common, "section1", "nokey", "  x", 260, 3, "  x", nullptr},
    {"DefaultCut", E, Common, "section1", "nokey", "default", 4, 3, "def", nullptr},
    {"DefaultQuotesRemoved", E, Common, "section1", "nokey", "\"quoted\"", 260, 6, "quoted", nullptr},
    {"DefaultQuotesRemovedWithoutAFile", IniFile::Missing, "", "s", "k", "\"quoted\"", 260, 6, "quoted", nullptr},
    // 20
    {"SectionNameTrimmed", E, "[ section1 ]\nk=v\n", "section1", "k", "d", 260, 1, "v", nullptr},
    {"KeyAndValueTrimmed", E, "[s]\n \t k \t= \t v \t \n", "s", "k", "d", 260, 1, "v", nullptr},
    {"VerticalTabAndFormFeedTrimmed", E, "[s]\nk=\v\fv\f\v\n", "s", "k", "d", 260, 1, "v", nullptr},
    {"CarriageReturnBeforeLineFeedTrimmed", T, "[s]\nk=v\r\r\n", "s", "k", "d", 260, 1, "v", nullptr},
    {"EndOfFileMarkTrimmed", T, "[s]\r\nk=v\x1A", "s", "k", "d", 260, 1, "v", nullptr},
    // 25
    {"EndOfFileMarkOnItsOwnLine", T, "[s]\r\nk=v\r\n\x1A", "s", "k", "d", 260, 1, "v", nullptr},
    {"SingleQuotesRemoved", E, "[s]\nx='v'\n", "s", "x", "d", 260, 1, "v", nullptr},
    {"UnbalancedQuoteKept", E, "[s]\nx=\"abc\n", "s", "x", "d", 260, 4, "\"abc", nullptr},
    {"MixedQuotesKept", E, "[s]\nx=\"abc'\n", "s", "x", "d", 260, 5, "\"abc'", nullptr},
    {"BlanksInsideQuotesKept", E, "[s]\nx=\" a \"\n", "s", "x", "d", 260, 3, " a ", nullptr},
    // 30
    {"QuotesInsideAValueKept", E, "[s]\nx=a \"b\" c\n", "s", "x", "d", 260, 7, "a \"b\" c", nullptr},
    {"OnlyTheOuterPairOfQuotesRemoved", E, "[s]\nx=\"a\"b\"\n", "s", "x", "d", 260, 3, "a\"b", nullptr},
    {"QuotedValueCutOneShort", E, Common, "section1", "name2", "default", 4, 3, "val", nullptr},
    // The closing quote is removed after the value is cut to the buffer: a quoted value whose
    // inner text just fits loses its last character.
    {"QuotedValueJustFitsLosesItsLastCharacter", E, Common, "section1", "name2", "default", 5, 3, "val", nullptr},
    {"QuotedValueWithRoomForItsClosingQuote", E, Common, "section1", "name2", "default", 6, 4, "val2", nullptr},
    {"NoCommentAfterAValue", E, "[s]\nk=v ;c\n", "s", "k", "d", 260, 4, "v ;c", nullptr},
    // 35
    {"CommentLine", E, "[s]\n;k=v\n", "s", "k", "d", 260, 1, "d", nullptr},
    {"EqualsInTheValue", E, "[s]\nk=a=b\n", "s", "k", "d", 260, 3, "a=b", nullptr},
    {"EmptyValueIsNotTheDefault", E, "[s]\nk=\n", "s", "k", "d", 260, 0, "", nullptr},
    {"FirstOfTwoKeysWins", E, "[s]\nk=first\nk=second\n", "s", "k", "d", 260, 5, "first", nullptr},
    {"NamesDifferingInCaseAreOneKey", E, "[s]\nKey=first\nkEY=second\n", "s", "KEY", "d", 260, 5, "first", nullptr},
    // 40
    {"OnlyTheFirstBlockOfASection", E, "[s]\na=1\n[t]\n[s]\nb=2\n", "s", "b", "d", 260, 1, "d", nullptr},
    {"KeysBeforeAnySectionAreNotFound", E, "k=v\n[s]\n", "s", "k", "d", 260, 1, "d", nullptr},
    {"HeaderWithoutItsBracketStartsNoSection", E, "[a]\n[b\nj=2\n", "a", "j", "d", 260, 1, "2", nullptr},
    {"EmptySectionName", E, "[]\nk=v\n", "", "k", "d", 260, 1, "v", EmptySection},
    {"KeyBeforeAnySectionIsNotInTheEmptySection", E, "k=before\n[]\nk=inside\n", "", "k", "d", 260, 6, "inside",
     KeysBeforeAnySection},
    // 45
    {"EmptyKeyName", E, "[s]\n=v\nk=w\n", "s", "", "d", 260, 1, "v", nullptr},
    {"NulEndsTheValue", T, "[s]\r\nk=ab\0cd\r\nj=w\r\n", "s", "k", "d", 260, 2, "ab", nullptr},
    {"NulDoesNotEndTheFile", T, "[s]\r\nk=ab\0cd\r\nj=w\r\n", "s", "j", "d", 260, 1, "w", nullptr},
    {"LineLongerThan64KiB", IniFile::LongLine, "", "s", "k", "d", 5, 4, "xxxx", nullptr},
    {"LineAfterALineLongerThan64KiB", IniFile::LongLine, "", "s", "j", "d", 260, 5, "after", nullptr},
    // 50
    {"ByteOrderMarkHidesTheFirstSection", E, "\xEF\xBB\xBF[s]\nk=v\n", "s", "k", "d", 260, 1, "d",
     "Wine gives 'v' (1): Wine takes the UTF-8 byte-order mark for an encoding; source: the "
     "project's ini-semantics.md, gathered from Microsoft's documentation and Wine's profile tests"},
    {"SecondSectionAfterAByteOrderMark", E, "\xEF\xBB\xBF[s]\nk=v\n[t]\nk=w\n", "t", "k", "d", 260, 1, "w", nullptr},
    {"Utf16WithByteOrderMark", T, "\xFF\xFE[\0s\0]\0\r\0\n\0k\0=\0v\0a\0l\0\r\0\n\0", "s", "k", "d", 260, 3, "val",
     nullptr},
};

struct ProfileIntCase : TableRow {
    const char* line;  // the key's line in [s]; null: the key is missing
    std::int32_t defaultValue;
    std::int32_t expected;
    const char* wine;
};

// The file of an int row: the key k in the section s.
inline std::string IniIntFileBytes(const ProfileIntCase& row)
{
    return std::string("[s]\r\n") + (row.line != nullptr ? row.line : "other=5") + "\r\n";
}

constexpr ProfileIntCase ProfileIntCases[] = {
    {"MissingGivesDefaultMinusOne", nullptr, -1, -1, nullptr},
    {"MissingGivesDefaultOne", nullptr, 1, 1, nullptr},
    {"MinusOne", "k=-1", 1, -1, nullptr},
    {"One", "k=1", -1, 1, nullptr},
    {"PlusOne", "k=+1", -1, 1, nullptr},
    // 5
    {"TwoToThe32Wraps", "k=4294967296", -1, 0, nullptr},
    {"TwoToThe32PlusOneWraps", "k=4294967297", -1, 1, nullptr},
    {"MinusTwoToThe32PlusOneWraps", "k=-4294967297", 1, -1, nullptr},
    {"TwoToThe31IsNegative", "k=2147483648", 0, INT32_MIN, nullptr},
    {"LargeNumberWraps", "k=99999999999", 0, 1215752191, nullptr},
    // 10
    {"StopsAtTheFirstNonDigit", "k=42A94967297", -1, 42, nullptr},
    {"LeadingNonDigitIsZeroNotTheDefault", "k=B4294967297", 1, 0, nullptr},
    {"LeadingBlanksSkipped", "k=   17", 1, 17, nullptr},
    {"TrailingTextIgnored", "k=12abc", 1, 12, nullptr},
    {"TrailingBlanksIgnored", "k=12  \t", 1, 12, nullptr},
    // 15
    {"QuotedNumber", "k=\"5\"", 1, 5, nullptr},
    {"EmptyValueGivesTheDefault", "k=", 9, 9, nullptr},
    {"BlankValueGivesTheDefault", "k=   ", 9, 9, nullptr},
    {"MinusZero", "k=-0", 9, 0, nullptr},
    {"LeadingZerosAreDecimal", "k=010", 9, 10, nullptr},
    // 20
    {"HexPrefix", "k=0x10", 9, 16, nullptr},
    {"HexDigitsInEitherCase", "k=0xfF", 9, 255, nullptr},
    {"HexPrefixOnlyInLowerCase", "k=0X10", 9, 0, nullptr},
    {"HexAllOnesIsMinusOne", "k=0xffffffff", 9, -1, nullptr},
    {"NegativeHex", "k=-0x10", 9, -16, nullptr},
    // 25
    {"OctalPrefix", "k=0o17", 9, 15, nullptr},
    {"BinaryPrefix", "k=0b101", 9, 5, nullptr},
    {"SignThenBlankIsZero", "k=- 5", 9, 0, nullptr},
    {"OnlyTwentyNineCharactersAreRead", "k=" "0000000000000000000000000000" "12", 9, 1, nullptr},
};

}  // namespace Conformance
