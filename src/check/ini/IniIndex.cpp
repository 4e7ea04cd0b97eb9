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
std::uint32_t FoldedHash(const std::string& name)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (char c : name) {
        hash ^= static_cast<unsigned char>(Lower(c));
        hash *= 1099511628211ull;
    }
    return static_cast<std::uint32_t>(hash ^ (hash >> 32));
}

bool SameFolded(const std::string& a, const std::string& b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i])) return false;
    }
    return true;
}

}  // namespace

std::size_t IniIndex::Section::SlotOf(const std::string& name, std::uint32_t hash) const
{
    const std::size_t mask = slots.size() - 1;
    std::size_t at = hash & mask;
    while (slots[at].key != nullptr && (slots[at].hash != hash || !SameFolded(slots[at].key->name, name))) {
        at = (at + 1) & mask;
    }
    return at;
}

const Line* IniIndex::Section::KeyNamed(const std::string& name) const
{
    return slots.empty() ? nullptr : slots[SlotOf(name, FoldedHash(name))].key;
}

std::size_t IniIndex::Section::RepeatsOf(const std::string& name) const
{
    return slots.empty() ? 0 : slots[SlotOf(name, FoldedHash(name))].repeats;
}

bool IniIndex::Section::AddKey(const Line& line, bool keep)
{
    if (2 * (keys.size() + 1) >= slots.size()) {
        // Full enough: twice the size, the first keys put in again (their names all differ).
        std::vector<Slot> old(slots.empty() ? 8 : 2 * slots.size());
        old.swap(slots);
        const std::size_t mask = slots.size() - 1;
        for (const Slot& slot : old) {
            if (slot.key == nullptr) continue;
            std::size_t at = slot.hash & mask;
            while (slots[at].key != nullptr) at = (at + 1) & mask;
            slots[at] = slot;
        }
    }
    const std::uint32_t hash = FoldedHash(line.name);
    Slot& slot = slots[SlotOf(line.name, hash)];
    if (slot.key != nullptr) {
        const bool held = keep || slot.repeats < ShownRepeats;
        if (slot.repeats != UINT32_MAX) ++slot.repeats;
        if (held) repeatKeys.push_back(&line);
        return held;
    }
    slot = Slot{&line, hash, 0};
    keys.push_back(&line);
    return true;
}

bool IniIndex::Add(const Line& line, bool keep)
{
    if (line.kind == LineKind::Section) {
        if (sectionByName_.emplace(Sim::Folded(line.name), sections_.size()).second) {
            current_ = sections_.size();
            sections_.push_back(Section{&line, {}, {}, {}});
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
