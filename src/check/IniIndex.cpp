// The index of an INI file's sections and keys as Windows reads them.
#include "IniIndex.h"

#include "Paths.h"

namespace Check {

using Sim::Ini::Line;
using Sim::Ini::LineKind;

IniIndex::IniIndex(const std::vector<Line>& lines)
{
    // The block being read: none before the first header and inside a repeated block.
    constexpr std::size_t None = static_cast<std::size_t>(-1);
    // How many keys follow each header, so that a section of a million keys is indexed without
    // growing its tables again and again.
    std::vector<std::size_t> keysAfter;
    for (const Line& line : lines) {
        if (line.kind == LineKind::Section) keysAfter.push_back(0);
        else if (line.kind == LineKind::Key && !keysAfter.empty()) ++keysAfter.back();
    }
    std::size_t header = 0;
    std::size_t current = None;
    for (const Line& line : lines) {
        if (line.kind == LineKind::Section) {
            const std::size_t keys = keysAfter[header++];
            if (sectionByName_.emplace(Sim::Folded(line.name), sections_.size()).second) {
                current = sections_.size();
                sections_.push_back(Section{&line, {}, {}, {}});
                sections_.back().byName.reserve(keys);
                sections_.back().keys.reserve(keys);
            } else {
                repeatSections_.push_back(&line);
                current = None;
            }
            continue;
        }
        if (current == None || line.kind != LineKind::Key) continue;
        Section& section = sections_[current];
        if (section.byName.emplace(Sim::Folded(line.name), &line).second) section.keys.push_back(&line);
        else section.repeatKeys.push_back(&line);
    }
}

const IniIndex::Section* IniIndex::Find(const std::string& section) const
{
    const auto found = sectionByName_.find(Sim::Folded(section));
    return found != sectionByName_.end() ? &sections_[found->second] : nullptr;
}

const Line* IniIndex::Key(const std::string& section, const std::string& key) const
{
    const Section* found = Find(section);
    if (found == nullptr) return nullptr;
    const auto line = found->byName.find(Sim::Folded(key));
    return line != found->byName.end() ? line->second : nullptr;
}

const Line* IniIndex::FirstHeaderOf(const Line& repeat) const
{
    const Section* first = Find(repeat.name);
    return first != nullptr ? first->header : nullptr;
}

}  // namespace Check
