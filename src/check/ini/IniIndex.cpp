// The index of an INI file's sections and keys as Windows reads them, read in one pass.
#include "IniIndex.h"

#include <algorithm>
#include <cstring>

#include "ByteWords.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Check {

using Sim::Ini::Line;
using Sim::Ini::IsProfileBlank;
using Sim::Ini::LineKind;

using Sim::Bytes::FoldedWord;
using Sim::Bytes::LineEnds;
using Sim::Bytes::NextOf;
using Sim::Bytes::SameBytes;

namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameFolded(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i])) return false;
    }
    return true;
}


// A hash of the name folded, eight bytes at a time, mixed with `seed`.
std::uint32_t FoldedHash(std::string_view name, std::uint64_t seed)
{
    std::uint64_t hash = seed ^ (name.size() * 0x9E3779B97F4A7C15ull);
    std::size_t at = 0;
    for (; at + 8 <= name.size(); at += 8) {
        std::uint64_t word;
        std::memcpy(&word, name.data() + at, 8);
        hash = (hash ^ FoldedWord(word)) * 0xFF51AFD7ED558CCDull;
        hash ^= hash >> 32;
    }
    if (at < name.size()) {
        std::uint64_t word = 0;
        std::memcpy(&word, name.data() + at, name.size() - at);
        hash = (hash ^ FoldedWord(word)) * 0xFF51AFD7ED558CCDull;
        hash ^= hash >> 32;
    }
    hash *= 0xC4CEB9FE1A85EC53ull;
    return static_cast<std::uint32_t>(hash >> 32);
}

// FoldedHash of a name of at most 16 bytes whose 16 bytes from its start lie inside the text: the
// same hash, its last word masked instead of copied (on a little-endian machine; elsewhere it is
// FoldedHash).
std::uint32_t ShortFoldedHash(const char* data, std::size_t size, std::uint64_t seed)
{
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    std::uint64_t hash = seed ^ (size * 0x9E3779B97F4A7C15ull);
    const auto round = [&hash](std::uint64_t word) {
        hash = (hash ^ FoldedWord(word)) * 0xFF51AFD7ED558CCDull;
        hash ^= hash >> 32;
    };
    const auto low = [](std::size_t bytes) { return bytes >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * bytes)) - 1; };
    if (size > 8) {
        round(Sim::Bytes::WordAt(data, 0));
        round(Sim::Bytes::WordAt(data, 8) & low(size - 8));
    } else if (size > 0) {
        round(Sim::Bytes::WordAt(data, 0) & low(size));
    }
    hash *= 0xC4CEB9FE1A85EC53ull;
    return static_cast<std::uint32_t>(hash >> 32);
#else
    return FoldedHash(std::string_view(data, size), seed);
#endif
}

// Whether a comment names quenmar-check, in any case, before a NUL (which ends the comment as it
// is read): what a disable comment holds. One pass: most comments are short, and a call for
// each of millions of them would cost more than they do.
bool NamesTheTool(std::string_view text)
{
    static constexpr std::string_view Name = "quenmar-check";
    for (std::size_t at = 0; at < text.size() && text[at] != '\0'; ++at) {
        if (text[at] != 'q' && text[at] != 'Q') continue;
        if (text.size() - at < Name.size()) return false;
        bool same = true;
        for (std::size_t i = 1; i < Name.size() && same; ++i) same = Lower(text[at + i]) == Name[i];
        if (same) return true;
    }
    return false;
}

// The name of a key line whose '=' is at `equals`, as Line reads it: trimmed (the line starts
// with no blank), then cut at a NUL.
std::string_view KeyName(std::string_view text, std::size_t equals)
{
    std::string_view name = text.substr(0, equals);
    while (!name.empty() && IsProfileBlank(name.back())) name.remove_suffix(1);
    for (std::size_t at = 0; at < name.size(); ++at) {
        if (name[at] == '\0') return name.substr(0, at);
    }
    return name;
}

