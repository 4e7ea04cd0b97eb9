// Reading a file under check as the program reads it: through the index, with the simulated
// machine's profile functions.
#include "CheckedFile.h"

#include <cctype>
#include <cstdint>
#include <string_view>
#include <vector>

namespace Check {

using Sim::Ini::Line;
using Sim::Ini::LineKind;

namespace {

// The key's line as Windows reads it, alone in a file of its own: the profile functions then
// read the same value from it without a search through a large file.
std::string KeyAlone(const CheckedFile& file, const std::string& section, const std::string& key)
{
    const Line* line = file.index.Key(section, key);
    return line != nullptr ? "[s]\nk=" + std::string(line->value) + "\n" : std::string();
}

// Whether the scan's line is one a check or a disable comment may concern, by its kind; a
// comment that disables checks reaches to the next line that is not blank.
bool Concerns(const Line& line, bool& afterDisable)
{
    if (line.kind == LineKind::Blank) return false;
    if (line.kind == LineKind::Comment) {
        // Disable comments are taken in any case ("; QUENMAR-CHECK: DISABLE=QC101").
        std::string folded = line.name;
        for (char& c : folded) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (folded.find("quenmar-check") == std::string::npos) return false;
        afterDisable = true;
        return true;
    }
    const bool keep = line.kind != LineKind::Other || afterDisable;
    afterDisable = false;
    return keep;
}

// The blanks the profile functions trim around names: the C blanks and ^Z.
bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r') || c == '\x1A'; }

// Whether a line, its text from its first character that is not a blank, may be one that
// Concerns keeps, told before the line is read: comments that name quenmar-check, sections, keys,
// and after a disable comment any line. The others (most comments, lines without a key) are
// never read, so millions of them cost one quick pass.
bool MayConcern(std::string_view text, bool afterDisable)
{
    if (afterDisable) return true;
    if (text[0] == ';') {
        // One pass, up to a NUL (which ends the comment as it is read): most comments are short,
        // and a call for each of millions of them would cost more than they do.
        static constexpr std::string_view Name = "quenmar-check";
        for (std::size_t at = 1; at < text.size() && text[at] != '\0'; ++at) {
            if (text[at] != 'q' && text[at] != 'Q') continue;
            if (text.size() - at < Name.size()) return false;
            bool same = true;
            for (std::size_t i = 1; i < Name.size() && same; ++i) {
                same = std::tolower(static_cast<unsigned char>(text[at + i])) == Name[i];
            }
            if (same) return true;
        }
        return false;
    }
    if (text[0] == '[') return true;
    if (text.size() > 32) return text.find('=') != std::string_view::npos;
    for (char c : text) {
        if (c == '=') return true;
    }
    return false;
}

}  // namespace

CheckedFile::CheckedFile(std::string shownName, std::string fileBytes)
    : CheckedFile(std::move(shownName), std::make_shared<const std::string>(std::move(fileBytes)))
{
}

CheckedFile::CheckedFile(std::string shownName, std::shared_ptr<const std::string> fileBytes)
    : name(std::move(shownName)), content(std::make_shared<Sim::FileContent>(std::move(fileBytes))), bytes(content->Bytes())
{
    bool afterDisable = false;
    const auto wants = [this, &afterDisable](std::string_view text) {
        if (!MayConcern(text, afterDisable)) return false;
        if (afterDisable || text[0] == '[' || text[0] == ';') return true;
        // A key line. A later repeat of a name that is only counted is counted here, unread, unless
        // a check reads it for the ';' in its value: 8 million repeats of a key cost one pass.
        const std::size_t equals = text.find('=');
        std::string_view value = text.substr(equals + 1);
        if (value.substr(0, value.find('\0')).find(';') != std::string_view::npos) return true;
        // Trimmed first, then cut at a NUL, as the scan reads a name.
        std::string_view name = text.substr(0, equals);
        while (!name.empty() && IsBlank(name.back())) name.remove_suffix(1);
        name = name.substr(0, name.find('\0'));
        return !index.CountRepeat(name);
    };
    Sim::Ini::Scan(bytes, wants, [this, &afterDisable](Line&& line) {
        const bool disabled = afterDisable;
        if (!Concerns(line, afterDisable)) return;
        // A later repeat of a key is held only as far as a check reads it: QC116 names the first
        // few by line, QC120 reads those with a ';' in the value, and a disable comment reaches
        // the line after it. The others are only counted.
        const bool keep = disabled || line.value.find(';') != std::string::npos;
        lines.push_back(std::move(line));
        if (!index.Add(lines.back(), keep)) lines.pop_back();
    });
    // The index reads as the profile functions read the file: the dry runs' machines read
    // through it, without an index of their own.
    content->UseIndex(&lookup_);
}

std::optional<std::string> CheckedFile::Lookup::FindValue(const std::string& section, const std::string& key) const
{
    const Line* line = index_.Key(section, key);
    return line != nullptr ? std::optional<std::string>(line->value) : std::nullopt;
}

std::string ReadValue(const CheckedFile& file, const std::string& section, const std::string& key, unsigned size,
                      const char* defaultValue)
{
    const std::string alone = KeyAlone(file, section, key);
    std::vector<char> buffer(size + 1, '\0');
    const std::uint32_t length = Sim::Ini::GetString(&alone, "s", "k", defaultValue, buffer.data(), size);
    return std::string(buffer.data(), length);
}

std::string ReadWholeValue(const CheckedFile& file, const std::string& section, const std::string& key)
{
    const Line* line = file.index.Key(section, key);
    if (line == nullptr) return std::string();
    return ReadValue(file, section, key, static_cast<unsigned>(line->value.size() + 1));
}

int ReadNumber(const CheckedFile& file, const std::string& section, const std::string& key, int defaultValue)
{
    const std::string alone = KeyAlone(file, section, key);
    return Sim::Ini::GetInt(&alone, "s", "k", defaultValue);
}

bool IsPlainNumber(const std::string& value)
{
    std::size_t at = value.empty() || (value[0] != '+' && value[0] != '-') ? 0 : 1;
    if (at == value.size()) return false;
    for (; at < value.size(); ++at) {
        if (value[at] < '0' || value[at] > '9') return false;
    }
    return true;
}

std::string BeforeComment(const std::string& value)
{
    for (std::size_t at = 1; at < value.size(); ++at) {
        if (value[at] != ';' || (value[at - 1] != ' ' && value[at - 1] != '\t')) continue;
        std::size_t end = at;
        while (end > 0 && (value[end - 1] == ' ' || value[end - 1] == '\t')) --end;
        return value.substr(0, end);
    }
    return value;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

}  // namespace Check
