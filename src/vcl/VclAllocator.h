// The allocator of the VCL stand-ins: draws on the platform's heap and raises EOutOfMemory when
// it is exhausted, as the VCL's memory manager does.
#pragma once

#include <cstddef>
#include <limits>

#include "Exception.h"
#include "Platform.h"

template <class T>
struct VclAllocator {
    using value_type = T;

    VclAllocator() noexcept = default;
    template <class U>
    VclAllocator(const VclAllocator<U>&) noexcept {}

    T* allocate(std::size_t count)
    {
        if (count > std::numeric_limits<std::size_t>::max() / sizeof(T)) throw EOutOfMemory();
        void* block = Win::AllocateMemory(count * sizeof(T));
        if (block == nullptr) throw EOutOfMemory();
        return static_cast<T*>(block);
    }
    void deallocate(T* block, std::size_t) noexcept { Win::FreeMemory(block); }

    template <class U>
    bool operator==(const VclAllocator<U>&) const noexcept { return true; }
    template <class U>
    bool operator!=(const VclAllocator<U>&) const noexcept { return false; }
};
