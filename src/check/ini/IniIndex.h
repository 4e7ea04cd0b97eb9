// Where things stand in an INI file, read in one pass as the simulated machine's scan reads its
// lines: the lines a check may concern, the first block of every section and the first key of
// every name in it, which are what Windows reads, and the repeats, which it never reads.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "DeferredNames.h"
#include "FreshPages.h"
#include "IniReader.h"
#include "NameSlots.h"

namespace Check {

// How many later keys of a name a report names by their lines; beyond these, a repeat that no
// check reads is only counted.
constexpr std::size_t ShownRepeats = 5;

// The lines held are those a check or a disable comment may concern: every line but blank ones,
// comments other than disable comments, other lines (no key, no section) unless one ends a
// disable comment's reach, none of which a check reads, and the later keys of a name beyond the
// first ShownRepeats, unless a check reads them (a disable comment before one, or a ';' in its
// value). A file of a million blank lines, or of a million repeats of one key, is held as its
// few others. (A later key of a name whose earlier keys stand far from it is known to be one
// only when the whole text is read: if no check reads it, it then stays among the lines held,
// marked, with no number, and every pass over them passes it over.) A line is held as its place in the text and its number, eight bytes; it is read
// again from the text (a short pass over one line) when asked for, as a Sim::Ini::Line whose
// name and value are views into the text. The text must outlive the index, unchanged.
class IniIndex {
public:
    using Line = Sim::Ini::Line;
    // A key line's name and number, without its value: what a pass over every key needs.
    struct KeyLine {
        std::string_view name;
        int number = 0;
    };

    // The first block of a section.
    class Section {
    public:
        class KeyIterator;
        struct KeyRange {
            const Section* section;
            KeyIterator begin() const;
            KeyIterator end() const;
        };
        class NameIterator;
        struct NameRange {
            const Section* section;
            NameIterator begin() const;
            NameIterator end() const;
        };

        Line Header() const;
        // The header's place among the lines held.
        std::size_t HeaderPlace() const { return header_; }
        // The first key of each name, in the order of the file.
        KeyRange Keys() const { return KeyRange{this}; }
        // The same keys' names and numbers only: a section of millions of keys is passed over
        // without reading a value, or the end of a line, for each.
        NameRange KeyNames() const { return NameRange{this}; }
        // The later keys of a name already there, those held, in the order of the file.
        std::vector<Line> RepeatKeys() const;
        // The first key of this name; none when there is none.
        std::optional<Line> KeyNamed(std::string_view name) const;
        // How many later keys of this name there are (held or only counted).
        std::size_t RepeatsOf(std::string_view name) const;

    private:
        friend class IniIndex;
        // Whether the line held at `place` is one of this first block's, after its header.
        bool InFirstBlock(std::uint32_t place) const { return place > header_ && place < end_; }
        const IniIndex* index_ = nullptr;
        std::uint32_t ordinal_ = 0;     // the place in the index's sections
        std::uint32_t header_ = 0;      // the header's place among the lines held
        std::uint32_t number_ = 0;      // the header's line number
        std::string_view name_;         // its name as read: the checks ask for it again and again
        std::uint32_t end_ = UINT32_MAX;  // the next header's place among them
        std::uint32_t firstRepeat_ = 0;  // its held repeats' place among the index's
        std::uint32_t repeats_ = 0;
    };

    explicit IniIndex(std::string_view text);
    IniIndex(const IniIndex&) = delete;
    IniIndex& operator=(const IniIndex&) = delete;

    // The first block of the section named so (without regard to case); null when none.
    const Section* Find(std::string_view section) const;
    // The key line that Windows reads for section and key; none when there is none.
    std::optional<Line> Key(std::string_view section, std::string_view key) const;
    const std::deque<Section>& Sections() const { return sections_; }
    // Headers of later blocks of a section already there.
    std::vector<Line> RepeatSections() const;
    // The header of the first block of the section of which `repeat` is a later block.
    std::optional<Line> FirstHeaderOf(const Line& repeat) const;