// Whether a value (up to a NUL, where it ends as it is read) holds a ';'.
bool HoldsSemicolon(std::string_view value)
{
    for (char c : value) {
        if (c == ';') return true;
        if (c == '\0') return false;
    }
    return false;
}

// Whether the line at `at` is `line`'s bytes to its end (a CR, an LF or the text's end).
bool SameLine(std::string_view text, std::size_t at, std::string_view line)
{
    const std::size_t end = at + line.size();
    if (end > text.size()) return false;
    if (end < text.size() && text[end] != '\r' && text[end] != '\n') return false;
    return std::memcmp(text.data() + at, line.data(), line.size()) == 0;
}

// The first '=', CR, LF or NUL among the eight bytes at `at`, which must lie inside the text; past
// them when there is none.
std::size_t FirstSpecialInWord(const char* data, std::size_t at)
{
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    using Sim::Bytes::Ones;
    using Sim::Bytes::ZeroByteBits;
    const std::uint64_t word = Sim::Bytes::WordAt(data, at);
    // Each test is exact in its lowest byte found, so the lowest of them all is one.
    const std::uint64_t found = ZeroByteBits(word ^ (Ones * '=')) | ZeroByteBits(word ^ (Ones * '\r')) |
                                ZeroByteBits(word ^ (Ones * '\n')) | ZeroByteBits(word);
    return found != 0 ? at + static_cast<std::size_t>(__builtin_ctzll(found)) / 8 : at + sizeof(std::uint64_t);
#else
    const std::size_t end = at + sizeof(std::uint64_t);
    while (at < end && data[at] != '=' && data[at] != '\r' && data[at] != '\n' && data[at] != '\0') ++at;
    return at;
#endif
}

// The bytes a short key's name may take: the sixteen bytes at `at` must lie inside the text.
constexpr std::size_t ShortName = 16;

// How far the '=' of the line at `at` stands when it is among the ShortName bytes there with no
// byte below 0x20 before it (none of a CR, an LF, a NUL or a tab, which would end the line or the
// name or be trimmed); 0 when not, and for a line that starts with its '='. Most keys of a large
// section are so: found with a few instructions, without a branch for each byte.
std::size_t ShortKeyEquals(const char* data, std::size_t at)
{
#if defined(__SSE2__)
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
    const unsigned equals = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('='))));
    const __m128i atLeastSpace = _mm_cmpeq_epi8(_mm_max_epu8(bytes, _mm_set1_epi8(0x20)), bytes);
    const unsigned below = ~static_cast<unsigned>(_mm_movemask_epi8(atLeastSpace)) & 0xFFFFu;
    if (equals == 0) return 0;
    const unsigned first = static_cast<unsigned>(__builtin_ctz(equals));
    return (below & ((1u << first) - 1)) == 0 ? first : 0;
#elif defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    using Sim::Bytes::Highs;
    using Sim::Bytes::Ones;
    using Sim::Bytes::ZeroByteBits;
    for (std::size_t word = 0; word < ShortName; word += sizeof(std::uint64_t)) {
        const std::uint64_t bytes = Sim::Bytes::WordAt(data, at + word);
        // Both exact in their lowest byte found.
        const std::uint64_t equals = ZeroByteBits(bytes ^ (Ones * '='));
        const std::uint64_t below = (bytes - Ones * 0x20) & ~bytes & Highs;
        if (equals != 0 && (below == 0 || __builtin_ctzll(equals) < __builtin_ctzll(below))) {
            return word + static_cast<std::size_t>(__builtin_ctzll(equals)) / 8;
        }
        if (below != 0) return 0;
    }
    return 0;
#else
    for (std::size_t i = 0; i < ShortName; ++i) {
        const unsigned char c = static_cast<unsigned char>(data[at + i]);
        if (c == '=') return i;
        if (c < 0x20) return 0;
    }
    return 0;
#endif
}

