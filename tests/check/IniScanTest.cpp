// The simulated machine's scan of an INI file's lines, which the checks take their line numbers
// from: every kind of line, and line ends counted as the profile functions count them.
#include <gtest/gtest.h>

#include "IniReader.h"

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

TEST(IniScan, AgreesWithFindValueOnWhatIsRead)
{
    const std::string text = "[s]\nk=first\nk=second\n[s]\nj=later\n";
    const auto lines = Sim::Ini::Scan(text);
    EXPECT_EQ(Sim::Ini::FindValue(text, "S", "K").value_or("none"), lines[1].value);
    EXPECT_FALSE(Sim::Ini::FindValue(text, "s", "j").has_value());  // only the first block counts
}

}  // namespace
