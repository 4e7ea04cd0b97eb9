// Reading a file under check as the program reads it: through the index, with the simulated
// machine's profile functions.
#include "CheckedFile.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace Check {

using Sim::Ini::Line;

namespace {

// The key's line as Windows reads it, alone in a file of its own: the profile functions then
// read the same value from it without a search through a large file.
std::string KeyAlone(const CheckedFile& file, const std::string& section, const std::string& key)
{
    const std::optional<Line> line = file.index.Key(section, key);
    return line ? "[s]\nk=" + std::string(line->value) + "\n" : std::string();
}

bool IsUtf16(const std::string& bytes) { return bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE'; }

}  // namespace

CheckedFile::CheckedFile(std::string shownName, std::string fileBytes)
    : CheckedFile(std::move(shownName), std::make_shared<const std::string>(std::move(fileBytes)))
{
}

CheckedFile::CheckedFile(std::string shownName, std::shared_ptr<const std::string> fileBytes)
    : name(std::move(shownName)),
      content(std::make_shared<Sim::FileContent>(std::move(fileBytes))),
      bytes(content->Bytes()),
      utf16Text(IsUtf16(bytes) ? Sim::Ini::Decode(bytes) : std::string()),
      index(IsUtf16(bytes) ? std::string_view(utf16Text) : std::string_view(bytes))
{
    // The index reads as the profile functions read the file: the dry runs' machines read
    // through it, without an index of their own.
    content->UseIndex(&lookup_);
}

std::optional<std::string> CheckedFile::Lookup::FindValue(const std::string& section, const std::string& key) const
{
    const std::optional<Line> line = index_.Key(section, key);
    return line ? std::optional<std::string>(line->value) : std::nullopt;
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
    const std::optional<Line> line = file.index.Key(section, key);
    if (!line) return std::string();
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
