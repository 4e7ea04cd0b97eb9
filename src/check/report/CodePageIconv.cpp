// The code page converter of the native build: glibc's iconv, which has every Windows code page
// under the name "CP" and its number.
#include "CodePageConverter.h"

#include <cerrno>
#include <iconv.h>

namespace Check {

namespace {

// An iconv descriptor, closed with its owner; (iconv_t)-1 when the pair of names is unknown.
class IconvHandle {
public:
    IconvHandle(const char* to, const char* from) : handle_(iconv_open(to, from)) {}
    ~IconvHandle()
    {
        if (Valid()) iconv_close(handle_);
    }
    IconvHandle(const IconvHandle&) = delete;
    IconvHandle& operator=(const IconvHandle&) = delete;
    bool Valid() const { return handle_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t Get() const { return handle_; }

private:
    iconv_t handle_;
};

enum class Outcome { Done, Incomplete, Invalid };

// Converts all of `in` in one go, and flushes what a stateful converter keeps back (glibc's
// CP1255 and CP1258 hold a base letter waiting for a combining mark): each call is one character.
Outcome Convert(const IconvHandle& handle, std::string_view in, std::string& out)
{
    iconv(handle.Get(), nullptr, nullptr, nullptr, nullptr);
    char buffer[16];
    char* inAt = const_cast<char*>(in.data());
    std::size_t inLeft = in.size();
    char* outAt = buffer;
    std::size_t outLeft = sizeof buffer;
    if (iconv(handle.Get(), &inAt, &inLeft, &outAt, &outLeft) == static_cast<std::size_t>(-1)) {
        return errno == EINVAL ? Outcome::Incomplete : Outcome::Invalid;
    }
    if (iconv(handle.Get(), nullptr, nullptr, &outAt, &outLeft) == static_cast<std::size_t>(-1)) return Outcome::Invalid;
    out.assign(buffer, static_cast<std::size_t>(outAt - buffer));
    return Outcome::Done;
}

}  // namespace

struct CodePageConverter::Platform {
    explicit Platform(const std::string& name) : decode("UTF-32LE", name.c_str()), encode(name.c_str(), "UTF-32LE") {}
    IconvHandle decode;
    IconvHandle encode;
};

CodePageConverter::CodePageConverter(unsigned codePage)
    : codePage_(codePage), platform_(std::make_unique<Platform>("CP" + std::to_string(codePage)))
{
}

CodePageConverter::~CodePageConverter() = default;

bool CodePageConverter::Known() const { return platform_->decode.Valid() && platform_->encode.Valid(); }

std::size_t CodePageConverter::Decode(std::string_view text, std::size_t at, char32_t& c)
{
    c = NoCharacter;
    if (!Known()) return 1;
    std::string out;
    Outcome outcome = Convert(platform_->decode, text.substr(at, 1), out);
    std::size_t length = 1;
    // A lead byte: the character takes the byte after it as well.
    if (outcome == Outcome::Incomplete && at + 1 < text.size()) {
        outcome = Convert(platform_->decode, text.substr(at, 2), out);
        length = 2;
    }
    if (outcome != Outcome::Done || out.size() != 4) return 1;
    c = static_cast<char32_t>(static_cast<unsigned char>(out[0])) |
        static_cast<char32_t>(static_cast<unsigned char>(out[1])) << 8 |
        static_cast<char32_t>(static_cast<unsigned char>(out[2])) << 16 |
        static_cast<char32_t>(static_cast<unsigned char>(out[3])) << 24;
    return length;
}

std::string CodePageConverter::Encode(char32_t c)
{
    if (!Known()) return std::string();
    const char in[4] = {static_cast<char>(c & 0xFF), static_cast<char>((c >> 8) & 0xFF),
                        static_cast<char>((c >> 16) & 0xFF), static_cast<char>((c >> 24) & 0xFF)};
    std::string out;
    if (Convert(platform_->encode, std::string_view(in, sizeof in), out) != Outcome::Done) return std::string();
    return out;
}

}  // namespace Check
