// Pages asked of the host at once, where Linux has a call for it.
#include "FreshPages.h"

#include <cstdint>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace Check {

namespace {

constexpr std::uintptr_t HugePage = std::uintptr_t{2} << 20;

// Asks for the whole large pages of [data, data + bytes) to be large pages.
void AskForHugePages(void* data, std::size_t bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (start + HugePage - 1) & ~(HugePage - 1);
    const std::uintptr_t end = (start + bytes) & ~(HugePage - 1);
    if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#else
    static_cast<void>(data);
    static_cast<void>(bytes);
#endif
}

}  // namespace

void FaultInAtOnce(void* data, std::size_t bytes)
{
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pageSize <= 0) return;
    const auto page = static_cast<std::uintptr_t>(pageSize);
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (start + page - 1) & ~(page - 1);
    const std::uintptr_t end = (start + bytes) & ~(page - 1);
    // Only whole pages inside the memory given.
    if (end <= first) return;
    AskForHugePages(data, bytes);
    madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
#else
    static_cast<void>(data);
    static_cast<void>(bytes);
#endif
}

BlockArena::BlockArena(std::size_t blockBytes) : blockBytes_(blockBytes) {}

BlockArena::~BlockArena()
{
    for (void* chunk : chunks_) ::operator delete(chunk, std::align_val_t(ChunkBytes));
}

void* BlockArena::Take()
{
    if (chunks_.empty() || (taken_ + 1) * blockBytes_ > ChunkBytes) {
        chunks_.reserve(chunks_.size() + 1);
        void* chunk = ::operator new(ChunkBytes, std::align_val_t(ChunkBytes));
        chunks_.push_back(chunk);
        if (chunks_.size() > 1) AskForHugePages(chunk, ChunkBytes);
        taken_ = 0;
    }
    return static_cast<char*>(chunks_.back()) + taken_++ * blockBytes_;
}

}  // namespace Check
