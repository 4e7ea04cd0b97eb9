// Checks of any INI file: QC116, QC117, QC120, QC122.
#include "IniChecks.h"

#include <cstring>

#include "Codes.h"

namespace Check {

using Sim::Ini::Line;
using Sim::Ini::LineKind;

namespace {

// Works from the index, not the lines. Keys under a later block of a section are never indexed, so
// such a block gives one finding at its header, however many keys it holds.
void CheckRepeats(const CheckedFile& file, std::vector<Finding>& findings)
{
    for (const Line* repeat : file.index.RepeatSections()) {
        const Line* first = file.index.FirstHeaderOf(*repeat);
        findings.push_back(MakeFinding(
            "QC116", file.name, repeat->number,
            "[" + repeat->name + "] is written a second time: Windows reads only the first block (line " +
                std::to_string(first != nullptr ? first->number : 0) + "), nothing of this one",
            "merge the two blocks into the first one"));
    }
    for (const IniIndex::Section& section : file.index.Sections()) {
        for (const Line* repeat : section.repeatKeys) {
            const Line* first = file.index.Key(section.header->name, repeat->name);
            findings.push_back(MakeFinding(
                "QC116", file.name, repeat->number,
                repeat->name + " is written a second time in [" + section.header->name +
                    "]: Windows reads only the first one (line " + std::to_string(first != nullptr ? first->number : 0) +
                    "), " + Quoted(first != nullptr ? first->value : "") + "",
                "remove one of the two"));
        }
    }
}

void CheckByteOrderMark(const CheckedFile& file, std::vector<Finding>& findings)
{
    // A file shorter than three bytes is no special case: compare then takes what there is, which
    // is unequal, and the check ends.
    if (file.bytes.compare(0, 3, "\xEF\xBB\xBF") != 0) return;
    const std::size_t end = file.bytes.find_first_of("\r\n");
    const std::string rest = file.bytes.substr(3, end == std::string::npos ? std::string::npos : end - 3);
    const std::vector<Line> first = Sim::Ini::Scan(rest);
    if (first.empty() || first[0].kind != LineKind::Section) return;
    findings.push_back(MakeFinding(
        "QC117", file.name, 1,
        "the file starts with a UTF-8 byte-order mark, which Windows reads as part of line 1: [" + first[0].name +
            "] is not found, as if it were not there",
        "save the file as ANSI, or as UTF-8 without a byte-order mark"));
}

void CheckCommentsInValues(const CheckedFile& file, std::vector<Finding>& findings)
{
    for (const Line& line : file.lines) {
        if (line.kind != LineKind::Key) continue;
        // Starts at 1 because the test looks at the character before. A value that begins with ';'
        // gives no finding for that semicolon.
        for (std::size_t at = 1; at < line.value.size(); ++at) {
            // A semicolon counts as a comment only after a space or tab: "a;b" passes, while
            // "setup.exe ;old" is reported from ";old" on.
            if (line.value[at] != ';' || (line.value[at - 1] != ' ' && line.value[at - 1] != '\t')) continue;
            findings.push_back(MakeFinding(
                "QC120", file.name, line.number,
                line.name + " ends in " + Quoted(line.value.substr(at)) +
                    ": Windows keeps it as part of the value, which reads " + Quoted(line.value),
                "put the comment on a line of its own, starting with ';'"));
            // One finding a line is enough, as the text quoted from the first such semicolon
            // already runs to the end of the value.
            break;
        }
    }
}

void CheckText(const CheckedFile& file, std::vector<Finding>& findings)
{
    // Searches by size, because a string function would stop at the very byte looked for.
    if (std::memchr(file.bytes.data(), '\0', file.bytes.size()) == nullptr) return;
    findings.push_back(MakeFinding("QC122", file.name, 0,
                                   "the file holds NUL bytes: it is no text file, and what Windows reads from it "
                                   "may differ from what was meant",
                                   "save it as a text file (ANSI)"));
}

}  // namespace

std::vector<Finding> CheckIniFile(const CheckedFile& file)
{
    // Findings stand in the order of these calls, not in the order of lines. CheckJobList starts
    // its own list with this one.
    std::vector<Finding> findings;
    CheckText(file, findings);
    CheckByteOrderMark(file, findings);
    CheckRepeats(file, findings);
    CheckCommentsInValues(file, findings);
    return findings;
}

}  // namespace Check
