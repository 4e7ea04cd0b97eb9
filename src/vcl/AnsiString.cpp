// AnsiString: the VCL's ANSI text.
#include "AnsiString.h"

#include <cstring>

AnsiString::AnsiString(const char* text)
{
    if (text != nullptr) text_.assign(text);
}

AnsiString::AnsiString(const char* text, int length)
{
    if (text != nullptr && length > 0) text_.assign(text, static_cast<std::size_t>(length));
}

AnsiString AnsiString::SubString(int index, int count) const
{
    // In 64 bits: positions far before 1 would overflow an int when they use up the count.
    long long first = index;
    long long wanted = count;
    if (first < 1) {
        wanted += first - 1;
        first = 1;
    }
    if (wanted <= 0 || first > Length()) return AnsiString();
    const long long available = Length() - first + 1;
    return AnsiString(text_.data() + (first - 1), static_cast<int>(wanted < available ? wanted : available));
}

AnsiString& AnsiString::operator+=(const AnsiString& other)
{
    text_ += other.text_;
    return *this;
}

AnsiString operator+(const AnsiString& left, const AnsiString& right)
{
    AnsiString result(left);
    result += right;
    return result;
}
