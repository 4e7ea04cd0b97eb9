// AnsiString: the VCL's ANSI text, with value semantics and 1-based character positions.
#pragma once

#include <string>

#include "VclAllocator.h"

class AnsiString {
public:
    using Storage = std::basic_string<char, std::char_traits<char>, VclAllocator<char>>;

    AnsiString() = default;
    AnsiString(const char* text);  // NOLINT: converts like the VCL's; null gives the empty text
    AnsiString(const char* text, int length);

    const char* c_str() const { return text_.c_str(); }
    int Length() const { return static_cast<int>(text_.size()); }
    bool IsEmpty() const { return text_.empty(); }

    // The count characters from position index (1-based). Positions before 1 count from 1; the
    // result is cut at the end of the text, and is empty when index lies beyond it.
    AnsiString SubString(int index, int count) const;

    AnsiString& operator+=(const AnsiString& other);
    friend AnsiString operator+(const AnsiString& left, const AnsiString& right);
    friend bool operator==(const AnsiString& left, const AnsiString& right) { return left.text_ == right.text_; }
    friend bool operator!=(const AnsiString& left, const AnsiString& right) { return !(left == right); }

private:
    Storage text_;
};
