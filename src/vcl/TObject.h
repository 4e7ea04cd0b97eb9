// TObject: the base of the VCL's classes, whose objects come from the VCL's heap, as the memory
// manager gives them: EOutOfMemory when it has none left.
#pragma once

#include <cstddef>
#include <new>

#include "Exception.h"
#include "Platform.h"

class TObject {
public:
    // Only the heap's own answer "no memory" is the VCL's exception. A simulated machine whose
    // host runs out of memory throws std::bad_alloc from AllocateMemory instead: that is no
    // failure of the program, and nothing here catches it.
    static void* operator new(std::size_t bytes)
    {
        void* block = Win::AllocateMemory(bytes);
        if (block == nullptr) throw EOutOfMemory();
        return block;
    }
    static void operator delete(void* block) noexcept { Win::FreeMemory(block); }
};
