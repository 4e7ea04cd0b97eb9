// Names of which only the first of each is kept, given all before any is looked up: each is kept
// as its hash and a reference, the names themselves are compared where they stand (lines of the
// file under check).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "FreshPages.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Check {

// Millions of names, in a table far larger than the cache, would cost a miss of the cache for
// each name added. So they are only written down as they come, split by the hash's top byte
// into 256 shards, and Settle then sorts each shard by hash in turn, in a part that fits in the
// cache, where the later names of a hash stand right after the first. What is kept is the
// sorted shards themselves, 8 bytes a name, in which a name is looked up by a binary search.
class DeferredNames {
public:
    // A name, with what the caller keeps for it; references must come in increasing order.
    void Add(std::uint32_t hash, std::uint32_t ref)
    {
        // Gathered a cache line at a time for each shard, then written out at once: written one
        // by one to 256 places in turn, each would wait for its line to come from memory.
        const std::size_t part = hash >> 24;
        lines_[part][lineCounts_[part]] = Entry(hash, ref);
        if (++lineCounts_[part] == LineEntries) WriteOut(part);
    }

    // Sorts the names added. Of the names of one hash for which same(first ref, ref) holds, only
    // the first added is kept: each later one is given to repeat(first ref, ref), in the order
    // added. Once only, before any Find. `ahead(ref, step)` is told of a name that `same` will be
    // asked of soon, twice (step 0, then 1), for a caller whose names are far apart in memory.
    template <class Same, class Repeat, class Ahead>
    void Settle(Same same, Repeat repeat, Ahead ahead)
    {
#if defined(__SSE2__)
        _mm_sfence();  // the lines written past the cache are read back
#endif
        std::vector<std::uint64_t> sorted;
        std::vector<std::uint64_t> spare;
        for (std::size_t part = 0; part < shards_.size(); ++part) {
            WriteOut(part);
            Shard& shard = shards_[part];
            if (shard.count == 0) continue;
            SortShard(shard, sorted, spare);
            const auto laterOfItsHash = [&sorted](std::size_t at) { return at > 0 && (sorted[at] >> 32) == (sorted[at - 1] >> 32); };
            // Back in the shard's blocks, the names kept: the first of each hash, and any later one
            // of another name. Those of the hash being read are the ones kept from `run` on.
            std::size_t kept = 0;
            std::size_t run = 0;
            for (std::size_t at = 0; at < shard.count; ++at) {
                // Only a later name of a hash is compared, so only those are told of, ahead.
                for (const int step : {0, 1}) {
                    const std::size_t next = at + static_cast<std::size_t>(2 - step) * AheadBy;
                    if (next < shard.count && laterOfItsHash(next)) ahead(static_cast<std::uint32_t>(sorted[next]), step);
                }
                const std::uint64_t entry = sorted[at];
                if (!laterOfItsHash(at)) {
                    run = kept;
                    shard.At(kept++) = entry;
                    continue;
                }
                const std::uint32_t ref = static_cast<std::uint32_t>(entry);
                std::size_t first = run;
                while (first < kept && !same(static_cast<std::uint32_t>(shard.At(first)), ref)) ++first;
                if (first < kept) {
                    repeat(static_cast<std::uint32_t>(shard.At(first)), ref);
                } else {
                    shard.At(kept++) = entry;
                }
            }
            shard.count = kept;
            shard.blocks.resize((kept + BlockEntries - 1) / BlockEntries);
        }
    }

