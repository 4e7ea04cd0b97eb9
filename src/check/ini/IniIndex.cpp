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
std::uint32_t FoldedHash(std::string_view name)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (char c : name) {
        hash ^= static_cast<unsigned char>(Lower(c));
        hash *= 1099511628211ull;
    }
    return static_cast<std::uint32_t>(hash ^ (hash >> 32));
}

bool SameFolded(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i])) return false;
    }
    return true;
}

}  // namespace

std::size_t IniIndex::Section::SlotOf(std::string_view name, std::uint32_t hash) const
{
    const std::size_t mask = slots.size() - 1;
    std::size_t at = hash & mask;
    while (slots[at].key != 0 && (slots[at].hash != hash || !SameFolded(keys[slots[at].key - 1]->name, name))) {
        at = (at + 1) & mask;
    }
    return at;
}

const Line* IniIndex::Section::KeyNamed(std::string_view name) const
{
    if (slots.empty()) return nullptr;
    const Slot& slot = slots[SlotOf(name, FoldedHash(name))];
    return slot.key != 0 ? keys[slot.key - 1] : nullptr;
}

std::size_t IniIndex::Section::RepeatsOf(std::string_view name) const
{
    if (slots.empty()) return 0;
    const Slot& slot = slots[SlotOf(name, FoldedHash(name))];
    return slot.key != 0 ? repeats[slot.key - 1] : 0;
}

bool IniIndex::Section::AddKey(const Line& line, bool keep)
{
    if (2 * (keys.size() + 1) >= slots.size()) {
        // Full enough: twice the size, the first keys put in again (their names all differ).
        std::vector<Slot> old(slots.empty() ? 8 : 2 * slots.size());
        old.swap(slots);
        const std::size_t mask = slots.size() - 1;
        for (const Slot& slot : old) {
            if (slot.key == 0) continue;
            std::size_t at = slot.hash & mask;
            while (slots[at].key != 0) at = (at + 1) & mask;
            slots[at] = slot;
        }
    }
    const std::uint32_t hash = FoldedHash(line.name);
    Slot& slot = slots[SlotOf(line.name, hash)];
    if (slot.key != 0) {
        std::uint32_t& count = repeats[slot.key - 1];
        const bool held = keep || count < ShownRepeats;
        if (count != UINT32_MAX) ++count;
        if (held) repeatKeys.push_back(&line);
        return held;
    }
    keys.push_back(&line);
    repeats.push_back(0);
    slot = Slot{static_cast<std::uint32_t>(keys.size()), hash};
    return true;
}

bool IniIndex::CountRepeat(std::string_view name)
{
    if (current_ == None) return false;
    Section& section = sections_[current_];
    if (section.slots.empty()) return false;
    const Section::Slot& slot = section.slots[section.SlotOf(name, FoldedHash(name))];
    if (slot.key == 0) return false;
    std::uint32_t& count = section.repeats[slot.key - 1];
    if (count < ShownRepeats) return false;
    if (count != UINT32_MAX) ++count;
    return true;
}

bool IniIndex::Add(const Line& line, bool keep)
{
    if (line.kind == LineKind::Section) {
        if (sectionByName_.emplace(Sim::Folded(line.name), sections_.size()).second) {
            current_ = sections_.size();
            sections_.push_back(Section{&line, {}, {}, {}, {}});
        } else {
            repeatSections_.push_back(&line);
            current_ = None;
        }
        return true;
    }
    if (current_ == None || line.kind != LineKind::Key) return true;
    return sections_[current_].AddKey(line, keep);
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
