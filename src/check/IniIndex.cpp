// The index of an INI file's sections and keys as Windows reads them.
#include "IniIndex.h"

#include <cstdint>

#include "Paths.h"

namespace Check {

using Sim::Ini::Line;
using Sim::Ini::LineKind;

namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// FNV-1a of the name's folded form (ASCII letters lower-cased, as Sim::Folded does).
std::size_t FoldedHash(const std::string& name)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (char c : name) {
        hash ^= static_cast<unsigned char>(Lower(c));
        hash *= 1099511628211ull;
    }
    return static_cast<std::size_t>(hash ^ (hash >> 29));
}

bool SameFolded(const std::string& a, const std::string& b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i])) return false;
    }
    return true;
}

std::vector<const Line*> SlotsFor(std::size_t keys)
{
    std::size_t size = 8;
    while (size < 2 * keys + 1) size *= 2;
    return std::vector<const Line*>(size, nullptr);
}

}  // namespace

const Line* IniIndex::Section::KeyNamed(const std::string& name) const
{
    if (slots.empty()) return nullptr;
    const std::size_t mask = slots.size() - 1;
    for (std::size_t at = FoldedHash(name) & mask;; at = (at + 1) & mask) {
        if (slots[at] == nullptr) return nullptr;
        if (SameFolded(slots[at]->name, name)) return slots[at];
    }
}

bool IniIndex::Section::AddKey(const Line& line)
{
    if (2 * (keys.size() + 1) >= slots.size()) {
        // More keys than counted: grow, putting the first keys in again.
        slots = SlotsFor(2 * (keys.size() + 1));
        const std::size_t mask = slots.size() - 1;
        for (const Line* key : keys) {
            std::size_t at = FoldedHash(key->name) & mask;
            while (slots[at] != nullptr) at = (at + 1) & mask;
            slots[at] = key;
        }
    }
    const std::size_t mask = slots.size() - 1;
    std::size_t at = FoldedHash(line.name) & mask;
    for (; slots[at] != nullptr; at = (at + 1) & mask) {
        if (SameFolded(slots[at]->name, line.name)) {
            repeatKeys.push_back(&line);
            return false;
        }
    }
    slots[at] = &line;
    keys.push_back(&line);
    return true;
}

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
                sections_.push_back(Section{&line, {}, {}, SlotsFor(keys)});
                sections_.back().keys.reserve(keys);
            } else {
                repeatSections_.push_back(&line);
                current = None;
            }
            continue;
        }
        if (current == None || line.kind != LineKind::Key) continue;
        sections_[current].AddKey(line);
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
    return found->KeyNamed(key);
}

const Line* IniIndex::FirstHeaderOf(const Line& repeat) const
{
    const Section* first = Find(repeat.name);
    return first != nullptr ? first->header : nullptr;
}

}  // namespace Check
