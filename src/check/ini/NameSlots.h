// An open-addressed table of names kept elsewhere: each slot holds a reference and the name's
// hash, the names themselves are compared where they stand (lines of the file under check).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Check {

// The slots are split by the hash's top byte into shards that grow one at a time, each by half
// its size when four fifths full: a table of millions of names costs 10 to 15 bytes a name, and
// growing it never holds two whole tables at once. Growing reads no name (the hashes are kept).
//
// Names may also be given to be added later (Defer), all at once (AddDeferred): a table of
// millions of names is far larger than the cache, and adding each name as it comes costs a
// miss of the cache for each, where adding them shard by shard works in a part that fits in it.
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
        if (++shard.used * 5 > shard.slots.size() * 4) Rehash(shard, shard.slots.size() + shard.slots.size() / 2);
    }
    // A name to add later, with what the caller keeps for it: names deferred are added by
    // AddDeferred, in the order given among those of the same hash.
    void Defer(std::uint32_t hash, std::uint32_t ref)
    {
        // Gathered a cache line at a time for each shard, then written out at once: written one
        // by one to 256 places in turn, each would wait for its line to come from memory.
        const std::size_t part = hash >> 24;
        lines_[part][lineCounts_[part]] = Deferred{hash, ref};
        if (++lineCounts_[part] == LineNames) WriteOut(part);
    }
    // Adds the names deferred, a shard at a time: each whose hash is held already by a name for
    // which same(held ref, ref) holds is not added but given to repeat(held ref, ref); any other
    // is added. Within a shard, in the order they were deferred; the shards in turn.
    template <class Same, class Repeat>
    void AddDeferred(Same same, Repeat repeat)
    {
#if defined(__SSE2__)
        _mm_sfence();
#endif
        for (std::size_t part = 0; part < waiting_.size(); ++part) {
            WriteOut(part);
            Waiting& waiting = waiting_[part];
            if (waiting.blocks.empty()) continue;
            const std::size_t count = waiting.blocks.size() * DeferredBlock - waiting.free;
            Shard& shard = shards_[part];
            // Sized once for all of them, at four fifths full at most.
            const std::size_t wanted = (shard.used + count) + (shard.used + count) / 4 + 1;
            if (shard.slots.size() < wanted) Rehash(shard, wanted);
            for (std::size_t block = 0; block < waiting.blocks.size(); ++block) {
                const std::size_t end = block + 1 < waiting.blocks.size() ? DeferredBlock : DeferredBlock - waiting.free;
                const Deferred* names = waiting.blocks[block]->names.data();
                for (std::size_t i = 0; i < end; ++i) {
                    const Deferred& name = names[i];
                    Slot& slot = Find(name.hash, [&same, &name](std::uint32_t held) { return same(held, name.ref); });
                    if (slot.ref != 0) {
                        repeat(slot.ref - 1, name.ref);
                    } else {
                        slot = Slot{name.ref + 1, name.hash};
                        ++shard.used;
                    }
                }
                waiting.blocks[block].reset();
            }
            waiting = Waiting();
        }
    }
    // Asks the memory for the first slot of a hash to be fetched, for a Find that follows soon.
    void Prefetch(std::uint32_t hash) const
    {
        const Shard& shard = shards_[hash >> 24];
        if (!shard.slots.empty()) __builtin_prefetch(&shard.slots[Start(hash, shard.slots.size())]);
    }

private:
    static constexpr std::size_t FirstSize = 8;
    struct Shard {
        std::vector<Slot> slots;
        std::size_t used = 0;
    };
    struct Deferred {
        std::uint32_t hash;
        std::uint32_t ref;
    };
    // The names deferred of a shard, in blocks of a fixed size: growing never copies them, and
    // they are given back a block at a time as they are added.
    static constexpr std::size_t DeferredBlock = 1024;
    static constexpr std::size_t LineNames = 8;  // a cache line of them
    using Line = std::array<Deferred, LineNames>;
    struct alignas(64) Block {
        std::array<Deferred, DeferredBlock> names;
    };
    struct Waiting {
        std::vector<std::unique_ptr<Block>> blocks;
        std::size_t free = 0;  // of the last block
    };
    // Writes the names gathered of a shard to its blocks: a whole line at once, as the blocks
    // hold a whole number of lines.
    void WriteOut(std::size_t part)
    {
        const std::size_t count = lineCounts_[part];
        if (count == 0) return;
        Waiting& waiting = waiting_[part];
        if (waiting.free == 0) {
            waiting.blocks.push_back(std::unique_ptr<Block>(new Block));
            waiting.free = DeferredBlock;
        }
        Deferred* to = &waiting.blocks.back()->names[DeferredBlock - waiting.free];
#if defined(__SSE2__)
        if (count == LineNames && waiting.free % LineNames == 0) {
            // A whole line, written past the cache: it is read again only when all are added.
            const __m128i* from = reinterpret_cast<const __m128i*>(lines_[part].data());
            __m128i* line = reinterpret_cast<__m128i*>(to);
            for (int i = 0; i < 4; ++i) _mm_stream_si128(line + i, _mm_load_si128(from + i));
        } else {
            std::memcpy(to, lines_[part].data(), count * sizeof(Deferred));
        }
#else
        std::memcpy(to, lines_[part].data(), count * sizeof(Deferred));
#endif
        waiting.free -= count;
        lineCounts_[part] = 0;
    }

    // The slot a hash starts at: its low 24 bits as a fraction of the size.
    static std::size_t Start(std::uint32_t hash, std::size_t size)
    {
        return static_cast<std::size_t>((static_cast<std::uint64_t>(hash & 0xFFFFFFu) * size) >> 24);
    }
    static void Rehash(Shard& shard, std::size_t size)
    {
        std::vector<Slot> old(size);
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
    std::array<Waiting, 256> waiting_;
    alignas(64) std::array<Line, 256> lines_;
    std::array<std::uint8_t, 256> lineCounts_{};
};

}  // namespace Check
