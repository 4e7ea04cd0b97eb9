// Where things stand in an INI file, from the simulated machine's scan of its lines: the first
// block of every section and the first key of every name in it, which are what Windows reads,
// and the repeats, which it never reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "IniReader.h"

namespace Check {

// How many later keys of a name a report names by their lines; beyond these, a repeat that no
// check reads is only counted.
constexpr std::size_t ShownRepeats = 5;

class IniIndex {
public:
    struct Section {
        const Sim::Ini::Line* header = nullptr;
        std::vector<const Sim::Ini::Line*> keys;        // the first of each name, in order
        std::vector<const Sim::Ini::Line*> repeatKeys;  // later keys of a name already there, those held
        // How many later keys of each first key's name there are (held or only counted), by its
        // place in `keys`; each stops at its largest value, which no file of memory size reaches.
        std::vector<std::uint32_t> repeats;
        // The first keys by name, without regard to case: an open-addressed table of their places
        // in `keys`, its size a power of two, more than twice the keys. No copy of a name; the
        // name's hash is kept, so that growing the table and passing over other names read no
        // line. Eight bytes a slot.
        struct Slot {
            std::uint32_t key = 0;  // the place in `keys` plus one; 0 for a free slot
            std::uint32_t hash = 0;
        };
        std::vector<Slot> slots;

        // The first key of this name; null when there is none.
        const Sim::Ini::Line* KeyNamed(std::string_view name) const;
        // How many later keys of this name there are.
        std::size_t RepeatsOf(std::string_view name) const;
        // The slot that holds the name of this hash, or the free one where it goes.
        std::size_t SlotOf(std::string_view name, std::uint32_t hash) const;
        // Takes a key line as IniIndex::Add does: false for a repeat that is only counted. `found`,
        // when not None, is the slot SlotOf gave for the line's name with `hash` just before.
        bool AddKey(const Sim::Ini::Line& line, bool keep, std::uint32_t hash, std::size_t found);
    };

    // Takes the file's next line, in the order of the file. A later key of a name already there,
    // past the first ShownRepeats of it that a report names, is only counted unless `keep`: then
    // false is returned, and the line need not be held. A line held must outlive the index and
    // never move.
    bool Add(const Sim::Ini::Line& line, bool keep);
    // For a key line not yet read, by its name: when it is a later key of a name in the block
    // being read that is only counted (past the first ShownRepeats of it), counts it as Add
    // would and returns true; the line then need not be read at all.
    bool CountRepeat(std::string_view name);

    // The first block of the section named so (without regard to case); null when none.
    const Section* Find(const std::string& section) const;
    // The key line that Windows reads for section and key; null when there is none.
    const Sim::Ini::Line* Key(const std::string& section, const std::string& key) const;
    const std::vector<Section>& Sections() const { return sections_; }
    // Headers of later blocks of a section already there.
    const std::vector<const Sim::Ini::Line*>& RepeatSections() const { return repeatSections_; }
    // The header of the first block of the section of which `repeat` is a later block.
    const Sim::Ini::Line* FirstHeaderOf(const Sim::Ini::Line& repeat) const;

private:
    static constexpr std::size_t None = static_cast<std::size_t>(-1);

    // The slot of the section named so (its folded hash), or the free one where it goes.
    std::size_t SectionSlotOf(std::string_view name, std::uint32_t hash) const;

    std::vector<Section> sections_;
    // The sections by name, without regard to case, as a section's keys are found: places in
    // sections_ plus one, with the names' hashes; no copy of a name, no allocation per section.
    std::vector<Section::Slot> sectionSlots_;
    // The slot that CountRepeat found for the last key line it was asked about, which is most
    // often the next line that Add takes: found once, not twice, in a table too large for the
    // cache. `pendingSlot_` is None when there is none.
    std::string pendingName_;
    std::uint32_t pendingHash_ = 0;
    std::size_t pendingSlot_ = None;
    std::vector<const Sim::Ini::Line*> repeatSections_;
    std::size_t current_ = None;  // the block being read; None before the first header and in a later block
};

}  // namespace Check