// The length of the name of the key line at `at` when ShortKeyEquals finds its '=' and the name
// ends in no blank that reading trims (a space or ^Z, the others being below 0x20): the name as
// read is then the bytes as they stand. 0 when not.
std::size_t ShortKeyName(const char* data, std::size_t at)
{
    const std::size_t equals = ShortKeyEquals(data, at);
    return equals != 0 && !IsProfileBlank(data[at + equals - 1]) ? equals : 0;
}

// The end of the line whose value starts at `value` when it stands among the ShortName bytes
// there with no ';' or NUL before it: a value that holds no ';' and is not cut. 0 when not. The
// ShortName bytes at `value` must lie inside the text.
std::size_t ShortValueEnd(const char* data, std::size_t value)
{
#if defined(__SSE2__)
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + value));
    const unsigned ends = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')))));
    const unsigned others = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(';')), _mm_cmpeq_epi8(bytes, _mm_setzero_si128()))));
    if (ends == 0) return 0;
    const unsigned first = static_cast<unsigned>(__builtin_ctz(ends));
    return (others & ((1u << first) - 1)) == 0 ? value + first : 0;
#else
    for (std::size_t at = value; at < value + ShortName; ++at) {
        if (data[at] == '\r' || data[at] == '\n') return at;
        if (data[at] == ';' || data[at] == '\0') return 0;
    }
    return 0;
#endif
}

// The first byte at or after `at` that is an '=', a CR, an LF or a NUL, or the text's size when
// there is none. The name of a key line is most often shorter than eight bytes: a word at a time,
// with one branch for most lines rather than one for each byte.
std::size_t NextSpecial(std::string_view text, std::size_t at)
{
    const char* data = text.data();
    const std::size_t size = text.size();
    for (; size - at >= sizeof(std::uint64_t); at += sizeof(std::uint64_t)) {
        const std::size_t found = FirstSpecialInWord(data, at);
        if (found < at + sizeof(std::uint64_t)) return found;
    }
    while (at < size && data[at] != '=' && data[at] != '\r' && data[at] != '\n' && data[at] != '\0') ++at;
    return at;
}

// The first '=' of the line held at `at`, and whether a NUL stands before it on the line. Npos for
// a line without one, and for a line that starts as a header or a comment, which Line reads
// another way.
std::size_t EqualsOnLine(std::string_view text, std::size_t at, bool& nulBefore)
{
    nulBefore = false;
    if (at >= text.size() || text[at] == '[' || text[at] == ';') return std::string_view::npos;
    at = NextSpecial(text, at);
    while (at < text.size() && text[at] == '\0') {
        nulBefore = true;
        at = NextSpecial(text, at + 1);
    }
    return at < text.size() && text[at] == '=' ? at : std::string_view::npos;
}

// The name of the key line at `offset` whose '=' is at `equals`, as KeyName reads it: without a
// NUL before the '=', only the trailing blanks are trimmed.
std::string_view NameBefore(std::string_view text, std::size_t offset, std::size_t equals, bool nulBefore)
{
    if (nulBefore) return KeyName(text.substr(offset, equals - offset), equals - offset);
    std::size_t end = equals;
    while (end > offset && IsProfileBlank(text[end - 1])) --end;
    return std::string_view(text.data() + offset, end - offset);
}

constexpr std::uint64_t SectionSeed = 0x243F6A8885A308D3ull;

// Line numbers are ints; the lines of a file of more than this many stay at the last.
constexpr std::uint32_t MaxNumber = 0x7FFFFFFF;

}  // namespace

IniIndex::IniIndex(std::string_view text) : text_(text) { Read(); }

