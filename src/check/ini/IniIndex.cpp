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

bool IniIndex::Section::AddKey(const Line& line, bool keep, std::uint32_t hash, std::size_t found)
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
        found = None;
    }
    Slot& slot = slots[found != None ? found : SlotOf(line.name, hash)];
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
    pendingSlot_ = None;
    if (current_ == None) return false;
    Section& section = sections_[current_];
    if (section.slots.empty()) return false;
    const std::uint32_t hash = FoldedHash(name);
    const std::size_t at = section.SlotOf(name, hash);
    const Section::Slot& slot = section.slots[at];
    if (slot.key != 0) {
        std::uint32_t& count = section.repeats[slot.key - 1];
        if (count >= ShownRepeats) {
            if (count != UINT32_MAX) ++count;
            return true;
        }
    }
    pendingName_.assign(name.data(), name.size());
    pendingHash_ = hash;
    pendingSlot_ = at;
    return false;
}

std::size_t IniIndex::SectionSlotOf(std::string_view name, std::uint32_t hash) const
{
    const std::size_t mask = sectionSlots_.size() - 1;
    std::size_t at = hash & mask;
    while (sectionSlots_[at].key != 0 &&
           (sectionSlots_[at].hash != hash || !SameFolded(sections_[sectionSlots_[at].key - 1].header->name, name))) {
        at = (at + 1) & mask;
    }
    return at;
}

bool IniIndex::Add(const Line& line, bool keep)
{
    // What CountRepeat found holds for this line only when it is the line it was asked about.
    const std::size_t pending = pendingSlot_;
    pendingSlot_ = None;
    if (line.kind == LineKind::Section) {
        if (2 * (sections_.size() + 1) >= sectionSlots_.size()) {
            std::vector<Section::Slot> old(sectionSlots_.empty() ? 8 : 2 * sectionSlots_.size());
            old.swap(sectionSlots_);
            const std::size_t mask = sectionSlots_.size() - 1;
            for (const Section::Slot& slot : old) {
                if (slot.key == 0) continue;
                std::size_t at = slot.hash & mask;
                while (sectionSlots_[at].key != 0) at = (at + 1) & mask;
                sectionSlots_[at] = slot;
            }
        }
        const std::uint32_t hash = FoldedHash(line.name);
        Section::Slot& slot = sectionSlots_[SectionSlotOf(line.name, hash)];
        if (slot.key == 0) {
            current_ = sections_.size();
            sections_.push_back(Section{&line, {}, {}, {}, {}});
            slot = Section::Slot{static_cast<std::uint32_t>(sections_.size()), hash};
        } else {
            repeatSections_.push_back(&line);
            current_ = None;
        }
        return true;
    }
    if (current_ == None || line.kind != LineKind::Key) return true;
    if (pending != None && pendingName_ == line.name) return sections_[current_].AddKey(line, keep, pendingHash_, pending);
    return sections_[current_].AddKey(line, keep, FoldedHash(line.name), None);
}

const IniIndex::Section* IniIndex::Find(const std::string& section) const
{
    if (sectionSlots_.empty()) return nullptr;
    const Section::Slot& slot = sectionSlots_[SectionSlotOf(section, FoldedHash(section))];
    return slot.key != 0 ? &sections_[slot.key - 1] : nullptr;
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
