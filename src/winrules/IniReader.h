// GetPrivateProfileStringA and GetPrivateProfileIntA over the bytes of an INI file, by the rules
// Windows reads them with: encodings, line ends, blanks, quotes, case and first-one-wins.
//
// Free functions outside any machine, so that a tool can read a file with the very reader the
// unit tests trust.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Sim::Ini {

// The file that the profile functions read for the name they are given: a bare file name means
// one in the Windows folder (C:\Windows).
std::string ProfilePath(const std::string& file);

enum class LineKind {
    Section,  // "[name]": runs to the last ']' of its line
    Key,      // "name=value"; a key before the first section belongs to no section
    Comment,  // starts with ';'
    Blank,    // nothing but blanks
    Other,    // anything else, "[section" without its bracket and lines without '=' among them
};

struct Line {
    int number = 0;  // 1-based, as an editor counts lines (CRLF, CR and LF each end one)
    LineKind kind = LineKind::Blank;
    // The section or key name, trimmed; the trimmed text for Comment and Other. Like the value, a
    // view into the text scanned.
    std::string_view name;
    // The key's value as Windows reads it before quotes are removed: a view into the text scanned,
    // so that a large file's names and values are not held a second time. The bytes given to a
    // scan that takes lines one at a time, or to LineOf, must outlive them; a UTF-16 file's
    // converted text, and the text of a Scan that returns its lines, is held by the lines
    // themselves in `text`.
    std::string_view value;
    std::shared_ptr<const std::string> text;
};

// The file's text as the profile functions see it: a UTF-16LE file (byte-order mark FF FE) is
// converted to ANSI (characters past U+00FF become '?'); any other file is taken byte for byte,
// a UTF-8 byte-order mark included (Windows does not recognise one).
std::string Decode(const std::string& fileBytes);

// The characters the profile functions trim around names and values: the C blanks and ^Z, which
// old editors and CD-ROM mastering tools leave at the end of a file.
constexpr bool IsProfileBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r') || c == '\x1A'; }

// One line as the scans read it: `text` is the line without its line end; blanks before it may
// be left off, as reading trims them.
Line LineOf(int number, std::string_view text);

// The file's lines. Blanks around names and values are the ones Windows trims: space, tab, CR,
// LF, \v, \f and ^Z (0x1A, the old end-of-file mark). A NUL byte ends the name or value it is in.
std::vector<Line> Scan(const std::string& fileBytes);
// The lines of Scan but the blank ones, each given to `take` as it is read, so that a reader
// that needs few of a large file's lines holds only those: `wants` first sees the line's text
// from its first character that is not a blank to its line end, and only a line it wants is read
// and taken. The blank lines between are passed over in one quick pass, counted but not read.
void Scan(const std::string& fileBytes, const std::function<bool(std::string_view text)>& wants,
          const std::function<void(Line&&)>& take);

// The raw value of key in section (trimmed, quotes still on); none when the section or key is
// missing or the key's line has no '='. Only the first block of a section is searched and the
// first key of a name wins; names compare without case.
std::optional<std::string> FindValue(const std::string& fileBytes, const std::string& section, const std::string& key);

// Where the profile functions find a key's raw value, as FindValue finds it in the file.
class ProfileLookup {
public:
    virtual ~ProfileLookup() = default;
    virtual std::optional<std::string> FindValue(const std::string& section, const std::string& key) const = 0;
};

// The same reads without a pass over the file each: the sections' first blocks are found in one
// pass on the first read, and a section's keys in one pass over its block on the first read of
// it; each read after that looks at a few lines only. For a file read many times (a job list of
// many plans, a disc-set file of a hundred discs). It holds the offsets of the keys of the
// sections read, four bytes each, and no copy of an ANSI file, which must outlive it unchanged.
// Not for use from more than one thread at a time.
class ProfileIndex : public ProfileLookup {
public:
    explicit ProfileIndex(const std::string& fileBytes);
    ~ProfileIndex() override;
    ProfileIndex(const ProfileIndex&) = delete;
    ProfileIndex& operator=(const ProfileIndex&) = delete;

    // What FindValue gives for the file.
    std::optional<std::string> FindValue(const std::string& section, const std::string& key) const override;

private:
    struct Block;
    void ReadSections() const;
    void IndexKeys(Block& block) const;

    std::string decoded_;  // a UTF-16 file's text
    std::string_view text_;
    mutable bool sectionsRead_ = false;
    mutable std::unordered_map<std::string, Block> blocks_;  // by folded name
};

// GetPrivateProfileStringA. `fileBytes` is null when the file is missing (or is a folder). The
// value, or else the default with its trailing blanks removed, is cut to size - 1 characters
// with one pair of surrounding quotes removed (the closing one after the cut, so that "val2" in
// a buffer of 5 gives "val"), and terminated; returns the number of characters written. Size 0
// writes nothing.
std::uint32_t GetString(const std::string* fileBytes, const char* section, const char* key, const char* defaultValue,
                        char* buffer, std::uint32_t size);

// GetPrivateProfileIntA: the value read through a 30-character buffer as RtlUnicodeStringToInteger
// reads it with base 0 (leading blanks and control characters skipped, one sign, a "0x", "0o" or "0b"
// prefix choosing the base, digits up to the first other character, wrapping modulo 2^32); the
// default when the file, section or key is missing or the value is empty.
std::int32_t GetInt(const std::string* fileBytes, const char* section, const char* key, std::int32_t defaultValue);
// The same through an index of the file (null when the file is missing).
std::uint32_t GetString(const ProfileLookup* file, const char* section, const char* key, const char* defaultValue,
                        char* buffer, std::uint32_t size);
std::int32_t GetInt(const ProfileLookup* file, const char* section, const char* key, std::int32_t defaultValue);

}  // namespace Sim::Ini
