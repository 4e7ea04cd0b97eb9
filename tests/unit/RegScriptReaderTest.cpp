// The reader of registry scripts: which lines the registry editor passes over, and why, and what
// a script counts as; the values themselves are held to the shared table in RegScriptTest.cpp.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Bytes.h"
#include "RegScript.h"
#include "TableRow.h"

namespace {

using Sim::RegScript::Format;
using Sim::RegScript::Problem;

struct ExpectedNote {
    int line;
    Problem problem;
};

struct ReaderCase : TableRow {
    const char* script;
    Format format;
    std::vector<ExpectedNote> notes;
    // Value lines taken, deletions among them: "a"=hex:... continued over three lines and "b"=-
    // make 2.
    int values;
    // A key line that deletes its key counts here as well; one whose root is not recognised does
    // not.
    int keys;
    // Key lines not opened and values not taken. A line that is neither adds a note but nothing
    // here, and a string with an undoubled backslash is stored, so it counts under values instead.
    int skipped;
};

std::string Describe(Problem problem)
{
    // There is no default label, so a compiler that checks enum switches can point out a new
    // Problem that has no name here. The "?" after the switch is for a value outside the
    // enumerators.
    switch (problem) {
    case Problem::KeyNotOpened: return "KeyNotOpened";
    case Problem::ValueUnreadable: return "ValueUnreadable";
    case Problem::BackslashNotDoubled: return "BackslashNotDoubled";
    case Problem::ValueBeforeAnyKey: return "ValueBeforeAnyKey";
    case Problem::ValueUnderSkippedKey: return "ValueUnderSkippedKey";
    case Problem::LineNotRead: return "LineNotRead";
    }
    return "?";
}

const ReaderCase ReaderCases[] = {
    {"Clean", "REGEDIT4\r\n\r\n[HKEY_USERS\\.DEFAULT\\k]\r\n\"a\"=\"1\"\r\n\"b\"=dword:2\r\n\r\n[HKEY_CURRENT_USER\\k]\r\n@=\"x\"\r\n",
     Format::Regedit4, {}, 3, 2, 0},
    {"AbbreviatedRootSkipsItsValues", "REGEDIT4\n[HKLM\\Software\\x]\n\"a\"=\"1\"\n\"b\"=\"2\"\n[HKEY_CURRENT_USER\\y]\n\"c\"=\"3\"\n",
     Format::Regedit4,
     {{2, Problem::KeyNotOpened}, {3, Problem::ValueUnderSkippedKey}, {4, Problem::ValueUnderSkippedKey}}, 1, 1, 3},
    {"ValueBeforeAnyKey", "REGEDIT4\n\"a\"=\"1\"\n[HKEY_CURRENT_USER\\y]\n", Format::Regedit4,
     {{2, Problem::ValueBeforeAnyKey}}, 0, 1, 1},
    {"MalformedDwordAndHex", "REGEDIT4\n[HKEY_CURRENT_USER\\y]\n\"a\"=dword:123456789\n\"b\"=hex:1,2,\\\n  3 4\n\"c\"=\"ok\"\n",
     Format::Regedit4, {{3, Problem::ValueUnreadable}, {4, Problem::ValueUnreadable}}, 1, 1, 2},
    {"BackslashNotDoubledIsStoredWithoutIt", "REGEDIT4\n[HKEY_CURRENT_USER\\y]\n\"a\"=\"C:\\sysprep\\x.exe\"\n",
     Format::Regedit4, {{3, Problem::BackslashNotDoubled}}, 1, 1, 0},
    {"LinesNotRead", "REGEDIT4\n[HKEY_CURRENT_USER\\y]\nname=\"x\"\n\n; a comment\n# another\n", Format::Regedit4,
     {{3, Problem::LineNotRead}}, 0, 1, 0},
    {"ValuesAfterADeletion", "REGEDIT4\n[-HKEY_CURRENT_USER\\y]\n\"a\"=\"1\"\n", Format::Regedit4,
     {{3, Problem::ValueUnderSkippedKey}}, 0, 1, 1},
    {"ContinuedBytesCountAsOneValueLine", "REGEDIT4\n[HKEY_CURRENT_USER\\y]\n\"a\"=hex:1,\\\n  2,\\\n  3\n\"b\"=-\n",
     Format::Regedit4, {}, 2, 1, 0},
    {"Win31", "REGEDIT\r\nHKEY_CLASSES_ROOT\\.txt = txtfile\r\n hkey_classes_root\\.x = y\r\n", Format::Win31,
     {{3, Problem::LineNotRead}}, 1, 1, 0},
    {"NotAScript", "Windows Registry Editor Version 5.00 \n[HKEY_CURRENT_USER\\y]\n\"a\"=\"1\"\n", Format::NotAScript, {}, 0,
     0, 0},
    {"FuzzyHeaderImportsNothing", "REGEDIT5\n[HKEY_CURRENT_USER\\y]\n\"a\"=\"1\"\n", Format::NothingImported, {}, 0, 0, 0},
};

class RegScriptReader : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(RegScriptReader, NotesTheLinesRegeditPassesOver)
{
    const ReaderCase& c = GetParam();
    const Sim::RegScript::Script script = Sim::RegScript::Read(c.script);
    // Compared as numbers, which gtest can print; the refusal text is added to say why a script
    // was turned down.
    EXPECT_EQ(static_cast<int>(script.format), static_cast<int>(c.format)) << script.refusal;
    std::vector<std::string> got;
    // Both lists are turned into text such as "3 ValueUnreadable", so a failure shows line and
    // problem in words, and a note that is missing, extra or out of order fails alike.
    for (const Sim::RegScript::Note& note : script.notes) got.push_back(std::to_string(note.line) + " " + Describe(note.problem));
    std::vector<std::string> expected;
    for (const ExpectedNote& note : c.notes) expected.push_back(std::to_string(note.line) + " " + Describe(note.problem));
    EXPECT_EQ(got, expected);
    const Sim::RegScript::Summary summary = Sim::RegScript::Summarize(script);
    EXPECT_EQ(summary.values, c.values);
    EXPECT_EQ(summary.keys, c.keys);
    EXPECT_EQ(summary.skipped, c.skipped);
}

// The row's name becomes part of the test's name, so it must be unique in the table and made of
// letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Registry, RegScriptReader, ::testing::ValuesIn(ReaderCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A value's name and data are read again from the script's text when they are asked for, from
// where the value stands: the same bytes as a read of the whole line would give, whatever ends
// the lines, where a NUL cuts one short, and however the bytes are continued.
struct StoredCase : TableRow {
    std::string script;  // its one value's key line and value
    std::string name;
    std::uint32_t type;
    // The raw bytes as stored: strings carry their closing NUL, a dword is little-endian (0x2a is
    // 2a 00 00 00), and binary data has nothing added.
    std::string data;
};

TEST(RegScriptReaderStored, NamesAndDataAreReadWhereTheyStand)
{
    using namespace std::string_literals;
    const std::string key = "[HKEY_CURRENT_USER\\y]";
    // Texts that contain a NUL need the s suffix, as a plain literal would be cut at the first
    // one. In the version 5 row the bytes 41,00,e9,00,00,01 are the UTF-16 units 0041, 00E9 and
    // 0100. The first two become the single bytes A and E9, the third has no single-byte form and
    // becomes a question mark, and the closing NUL is added although the script does not give one.
    const StoredCase cases[] = {
        {"Escapes", "REGEDIT4\r\n" + key + "\r\n\"a\\\"b\\\\c\"=\"x\\\\y\\\"z\"\r\n", "a\"b\\c", Sim::REG_SZ, "x\\y\"z\0"s},
        {"DroppedBackslash", "REGEDIT4\n" + key + "\n\"a\\b\"=\"C:\\sysprep\"\n", "ab", Sim::REG_SZ, "C:sysprep\0"s},
        {"DefaultValue", "REGEDIT4\n" + key + "\n@ = dword:0000002a ; the answer\n", "", Sim::REG_DWORD, "\x2a\0\0\0"s},
        {"BytesOnCrAloneLines", "REGEDIT4\r" + key + "\r\"v\"=hex:01,\\\r  02,\\\r\r  ; a comment\r  03\r", "v",
         Sim::REG_BINARY, "\x01\x02\x03"s},
        {"BytesOnMixedLineEnds", "REGEDIT4\n" + key + "\r\n\"v\"=hex:0a,\\\r\n  0b,\\\n\r  0c\r", "v", Sim::REG_BINARY,
         "\x0a\x0b\x0c"s},
        {"NulEndsTheLinesRead", "REGEDIT4\n" + key + "\n\"v\"=hex:01,\\\n  02,03\0,04,\\\n"s, "v", Sim::REG_BINARY,
         "\x01\x02\x03"s},
        {"BytesToTheFilesEnd", "REGEDIT4\n" + key + "\n\"v\"=hex:01,\\", "v", Sim::REG_BINARY, "\x01"s},
        {"EmptyBytesAtTheFilesEnd", "REGEDIT4\n" + key + "\n\"v\"=hex:", "v", Sim::REG_BINARY, ""},
        {"TextBytesOfAVersion5Script", "Windows Registry Editor Version 5.00\n" + key + "\n\"v\"=hex(2):41,00,e9,00,\\\n 00,01\n",
         "v", Sim::REG_EXPAND_SZ, "A\xe9?\0"s},
        {"Utf16Script", Utf16("Windows Registry Editor Version 5.00\r\n" + key + "\r\n\"n\\\\\xe9\"=\"t\xe9\"\r\n"),
         "n\\\xe9", Sim::REG_SZ, "t\xe9\0"s},
        {"Win31Line", "REGEDIT\nHKEY_CLASSES_ROOT\\.txt = txt file \n", "", Sim::REG_SZ, "txt file \0"s},
        {"Win31LineWithoutText", "REGEDIT\r\nHKEY_CLASSES_ROOT\\.txt", "", Sim::REG_SZ, "\0"s},
    };
    for (const StoredCase& c : cases) {
        SCOPED_TRACE(c.name);
        Sim::RegScript::Script read = Sim::RegScript::Read(c.script);
        // An undoubled backslash is the one note a row may cause, since its value is still stored;
        // any other kind would mean that the value had not been read.
        for (const auto& note : read.notes) EXPECT_EQ(Describe(note.problem), "BackslashNotDoubled") << read.Detail(note);
        // Points into read.operations, so the script must stay alive and unchanged while value is
        // used. The loop passes over the operation for the key line and ends on the row's one
        // value.
        const Sim::RegScript::Operation* value = nullptr;
        for (const auto& operation : read.operations) {
            if (operation.kind == Sim::RegScript::Operation::Kind::SetValue) value = &operation;
        }
        // An ASSERT, because the next lines dereference the pointer.
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(read.Name(*value), c.name);
        EXPECT_TRUE(read.NameIs(*value, c.name));
        // The name with one more character must not match, which a comparison stopping at the end
        // of the stored name would let through.
        EXPECT_EQ(read.NameIs(*value, c.name + "x"), false);
        const Sim::RegistryValue stored = read.Value(*value);
        EXPECT_EQ(stored.type, c.type);
        // Built from the whole range, so that NULs inside and at the end are compared too.
        EXPECT_EQ(std::string(stored.data.begin(), stored.data.end()), c.data);
    }
}

// The keys counted are the distinct paths without regard to case (A to Z only, as Windows
// compares names here), however long; a key line that repeats a key counts it once.
TEST(RegScriptReaderStored, KeysSpeltInOtherCasesCountOnce)
{
    // The last name is 250 characters long, so that even with one q more it stays within the 255
    // that a key name may have.
    const std::string path = "Software\\Long Name With [Brackets] @ And ` Quotes {}\xC4\xE4\\" + std::string(250, 'q');
    std::string script = "REGEDIT4\r\n";
    std::set<std::string> spellings;
    // Each letter in turn has its case flipped, giving one key line per letter: 37 in the first
    // part and 250 in the run of q, 287 in all. Positions that hold no letter add no line, so no
    // spelling comes twice.
    for (std::size_t flip = 0; flip < path.size(); ++flip) {
        std::string spelling = path;
        char& c = spelling[flip];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        else if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        else continue;
        spellings.insert(spelling);
        script += "[HKEY_CURRENT_USER\\" + spelling + "]\r\n";
    }
    // Other keys: characters beside A to Z and beyond ASCII are not folded, nor a longer path.
    for (const char* other : {"Software\\Long Name With {Brackets} @ And ` Quotes {}\xC4\xE4",
                              "Software\\Long Name With [Brackets] @ And ` Quotes {}\xE4\xE4",
                              "software\\long name with [brackets] ` and ` quotes {}\xC4\xE4"}) {
        // Each of these differs from the path in characters 0x20 apart, as upper and lower case
        // are: [ and {, @ and `, C4 and E4. A fold that just set that bit in every byte would
        // merge them with it.
        script += std::string("[HKEY_CURRENT_USER\\") + other + "\\" + std::string(250, 'q') + "]\r\n";
    }
    // Two more keys that must stay apart: the path with one q added, and the same path below
    // another root.
    script += "[HKEY_CURRENT_USER\\" + path + "q]\r\n[HKEY_USERS\\" + path + "]\r\n";
    const auto read = Sim::RegScript::Read(script);
    ASSERT_GT(spellings.size(), 250u);
    // The reader keeps all 292 key lines apart, the 287 spellings and the 5 others, although many
    // name the same key.
    ASSERT_EQ(read.keys.size(), spellings.size() + 5);
    // All the spellings together are one key, beside the 5 others.
    EXPECT_EQ(Sim::RegScript::Summarize(read).keys, 1 + 5);
}

TEST(RegScriptReaderDetail, SaysWhatIsStoredForAnUndoubledBackslash)
{
    // The script's text has a single backslash before the s. It is dropped and the s kept, which
    // is the loss the detail has to spell out.
    const auto script = Sim::RegScript::Read("REGEDIT4\n[HKEY_CURRENT_USER\\y]\n\"a\"=\"C:\\sysprep\"\n");
    ASSERT_EQ(script.notes.size(), 1u);
    EXPECT_EQ(script.Detail(script.notes[0]), "the string is stored as [C:sysprep]");
}

// A wording that many notes share is held once; each note still says its own.
TEST(RegScriptReaderDetail, EachNoteKeepsItsOwnWords)
{
    const auto script = Sim::RegScript::Read(
        "REGEDIT4\nx\n[HKLM\\a]\nx\n[HKCU\\b]\n[HKLM\\c]\n\"v\"=\"1\"\n[HKEY_CURRENT_USER\\d]\n\"a\"=\"C:\\x\"\n"
        "\"b\"=\"C:\\x\"\n\"c\"=\"C:\\y\"\ny\n");
    std::vector<std::string> got;
    for (const auto& note : script.notes) got.push_back(std::to_string(note.line) + " " + script.Detail(note));
    const std::string notRead = "neither a key in brackets nor a value with its name in quotes";
    const std::string hklm = "the root HKLM is abbreviated: regedit wants HKEY_LOCAL_MACHINE";
    EXPECT_EQ(got, (std::vector<std::string>{"2 " + notRead, "3 " + hklm, "4 " + notRead,
                                             "5 the root HKCU is abbreviated: regedit wants HKEY_CURRENT_USER",
                                             "6 " + hklm, "7 its key line was skipped",
                                             "9 the string is stored as [C:x]", "10 the string is stored as [C:x]",
                                             "11 the string is stored as [C:y]", "12 " + notRead}));
}

TEST(RegScriptReaderDetail, NamesTheFullRootForAnAbbreviation)
{
    const auto script = Sim::RegScript::Read("REGEDIT4\n[HKCU\\y]\n");
    ASSERT_EQ(script.notes.size(), 1u);
    EXPECT_EQ(script.Detail(script.notes[0]), "the root HKCU is abbreviated: regedit wants HKEY_CURRENT_USER");
}

TEST(RegScriptReaderDetail, TellsWhyAFileIsNoScript)
{
    // The length is given because the text holds NULs; without it the string would end after the
    // R.
    EXPECT_EQ(Sim::RegScript::Read(std::string("R\0E\0", 4)).refusal, "UTF-16 without its byte-order mark (FF FE)");
    // The escape \xBF ends at the R, which is no hexadecimal digit, so the header's text follows
    // the mark unharmed.
    EXPECT_EQ(Sim::RegScript::Read("\xEF\xBB\xBFREGEDIT4\n").refusal,
              "UTF-8 with a byte-order mark, which regedit does not take");
    EXPECT_EQ(Sim::RegScript::Read("").refusal, "the file is empty");
}

TEST(RegScriptReaderDetail, ReadsAnEnormousScriptInOnePass)
{
    // The value starts with no bytes on its own line, just the backslash that continues it.
    std::string script = "REGEDIT4\r\n[HKEY_CURRENT_USER\\y]\r\n\"v\"=hex:\\\r\n";
    const std::string line = "  00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,\\\r\n";
    std::size_t lines = 0;
    // Each line is 53 characters long, so passing 32 MiB takes some 633,000 of them, all
    // continuing one value. Work that began again at every continuation would grow with the square
    // of that number.
    for (; script.size() < 32u * 1024 * 1024; ++lines) script += line;
    script += "  ff\r\n";
    const auto read = Sim::RegScript::Read(script);
    ASSERT_EQ(read.operations.size(), 2u);
    // Operation 0 is the key line and operation 1 the value. Sixteen bytes come from each repeated
    // line, and the closing ff, which has no backslash after it, adds the last one.
    EXPECT_EQ(read.Value(read.operations[1]).data.size(), 16 * lines + 1);
}

// A script with more notes of every kind than the reader holds: of each kind (a value under a
// deleted key apart from one under a key line not opened) the first ones are held, with their own
// words, and every note is counted. The values under key lines not opened come first, so that a
// reader holding the first notes of ValueUnderSkippedKey as one kind would hold none after a
// deletion.
TEST(RegScriptReaderHeld, OfEachKindTheFirstNotesAreHeldAndEveryNoteCounted)
{
    // Taken from the reader, so the loops below go past the limit whatever it is set to.
    const std::size_t held = Sim::RegScript::NotesHeldPerKind;
    struct Expected {
        int line;
        Problem problem;
        bool afterDeletion;
        std::string words;
    };
    std::vector<Expected> expected;
    std::string script = "REGEDIT4\n";
    int line = 1;
    const auto add = [&](const std::string& text, std::optional<Problem> problem = std::nullopt, std::string words = "",
                         bool afterDeletion = false) {
        // Every third line ends in CR LF and the others in LF alone, so the line numbers are
        // checked across mixed line ends.
        script += text + (line % 3 == 0 ? "\r\n" : "\n");
        ++line;
        if (problem) expected.push_back({line, *problem, afterDeletion, std::move(words)});
    };
    // These have to come before the first key line, as afterwards no value can count as standing
    // before any key.
    for (std::size_t i = 0; i < held + 3; ++i) add("\"v\"=\"1\"", Problem::ValueBeforeAnyKey, "no key line comes before it");
    for (std::size_t i = 0; i < held + 20; ++i) {
        // A root of its own in each pass makes each note's words different, so words kept for
        // notes that are counted but not held would show in the number of details.
        const std::string root = "K" + std::to_string(i);
        add("[" + root + "\\x]", Problem::KeyNotOpened,
            "the root " + root + " is not one of HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER, HKEY_USERS, HKEY_CLASSES_ROOT, "
                                 "HKEY_CURRENT_CONFIG");
        // The key line just above was not opened, so this value is skipped for that reason, not
        // for a deletion.
        add("\"a\"=\"1\"", Problem::ValueUnderSkippedKey, "its key line was skipped");
        add("x", Problem::LineNotRead, "neither a key in brackets nor a value with its name in quotes");
        add("");
    }
    for (std::size_t i = 0; i < held + 10; ++i) {
        add("[-HKEY_CURRENT_USER\\d]");
        add("\"b\"=\"2\"", Problem::ValueUnderSkippedKey, "it follows a key deletion", true);
        // Opens a key again after the deletion; without it the values below would be skipped as
        // following the deletion, instead of being read for their own problems.
        add("[HKEY_CURRENT_USER\\e]");
        const std::string stored = "q" + std::to_string(i);
        // The lone backslash before the q is dropped, so in the first pass the stored string is
        // q0.
        add("\"c\"=\"\\" + stored + "\"", Problem::BackslashNotDoubled, "the string is stored as [" + stored + "]");
        add("@x", Problem::ValueUnreadable, "no '=' after the name");
        add("; a comment");
    }
    const auto read = Sim::RegScript::Read(script);

    std::vector<std::string> want;
    // Counted by problem and by afterDeletion together, the way the reader is to hold them: values
    // skipped under unopened keys must not use up the places of those skipped after a deletion.
    std::map<std::pair<Problem, bool>, std::size_t> seen;
    std::map<Problem, int> counts;
    int afterDeletion = 0;
    for (const Expected& note : expected) {
        ++counts[note.problem];
        if (note.afterDeletion) ++afterDeletion;
        // The count goes up before the test, so notes 1 to held of a kind are wanted and the next
        // is the first left out. The total in counts was raised above, so it covers those left out
        // too.
        if (++seen[{note.problem, note.afterDeletion}] > held) continue;
        want.push_back(std::to_string(note.line) + " " + Describe(note.problem) + (note.afterDeletion ? " deleted " : " ") +
                       note.words);
    }
    std::vector<std::string> got;
    for (const auto& note : read.notes) {
        got.push_back(std::to_string(note.line) + " " + Describe(note.problem) + (note.afterDeletion ? " deleted " : " ") +
                      read.Detail(note));
    }
    // The wanted notes are in line order, so the held ones must be too, not grouped by kind.
    EXPECT_EQ(got, want);
    for (const auto& [problem, count] : counts) EXPECT_EQ(read.NoteCount(problem), count) << Describe(problem);
    EXPECT_EQ(read.afterDeletionCount, afterDeletion);
    // Only the words of the notes held are made: one for each root named in them, not for every one.
    EXPECT_LT(read.details.size(), 3 * held);
    const Sim::RegScript::Summary summary = Sim::RegScript::Summarize(read);
    // LineNotRead and BackslashNotDoubled stay out of the sum: the first is neither a key nor a
    // value line, and the second is a value that was stored.
    EXPECT_EQ(summary.skipped, counts[Problem::KeyNotOpened] + counts[Problem::ValueUnreadable] +
                                   counts[Problem::ValueBeforeAnyKey] + counts[Problem::ValueUnderSkippedKey]);
    // Just the "c" lines are taken, one in each pass of the last loop. They set the same value of
    // the same key again and again, so it is lines that are counted, not distinct names.
    EXPECT_EQ(summary.values, static_cast<int>(held + 10));
}

// Windows' limits: a key name of 255 characters, 512 levels, a value name of 16,383 characters.
// Up to them a script imports; past them regedit cannot make the key (its values are skipped
// with it) or set the value, and goes on with the next line.
struct LimitCase {
    const char* name;
    std::string keyPath;    // below HKEY_CURRENT_USER
    std::string valueName;
    bool keyTaken;
    // False wherever keyTaken is, as a value cannot be set under a key that was not made.
    bool valueTaken;
};

// Joins count copies of the name with backslashes, so Levels(3, "k") is k\k\k. The path starts out
// with one name, which makes 1 the smallest depth it can give.
std::string Levels(std::size_t count, const std::string& name)
{
    std::string path = name;
    for (std::size_t i = 1; i < count; ++i) path += "\\" + name;
    return path;
}

TEST(RegScriptReaderLimits, ReadsOnPastWhatWindowsCannotHold)
{
    // The levels are counted below the root, which is not one of the 512. Depth512OfLongestNames
    // takes both key limits at once, a path of 512 * 255 + 511 = 131,071 characters, and shows
    // that the path as a whole has no smaller limit.
    const LimitCase cases[] = {
        {"NameOf255", "a\\" + std::string(255, 'n'), "v", true, true},
        {"NameOf256", "a\\" + std::string(256, 'n') + "\\b", "v", false, false},
        {"TopNameOf256", std::string(256, 'n'), "v", false, false},
        {"Depth512", Levels(512, "k"), "v", true, true},
        {"Depth513", Levels(513, "k"), "v", false, false},
        {"Depth512OfLongestNames", Levels(512, std::string(255, 'w')), "v", true, true},
        {"ValueNameOf16383", "a", std::string(16383, 'v'), true, true},
        {"ValueNameOf16384", "a", std::string(16384, 'v'), true, false},
    };
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string script = "REGEDIT4\r\n[HKEY_CURRENT_USER\\" + c.keyPath + "]\r\n\"" + c.valueName +
                                   "\"=\"1\"\r\n[HKEY_CURRENT_USER\\next]\r\n\"after\"=\"2\"\r\n";
        const auto read = Sim::RegScript::Read(script);
        std::vector<std::string> notes;
        for (const auto& note : read.notes) notes.push_back(std::to_string(note.line) + " " + Describe(note.problem));
        std::vector<std::string> expected;
        // A key that cannot be made costs two notes, its own and that of the value under it; a
        // value name that is too long costs one, and its key is still made.
        if (!c.keyTaken) expected = {"2 KeyNotOpened", "3 ValueUnderSkippedKey"};
        else if (!c.valueTaken) expected = {"3 ValueUnreadable"};
        EXPECT_EQ(notes, expected);

        // A new registry for each case, so that "next" cannot be left over from the case before.
        Sim::Registry registry;
        Sim::RegScript::Apply(read, registry);
        const auto root = Sim::RegistryRootKey::CurrentUser;
        EXPECT_EQ(registry.FindKey(root, c.keyPath) != nullptr, c.keyTaken);
        EXPECT_EQ(registry.FindValue(root, c.keyPath, c.valueName) != nullptr, c.valueTaken);
        ASSERT_NE(registry.FindValue(root, "next", "after"), nullptr);
        if (c.keyTaken) {
            EXPECT_EQ(registry.FindKey(root, c.keyPath)->Path(), c.keyPath);
        } else {
            // The first note is the key line's, and its words have to say that a limit of Windows
            // was passed, not that the root was wrong.
            EXPECT_NE(read.Detail(read.notes[0]).find("Windows allows"), std::string::npos) << read.Detail(read.notes[0]);
        }
    }
}

