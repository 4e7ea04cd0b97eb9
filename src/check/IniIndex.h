// Where things stand in an INI file, from the simulated machine's scan of its lines: the first
// block of every section and the first key of every name in it, which are what Windows reads,
// and the repeats, which it never reads.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "IniReader.h"

namespace Check {

class IniIndex {
public:
    struct Section {
        const Sim::Ini::Line* header = nullptr;
        std::vector<const Sim::Ini::Line*> keys;        // the first of each name, in order
        std::vector<const Sim::Ini::Line*> repeatKeys;  // later keys of a name already there, those held
        // The first keys by name, without regard to case: an open-addressed table of 1 + their
        // place in keys (0 for a free slot), its size a power of two, more than twice the keys.
        // No copy of a name.
        std::vector<std::uint32_t> slots;
        // For each of keys, how many later keys of its name there are, held or only counted.
        std::vector<std::size_t> repeats;

        // The first key of this name; null when there is none.
        const Sim::Ini::Line* KeyNamed(const std::string& name) const;
        // How many later keys of this name there are.
        std::size_t RepeatsOf(const std::string& name) const;
        // The slot that holds the name, or the free one where it goes.
        std::size_t SlotOf(const std::string& name) const;
        // Takes a key line: the first of its name, or a repeat, which is held or only counted.
        void AddKey(const Sim::Ini::Line& line, bool held);
    };

    // Lines are added in the order of the file, each one that the file's reader holds; a line
    // must outlive the index and never move.
    void Add(const Sim::Ini::Line& line);
    // For a key line not added yet: how many later keys of its name the section has had before
    // it; none when it would be the first of its name, or stands where Windows reads no key
    // (before the first section, or in a later block of one).
    std::optional<std::size_t> RepeatsBefore(const Sim::Ini::Line& key) const;
    // Counts a later key of a name already there that the file's reader does not hold.
    void CountRepeat(const Sim::Ini::Line& key);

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

    std::vector<Section> sections_;
    std::unordered_map<std::string, std::size_t> sectionByName_;  // folded name -> sections_ index
    std::vector<const Sim::Ini::Line*> repeatSections_;
    std::size_t current_ = None;  // the block being read; None before the first header and in a later block
};

}  // namespace Check
