// A long text held in blocks of a fixed size.
#include "TextBlocks.h"

#include <algorithm>

namespace Check {

void TextBlocks::Append(std::string_view text)
{
    while (!text.empty()) {
        if (blocks_.empty() || blocks_.back().size() == BlockSize) {
            blocks_.emplace_back();
            blocks_.back().reserve(BlockSize);
        }
        std::string& block = blocks_.back();
        const std::size_t taken = std::min(text.size(), BlockSize - block.size());
        block.append(text.data(), taken);
        size_ += taken;
        text.remove_prefix(taken);
    }
}

std::string TextBlocks::Part(std::size_t at, std::size_t length) const
{
    std::string part;
    part.reserve(length);
    while (part.size() < length) {
        const std::string& block = blocks_[at / BlockSize];
        const std::size_t from = at % BlockSize;
        const std::size_t taken = std::min(length - part.size(), block.size() - from);
        part.append(block, from, taken);
        at += taken;
    }
    return part;
}

void TextBlocks::AppendPart(std::size_t at, std::size_t length)
{
    // Copied out first: appending may start a new block, and the part may lie in the last one.
    Append(Part(at, length));
}

void TextBlocks::WriteTo(std::ostream& out) const
{
    for (const std::string& block : blocks_) out.write(block.data(), static_cast<std::streamsize>(block.size()));
}

}  // namespace Check