    // The lines held, by their place (0 to HeldLines() - 1), in the order of the file.
    std::size_t HeldLines() const { return held_; }
    Line LineAt(std::size_t held) const;
    // The places of the disable comments held, and of the key lines whose value holds a ';'.
    const std::vector<std::uint32_t>& Comments() const { return comments_; }
    const std::vector<std::uint32_t>& KeysWithSemicolons() const { return semicolons_; }

private:
    // A held line: where its text starts (the low 32 bits; see `wraps_`) and its number, whose top
    // bit marks a later key of a name (a repeat).
    struct Place {
        std::uint32_t offset;
        std::uint32_t number;
    };
    static constexpr std::uint32_t RepeatBit = 0x80000000u;

    void Read();
    void Hold(std::size_t offset, std::uint32_t number);
    // Takes a line that Line reads (a section, key, comment or other line) that may be held.
    void Take(const Line& line, std::size_t offset, bool& afterDisable);
    void AddSection(std::size_t offset, std::uint32_t number, std::string_view name);
    // A key line: held unless it is a later key of a name in the block being read that no check
    // reads (past the first ShownRepeats of it, no ';' in its value, no disable comment before it),
    // which is only counted.
    void AddKey(std::size_t offset, std::uint32_t number, std::string_view name, bool semicolon, bool disabled);

    // A key line of the block being read, the hash of its name given: held at once, as if it were
    // the first of its name, and looked up with the others when the whole text is read
    // (LookUpKeys). A later key of a name lately read, past those that may be held, is only
    // counted (true). `kept`: held whatever it turns out to be (a ';' in its value, a disable
    // comment before it).
    bool Defer(std::size_t offset, std::uint32_t number, std::string_view name, std::uint32_t hash, bool semicolon,
               bool kept);
    // Finds the first key of each name among the key lines deferred: a later one is marked a
    // repeat and, unless a check reads it, left out of every pass over the lines held.
    void LookUpKeys();
    void Repeat(std::uint32_t first, std::uint32_t place);
    // The section whose first block holds the line at `place`.
    const Section& SectionOf(std::uint32_t place) const;
    Place& PlaceOf(std::size_t held) { return blocks_[held >> BlockBits][held & ((std::size_t{1} << BlockBits) - 1)]; }
    const Place& PlaceOf(std::size_t held) const
    {
        return blocks_[held >> BlockBits][held & ((std::size_t{1} << BlockBits) - 1)];
    }
    std::size_t OffsetOf(std::size_t held) const;
    std::string_view TextAt(std::size_t held) const;
    // The name of the key line held at `held`, as Line reads it.
    std::string_view KeyNameAt(std::size_t held) const;
    // The name of the line held at `held` when it is a first key of its name; false for a repeat,
    // a comment or a line without a key.
    bool FirstKeyAt(std::size_t held, KeyLine& key) const;
    // The hash of a key's name in a section: the name folded, mixed with the section's seed.
    static std::uint64_t KeySeed(std::uint32_t section);
    std::uint32_t KeyHash(std::uint32_t section, std::string_view name) const;
    // The place of the first key of this name in the section; DeferredNames::None when none.
    std::uint32_t FirstKeyNamed(const Section& section, std::string_view name) const;

    std::string_view text_;
    // The lines held, in blocks of a fixed size so that growing never copies them.
    static constexpr unsigned BlockBits = 14;
    BlockArena placeBlocks_{sizeof(Place) << BlockBits};
    std::vector<Place*> blocks_;  // in placeBlocks_
    std::size_t held_ = 0;
    // The places at which an offset passes a multiple of 4 GiB, once for each.
    std::vector<std::uint32_t> wraps_;

