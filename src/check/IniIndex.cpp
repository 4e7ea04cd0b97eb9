// The index of an INI file's sections and keys as Windows reads them.
#include "IniIndex.h"

#include <unordered_map>
#include <unordered_set>

#include "Paths.h"

namespace Check {

using Sim::Ini::Line;
using Sim::Ini::LineKind;

IniIndex::IniIndex(const std::vector<Line>& lines)
{
    std::unordered_set<std::string> seenSections;
    std::unordered_set<std::string> seenKeys;
    Section* current = nullptr;  // null before the first header and inside a repeated block
    for (const Line& line : lines) {
        if (line.kind == LineKind::Section) {
            if (seenSections.insert(Sim::Folded(line.name)).second) {
                sections_.push_back(Section{&line, {}, {}});
                current = &sections_.back();
                seenKeys.clear();
            } else {
                repeatSections_.push_back(&line);
                current = nullptr;
            }
            continue;
        }
        if (current == nullptr || line.kind != LineKind::Key) continue;
        if (seenKeys.insert(Sim::Folded(line.name)).second) current->keys.push_back(&line);
        else current->repeatKeys.push_back(&line);
    }
}

const IniIndex::Section* IniIndex::Find(const std::string& section) const
{
    for (const Section& candidate : sections_) {
        if (Sim::SameName(candidate.header->name, section)) return &candidate;
    }
    return nullptr;
}

const Line* IniIndex::Key(const std::string& section, const std::string& key) const
{
    const Section* found = Find(section);
    if (found == nullptr) return nullptr;
    for (const Line* line : found->keys) {
        if (Sim::SameName(line->name, key)) return line;
    }
    return nullptr;
}

const Line* IniIndex::FirstHeaderOf(const Line& repeat) const
{
    const Section* first = Find(repeat.name);
    return first != nullptr ? first->header : nullptr;
}

}  // namespace Check
