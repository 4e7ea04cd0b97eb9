// A run of bytes written as a string literal, NUL bytes included, for the data of case tables.
#pragma once

#include <cstddef>
#include <string>

struct Bytes {
    const char* data = "";
    std::size_t size = 0;

    constexpr Bytes() = default;
    // All of the literal but its terminator: "a\0b" is three bytes.
    template <std::size_t N>
    constexpr Bytes(const char (&text)[N]) : data(text), size(N - 1)  // NOLINT: a literal is its bytes
    {
    }
    std::string String() const { return std::string(data, size); }
};

// A text's bytes as UTF-16LE after the byte-order mark FF FE (or without it), each character of an
// ASCII text followed by a NUL: a UTF-16 file as an editor on Windows saves it.
inline std::string Utf16(const std::string& text, bool withMark = true)
{
    std::string bytes = withMark ? "\xFF\xFE" : "";
    for (char c : text) {
        bytes += c;
        bytes += '\0';
    }
    return bytes;
}
