// The simulated machine's scan of an INI file's lines, which the checks take their line numbers
// from: every kind of line, and line ends counted as the profile functions count them.
#include <gtest/gtest.h>

#include <optional>

#include "IniReader.h"
#include "Paths.h"

namespace {

using Sim::Ini::LineKind;

TEST(IniScan, ClassifiesEveryLineAsTheProfileFunctionsRead)
{
    const auto lines = Sim::Ini::Scan("[ one ]\r\n k = \"v\" \r; c\rname3\n\n[two\n=x\n[a]b]");
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[0].kind, LineKind::Section);
    EXPECT_EQ(lines[0].name, "one");
    EXPECT_EQ(lines[1].kind, LineKind::Key);
    EXPECT_EQ(lines[1].name, "k");
    EXPECT_EQ(lines[1].value, "\"v\"");  // quotes still on
    EXPECT_EQ(lines[2].kind, LineKind::Comment);
    EXPECT_EQ(lines[2].number, 3);  // a CR alone ends a line
    EXPECT_EQ(lines[3].kind, LineKind::Other);
    EXPECT_EQ(lines[4].kind, LineKind::Blank);
    EXPECT_EQ(lines[5].kind, LineKind::Other);  // '[' without ']' and without '='
    EXPECT_EQ(lines[6].kind, LineKind::Key);
    EXPECT_EQ(lines[6].name, "");
    EXPECT_EQ(lines[7].kind, LineKind::Section);
    EXPECT_EQ(lines[7].name, "a]b");  // the header runs to the last ']'
    EXPECT_EQ(lines[7].number, 8);
}

// The scan that hands lines over as it reads them gives the lines of the whole scan but the
// blank ones, with the same numbers, whatever ends them and whatever blanks stand before them;
// a line it is not wanted is not taken.
TEST(IniScan, TheLinesTakenAreTheScansButTheBlankOnes)
{
    const std::string texts[] = {
        "[ one ]\r\n k = \"v\" \r; c\rname3\n\n[two\n=x\n[a]b]",
        "\r\n\r\n\t \x1A\v\f k=v\r\r\n\n\r;x\n \t",
        std::string("a\0b=c\n\n\0\n[s]", 12),
        "\xFF\xFE[\0s\0]\0\r\0\n\0\r\0\n\0k\0=\0v\0",
        "",
    };
    for (const std::string& text : texts) {
        std::vector<std::string> expected;
        for (const Sim::Ini::Line& line : Sim::Ini::Scan(text)) {
            if (line.kind == LineKind::Blank) continue;
            expected.push_back(std::to_string(line.number) + " " + std::to_string(static_cast<int>(line.kind)) + " [" +
                               std::string(line.name) + "] [" + std::string(line.value) + "]");
        }
        std::vector<std::string> taken;
        std::vector<std::string> keysOnly;
        Sim::Ini::Scan(text, [](std::string_view) { return true; }, [&](Sim::Ini::Line&& line) {
            taken.push_back(std::to_string(line.number) + " " + std::to_string(static_cast<int>(line.kind)) + " [" +
                            std::string(line.name) + "] [" + std::string(line.value) + "]");
        });
        EXPECT_EQ(taken, expected) << text;
        Sim::Ini::Scan(text, [](std::string_view line) { return line.find('=') != std::string_view::npos; },
                       [&](Sim::Ini::Line&& line) { keysOnly.emplace_back(line.name); });
        for (const std::string& name : keysOnly) EXPECT_NE(name, "one");
    }
}

TEST(IniScan, AgreesWithFindValueOnWhatIsRead)
{
    const std::string text = "[s]\nk=first\nk=second\n[s]\nj=later\n";
    const auto lines = Sim::Ini::Scan(text);
    EXPECT_EQ(Sim::Ini::FindValue(text, "S", "K").value_or("none"), lines[1].value);
    EXPECT_FALSE(Sim::Ini::FindValue(text, "s", "j").has_value());  // only the first block counts
}