void IniIndex::Read()
{
    // Blank lines are counted in one tight pass, never read; of any other line, only what may
    // concern a check is read: sections, keys, disable comments (and the line after one). A later
    // repeat of a key that is only counted is counted from its name alone, and most comments and
    // lines without a key are passed over after one look for a name or an '='.
    LineEnds ends(text_);
    const std::size_t size = text_.size();
    std::uint32_t number = 1;
    bool afterDisable = false;
    for (std::size_t at = 0; at < size;) {
        const char c = text_[at];
        if (c == '\n') {
            number += number < MaxNumber ? 1 : 0;
            ++at;
            continue;
        }
        if (c == '\r') {
            number += number < MaxNumber ? 1 : 0;
            at += at + 1 < size && text_[at + 1] == '\n' ? 2 : 1;
            continue;
        }
        if (IsProfileBlank(c)) {
            ++at;
            continue;
        }
        // A line worth looking at: what went before it on its line is blanks, which reading trims.
        const std::size_t offset = at;
        if (!countedLine_.empty() && SameLine(text_, offset, countedLine_)) {
            // A run of repeats of a key no check reads: the same bytes to the line's end, so the
            // same name, no ';', in the same block, with no disable comment before (any other
            // line that is taken ends the run).
            if (*counting_ != UINT32_MAX) ++*counting_;
            at = offset + countedLine_.size();
            continue;
        }
        if (!afterDisable && c != '[' && c != ';') {
            std::size_t nameLength = 0;
            std::size_t lineEnd = 0;
            if (current_ != UINT32_MAX && size - at >= 2 * ShortName && (nameLength = ShortKeyName(text_.data(), at)) != 0 &&
                (lineEnd = ShortValueEnd(text_.data(), at + nameLength + 1)) != 0) {
                // The most common line of a large section, read at once.
                at = lineEnd;
                const std::uint32_t hash = ShortFoldedHash(text_.data() + offset, nameLength, KeySeed(current_));
                countedLine_ = Defer(offset, number, text_.substr(offset, nameLength), hash, false, false)
                                   ? text_.substr(offset, lineEnd - offset)
                                   : std::string_view();
                continue;
            }
            // A key or no line a check reads: one pass to its '=' or its end.
            std::size_t equals = at;
            while (equals < size && text_[equals] != '=' && text_[equals] != '\n' && text_[equals] != '\r') ++equals;
            if (equals == size || text_[equals] != '=') {
                at = equals;  // no key: no check reads it
                continue;
            }
            const std::size_t end = ends.From(equals);
            at = end;
            const std::string_view name = KeyName(text_.substr(offset, equals - offset), equals - offset);
            const bool semicolon = HoldsSemicolon(text_.substr(equals + 1, end - equals - 1));
            if (current_ == UINT32_MAX) {
                countedLine_ = {};
                AddKey(offset, number, name, semicolon, false);
            } else {
                countedLine_ = Defer(offset, number, name, KeyHash(current_, name), semicolon, semicolon)
                                   ? text_.substr(offset, end - offset)
                                   : std::string_view();
            }
            continue;
        }
        countedLine_ = {};
        if (!afterDisable && c == ';') {
            // Most comments hold no 'q' at all, so cannot name the tool: passed over in the same
            // pass that finds their end.
            std::size_t end = at + 1;
            bool mayName = false;
            for (; end < size && text_[end] != '\n' && text_[end] != '\r'; ++end) mayName |= (text_[end] | 0x20) == 'q';
            if (!mayName) {
                at = end;
                continue;
            }
        }
        const std::size_t end = ends.From(at);
        const std::string_view line = text_.substr(at, end - at);
        at = end;
        if (!afterDisable && c == ';') {
            if (NamesTheTool(line)) Take(Sim::Ini::LineOf(static_cast<int>(number), line), offset, afterDisable);
            continue;
        }
        Take(Sim::Ini::LineOf(static_cast<int>(number), line), offset, afterDisable);
    }
    if (current_ != UINT32_MAX) sections_[current_].end_ = static_cast<std::uint32_t>(held_);
    current_ = UINT32_MAX;
    LookUpKeys();
}

