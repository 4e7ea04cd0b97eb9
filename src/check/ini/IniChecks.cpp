// Checks of any INI file: QC116, QC117, QC120, QC122, QC129.
#include "IniChecks.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <unordered_map>

#include "CodePages.h"
#include "FindingSink.h"
#include "HostFiles.h"
#include "Facts.h"
#include "Paths.h"

namespace Check {

using Sim::Ini::Line;
using Sim::Ini::LineKind;

namespace {

// The repeats of one name, in the order of the file; a name's repeats are one finding, at the
// first of them (a file of a million repeats gets one line of report, not a million).
std::vector<std::vector<Line>> ByName(const std::vector<Line>& repeats)
{
    std::vector<std::vector<Line>> groups;
    std::unordered_map<std::string, std::size_t> groupOf;
    for (const Line& repeat : repeats) {
        const auto [at, added] = groupOf.emplace(Sim::Folded(std::string(repeat.name)), groups.size());
        if (added) groups.emplace_back();
        groups[at->second].push_back(repeat);
    }
    return groups;
}

// "a second time" or "3 more times (lines 7, 9 and 12)": `count` repeats, of which `repeats` holds
// at least the first ShownRepeats.
std::string Times(const std::vector<Line>& repeats, std::size_t count)
{
    if (count == 1) return "a second time";
    std::string lines;
    for (std::size_t i = 0; i < count && i < ShownRepeats; ++i) {
        if (i > 0) lines += i + 1 == count ? " and " : ", ";
        lines += std::to_string(repeats[i].number);
    }
    if (count > ShownRepeats) lines += " and " + std::to_string(count - ShownRepeats) + " more";
    return std::to_string(count) + " more times (lines " + lines + ")";
}

void CheckRepeats(const CheckedFile& file, FindingSink& sink)
{
    for (const std::vector<Line>& repeats : ByName(file.index.RepeatSections())) {
        const std::optional<Line> first = file.index.FirstHeaderOf(repeats.front());
        sink.Add(Code::QC116, repeats.front().number,
                 "[" + std::string(repeats.front().name) + "] is written " + Times(repeats, repeats.size()) +
                     ": Windows reads only the first block (line " +
                     std::to_string(first ? first->number : 0) + "), nothing of " +
                     (repeats.size() == 1 ? "this one" : "the others"),
                 "merge the blocks into the first one");
    }
    for (const IniIndex::Section& section : file.index.Sections()) {
        for (const std::vector<Line>& repeats : ByName(section.RepeatKeys())) {
            const std::optional<Line> first = section.KeyNamed(repeats.front().name);
            const std::size_t count = section.RepeatsOf(repeats.front().name);
            sink.Add(Code::QC116, repeats.front().number,
                     std::string(repeats.front().name) + " is written " + Times(repeats, count) + " in [" +
                         std::string(section.Header().name) + "]: Windows reads only the first one (line " +
                         std::to_string(first ? first->number : 0) + "), " +
                         Quoted(first ? std::string(first->value) : std::string()),
                     count == 1 ? "remove one of the two" : "keep one of them");
        }
    }
}

void CheckByteOrderMark(const CheckedFile& file, FindingSink& sink)
{
    if (file.bytes.compare(0, 3, "\xEF\xBB\xBF") != 0) return;
    const std::size_t end = file.bytes.find_first_of("\r\n");
    const std::string rest = file.bytes.substr(3, end == std::string::npos ? std::string::npos : end - 3);
    const std::vector<Line> first = Sim::Ini::Scan(rest);
    if (first.empty() || first[0].kind != LineKind::Section) return;
    sink.Add(Code::QC117, 1,
             "the file starts with a UTF-8 byte-order mark, which Windows reads as part of line 1: [" + std::string(first[0].name) +
                 "] is not found, as if it were not there",
             "save the file as ANSI, or as UTF-8 without a byte-order mark");
}

// The keys Quenmar reads as numbers: Num, TimeN and CDCount.
bool IsNumberKey(const std::string& name)
{
    const std::string folded = Sim::Folded(name);
    if (folded == Sim::Folded(Facts::CountKey) || folded == Sim::Folded(Facts::DiscCountKey)) return true;
    const std::string time = Sim::Folded(Facts::TimeKey);
    return folded.size() > time.size() && folded.compare(0, time.size(), time) == 0 &&
           folded.find_first_not_of("0123456789", time.size()) == std::string::npos;
}

std::int32_t AsNumber(const std::string& value)
{
    const std::string alone = "[s]\nk=" + value + "\n";
    return Sim::Ini::GetInt(&alone, "s", "k", 0);
}

void CheckCommentsInValues(const CheckedFile& file, FindingSink& sink)
{
    for (const std::uint32_t place : file.index.KeysWithSemicolons()) {
        const Line line = file.index.LineAt(place);
        // Most values hold no ';': one search for it, not a look at every character.
        for (std::size_t at = line.value.find(';', 1); at != std::string::npos; at = line.value.find(';', at + 1)) {
            if (line.value[at - 1] != ' ' && line.value[at - 1] != '\t') continue;
            // A number reads up to its first other character: a comment after it changes nothing.
            if (IsNumberKey(std::string(line.name)) && AsNumber(std::string(line.value)) == AsNumber(BeforeComment(std::string(line.value)))) break;
            sink.Add(Code::QC120, line.number,
                     std::string(line.name) + " ends in " + Quoted(std::string(line.value.substr(at))) +
                         ": Windows keeps it as part of the value, which reads " + Quoted(std::string(line.value)),
                     "put the comment on a line of its own, starting with ';'");
            break;
        }
    }
}

}  // namespace

bool IsTextFile(const CheckedFile& file)
{
    // UTF-16LE with its byte-order mark is text to Windows, NUL bytes and all.
    if (file.bytes.size() >= 2 && file.bytes[0] == '\xFF' && file.bytes[1] == '\xFE') return true;
    return std::memchr(file.bytes.data(), '\0', file.bytes.size()) == nullptr;
}

namespace {

void CheckText(const CheckedFile& file, FindingSink& sink)
{
    if (IsTextFile(file)) return;
    sink.Add(Code::QC122, 0,
             "the file holds NUL bytes: it is no text file, and what Windows reads from it may differ from what was "
             "meant",
             "save it as a text file (ANSI)");
}

// A file whose non-ASCII bytes all form UTF-8 sequences was saved as UTF-8; Windows reads it in
// the image's ANSI code page, so each such character becomes two or three others.
void CheckSavedAsUtf8(const CheckedFile& file, FindingSink& sink)
{
    const HostRun* run = HostRun::Active();
    const unsigned codePage = run != nullptr ? run->CodePage() : DefaultCodePage;
    if (!IsSingleByteCodePage(codePage)) return;
    const std::size_t skip = file.bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;  // QC117's
    const std::string_view text = std::string_view(file.bytes).substr(skip);
    if (!LooksLikeUtf8(text)) return;
    const std::size_t at = static_cast<std::size_t>(
        std::find_if(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }) - text.begin());
    const std::size_t lineStart = text.rfind('\n', at);
    const std::size_t lineEnd = text.find_first_of("\r\n", at);
    const std::string_view line =
        text.substr(lineStart == std::string::npos ? 0 : lineStart + 1,
                    (lineEnd == std::string::npos ? text.size() : lineEnd) - (lineStart == std::string::npos ? 0 : lineStart + 1));
    const int number = static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n')) + 1;
    sink.Add(Code::QC129, number,
             "the file looks like UTF-8, but Windows reads it in the image's code page " + std::to_string(codePage) +
                 ": this line reads as " + Quoted(Displayed(line, codePage)) + " where " +
                 Quoted(Displayed(line, Utf8CodePage)) + " was meant, and names in it are not found",
             "save the file as ANSI in code page " + std::to_string(codePage) +
                 ", or give --codepage the code page the image really has");
}

}  // namespace

std::vector<Finding> CheckIniFile(const CheckedFile& file)
{
    std::vector<Finding> findings;
    FindingSink sink(findings, file.name);
    CheckText(file, sink);
    // Nothing is said from the bytes of a file that is not text.
    if (!sink.Empty()) return findings;
    CheckByteOrderMark(file, sink);
    CheckSavedAsUtf8(file, sink);
    CheckRepeats(file, sink);
    CheckCommentsInValues(file, sink);
    return findings;
}

}  // namespace Check