// What Scan's lines say Windows reads: the first key of the name in the section's first block.
std::optional<std::string> ReadFromScan(const std::string& text, const std::string& section, const std::string& key)
{
    bool inside = false;
    for (const Sim::Ini::Line& line : Sim::Ini::Scan(text)) {
        if (line.kind == LineKind::Section) {
            if (inside) return std::nullopt;
            inside = Sim::SameName(line.name, section);
        } else if (inside && line.kind == LineKind::Key && Sim::SameName(line.name, key)) {
            return std::string(line.value);
        }
    }
    return std::nullopt;
}

// FindValue reads only the lines whose first character may begin the header or the key; every
// other line it passes over must be one that Scan reads as no such line.
TEST(IniScan, FindValueReadsWhatTheScanReadsWhateverTheLinesAreLike)
{
    static const char withNuls[] = "[s]\nk\0x=cut at NUL\n\0=NUL name\n[ t ]x\nk=after bracket\n";
    const std::string texts[] = {
        "[s]\r\n\r\n\t \x1A k = v1 \r\n\v\f[t]\r\nk=v2\r\n",
        "[s]\rxk=no\r;k=comment\r  Kx=other\r\n\nK=yes\r[t]\r",
        "[s]\n[a=b\n=empty name\n\x1A=blank name\n[t]\n=t's\n",
        std::string(withNuls, sizeof withNuls - 1),
        "  [s]  \n  [t\nk=broken header above\n[s]\nk=second block\n",
        "k=before any section\n[s]\n k\n k =\n",
    };
    // Many keys, so that the index's table grows past its first size, and the same in UTF-16.
    std::string many = "[s]\r\n";
    for (int i = 0; i < 100; ++i) many += "Key" + std::to_string(i) + "=" + std::to_string(i) + "\r\n";
    many += "key7=repeat\r\n[t]\nKEY99=t\n";
    std::string wide = "\xFF\xFE";
    for (char c : std::string(texts[1])) wide += std::string(1, c) + '\0';
    std::vector<std::string> all(std::begin(texts), std::end(texts));
    all.push_back(many);
    all.push_back(wide);
    for (const std::string& text : all) {
        // The index reads the same, whatever order the reads come in.
        const Sim::Ini::ProfileIndex index(text);
        for (const char* section : {"s", "t", "T ", "missing", "S"}) {
            for (const char* key : {"k", "K", "kx", "", " k", "[a", "x", "missing", "key7", "Key0", "KEY99", "key100"}) {
                const auto expected = ReadFromScan(text, section, key);
                EXPECT_EQ(Sim::Ini::FindValue(text, section, key), expected) << section << "/" << key << " in " << text;
                EXPECT_EQ(index.FindValue(section, key), expected) << section << "/" << key << " in " << text;
            }
        }
    }
}

}  // namespace

#include "CheckedFile.h"

namespace {

// The checks read values through the index of the scan; that must give what the profile
// functions give on the whole file, for every key of every section, present or not.
TEST(IniScan, ValuesThroughTheIndexAreThoseOfTheProfileFunctions)
{
    const std::string texts[] = {
        "\xEF\xBB\xBF[a]\r\nk=1\r\n[b]\r\nk=\"two words\"\r\nk=again\r\n[a]\r\nk=3\r\n",
        "k=before\n[ a ]\n  K  =  'x'  \n[b\nk=in a broken header\n[c]]\nk=\"unbalanced\n",
        "[a]\rk=cr only\r[b]\rj=5m\r",
    };
    for (const std::string& text : texts) {
        const Check::CheckedFile file("t.ini", text);
        for (const char* section : {"a", "b", "c]", "c", "missing"}) {
            for (const char* key : {"k", "j", "missing"}) {
                char whole[64];
                Sim::Ini::GetString(&text, section, key, " ", whole, sizeof whole);
                EXPECT_EQ(Check::ReadValue(file, section, key, sizeof whole), whole) << section << "/" << key;
                EXPECT_EQ(Check::ReadNumber(file, section, key, -7), Sim::Ini::GetInt(&text, section, key, -7))
                    << section << "/" << key;
            }
        }
    }
}

}  // namespace