bool IniIndex::Defer(std::size_t offset, std::uint32_t number, std::string_view name, std::uint32_t hash, bool semicolon,
                     bool kept)
{
    const std::size_t slot = hash % recent_.size();
    RecentName& recent = recent_[slot];
    if (recentHashes_[slot] == hash && recent.block == current_ && SameFolded(std::string_view(recent.name, recent.size), name)) {
        // A later key of a name lately read: past the first ShownRepeats of them since, its
        // count of later keys is ShownRepeats already, so unless a check reads it, it is only
        // counted.
        if (++recent.repeats > ShownRepeats && !kept) {
            if (recent.counted == UINT32_MAX) {
                recent.counted = static_cast<std::uint32_t>(countedRuns_.size());
                countedRuns_.push_back(CountedRun{recent.place, 0});
            }
            counting_ = &countedRuns_[recent.counted].count;
            if (*counting_ != UINT32_MAX) ++*counting_;
            return true;
        }
    } else {
        recentHashes_[slot] = hash;
        recent = RecentName{name.data(), static_cast<std::uint32_t>(name.size()), current_,
                            static_cast<std::uint32_t>(held_), 0, UINT32_MAX};
    }
    Hold(offset, number);
    const std::uint32_t place = static_cast<std::uint32_t>(held_ - 1);
    if (semicolon) semicolons_.push_back(place);
    if (kept) {
        if ((place >> 6) >= kept_.size()) kept_.resize((place >> 6) + 1);
        kept_[place >> 6] |= std::uint64_t{1} << (place & 63);
    }
    keyNames_.Add(hash, place);
    return false;
}

const IniIndex::Section& IniIndex::SectionOf(std::uint32_t place) const
{
    const auto after = std::upper_bound(sections_.begin(), sections_.end(), place,
                                        [](std::uint32_t at, const Section& section) { return at < section.header_; });
    return *std::prev(after);
}

void IniIndex::LookUpKeys()
{
    // Names are compared only where the hashes are the same: a later key of the name, or, once in
    // four billion, another name. The first of a run of them is read once for all.
    std::uint32_t lastFirst = UINT32_MAX;
    std::string_view firstName;
    const Section* firstSection = nullptr;
    keyNames_.Settle(
        [&](std::uint32_t first, std::uint32_t place) {
            if (first != lastFirst) {
                lastFirst = first;
                firstName = KeyNameAt(first);
                firstSection = &SectionOf(first);
            }
            return firstSection->InFirstBlock(place) && SameFolded(KeyNameAt(place), firstName);
        },
        [this](std::uint32_t first, std::uint32_t place) { Repeat(first, place); },
        [this](std::uint32_t place, int step) {
            // A later key of a name is read from its line: its place first, then its text.
            if (step == 0) {
                __builtin_prefetch(&PlaceOf(place));
            } else {
                __builtin_prefetch(text_.data() + OffsetOf(place));
            }
        });
    // The key lines only counted come after ShownRepeats later keys of their name that are
    // deferred: where they are counted changes no line's being held.
    for (const CountedRun& run : countedRuns_) {
        std::uint32_t first = run.place;
        if ((PlaceOf(first).number & RepeatBit) != 0) first = FirstKeyNamed(SectionOf(first), KeyNameAt(first));
        std::uint32_t& count = repeatCounts_[first];
        count = UINT32_MAX - count > run.count ? count + run.count : UINT32_MAX;
    }
    countedRuns_ = {};
    kept_ = {};
    // The held repeats in the order of the file, each section's together.
    std::sort(heldRepeats_.begin(), heldRepeats_.end());
    repeatKeys_ = std::move(heldRepeats_);
    heldRepeats_ = {};
    std::size_t at = 0;
    for (Section& section : sections_) {
        section.firstRepeat_ = static_cast<std::uint32_t>(at);
        while (at < repeatKeys_.size() && repeatKeys_[at] < section.end_) ++at;
        section.repeats_ = static_cast<std::uint32_t>(at - section.firstRepeat_);
    }
}

void IniIndex::Repeat(std::uint32_t first, std::uint32_t place)
{
    // A later key of the name: QC116 names the first few by line, QC120 reads those with a ';' in
    // the value, and a disable comment reaches the line after it. The others are only counted,
    // and left where they are held, marked, with no line number: no pass over the lines shows one.
    std::uint32_t& count = repeatCounts_[first];
    const bool kept = (place >> 6) < kept_.size() && ((kept_[place >> 6] >> (place & 63)) & 1) != 0;
    const bool shown = kept || count < ShownRepeats;
    if (count != UINT32_MAX) ++count;
    Place& line = PlaceOf(place);
    line.number = shown ? (line.number | RepeatBit) : RepeatBit;
    if (shown) heldRepeats_.push_back(place);
}