    static constexpr std::uint32_t None = UINT32_MAX;
    // The reference of the name of this hash for which same(ref) holds; None when none.
    template <class Same>
    std::uint32_t Find(std::uint32_t hash, Same same) const
    {
        const Shard& shard = shards_[hash >> 24];
        std::size_t low = 0;
        std::size_t high = shard.count;
        while (low < high) {
            const std::size_t middle = low + (high - low) / 2;
            if ((shard.At(middle) >> 32) < hash) {
                low = middle + 1;
            } else {
                high = middle;
            }
        }
        for (; low < shard.count && (shard.At(low) >> 32) == hash; ++low) {
            const std::uint32_t ref = static_cast<std::uint32_t>(shard.At(low));
            if (same(ref)) return ref;
        }
        return None;
    }

private:
    static constexpr std::size_t BlockEntries = 1024;
    static constexpr std::size_t AheadBy = 8;
    static constexpr std::size_t LineEntries = 8;  // a cache line of them
    struct alignas(64) Block {
        std::array<std::uint64_t, BlockEntries> entries;
    };
    // A shard's entries, hash above and reference below, in blocks of a fixed size: growing never
    // copies them. In the order added until sorted.
    struct Shard {
        std::vector<Block*> blocks;  // in arena_
        std::size_t count = 0;
        std::uint64_t& At(std::size_t at) { return blocks[at / BlockEntries]->entries[at % BlockEntries]; }
        std::uint64_t At(std::size_t at) const { return blocks[at / BlockEntries]->entries[at % BlockEntries]; }
    };

    static std::uint64_t Entry(std::uint32_t hash, std::uint32_t ref) { return std::uint64_t{hash} << 32 | ref; }
    // Writes the entries gathered of a shard to its blocks: a whole line at once, as the blocks
    // hold a whole number of lines until the last is written.
    void WriteOut(std::size_t part)
    {
        const std::size_t count = lineCounts_[part];
        if (count == 0) return;
        Shard& shard = shards_[part];
        if (shard.count % BlockEntries == 0) shard.blocks.push_back(static_cast<Block*>(arena_.Take()));
        std::uint64_t* to = &shard.blocks.back()->entries[shard.count % BlockEntries];
        const std::uint64_t* from = lines_[part].data();
#if defined(__SSE2__)
        if (count == LineEntries && shard.count % LineEntries == 0) {
            // Past the cache: the line is read again only when all are added.
            for (int i = 0; i < 4; ++i) {
                _mm_stream_si128(reinterpret_cast<__m128i*>(to) + i, _mm_load_si128(reinterpret_cast<const __m128i*>(from) + i));
            }
        } else {
            std::memcpy(to, from, count * sizeof(std::uint64_t));
        }
#else
        std::memcpy(to, from, count * sizeof(std::uint64_t));
#endif
        shard.count += count;
        lineCounts_[part] = 0;
    }

    // Sorts a shard's entries by hash into `sorted`, a stable sort (the entries of one hash stay
    // in the order added): three passes, one for each byte of the hash below the shard's.
    static void SortShard(const Shard& shard, std::vector<std::uint64_t>& sorted, std::vector<std::uint64_t>& spare)
    {
        const std::size_t count = shard.count;
        sorted.resize(count);
        spare.resize(count);
        std::array<std::array<std::uint32_t, 256>, 3> starts{};
        for (std::size_t at = 0; at < count; ++at) {
            const std::uint64_t entry = shard.At(at);
            ++starts[0][(entry >> 32) & 0xFF];
            ++starts[1][(entry >> 40) & 0xFF];
            ++starts[2][(entry >> 48) & 0xFF];
        }
        for (auto& digit : starts) {
            std::uint32_t sum = 0;
            for (std::uint32_t& start : digit) {
                const std::uint32_t n = start;
                start = sum;
                sum += n;
            }
        }
        for (std::size_t at = 0; at < count; ++at) {
            const std::uint64_t entry = shard.At(at);
            spare[starts[0][(entry >> 32) & 0xFF]++] = entry;
        }
        for (const std::uint64_t entry : spare) sorted[starts[1][(entry >> 40) & 0xFF]++] = entry;
        for (std::size_t at = 0; at < count; ++at) {
            const std::uint64_t entry = sorted[at];
            spare[starts[2][(entry >> 48) & 0xFF]++] = entry;
        }
        sorted.swap(spare);
    }

    BlockArena arena_{sizeof(Block)};
    std::array<Shard, 256> shards_;
    alignas(64) std::array<std::array<std::uint64_t, LineEntries>, 256> lines_;
    std::array<std::uint8_t, 256> lineCounts_{};
};

}  // namespace Check