    std::deque<Section> sections_;  // a deque, so that a section stays where it is as more come
    NameSlots sectionSlots_;  // sections by folded name: places in sections_
    // The first keys of every section's first block, by section and folded name: their places
    // among the lines held.
    DeferredNames keyNames_;
    // How many later keys a first key's name has, by the first key's place: only names that repeat.
    std::unordered_map<std::uint32_t, std::uint32_t> repeatCounts_;
    std::vector<std::uint32_t> repeatKeys_;      // places of the held repeats, in file order
    std::vector<std::uint32_t> heldRepeats_;     // the same, while the text is read, in no order
    std::vector<std::uint32_t> repeatSections_;  // places of the later blocks' headers
    std::vector<std::uint32_t> comments_;
    std::vector<std::uint32_t> semicolons_;
    // The key lines deferred that are held whatever they turn out to be, by place, a bit each.
    std::vector<std::uint64_t> kept_;
    // Names of key lines lately deferred in the block being read, by hash: a later key line of
    // one is a repeat of the same first key. Past the first ShownRepeats repeats since, a repeat
    // that no check reads cannot be one that is held, so it is only counted, in
    // countedRuns_[counted], and a file of a few names repeated over and over is held as a few
    // lines. `block` is the section of the block it was read in.
    struct RecentName {
        const char* name = nullptr;  // as read
        std::uint32_t size = 0;
        std::uint32_t block = UINT32_MAX;
        std::uint32_t place = 0;    // the line of the name held first since
        std::uint32_t repeats = 0;  // its later lines since
        std::uint32_t counted = UINT32_MAX;
    };
    std::array<RecentName, 512> recent_;
    std::array<std::uint32_t, 512> recentHashes_{};  // apart: most names are none of them, told by 2 KB
    struct CountedRun {
        std::uint32_t place;  // a line held of the name
        std::uint32_t count;
    };
    std::deque<CountedRun> countedRuns_;  // a deque: a count stays where it is as more come
    std::uint32_t* counting_ = nullptr;  // the count of the key line before, while it was only counted
    // The key line before, while it was only counted: a line of the same bytes is counted with
    // it, not read again. Empty when not.
    std::string_view countedLine_;
    std::uint32_t current_ = UINT32_MAX;  // the block being read; none before the first header and in a later block
};

class IniIndex::Section::KeyIterator {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = Line;
    using difference_type = std::ptrdiff_t;
    using pointer = const Line*;
    using reference = const Line&;

    KeyIterator(const Section* section, std::uint32_t at) : section_(section), at_(at) { Settle(); }
    const Line& operator*() const { return line_; }
    const Line* operator->() const { return &line_; }
    KeyIterator& operator++()
    {
        ++at_;
        Settle();
        return *this;
    }
    bool operator!=(const KeyIterator& other) const { return at_ != other.at_; }
    bool operator==(const KeyIterator& other) const { return at_ == other.at_; }

private:
    void Settle();  // on to the next first key, or the block's end
    const Section* section_;
    std::uint32_t at_;
    Line line_;
};

// Read a batch of keys at a time: a step costs a few instructions, not a call, in a pass over
// millions of keys.
class IniIndex::Section::NameIterator {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = KeyLine;
    using difference_type = std::ptrdiff_t;
    using pointer = const KeyLine*;
    using reference = const KeyLine&;

    NameIterator(const Section* section, std::uint32_t at) : section_(section), at_(at) { Fill(); }
    const KeyLine& operator*() const { return keys_[next_]; }
    const KeyLine* operator->() const { return &keys_[next_]; }
    NameIterator& operator++()
    {
        if (++next_ == count_) Fill();
        return *this;
    }
    bool operator!=(const NameIterator& other) const { return Place() != other.Place(); }
    bool operator==(const NameIterator& other) const { return Place() == other.Place(); }

private:
    static constexpr std::uint32_t Batch = 64;
    // The current key's place among the lines held; the block's end when there is none.
    std::uint32_t Place() const { return next_ < count_ ? places_[next_] : at_; }
    void Fill();  // the next batch of first keys from at_ on, up to the block's end
    const Section* section_;
    std::uint32_t at_;  // the next line held to look at
    std::uint32_t next_ = 0;
    std::uint32_t count_ = 0;
    std::array<KeyLine, Batch> keys_;
    std::array<std::uint32_t, Batch> places_;
};

}  // namespace Check