void IniIndex::Take(const Line& line, std::size_t offset, bool& afterDisable)
{
    const bool disabled = afterDisable;
    const std::uint32_t number = static_cast<std::uint32_t>(line.number);
    switch (line.kind) {
    case LineKind::Blank: return;
    case LineKind::Comment:
        // A comment that disables checks reaches to the next line that is not blank or another
        // comment; the others are not held.
        if (!NamesTheTool(line.name)) return;
        Hold(offset, number);
        comments_.push_back(static_cast<std::uint32_t>(held_ - 1));
        afterDisable = true;
        return;
    case LineKind::Other:
        afterDisable = false;
        if (disabled) Hold(offset, number);
        return;
    case LineKind::Section:
        afterDisable = false;
        AddSection(offset, number, line.name);
        return;
    case LineKind::Key:
        afterDisable = false;
        AddKey(offset, number, line.name, line.value.find(';') != std::string_view::npos, disabled);
        return;
    }
}

void IniIndex::Hold(std::size_t offset, std::uint32_t number)
{
    // Offsets are kept in 32 bits; the places where one passes a multiple of 4 GiB are noted.
    // (In 64 bits: a 32-bit size_t has no bits to shift there, and never passes 4 GiB.)
    while ((static_cast<std::uint64_t>(offset) >> 32) > wraps_.size()) wraps_.push_back(static_cast<std::uint32_t>(held_));
    const std::size_t at = held_ & ((std::size_t{1} << BlockBits) - 1);
    if (at == 0) blocks_.push_back(static_cast<Place*>(placeBlocks_.Take()));
    Place& place = blocks_.back()[at];
    place.offset = static_cast<std::uint32_t>(offset);
    place.number = number;
    ++held_;
}

void IniIndex::AddSection(std::size_t offset, std::uint32_t number, std::string_view name)
{
    Hold(offset, number);
    const std::uint32_t place = static_cast<std::uint32_t>(held_ - 1);
    if (current_ != UINT32_MAX) sections_[current_].end_ = place;
    const std::uint32_t hash = FoldedHash(name, SectionSeed);
    NameSlots::Slot& slot = sectionSlots_.Find(
        hash, [this, name](std::uint32_t s) { return SameFolded(sections_[s].name_, name); });
    if (slot.ref != 0) {
        repeatSections_.push_back(place);
        current_ = UINT32_MAX;
        return;
    }
    current_ = static_cast<std::uint32_t>(sections_.size());
    Section& section = sections_.emplace_back();
    section.index_ = this;
    section.ordinal_ = current_;
    section.header_ = place;
    section.number_ = number;
    section.name_ = name;
    sectionSlots_.Fill(slot, current_, hash);
}

void IniIndex::AddKey(std::size_t offset, std::uint32_t number, std::string_view name, bool semicolon, bool disabled)
{
    if (current_ == UINT32_MAX) {
        // A key before the first section or in a later block of one: held, never read by Windows.
        Hold(offset, number);
        if (semicolon) semicolons_.push_back(static_cast<std::uint32_t>(held_ - 1));
        return;
    }
    Defer(offset, number, name, KeyHash(current_, name), semicolon, disabled || semicolon);
}

std::size_t IniIndex::OffsetOf(std::size_t held) const
{
    const Place& place = PlaceOf(held);
    const std::size_t high =
        wraps_.empty() ? 0
                       : static_cast<std::size_t>(std::upper_bound(wraps_.begin(), wraps_.end(), held) - wraps_.begin());
    return static_cast<std::size_t>(static_cast<std::uint64_t>(high) << 32 | place.offset);
}

