// Eight bytes of text looked at as one word, for the readers of large files: which of them is a
// line end or a NUL, the word with its ASCII capitals lower-cased, and where a line ends. A file
// of millions of short lines costs about one pass of these, not a call for each of its lines.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

namespace Sim::Bytes {

constexpr std::uint64_t Ones = 0x0101010101010101ull;
constexpr std::uint64_t Highs = 0x8080808080808080ull;

// Non-zero when one of the word's bytes is 0: the usual test, exact in its lowest such byte.
constexpr std::uint64_t ZeroByteBits(std::uint64_t word) { return (word - Ones) & ~word & Highs; }

// Whether one of eight bytes is a CR or an LF.
constexpr bool HoldsLineEnd(std::uint64_t word)
{
    return (ZeroByteBits(word ^ (Ones * '\r')) | ZeroByteBits(word ^ (Ones * '\n'))) != 0;
}

// Whether one of eight bytes is a CR, an LF or a NUL.
constexpr bool HoldsLineEndOrNul(std::uint64_t word) { return HoldsLineEnd(word) || ZeroByteBits(word) != 0; }

// Eight bytes with the ASCII capitals among them lower-cased, as Sim::Folded folds a name; bytes
// of 0x80 and above are left alone.
constexpr std::uint64_t FoldedWord(std::uint64_t word)
{
    const std::uint64_t low = word & ~Highs;
    const std::uint64_t atLeastA = low + (0x80 - 'A') * Ones;
    const std::uint64_t pastZ = low + (0x80 - 'Z' - 1) * Ones;
    const std::uint64_t capitals = atLeastA & ~pastZ & ~word & Highs;
    return word | capitals >> 2;
}

// The eight bytes at `at`, which must all lie inside the text.
inline std::uint64_t WordAt(const char* data, std::size_t at)
{
    std::uint64_t word;
    std::memcpy(&word, data + at, sizeof word);
    return word;
}

// Whether two short texts (names, most of them) are the same bytes: in a pass over millions of
// them a call to memcmp for each would cost more than the comparison.
inline bool SameBytes(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i]) return false;
    }
    return true;
}

// The first `c` at or after `from`, or the text's size when there is none.
inline std::size_t NextOf(std::string_view text, char c, std::size_t from)
{
    if (from >= text.size()) return text.size();
    const void* found = std::memchr(text.data() + from, c, text.size() - from);
    return found != nullptr ? static_cast<std::size_t>(static_cast<const char*>(found) - text.data()) : text.size();
}

// The end of the line a position is on (its next CR or LF, or the text's size). Most lines are
// short, and a call to memchr for each would cost more than the line: their first bytes are
// looked at eight at a time. For a longer line in a pass that goes forward, the next CR and the
// next LF are each searched for once and kept.
class LineEnds {
public:
    explicit LineEnds(std::string_view text) : text_(text) {}

    std::size_t From(std::size_t at)
    {
        constexpr int ShortWords = 2;
        for (int word = 0; word < ShortWords; ++word, at += sizeof(std::uint64_t)) {
            if (text_.size() - at < sizeof(std::uint64_t)) return FirstLineEnd(text_, at);  // the text's last bytes
            if (HoldsLineEnd(WordAt(text_.data(), at))) return FirstLineEnd(text_, at);
        }
        if (nextCr_ < at) nextCr_ = NextOf(text_, '\r', at);
        if (nextLf_ < at) nextLf_ = NextOf(text_, '\n', at);
        return nextCr_ < nextLf_ ? nextCr_ : nextLf_;
    }

    // The same for one line, anywhere.
    static std::size_t Once(std::string_view text, std::size_t at)
    {
        for (; text.size() - at >= sizeof(std::uint64_t); at += sizeof(std::uint64_t)) {
            if (HoldsLineEnd(WordAt(text.data(), at))) break;
        }
        return FirstLineEnd(text, at);
    }

private:
    static std::size_t FirstLineEnd(std::string_view text, std::size_t at)
    {
        while (at < text.size() && text[at] != '\r' && text[at] != '\n') ++at;
        return at;
    }

    std::string_view text_;
    std::size_t nextCr_ = 0;  // searched for when behind the position asked for
    std::size_t nextLf_ = 0;
};

}  // namespace Sim::Bytes
