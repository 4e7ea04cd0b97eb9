// An open-addressed table of names kept elsewhere: each slot holds a reference and the name's
// hash, the names themselves are compared where they stand (lines of the file under check).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Check {

// The slots are split by the hash's top byte into shards that grow one at a time, each by half
// its size when four fifths full: a table of millions of names costs 10 to
// 15 bytes a name, and growing it never holds two whole tables at once. Growing reads no name
// (the hashes are kept).
class NameSlots {
public:
    struct Slot {
        std::uint32_t ref = 0;  // what the caller keeps for the name, plus one; 0 for a free slot
        std::uint32_t hash = 0;
    };

    // The slot holding a name of this hash for which same(ref - 1) holds, or the free slot where
    // such a name goes (valid until the next Add).
    template <class Same>
    Slot& Find(std::uint32_t hash, Same same)
    {
        Shard& shard = shards_[hash >> 24];
        if (shard.slots.empty()) shard.slots.resize(FirstSize);
        const std::size_t size = shard.slots.size();
        for (std::size_t at = Start(hash, size);; at = at + 1 == size ? 0 : at + 1) {
            Slot& slot = shard.slots[at];
            if (slot.ref == 0 || (slot.hash == hash && same(slot.ref - 1))) return slot;
        }
    }
    template <class Same>
    const Slot* FindIn(std::uint32_t hash, Same same) const
    {
        const Shard& shard = shards_[hash >> 24];
        const std::size_t size = shard.slots.size();
        if (size == 0) return nullptr;
        for (std::size_t at = Start(hash, size);; at = at + 1 == size ? 0 : at + 1) {
            const Slot& slot = shard.slots[at];
            if (slot.ref == 0) return nullptr;
            if (slot.hash == hash && same(slot.ref - 1)) return &slot;
        }
    }
    // Fills the free slot that Find gave; the slots may move.
    void Fill(Slot& slot, std::uint32_t ref, std::uint32_t hash)
    {
        slot = Slot{ref + 1, hash};
        Shard& shard = shards_[hash >> 24];
        if (++shard.used * 5 > shard.slots.size() * 4) Grow(shard);
    }
private:
    static constexpr std::size_t FirstSize = 8;
    struct Shard {
        std::vector<Slot> slots;
        std::size_t used = 0;
    };

    // The slot a hash starts at: its low 24 bits as a fraction of the size.
    static std::size_t Start(std::uint32_t hash, std::size_t size)
    {
        return static_cast<std::size_t>((static_cast<std::uint64_t>(hash & 0xFFFFFFu) * size) >> 24);
    }
    static void Grow(Shard& shard)
    {
        const std::size_t size = shard.slots.size();
        std::vector<Slot> old(size + size / 2);
        old.swap(shard.slots);
        const std::size_t grown = shard.slots.size();
        for (const Slot& slot : old) {
            if (slot.ref == 0) continue;
            std::size_t at = Start(slot.hash, grown);
            while (shard.slots[at].ref != 0) at = at + 1 == grown ? 0 : at + 1;
            shard.slots[at] = slot;
        }
    }

    std::array<Shard, 256> shards_;
};

}  // namespace Check