std::string_view IniIndex::TextAt(std::size_t held) const
{
    const std::size_t offset = OffsetOf(held);
    return text_.substr(offset, LineEnds::Once(text_, offset) - offset);
}

Line IniIndex::LineAt(std::size_t held) const
{
    const Place& place = PlaceOf(held);
    const int number = static_cast<int>(place.number & ~RepeatBit);
    const std::size_t offset = OffsetOf(held);
    // Most lines held are keys: read here as Line reads them (the text starts with no blank), in
    // one pass to the '=' and one to the line's end, rather than calls for each.
    bool nulBefore = false;
    const std::size_t equals = EqualsOnLine(text_, offset, nulBefore);
    if (equals == std::string_view::npos) return Sim::Ini::LineOf(number, TextAt(held));
    Line line;
    line.number = number;
    line.kind = LineKind::Key;
    line.name = NameBefore(text_, offset, equals, nulBefore);
    const std::size_t end = LineEnds::Once(text_, equals + 1);
    std::string_view value = text_.substr(equals + 1, end - equals - 1);
    while (!value.empty() && IsProfileBlank(value.front())) value.remove_prefix(1);
    while (!value.empty() && IsProfileBlank(value.back())) value.remove_suffix(1);
    for (std::size_t at = 0; at < value.size(); ++at) {
        if (value[at] == '\0') {
            value = value.substr(0, at);
            break;
        }
    }
    line.value = value;
    return line;
}

bool IniIndex::FirstKeyAt(std::size_t held, KeyLine& key) const
{
    const Place& place = PlaceOf(held);
    if ((place.number & RepeatBit) != 0) return false;
    const std::size_t offset = OffsetOf(held);
    bool nulBefore = false;
    const std::size_t equals = EqualsOnLine(text_, offset, nulBefore);
    if (equals == std::string_view::npos) {
        // A comment, a line without a key, or one that starts as a header: read as Line reads it.
        const Line line = LineAt(held);
        if (line.kind != LineKind::Key) return false;
        key.name = line.name;
        key.number = line.number;
        return true;
    }
    key.name = NameBefore(text_, offset, equals, nulBefore);
    key.number = static_cast<int>(place.number);
    return true;
}

std::string_view IniIndex::KeyNameAt(std::size_t held) const
{
    // A key line held has its '=' on its own line, most often among its first bytes.
    const std::size_t offset = OffsetOf(held);
    const std::string_view rest = text_.substr(offset);
    const std::size_t length = rest.size() >= ShortName ? ShortKeyName(rest.data(), 0) : 0;
    return length != 0 ? rest.substr(0, length) : KeyName(rest, rest.find('='));
}


std::uint64_t IniIndex::KeySeed(std::uint32_t section) { return (section + 1) * 0x9E3779B97F4A7C15ull; }

std::uint32_t IniIndex::KeyHash(std::uint32_t section, std::string_view name) const
{
    return FoldedHash(name, KeySeed(section));
}

std::uint32_t IniIndex::FirstKeyNamed(const Section& section, std::string_view name) const
{
    return keyNames_.Find(KeyHash(section.ordinal_, name), [this, &section, name](std::uint32_t place) {
        return section.InFirstBlock(place) && SameFolded(KeyNameAt(place), name);
    });
}

const IniIndex::Section* IniIndex::Find(std::string_view name) const
{
    const NameSlots::Slot* slot = sectionSlots_.FindIn(FoldedHash(name, SectionSeed), [this, name](std::uint32_t s) {
        return SameFolded(sections_[s].name_, name);
    });
    return slot != nullptr ? &sections_[slot->ref - 1] : nullptr;
}

std::optional<Line> IniIndex::Key(std::string_view section, std::string_view key) const
{
    const Section* found = Find(section);
    if (found == nullptr) return std::nullopt;
    return found->KeyNamed(key);
}

std::vector<Line> IniIndex::RepeatSections() const
{
    std::vector<Line> lines;
    for (std::uint32_t place : repeatSections_) lines.push_back(LineAt(place));
    return lines;
}

