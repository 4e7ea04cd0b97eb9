// Bounded work on NUL-terminated text in fixed buffers: the copies, joins and formats that the
// program would do with lstrcpynA and wsprintfA, none of which can write past its buffer.
#pragma once

#include <cstddef>

// Copies at most size - 1 characters of source into buffer and terminates it (lstrcpynA with a
// count of size). Nothing is written when size is 0.
void CopyText(char* buffer, std::size_t size, const char* source);

// Copies at most count characters of source, stopping at its terminator, into buffer (size bytes):
// the result is cut to size - 1 characters and always terminated. Nothing is written when size is 0.
void CopyTextPart(char* buffer, std::size_t size, const char* source, std::size_t count);

// Formats like wsprintfA: the result is cut to size - 1 characters and always terminated.
// Returns the number of characters written.
int FormatText(char* buffer, std::size_t size, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 3, 4)))
#endif
    ;

// Lower-cases the letters A to Z in place, as the C run-time does in the default locale; every
// other character, accented capitals among them, stays as it is.
void LowerAsciiLetters(char* text);