// A deep tree is held once: the keys above the deepest are found, listed parents first in the
// order of their folded paths, and deleted with it.
TEST(RegistryTree, DeepKeysAreFoundListedAndDeleted)
{
    Sim::Registry registry;
    const auto root = Sim::RegistryRootKey::LocalMachine;
    const std::string deep = Levels(512, "Level");
    // Setting one value at the bottom makes all 512 keys on the way down to it.
    registry.SetValue(root, deep, "v", {Sim::REG_SZ, {'x', 0}});
    registry.CreateKey(root, "Level b");
    // Goes under the "Level" already there, which keeps the spelling it was first made with: the
    // key is listed as Level\A.
    registry.CreateKey(root, "level\\A");
    EXPECT_NE(registry.FindKey(root, "LEVEL\\level"), nullptr);
    EXPECT_NE(registry.FindValue(root, deep, "V"), nullptr);

    std::vector<std::string> first;
    for (const auto* key : registry.Keys(root)) {
        if (first.size() < 4) first.push_back(key->Path());
    }
    // "Level\A" before "Level\Level", and "Level b" after the whole tree below "Level".
    EXPECT_EQ(first, (std::vector<std::string>{"Level", "Level\\A", "Level\\Level", "Level\\Level\\Level"}));
    EXPECT_EQ(registry.Keys(root).back()->Path(), "Level b");
    // The 512 keys of the deep path, Level\A and "Level b".
    EXPECT_EQ(registry.Keys(root).size(), 514u);

    // Takes the second level with everything below it, 511 keys, found in spite of the other case.
    // "Level", Level\A and "Level b" are the 3 that remain.
    EXPECT_TRUE(registry.DeleteTree(root, "level\\LEVEL"));
    EXPECT_EQ(registry.FindValue(root, deep, "v"), nullptr);
    EXPECT_EQ(registry.Keys(root).size(), 3u);
}

}  // namespace