std::optional<Line> IniIndex::FirstHeaderOf(const Line& repeat) const
{
    const Section* first = Find(repeat.name);
    return first != nullptr ? std::optional<Line>(first->Header()) : std::nullopt;
}

Line IniIndex::Section::Header() const
{
    Line line;
    line.number = static_cast<int>(number_);
    line.kind = LineKind::Section;
    line.name = name_;
    return line;
}

std::vector<Line> IniIndex::Section::RepeatKeys() const
{
    std::vector<Line> lines;
    for (std::uint32_t i = 0; i < repeats_; ++i) lines.push_back(index_->LineAt(index_->repeatKeys_[firstRepeat_ + i]));
    return lines;
}

std::optional<Line> IniIndex::Section::KeyNamed(std::string_view name) const
{
    const std::uint32_t first = index_->FirstKeyNamed(*this, name);
    return first != DeferredNames::None ? std::optional<Line>(index_->LineAt(first)) : std::nullopt;
}

std::size_t IniIndex::Section::RepeatsOf(std::string_view name) const
{
    const std::uint32_t first = index_->FirstKeyNamed(*this, name);
    if (first == DeferredNames::None) return 0;
    const auto found = index_->repeatCounts_.find(first);
    return found != index_->repeatCounts_.end() ? found->second : 0;
}

IniIndex::Section::KeyIterator IniIndex::Section::KeyRange::begin() const
{
    return KeyIterator(section, section->header_ + 1);
}

IniIndex::Section::KeyIterator IniIndex::Section::KeyRange::end() const { return KeyIterator(section, section->end_); }

void IniIndex::Section::KeyIterator::Settle()
{
    const IniIndex& index = *section_->index_;
    for (; at_ < section_->end_; ++at_) {
        const Place& place = index.PlaceOf(at_);
        if ((place.number & RepeatBit) != 0) continue;
        line_ = index.LineAt(at_);
        if (line_.kind == LineKind::Key) return;
    }
}

IniIndex::Section::NameIterator IniIndex::Section::NameRange::begin() const
{
    return NameIterator(section, section->header_ + 1);
}

IniIndex::Section::NameIterator IniIndex::Section::NameRange::end() const
{
    return NameIterator(section, section->end_);
}

void IniIndex::Section::NameIterator::Fill()
{
    const IniIndex& index = *section_->index_;
    const std::uint32_t end = section_->end_;
    next_ = 0;
    count_ = 0;
    if (!index.wraps_.empty()) {
        for (; at_ < end && count_ < Batch; ++at_) {
            if (index.FirstKeyAt(at_, keys_[count_])) places_[count_++] = at_;
        }
        return;
    }
    // A section of millions of keys: the places of a block read in turn, and the most common
    // line, a key whose name and '=' stand in its first sixteen bytes, read at once. Any other
    // line is read as FirstKeyAt reads it.
    const char* text = index.text_.data();
    const std::size_t size = index.text_.size();
    constexpr std::uint32_t Mask = (std::uint32_t{1} << BlockBits) - 1;
    while (at_ < end && count_ < Batch) {
        const IniIndex::Place* block = index.blocks_[at_ >> BlockBits];
        const std::uint32_t blockEnd = std::min(end, (at_ | Mask) + 1);
        for (; at_ < blockEnd && count_ < Batch; ++at_) {
            const IniIndex::Place& place = block[at_ & Mask];
            if ((place.number & RepeatBit) != 0) continue;
            const std::size_t offset = place.offset;
            KeyLine& key = keys_[count_];
            if (size - offset >= ShortName && text[offset] != '[' && text[offset] != ';') {
                const std::size_t length = ShortKeyName(text, offset);
                if (length != 0) {
                    key.name = std::string_view(text + offset, length);
                    key.number = static_cast<int>(place.number);
                    places_[count_++] = at_;
                    continue;
                }
            }
            if (index.FirstKeyAt(at_, key)) places_[count_++] = at_;
        }
    }
}

}  // namespace Check
