// The VCL's exception classes: what the platform raises and the entry shows with ShowException.
#pragma once

#include <cstddef>

// Exception keeps its message in a fixed buffer, so that raising one (the out-of-memory one
// above all) never needs the heap.
class Exception {
public:
    explicit Exception(const char* message);
    virtual ~Exception() = default;
    const char* Message() const { return message_; }

private:
    char message_[256];
};

// Raised by the stand-ins when the heap they draw on has no memory left.
class EOutOfMemory : public Exception {
public:
    EOutOfMemory() : Exception("Out of memory") {}
};

// Raised by TStringList for an index outside the list.
class EStringListError : public Exception {
public:
    using Exception::Exception;
};
