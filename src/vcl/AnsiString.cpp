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
    if (index < 1) {
        count += index - 1;
        index = 1;
    }
    if (count <= 0 || index > Length()) return AnsiString();
    const int available = Length() - index + 1;
    return AnsiString(text_.data() + (index - 1), count < available ? count : available);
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
