// Memory for large tables: pages asked of the host in one call, and blocks of one size taken from
// chunks of large pages.
#pragma once

#include <cstddef>
#include <vector>

namespace Check {

// Has the host give the whole pages of [data, data + bytes) in one call rather than a page fault
// for each as they are first written: a buffer of 32 MiB takes 8,192 pages, and on Linux their
// faults cost more than filling them. Its whole large pages (2 MiB) are asked for as such, where
// the host gives them to those who ask. Where it cannot be asked (another host, an older
// kernel), the pages come one at a time as before. The memory must be the caller's own and not
// yet hold anything it needs: the pages come zeroed if they were never touched, unchanged if
// they were.
void FaultInAtOnce(void* data, std::size_t bytes);

// Blocks of one size (a whole number of them in 2 MiB, each at a multiple of 64 bytes), taken
// from chunks of 2 MiB. The first chunk is taken as it comes; the later ones, which only a large
// file needs, are asked of the host as large pages, a fault for each 2 MiB rather than for each
// 4 KiB. The blocks are given back all at once, with the arena.
class BlockArena {
public:
    explicit BlockArena(std::size_t blockBytes);
    ~BlockArena();
    BlockArena(const BlockArena&) = delete;
    BlockArena& operator=(const BlockArena&) = delete;

    // A new block, not initialised.
    void* Take();

private:
    static constexpr std::size_t ChunkBytes = std::size_t{2} << 20;
    std::size_t blockBytes_;
    std::vector<void*> chunks_;
    std::size_t taken_ = 0;  // blocks taken of the last chunk
};

}  // namespace Check
