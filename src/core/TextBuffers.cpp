// Bounded work on NUL-terminated text in fixed buffers.
#include "TextBuffers.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

// Keeps text within a buffer whose size counts the terminator: CopyText passes its limit to
// CopyTextPart, which holds the copy loop, while FormatText leaves the cutting to vsnprintf.
void CopyText(char* buffer, std::size_t size, const char* source)
{
    if (size == 0) return;
    CopyTextPart(buffer, size, source, size - 1);
}

void CopyTextPart(char* buffer, std::size_t size, const char* source, std::size_t count)
{
    // With size 0, size - 1 would wrap to a huge count and the terminator would land outside the
    // buffer.
    if (size == 0) return;
    if (count > size - 1) count = size - 1;
    std::size_t length = 0;
    while (length < count && source[length] != '\0') {
        buffer[length] = source[length];
        ++length;
    }
    buffer[length] = '\0';
}

int FormatText(char* buffer, std::size_t size, const char* format, ...)
{
    if (size == 0) return 0;
    va_list arguments;
    va_start(arguments, format);
    const int wanted = std::vsnprintf(buffer, size, format, arguments);
    va_end(arguments);
    if (wanted < 0) {
        buffer[0] = '\0';
        return 0;
    }
    // vsnprintf returns the uncut length: 40 characters wanted in a 32-byte buffer give 31 here.
    return static_cast<std::size_t>(wanted) < size ? wanted : static_cast<int>(size - 1);
}

void LowerAsciiLetters(char* text)
{
    for (; *text != '\0'; ++text) {
        if (*text >= 'A' && *text <= 'Z') *text = static_cast<char>(*text - 'A' + 'a');
    }
}
