// A long text held in blocks of a fixed size: it grows without being copied whole or taking twice
// its size, as a string or a string stream does when it grows, and is written out as one text.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace Check {

class TextBlocks {
public:
    void Append(std::string_view text);
    // Appends `length` bytes of this text from `at` once more (at + length at most Size()).
    void AppendPart(std::size_t at, std::size_t length);
    std::size_t Size() const { return size_; }
    // The bytes from `at` (at + length at most Size()).
    std::string Part(std::size_t at, std::size_t length) const;
    void WriteTo(std::ostream& out) const;

private:
    static constexpr std::size_t BlockSize = 64 * 1024;
    std::vector<std::string> blocks_;  // each reserved at BlockSize, all full but the last
    std::size_t size_ = 0;
};

}  // namespace Check
