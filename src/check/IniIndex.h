// Where things stand in an INI file, from the simulated machine's scan of its lines: the first
// block of every section and the first key of every name in it, which are what Windows reads,
// and the repeats, which it never reads.
#pragma once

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
        std::vector<const Sim::Ini::Line*> repeatKeys;  // later keys of a name already there
        // The first keys by name, without regard to case: an open-addressed table of them (null
        // for a free slot), its size a power of two, at least twice the keys. No copy of a name.
        std::vector<const Sim::Ini::Line*> slots;

        // The first key of this name; null when there is none.
        const Sim::Ini::Line* KeyNamed(const std::string& name) const;
        // Adds a key: true when it is the first of its name, false for a repeat.
        bool AddKey(const Sim::Ini::Line& line);
    };

    // `lines` must outlive the index.
    explicit IniIndex(const std::vector<Sim::Ini::Line>& lines);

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
    std::vector<Section> sections_;
    std::unordered_map<std::string, std::size_t> sectionByName_;  // folded name -> sections_ index
    std::vector<const Sim::Ini::Line*> repeatSections_;
};

}  // namespace Check