namespace {

// Later repeats of a key are counted without being read, by the name the scan would read: a
// blank before a NUL stays in the name, so "k \0x" is a key "k " and no repeat of "k".
TEST(IniScan, RepeatsCountedUnreadAreThoseOfTheNameAsRead)
{
    std::string text = "[s]\nk=1\n";
    for (int i = 0; i < 9; ++i) text += std::string("k \0x=2\n", 7);
    for (int i = 0; i < 9; ++i) text += "K=3\n";
    text += "k=4 ; a comment\n";
    const Check::CheckedFile file("path.ini", text);
    const Check::IniIndex::Section* section = file.index.Find("s");
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section->RepeatsOf("k"), 10u);
    EXPECT_EQ(section->RepeatsOf("k "), 8u);
    EXPECT_EQ(section->KeyNamed("K")->value, "1");
    // The repeat with a comment in its value is held, for the check that reads it.
    EXPECT_EQ(section->RepeatKeys().back().value, "4 ; a comment");
}

}  // namespace

namespace {

// A run of one key line is counted line by line without reading it again; the repeats a check
// reads stay held in it: the first few, one with a ';' in its value, one after a disable
// comment (in capitals: comments are passed over quickly unless they may name the tool), and the
// first few again in another section.
TEST(IniScan, RepeatsThatChecksReadStayHeldInARunOfTheSameLine)
{
    std::string text = "[s]\n";
    for (int i = 0; i < 20; ++i) text += "a=b\n";
    text += "a=b;\n";  // line 22
    for (int i = 0; i < 20; ++i) text += "a=b\n";
    text += "; QUENMAR-CHECK: disable=QC116\na=b\n";  // line 44
    for (int i = 0; i < 20; ++i) text += "a=b\n";
    text += "[t]\n";  // line 65
    for (int i = 0; i < 20; ++i) text += "a=b\n";
    const Check::CheckedFile file("path.ini", text);
    const auto numbers = [&file](const char* name) {
        std::vector<int> held;
        for (const Sim::Ini::Line& line : file.index.Find(name)->RepeatKeys()) held.push_back(line.number);
        return held;
    };
    EXPECT_EQ(numbers("s"), (std::vector<int>{3, 4, 5, 6, 7, 22, 44}));
    EXPECT_EQ(numbers("t"), (std::vector<int>{67, 68, 69, 70, 71}));
    EXPECT_EQ(file.index.Find("s")->RepeatsOf("a"), 61u);
    EXPECT_EQ(file.index.Find("t")->RepeatsOf("a"), 19u);
}

}  // namespace

#include <map>

