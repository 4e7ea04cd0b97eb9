// A long text held in blocks: what is appended, and parts of it appended again, read back as one
// text wherever the blocks end.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "TextBlocks.h"

namespace {

std::string Written(const Check::TextBlocks& text)
{
    std::ostringstream out;
    text.WriteTo(out);
    return out.str();
}

TEST(TextBlocks, ReadsBackAsOneTextAcrossTheEndsOfBlocks)
{
    Check::TextBlocks text;
    std::string expected;
    EXPECT_EQ(Written(text), "");
    // Pieces of every size: small ones, one longer than a block, one that ends exactly at an end.
    for (std::size_t length : {1u, 7u, 65535u, 200000u, 3u, 131072u - 3u, 64u * 1024u}) {
        std::string piece;
        for (std::size_t i = 0; i < length; ++i) piece += static_cast<char>('a' + (expected.size() + i) % 26);
        text.Append(piece);
        expected += piece;
    }
    text.Append("");
    ASSERT_EQ(text.Size(), expected.size());
    EXPECT_EQ(Written(text), expected);
    // Parts that lie in one block, span several, or end at the very end of the text.
    struct Part {
        std::size_t at, length;
    };
    for (const Part part : {Part{0, 1}, Part{65530, 12}, Part{10, 300000}, Part{expected.size() - 5, 5}, Part{3, 0}}) {
        EXPECT_EQ(text.Part(part.at, part.length), expected.substr(part.at, part.length)) << part.at;
        text.AppendPart(part.at, part.length);
        expected += expected.substr(part.at, part.length);
    }
    EXPECT_EQ(Written(text), expected);
}

}  // namespace
