// The index of an INI file's sections and keys as Windows reads them.
#include "IniIndex.h"

#include <cstdint>

#include "Paths.h"

namespace Check {

using Sim::Ini::Line;
using Sim::Ini::LineKind;

namespace {

// Only A to Z change; bytes above 127 stay as they are, whatever the code page or the locale.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// FNV-1a of the name's folded form (ASCII letters lower-cased, as Sim::Folded does).
std::size_t FoldedHash(const std::string& name)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (char c : name) {
        // The cast to unsigned keeps a byte above 127 from being sign-extended, which would flip
        // the upper bits of the hash.
        hash ^= static_cast<unsigned char>(Lower(c));
        hash *= 1099511628211ull;
    }
    // SlotOf uses only the low bits, so higher ones are mixed into them here.
    return static_cast<std::size_t>(hash ^ (hash >> 29));
}

bool SameFolded(const std::string& a, const std::string& b)
{
    // Folding never changes a length, so names of different sizes cannot be equal.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i])) return false;
    }
    return true;
}

}  // namespace

// Linear probing from the hash's place until the name or a free slot turns up. The table must not
// be empty and must have a free slot, or the search for an absent name would never end; AddKey
// keeps it so.
std::size_t IniIndex::Section::SlotOf(const std::string& name) const
{
    // The size is a power of two, so the mask replaces a modulo: with 8 slots it is 7, and slot 7
    // is followed by slot 0.
    const std::size_t mask = slots.size() - 1;
    std::size_t at = FoldedHash(name) & mask;
    while (slots[at] != 0 && !SameFolded(keys[slots[at] - 1]->name, name)) at = (at + 1) & mask;
    return at;
}

const Line* IniIndex::Section::KeyNamed(const std::string& name) const
{
    // A section without keys has no table yet, and SlotOf must not be called on it.
    if (slots.empty()) return nullptr;
    const std::uint32_t slot = slots[SlotOf(name)];
    return slot != 0 ? keys[slot - 1] : nullptr;
}

std::size_t IniIndex::Section::RepeatsOf(const std::string& name) const
{
    if (slots.empty()) return 0;
    const std::uint32_t slot = slots[SlotOf(name)];
    return slot != 0 ? repeats[slot - 1] : 0;
}

void IniIndex::Section::AddKey(const Line& line, bool held)
{
    // Tested before the key goes in, so that the table stays more than twice the keys. With 8
    // slots and 3 keys, 2 * 4 reaches 8 and the table grows to 16.
    if (2 * (keys.size() + 1) >= slots.size()) {
        // Full enough: twice the size, the first keys put in again.
        slots.assign(slots.empty() ? 8 : 2 * slots.size(), 0);
        // A slot depends on the mask, so each key is placed anew. Its place in keys stays, and
        // repeats still matches.
        for (std::size_t place = 0; place < keys.size(); ++place) {
            slots[SlotOf(keys[place]->name)] = static_cast<std::uint32_t>(place + 1);
        }
    }
    // Looked up only after any growth, which moves the slots.
    const std::size_t at = SlotOf(line.name);
    if (slots[at] != 0) {
        ++repeats[slots[at] - 1];
        // A line that is only counted leaves no pointer behind, so it need not outlive the call.
        if (held) repeatKeys.push_back(&line);
        return;
    }
    keys.push_back(&line);
    repeats.push_back(0);
    slots[at] = static_cast<std::uint32_t>(keys.size());
}

void IniIndex::Add(const Line& line)
{
    if (line.kind == LineKind::Section) {
        // The index stored is that of the block pushed right below; a name already there is left
        // alone and keeps leading to its first block.
        if (sectionByName_.emplace(Sim::Folded(line.name), sections_.size()).second) {
            current_ = sections_.size();
            sections_.push_back(Section{&line, {}, {}, {}, {}});
        } else {
            repeatSections_.push_back(&line);
            // Drops the keys that follow until the header of a new section.
            current_ = None;
        }
        return;
    }
    if (current_ == None || line.kind != LineKind::Key) return;
    sections_[current_].AddKey(line, true);
}

std::optional<std::size_t> IniIndex::RepeatsBefore(const Line& key) const
{
    if (current_ == None || key.kind != LineKind::Key) return std::nullopt;
    const Section& section = sections_[current_];
    if (section.KeyNamed(key.name) == nullptr) return std::nullopt;
    // Zero differs from none: the second key of a name gets 0, the third 1 once the second is
    // counted.
    return section.RepeatsOf(key.name);
}

void IniIndex::CountRepeat(const Line& key)
{
    // The name must already be there: a new one would be stored by address as a first key, in
    // spite of false.
    if (current_ != None) sections_[current_].AddKey(key, false);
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