namespace {

// What Scan's lines say of a file, as Windows reads it: for each section's first block, its
// first key of each name (in the order of the file) and how many later keys of the name follow.
struct ReadByScan {
    struct Key {
        std::string value;
        int number = 0;
        std::size_t repeats = 0;
    };
    std::map<std::string, std::vector<std::string>> order;  // folded section: folded key names
    std::map<std::pair<std::string, std::string>, Key> keys;
};

ReadByScan ReadAllFromScan(const std::string& text)
{
    ReadByScan read;
    std::string current;
    bool inFirstBlock = false;
    for (const Sim::Ini::Line& line : Sim::Ini::Scan(text)) {
        if (line.kind == LineKind::Section) {
            current = Sim::Folded(std::string(line.name));
            inFirstBlock = read.order.emplace(current, std::vector<std::string>()).second;
        } else if (line.kind == LineKind::Key && inFirstBlock) {
            const std::string name = Sim::Folded(std::string(line.name));
            const auto [at, added] = read.keys.try_emplace({current, name});
            if (added) {
                at->second.value = std::string(line.value);
                at->second.number = line.number;
                read.order[current].push_back(name);
            } else {
                ++at->second.repeats;
            }
        }
    }
    return read;
}

std::string Utf16Of(const std::string& ansi)
{
    std::string wide = "\xFF\xFE";
    for (char c : ansi) wide += std::string(1, c) + '\0';
    return wide;
}

// The checked file's index holds each line as its place in the text and finds keys through one
// table for the whole file: whatever the file is like, it must read what the scan reads. Large
// sections make the table grow many times over and hold names whose hashes are the same.
TEST(IniScan, TheIndexReadsWhatTheScanReadsInFilesOfEveryShape)
{
    std::string many = "[Many]\r\n";
    for (int i = 0; i < 150000; ++i) many += (i % 3 == 0 ? "key" : "Key") + std::to_string(i) + "=" + std::to_string(i) + "\r\n";
    for (int i = 0; i < 150000; i += 997) many += "KEY" + std::to_string(i) + "=later\r\n";
    many += "[Other]\nkey5=other\n[many]\nkey1=second block\n";
    std::string sections;
    for (int i = 0; i < 20000; ++i) sections += "[S" + std::to_string(i) + "]\nk=" + std::to_string(i) + "\nK=again\n";
    for (int i = 0; i < 20000; i += 7) sections += "[s" + std::to_string(i) + "]\nk=later block\nj=only later\n";
    std::string repeats = "[r]\n";
    for (int i = 0; i < 50; ++i) repeats += i % 2 == 0 ? "a=1\n" : "A = 2\n";
    repeats += "a=3 ; a comment\nb=1\n; quenmar-check: disable=QC116\na=4\nb=2\n";
    // Runs of one key line, each long enough to pass the repeats that are shown, broken by
    // lines that are nearly the same: another case, a longer or shorter value, a NUL, a ';', CR
    // and LF ends, blanks before, a section header between, and the run again at the text's end.
    std::string runs = "[u]\n";
    const std::string run = "a=b\n  a=b\ra=b\r\na=b\na=b\na=b\na=b\na=b\n";
    runs += run + "A=b\n" + run + "a=bc\n" + run + "a=\n" + run + std::string("a=b\0x\n", 6) + run;
    runs += std::string("a\0y=b\n", 6) + run + "a=b;c\n" + run + "x\n" + run + "; a comment\n" + run;
    runs += "b=b\n" + run + "[v]\n" + run + "[u]\n" + run + "[w]\nc=d\n" + run + "a=b";
    static const char odd[] =
        "k=before any section\n[s]\n[a=b\nk\0x=cut\nk =blank before NUL\n\0=NUL name\n=empty name\n[t]\n[s]\nk=late\n";
    const std::string texts[] = {
        many,
        sections,
        repeats,
        runs,
        std::string(odd, sizeof odd - 1),
        Utf16Of(std::string(odd, sizeof odd - 1)),
        Utf16Of(repeats),
        "",
        "no section at all\nk=v\n",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 40));
        const ReadByScan expected = ReadAllFromScan(text);
        const Check::CheckedFile file("t.ini", text);
        std::size_t sectionsFound = 0;
        for (const auto& [section, names] : expected.order) {
            const Check::IniIndex::Section* found = file.index.Find(section);
            ASSERT_NE(found, nullptr) << section;
            ++sectionsFound;
            std::vector<std::string> order;
            for (const Sim::Ini::Line& key : found->Keys()) order.push_back(Sim::Folded(std::string(key.name)));
            EXPECT_EQ(order, names) << section;
            std::vector<std::string> named;
            std::vector<int> numbers;
            for (const Check::IniIndex::KeyLine& key : found->KeyNames()) {
                named.push_back(Sim::Folded(std::string(key.name)));
                numbers.push_back(key.number);
            }
            EXPECT_EQ(named, names) << section;
            for (std::size_t i = 0; i < numbers.size() && i < names.size(); ++i) {
                EXPECT_EQ(numbers[i], expected.keys.at({section, names[i]}).number) << section << "/" << names[i];
            }
            for (const std::string& name : names) {
                const ReadByScan::Key& want = expected.keys.at({section, name});
                const std::optional<Sim::Ini::Line> line = file.index.Key(section, name);
                ASSERT_TRUE(line.has_value()) << section << "/" << name;
                EXPECT_EQ(line->value, want.value) << section << "/" << name;
                EXPECT_EQ(line->number, want.number) << section << "/" << name;
                EXPECT_EQ(found->RepeatsOf(name), want.repeats) << section << "/" << name;
            }
            for (const char* absent : {"missing", "key150000", "j", "Key"}) {
                if (expected.keys.count({section, Sim::Folded(absent)}) == 0) {
                    EXPECT_FALSE(file.index.Key(section, absent).has_value()) << section << "/" << absent;
                }
            }
        }
        EXPECT_EQ(file.index.Sections().size(), sectionsFound);
        EXPECT_EQ(file.index.Find("missing"), nullptr);
    }
}

// Key lines wait for their slot while the lines after them are read, a header among them: the
// later keys of a name that stand just before a header are still their block's, and the block
// after it has only its own.
TEST(IniScan, LaterKeysJustBeforeAHeaderAreTheirBlocks)
{
    struct Row {
        const char* text;
        std::vector<std::pair<const char*, std::vector<int>>> repeats;  // section: lines of its later keys
    };
    const Row rows[] = {
        {"[A]\nk=1\nj=1\nk=2\n[B]\nx=1\ny=1\nk=1\nk=3\n[C]\n", {{"A", {4}}, {"B", {9}}, {"C", {}}}},
        {"[A]\nk=1\nj=1\nk=2\n[B]\n[C]\nk=1\nj=1\nk=2\n", {{"A", {4}}, {"B", {}}, {"C", {9}}}},
        {"[A]\nk=1\nj=1\nk=2\n[a]\nk=3\n[B]\nk=1\nk=1\n", {{"A", {4}}, {"B", {9}}}},
        {"[A]\nk=1\nj=1\nk=2\n; quenmar-check: disable=QC116\nk=3\n[B]\nj=1\nk=1\nj=2\n",
         {{"A", {4, 6}}, {"B", {10}}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        const Check::CheckedFile file("t.ini", row.text);
        for (const auto& [section, lines] : row.repeats) {
            const Check::IniIndex::Section* found = file.index.Find(section);
            ASSERT_NE(found, nullptr) << section;
            std::vector<int> held;
            for (const Sim::Ini::Line& line : found->RepeatKeys()) held.push_back(line.number);
            EXPECT_EQ(held, lines) << section;
            EXPECT_EQ(found->Header().number, file.index.LineAt(found->HeaderPlace()).number) << section;
        }
    }
}

// A pass over every key reads its name and line without its value, most names in one look at
// their first bytes: whatever a name is like, it must be the name the scan reads. Names of every
// length around those bytes, each with what may stand in it or end it (blanks before the '=', a
// tab, ^Z, a NUL, bytes of 0x80 and above, a name that is only blanks), lines that end early (CR
// alone, no '=' at all), and the last lines of the text, which leave fewer bytes than a look takes.
TEST(IniScan, KeyNamesAreTheNamesTheScanReads)
{
    const std::string ends[] = {"=v", " =v", "\t=v", "\x1A=v", "  \t =v", std::string("\0x=v", 4), "\x80\xFF=v", "x=", "="};
    std::string text = "[s]\n";
    for (std::size_t length = 1; length <= 20; ++length) {
        const std::string name = "n" + std::string(length - 1, 'a' + static_cast<char>(length % 26));
        for (std::size_t end = 0; end < std::size(ends); ++end) {
            text += std::to_string(end) + name + ends[end] + (end % 3 == 0 ? "\r\n" : end % 3 == 1 ? "\n" : "\r");
        }
        text += name + "\n";  // no key
        text += "x" + name + "\r=not in the name\n";
    }
    text += "; quenmar-check: disable=QC116\nno key after a disable comment\n";
    text += "[t]\nab=1\nabc\na=b";  // the text ends a few bytes into a line
    for (const std::string& shown : {text, text.substr(0, text.size() - 1), text.substr(0, text.size() - 3)}) {
        SCOPED_TRACE(shown.substr(shown.size() - 12));
        const ReadByScan expected = ReadAllFromScan(shown);
        const Check::CheckedFile file("t.ini", shown);
        for (const auto& [section, names] : expected.order) {
            std::vector<std::string> named;
            for (const Check::IniIndex::KeyLine& key : file.index.Find(section)->KeyNames()) {
                const std::string folded = Sim::Folded(std::string(key.name));
                named.push_back(folded);
                const auto want = expected.keys.find({section, folded});
                ASSERT_NE(want, expected.keys.end()) << section << "/" << folded;
                EXPECT_EQ(key.number, want->second.number) << section << "/" << folded;
            }
            EXPECT_EQ(named, names) << section;
        }
    }
}

}  // namespace

namespace {

// The later keys of a name that a check reads stay held wherever the name stands: its first five
// in the order of the file, any with a ';' in its value and any after a disable comment, and no
// other. Names repeated in cycles of every length: right after each other, a few lines apart,
// and farther apart than a scan keeps names at hand (a cycle of thousands), in sections of many
// keys and of a few, with the keys' case changed from round to round.
TEST(IniScan, TheRepeatsHeldAreThoseChecksReadWhereverTheirNamesStand)
{
    for (const int cycle : {1, 2, 7, 300, 3000}) {
        SCOPED_TRACE(cycle);
        std::string text = "[few]\nx=1\n";
        std::vector<std::string> lines;  // the key lines of [many], in order
        for (int round = 0; round < 9; ++round) {
            for (int i = 0; i < cycle; ++i) {
                std::string name = (round % 2 == 0 ? "key" : "KEY") + std::to_string(i);
                std::string value = (i + round) % 11 == 0 ? "a;b" : std::to_string(round);
                lines.push_back(name + "=" + value);
            }
            lines.push_back("other" + std::to_string(round) + "=1");
        }
        text += "[many]\n";
        const int firstLine = 4;
        std::vector<int> disabled;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (i == lines.size() / 2) {
                text += "; quenmar-check: disable=QC116\n";
                disabled.push_back(static_cast<int>(i));
            }
            text += lines[i] + "\n";
        }
        text += "[few2]\nx=1\nx=2\n";
        // What is held, line by line: the disable comment takes a line before the one it reaches.
        std::map<std::string, int> seen;
        std::vector<int> held;
        int number = firstLine;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const bool afterComment = !disabled.empty() && static_cast<int>(i) == disabled.front();
            if (afterComment) ++number;
            const std::string name = Sim::Folded(lines[i].substr(0, lines[i].find('=')));
            const int before = seen[name]++;
            if (before > 0 && (before <= 5 || lines[i].find(';') != std::string::npos || afterComment)) held.push_back(number);
            ++number;
        }
        const Check::CheckedFile file("t.ini", text);
        const Check::IniIndex::Section* many = file.index.Find("many");
        ASSERT_NE(many, nullptr);
        std::vector<int> numbers;
        for (const Sim::Ini::Line& line : many->RepeatKeys()) numbers.push_back(line.number);
        EXPECT_EQ(numbers, held);
        for (int i = 0; i < cycle; i += std::max(1, cycle / 5)) {
            const std::string name = "Key" + std::to_string(i);
            EXPECT_EQ(many->RepeatsOf(name), 8u) << name;
            EXPECT_EQ(many->KeyNamed(name)->value, (i % 11 == 0 ? "a;b" : "0")) << name;
        }
        EXPECT_EQ(file.index.Find("few2")->RepeatsOf("x"), 1u);
        EXPECT_EQ(file.index.Find("few2")->RepeatKeys().size(), 1u);
        EXPECT_TRUE(file.index.Find("few")->RepeatKeys().empty());
    }
}

}  // namespace
